// Privileges and the supervisor's authorization: the silent pass of a holder, the dialog for
// anyone else with its refusals, the audit line in bitacora.txt compared byte for byte
// (Windows-1252), the codes without description, the fingerprint path and the position.
#include "support/TestEnv.h"

#include "core/users/Acceso.h"
#include "core/users/Autoriza.h"
#include "core/users/Credenciales.h"
#include "core/users/Huellas.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/Teclado.h"
#include "platform/fingerprint/LectorSimulado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using Autoriza::TfrmAutoriza;
using fingerprint::TLectorSimulado;
using ui::DialogTester;

namespace {

// Turns each character into one byte by its code point: ñ (U+00F1) becomes 0xF1. That agrees with
// Windows-1252 for the accented letters and signs used here, from U+00A0 to U+00FF. Anything from
// 256 up becomes '?', even a sign such as the euro, which Windows-1252 does have, so expected
// texts must keep to the Latin-1 characters.
QByteArray cp1252(const char* utf8) {
  QByteArray out;
  for (QChar c : QString::fromUtf8(utf8)) out.append(char(c.unicode() < 256 ? c.unicode() : '?'));
  return out;
}

} // namespace

// Each test gets its own program folder, database, users and simulated reader from init, so keys 2
// to 5 and an absent bitacora.txt can be taken for granted. Dialogs are driven from callbacks
// given to DialogTester::queueModal before the call that opens them, because that call does not
// return until the dialog closes.
class TestAutoriza : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Shared with the program through EstableceLector. The test keeps its own reference so that it
  // can put a finger on the reader while a dialog is open, or install the same reader again after
  // taking it away.
  std::shared_ptr<TLectorSimulado> lector_;

  // The program's own connection, reached through the global data module: usable only after
  // ConectaBaseDatos has succeeded in init and until cleanup deletes dmDatos.
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  QString bitacora() const { return folder_->file(QStringLiteral("bitacora.txt")); }
  // A file that cannot be opened reads as empty, so a missing log makes a content check fail
  // rather than stop the run. Where absence itself is the point, the tests ask QFile::exists
  // instead.
  QByteArray bitacoraBytes() const {
    QFile f(bitacora());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Opens config.ini anew for each call, so a value read after a dialog has closed does not come
  // from an object made before it.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // Adds a user under a fixed key, with a row in privilegios for each code. The tests rely on
  // these keys: 3 is the supervisor they expect to see reported as the one who authorized.
  void usuario(int clave, const QString& login, const QString& contra, const QString& nombre, const QString& estatus,
               const QStringList& privilegios) {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                                 "VALUES (:clave, :login, :contra, :nombre, 2, :estatus)"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(clave);
    q.ParamByName(QStringLiteral("login")).setAsString(login);
    // Stored enciphered with the users' key, the older of the two kinds of stored password.
    // supervisorPasswordKinds replaces it with a salted hash for its hashed rows.
    q.ParamByName(QStringLiteral("contra")).setAsString(rezFunc::CifraTexto(contra, rezFunc::ObtieneLlaveUsuarios()));
    q.ParamByName(QStringLiteral("nombre")).setAsString(nombre);
    q.ParamByName(QStringLiteral("estatus")).setAsString(estatus);
    q.ExecSQL();
    for (const QString& p : privilegios) privilegio(clave, p);
  }
  void privilegio(int clave, const QString& codigo) {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional) VALUES (:u, :c, '')"));
    q.ParamByName(QStringLiteral("u")).setAsInteger(clave);
    q.ParamByName(QStringLiteral("c")).setAsString(codigo);
    q.ExecSQL();
  }
  // Enrols a finger by name. The template is derived from that name and enciphered before it is
  // stored, so a later PonDedo with the same name matches this row. The same name may be enrolled
  // for several users, which the fingerprint test uses on purpose.
  void huella(int usuario, int id, const QString& dedo) {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (:u, :id, :t)"));
    q.ParamByName(QStringLiteral("u")).setAsInteger(usuario);
    q.ParamByName(QStringLiteral("id")).setAsInteger(id);
    q.ParamByName(QStringLiteral("t")).setAsMemo(Huellas::CifraPlantilla(TLectorSimulado::Plantilla(dedo)));
    q.ExecSQL();
  }
  // The audit line as it must be, for a moment between two readings of the clock.
  static bool esLinea(const QByteArray& linea, const QDateTime& antes, const QDateTime& despues, const char* resto) {
    // The log shows whole seconds, so the start is cut back to its second and every second up to
    // the end is tried. With readings at 10:00:05.700 and 10:00:06.200 the loop tries :05 and :06;
    // without the cut the second step would be 06.700, past the end, and a line stamped :06 would
    // be refused. In this format nn stands for the minutes, as mm is the month.
    for (QDateTime t = antes.addMSecs(-antes.time().msec()); t <= despues; t = t.addSecs(1))
      if (linea == "Fecha: " + ui::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t).toLatin1() + ", " +
                       cp1252(resto))
        return true;
    return false;
  }

