// The customer search driven as a user would over the demo shop and a few customers of our
// own: each search option with ordinary texts, texts with quotes and accents and empty texts,
// the orders, what the dialog hands back to its caller, company-name mode and what it keeps
// in config.ini.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/ClientesBusq.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using ClientesBusq::TClientesGridModel;
using ClientesBusq::TfrmClientesBusq;
using ui::DialogTester;

namespace {

// Waits until the dialog is the active window, because `hasFocus()` in `busca` is true only inside
// an active window. A timeout only warns: the test goes on, and a later focus check is what fails.
void activa(QDialog& dlg) {
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
}

// Shows the dialog modally and runs f while it is on screen; what f leaves open is closed.
void abre(TfrmClientesBusq& dlg, const std::function<void(TfrmClientesBusq&)>& f) {
  // Queued before `ShowModal`, which blocks until the dialog closes. A failed `QCOMPARE` or
  // `QVERIFY` inside `f` returns only from that function, so the dialog is still cancelled here
  // and the test body goes on to its own checks after `abre`.
  DialogTester::queueModalResult([&](QDialog&) {
    activa(dlg);
    f(dlg);
    return ui::mrCancel;
  });
  dlg.ShowModal();
}

// `opcion` is the id of the search button and also the index here: 0 credential, 1 name, 2 R.F.C.
// It must stay within 0 to 2, as nothing checks it.
QLineEdit* edicion(TfrmClientesBusq& dlg, int opcion) {
  QLineEdit* const edits[] = {dlg.txtClaveBusq, dlg.txtNombreBusq, dlg.txtRfcBusq};
  return edits[opcion];
}

// Chooses the options with the mouse, types the text and presses Enter.
void busca(TfrmClientesBusq& dlg, int opcion, int orden, const QString& texto) {
  // The order is clicked first so that the search option is the last click: that is the one
  // expected to show its edit box and give it the focus, as the two checks below demand.
  QTest::mouseClick(dlg.rdgOrdenItems->button(orden), Qt::LeftButton);
  QTest::mouseClick(dlg.rdgBuscarItems->button(opcion), Qt::LeftButton);
  QLineEdit* e = edicion(dlg, opcion);
  QVERIFY(e->isVisible());
  QVERIFY(e->hasFocus());
  // Clears what an earlier search left, so `busca` can run twice in one dialog, as
  // `nombreDeEmpresa` does. With an empty `texto` nothing is typed and Enter searches for the
  // empty text.
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
  QTest::keyClick(e, Qt::Key_Return);
}

// The names come in row order, so comparing them with a list checks the sorting as well as which
// customers were found.
QStringList nombres(TfrmClientesBusq& dlg) { return testenv::columna(dlg.lstClientes, TClientesGridModel::colNombre); }

const QString kOConnor = QStringLiteral("O'CONNOR ÁVILA");

} // namespace

// Qt runs `init` and `cleanup` around each test function and each data row. The expected counts
// rely on that: 8 customers are the six of the demo plus the two inserted by `init`. Most tests
// hand `abre` a function that works the open dialog, then read the dialog's result fields once it
// has closed.
class TestClientesBusq : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // A connection of the tests' own, used to prepare rows, to read expected values and to change a
  // customer while the dialog is showing it. Declared after `folder_`, so it is also destroyed
  // before it.
  std::unique_ptr<db::TZConnection> conn_;

  // Opens config.ini anew on each call, so a read after closing a dialog does not depend on an
  // object made earlier. Needs `folder_`, hence only usable between `init` and `cleanup`.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

