// The login dialog driven like a cashier: typed logins and passwords (accents as single key
// events), the refusals with their boxes, the saved position, and the fingerprint path
// through the scripted reader (and its absence).
#include "support/TestEnv.h"

#include "core/users/Acceso.h"
#include "core/users/Credenciales.h"
#include "core/users/Huellas.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/Teclado.h"
#include "platform/fingerprint/LectorSimulado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

using Acceso::TfrmAcceso;
using fingerprint::TLectorSimulado;
using ui::DialogTester;

// Drives the login dialog against its own program folder and database, and checks who gets in,
// what a refusal shows and what is stored afterwards. Qt calls init and cleanup around each test
// and each data row, so users, reader and settings do not carry over. ExecModal blocks until the
// dialog closes, so a test first queues a lambda that types, clicks or touches the reader while
// the dialog is open, and checks the outcome once ExecModal returns. Rows in the tables and keys
// in config.ini are written before the dialog is built.
class TestAcceso : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Shared with the fingerprint module through EstableceLector. The test keeps its own reference,
  // so it can still press a finger after the module has been told there is no reader.
  std::shared_ptr<TLectorSimulado> lector_;

  // Valid only between the connection made in init and the deletion of dmDatos in cleanup.
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // Stores the password enciphered with the users' key, which is the older of the two stored
  // forms. storedPasswordKinds relies on this as its starting point.
  void usuario(int clave, const QString& login, const QString& contra, const QString& nombre, int tipo,
               const QString& estatus) {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                                 "VALUES (:clave, :login, :contra, :nombre, :tipo, :estatus)"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(clave);
    q.ParamByName(QStringLiteral("login")).setAsString(login);
    q.ParamByName(QStringLiteral("contra")).setAsString(rezFunc::CifraTexto(contra, rezFunc::ObtieneLlaveUsuarios()));
    q.ParamByName(QStringLiteral("nombre")).setAsString(nombre);
    q.ParamByName(QStringLiteral("tipo")).setAsInteger(tipo);
    q.ParamByName(QStringLiteral("estatus")).setAsString(estatus);
    q.ExecSQL();
  }
  // The template is enciphered before it is stored, as the dialog expects to find it. A row that
  // skips CifraPlantilla counts as damaged, which the fingerprint test uses deliberately.
  void huella(int usuario, int id, const QByteArray& plantilla) {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (:u, :id, :t)"));
    q.ParamByName(QStringLiteral("u")).setAsInteger(usuario);
    q.ParamByName(QStringLiteral("id")).setAsInteger(id);
    q.ParamByName(QStringLiteral("t")).setAsMemo(Huellas::CifraPlantilla(plantilla));
    q.ExecSQL();
  }

