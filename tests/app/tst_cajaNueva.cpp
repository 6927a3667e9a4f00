// A second register set up from the program's own windows, as a shop owner does it: a
// program folder whose config.ini says Caja=2 starts on its own database; Sistema → "Base de
// datos" points it at the shop's database on a Firebird server (a private one, with a SYSDBA
// password of its own) and the user logs in there, Sistema → "Configuración" adds register 2
// to the shop from its register list, and the sales screen then sells on the server as
// register 2. No database tool is used on the way. Also: the user of the former database is
// never carried over to another one, and the database switched to is made ready as at
// start-up (its schema checked, what the program keeps from it read again).
#include "support/BaseAnterior.h"
#include "support/PantallaVentas.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"
#include "support/VentasGuardadas.h"

#include "app/MainForm.h"
#include "app/MainTouch.h"
#include "app/Programa.h"
#include "cash_reports/cut/RetirosCls.h"
#include "core/data/BaseDato.h"
#include "core/data/dmImagesPromo.h"
#include "core/data/EsquemaBase.h"
#include "core/users/Acceso.h"
#include "core/VentanaAlojada.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/ZDbError.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "settings/config/Config.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using MainForm::TfrmMainForm;
using ui::DialogTester;

namespace {

QString Valor(db::TZConnection& c, const QString& sql) { return testenv::scalar(c, sql); }

// Types a text key by key into a box (clears it first).
void Teclea(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  for (const QChar c : texto)
    QTest::keyClick(e, c.toLatin1());
}

// The "Base de datos" dialog filled as the shop owner does: a remote server (or, without one,
// this machine), its account and the database on it; Enter accepts.
void LlenaBaseRemota(const QString& servidor, const QString& clave, const QString& base)
{
  DialogTester::queueModal([=](QDialog& d) {
    auto& dlg = static_cast<BaseDato::TfrmBaseDatos&>(d);
    QCOMPARE(dlg.TipoBase(), QStringLiteral("BaseDato"));
    QRadioButton* tipo = servidor.isEmpty() ? dlg.rbLocal : dlg.rbRemoto;
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Space);
    QVERIFY(tipo->isChecked());
    if (!servidor.isEmpty())
      Teclea(dlg.edtServidor, servidor);
    Teclea(dlg.edtUsuario, QStringLiteral("SYSDBA"));
    Teclea(dlg.edtContra, clave);
    Teclea(dlg.edtBase, base);
    QTest::keyClick(dlg.edtBase, Qt::Key_Return);
  });
}

// The user types login and password into the login window and presses "Aceptar".
void RespondeLogin(const QString& login, const QString& contra)
{
  DialogTester::queueModal([=](QDialog& d) {
    auto& acceso = static_cast<Acceso::TfrmAcceso&>(d);
    acceso.cmbUserName->setEditText(QString());
    QTest::keyClicks(acceso.cmbUserName, login);
    QTest::keyClicks(acceso.txtPassword, contra);
    QTest::mouseClick(acceso.btnAceptar, Qt::LeftButton);
  });
}

// [BaseDato] of config.ini but the dialog's position.
QStringList ConexionGuardada(const QString& configIni)
{
  QStringList valores;
  ini::TIniFile(configIni).ReadSectionValues(QStringLiteral("BaseDato"), valores);
  valores.removeIf([](const QString& v) { return v.startsWith(QLatin1String("Pos"), Qt::CaseInsensitive); });
  return valores;
}

// A work window holding a document it will not drop.
class TVentanaOcupada : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TVentanaOcupada(QWidget* parent = nullptr) : QWidget(parent) {}
  bool CloseQuery() override { return false; }
};

// The program on the database config.ini names, as its start-up leaves it with ADMIN (key 1)
// logged in; null when the database cannot be opened.
std::unique_ptr<TfrmMainForm> ProgramaIniciado()
{
  rezConsts::Inicializacion();
  if (!dm::ConectaBaseDatos())
    return nullptr;
  rezConsts::iUsuarioActual = 1;
  rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
  rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
  auto principal = std::make_unique<TfrmMainForm>();
  principal->show();
  return principal;
}

QStringList Avisos()
{
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.kind != ui::DialogKind::Modal)
      r << d.caption + QStringLiteral(": ") + d.text;
  return r;
}

} // namespace

