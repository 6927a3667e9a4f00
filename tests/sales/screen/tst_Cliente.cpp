// The customer editor driven as a cashier would over the demo shop: creating a customer,
// editing the one it was opened with, the R.F.C. look-up and F9, refusing a name or R.F.C. of
// another customer, the empty name, quotes, and the values the sales screen reads back.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/ReglasCatalogo.h"
#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DialogTesterMeanwhile.h"
#include "sales/screen/dialogs/Cliente.h"
#include "sales/ClientesBusq.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <atomic>
#include <thread>

using Cliente::TfrmCliente;
using ui::DialogTester;

namespace {

void activa(QDialog& dlg) {
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
}

// Opens the editor on a customer (0: none) and runs f while it is on screen; closes it with
// "Cancelar" when f leaves it open.
void abre(TfrmCliente& dlg, int cliente, const std::function<void(TfrmCliente&)>& f) {
  dlg.iCliente = cliente;
  DialogTester::queueModalResult([&](QDialog&) {
    activa(dlg);
    f(dlg);
    if (dlg.isVisible()) testenv::clic(dlg.btnCancelar);
    return ui::mrCancel;
  });
  dlg.ShowModal();
}

// Replaces a box's text by typing, accents included.
void teclea(QLineEdit* e, const QString& texto) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

const QString kKarla = QStringLiteral("KARLA FUENTE NOLASCO");
const QString kJose = QStringLiteral("JOSE LUIS HERNANDEZ ROBLES");

} // namespace