private Q_SLOTS:
  // `AbreDemo` has to fill `folder_` before a connection can be asked of it.
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    // A customer whose name, credential and R.F.C. hold a quote and an accent, and one stored
    // in lower case.
    db::TSql(*conn_, QStringLiteral("INSERT INTO clientes (nombre, empresa, rfcemp, credencial, precio, descuento, limitecredito) "
                                    "VALUES (:n, 'TALLER O''CONNOR', 'OOAV800101AB1', 'CRED''7', 4, 2.5, 750)"))
        .p(QStringLiteral("n"), kOConnor)
        .Ejecuta();
    // Has no credential and no R.F.C., so it counts in the lists of all customers but must be
    // missing from the R.F.C. searches.
    db::TSql(*conn_, QStringLiteral("INSERT INTO clientes (nombre, precio) VALUES ('pedro en minusculas', 1)")).Ejecuta();
  }
  // The connection goes first, while the folder it was opened from still exists.
  void cleanup() {
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  // The three options match differently, and the rows pin each down: the credential must be equal,
  // the name may hold the text anywhere, and the R.F.C. must begin with it.
  void busqueda_data() {
    QTest::addColumn<int>("opcion");  // 0 credential, 1 name, 2 R.F.C.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperados");  // by name

    const QString publico = QStringLiteral("VENTA AL PUBLICO EN GENERAL");
    const QString xochilt = QStringLiteral("XOCHILT CASAS CHAVEZ");
    const QString karla = QStringLiteral("KARLA FUENTE NOLASCO");
    const QString maria = QStringLiteral("MARIA OLIVIA MARTINEZ SAGAZ");
    const QString jose = QStringLiteral("JOSE LUIS HERNANDEZ ROBLES");
    const QString rosa = QStringLiteral("ROSA MARIA GUTIERREZ PEÑA");
    const QString pedro = QStringLiteral("pedro en minusculas");
    // Already in the expected name order, which is by character code: lower-case "pedro" comes
    // after "XOCHILT" because 'p' (0x70) is greater than 'X' (0x58).
    const QStringList todos{jose, karla, maria, kOConnor, rosa, publico, xochilt, pedro};

    QTest::newRow("credencial vacía: todos") << 0 << QString() << todos;
    QTest::newRow("credencial exacta") << 0 << QStringLiteral("SOCIO0001") << QStringList{jose};
    QTest::newRow("credencial incompleta: nada") << 0 << QStringLiteral("SOCIO") << QStringList{};
    QTest::newRow("credencial con apóstrofo") << 0 << QStringLiteral("CRED'7") << QStringList{kOConnor};
    QTest::newRow("nombre vacío: los que tienen nombre") << 1 << QString() << todos;
    // Finds MARIA at the start of one name and in the middle of ROSA MARIA, though typed in lower
    // case.
    QTest::newRow("nombre en medio, tecleado en minúsculas") << 1 << QStringLiteral("maria") << QStringList{maria, rosa};
    QTest::newRow("nombre con eñe") << 1 << QStringLiteral("peña") << QStringList{rosa};
    QTest::newRow("nombre con apóstrofo") << 1 << QStringLiteral("o'connor") << QStringList{kOConnor};
    QTest::newRow("nombre con acento") << 1 << QStringLiteral("ávila") << QStringList{kOConnor};
    QTest::newRow("nombre sin acento no halla el acentuado") << 1 << QStringLiteral("AVILA") << QStringList{};
    QTest::newRow("comillas dobles") << 1 << QStringLiteral("\"SOL\"") << QStringList{};
    // Were the text pasted into the SQL, its first quote would end the literal and the OR would
    // list every customer. Taken as plain text, it is in no name.
    QTest::newRow("texto que cierra la comilla") << 1 << QStringLiteral("X' OR '1'='1") << QStringList{};
    // As a wildcard it would match all the names; as a letter it is in none.
    QTest::newRow("por ciento: una letra, no comodín") << 1 << QStringLiteral("%") << QStringList{};
    // As a wildcard the underscore would stand for the space in MARIA OLIVIA and find her.
    QTest::newRow("guion bajo: una letra, no comodín") << 1 << QStringLiteral("MARIA_OLIVIA") << QStringList{};
    QTest::newRow("diagonal invertida") << 1 << QStringLiteral("\\") << QStringList{};
    QTest::newRow("nombre tan largo como la columna") << 1 << QString(75, QLatin1Char('M')) << QStringList{};
    // Together with the "maria" row this fixes the rule: the typed text is compared in upper case,
    // while the stored name is compared as it is.
    QTest::newRow("guardado en minúsculas no se halla") << 1 << QStringLiteral("pedro") << QStringList{};
    // Five of the eight: JOSE LUIS, ROSA MARIA and pedro are left out.
    QTest::newRow("rfc vacío: los que tienen rfc fiscal") << 2 << QString()
                                                        << QStringList{karla, maria, kOConnor, publico, xochilt};
    QTest::newRow("rfc por su inicio") << 2 << QStringLiteral("ca") << QStringList{xochilt};
    // These characters are in CACX7605101P8, but from its fourth position, so a search by
    // beginning must not find them.
    QTest::newRow("rfc en medio: nada") << 2 << QStringLiteral("X7605") << QStringList{};
    QTest::newRow("rfc con apóstrofo") << 2 << QStringLiteral("'") << QStringList{};
  }
  // Sorted by name, every search shows exactly its customers and no error.
  void busqueda() {
    QFETCH(int, opcion);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperados);
    TfrmClientesBusq dlg;
    abre(dlg, [&](TfrmClientesBusq& d) {
      // Order 1 is by name, the order in which the expected lists are written.
      busca(d, opcion, 1, texto);
      QCOMPARE(nombres(d), esperados);
      QCOMPARE(d.txtRegistros->text(), QString::number(esperados.size()));
    });
    QCOMPARE(testenv::mensajes(), QStringList{});
    QVERIFY(!dlg.bSelec);
  }

  // A credential longer than 13 characters (a 16-digit card, or as long as the column) is
  // typed whole and finds its customer; one character more than the column holds is not typed.
  void credencialLarga_data() {
    QTest::addColumn<QString>("credencial");
    QTest::newRow("tarjeta de 16 dígitos") << QStringLiteral("7501234567890123");
    QTest::newRow("tan larga como la columna") << QStringLiteral("SOCIO-2026-00000000000000000042");
  }
  void credencialLarga() {
    QFETCH(QString, credencial);
    const QString karla = QStringLiteral("KARLA FUENTE NOLASCO");
    // What the column can hold, 30 characters. The 16-digit card stays whole; the other row is
    // cut, and the cut text is both what is stored and what the edit box must keep.
    const QString guardada = credencial.left(30);
    db::TSql(*conn_, QStringLiteral("UPDATE clientes SET credencial = :c WHERE nombre = :n"))
        .p(QStringLiteral("c"), guardada)
        .p(QStringLiteral("n"), karla)
        .Ejecuta();
    TfrmClientesBusq dlg;
    abre(dlg, [&](TfrmClientesBusq& d) {
      busca(d, 0, 1, credencial);
      QCOMPARE(d.txtClaveBusq->text(), guardada);
      QCOMPARE(nombres(d), QStringList{karla});
      // A search leaves no row chosen, so Down is needed to reach the first one before Enter can
      // choose it.
      QTest::keyClick(d.lstClientes, Qt::Key_Down);
      QTest::keyClick(d.lstClientes, Qt::Key_Return);
    });
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.sCliente, karla);
    QCOMPARE(dlg.sCreden, guardada);
    QCOMPARE(testenv::mensajes(), QStringList{});
  }

  // Opening lists every customer of the remembered options; the order options sort the list
  // at once, R.F.C. by the fiscal R.F.C. the grid shows.
  void ordenes() {
    TfrmClientesBusq dlg;
    abre(dlg, [&](TfrmClientesBusq& d) {
      QCOMPARE(d.txtRegistros->text(), QStringLiteral("8"));
      QVERIFY(d.txtClaveBusq->isVisible());
      QVERIFY(!d.txtNombreBusq->isVisible());
      // Narrows the list to the five customers with an R.F.C. before sorting, so the expected
      // column has no blanks.
      QTest::mouseClick(d.rdgBuscarItems->button(2), Qt::LeftButton);
      QTest::keyClick(d.txtRfcBusq, Qt::Key_Return);
      QTest::mouseClick(d.rdgOrdenItems->button(2), Qt::LeftButton);
      QCOMPARE(testenv::columna(d.lstClientes, TClientesGridModel::colRFC),
               (QStringList{QStringLiteral("CACX7605101P8"), QStringLiteral("FUNK671228PH6"), QStringLiteral("MASO451221PM4"),
                            QStringLiteral("OOAV800101AB1"), QStringLiteral("XAXX010101000")}));
      QTest::mouseClick(d.rdgOrdenItems->button(0), Qt::LeftButton);
      // The list still holds those five. `mid(4)` skips the first four, so this checks that CRED'7
      // sorts last and that no sixth row follows.
      QCOMPARE(testenv::columna(d.lstClientes, TClientesGridModel::colCredencial).mid(4),
               QStringList{QStringLiteral("CRED'7")});
    });
  }

  // The chosen row goes back whole: key, name, level, discount, credential, expiry, limit.
  void seleccionConTeclado() {
    // The key is looked up by name instead of being written into the test, so it does not depend
    // on how the demo numbers its customers.
    const int jose = testenv::clave(*conn_, QStringLiteral("clientes"), QStringLiteral("JOSE LUIS HERNANDEZ ROBLES"));
    TfrmClientesBusq dlg;
    abre(dlg, [&](TfrmClientesBusq& d) {
      busca(d, 0, 0, QStringLiteral("SOCIO0001"));
      QVERIFY(d.lstClientes->hasFocus());
      QVERIFY(d.btnSeleccionar->isDefault());
      QTest::keyClick(d.lstClientes, Qt::Key_Down);
      QTest::keyClick(d.lstClientes, Qt::Key_Return);
    });
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.sClave, QString::number(jose));
    QCOMPARE(dlg.sCliente, QStringLiteral("JOSE LUIS HERNANDEZ ROBLES"));
    QCOMPARE(dlg.iPrecio, 1);
    QCOMPARE(dlg.rDescuento, 5.0);
    QCOMPARE(dlg.sCreden, QStringLiteral("SOCIO0001"));
    QCOMPARE(dlg.rLimiteCredito, 1500.0);
    // The expected expiry is read from the table, not fixed here. The null check below is needed
    // because two null dates would also compare equal.
    QCOMPARE(dlg.dteFechaVencim,
             db::TSql(*conn_, QStringLiteral("SELECT vencimcreden FROM clientes WHERE clave = :c")).p(QStringLiteral("c"), jose).Escalar().toDate());
    QVERIFY(!dlg.dteFechaVencim.isNull());
  }

  // Another register changes or removes the customer while the list shows it: the choice hands
  // back the customer as stored now, and a removed one is not handed back at all.
  void eleccionReleida_data() {
    QTest::addColumn<bool>("borrado");
    QTest::newRow("cambiado") << false;
    QTest::newRow("borrado") << true;
  }
  void eleccionReleida() {
    QFETCH(bool, borrado);
    const int jose = testenv::clave(*conn_, QStringLiteral("clientes"), QStringLiteral("JOSE LUIS HERNANDEZ ROBLES"));
    TfrmClientesBusq dlg;
    abre(dlg, [&](TfrmClientesBusq& d) {
      busca(d, 0, 0, QStringLiteral("SOCIO0001"));
      // Runs after the search and before the choice, so the list still shows the old row. The new
      // values all differ from those in `seleccionConTeclado`: level 1 becomes 3, discount 5
      // becomes 0 and limit 1500 becomes 200.
      db::TSql(*conn_, borrado ? QStringLiteral("DELETE FROM clientes WHERE clave = :c")
                               : QStringLiteral("UPDATE clientes SET nombre = 'JOSE LUIS HERNANDEZ R.', precio = 3, "
                                                "descuento = 0, limitecredito = 200, vencimcreden = '2001-01-01' "
                                                "WHERE clave = :c"))
          .p(QStringLiteral("c"), jose)
          .Ejecuta();
      QTest::keyClick(d.lstClientes, Qt::Key_Down);
      QTest::keyClick(d.lstClientes, Qt::Key_Return);
      // A successful choice closes the dialog. With the customer removed it stays open, and its
      // list must have been refreshed to no rows.
      QCOMPARE(d.isVisible(), borrado);
      if (borrado) QCOMPARE(d.txtRegistros->text(), QStringLiteral("0"));
    });
    QCOMPARE(dlg.bSelec, !borrado);
    if (borrado) {
      QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error: El cliente elegido ya no existe")});
      return;
    }
    QCOMPARE(dlg.sClave, QString::number(jose));
    QCOMPARE(dlg.sCliente, QStringLiteral("JOSE LUIS HERNANDEZ R."));
    QCOMPARE(dlg.iPrecio, 3);
    QCOMPARE(dlg.rDescuento, 0.0);
    QCOMPARE(dlg.rLimiteCredito, 200.0);
    QCOMPARE(dlg.dteFechaVencim, QDate(2001, 1, 1));
  }

  // Up and Down typed in the search box move through the list; a double-click chooses.
  void flechasYDobleClic() {
    TfrmClientesBusq dlg;
    abre(dlg, [&](TfrmClientesBusq& d) {
      busca(d, 1, 1, QStringLiteral("MARIA"));
      // After Enter the focus is in the list, so it is put back in the box to test the arrows from
      // there.
      d.txtNombreBusq->setFocus();
      QTest::keyClick(d.txtNombreBusq, Qt::Key_Down);
      QTest::keyClick(d.txtNombreBusq, Qt::Key_Down);
      // The first Down reaches row 0 and the second row 1, since no row is current after the
      // search.
      QCOMPARE(d.lstClientes->currentIndex().row(), 1);
      QTest::keyClick(d.txtNombreBusq, Qt::Key_Up);
      QCOMPARE(d.lstClientes->currentIndex().row(), 0);
      testenv::dobleClicFila(d.lstClientes, 1, TClientesGridModel::colNombre);
    });
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.sCliente, QStringLiteral("ROSA MARIA GUTIERREZ PEÑA"));
    QCOMPARE(dlg.iPrecio, 1);
    // This customer has neither credential nor expiry: they come back as an empty text and a null
    // date.
    QVERIFY(dlg.sCreden.isEmpty());
    QVERIFY(dlg.dteFechaVencim.isNull());
  }

  void nadaElegido_data() {
    QTest::addColumn<int>("forma");
    QTest::newRow("Salir") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("Seleccionar sin fila") << 2;
    QTest::newRow("Seleccionar con la lista vacía") << 3;
  }
  void nadaElegido() {
    QFETCH(int, forma);
    TfrmClientesBusq dlg;
    int resultado = -1;
    // Not `abre`, which would cancel whatever was left open: here each way must close the dialog
    // by itself, and the value `ShowModal` returns is part of the test.
    DialogTester::queueModal([&](QDialog&) {
      activa(dlg);
      switch (forma) {
      case 0: testenv::clic(dlg.btnSalir); break;
      case 1: QTest::keyClick(dlg.txtClaveBusq, Qt::Key_Escape); break;
      // The list has rows at this point, but none is current because no arrow or click has touched
      // it.
      case 2: testenv::clic(dlg.btnSeleccionar); break;
      case 3:
        busca(dlg, 0, 0, QStringLiteral("NADIE"));
        QCOMPARE(dlg.txtRegistros->text(), QStringLiteral("0"));
        QTest::keyClick(dlg.lstClientes, Qt::Key_Return);
        break;
      }
      // Checked while still inside the modal run, so that a dialog left open is noticed here.
      QVERIFY(!dlg.isVisible());
    });
    resultado = dlg.ShowModal();
    QVERIFY(!dlg.bSelec);
    QCOMPARE(resultado, ui::mrCancel);
  }

  // With [Config] CampoNombreCliente the company name is shown, searched, sorted and returned.
  void nombreDeEmpresa() {
    // Written before the dialog is created, so the setting is in place whenever the dialog reads
    // it.
    ini().WriteInteger(QStringLiteral("Config"), QStringLiteral("CampoNombreCliente"), 1);
    TfrmClientesBusq dlg;
    abre(dlg, [&](TfrmClientesBusq& d) {
      busca(d, 1, 1, QStringLiteral("o'c"));
      QCOMPARE(nombres(d), QStringList{QStringLiteral("TALLER O'CONNOR")});
      // A second search in the same dialog: the old text must be gone for this one to find its
      // customer.
      busca(d, 1, 1, QStringLiteral("SOL"));
      QCOMPARE(nombres(d), QStringList{QStringLiteral("MISCELANEA EL SOL")});
      testenv::dobleClicFila(d.lstClientes, 0, TClientesGridModel::colNombre);
    });
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.sCliente, QStringLiteral("MISCELANEA EL SOL"));
    QCOMPARE(dlg.iPrecio, 3);
    QCOMPARE(dlg.rLimiteCredito, 10000.0);
  }

  // Closing keeps the options and the position; reopening starts from them.
  void recuerdaOpciones() {
    {
      // The inner block destroys this dialog before config.ini is read and a second one is made.
      TfrmClientesBusq dlg;
      abre(dlg, [&](TfrmClientesBusq& d) {
        busca(d, 2, 1, QStringLiteral("KX"));
        d.move(37, 41);
      });
    }
    QCOMPARE(ini().ReadString(QStringLiteral("ClientesBusq"), QStringLiteral("Buscar"), {}), QStringLiteral("2"));
    QCOMPARE(ini().ReadString(QStringLiteral("ClientesBusq"), QStringLiteral("Orden"), {}), QStringLiteral("1"));
    QCOMPARE(ini().ReadString(QStringLiteral("ClientesBusq"), QStringLiteral("Posx"), {}), QStringLiteral("37"));
    QCOMPARE(ini().ReadString(QStringLiteral("ClientesBusq"), QStringLiteral("Posy"), {}), QStringLiteral("41"));
    TfrmClientesBusq dlg;
    // Checked before showing, so the position has to be restored when the dialog is constructed.
    QCOMPARE(dlg.pos(), QPoint(37, 41));
    abre(dlg, [&](TfrmClientesBusq& d) {
      QCOMPARE(d.rdgBuscarItems->checkedId(), 2);
      QCOMPARE(d.rdgOrdenItems->checkedId(), 1);
      // The options are remembered but not the text "KX". The empty R.F.C. search then lists the
      // five customers with an R.F.C., and KARLA is the first of them by name.
      QVERIFY(d.txtRfcBusq->text().isEmpty());
      QVERIFY(d.txtRfcBusq->isVisible());
      QCOMPARE(d.txtRegistros->text(), QStringLiteral("5"));
      QCOMPARE(nombres(d).first(), QStringLiteral("KARLA FUENTE NOLASCO"));
    });
  }
};

TOLVAR_TEST_MAIN(TestClientesBusq)
#include "tst_ClientesBusq.moc"