private Q_SLOTS:
  // The steps depend on one another: the users need the open connection, and the reader has to be
  // in place before a test builds its dialog. ADMIN is not inserted here; it comes with the "demo"
  // folder and has clave 1.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    QVERIFY(dm::ConectaBaseDatos());
    // The blanks around the name are deliberate: passwordLogin expects "Ana López" back without
    // them.
    usuario(2, QStringLiteral("ANA"), QStringLiteral("secreto"), QStringLiteral("  Ana López  "), 2, QStringLiteral("A"));
    // Status "I" makes BETO inactive. The row is there to show that a correct password is not
    // enough.
    usuario(3, QStringLiteral("BETO"), QStringLiteral("beto1"), QStringLiteral("Beto Ruiz"), 2, QStringLiteral("I"));
    // Login and password both hold letters outside ASCII, so typing "ñandú" checks that case is
    // also ignored for Ñ and Ú.
    usuario(4, QStringLiteral("ÑANDÚ"), QStringLiteral("pájaro"), QStringLiteral("Ñandú Pérez"), 1, QStringLiteral("A"));
    lector_ = std::make_shared<TLectorSimulado>();
    fingerprint::EstableceLector(lector_);
    DialogTester::clear();
  }
  void cleanup() {
    // Read before clear() and compared last. A failing QCOMPARE returns at once, so checking here
    // would skip the teardown and spoil the next test. A count above zero means a queued lambda
    // never ran.
    const int pendientes = DialogTester::pendingModals();
    fingerprint::EstableceLector(nullptr);
    lector_.reset();
    delete dm::dmDatos;
    // The pointer is global, so it is reset to keep later code from finding a deleted object.
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  void listsOnlyActiveUsers() {
    TfrmAcceso dlg;
    QStringList logins;
    for (int i = 0; i < dlg.cmbUserName->count(); ++i) logins << dlg.cmbUserName->itemText(i);
    // BETO is missing because he is inactive, and the list comes in alphabetical order with Ñ
    // after A.
    QCOMPARE(logins, (QStringList{QStringLiteral("ADMIN"), QStringLiteral("ANA"), QStringLiteral("ÑANDÚ")}));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Ingrese su nombre de usuario para continuar..."));
    QVERIFY(dlg.btnAceptar->isDefault());
    // The title shows whole in a title bar (bold, beside the icon and three buttons).
    dlg.show();
    QFont negrita = dlg.font();
    negrita.setBold(true);
    QVERIFY2(dlg.width() >= QFontMetrics(negrita).horizontalAdvance(dlg.windowTitle()) + 120,
             qPrintable(QString::number(dlg.width())));
  }

  void passwordLogin_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("contra");
    QTest::addColumn<QString>("mensaje");   // empty: accepted
    QTest::addColumn<QString>("foco");      // the field focused after the refusal
    QTest::addColumn<int>("clave");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("tipo");

    // In the refused rows the last four columns are fillers: the test returns before it compares
    // them.
    QTest::newRow("sin usuario") << "" << "secreto" << "Introduzca el usuario" << "cmbUserName" << 0 << "" << "" << 0;
    QTest::newRow("sin contraseña") << "ana" << "" << "Introduzca su contraseña" << "txtPassword" << 0 << "" << "" << 0;
    QTest::newRow("no registrado") << "nadie" << "x" << "Usuario no registrado" << "cmbUserName" << 0 << "" << "" << 0;
    // An inactive user gets the same message as an unknown one, even with the right password.
    QTest::newRow("inactivo") << "beto" << "beto1" << "Usuario no registrado" << "cmbUserName" << 0 << "" << "" << 0;
    QTest::newRow("mayúsculas en la contraseña") << "ana" << "Secreto" << "Contraseña incorrecta" << "txtPassword" << 0
                                                 << "" << "" << 0;
    // The password is compared exactly, so a trailing blank is not trimmed away.
    QTest::newRow("blanco al final") << "ana" << "secreto " << "Contraseña incorrecta" << "txtPassword" << 0 << "" << ""
                                     << 0;
    // The quotes have to reach the database as plain data. If they became part of the SQL, the
    // condition '1'='1' could match a user or the statement could fail, instead of giving the
    // ordinary refusal.
    QTest::newRow("comillas en el usuario") << "o'brien' or '1'='1" << "x" << "Usuario no registrado" << "cmbUserName"
                                            << 0 << "" << "" << 0;
    QTest::newRow("usuario más largo que la columna") << "abcdefghijklmnopqrstuvwxyz" << "x" << "Usuario no registrado"
                                                      << "cmbUserName" << 0 << "" << "" << 0;
    // Overlong logins must end in the ordinary "not registered" box too, not in a database error.
    QTest::newRow("usuario más largo que la comparación") << QString(1200, QLatin1Char('a')) << "x"
                                                          << "Usuario no registrado" << "cmbUserName" << 0 << "" << ""
                                                          << 0;
    // The login is matched without regard to case, and GetUserLogin returns the stored spelling:
    // "ana" is typed and "ANA" comes back.
    QTest::newRow("vendedor en minúsculas") << "ana" << "secreto" << "" << "" << 2 << "ANA" << "Ana López"
                                            << int(rezConsts::tuVendedor);
    QTest::newRow("administrador") << "admin" << "quilt" << "" << "" << 1 << "ADMIN" << "ADMINISTRADOR"
                                   << int(rezConsts::tuAdmin);
    QTest::newRow("acentos") << "ñandú" << "pájaro" << "" << "" << 4 << "ÑANDÚ" << "Ñandú Pérez"
                             << int(rezConsts::tuAdmin);
  }
  void passwordLogin() {
    QFETCH(QString, usuario);
    QFETCH(QString, contra);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    QFETCH(int, clave);
    QFETCH(QString, login);
    QFETCH(QString, nombre);
    QFETCH(int, tipo);

    TfrmAcceso dlg;
    // The lambda captures locals by reference, which works because it runs inside ExecModal below,
    // while they are still alive. A failed QVERIFY in it leaves only the lambda, so the checks
    // after ExecModal still run.
    DialogTester::queueModal([&](QDialog& d) {
      fakes::Teclea(dlg.cmbUserName->lineEdit(), usuario);
      fakes::Teclea(dlg.txtPassword, contra);
      // Return in the password field submits the form, with no click on the button.
      QTest::keyClick(dlg.txtPassword, Qt::Key_Return);
      if (mensaje.isEmpty()) {
        QVERIFY(!d.isVisible());
        return;
      }
      // Refused: the box, the focus back on the field, and the dialog still there.
      QVERIFY(d.isVisible());
      const ui::DialogRecord caja = DialogTester::last();
      QCOMPARE(caja.text, mensaje);
      QCOMPARE(caja.caption, QStringLiteral("Error"));
      QCOMPARE(caja.buttons, QStringList{QStringLiteral("Aceptar")});
      QCOMPARE(d.focusWidget() == dlg.txtPassword ? QStringLiteral("txtPassword") : QStringLiteral("cmbUserName"), foco);
      // A refusal leaves the dialog open, so it has to be cancelled here for ExecModal to return.
      dlg.btnCancelar->click();
    });
    const int resultado = ui::ExecModal(dlg);
    QCOMPARE(dlg.AccesoConcedido(), mensaje.isEmpty());
    QCOMPARE(resultado, int(mensaje.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
    if (!mensaje.isEmpty()) return;
    QCOMPARE(dlg.GetUserCve(), clave);
    QCOMPARE(dlg.GetUserLogin(), login);
    QCOMPARE(dlg.GetUserName(), nombre);
    QCOMPARE(int(dlg.GetUserType()), tipo);
  }

  // One log-in attempt through the dialog; whether it was accepted.
  bool entra(const QString& usuario, const QString& contra) {
    // Builds a new dialog for each attempt, so nothing typed earlier carries over. A dialog still
    // visible after Return means a refusal, and it is cancelled so that ExecModal can return.
    TfrmAcceso dlg;
    DialogTester::queueModal([&](QDialog& d) {
      fakes::Teclea(dlg.cmbUserName->lineEdit(), usuario);
      fakes::Teclea(dlg.txtPassword, contra);
      QTest::keyClick(dlg.txtPassword, Qt::Key_Return);
      if (d.isVisible()) dlg.btnCancelar->click();
    });
    ui::ExecModal(dlg);
    return dlg.AccesoConcedido();
  }
  // Reads the column straight from the table, so the tests see the stored form itself.
  QString contraDe(int clave) {
    return testenv::scalar(conn(), QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(clave));
  }

  // A password stored enciphered (the earlier kind) logs in once and is a salted hash from
  // then on; a refused attempt leaves the stored value alone.
  void storedPasswordKinds_data() {
    QTest::addColumn<bool>("hash");       // stored as a hash beforehand
    QTest::addColumn<QString>("contra");  // typed
    QTest::addColumn<bool>("acepta");
    QTest::newRow("enciphered, right") << false << "secreto" << true;
    QTest::newRow("enciphered, wrong") << false << "secret0" << false;
    QTest::newRow("hashed, right") << true << "secreto" << true;
    QTest::newRow("hashed, wrong") << true << "Secreto" << false;
    QTest::newRow("hashed, trailing blank") << true << "secreto " << false;
    QTest::newRow("hashed, empty") << true << "" << false;
  }
  void storedPasswordKinds() {
    QFETCH(bool, hash);
    QFETCH(QString, contra);
    QFETCH(bool, acepta);
    if (hash)
      conn().ExecuteDirect(QStringLiteral("UPDATE usuarios SET contra = '%1' WHERE clave = 2")
                               .arg(Credenciales::CifraContrasenia(QStringLiteral("secreto"))));
    // Taken after the optional update, so it is the value the dialog will face. The next check
    // confirms that the row starts in the form its "hash" column asks for.
    const QString antes = contraDe(2);
    QCOMPARE(Credenciales::EsFormaAntigua(antes), !hash);

    QCOMPARE(entra(QStringLiteral("ana"), contra), acepta);
    const QString despues = contraDe(2);
    // The stored value may change in one case only: an enciphered password that was accepted. A
    // refusal must not touch it, and a value that is already a hash is not written again.
    if (!acepta || hash) {
      QCOMPARE(despues, antes);
      return;
    }
    // The enciphered value is gone: a hash that no key turns back into the password.
    QVERIFY(!Credenciales::EsFormaAntigua(despues));
    QVERIFY(!despues.contains(QStringLiteral("secreto")));
    // Deciphering with the users' key must throw, which shows that the new value is not just
    // another enciphered text.
    QVERIFY_THROWS_EXCEPTION(rezFunc::ETextoCifrado, rezFunc::DescifraTexto(despues, rezFunc::ObtieneLlaveUsuarios()));
    QVERIFY(despues.startsWith(QStringLiteral("pbkdf2-sha256$")));
    QVERIFY(despues.length() <= 200);  // usuarios.contra
    // The same password still opens, from the hash, and a wrong one still does not.
    QVERIFY(entra(QStringLiteral("ana"), QStringLiteral("secreto")));
    // A new salt would give a different text, so equality shows that the second login checked
    // against the hash without replacing it.
    QCOMPARE(contraDe(2), despues);
    QVERIFY(!entra(QStringLiteral("ana"), QStringLiteral("secret0")));
  }

  // The login is typed once and has to survive every refusal. Only the password is entered again.
  void retriesWithoutLimit() {
    TfrmAcceso dlg;
    DialogTester::queueModal([&](QDialog& d) {
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ana"));
      for (const char* intento : {"uno", "dos", "tres", "cuatro"}) {
        dlg.txtPassword->clear();
        fakes::Teclea(dlg.txtPassword, QLatin1String(intento));
        dlg.btnAceptar->click();
        QVERIFY(d.isVisible());
        // After a refusal the whole rejected password is selected, so a user who simply types on
        // replaces it.
        QCOMPARE(dlg.txtPassword->selectedText(), QLatin1String(intento));
      }
      dlg.txtPassword->clear();
      fakes::Teclea(dlg.txtPassword, QStringLiteral("secreto"));
      dlg.btnAceptar->click();
    });
    ui::ExecModal(dlg);
    QVERIFY(dlg.AccesoConcedido());
    QCOMPARE(DialogTester::records().size(), 5);   // four refusals and the dialog itself
  }

  // Both fields hold valid credentials, so this shows that filling them in grants nothing until
  // the form is submitted.
  void cancelKeepsEveryoneOut() {
    TfrmAcceso dlg;
    DialogTester::queueModal([&](QDialog&) {
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ana"));
      fakes::Teclea(dlg.txtPassword, QStringLiteral("secreto"));
      dlg.btnCancelar->click();
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Rejected));
    QVERIFY(!dlg.AccesoConcedido());
  }

  void position_data() {
    QTest::addColumn<QString>("posx");   // "-": no key
    QTest::addColumn<QString>("posy");
    QTest::addColumn<bool>("aplicada");
    // The position is applied only when both keys hold a value. A missing Posy and an empty one
    // are separate rows, since they are different states of the file.
    QTest::newRow("ambas") << "33" << "44" << true;
    QTest::newRow("sólo Posx") << "33" << "-" << false;
    QTest::newRow("Posy vacía") << "33" << "" << false;
  }
  void position() {
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    QFETCH(bool, aplicada);
    // The mark "-" leaves the key out of the file, while an empty text writes a key without a
    // value.
    if (posx != QLatin1String("-")) ini().WriteString(QStringLiteral("Acceso"), QStringLiteral("Posx"), posx);
    if (posy != QLatin1String("-")) ini().WriteString(QStringLiteral("Acceso"), QStringLiteral("Posy"), posy);
    TfrmAcceso dlg;
    // Noted while the dialog is on screen, then compared with what closing it wrote to config.ini.
    QPoint mostrada;
    DialogTester::queueModal([&](QDialog& d) {
      mostrada = d.pos();
      d.reject();
    });
    ui::ExecModal(dlg);
    QCOMPARE(mostrada == QPoint(33, 44), aplicada);
    // Closing always writes where the dialog was.
    QCOMPARE(ini().ReadInteger(QStringLiteral("Acceso"), QStringLiteral("Posx"), -1), mostrada.x());
    QCOMPARE(ini().ReadInteger(QStringLiteral("Acceso"), QStringLiteral("Posy"), -1), mostrada.y());
  }

  // --- Fingerprint -----------------------------------------------------------------------

  void withoutReaderThereIsNoFingerprintControl() {
    // The flag is set to true beforehand so that the check after construction proves that the
    // dialog itself turned it off.
    fingerprint::EstableceLector(nullptr);
    Acceso::bLectorHuellas = true;
    TfrmAcceso dlg;
    QVERIFY(!Acceso::bLectorHuellas);
    QVERIFY(!dlg.DPFPVerificationControl1);
    QVERIFY(!dlg.findChild<fingerprint::TControlVerificacion*>());
    DialogTester::queueModal([&](QDialog&) {
      // No control is listening, so the touch is not taken and PonDedo returns false. The password
      // path must go on working.
      QVERIFY(!lector_->PonDedo(QStringLiteral("ANA")));
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ana"));
      fakes::Teclea(dlg.txtPassword, QStringLiteral("secreto"));
      dlg.btnAceptar->click();
    });
    ui::ExecModal(dlg);
    QVERIFY(dlg.AccesoConcedido());
  }

  void fingerprint_data() {
    QTest::addColumn<QString>("dedo");
    QTest::addColumn<int>("clave");   // 0: stays open, nothing shown
    QTest::newRow("usuario activo") << "ANA" << 2;
    QTest::newRow("tras una plantilla dañada") << "ÑANDÚ" << 4;
    QTest::newRow("huella desconocida") << "NADIE" << 0;
    // The same finger is stored first for the inactive user 3 and later for the active user 2. A
    // match on the first row must not end the search: it has to go on to user 2. HEREDADA does the
    // same with the deleted user 7 and then user 4.
    QTest::newRow("antes la de un inactivo") << "COMPARTIDA" << 2;
    QTest::newRow("antes la de un usuario borrado") << "HEREDADA" << 4;
    QTest::newRow("sólo la de un inactivo") << "RETIRADA" << 0;
    QTest::newRow("sólo la de un usuario borrado") << "HUERFANA" << 0;
  }
  void fingerprint() {
    QFETCH(QString, dedo);
    QFETCH(int, clave);
    // The rows of an inactive user (BETO, 3) and of a deleted one (7) stay stored, some of
    // them ahead of the same finger enrolled again for an active user.
    huella(3, 0, TLectorSimulado::Plantilla(QStringLiteral("COMPARTIDA")));
    huella(7, 1, TLectorSimulado::Plantilla(QStringLiteral("HEREDADA")));
    huella(2, 1, TLectorSimulado::Plantilla(QStringLiteral("ANA")));
    {
      db::TZQuery q(&conn());
      // This text never went through CifraPlantilla, so it cannot be read as a template. It goes
      // in ahead of the rows of user 4, whose login shows that a damaged row is skipped and does
      // not stop the search.
      q.SQL.setText(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (9, 0, 'dañada!!')"));
      q.ExecSQL();
    }
    huella(4, 2, TLectorSimulado::Plantilla(QStringLiteral("ÑANDÚ")));
    huella(2, 3, TLectorSimulado::Plantilla(QStringLiteral("COMPARTIDA")));
    huella(4, 4, TLectorSimulado::Plantilla(QStringLiteral("HEREDADA")));
    huella(3, 5, TLectorSimulado::Plantilla(QStringLiteral("RETIRADA")));
    huella(7, 6, TLectorSimulado::Plantilla(QStringLiteral("HUERFANA")));

    // Built after the rows are stored and with the reader installed, so the flag is on and the
    // control exists.
    TfrmAcceso dlg;
    QVERIFY(Acceso::bLectorHuellas);
    QVERIFY(dlg.DPFPVerificationControl1);
    DialogTester::queueModal([&](QDialog& d) {
      // PonDedo returns true for an unknown finger too: it tells that the touch was taken, not
      // that it matched. A match closes the dialog without a click; otherwise it stays open and is
      // rejected here.
      QVERIFY(lector_->PonDedo(dedo));
      QCOMPARE(d.isVisible(), clave == 0);
      if (clave == 0) d.reject();
    });
    ui::ExecModal(dlg);
    QCOMPARE(dlg.AccesoConcedido(), clave != 0);
    int cajas = 0;
    // The login dialog is itself recorded as Modal, so only other kinds count as message boxes.
    // None is expected, even for a finger that is not accepted.
    for (const ui::DialogRecord& r : DialogTester::records()) cajas += r.kind != ui::DialogKind::Modal;
    QCOMPARE(cajas, 0);
    if (clave == 0) return;
    QCOMPARE(dlg.GetUserCve(), clave);
    QCOMPARE(dlg.GetUserLogin(), clave == 2 ? QStringLiteral("ANA") : QStringLiteral("ÑANDÚ"));
    QCOMPARE(int(dlg.GetUserType()), int(clave == 4 ? rezConsts::tuAdmin : rezConsts::tuVendedor));
  }
};

TOLVAR_TEST_MAIN(TestAcceso)
#include "tst_acceso.moc"
