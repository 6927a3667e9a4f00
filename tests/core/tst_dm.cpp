// The main data module, the picture data module and the two connection dialogs, against a
// program folder: which file is opened, what is shown when it cannot be, and what the
// dialogs keep in config.ini.
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"

#include "core/data/BaseDato.h"
#include "core/data/BaseDato_Log.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>

using BaseDato::TfrmBaseDatos;
using BaseDato_Log::TfrmBaseDatosLog;
using ui::DialogTester;

namespace {

// Enciphers with the key ObtieneLlaveConexion gives, as the dialogs' stored passwords are checked
// with. Trimming drops white space around the result, so it can sit as a one-line value in
// config.ini and be compared with what is read back.
QString cifra(const QString& texto) { return rezFunc::CifraTexto(texto, rezFunc::ObtieneLlaveConexion()).trimmed(); }

// A file that cannot be opened gives empty bytes, the same as an empty file, so a before/after
// comparison means something just when the file was there at the start.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test runs against its own temporary program folder, with the global data modules deleted
// afterwards. Dialog tests share one pattern: a handler is queued with DialogTester, then
// ExecModal, or the code under test, opens the dialog and the handler acts on it from inside. The
// queue must therefore be filled before the call that opens the dialog. The records DialogTester
// keeps are in order of appearance, so tests index them to tell the dialog from the boxes it
// raises.
class TestDm : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Not reset in cleanup(): the server outlives the test that started it and is shared by the
  // later rows, which is why each row needs a database name of its own.
  std::unique_ptr<testenv::ServidorFirebird> servidor_;  // started by the first test that needs it

  // Built from folder_ at each call, so it is valid just between init() and cleanup().
  QString configIni() const { return folder_->file(QStringLiteral("config.ini")); }
  ini::TIniFile ini() const { return ini::TIniFile(configIni()); }
  // "<no>" tells a key that is not there from one stored with some text; the position tests rely
  // on it.
  QString read(const QString& section, const QString& key) const { return ini().ReadString(section, key, QStringLiteral("<no>")); }
  void write(const QString& section, const QString& key, const QString& value) { ini().WriteString(section, key, value); }

  // The password the connection dialog of [BaseDato] shows, and whether it is masked.
  QString contraMostrada(bool* enmascarada = nullptr) {
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDato"));
    QString shown;
    // The handler captures dlg and shown by reference; both outlive it because it runs inside the
    // ExecModal call below.
    DialogTester::queueModal([&](QDialog& d) {
      shown = dlg.edtContra->text();
      d.reject();
    });
    ui::ExecModal(dlg);
    // The dialog is closed by now but still alive on the stack, so its widgets can be read.
    if (enmascarada) *enmascarada = dlg.edtContra->echoMode() == QLineEdit::Password;
    return shown;
  }