class tst_cajaNueva : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void segundaCajaDesdeLasVentanas()
  {
    testenv::ServidorFirebird servidor(QStringLiteral("clave-caja-nueva"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    QVERIFY(servidor.PonBase(carpeta.ventas()));
    // The register's number, as the shop's instructions say; its own database is local.
    ini::TIniFile(carpeta.file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("2"));
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    QVERIFY(dm::dmDatos->sqlBase.HostName.isEmpty());

    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
    auto principal = std::make_unique<TfrmMainForm>();
    principal->resize(1366, 768);
    principal->show();
    DialogTester::clear();

    // Sistema → "Base de datos": the server, its account and the database on it.
    QVERIFY(principal->mnuBaseDatos->isEnabled());
    QVERIFY(principal->mnuSistema->actions().contains(principal->mnuBaseDatos));
    LlenaBaseRemota(QStringLiteral("127.0.0.1/%1").arg(servidor.Puerto()), servidor.Clave(), servidor.Base());
    RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
    DialogTester::queueModalResult(QDialog::Rejected);   // no opening cash typed
    principal->mnuBaseDatos->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(Avisos(), QStringList());
    QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")),
             QFileInfo(servidor.Base()).canonicalFilePath());
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM cajas WHERE numero = 2")), QStringLiteral("0"));

    // Sistema → "Configuración": the register list keeps register 2 and "Aceptar" adds it.
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<Config::TfrmConfig&>(d);
      QCOMPARE(dlg.cmbCaja->currentText(), QStringLiteral("2"));
      QTest::keyClick(&dlg, Qt::Key_Return);
      QVERIFY(!dlg.isVisible());
    });
    principal->mnuConfig->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(Avisos(), QStringList());
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM cajas WHERE numero = 2")), QStringLiteral("1"));
    QCOMPARE(ini::TIniFile(carpeta.file(QStringLiteral("config.ini")))
                 .ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()),
             QStringLiteral("2"));

    // The sales screen opens without complaint and sells on the server as register 2.
    principal->mnuVentas->trigger();
    QCOMPARE(Avisos(), QStringList());
    Ventas::TfrmVentas* v = nullptr;
    for (int i = 0; i < principal->TaskBar->GetFormCount(); ++i)
      if (auto* w = qobject_cast<Ventas::TfrmVentas*>(principal->TaskBar->GetForms(i)))
        v = w;
    QVERIFY(v);
    const QString codigo = Valor(dm::dmDatos->sqlBase,
                                 QStringLiteral("SELECT FIRST 1 c.codigo FROM codigos c JOIN articulos a ON a.clave = c.articulo "
                                                "WHERE c.tipo = 'P' AND a.estatus = 'A' AND a.tipo = 0 ORDER BY c.codigo"));
    QVERIFY(!codigo.isEmpty());
    const testenv::VentaHecha hecha = testenv::Vende(*v, {QStringLiteral("2*") + codigo});
    QVERIFY2(hecha.venta > 0, qPrintable(Avisos().join(QLatin1Char('|'))));
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT caja FROM ventas WHERE clave = %1").arg(hecha.venta)),
             QStringLiteral("2"));

    principal.reset();
    Programa::Termina();
  }

  // Another database has users of its own: the key of the user logged in on the former one
  // may name someone else there (here key 1 is PEDRO, and ADMIN is key 41). The program moves
  // to it only with a login there; while a window keeps a document open, when the database
  // cannot be reached or nobody logs in, the program stays on the former database with its
  // user and config.ini keeps the former connection, also for a later "Corregir Conexión
  // Local".
  void cambioDeBaseConSuPropioUsuario_data()
  {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("cambia");
    QTest::newRow("sesión en la nueva") << QStringLiteral("sesion") << true;
    QTest::newRow("sesión cancelada") << QStringLiteral("cancelada") << false;
    QTest::newRow("servidor inalcanzable") << QStringLiteral("inalcanzable") << false;
    QTest::newRow("ventana con documento") << QStringLiteral("ventana") << false;
  }
  void cambioDeBaseConSuPropioUsuario()
  {
    QFETCH(QString, caso);
    QFETCH(bool, cambia);
    testenv::ServidorFirebird servidor(QStringLiteral("clave-otra-base"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    QVERIFY(servidor.PonBase(carpeta.ventas()));
    {
      db::TZConnection c;
      servidor.Asigna(c, servidor.Base());
      c.Connect();
      for (const char* sql : {"UPDATE permisos SET usuario = 41 WHERE usuario = 1",
                              "UPDATE privilegios SET usuario = 41 WHERE usuario = 1",
                              "UPDATE usuarios SET clave = 41 WHERE clave = 1",
                              "INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) "
                              "VALUES (1, 'PEDRO', 'PEDRO PEREZ', 2, 'A')"})
        c.ExecuteDirect(QString::fromLatin1(sql));
    }
    const QString configIni = carpeta.file(QStringLiteral("config.ini"));
    const QStringList conexionAntes = ConexionGuardada(configIni);
    // A touch-screen till: its touch menu is there before and after, whatever the switch did.
    ini::TIniFile(configIni).WriteBool(QStringLiteral("Touch"), QStringLiteral("SystemTouch"), true);
    auto principal = ProgramaIniciado();
    QVERIFY(principal);
    QCoreApplication::sendPostedEvents();
    QVERIFY(principal->BuscaModulo<MainTouch::TfrmMainTouch>());
    if (caso == QLatin1String("ventana"))
      QVERIFY(principal->AbreModulo<TVentanaOcupada>(false, false));
    DialogTester::clear();

    const int puerto = caso == QLatin1String("inalcanzable") ? 1 : servidor.Puerto();
    LlenaBaseRemota(QStringLiteral("127.0.0.1/%1").arg(puerto), servidor.Clave(), servidor.Base());
    if (caso == QLatin1String("sesion")) {
      RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
      DialogTester::queueModalResult(QDialog::Rejected);   // no opening cash typed
    } else if (caso == QLatin1String("cancelada")) {
      DialogTester::queueModal([](QDialog& d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmAcceso"));
        QTest::keyClick(&d, Qt::Key_Escape);
      });
    }
    principal->mnuBaseDatos->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    // Later the user repairs the local connection: it opens what config.ini names.
    principal->SpTBXItem8->trigger();

    QVERIFY(dm::dmDatos->sqlBase.Connected());
    QCOMPARE(dm::dmDatos->sqlBase.HostName, cambia ? QStringLiteral("127.0.0.1") : QString());
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT login FROM usuarios WHERE clave = %1")
                                             .arg(rezConsts::iUsuarioActual)),
             QStringLiteral("ADMIN"));
    QCOMPARE(rezConsts::iUsuarioActual, cambia ? 41 : 1);
    QCOMPARE(principal->iUsuario, rezConsts::iUsuarioActual);
    QCOMPARE(rezConsts::sLoginUsuarioActual, QStringLiteral("ADMIN"));
    QCOMPARE(principal->sbUserName->text(), QStringLiteral("Usuario: ADMINISTRADOR"));
    QCoreApplication::sendPostedEvents();
    QVERIFY(principal->BuscaModulo<MainTouch::TfrmMainTouch>());
    if (cambia) {
      QVERIFY(ConexionGuardada(configIni) != conexionAntes);
      QCOMPARE(Avisos(), QStringList());
    } else {
      QCOMPARE(ConexionGuardada(configIni), conexionAntes);
      QVERIFY2(!Avisos().isEmpty() && Avisos().constLast().startsWith(QStringLiteral("Base de datos: ")),
               qPrintable(Avisos().join(QLatin1Char('|'))));
    }

    principal.reset();
    Programa::Termina();
  }
  // The database switched to is made ready as at start-up, before its login: an older schema
  // is upgraded; a newer one, or one whose upgrade fails, is refused with start-up's message
  // and left as it was, and the program stays on the former database with its user.
  void cambioDeBaseVerificaSuEsquema_data()
  {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("cambia");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("anterior") << QStringLiteral("anterior") << true << QString();
    QTest::newRow("más nueva") << QStringLiteral("nueva") << false
                               << QStringLiteral("La base de datos es de una versión más reciente del sistema");
    QTest::newRow("actualización fallida") << QStringLiteral("fallida") << false
                                           << QStringLiteral("No se pudo actualizar la base de datos a la versión");
  }
  void cambioDeBaseVerificaSuEsquema()
  {
    QFETCH(QString, caso);
    QFETCH(bool, cambia);
    QFETCH(QString, mensaje);
    testenv::ServidorFirebird servidor(QStringLiteral("clave-esquema"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    {
      testenv::ProgramFolder otra(QStringLiteral("demo"));
      if (caso != QLatin1String("nueva"))
        testenv::PonBaseAnterior(otra);
      QVERIFY(servidor.PonBase(otra.ventas()));
    }
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));   // the program's folder from here on
    const auto versionServidor = [&] {
      db::TZConnection c;
      servidor.Asigna(c, servidor.Base());
      c.Connect();
      return EsquemaBase::VersionBase(c);
    };
    if (caso == QLatin1String("nueva")) {
      db::TZConnection c;
      servidor.Asigna(c, servidor.Base());
      c.Connect();
      db::TSql(c, QStringLiteral("UPDATE versionesquema SET version = :v"))
          .p(QStringLiteral("v"), EsquemaBase::kVersionEsquema + 1)
          .Ejecuta();
    }
    const int versionAntes = versionServidor();
    if (caso == QLatin1String("fallida"))
      EsquemaBase::AsignaGanchoPaso([](const QString& paso) {
        if (paso == QLatin1String("folios"))
          throw db::EZDatabaseError(QStringLiteral("falla inyectada"));
      });
    const QString configIni = carpeta.file(QStringLiteral("config.ini"));
    const QStringList conexionAntes = ConexionGuardada(configIni);
    auto principal = ProgramaIniciado();
    QVERIFY(principal);
    DialogTester::clear();

    LlenaBaseRemota(QStringLiteral("127.0.0.1/%1").arg(servidor.Puerto()), servidor.Clave(), servidor.Base());
    if (cambia) {
      RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
      DialogTester::queueModalResult(QDialog::Rejected);   // no opening cash typed
    }
    principal->mnuBaseDatos->trigger();
    EsquemaBase::AsignaGanchoPaso({});
    QCOMPARE(DialogTester::pendingModals(), 0);

    QVERIFY(dm::dmDatos->sqlBase.Connected());
    if (cambia) {
      QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));
      QCOMPARE(EsquemaBase::VersionBase(dm::dmDatos->sqlBase), EsquemaBase::kVersionEsquema);
      QCOMPARE(Avisos(), QStringList());
    } else {
      // Refused before its login; the former database and user go on, the new one untouched.
      for (const ui::DialogRecord& r : DialogTester::records())
        QVERIFY2(r.objectName != QLatin1String("frmAcceso"), "login asked on a refused database");
      const QStringList avisos = Avisos();
      QVERIFY2(avisos.size() == 2 && avisos.at(0).contains(mensaje) &&
                   avisos.at(1).startsWith(QStringLiteral("Base de datos: No se cambió")),
               qPrintable(avisos.join(QLatin1Char('|'))));
      QVERIFY(dm::dmDatos->sqlBase.HostName.isEmpty());
      QCOMPARE(ConexionGuardada(configIni), conexionAntes);
      QCOMPARE(rezConsts::iUsuarioActual, 1);
      QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT login FROM usuarios WHERE clave = 1")),
               QStringLiteral("ADMIN"));
      principal.reset();
      Programa::Termina();
      QCOMPARE(versionServidor(), versionAntes);
      return;
    }
    principal.reset();
    Programa::Termina();
  }

  // A register on a server switched to this machine's database: a damaged file there is
  // refused before it is opened, with start-up's message, and the server's database goes on.
  void cambioABaseLocalDanada()
  {
    testenv::ServidorFirebird servidor(QStringLiteral("clave-danada"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    QVERIFY(servidor.PonBase(carpeta.ventas()));
    const QString configIni = carpeta.file(QStringLiteral("config.ini"));
    servidor.EscribeConexion(configIni, servidor.Base());
    QByteArray danada;
    {
      QFile f(carpeta.ventas());
      QVERIFY(f.open(QIODevice::ReadWrite));
      f.resize(f.size() / 2);   // a file cut short
      f.seek(0);
      danada = f.readAll();
    }
    const QStringList conexionAntes = ConexionGuardada(configIni);
    auto principal = ProgramaIniciado();
    QVERIFY(principal);
    QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));
    DialogTester::clear();

    LlenaBaseRemota(QString(), QStringLiteral("masterkey"), carpeta.ventas());
    principal->mnuBaseDatos->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    for (const ui::DialogRecord& r : DialogTester::records())
      QVERIFY2(r.objectName != QLatin1String("frmAcceso"), "login asked on a refused database");
    const QStringList avisos = Avisos();
    QVERIFY2(avisos.size() == 2 && avisos.at(0).startsWith(QStringLiteral("Error: La base de datos ")) &&
                 avisos.at(0).contains(QStringLiteral("está dañada")) &&
                 avisos.at(1).startsWith(QStringLiteral("Base de datos: No se cambió")),
             qPrintable(avisos.join(QLatin1Char('|'))));
    QVERIFY(dm::dmDatos->sqlBase.Connected());
    QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));
    QCOMPARE(ConexionGuardada(configIni), conexionAntes);
    QCOMPARE(rezConsts::iUsuarioActual, 1);
    principal.reset();
    Programa::Termina();
    QFile f(carpeta.ventas());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == danada);   // never opened, so never written
  }

  // What the program keeps from its database is read again from the one switched to, as
  // start-up reads it: the cash-withdrawal watcher's opening cash and running estimate,
  // whether log lines are also stored (config.Logging), and the worker threads' connections.
  void cambioDeBaseLeeDeNuevoLoQueGuarda()
  {
    testenv::ServidorFirebird servidor(QStringLiteral("clave-estado"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    QVERIFY(servidor.PonBase(carpeta.ventas()));
    const auto apertura = [](db::TZConnection& c, const char* importe, const char* logging) {
      c.ExecuteDirect(QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, fechahora, usuario, importe, caja, tipo) "
                                     "VALUES (CURRENT_DATE, '00:00:00', CURRENT_DATE, 1, %1, 1, 'I')")
                          .arg(QLatin1String(importe)));
      c.ExecuteDirect(QStringLiteral("UPDATE config SET logging = '%1'").arg(QLatin1String(logging)));
    };
    {
      db::TZConnection c;
      servidor.Asigna(c, servidor.Base());
      c.Connect();
      apertura(c, "250", "S");
    }
    apertura(*carpeta.connect(), "100", "N");
    ini::TIniFile(carpeta.file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    rezConsts::bLoggingActivo = false;
    auto principal = ProgramaIniciado();
    QVERIFY(principal);
    QVERIFY(RetirosCls::RetiroControl);
    QCOMPARE(RetirosCls::RetiroControl->EfectivoInicialTurno(), money::Currency(100));
    RetirosCls::RetiroControl->AddImporteVenta(money::Currency(40));   // a sale on the former database
    // A worker thread (a print, say) holds a pooled connection while the database changes.
    FixedConnPool::TConnectionRef prestada = rezConsts::PoolConexiones->GetConnection();
    DialogTester::clear();

    LlenaBaseRemota(QStringLiteral("127.0.0.1/%1").arg(servidor.Puerto()), servidor.Clave(), servidor.Base());
    RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
    principal->mnuBaseDatos->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(Avisos(), QStringList());
    QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));

    QVERIFY(RetirosCls::RetiroControl);
    QCOMPARE(RetirosCls::RetiroControl->EfectivoInicialTurno(), money::Currency(250));
    QCOMPARE(RetirosCls::RetiroControl->Venta(), money::Currency());
    QVERIFY(!RetirosCls::RetiroControl->CalculoPendiente());
    // Once given back, it is not lent again: the workers read the new database.
    prestada = FixedConnPool::TConnectionRef();
    for (int i = 0; i < 2; ++i) {
      FixedConnPool::TConnectionRef c = rezConsts::PoolConexiones->GetConnection();
      QCOMPARE(c->Connection()->HostName, QStringLiteral("127.0.0.1"));
      QCOMPARE(Valor(*c->Connection(), QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")),
               QFileInfo(servidor.Base()).canonicalFilePath());
    }
    const bool logging = rezConsts::bLoggingActivo;
    rezConsts::bLoggingActivo = false;
    QVERIFY(logging);

    principal.reset();
    Programa::Termina();
  }

  // The product pictures follow the database switched to, as start-up sets them: its switch
  // on opens the picture database, which start-up skipped, the former one having them off.
  void cambioDeBaseAbreSusImagenes()
  {
    testenv::ServidorFirebird servidor(QStringLiteral("clave-imagenes"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    QVERIFY(servidor.PonBase(carpeta.ventas()));
    {
      db::TZConnection c;
      servidor.Asigna(c, servidor.Base());
      c.Connect();
      c.ExecuteDirect(QStringLiteral("UPDATE config SET EnableProductImages = '1'"));
    }
    carpeta.connect()->ExecuteDirect(QStringLiteral("UPDATE config SET EnableProductImages = '0'"));
    auto principal = ProgramaIniciado();
    QVERIFY(principal);
    QVERIFY(!rezConsts::bImagenesProductos);
    QVERIFY(!dmImagesPromo::dmImages || !dmImagesPromo::dmImages->sqlBase.Connected());
    DialogTester::clear();

    LlenaBaseRemota(QStringLiteral("127.0.0.1/%1").arg(servidor.Puerto()), servidor.Clave(), servidor.Base());
    RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
    DialogTester::queueModalResult(QDialog::Rejected);   // no opening cash typed
    principal->mnuBaseDatos->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(Avisos(), QStringList());
    QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));

    QVERIFY(rezConsts::bImagenesProductos);
    QVERIFY(dmImagesPromo::dmImages);
    QVERIFY(dmImagesPromo::dmImages->sqlBase.Connected());

    principal.reset();
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(tst_cajaNueva)
#include "tst_cajaNueva.moc"