private Q_SLOTS:
  // The folder comes first because the connection is made to the database in it, and the users can
  // be added only once conn() has a data module behind it.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    QVERIFY(dm::ConectaBaseDatos());
    // ANA: a cashier with nothing; JEFA: a supervisor; BETO: a supervisor who left; LUIS:
    // active, knows his password, but cannot cancel sales.
    usuario(2, QStringLiteral("ANA"), QStringLiteral("ana1"), QStringLiteral("Ana"), QStringLiteral("A"), {});
    // The blanks around the name are deliberate: the audit line is expected to show it as "María
    // Peña", trimmed. The ñ in the password sets it apart from "senora", which the refusal cases
    // type.
    usuario(3, QStringLiteral("JEFA"), QStringLiteral("señora"), QStringLiteral("  María Peña  "), QStringLiteral("A"),
            {QStringLiteral("V04"), QStringLiteral("V23")});
    usuario(4, QStringLiteral("BETO"), QStringLiteral("beto1"), QStringLiteral("Beto"), QStringLiteral("I"),
            {QStringLiteral("V04")});
    usuario(5, QStringLiteral("LUIS"), QStringLiteral("luis1"), QStringLiteral("Luis"), QStringLiteral("A"),
            {QStringLiteral("V01")});
    lector_ = std::make_shared<TLectorSimulado>();
    fingerprint::EstableceLector(lector_);
    // Set again for each test because the flag is global and a dialog built without a reader turns
    // it off; otherwise the fingerprint cases would depend on the order in which the tests run.
    Acceso::bLectorHuellas = true;
    DialogTester::clear();
  }
  // A dialog that was queued but did not open is a failure of the test. The count is taken before
  // clear() wipes it and compared last, since a failing QCOMPARE returns at once and would leave
  // the reader, the connection and the folder behind for the next test.
  void cleanup() {
    const int pendientes = DialogTester::pendingModals();
    fingerprint::EstableceLector(nullptr);
    lector_.reset();
    // The data module goes before the folder that holds its database, and the pointer is cleared
    // so that nothing later reaches the deleted object.
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  // Samples the table by its visible gaps and edges. The lookup is exact: V24 has no entry between
  // V23 and V25, "A0" is not taken as a prefix of A01, and "a01" does not match in lower case. All
  // three give an empty text, not an error.
  void descriptions_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("A01") << "A01" << "Eliminar artículos (Articulos)";
    QTest::newRow("C02") << "C02" << "Reimpresión de cortes (Corte)";
    QTest::newRow("P10") << "P10" << "Abrir módulo de compras (Compras Movil)";
    QTest::newRow("U04") << "U04" << "Eliminar huellas de usuarios (Permisos)";
    QTest::newRow("V19") << "V19" << "Borrar todos los articulos de la pantalla actual (Ventas)";
    QTest::newRow("V22") << "V22" << "Modificar artículos (Ventas)";
    QTest::newRow("V23") << "V23" << "Apartado sin el anticipo forzoso (Ventas)";
    QTest::newRow("V25") << "V25" << "Apartado con 0 días (Ventas)";
    QTest::newRow("V24 sin entrada") << "V24" << "";
    QTest::newRow("código incompleto") << "A0" << "";
    QTest::newRow("minúsculas") << "a01" << "";
  }
  void descriptions() {
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    QCOMPARE(Autoriza::DescripcionPrivilegio(codigo), descripcion);
  }

  // The entries are cut by position, so the shape matters: in "A01-Eliminar artículos (Articulos)"
  // the first three characters are the code and index 3 is the dash. A longer code or a second
  // entry with the same code would fail here.
  void listShape() {
    const QStringList& lista = Autoriza::ListaPrivilegios();
    QCOMPARE(lista.first(), QStringLiteral("A01-Eliminar artículos (Articulos)"));
    QCOMPARE(lista.last(), QStringLiteral("V25-Apartado con 0 días (Ventas)"));
    QSet<QString> codigos;
    for (const QString& e : lista) {
      QCOMPARE(e.at(3), QLatin1Char('-'));
      QVERIFY2(!codigos.contains(e.left(3)), qPrintable(e));
      codigos.insert(e.left(3));
    }
  }

  // VerificaAutoriza both returns its answer and leaves it in bAutorizacion. The same dialog
  // object is asked first for a holder and then for ANA, so a grant left over from the first call
  // would show in the second.
  void holderPassesSilently() {
    TfrmAutoriza dlg;
    QVERIFY(dlg.VerificaAutoriza(3, QStringLiteral("V04")));
    QVERIFY(dlg.bAutorizacion);
    QVERIFY(!dlg.VerificaAutoriza(2, QStringLiteral("V04")));
    QVERIFY(!dlg.bAutorizacion);
    // An injected code is a code no one holds.
    QVERIFY(!dlg.VerificaAutoriza(3, QStringLiteral("X' OR '1'='1")));

    // No modal is queued, and the empty record list shows that no dialog was opened. The holder is
    // reported as the authorizing user, and a silent pass writes nothing to the audit file.
    int32_t quien = 0;
    QVERIFY(Autoriza::SolicitaAutorizacion(nullptr, 3, QStringLiteral("V04"), QStringLiteral("(Caja 1)"), false, &quien));
    QCOMPARE(quien, 3);
    QVERIFY(DialogTester::records().isEmpty());
    QVERIFY(!QFile::exists(bitacora()));
  }

  // The logged-in user is changed at another workstation after he logged in: a privilege he
  // held passes silently only while he is still an active user holding it. Otherwise the
  // supervisor is asked, as for anyone who lacks the code.
  void aPrivilegeFollowsTheUserAsStoredNow_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("pasa");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("deactivated") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 3" << false;
    // Only the user's row goes; her V04 row stays in privilegios. A check that looked at the
    // privileges alone would still let her pass.
    QTest::newRow("deleted, rows left behind") << "DELETE FROM usuarios WHERE clave = 3" << false;
    QTest::newRow("privilege taken away") << "DELETE FROM privilegios WHERE usuario = 3 AND clave = 'V04'" << false;
    // The user is looked up by key, so a new login does not take the privilege away.
    QTest::newRow("renamed") << "UPDATE usuarios SET login = 'JEFA2' WHERE clave = 3" << true;
  }
  void aPrivilegeFollowsTheUserAsStoredNow() {
    QFETCH(QString, cambio);
    QFETCH(bool, pasa);
    TfrmAutoriza antes;
    // Asked once before the change, so that an answer remembered from this moment would be caught
    // by the second dialog below.
    QVERIFY(antes.VerificaAutoriza(3, QStringLiteral("V04")));
    if (!cambio.isEmpty()) {
      // A connection of its own plays the other workstation, and it ends with this block, before
      // the privilege is asked for again.
      auto otra = folder_->connect();
      otra->ExecuteDirect(cambio);
    }
    TfrmAutoriza dlg;
    QCOMPARE(dlg.VerificaAutoriza(3, QStringLiteral("V04")), pasa);
    QCOMPARE(dlg.bAutorizacion, pasa);
    // Queued only when the dialog is expected. Cancelling it makes the request answer false, and
    // the pending count of 0 afterwards proves that the dialog did open in those cases.
    if (!pasa) DialogTester::queueModal([](QDialog& d) { static_cast<TfrmAutoriza&>(d).btnCancelar->click(); });
    QCOMPARE(Autoriza::SolicitaAutorizacion(nullptr, 3, QStringLiteral("V04"), QStringLiteral("(Caja 1)")), pasa);
    QCOMPARE(DialogTester::pendingModals(), 0);
  }

  void supervisorGrantsByPassword() {
    // A line is already in the file, so that the test can tell appending from overwriting.
    QFile previo(bitacora());
    QVERIFY(previo.open(QIODevice::WriteOnly));
    previo.write("linea anterior\r\n");
    previo.close();

    const QDateTime antes = QDateTime::currentDateTime();
    int32_t quien = 0;
    // Runs while SolicitaAutorizacion is waiting on the dialog. A failing check in here leaves
    // only this callback, not the test, though the failure is still recorded.
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<TfrmAutoriza&>(d);
      QCOMPARE(d.windowTitle(), QStringLiteral("Autorización - Cancelar venta actual (Ventas)"));
      // The title shows whole in a title bar (bold, beside the icon and three buttons).
      QFont negrita = d.font();
      negrita.setBold(true);
      QVERIFY2(d.width() >= QFontMetrics(negrita).horizontalAdvance(d.windowTitle()) + 120,
               qPrintable(QString::number(d.width())));
      // hasFocus() is true only in an active window, which a test run may not have; focusWidget()
      // tells which child would hold the focus in either case.
      QVERIFY(dlg.cmbUserName->hasFocus() || d.focusWidget() == dlg.cmbUserName);
      // Typed in lower case although the login is stored as JEFA: the case of the login does not
      // matter, while that of the password does.
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("jefa"));
      fakes::Teclea(dlg.txtContra, QStringLiteral("señora"));
      dlg.memComentario->setFocus();
      fakes::Teclea(dlg.memComentario, QStringLiteral("el cliente se arrepintió"));
      // Return in the comment starts a new line and does not press Aceptar. The break is expected
      // in the log as \r\n inside the entry, so one authorization may span several lines of the
      // file.
      QTest::keyClick(dlg.memComentario, Qt::Key_Return);
      fakes::Teclea(dlg.memComentario, QStringLiteral("2ª vez"));
      dlg.btnAceptar->click();
      QVERIFY(!d.isVisible());
    });
    QVERIFY(Autoriza::SolicitaAutorizacion(nullptr, 2, QStringLiteral("V04"), QStringLiteral("(Caja 1)"), false, &quien));
    const QDateTime despues = QDateTime::currentDateTime();
    QCOMPARE(quien, 3);

    const QByteArray contenido = bitacoraBytes();
    QVERIFY(contenido.startsWith("linea anterior\r\n"));
    QVERIFY(contenido.endsWith("\r\n"));
    // Cuts out the new entry: "linea anterior" is 14 characters and its \r\n makes 16 to skip, and
    // the last 2 bytes are the \r\n that closes the entry.
    const QByteArray linea = contenido.mid(16, contenido.size() - 16 - 2);
    QVERIFY2(esLinea(linea, antes, despues,
                     "Autorización: Cancelar venta actual (Ventas), Detalle: (Caja 1), Usuario: María Peña, "
                     "Comentario: el cliente se arrepintió\r\n2ª vez"),
             linea.constData());
  }

  // Each row is one refused attempt with its message and whether the focus goes to the password
  // field. An unknown login and an inactive user get the same text, and an empty password is
  // treated as a wrong one. LUIS types his right password, so his row reaches the check of the
  // privilege.
  void refusals_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("contra");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("focoEnContra");
    QTest::newRow("usuario desconocido") << "nadie" << "x" << "Usuario no registrado" << false;
    QTest::newRow("contraseña equivocada") << "jefa" << "senora" << "Contraseña o nombre de usuario incorrecto" << true;
    QTest::newRow("sin contraseña") << "jefa" << "" << "Contraseña o nombre de usuario incorrecto" << true;
    QTest::newRow("sin el privilegio") << "luis" << "luis1" << "No se cuenta con los privilegios suficientes" << false;
    // BETO still holds V04 and types his right password; being inactive is the only thing that
    // stops him.
    QTest::newRow("supervisor inactivo") << "beto" << "beto1" << "Usuario no registrado" << false;
    QTest::newRow("comillas") << "x' or login='JEFA" << "señora" << "Usuario no registrado" << false;
    QTest::newRow("usuario muy largo") << QString(1200, QLatin1Char('j')) << "señora" << "Usuario no registrado" << false;
    // The trailing blanks do not hide the user: the complaint is about the password, which shows
    // that JEFA was found.
    QTest::newRow("blancos tras el usuario") << QStringLiteral("jefa") + QString(1200, QLatin1Char(' ')) << "senora"
                                             << "Contraseña o nombre de usuario incorrecto" << true;
  }
  // Opens the dialog directly, setting the fields by hand, so that the object can still be
  // examined after it closes. The refused attempt and the good one happen in the same dialog.
  void refusals() {
    QFETCH(QString, usuario);
    QFETCH(QString, contra);
    QFETCH(QString, mensaje);
    QFETCH(bool, focoEnContra);
    TfrmAutoriza dlg;
    dlg.sTipoAutoriza = QStringLiteral("V04");
    dlg.iUsuario = 2;
    DialogTester::queueModal([&](QDialog& d) {
      fakes::Teclea(dlg.cmbUserName->lineEdit(), usuario);
      fakes::Teclea(dlg.txtContra, contra);
      dlg.btnAceptar->click();
      QVERIFY(d.isVisible());
      QCOMPARE(DialogTester::last().text, mensaje);
      QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
      // Compared in both directions: the focus must be in the password field for a password error
      // and must not be there for the other refusals.
      QCOMPARE(d.focusWidget() == dlg.txtContra, focoEnContra);
      // Another try is allowed: the supervisor comes and types her own.
      dlg.cmbUserName->lineEdit()->clear();
      dlg.txtContra->clear();
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("jefa"));
      fakes::Teclea(dlg.txtContra, QStringLiteral("señora"));
      dlg.btnAceptar->click();
      QVERIFY(!d.isVisible());
    });
    ui::ExecModal(dlg);
    QVERIFY(dlg.bAutorizacion);
    QCOMPARE(dlg.GetUsuarioAutoriza(), 3);
    // One line for two attempts: refusals are not logged. The count is exact because the comment
    // is empty and so adds no line break of its own.
    QCOMPARE(bitacoraBytes().count("\r\n"), 1);
    QVERIFY(bitacoraBytes().contains(cp1252("Usuario: María Peña")));
  }

  // The supervisor's password is checked against a salted hash as against the enciphered
  // kind; an authorization never rewrites the stored value (the log-in does).
  void supervisorPasswordKinds_data() {
    QTest::addColumn<bool>("hash");
    QTest::addColumn<QString>("contra");
    QTest::addColumn<bool>("concede");
    QTest::newRow("hashed, right") << true << "señora" << true;
    QTest::newRow("hashed, wrong") << true << "senora" << false;
    QTest::newRow("hashed, trailing blank") << true << "señora " << false;
    QTest::newRow("enciphered, right") << false << "señora" << true;
    QTest::newRow("enciphered, wrong") << false << "Señora" << false;
  }
  void supervisorPasswordKinds() {
    QFETCH(bool, hash);
    QFETCH(QString, contra);
    QFETCH(bool, concede);
    // Only the hashed rows replace the stored password; the others keep the enciphered one from
    // init.
    if (hash) {
      db::TZQuery q(&conn());
      q.SQL.setText(QStringLiteral("UPDATE usuarios SET contra = :c WHERE clave = 3"));
      q.ParamByName(QStringLiteral("c")).setAsString(Credenciales::CifraContrasenia(QStringLiteral("señora")));
      q.ExecSQL();
    }
    const QString antes = testenv::scalar(conn(), QStringLiteral("SELECT contra FROM usuarios WHERE clave = 3"));
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<TfrmAutoriza&>(d);
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("jefa"));
      fakes::Teclea(dlg.txtContra, contra);
      dlg.btnAceptar->click();
      // A refusal leaves the dialog open, so it is cancelled here to let the request return false.
      if (!concede) {
        QVERIFY(d.isVisible());
        QCOMPARE(DialogTester::last().text, QStringLiteral("Contraseña o nombre de usuario incorrecto"));
        dlg.btnCancelar->click();
      }
    });
    int32_t quien = 0;
    QCOMPARE(Autoriza::SolicitaAutorizacion(nullptr, 2, QStringLiteral("V04"), QString(), false, &quien), concede);
    // On a refusal the output argument keeps the 0 it had before the call, so a caller must go by
    // the returned value first.
    QCOMPARE(quien, concede ? 3 : 0);
    QCOMPARE(QFile::exists(bitacora()), concede);
    QCOMPARE(testenv::scalar(conn(), QStringLiteral("SELECT contra FROM usuarios WHERE clave = 3")), antes);
  }

  // The right login and password are already typed when Cancelar is pressed: filling in the fields
  // grants nothing until Aceptar checks them.
  void cancelGrantsNothing() {
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<TfrmAutoriza&>(d);
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("jefa"));
      fakes::Teclea(dlg.txtContra, QStringLiteral("señora"));
      dlg.btnCancelar->click();
    });
    QVERIFY(!Autoriza::SolicitaAutorizacion(nullptr, 2, QStringLiteral("V04")));
    QVERIFY(!QFile::exists(bitacora()));
  }

  // JEFA holds V23 and would pass silently; the last argument, true, forces the dialog even for a
  // holder. Compare holderPassesSilently, which passes false there.
  void codeV23AlwaysAsks() {
    // The holder herself is asked: the payment dialogs never take V23 on trust.
    const QDateTime antes = QDateTime::currentDateTime();
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<TfrmAutoriza&>(d);
      QCOMPARE(d.windowTitle(), QStringLiteral("Autorización - Apartado sin el anticipo forzoso (Ventas)"));
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("jefa"));
      fakes::Teclea(dlg.txtContra, QStringLiteral("señora"));
      dlg.btnAceptar->click();
    });
    QVERIFY(Autoriza::SolicitaAutorizacion(nullptr, 3, QStringLiteral("V23"), QStringLiteral("(Comprobante: T-15)"), true));
    const QByteArray contenido = bitacoraBytes();
    // The folder is new, so the file holds this entry alone and only its closing \r\n has to be
    // cut. With no comment typed, the line still ends in "Comentario: " with its blank.
    QVERIFY(esLinea(contenido.left(contenido.size() - 2), antes, QDateTime::currentDateTime(),
                    "Autorización: Apartado sin el anticipo forzoso (Ventas), Detalle: (Comprobante: T-15), Usuario: María Peña, "
                    "Comentario: "));
  }

  // With a directory under the log's name the file cannot be opened for writing. The grant must
  // stand all the same, so the audit line is a best effort and not a condition of the
  // authorization.
  void anUnwritableAuditFileDoesNotUndoTheGrant() {
    QVERIFY(QDir().mkpath(bitacora()));   // a folder where the file should be
    TfrmAutoriza dlg;
    dlg.sTipoAutoriza = QStringLiteral("V04");
    DialogTester::queueModal([&](QDialog&) {
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("jefa"));
      fakes::Teclea(dlg.txtContra, QStringLiteral("señora"));
      dlg.btnAceptar->click();
    });
    ui::ExecModal(dlg);
    QVERIFY(dlg.bAutorizacion);
    // The one record is the dialog itself, as modals are recorded too; a second would be an error
    // box about the log.
    QCOMPARE(DialogTester::records().size(), 1);
  }

  // A match that cannot authorize is treated in three ways: an active user without the code gets a
  // box and the dialog stays open, a row of an inactive or deleted user is passed over without a
  // box, and a finger found nowhere gets a box and closes the dialog.
  void fingerprint_data() {
    QTest::addColumn<QString>("dedo");
    QTest::addColumn<QString>("mensaje");     // shown box, empty when none
    QTest::addColumn<bool>("abierto");        // the dialog stays open
    QTest::addColumn<bool>("concedida");
    QTest::newRow("supervisora") << "JEFA" << "" << false << true;
    QTest::newRow("sin el privilegio") << "LUIS" << "No se cuenta con los privilegios suficientes" << true << false;
    QTest::newRow("supervisor inactivo") << "BETO" << "" << true << false;
    QTest::newRow("supervisor borrado") << "IDO" << "" << true << false;
    QTest::newRow("huella desconocida") << "NADIE" << "La huella no se encuentra registrada." << false << false;
    // The same finger is stored for BETO and again for JEFA. The search must go on past the row of
    // the inactive user, or she could not authorize with her own finger.
    QTest::newRow("antes la de un inactivo") << "RELEVO" << "" << false << true;
    QTest::newRow("antes la de un borrado") << "HEREDADA" << "" << false << true;
    QTest::newRow("sin el privilegio, tras un inactivo") << "CAJA"
                                                        << "No se cuenta con los privilegios suficientes" << true
                                                        << false;
  }
  void fingerprint() {
    QFETCH(QString, dedo);
    QFETCH(QString, mensaje);
    QFETCH(bool, abierto);
    QFETCH(bool, concedida);
    {
      db::TZQuery q(&conn());
      // A row that holds no readable template sits among the good ones; it must not stop the
      // search from reaching them.
      q.SQL.setText(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (2, 0, 'no es plantilla')"));
      q.ExecSQL();
    }
    huella(4, 0, QStringLiteral("BETO"));
    huella(3, 1, QStringLiteral("JEFA"));
    huella(5, 1, QStringLiteral("LUIS"));
    // Rows kept from BETO and from a deleted user (9), ahead of the same finger enrolled
    // again for an active one.
    huella(9, 0, QStringLiteral("IDO"));
    huella(4, 2, QStringLiteral("RELEVO"));
    huella(9, 3, QStringLiteral("HEREDADA"));
    huella(4, 4, QStringLiteral("CAJA"));
    huella(3, 2, QStringLiteral("RELEVO"));
    huella(3, 3, QStringLiteral("HEREDADA"));
    huella(5, 2, QStringLiteral("CAJA"));
    TfrmAutoriza dlg;
    QVERIFY(dlg.DPFPVerificationControl1);
    dlg.sTipoAutoriza = QStringLiteral("V04");
    dlg.sMensaje = QStringLiteral("(Caja 2)");
    DialogTester::queueModal([&](QDialog& d) {
      // The dialog has already dealt with the finger when PonDedo returns, which is why its
      // visibility can be checked on the next line.
      QVERIFY(lector_->PonDedo(dedo));
      QCOMPARE(d.isVisible(), abierto);
      // The cases that leave the dialog open are closed by hand, which also gives the Rejected
      // result expected below.
      if (abierto) d.reject();
    });
    const int resultado = ui::ExecModal(dlg);
    QCOMPARE(dlg.bAutorizacion, concedida);
    QCOMPARE(resultado, int(concedida ? QDialog::Accepted : QDialog::Rejected));
    // Collects only the message boxes: the authorization dialog has a record of its own, of kind
    // Modal, that would upset the comparison.
    QStringList cajas;
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) cajas << r.text;
    QCOMPARE(cajas, mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(QFile::exists(bitacora()), concedida);
    if (concedida) {
      QCOMPARE(dlg.GetUsuarioAutoriza(), 3);
      QVERIFY(bitacoraBytes().contains(cp1252("Detalle: (Caja 2), Usuario: María Peña, Comentario: \r\n")));
    }
  }

  // Building a dialog with no reader installed turns the global flag off. The reader is then put
  // back, yet the next dialog has no control, which shows that the flag is looked at before the
  // reader. Setting the flag to true again, as init does, is needed to use one.
  void withoutReaderThePathIsOff() {
    fingerprint::EstableceLector(nullptr);
    TfrmAutoriza dlg;
    QVERIFY(!dlg.DPFPVerificationControl1);
    QVERIFY(!Acceso::bLectorHuellas);
    // Once known missing, later dialogs do not even try.
    fingerprint::EstableceLector(lector_);
    TfrmAutoriza otro;
    QVERIFY(!otro.DPFPVerificationControl1);
  }

  // First only y is moved, from 60 to 75, and the new position must reach config.ini. Then a
  // dialog that stays where it was must leave the file alone.
  void positionWrittenOnlyWhenMoved() {
    ini().WriteString(QStringLiteral("Autoriza"), QStringLiteral("Posx"), QStringLiteral("50"));
    ini().WriteString(QStringLiteral("Autoriza"), QStringLiteral("Posy"), QStringLiteral("60"));
    {
      TfrmAutoriza dlg;
      QCOMPARE(dlg.pos(), QPoint(50, 60));
      DialogTester::queueModal([&](QDialog& d) {
        d.move(50, 75);
        d.reject();
      });
      ui::ExecModal(dlg);
    }
    QCOMPARE(ini().ReadString(QStringLiteral("Autoriza"), QStringLiteral("Posx"), QString()), QStringLiteral("50"));
    QCOMPARE(ini().ReadInteger(QStringLiteral("Autoriza"), QStringLiteral("Posy"), 0), 75);
    // "0050" reads as the number 50 but would be written back as "50", so finding the zeros still
    // there proves that nothing was written, which a plain "50" could not show.
    ini().WriteString(QStringLiteral("Autoriza"), QStringLiteral("Posx"), QStringLiteral("0050"));   // untouched unless moved
    TfrmAutoriza dlg;
    DialogTester::queueModal([&](QDialog& d) { d.reject(); });
    ui::ExecModal(dlg);
    QCOMPARE(ini().ReadString(QStringLiteral("Autoriza"), QStringLiteral("Posx"), QString()), QStringLiteral("0050"));
  }
};

// The class is declared in a .cpp with Q_OBJECT, so the moc output for it has to be included
// below, after the class.
TOLVAR_TEST_MAIN(TestAutoriza)
#include "tst_autoriza.moc"