  // The connection dialog filled in full, then `campo` given `texto`: "Aceptar" refuses it with
  // `mensaje` in an "Error" box, focuses that field, keeps the dialog open and writes nothing.
  void rechazaAlAceptar(const QString& campo, const QString& texto, const QString& mensaje) {
    // Taken before the dialog exists, so a write made while building, loading or closing it would
    // show up too, not just one made by the button.
    const QByteArray before = fileBytes(configIni());
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDato"));
    DialogTester::queueModal([&](QDialog& d) {
      // Remote must come first: in local mode the server box is locked on "localhost" (see
      // localLocksTheServerBox).
      dlg.rbRemoto->click();
      dlg.edtServidor->setText(QStringLiteral("servidor1"));
      dlg.edtUsuario->setText(QStringLiteral("SYSDBA"));
      dlg.edtContra->setText(QStringLiteral("clave"));
      dlg.edtBase->setText(QStringLiteral("/datos/ventas.fdb"));
      // Looks the field up by object name, so a row's `campo`, such as "edtServidor", has to match
      // a QLineEdit of the dialog; otherwise the pointer is null and the next line crashes.
      auto* edit = dlg.findChild<QLineEdit*>(campo);
      // The other fields stay valid, so the message that comes up can be due to this field alone.
      edit->setText(texto);
      dlg.btnAceptar->click();
      QVERIFY(dlg.isVisible());
      QCOMPARE(dlg.focusWidget(), edit);
      // A refused "Aceptar" leaves the dialog open, so it has to be closed here for ExecModal to
      // return.
      d.reject();
    });
    ui::ExecModal(dlg);
    QVERIFY(!dlg.bAceptar);
    const QList<ui::DialogRecord> shown = DialogTester::records();
    QCOMPARE(shown.size(), 2);   // the dialog, then the box
    QCOMPARE(shown[1].text, mensaje);
    QCOMPARE(shown[1].caption, QStringLiteral("Error"));
    // The whole file can be compared because the dialog was not moved; moving it would store Posx
    // and Posy even on a rejected close.
    QCOMPARE(fileBytes(configIni()), before);
  }

private Q_SLOTS:
  // QtTest calls this before each test function and each data row, so no row sees the config.ini
  // or database changes of another.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    DialogTester::clear();
  }
  void cleanup() {
    // A handler still waiting means that a dialog the test expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    // Tests that never created a module leave a null pointer here, on which delete does nothing.
    delete dm::dmDatos;
    delete dmImagesPromo::dmImages;
    DialogTester::clear();
    // Last, because the modules deleted above may hold databases open inside this folder.
    folder_.reset();
  }

  // --- Main data module ---------------------------------------------------------

  void conectaBaseDatosOpensTheProgramDatabase() {
    QVERIFY(dm::ConectaBaseDatos());
    QVERIFY(dm::dmDatos);
    QCOMPARE(dm::dmDatos->sqlBase.Database, folder_->ventas());
    // An empty host name is how these tests recognise a database opened in process, with no server
    // involved.
    QVERIFY(dm::dmDatos->sqlBase.HostName.isEmpty());
    // Asks the engine which file it is attached to, which proves more than the Database property,
    // since that just repeats what was assigned.
    dm::dmDatos->qryConsulta.SQL.setText(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"));
    dm::dmDatos->qryConsulta.Open();
    // The engine's answer is compared with the canonical path, because the temporary folder may be
    // reached through symbolic links.
    QCOMPARE(dm::dmDatos->qryConsulta.Fields(0).AsString(), QFileInfo(folder_->ventas()).canonicalFilePath());
    QVERIFY(DialogTester::records().isEmpty());
  }

  void conectaBaseDatosWithoutTheFile() {
    QVERIFY(QFile::remove(folder_->ventas()));
    QVERIFY(!dm::ConectaBaseDatos());
    // The module is used without a null check: it exists even though its connection failed.
    QVERIFY(!dm::dmDatos->sqlBase.Connected());
    const QList<ui::DialogRecord> shown = DialogTester::records();
    // One record means the error box alone. The main database offers no connection dialog after
    // it, unlike the picture module further down.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("No se puede conectar con la base de datos"));
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
  }

  void conectaBaseDatosAgainFollowsTheProgramFolder() {
    // "Corregir conexión local": the same call reopens the file where the program now is.
    QVERIFY(dm::ConectaBaseDatos());
    // Creating a second folder is what moves the program: from here on the program folder is
    // `other`, although folder_ is still alive.
    testenv::ProgramFolder other(QStringLiteral("blank"));
    QVERIFY(dm::ConectaBaseDatos());
    QCOMPARE(dm::dmDatos->sqlBase.Database, other.ventas());
    // RDB$DATABASE has exactly one row, so this constant query works as a check that the reopened
    // connection really answers.
    QVERIFY(testenv::scalar(dm::dmDatos->sqlBase, QStringLiteral("SELECT 1 FROM RDB$DATABASE")) == QStringLiteral("1"));
    // Done here and not left to cleanup(), because `other` is destroyed when this function returns
    // and the module still has its database open. cleanup() deletes the same global again, so this
    // depends on the pointer being cleared when the module is destroyed.
    delete dm::dmDatos;
  }

  // [BaseDato] Conexion=Remota: the main database is the one on the named server (the program
  // folder's own file is not even there), and the worker connections follow it; "Local"
  // keeps the in-process file whatever server the section names.
  void conectaBaseDatosRemota_data() {
    QTest::addColumn<QString>("conexion");
    QTest::addColumn<QString>("servidor");  // %1: the server's port
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<bool>("claveBuena");
    QTest::addColumn<bool>("remota");       // connected to the server
    QTest::newRow("servidor/puerto") << "Remota" << "127.0.0.1/%1" << "" << true << true;
    QTest::newRow("puerto aparte") << "Remota" << "127.0.0.1" << "%1" << true << true;
    QTest::newRow("contraseña equivocada") << "Remota" << "127.0.0.1/%1" << "" << false << false;
    // `remota` is false here and in the wrong password row, but this one must still connect, to
    // the folder's own file.
    QTest::newRow("local") << "Local" << "127.0.0.1/%1" << "" << true << false;
  }
  void conectaBaseDatosRemota() {
    QFETCH(QString, conexion);
    QFETCH(QString, servidor);
    QFETCH(QString, puerto);
    QFETCH(bool, claveBuena);
    QFETCH(bool, remota);
    // Started once; later rows reuse the running server and its folder.
    if (!servidor_) {
      servidor_ = std::make_unique<testenv::ServidorFirebird>(QStringLiteral("clave-dm"));
      QString error;
      QVERIFY2(servidor_->Inicia(&error), qPrintable(error));
    }
    // Static, so it keeps counting across rows: ventas1.fdb, ventas2.fdb and so on. QFile::copy
    // refuses to overwrite, so a repeated name in the shared server folder would fail.
    static int serie = 0;
    const QString base = servidor_->Raiz() + QStringLiteral("/ventas%1.fdb").arg(++serie);
    QVERIFY(QFile::copy(folder_->ventas(), base));
    // QFile::copy carries the source's permissions over; this makes sure the copy can be written
    // even if the original was read-only.
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
    // After the copy, never before it. With the local file gone, a remote row cannot pass by
    // quietly opening it.
    if (conexion == QLatin1String("Remota")) QVERIFY(QFile::remove(folder_->ventas()));
    const QString p = QString::number(servidor_->Puerto());
    write(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), conexion);
    write(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QString(servidor).replace(QLatin1String("%1"), p));
    // Written just for the row that has a port apart; in the others the key is left as the folder
    // has it.
    if (!puerto.isEmpty()) write(QStringLiteral("BaseDato"), QStringLiteral("Puerto"), QString(puerto).replace(QLatin1String("%1"), p));
    write(QStringLiteral("BaseDato"), QStringLiteral("Base"), base);
    write(QStringLiteral("BaseDato"), QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
    // The wrong password is enciphered properly as well, so that row fails at the server's login
    // and not while reading config.ini.
    write(QStringLiteral("BaseDato"), QStringLiteral("Contra"), cifra(claveBuena ? servidor_->Clave() : QStringLiteral("otra")));

    const bool conectada = dm::ConectaBaseDatos();
    // Worked through the rows: the two good remote ones give true through `remota`, the wrong
    // password gives false || false, and "Local" gives true through the second half.
    QCOMPARE(conectada, remota || conexion == QLatin1String("Local"));
    if (!conectada) {
      QCOMPARE(DialogTester::records().size(), 1);
      QCOMPARE(DialogTester::records()[0].text, QStringLiteral("No se puede conectar con la base de datos"));
      return;
    }
    QVERIFY(DialogTester::records().isEmpty());
    const QString archivo = testenv::scalar(dm::dmDatos->sqlBase, QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"));
    db::TZConnection trabajador;
    // The result says whether the worker connection was pointed at a server. It is false for a
    // local database even though the main connection is open.
    QCOMPARE(dm::AsignaBasePrincipal(trabajador), remota);
    if (!remota) {
      QCOMPARE(archivo, QFileInfo(folder_->ventas()).canonicalFilePath());
      QVERIFY(dm::dmDatos->sqlBase.HostName.isEmpty());
      return;
    }
    QCOMPARE(archivo, QFileInfo(base).canonicalFilePath());
    QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));
    QCOMPARE(dm::dmDatos->sqlBase.Port, servidor_->Puerto());
    // AsignaBasePrincipal sets the connection up and the caller opens it, so the assignment alone
    // would not prove that the worker can log in.
    trabajador.Connect();
    QCOMPARE(testenv::scalar(trabajador, QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")), archivo);
    trabajador.Disconnect();
    // The server keeps running after this row, so the main connection is closed explicitly before
    // the configuration goes back to local.
    dm::dmDatos->DesconectaInter();
    // Back to local for the tests after this one.
    write(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Local"));
  }

  // A server that takes the network connection but never answers (hung, or stopped): the
  // start-up says it cannot connect after a short wait instead of standing still for minutes
  // with no window the user could close.
  void conectaBaseDatosRemotaSinRespuesta() {
    QTcpServer mudo;   // the system completes the connection; nobody ever answers on it
    // With no port given the system picks a free one, so serverPort() below has a value just after
    // this call has succeeded.
    QVERIFY(mudo.listen(QHostAddress::LocalHost));
    write(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Remota"));
    write(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1/%1").arg(mudo.serverPort()));
    write(QStringLiteral("BaseDato"), QStringLiteral("Base"), QStringLiteral("/srv/tienda/ventas.fdb"));
    write(QStringLiteral("BaseDato"), QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
    write(QStringLiteral("BaseDato"), QStringLiteral("Contra"), cifra(QStringLiteral("clave")));
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(!dm::ConectaBaseDatos());
    // Read once, straight after the call, so that the limit and the failure text use the same
    // figure.
    const qint64 ms = reloj.elapsed();
    QVERIFY2(ms < 30000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::records()[0].text, QStringLiteral("No se puede conectar con la base de datos"));
    write(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Local"));
  }

  void localServerNamesOpenInProcess_data() {
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("puerto");
    // In this and the next three rows the server counts as this computer, whatever its letter case
    // and also when empty: host cleared, port 0.
    QTest::newRow("localhost") << "localhost" << "" << 0;
    QTest::newRow("LOCALHOST") << "LOCALHOST" << "" << 0;
    QTest::newRow("127.0.0.1") << "127.0.0.1" << "" << 0;
    QTest::newRow("vacío") << "" << "" << 0;
    QTest::newRow("otro equipo") << "caja2" << "caja2" << 3050;
  }
  void localServerNamesOpenInProcess() {
    QFETCH(QString, servidor);
    QFETCH(QString, host);
    QFETCH(int, puerto);
    db::TZConnection c;
    // The port goes in as text for each row. For "caja2" it comes out as the number 3050; for the
    // local names it is dropped and stays 0.
    dm::AsignaServidor(c, servidor, QStringLiteral("3050"));
    QCOMPARE(c.HostName, host);
    QCOMPARE(c.Port, puerto);
  }

  // --- Picture data module ---------------------------------------------------------

  void picturesConnect() {
    // A module on the stack instead of the global one, so it closes its database before cleanup()
    // removes the folder.
    dmImagesPromo::TdmImages imagenes;
    QVERIFY(imagenes.ActivaConex());
    QCOMPARE(imagenes.sqlBase.Database, folder_->file(QStringLiteral("base/imgpromos.fdb")));
    // COUNT(*) returns one row even for an empty table, so the Eof check below proves that the
    // table exists and can be read, not that it holds pictures.
    imagenes.qryImagenes.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM ImagenesPromociones"));
    imagenes.qryImagenes.Open();
    QVERIFY(!imagenes.qryImagenes.Eof());
    QVERIFY(DialogTester::records().isEmpty());
  }

  void picturesUnreachableThenAccepted() {
    const QString file = folder_->file(QStringLiteral("base/imgpromos.fdb"));
    // Renamed rather than deleted, so the handler can put it back while the dialog is open.
    QVERIFY(QFile::rename(file, file + QStringLiteral(".fuera")));
    DialogTester::queueModal([&](QDialog& d) {
      // The cast is unchecked; the object name on the next line confirms that it is the expected
      // dialog.
      auto& dlg = static_cast<TfrmBaseDatos&>(d);
      QCOMPARE(dlg.objectName(), QStringLiteral("frmBaseDatos"));
      QCOMPARE(dlg.TipoBase(), QStringLiteral("BaseDatoImages"));
      dlg.rbRemoto->click();
      dlg.edtServidor->setText(QStringLiteral("servidor1"));
      dlg.edtUsuario->setText(QStringLiteral("SYSDBA"));
      dlg.edtContra->setText(QStringLiteral("clave"));
      dlg.edtBase->setText(file);
      // Must happen before the click: once "Aceptar" closes the dialog, ActivaConex tries again
      // and has to find the file.
      QVERIFY(QFile::rename(file + QStringLiteral(".fuera"), file));
      dlg.btnAceptar->click();
    });
    dmImagesPromo::TdmImages imagenes;
    QVERIFY(imagenes.ActivaConex());
    QVERIFY(imagenes.sqlBase.Connected());
    const QList<ui::DialogRecord> shown = DialogTester::records();
    // Box first, dialog second: the dialog is opened as the follow-up to the error. A second
    // failure would have added another record.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("No se puede conectar con la base de datos de Imágenes"));
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[1].objectName, QStringLiteral("frmBaseDatos"));
    QCOMPARE(read(QStringLiteral("BaseDatoImages"), QStringLiteral("Servidor")), QStringLiteral("servidor1"));
    QCOMPARE(read(QStringLiteral("BaseDatoImages"), QStringLiteral("Conexion")), QStringLiteral("Remota"));
  }

  void picturesUnreachableThenCancelled() {
    QVERIFY(QFile::remove(folder_->file(QStringLiteral("base/imgpromos.fdb"))));
    DialogTester::queueModalResult(ui::mrCancel);
    dmImagesPromo::TdmImages imagenes;
    QVERIFY(!imagenes.ActivaConex());
    // The same box and dialog as above, and nothing more: cancelling ends the attempt without a
    // second error.
    QCOMPARE(DialogTester::records().size(), 2);
    // Cancelling must not even create the section.
    QVERIFY(!ini().SectionExists(QStringLiteral("BaseDatoImages")));
  }

  // --- Connection dialog ---------------------------------------------------------------

  void withoutConexionTheDialogOpensRemote() {
    // The key has to be removed because the demo folder's config.ini has one;
    // localLocksTheServerBox relies on it.
    ini().DeleteKey(QStringLiteral("BaseDato"), QStringLiteral("Conexion"));
    write(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("servidor9"));
    write(QStringLiteral("BaseDato"), QStringLiteral("Base"), folder_->ventas());
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDato"));
    DialogTester::queueModal([&](QDialog& d) {
      QVERIFY(dlg.rbRemoto->isChecked());
      QVERIFY(dlg.edtServidor->isEnabled());
      QVERIFY(!dlg.btnBuscar->isEnabled());
      QCOMPARE(dlg.edtServidor->text(), QStringLiteral("servidor9"));
      QCOMPARE(dlg.edtBase->text(), folder_->ventas());
      d.reject();
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Rejected));
    QVERIFY(!dlg.bAceptar);
  }

  void localLocksTheServerBox() {
    // Conexion is left as the demo folder has it, which must be local, since without the key the
    // dialog would open as remote.
    write(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("servidor9"));
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDato"));
    DialogTester::queueModal([&](QDialog& d) {
      QVERIFY(dlg.rbLocal->isChecked());
      QVERIFY(!dlg.edtServidor->isEnabled());
      QVERIFY(dlg.btnBuscar->isEnabled());
      // In local mode the stored "servidor9" is not shown; the box is fixed on "localhost".
      QCOMPARE(dlg.edtServidor->text(), QStringLiteral("localhost"));
      // The locks have to follow the radio buttons at once, without reopening the dialog.
      dlg.rbRemoto->click();
      QVERIFY(dlg.edtServidor->isEnabled());
      QVERIFY(!dlg.btnBuscar->isEnabled());
      d.reject();
    });
    ui::ExecModal(dlg);
  }

  void storedPassword_data() {
    QTest::addColumn<QString>("contra");   // "<ninguna>": no key
    QTest::addColumn<QString>("mostrada");
    QTest::newRow("cifrada") << cifra(QStringLiteral("contraseña")) << "contraseña";
    // Both texts that cannot be deciphered give an empty box, the same as having no password at
    // all.
    QTest::newRow("texto que no es cifrado") << "esto no es un cifrado" << "";
    QTest::newRow("base64 sin sentido") << "QUJD" << "";
    QTest::newRow("sin clave") << "<ninguna>" << "";
  }
  void storedPassword() {
    QFETCH(QString, contra);
    QFETCH(QString, mostrada);
    // For "<ninguna>" nothing is written, so the row depends on the demo folder having no password
    // that can be shown.
    if (contra != QLatin1String("<ninguna>")) write(QStringLiteral("BaseDato"), QStringLiteral("Contra"), contra);
    bool enmascarada = false;
    QCOMPARE(contraMostrada(&enmascarada), mostrada);
    QVERIFY(enmascarada);
    QCOMPARE(DialogTester::records().size(), 1);   // the dialog itself, no error box
  }

  // A password of any length is stored on its one line and shown again as typed.
  void longPasswordComesBack() {
    // 49 characters, with "ñ" and "á" among them; both exist in Windows-1252, so the check on what
    // config.ini can keep lets them through.
    const QString clave = QStringLiteral("una contraseña de más de treinta y dos caracteres");
    {
      // In its own block, so this dialog is gone before contraMostrada builds another and the
      // password compared below can come from nowhere but config.ini.
      TfrmBaseDatos dlg;
      dlg.SetTipoBase(QStringLiteral("BaseDato"));
      DialogTester::queueModal([&](QDialog&) {
        dlg.rbRemoto->click();
        dlg.edtServidor->setText(QStringLiteral("servidor1"));
        dlg.edtUsuario->setText(QStringLiteral("SYSDBA"));
        dlg.edtContra->setText(clave);
        dlg.edtBase->setText(folder_->ventas());
        // No reject() follows: an accepted dialog closes by itself.
        dlg.btnAceptar->click();
      });
      ui::ExecModal(dlg);
      QVERIFY(dlg.bAceptar);
    }
    QCOMPARE(contraMostrada(), clave);
    QCOMPARE(read(QStringLiteral("BaseDato"), QStringLiteral("Base")), folder_->ventas());
  }

  void aceptarChecksEveryField_data() {
    QTest::addColumn<QString>("vacio");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("servidor") << "edtServidor" << "Introduce el servidor donde se encuentran las bases de datos";
    QTest::newRow("usuario") << "edtUsuario" << "Introduce un usuario válido para las bases de datos";
    QTest::newRow("contraseña") << "edtContra" << "Introduce una contraseña válida para el usuario";
    QTest::newRow("base") << "edtBase" << "Introduce la ruta de la base de datos ventas";
  }
  void aceptarChecksEveryField() {
    QFETCH(QString, vacio);
    QFETCH(QString, mensaje);
    // rechazaAlAceptar fills all the fields first, so an empty text here leaves exactly one of
    // them blank.
    rechazaAlAceptar(vacio, QString(), mensaje);
  }

  // config.ini is Windows-1252 and one value a line: a text it cannot keep as typed is refused
  // before anything is written, or the section would hold a server, user or password other
  // than the one typed (a password enciphered with "?" in place of a letter never connects).
  void aceptarRefusesWhatConfigIniCannotKeep_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    const QString fuera = QStringLiteral("El texto de \"%1\" tiene caracteres que no se pueden guardar en la configuración: %2. "
                                         "Cámbielos o quítelos.");
    // The message lists just the characters that cannot be kept. In "servidor-Łódź" the "ó" exists
    // in Windows-1252, so "Łź" is what remains.
    QTest::newRow("servidor") << "edtServidor" << QStringLiteral("servidor-Łódź") << fuera.arg(QStringLiteral("Servidor"), QStringLiteral("Łź"));
    QTest::newRow("usuario") << "edtUsuario" << QStringLiteral("SYSDBA✓") << fuera.arg(QStringLiteral("Usuario"), QStringLiteral("✓"));
    QTest::newRow("base") << "edtBase" << QStringLiteral("/datos/Łódź/ventas.fdb")
                          << fuera.arg(QStringLiteral("Ubicación de la Base de datos"), QStringLiteral("Łź"));
    // Unlike the other fields, the message does not list the characters, so no part of the
    // password is shown on screen.
    QTest::newRow("contraseña") << "edtContra" << QStringLiteral("contraseñaŁ")
                                << QStringLiteral("La contraseña tiene caracteres que no se pueden guardar en la configuración. "
                                                  "Cámbielos o quítelos.");
    // Written as it stands, the second line would be read as a section header, and the keys after
    // it would belong to [Config].
    QTest::newRow("salto en la base") << "edtBase" << QStringLiteral("/datos/ventas.fdb\n[Config]")
                                      << QStringLiteral("El texto de \"Ubicación de la Base de datos\" no puede tener saltos de "
                                                        "línea: escríbalo en un solo renglón.");
  }
  void aceptarRefusesWhatConfigIniCannotKeep() {
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    rechazaAlAceptar(campo, texto, mensaje);
  }

  void aceptarFirstComplainsAboutTheServer() {
    TfrmBaseDatos dlg;
    // A section that does not exist leaves the dialog remote and its fields blank, so several
    // checks could fail at once; the server's has to be the one that speaks.
    dlg.SetTipoBase(QStringLiteral("Vacia"));
    DialogTester::queueModal([&](QDialog& d) {
      dlg.btnAceptar->click();
      d.reject();
    });
    ui::ExecModal(dlg);
    // value(1) gives an empty record when there is no second one, so a box that never appeared
    // fails the comparison instead of indexing past the end.
    QCOMPARE(DialogTester::records().value(1).text, QStringLiteral("Introduce el servidor donde se encuentran las bases de datos"));
  }

  void aceptarKeepsTheFields_data() {
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("conexion");
    QTest::newRow("remoto") << false << "servidor1" << "Remota";
    QTest::newRow("local") << true << "localhost" << "Local";
  }
  void aceptarKeepsTheFields() {
    QFETCH(bool, local);
    QFETCH(QString, servidor);
    QFETCH(QString, conexion);
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDatoImages"));
    DialogTester::queueModal([&](QDialog&) {
      (local ? dlg.rbLocal : dlg.rbRemoto)->click();
      // In local mode the box is locked and the dialog itself supplies the "localhost" that the
      // row expects in config.ini.
      if (!local) dlg.edtServidor->setText(servidor);
      dlg.edtUsuario->setText(QStringLiteral("SYSDBA"));
      dlg.edtContra->setText(QStringLiteral("señal secreta"));
      dlg.edtBase->setText(QStringLiteral("/datos/imgpromos.fdb"));
      dlg.btnAceptar->click();
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Accepted));
    QVERIFY(dlg.bAceptar);
    const QString s = QStringLiteral("BaseDatoImages");
    QCOMPARE(read(s, QStringLiteral("Servidor")), servidor);
    QCOMPARE(read(s, QStringLiteral("Usuario")), QStringLiteral("SYSDBA"));
    QCOMPARE(read(s, QStringLiteral("Base")), QStringLiteral("/datos/imgpromos.fdb"));
    QCOMPARE(read(s, QStringLiteral("Conexion")), conexion);
    const QString contra = read(s, QStringLiteral("Contra"));
    // The comparison works because enciphering the same text with the same key gives the same
    // result. The next line checks the way back separately, including the "ñ".
    QCOMPARE(contra, cifra(QStringLiteral("señal secreta")));
    QCOMPARE(rezFunc::DescifraTexto(contra, rezFunc::ObtieneLlaveConexion()), QStringLiteral("señal secreta"));
    // What was written opens the dialog the same way next time.
    TfrmBaseDatos again;
    again.SetTipoBase(s);
    DialogTester::queueModal([&](QDialog& d) {
      QCOMPARE(again.edtContra->text(), QStringLiteral("señal secreta"));
      QCOMPARE(again.rbLocal->isChecked(), local);
      d.reject();
    });
    ui::ExecModal(again);
  }

  // A config.ini that cannot be written (here a folder in its place): "Aceptar" says so and
  // the dialog stays; closed then, it reports nothing accepted, so the caller does not go on
  // as if the new connection had been stored.
  void aceptarThatCannotStoreIsNotAccepted() {
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDatoImages"));
    // Kept in a variable because the path is needed for the swap, the write attempt and the
    // restoration.
    const QString archivo = configIni();
    DialogTester::queueModal([&](QDialog& d) {
      dlg.rbRemoto->click();
      dlg.edtServidor->setText(QStringLiteral("servidor1"));
      dlg.edtUsuario->setText(QStringLiteral("SYSDBA"));
      dlg.edtContra->setText(QStringLiteral("clave"));
      dlg.edtBase->setText(QStringLiteral("/datos/imgpromos.fdb"));
      // Swapped inside the handler, once the dialog has loaded its section, so just the saving
      // meets the folder.
      QVERIFY(QFile::rename(archivo, archivo + QStringLiteral(".guardado")));
      // A folder cannot be opened for writing under any account, whereas a read-only file would
      // not stop an administrator.
      QVERIFY(QDir().mkdir(archivo));
      // Drops the dialog's own record, so the error box is the single one counted below.
      DialogTester::clear();
      dlg.btnAceptar->click();
      QCOMPARE(DialogTester::records().size(), 1);
      QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
      // Matched in part, because the rest of the message may vary with the temporary path.
      QVERIFY2(DialogTester::last().text.contains(QStringLiteral("Unable to write to")), qPrintable(DialogTester::last().text));
      QVERIFY(dlg.isVisible());
      QVERIFY(!dlg.bAceptar);
      d.reject();
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Rejected));
    QVERIFY(!dlg.bAceptar);
    // rmdir removes just an empty folder, so this also shows that nothing was left inside. It has
    // to go before the rename, which does not replace an existing entry.
    QVERIFY(QDir().rmdir(archivo));
    QVERIFY(QFile::rename(archivo + QStringLiteral(".guardado"), archivo));
  }

  void buscarPicksADatabaseFile() {
    write(QStringLiteral("BaseDato"), QStringLiteral("Base"), folder_->ventas());
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDato"));
    const QString elegido = folder_->file(QStringLiteral("base/imgpromos.fdb"));
    QStringList filtros;
    QString carpeta;
    // The two handlers are used in the order queued: this one for the connection dialog, the next
    // for the file dialog. The second runs inside the click, and reject() follows once the file
    // dialog has closed.
    DialogTester::queueModal([&](QDialog& d) {
      dlg.btnBuscar->click();
      d.reject();
    });
    DialogTester::queueModal([&](QDialog& d) {
      auto& fd = static_cast<QFileDialog&>(d);
      filtros = fd.nameFilters();
      carpeta = fd.directory().absolutePath();
      fd.selectFile(elegido);
      // QFileDialog declares accept() as protected, so it is called through the public one of
      // QDialog; being virtual, it still runs the file dialog's own version.
      static_cast<QDialog&>(fd).accept();
    });
    ui::ExecModal(dlg);
    QCOMPARE(filtros, QStringList{QStringLiteral("Base de datos de Interbase/Firebird (*.gdb *.fdb)")});
    // The search starts in the folder of the path already in the Base field.
    QCOMPARE(carpeta, QFileInfo(folder_->ventas()).absolutePath());
    // The picked path lands in the field even though the dialog is then cancelled; storing it is
    // up to "Aceptar".
    QCOMPARE(dlg.edtBase->text(), elegido);
  }

  void positionIsRestoredAndKept() {
    write(QStringLiteral("BaseDato"), QStringLiteral("Posx"), QStringLiteral("140"));
    write(QStringLiteral("BaseDato"), QStringLiteral("Posy"), QStringLiteral("90"));
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDato"));
    QPoint atShow;
    DialogTester::queueModal([&](QDialog& d) {
      atShow = dlg.pos();
      // Just x changes, from 140 to 200, so below Posx must be new and Posy still 90. The close is
      // a cancel, so the position is kept without "Aceptar".
      dlg.move(200, 90);
      d.reject();
    });
    ui::ExecModal(dlg);
    QCOMPARE(atShow, QPoint(140, 90));
    QCOMPARE(read(QStringLiteral("BaseDato"), QStringLiteral("Posx")), QStringLiteral("200"));
    QCOMPARE(read(QStringLiteral("BaseDato"), QStringLiteral("Posy")), QStringLiteral("90"));
  }

  void positionNeedsBothKeysAndIsWrittenOnlyWhenMoved() {
    write(QStringLiteral("BaseDato"), QStringLiteral("Posx"), QStringLiteral("140"));
    TfrmBaseDatos dlg;
    dlg.SetTipoBase(QStringLiteral("BaseDato"));
    // Moved before it is shown, so a position taken from half a pair, x = 140 with no y, would be
    // noticed.
    dlg.move(33, 44);
    QPoint atShow;
    DialogTester::queueModal([&](QDialog& d) {
      atShow = dlg.pos();
      d.reject();
    });
    ui::ExecModal(dlg);
    QCOMPARE(atShow, QPoint(33, 44));
    // Still 140 and not 33: the dialog did not move while open, so closing it neither updates Posx
    // nor adds a Posy.
    QCOMPARE(read(QStringLiteral("BaseDato"), QStringLiteral("Posx")), QStringLiteral("140"));
    QCOMPARE(read(QStringLiteral("BaseDato"), QStringLiteral("Posy")), QStringLiteral("<no>"));
  }

  // --- Log database dialog ----------------------------------------------------------

  void logDialogKeepsItsPort() {
    // No SetTipoBase call, unlike the other dialog: this one already has its section when created.
    TfrmBaseDatosLog dlg;
    QCOMPARE(dlg.TipoBase(), QStringLiteral("BaseDatoLog"));
    QString puerto;
    DialogTester::queueModal([&](QDialog&) {
      // Read before the handler types 3070, so it holds the port the dialog proposes on opening.
      puerto = dlg.edtPuerto->text();
      dlg.rbRemoto->click();
      dlg.edtServidor->setText(QStringLiteral("servidor-log"));
      dlg.edtUsuario->setText(QStringLiteral("SYSDBA"));
      dlg.edtContra->setText(QStringLiteral("x"));
      dlg.edtBase->setText(QStringLiteral("/datos/Log.fdb"));
      dlg.edtPuerto->setText(QStringLiteral("3070"));
      dlg.btnAceptar->click();
    });
    ui::ExecModal(dlg);
    QCOMPARE(puerto, QStringLiteral("3050"));
    QVERIFY(dlg.bAceptar);
    QCOMPARE(read(QStringLiteral("BaseDatoLog"), QStringLiteral("Puerto")), QStringLiteral("3070"));
    QCOMPARE(read(QStringLiteral("BaseDatoLog"), QStringLiteral("Servidor")), QStringLiteral("servidor-log"));
    QCOMPARE(read(QStringLiteral("BaseDatoLog"), QStringLiteral("Conexion")), QStringLiteral("Remota"));
  }

  void logDialogReportsAnUnreadablePassword() {
    // The same text that the [BaseDato] dialog turns into an empty box without a word in
    // storedPassword; the log dialog also raises an error.
    write(QStringLiteral("BaseDatoLog"), QStringLiteral("Contra"), QStringLiteral("esto no es un cifrado"));
    TfrmBaseDatosLog dlg;
    // Starts with a text the dialog would not show, so the empty result below proves that the
    // handler ran.
    QString shown = QStringLiteral("<sin mirar>");
    DialogTester::queueModal([&](QDialog& d) {
      shown = dlg.edtContra->text();
      d.reject();
    });
    ui::ExecModal(dlg);
    QCOMPARE(shown, QString());
    const QList<ui::DialogRecord> shownBoxes = DialogTester::records();
    QCOMPARE(shownBoxes.size(), 2);   // the dialog, then the error box
    QCOMPARE(shownBoxes[1].kind, ui::DialogKind::MessageBox);
    QCOMPARE(shownBoxes[1].caption, ui::ApplicationTitle());
    // The mask keeps the icon bits and leaves out those for the buttons.
    QCOMPARE(shownBoxes[1].flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    QVERIFY(!shownBoxes[1].text.isEmpty());
  }

  void logDialogRestoresItsPositionWhenCreated() {
    // Both keys have to be written before the dialog is created, since it reads them in its
    // constructor; no ExecModal is needed to see the result.
    write(QStringLiteral("BaseDatoLog"), QStringLiteral("Posx"), QStringLiteral("77"));
    write(QStringLiteral("BaseDatoLog"), QStringLiteral("Posy"), QStringLiteral("55"));
    TfrmBaseDatosLog dlg;
    QCOMPARE(dlg.pos(), QPoint(77, 55));
  }

  void logDialogTestsTheConnection_data() {
    QTest::addColumn<bool>("conBase");
    QTest::newRow("base de log presente") << true;
    QTest::newRow("sin base de log") << false;
  }
  void logDialogTestsTheConnection() {
    QFETCH(bool, conBase);
    if (!conBase) QVERIFY(QFile::remove(folder_->file(QStringLiteral("base/Log.fdb"))));
    TfrmBaseDatosLog dlg;
    // Just the outer dialog has a handler. Without the log database the click opens another
    // connection dialog, which finds none waiting and ends cancelled.
    DialogTester::queueModal([&](QDialog& d) {
      dlg.btnProbar->click();
      d.reject();
    });
    ui::ExecModal(dlg);
    const QList<ui::DialogRecord> shown = DialogTester::records();
    QStringList texts;
    // Puts dialogs, by object name, and boxes, by text, into one list, so a single comparison
    // checks both what appeared and in what order.
    for (const ui::DialogRecord& r : shown) texts << (r.kind == ui::DialogKind::Modal ? r.objectName : r.text);
    if (conBase) {
      QCOMPARE(texts, (QStringList{QStringLiteral("frmBaseDatosLog"),
                                   QStringLiteral("Se conectó correctamente con la base de datos de logging!!")}));
    } else {
      // The test module's own failure first: its message and its dialog (cancelled).
      QCOMPARE(texts, (QStringList{QStringLiteral("frmBaseDatosLog"),
                                   QStringLiteral("No se puede conectar con la base de datos de Logging"),
                                   QStringLiteral("frmBaseDatosLog"),
                                   QStringLiteral("No se pudo conectar con la base de datos de logging!!")}));
    }
    // The closing box is the last record in both rows, with the same caption and the information
    // icon even when the connection failed.
    QCOMPARE(shown.last().caption, QStringLiteral("Prueba de conexión"));
    QCOMPARE(shown.last().flags & ui::MB_ICONMASK, ui::MB_ICONINFORMATION);
  }
};

// The class has Q_OBJECT and lives in this .cpp, so the moc output has to be included here for its
// slots to be known to QtTest.
TOLVAR_TEST_MAIN(TestDm)
#include "tst_dm.moc"