class TestCliente : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;

  int clave(const QString& nombre) { return testenv::clave(*conn_, QStringLiteral("clientes"), nombre); }
  QString columna(int cliente, const QString& col) {
    return testenv::scalar(*conn_, QStringLiteral("SELECT %1 FROM clientes WHERE clave = %2").arg(col).arg(cliente));
  }
  int cuantos() { return testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(); }
  // Every column of a customer, to tell that nothing changed.
  QString fila(int cliente) {
    db::TSql s(*conn_, QStringLiteral("SELECT * FROM clientes WHERE clave = :c"));
    db::TZQuery& q = s.p(QStringLiteral("c"), cliente).Abre();
    QStringList r;
    for (int i = 0; i < q.FieldCount(); ++i) r << q.Fields(i).AsString();
    return r.join(QLatin1Char('|'));
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
  }
  void cleanup() {
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  // A new customer: price level 1, no discount, nothing accumulated, dated today; the caller
  // gets its key and the stored values.
  void crea() {
    const int antes = cuantos();
    TfrmCliente dlg;
    abre(dlg, 0, [&](TfrmCliente& d) {
      QVERIFY(d.txtRfc->hasFocus());
      QVERIFY(d.txtNombre->text().isEmpty());
      teclea(d.txtNombre, QStringLiteral("ana lucía ñuñez"));
      teclea(d.txtCalle, QStringLiteral("calle 5 de mayo"));
      teclea(d.txtCp, QStringLiteral("768001"));
      teclea(d.txtTelefono, QStringLiteral("4270001122"));
      teclea(d.txtCelular, QStringLiteral("4421234567"));
      testenv::clic(d.btnAceptar);
    });
    QCOMPARE(testenv::mensajes(), QStringList{});
    QVERIFY(dlg.bAceptar);
    QCOMPARE(cuantos(), antes + 1);
    const int nuevo = clave(QStringLiteral("ANA LUCÍA ÑUÑEZ"));
    QVERIFY(nuevo > 1);
    QCOMPARE(dlg.iCliente, nuevo);
    QCOMPARE(dlg.sCliente, QStringLiteral("ANA LUCÍA ÑUÑEZ"));
    QCOMPARE(dlg.iPrecio, 1);
    QCOMPARE(dlg.rDescuento, 0.0);
    QCOMPARE(dlg.rLimiteCredito, 0.0);
    QVERIFY(dlg.sCreden.isEmpty());
    QVERIFY(dlg.dteFechaVencim.isNull());
    QCOMPARE(columna(nuevo, QStringLiteral("calle")), QStringLiteral("CALLE 5 DE MAYO"));
    QCOMPARE(columna(nuevo, QStringLiteral("cp")), QStringLiteral("76800"));
    QCOMPARE(columna(nuevo, QStringLiteral("telefono")), QStringLiteral("4270001122"));
    QCOMPARE(columna(nuevo, QStringLiteral("celular")), QStringLiteral("4421234567"));
    QCOMPARE(columna(nuevo, QStringLiteral("precio || '/' || descuento || '/' || acumulado")), QStringLiteral("1/0.0000/0.0000"));
    QCOMPARE(columna(nuevo, QStringLiteral("IIF(fechacap = CURRENT_DATE AND fechaumov = CURRENT_DATE "
                                           "AND fechaultimoabono = CURRENT_DATE, 'hoy', 'no')")),
             QStringLiteral("hoy"));
  }

  // Editing the customer the dialog was opened with changes that row, by its key, and keeps
  // its credit, discount, price level and credential; the caller reads them back.
  void edita_data() {
    QTest::addColumn<bool>("cambiaNombreYRfc");
    QTest::newRow("solo la calle") << false;
    QTest::newRow("nombre y rfc nuevos") << true;
  }
  void edita() {
    QFETCH(bool, cambiaNombreYRfc);
    const int jose = clave(kJose);
    const int antes = cuantos();
    TfrmCliente dlg;
    abre(dlg, jose, [&](TfrmCliente& d) {
      QCOMPARE(d.txtNombre->text(), kJose);
      QCOMPARE(d.txtCalle->text(), QStringLiteral("CALLE HIDALGO 301"));
      QCOMPARE(d.txtTelefono->text(), QStringLiteral("4271035566"));
      teclea(d.txtCalle, QStringLiteral("calle juárez 9"));
      if (cambiaNombreYRfc) {
        teclea(d.txtRfc, QStringLiteral("HERJ700101AB1"));
        teclea(d.txtNombre, QStringLiteral("JOSÉ LUIS HERNÁNDEZ ROBLES"));
      }
      testenv::clic(d.btnAceptar);
    });
    QCOMPARE(testenv::mensajes(), QStringList{});
    QVERIFY(dlg.bAceptar);
    QCOMPARE(cuantos(), antes);
    QCOMPARE(dlg.iCliente, jose);
    QCOMPARE(columna(jose, QStringLiteral("calle")), QStringLiteral("CALLE JUÁREZ 9"));
    const QString nombre = cambiaNombreYRfc ? QStringLiteral("JOSÉ LUIS HERNÁNDEZ ROBLES") : kJose;
    QCOMPARE(columna(jose, QStringLiteral("nombre")), nombre);
    QCOMPARE(columna(jose, QStringLiteral("rfc")), cambiaNombreYRfc ? QStringLiteral("HERJ700101AB1") : QString());
    QCOMPARE(columna(jose, QStringLiteral("IIF(fechaumov = CURRENT_DATE, 'hoy', 'no')")), QStringLiteral("hoy"));
    QCOMPARE(columna(jose, QStringLiteral("precio || '/' || descuento || '/' || limitecredito || '/' || credencial")),
             QStringLiteral("1/5.0000/1500.0000/SOCIO0001"));
    // What the sales screen puts on the ticket.
    QCOMPARE(dlg.sCliente, nombre);
    QCOMPARE(dlg.iPrecio, 1);
    QCOMPARE(dlg.rDescuento, 5.0);
    QCOMPARE(dlg.rLimiteCredito, 1500.0);
    QCOMPARE(dlg.sCreden, QStringLiteral("SOCIO0001"));
    QCOMPARE(dlg.dteFechaVencim, db::TSql(*conn_, QStringLiteral("SELECT vencimcreden FROM clientes WHERE clave = :c"))
                                     .p(QStringLiteral("c"), jose)
                                     .Escalar()
                                     .toDate());
    QVERIFY(!dlg.dteFechaVencim.isNull());
  }

  // Another register saved the customer while the dialog showed it: the boxes left as shown
  // keep what it stored; the ones changed here are written.
  void otraCajaGuardoMientras() {
    const int jose = clave(kJose);
    TfrmCliente dlg;
    abre(dlg, jose, [&](TfrmCliente& d) {
      QCOMPARE(d.txtTelefono->text(), QStringLiteral("4271035566"));
      conn_->ExecuteDirect(QStringLiteral("UPDATE clientes SET telefono = '4420000000', calle = 'CALLE DE OTRA CAJA' "
                                          "WHERE clave = %1")
                               .arg(jose));
      teclea(d.txtCelular, QStringLiteral("4429990000"));
      testenv::clic(d.btnAceptar);
    });
    QCOMPARE(testenv::mensajes(), QStringList{});
    QVERIFY(dlg.bAceptar);
    QCOMPARE(columna(jose, QStringLiteral("telefono || '|' || calle || '|' || celular || '|' || nombre")),
             QStringLiteral("4420000000|CALLE DE OTRA CAJA|4429990000|") + kJose);
  }

  // A name or an R.F.C. of another customer is refused with a warning; nothing is written and
  // the dialog stays open.
  void choque_data() {
    QTest::addColumn<QString>("abierto");  // customer opened; empty: none
    QTest::addColumn<QString>("nombre");   // typed; empty: left as loaded
    QTest::addColumn<QString>("rfc");      // typed last, Enter pressed in its box
    QTest::addColumn<QString>("mensaje");
    const QString nombreKarla = QStringLiteral("Advertencia: Ya existe otro cliente con el nombre KARLA FUENTE NOLASCO");
    QTest::newRow("rfc de otro al editar") << QStringLiteral("XOCHILT CASAS CHAVEZ") << QString()
                                           << QStringLiteral("FUNK671228PH6")
                                           << QStringLiteral("Advertencia: Ya existe otro cliente con el R.F.C. FUNK671228PH6");
    QTest::newRow("rfc de otro al crear") << QString() << QStringLiteral("NUEVO CLIENTE") << QStringLiteral("cacx7605101p8")
                                          << QStringLiteral("Advertencia: Ya existe otro cliente con el R.F.C. CACX7605101P8");
    QTest::newRow("nombre de otro al crear") << QString() << kKarla << QString() << nombreKarla;
    QTest::newRow("nombre de otro al editar") << kJose << kKarla << QString() << nombreKarla;
    QTest::newRow("nombre de otro entre espacios") << QString() << QStringLiteral("  ") + kKarla + QStringLiteral(" ")
                                                   << QString() << nombreKarla;
  }
  void choque() {
    QFETCH(QString, abierto);
    QFETCH(QString, nombre);
    QFETCH(QString, rfc);
    QFETCH(QString, mensaje);
    const int cliente = abierto.isEmpty() ? 0 : clave(abierto);
    const int karla = clave(kKarla);
    const QString antesAbierto = fila(cliente), antesKarla = fila(karla);
    const int antes = cuantos();
    TfrmCliente dlg;
    abre(dlg, cliente, [&](TfrmCliente& d) {
      if (!nombre.isEmpty()) teclea(d.txtNombre, nombre);
      teclea(d.txtRfc, rfc);
      QTest::keyClick(d.txtRfc, Qt::Key_Return);
      QVERIFY(d.isVisible());
      QCOMPARE(testenv::mensajes(), QStringList{mensaje});
      testenv::clic(d.btnCancelar);
    });
    QVERIFY(!dlg.bAceptar);
    QCOMPARE(cuantos(), antes);
    QCOMPARE(fila(cliente), antesAbierto);
    QCOMPARE(fila(karla), antesKarla);
  }

  // The warning of a name or R.F.C. of another customer (or of an empty name) waits for the
  // cashier with nothing of the save held: meanwhile another register saves a customer, an
  // article or a new card (the catalogue's lock) and sells to the customer shown (its row),
  // instead of waiting for the box and failing with the engine's lock time-out.
  void avisoNoRetieneNada_data() {
    QTest::addColumn<QString>("nombre");  // typed; empty: left as loaded
    QTest::addColumn<QString>("rfc");
    QTest::newRow("nombre de otro") << kKarla << QString();
    QTest::newRow("rfc de otro") << QString() << QStringLiteral("FUNK671228PH6");
    QTest::newRow("sin nombre") << QStringLiteral(" ") << QString();
  }
  void avisoNoRetieneNada() {
    QFETCH(QString, nombre);
    QFETCH(QString, rfc);
    const int jose = clave(kJose);
    auto otra = folder_->connect();
    otra->LockTimeout = 1;
    QStringList retenido;  // per box: what was held while it was open
    TfrmCliente dlg;
    abre(dlg, jose, [&](TfrmCliente& d) {
      ui::whileEveryBox([&] {
        QString r = dm::dmDatos->sqlBase.InTransaction() ? QStringLiteral("transacción") : QStringLiteral("libre");
        for (const QString& sql : {QStringLiteral("SELECT monedamenor FROM config WITH LOCK"),
                                   QStringLiteral("SELECT clave FROM clientes WHERE clave = %1 WITH LOCK").arg(jose)}) {
          try {
            db::TTransaccion tr(*otra);
            for (db::TZQuery& q = db::TSql(*otra, sql).Abre(); !q.Eof(); q.Next()) {
            }
            tr.Commit();
          } catch (const std::exception&) {
            r += QStringLiteral(", bloqueado");
          }
        }
        retenido << r;
      });
      // Enter in the box typed last: the focus stays there.
      QLineEdit* caja = rfc.isEmpty() ? d.txtNombre : d.txtRfc;
      teclea(caja, rfc.isEmpty() ? nombre : rfc);
      QTest::keyClick(caja, Qt::Key_Return);
      QVERIFY(d.isVisible());
    });
    QCOMPARE(retenido, QStringList{QStringLiteral("libre")});
    QVERIFY(!dlg.bAceptar);
  }

  // Another register is saving a new customer of the same name (or R.F.C.) at this moment: this
  // save waits for it and then refuses in the dialog's words, with nothing written, instead of
  // making a second customer of the same name.
  void otraCajaCreaElMismo_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("rfc");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("nombre") << QStringLiteral("ANA LUCÍA ÑUÑEZ") << QString()
                            << QStringLiteral("Advertencia: Ya existe otro cliente con el nombre ANA LUCÍA ÑUÑEZ");
    QTest::newRow("rfc") << QStringLiteral("ANA LUCIA") << QStringLiteral("NUAA800101AB1")
                         << QStringLiteral("Advertencia: Ya existe otro cliente con el R.F.C. NUAA800101AB1");
  }
  void otraCajaCreaElMismo() {
    QFETCH(QString, nombre);
    QFETCH(QString, rfc);
    QFETCH(QString, mensaje);
    const int antes = cuantos();
    std::atomic<bool> listo{false};
    QString error;
    std::thread otra([&] {
      try {
        auto cn = folder_->connect();
        db::TTransaccion tr(*cn);
        ReglasCatalogo::BloqueaCatalogo(*cn);
        db::TSql(*cn, QStringLiteral("INSERT INTO clientes (nombre, rfc, precio) VALUES ('ANA LUCÍA ÑUÑEZ', "
                                     "'NUAA800101AB1', 1)"))
            .Ejecuta();
        listo = true;
        QThread::msleep(700);  // this register's save is waiting for it now
        tr.Commit();
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        listo = true;
      }
    });
    QTRY_VERIFY(listo.load());
    TfrmCliente dlg;
    abre(dlg, 0, [&](TfrmCliente& d) {
      teclea(d.txtNombre, nombre);
      if (!rfc.isEmpty()) teclea(d.txtRfc, rfc);
      testenv::clic(d.btnAceptar);
      QVERIFY(d.isVisible());
    });
    otra.join();
    QCOMPARE(error, QString());
    QCOMPARE(testenv::mensajes(), QStringList{mensaje});
    QVERIFY(!dlg.bAceptar);
    QCOMPARE(cuantos(), antes + 1);
  }

  // Leaving the R.F.C. box with the start of a customer's R.F.C. brings that customer up; the
  // save then updates it and hands back its values.
  void buscaPorRfc() {
    const int karla = clave(kKarla);
    TfrmCliente dlg;
    abre(dlg, 0, [&](TfrmCliente& d) {
      teclea(d.txtRfc, QStringLiteral("funk"));
      QTest::keyClick(d.txtRfc, Qt::Key_Tab);
      QCOMPARE(d.txtRfc->text(), QStringLiteral("FUNK671228PH6"));
      QCOMPARE(d.txtNombre->text(), kKarla);
      QCOMPARE(d.txtTelefono->text(), QStringLiteral("4271190318"));
      QCOMPARE(d.txtCorreo->text(), QStringLiteral("kfuente@correo.example"));
      teclea(d.txtCelular, QStringLiteral("4429990000"));
      testenv::clic(d.btnAceptar);
    });
    QVERIFY(dlg.bAceptar);
    QCOMPARE(dlg.iCliente, karla);
    QCOMPARE(dlg.iPrecio, 2);
    QCOMPARE(dlg.rLimiteCredito, 3000.0);
    QCOMPARE(columna(karla, QStringLiteral("celular")), QStringLiteral("4429990000"));
  }

  // Another window taking the focus from the R.F.C. box (a warning on screen, the customer
  // search of F9) is no leaving of the box: the dialog goes on showing the customer being
  // edited, with the R.F.C. typed for correction, and nothing else is loaded in its place. Only
  // moving on to another box of the dialog looks the R.F.C. up.
  void rfcSinSalirDeLaCaja() {
    const QString xochilt = QStringLiteral("XOCHILT CASAS CHAVEZ");
    TfrmCliente dlg;
    abre(dlg, clave(xochilt), [&](TfrmCliente& d) {
      teclea(d.txtRfc, QStringLiteral("FUNK671228PH6"));
      {
        QWidget otra;  // as a message box takes the focus
        otra.show();
        otra.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otra));
        QCOMPARE(d.txtNombre->text(), xochilt);
      }
      activa(d);
      QCOMPARE(d.txtNombre->text(), xochilt);
      QCOMPARE(d.txtRfc->text(), QStringLiteral("FUNK671228PH6"));
      QTest::keyClick(d.txtRfc, Qt::Key_Tab);
      QCOMPARE(d.txtNombre->text(), kKarla);
    });
    QVERIFY(!dlg.bAceptar);
  }

  // F9 opens the customer search; the chosen customer fills the dialog and is the one saved.
  void f9() {
    const int xochilt = clave(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    TfrmCliente dlg;
    abre(dlg, 0, [&](TfrmCliente& d) {
      DialogTester::queueModal([&](QDialog& b) {
        auto& busq = static_cast<ClientesBusq::TfrmClientesBusq&>(b);
        activa(busq);
        testenv::dobleClicNombre(busq.lstClientes, ClientesBusq::TClientesGridModel::colNombre,
                                 QStringLiteral("XOCHILT CASAS CHAVEZ"));
      });
      QTest::keyClick(d.txtRfc, Qt::Key_F9);
      QCOMPARE(d.txtNombre->text(), QStringLiteral("XOCHILT CASAS CHAVEZ"));
      QCOMPARE(d.txtRfc->text(), QStringLiteral("CACX7605101P8"));
      QCOMPARE(d.focusWidget(), d.txtRfc);
      activa(d);
      testenv::clic(d.btnAceptar);
    });
    QVERIFY(dlg.bAceptar);
    QCOMPARE(dlg.iCliente, xochilt);
    QCOMPARE(dlg.rLimiteCredito, 5000.0);
  }

  // A name left empty, or typed as blanks only, is no name: nothing is saved.
  void nombreVacio_data() {
    QTest::addColumn<QString>("nombre");
    QTest::newRow("vacío") << QString();
    QTest::newRow("solo espacios") << QStringLiteral("   ");
  }
  void nombreVacio() {
    QFETCH(QString, nombre);
    const int antes = cuantos();
    TfrmCliente dlg;
    abre(dlg, 0, [&](TfrmCliente& d) {
      if (!nombre.isEmpty()) teclea(d.txtNombre, nombre);
      teclea(d.txtCalle, QStringLiteral("SIN NOMBRE"));
      testenv::clic(d.btnAceptar);
      QVERIFY(d.isVisible());
      QVERIFY(d.txtNombre->hasFocus());
    });
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error: Introduce el nombre del cliente")});
    QVERIFY(!dlg.bAceptar);
    QCOMPARE(cuantos(), antes);
  }

  // Apostrophes and double quotes are stored as the acute accent.
  void comillas() {
    TfrmCliente dlg;
    abre(dlg, 0, [&](TfrmCliente& d) {
      teclea(d.txtNombre, QStringLiteral("o'reilly \"el güero\""));
      teclea(d.txtColonia, QStringLiteral("D'LAS ROSAS"));
      testenv::clic(d.btnAceptar);
    });
    QVERIFY(dlg.bAceptar);
    QCOMPARE(dlg.sCliente, QStringLiteral("O´REILLY ´EL GÜERO´"));
    QCOMPARE(columna(dlg.iCliente, QStringLiteral("nombre")), QStringLiteral("O´REILLY ´EL GÜERO´"));
    QCOMPARE(columna(dlg.iCliente, QStringLiteral("colonia")), QStringLiteral("D´LAS ROSAS"));
  }

  // A key that is no customer opens an empty dialog, and saving creates one.
  void claveInexistente() {
    TfrmCliente dlg;
    abre(dlg, 999999, [&](TfrmCliente& d) {
      QVERIFY(d.txtNombre->text().isEmpty());
      teclea(d.txtNombre, QStringLiteral("CLIENTE NUEVO"));
      testenv::clic(d.btnAceptar);
    });
    QVERIFY(dlg.bAceptar);
    QCOMPARE(dlg.iCliente, clave(QStringLiteral("CLIENTE NUEVO")));
    QCOMPARE(dlg.iPrecio, 1);
  }

  void cancelar() {
    const int jose = clave(kJose);
    const QString antes = fila(jose);
    TfrmCliente dlg;
    abre(dlg, jose, [&](TfrmCliente& d) {
      teclea(d.txtCalle, QStringLiteral("OTRA"));
      QTest::keyClick(d.txtCalle, Qt::Key_Escape);
      QVERIFY(!d.isVisible());
    });
    QVERIFY(!dlg.bAceptar);
    QCOMPARE(fila(jose), antes);
  }

  // The position is written only when the window moved.
  void posicion() {
    {
      TfrmCliente dlg;
      abre(dlg, 0, [&](TfrmCliente&) {});
    }
    const ini::TIniFile f(folder_->file(QStringLiteral("config.ini")));
    QVERIFY(!f.ValueExists(QStringLiteral("Cliente"), QStringLiteral("Posx")));
    {
      TfrmCliente dlg;
      abre(dlg, 0, [&](TfrmCliente& d) { d.move(55, 66); });
    }
    const ini::TIniFile g(folder_->file(QStringLiteral("config.ini")));
    QCOMPARE(g.ReadString(QStringLiteral("Cliente"), QStringLiteral("Posx"), {}), QStringLiteral("55"));
    QCOMPARE(g.ReadString(QStringLiteral("Cliente"), QStringLiteral("Posy"), {}), QStringLiteral("66"));
    TfrmCliente dlg;
    QCOMPARE(dlg.pos(), QPoint(55, 66));
  }
};

TOLVAR_TEST_MAIN(TestCliente)
#include "tst_Cliente.moc"
