// The service balance accounts driven as an administrator drives them on the demo shop:
// inserting and renaming with the name checks, "DEFAULT" protected, deleting with the services
// moved to "DEFAULT", deposits (own privilege, supervisor, refused amounts, a failure between
// balance and movement), and the menu entries of this batch: each opens its window, follows
// the user's stored masks, and the user administration lists it.
#include "support/Autorizacion.h"
#include "support/ComandosVentas.h"
#include "support/OtraCaja.h"
#include "support/TestEnv.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/users/Permisos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/queries/ArticulosFaltantes.h"
#include "purchasing_stock/expenses/Cuentas.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

using Cuentas::TfrmCuentas;
using ui::DialogTester;

// Drives the accounts window through its real widgets and checks the result both in the window and
// in the database. A typical test inserts its accounts with cuenta, queues the answers to the
// dialogs it expects, opens the window with abre, selects a row and clicks a button, then reads
// back with valor, movimientos and mensajes. Accounts must exist before abre when the window is to
// list them, and dialogs must be queued before the click that opens them, because a modal dialog
// blocks that click. The checks read through the global connection dm::dmDatos, which init opens
// and cleanup deletes for every row.
class TestCuentas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TfrmCuentas> w_;

  // Returns the value as text, so the format follows the SQL type: a balance read alone gives
  // 160.75, while an amount joined to text in movimientos gives 150.5000. When no row matches, the
  // tests compare the result with an empty string.
  QString valor(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }
  void ejecuta(const QString& sql) { dm::dmDatos->sqlBase.ExecuteDirect(sql); }
  // The name is bound as a parameter, so an apostrophe in it is harmless, but saldo is pasted into
  // the statement and must be a plain SQL number such as 10.25. RETURNING hands back the new key
  // from the same statement.
  int cuenta(const QString& nombre, const QString& saldo = QStringLiteral("0")) {
    db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("INSERT INTO cuentas (nombre, Saldo) VALUES (:n, %1) RETURNING clave").arg(saldo));
    s.p(QStringLiteral("n"), nombre).Ejecuta();
    return s.q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  // iUsuario is set before the window is shown and decides whose privileges a deposit uses. A
  // failed QVERIFY here leaves only this helper; the calling test is marked as failed but goes on.
  void abre(int usuario = 1) {
    w_ = std::make_unique<TfrmCuentas>();
    w_->iUsuario = usuario;
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  // The box is cleared first because keyClicks adds to what is there. With an empty text nothing
  // is typed and the box stays empty, which is what the empty name case needs.
  void escribeNombre(const QString& texto) {
    w_->txtNombre->setFocus();
    w_->txtNombre->clear();
    QTest::keyClicks(w_->txtNombre, texto);
  }
  // The amount typed in the number prompt, then "Aceptar" (or "Cancelar" with a null text).
  void importe(const QString& texto, bool cancelaDespues = false) {
    // The handler runs later, when the prompt opens, so it captures its arguments by value. The
    // cast is unchecked: the dialog that takes this handler has to be the amount prompt.
    DialogTester::queueModal([texto, cancelaDespues](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      if (texto.isNull()) {
        dlg.btnCancelar->click();
        return;
      }
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, texto);
      dlg.btnAceptar->click();
      // An amount the prompt refuses leaves it open, and the click that opened it would never
      // return. Cancelling ends it, and the visibility test skips this when the amount was
      // accepted.
      if (cancelaDespues && dlg.isVisible()) dlg.btnCancelar->click();
    });
  }
  // Confirmations count as messages here, so a deletion lists its question too; only the records
  // of modal windows are left out.
  QStringList mensajes() {
    QStringList r;
    for (const ui::DialogRecord& d : DialogTester::records())
      if (d.kind != ui::DialogKind::Modal) r << d.text;
    return r;
  }
  // Sums up the movements of an account as count:type/sale/amount, with -1 for a null sale. One
  // deposit of 150.5 gives 1:1/-1/150.5000. LIST over no rows is null and would turn the whole
  // text null, so COALESCE makes it 0: instead.
  QString movimientos(int clave) {
    return valor(QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(LIST(TipoMovimiento || '/' || COALESCE(Venta, -1) || '/' || "
                                "Importe), '') FROM CuentasDet WHERE Cuenta = %1").arg(clave));
  }

private Q_SLOTS:
  // The folder has to exist before the connection is opened. Clearing the dialogs last keeps
  // whatever connecting may have recorded out of the test's messages.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::iUsuarioActual = 1;
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
  }
  // The window goes before the connection, and the connection before its folder. The pending
  // counts are read before clear and compared only at the end, because a failing QCOMPARE returns
  // at once and would skip the teardown. A queued dialog that never opened therefore fails the
  // test.
  void cleanup() {
    w_.reset();
    const int modales = DialogTester::pendingModals();
    const int respuestas = DialogTester::pendingAnswers();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(modales, 0);
    QCOMPARE(respuestas, 0);
  }

  // --- Saving names ---------------------------------------------------------------------

  void guarda_data() {
    QTest::addColumn<QString>("modo");      // "I" insert, or the account modified
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("nombres");   // the accounts afterwards
    // The demo shop starts with DEFAULT alone and the test adds AGUA, so each expected list is
    // those two names plus or minus the change, in alphabetical order. The apostrophe checks that
    // the name reaches the database intact.
    QTest::newRow("alta") << "I" << "LUZ D'ORO" << "" << "AGUA,DEFAULT,LUZ D'ORO";
    QTest::newRow("alta vacia") << "I" << "" << Cuentas::kNombreVacio << "AGUA,DEFAULT";
    QTest::newRow("alta duplicada") << "I" << "AGUA" << Cuentas::kCuentaExiste << "AGUA,DEFAULT";
    // Saving an account under its own name is no duplicate, so the check for taken names has to
    // leave out the account being modified.
    QTest::newRow("modifica su propio nombre") << "AGUA" << "AGUA" << "" << "AGUA,DEFAULT";
    QTest::newRow("modifica a otro nombre") << "AGUA" << "GAS" << "" << "DEFAULT,GAS";
    QTest::newRow("modifica a nombre tomado") << "AGUA" << "DEFAULT" << Cuentas::kCuentaExiste << "AGUA,DEFAULT";
    QTest::newRow("modifica DEFAULT") << "DEFAULT" << "OTRA" << Cuentas::kModificarDefault << "AGUA,DEFAULT";
  }
  void guarda() {
    QFETCH(QString, modo);
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    QFETCH(QString, nombres);
    cuenta(QStringLiteral("AGUA"));
    abre();
    if (modo == QLatin1String("I")) {
      // The DEFAULT row focused does not stand in the way of a new account.
      QVERIFY(w_->SeleccionaCuenta(QStringLiteral("DEFAULT")));
      w_->btnInsertar->click();
    } else {
      QVERIFY(w_->SeleccionaCuenta(modo));
      w_->btnModificar->click();
    }
    // This holds for DEFAULT too: its editing opens like that of the others, and the stored names
    // checked below show that it was not changed.
    QVERIFY(w_->grpCuenta->isVisible());
    escribeNombre(nombre);
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(valor(QStringLiteral("SELECT LIST(TRIM(nombre), ',') FROM (SELECT nombre FROM cuentas ORDER BY nombre)")), nombres);
    // A refused name leaves the window in the mode it was in, so the user can correct it; only a
    // successful save returns to Consulta.
    QCOMPARE(w_->Modo(), mensaje.isEmpty() ? QStringLiteral("Consulta") : (modo == QLatin1String("I") ? QStringLiteral("Insertar") : QStringLiteral("Modificar")));
  }

  // Another workstation stores the same name while this dialog saves it: the save waits for
  // the other one's commit, then refuses the name, stores nothing and keeps it typed for editing.
  void otraEstacionGuardaElMismoNombre_data() {
    QTest::addColumn<bool>("renombra");   // here: AGUA renamed LUZ, or LUZ inserted
    QTest::addColumn<QString>("otra");    // there, on the account :otro (GAS)
    // The SELECT takes nothing from the GAS row but its existence: it gives exactly one row to
    // insert and a place for the :otro parameter.
    QTest::newRow("insertan los dos") << false
                                      << "INSERT INTO cuentas (nombre, Saldo) SELECT 'LUZ', 0 FROM cuentas WHERE clave = :otro";
    QTest::newRow("renombran los dos") << true << "UPDATE cuentas SET nombre = 'LUZ' WHERE clave = :otro";
    QTest::newRow("aquí se renombra, allá se inserta")
        << true << "INSERT INTO cuentas (nombre, Saldo) SELECT 'LUZ', 0 FROM cuentas WHERE clave = :otro";
  }
  void otraEstacionGuardaElMismoNombre() {
    QFETCH(bool, renombra);
    QFETCH(QString, otra);
    const int agua = cuenta(QStringLiteral("AGUA"));
    const int gas = cuenta(QStringLiteral("GAS"));
    // Counted before the other workstation starts. With DEFAULT, AGUA and GAS it is 3, and the
    // check below expects 4 when the other one inserts and still 3 when it renames.
    const QString cuantas = valor(QStringLiteral("SELECT COUNT(*) FROM cuentas"));
    abre();
    QVERIFY(w_->SeleccionaCuenta(renombra ? QStringLiteral("AGUA") : QStringLiteral("DEFAULT")));
    (renombra ? w_->btnModificar : w_->btnInsertar)->click();
    escribeNombre(QStringLiteral("LUZ"));
    // Started only after the name is typed, so that the click on Guardar is what meets the other
    // workstation's write. Termina comes before the checks, which must see its finished work.
    testenv::OtraCaja otraEstacion(*folder_, otra, gas, 700);
    w_->btnGuardar->click();
    otraEstacion.Termina();
    QCOMPARE(mensajes(), QStringList{Cuentas::kCuentaExiste});
    // The single LUZ is the other workstation's; a second one would mean that both saves passed
    // the name check.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE nombre = 'LUZ'")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(nombre) FROM cuentas WHERE clave = %1").arg(agua)), QStringLiteral("AGUA"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM cuentas")),
             otra.startsWith(QLatin1String("INSERT")) ? QString::number(cuantas.toInt() + 1) : cuantas);
    QCOMPARE(w_->Modo(), renombra ? QStringLiteral("Modificar") : QStringLiteral("Insertar"));
    QCOMPARE(w_->txtNombre->text(), QStringLiteral("LUZ"));
    QCOMPARE(QApplication::focusWidget(), w_->txtNombre);
  }

  // --- Deleting ---------------------------------------------------------------------------

  void elimina_data() {
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<bool>("conDefault");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("otra cuenta") << "AGUA" << true << "";
    QTest::newRow("DEFAULT") << "DEFAULT" << true << Cuentas::kEliminarDefault;
    QTest::newRow("sin DEFAULT") << "AGUA" << false << Cuentas::kSinDefault;
  }
  void elimina() {
    QFETCH(QString, cuenta);
    QFETCH(bool, conDefault);
    QFETCH(QString, mensaje);
    // The fetched column cuenta hides the helper of the same name, hence this->.
    const int agua = this->cuenta(QStringLiteral("AGUA"), QStringLiteral("20"));
    // Read before the rename below, after which no account has this name. It is used only where
    // the deletion succeeds, and DEFAULT exists there.
    const QString def = valor(QStringLiteral("SELECT clave FROM cuentas WHERE nombre = 'DEFAULT'"));
    if (!conDefault) ejecuta(QStringLiteral("UPDATE cuentas SET nombre = 'PRINCIPAL' WHERE nombre = 'DEFAULT'"));
    ejecuta(QStringLiteral("INSERT INTO servicios (articulo, cuenta) VALUES (900, %1)").arg(agua));
    ejecuta(QStringLiteral("INSERT INTO CuentasDet (TipoMovimiento, Cuenta, Venta, Fecha, Hora, Importe) "
                           "VALUES (1, %1, NULL, CURRENT_DATE, CURRENT_TIME, 20)").arg(agua));
    abre();
    QVERIFY(w_->SeleccionaCuenta(cuenta));
    // The confirmation is asked in every row, even where the deletion is then refused, so
    // kEliminar comes first in the expected messages. If the question were not asked, the unused
    // answer would fail cleanup.
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnEliminar->click();
    QStringList esperados{Cuentas::kEliminar};
    if (!mensaje.isEmpty()) esperados << mensaje;
    QCOMPARE(mensajes(), esperados);
    const bool borrada = mensaje.isEmpty();
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE clave = %1").arg(agua)), borrada ? "0" : "1");
    QCOMPARE(valor(QStringLiteral("SELECT cuenta FROM servicios WHERE articulo = 900")),
             borrada ? def : QString::number(agua));
    // The movements outlive their account: the row keeps the deleted key and its amount of 20.
    QCOMPARE(movimientos(agua), QStringLiteral("1:1/-1/20.0000"));
  }

  // --- Deposits ---------------------------------------------------------------------------

  // 150.5 raises the balance by exactly that, with one movement, whoever authorizes it.
  void deposito_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::newRow("privilegio propio") << false;
    QTest::newRow("supervisor") << true;
  }
  void deposito() {
    QFETCH(bool, supervisor);
    const int agua = cuenta(QStringLiteral("AGUA"), QStringLiteral("10.25"));
    int usuario = 1;
    if (supervisor) {
      testenv::AltaCajera();
      usuario = 2;
      // The authorization is prepared ahead of the amount because the deposit asks for it first.
      testenv::AutorizaSupervisor();
    }
    importe(QStringLiteral("150.5"));
    abre(usuario);
    QVERIFY(w_->SeleccionaCuenta(QStringLiteral("AGUA")));
    w_->btnDepositar->click();
    // 10.25 + 150.5 = 160.75.
    QCOMPARE(valor(QStringLiteral("SELECT Saldo FROM cuentas WHERE clave = %1").arg(agua)), QStringLiteral("160.75"));
    QCOMPARE(movimientos(agua), QStringLiteral("1:1/-1/150.5000"));
    // The list shows the new balance without being reopened. Currency keeps four decimals, so
    // 160.75 is 1607500 raw, and AGUA is at the front because the list is ordered by name.
    QCOMPARE(w_->Lista().front()->Saldo(), money::Currency::fromRaw(1607500));
  }

  // Refused or cancelled deposits write nothing.
  void depositoSinEscribir_data() {
    QTest::addColumn<QString>("texto");        // null: "Cancelar"
    QTest::addColumn<bool>("rechazaSupervisor");
    QTest::addColumn<QStringList>("avisos");
    QTest::newRow("cancelado") << QString() << false << QStringList();
    // Zero is refused without any message, so the prompt just stays open until the helper cancels
    // it.
    QTest::newRow("cero") << "0" << false << QStringList();
    QTest::newRow("sobre CantidadMaxima") << "99999999999" << false << QStringList{"La cantidad es Incorrecta!!!"};
    QTest::newRow("supervisor rechazado") << "5" << true << QStringList();
  }
  void depositoSinEscribir() {
    QFETCH(QString, texto);
    QFETCH(bool, rechazaSupervisor);
    QFETCH(QStringList, avisos);
    const int agua = cuenta(QStringLiteral("AGUA"), QStringLiteral("10"));
    int usuario = 1;
    if (rechazaSupervisor) {
      testenv::AltaCajera();
      usuario = 2;
      // No amount is queued in this case: after a rejected supervisor the prompt must not open,
      // and the 5 of that row is never typed.
      testenv::AutorizaSupervisor(false);
    } else {
      importe(texto, true);
    }
    abre(usuario);
    QVERIFY(w_->SeleccionaCuenta(QStringLiteral("AGUA")));
    w_->btnDepositar->click();
    QCOMPARE(mensajes(), avisos);
    QCOMPARE(valor(QStringLiteral("SELECT Saldo FROM cuentas WHERE clave = %1").arg(agua)), QStringLiteral("10"));
    QCOMPARE(movimientos(agua), QStringLiteral("0:"));
  }

  // The leave to deposit, the user's own or the supervisor's, taken away at another
  // workstation while the amount is typed: nothing is deposited and the window says why.
  // Another privilege taken away does not stand in the way.
  void depositoConLaAutorizacionRetirada_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("guarda");
    // User 1 is the depositor in the rows without supervisor and the one who authorizes in the
    // others, so the same statements serve both.
    const QString sinA05 = QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A05'");
    const QString desactiva = QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1");
    QTest::newRow("propio, sin A05") << false << sinA05 << false;
    QTest::newRow("propio, desactivado") << false << desactiva << false;
    QTest::newRow("supervisor, sin A05") << true << sinA05 << false;
    QTest::newRow("supervisor, desactivado") << true << desactiva << false;
    QTest::newRow("supervisor, sin A06") << true << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A06'")
                                         << true;
  }
  void depositoConLaAutorizacionRetirada() {
    QFETCH(bool, supervisor);
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    const int agua = cuenta(QStringLiteral("AGUA"), QStringLiteral("10"));
    int usuario = 1;
    if (supervisor) {
      testenv::AltaCajera();
      usuario = 2;
      testenv::AutorizaSupervisor();
    }
    // Done here instead of with importe because the change has to fall while the prompt is open,
    // after the leave was granted and before anything is written. Only a second check at the time
    // of saving can notice it.
    DialogTester::queueModal([this, cambio](QDialog& d) {
      ejecuta(cambio);
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("150.5"));
      dlg.btnAceptar->click();
    });
    abre(usuario);
    QVERIFY(w_->SeleccionaCuenta(QStringLiteral("AGUA")));
    w_->btnDepositar->click();
    // A refusal must also close its transaction, or its locks would stay and hold up other
    // workstations.
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    QCOMPARE(valor(QStringLiteral("SELECT Saldo FROM cuentas WHERE clave = %1").arg(agua)),
             guarda ? QStringLiteral("160.5") : QStringLiteral("10"));
    QCOMPARE(mensajes(), guarda ? QStringList() : QStringList{testenv::AutorizacionRetirada(
                                                       QStringLiteral("A05"), QStringLiteral(" El depósito no se guardó."))});
    QCOMPARE(movimientos(agua), guarda ? QStringLiteral("1:1/-1/150.5000") : QStringLiteral("0:"));
  }

  // A failure writing the movement leaves the balance as it was.
  void depositoInterrumpido() {
    const int agua = cuenta(QStringLiteral("AGUA"), QStringLiteral("10"));
    ejecuta(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla de prueba'"));
    // Every insert into CuentasDet now fails, so a raised balance can only be undone by rolling
    // back both writes together. The trigger lives in this test's own database folder and does not
    // reach the next test.
    ejecuta(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR CuentasDet BEFORE INSERT AS BEGIN EXCEPTION E_PRUEBA; END"));
    importe(QStringLiteral("150.5"));
    abre();
    QVERIFY(w_->SeleccionaCuenta(QStringLiteral("AGUA")));
    w_->btnDepositar->click();
    QCOMPARE(mensajes().size(), 1);
    QVERIFY2(mensajes().front().contains(QStringLiteral("falla de prueba")), qPrintable(mensajes().front()));
    QCOMPARE(valor(QStringLiteral("SELECT Saldo FROM cuentas WHERE clave = %1").arg(agua)), QStringLiteral("10"));
    QCOMPARE(movimientos(agua), QStringLiteral("0:"));
  }

  // Another workstation is depositing into the account (its balance raised, not yet
  // committed) when this one deposits, renames or deletes it: this one waits for that deposit
  // and then does its own, with nothing to tell; the balance holds both deposits.
  void conDepositoEnOtraEstacion_data() {
    QTest::addColumn<QString>("accion");
    QTest::newRow("depósito") << "Depositar";
    QTest::newRow("nuevo nombre") << "Guardar";
    QTest::newRow("eliminación") << "Eliminar";
  }
  void conDepositoEnOtraEstacion() {
    QFETCH(QString, accion);
    const int agua = cuenta(QStringLiteral("AGUA"), QStringLiteral("10"));
    abre();
    QVERIFY(w_->SeleccionaCuenta(QStringLiteral("AGUA")));
    QPushButton* boton = w_->btnDepositar;
    if (accion == QLatin1String("Depositar")) {
      importe(QStringLiteral("150.5"));
    } else if (accion == QLatin1String("Guardar")) {
      w_->btnModificar->click();
      escribeNombre(QStringLiteral("GAS"));
      boton = w_->btnGuardar;
    } else {
      DialogTester::queueAnswer(ui::IDOK);
      boton = w_->btnEliminar;
    }
    // Started after the editing or the queued answers are ready, so only the final click runs
    // against the uncommitted balance.
    testenv::OtraCaja otra(*folder_, QStringLiteral("UPDATE cuentas SET Saldo = Saldo + 5 WHERE clave = :otro"), agua, 700,
                           false);
    boton->click();
    otra.Termina();
    QStringList esperados;
    if (accion == QLatin1String("Eliminar")) esperados << Cuentas::kEliminar;
    QCOMPARE(mensajes(), esperados);
    // Depositing gives 10 + 5 + 150.5 = 165.5, renaming 10 + 5 = 15, and deleting leaves no row. A
    // save that wrote back the balance read when the window opened would lose the other
    // workstation's 5.
    const QString saldo = valor(QStringLiteral("SELECT Saldo FROM cuentas WHERE clave = %1").arg(agua));
    if (accion == QLatin1String("Depositar")) {
      QCOMPARE(saldo, QStringLiteral("165.5"));
      QCOMPARE(movimientos(agua), QStringLiteral("1:1/-1/150.5000"));
    } else if (accion == QLatin1String("Guardar")) {
      QCOMPARE(saldo, QStringLiteral("15"));
      QCOMPARE(valor(QStringLiteral("SELECT TRIM(nombre) FROM cuentas WHERE clave = %1").arg(agua)), QStringLiteral("GAS"));
    } else {
      QCOMPARE(saldo, QString());
    }
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
  }

  // An account another workstation deleted after the list was read takes no deposit and no new
  // name: the window says so, writes nothing and lists the accounts as they are.
  void cuentaEliminadaEnOtraEstacion_data() {
    QTest::addColumn<bool>("deposito");
    QTest::newRow("depósito") << true;
    QTest::newRow("nuevo nombre") << false;
  }
  void cuentaEliminadaEnOtraEstacion() {
    QFETCH(bool, deposito);
    const int agua = cuenta(QStringLiteral("AGUA"), QStringLiteral("10"));
    abre();
    QVERIFY(w_->SeleccionaCuenta(QStringLiteral("AGUA")));
    if (deposito) {
      // The prompt does open for the missing account, since cleanup accepts no unused modal; the
      // deletion is noticed only once the amount is accepted.
      importe(QStringLiteral("150.5"));
    } else {
      w_->btnModificar->click();
      escribeNombre(QStringLiteral("GAS"));
    }
    // Goes straight to the database, so the window still lists and selects the account when its
    // button is clicked.
    ejecuta(QStringLiteral("DELETE FROM cuentas WHERE clave = %1").arg(agua));
    (deposito ? w_->btnDepositar : w_->btnGuardar)->click();
    QCOMPARE(mensajes(), QStringList{Cuentas::kCuentaEliminada});
    QCOMPARE(movimientos(agua), QStringLiteral("0:"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(TRIM(nombre), ',') FROM (SELECT nombre FROM cuentas ORDER BY nombre)")),
             QStringLiteral("DEFAULT"));
    QCOMPARE(int(w_->Lista().size()), 1);
  }

  // The account being renamed here was renamed at another workstation after the list was read:
  // the rename is refused, nothing is written and the accounts are listed as stored. A deposit
  // there meanwhile changes only the balance and does not stand in the way.
  void cuentaCambiadaEnOtraEstacion_data() {
    QTest::addColumn<QString>("otra");      // there, on the account :agua
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("nombres");   // the accounts afterwards
    QTest::newRow("renombrada") << "UPDATE cuentas SET nombre = 'AGUA FRIA' WHERE clave = %1"
                                << "Otra estación cambió el registro mientras se editaba aquí. No se guardó nada."
                                << "AGUA FRIA,DEFAULT";
    QTest::newRow("con un depósito") << "UPDATE cuentas SET Saldo = Saldo + 5 WHERE clave = %1" << ""
                                     << "DEFAULT,GAS";
  }
  void cuentaCambiadaEnOtraEstacion() {
    QFETCH(QString, otra);
    QFETCH(QString, mensaje);
    QFETCH(QString, nombres);
    const int agua = cuenta(QStringLiteral("AGUA"), QStringLiteral("10"));
    abre();
    QVERIFY(w_->SeleccionaCuenta(QStringLiteral("AGUA")));
    w_->btnModificar->click();
    escribeNombre(QStringLiteral("GAS"));
    // Runs once the editing is open, so the window holds the old name AGUA while the database
    // already has the other change.
    ejecuta(otra.arg(agua));
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(valor(QStringLiteral("SELECT LIST(TRIM(nombre), ',') FROM (SELECT nombre FROM cuentas ORDER BY nombre)")),
             nombres);
    // Unlike a taken name, which keeps the editing open, this refusal ends it, because the name
    // being edited is no longer the stored one.
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    QStringList listados;
    for (const auto& item : w_->Lista()) listados << item->Nombre();
    QCOMPARE(listados.join(QLatin1Char(',')), nombres);
  }

  // Without a focused row (or with no account at all) a deposit says so and writes nothing.
  void sinFila_data() {
    QTest::addColumn<bool>("vacia");
    QTest::newRow("sin fila elegida") << false;
    QTest::newRow("sin cuentas") << true;
  }
  void sinFila() {
    QFETCH(bool, vacia);
    if (vacia) ejecuta(QStringLiteral("DELETE FROM cuentas"));
    abre();
    // Modificar depends on there being accounts, not on a chosen row: it is enabled in the first
    // case although nothing is selected.
    QCOMPARE(w_->btnModificar->isEnabled(), !vacia);
    // No amount is queued, so the missing selection has to be reported before the prompt would
    // open.
    w_->btnDepositar->click();
    QCOMPARE(mensajes(), QStringList{Cuentas::kSeleccionaCuenta});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM CuentasDet")), QStringLiteral("0"));
  }

  // --- The menu entries of the main window ------------------------------------------------

  void menus_data() {
    QTest::addColumn<QString>("accion");
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("bit");
    QTest::newRow("cuentas") << "mnuCuentas" << 1 << 256;
    QTest::newRow("faltantes") << "mnuFaltantes" << 0 << 64;
  }
  void menus() {
    QFETCH(QString, accion);
    QFETCH(int, menu);
    const QString nombreAccion = accion;
    QFETCH(int, bit);
    // A user whose masks were stored before these entries: every other bit.
    ejecuta(QStringLiteral("INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) VALUES (50, 'U50', 'U50', 2, 'A')"));
    // Each of the six menus gets a mask with every bit set except the one under test: 0xFFFF
    // without 256 is 65279 for mnuCuentas, and without 64 it is 65471 for mnuFaltantes.
    for (int m = 0; m < 6; ++m)
      ejecuta(QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso) VALUES (50, %1, 8, %2)")
                  .arg(m).arg(m == menu ? 0xFFFF & ~bit : 0xFFFF));
    rezConsts::Inicializacion();
    {
      rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
      // User 50 must not see the entry and user 1 must. The user is set before each main window is
      // built, so every pass starts with a new one.
      for (int usuario : {50, 1}) {
        rezConsts::iUsuarioActual = usuario;
        MainForm::TfrmMainForm principal;
        principal.resize(1200, 800);
        principal.show();
        // Drops what opening the main window may have recorded, so the last check judges the menu
        // entry alone.
        DialogTester::clear();
        QAction* a = principal.MainToolBar->findChild<QMenu*>(menu == 0 ? QStringLiteral("mnuModulos") : QStringLiteral("mnuCatalogos"))
                         ->findChild<QAction*>(nombreAccion);
        QVERIFY(a);
        QCOMPARE(a->isVisible(), usuario == 1);
        if (usuario != 1) continue;
        QVERIFY(a->isEnabled());
        if (menu == 1) {
          bool abierta = false;
          // trigger does not return until this handler closes the dialog, so capturing the local
          // by reference is sound. The flag proves that the window opened for user 1 with its
          // accounts loaded.
          DialogTester::queueModal([&abierta](QDialog& d) {
            auto& dlg = static_cast<TfrmCuentas&>(d);
            abierta = dlg.windowTitle() == Cuentas::kTitulo && dlg.iUsuario == 1 && !dlg.Lista().empty();
            dlg.reject();
          });
          a->trigger();
          QVERIFY(abierta);
        } else {
          a->trigger();
          QVERIFY(qobject_cast<ArticulosFaltantes::TfrmArticulosFaltantes*>(principal.TaskBar->GetActiveForm()));
          // Choosing the entry again has to go back to the open tab; a second form would make the
          // count 2.
          a->trigger();
          QCOMPARE(principal.TaskBar->GetFormCount(), 1);
        }
        QCOMPARE(mensajes(), QStringList());
      }
    }
    // Called after the inner block, when both main windows are already destroyed.
    Programa::Termina();
  }

  // The captions are read without showing the window. The ampersands that mark keyboard shortcuts
  // are removed first, or the plain texts would not match.
  void administracionDeUsuarios() {
    Permisos::TfrmPermisos dlg;
    QStringList textos;
    for (const auto& grupo : dlg.chkOpciones)
      for (QCheckBox* c : grupo) textos << c->text().remove(QLatin1Char('&'));
    QVERIFY(textos.contains(QStringLiteral("Cuentas de servicios")));
    QVERIFY(textos.contains(QStringLiteral("Artículos faltantes")));
  }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output is included at the very end,
// where the class is already complete.
TOLVAR_TEST_MAIN(TestCuentas)
#include "tst_Cuentas.moc"
