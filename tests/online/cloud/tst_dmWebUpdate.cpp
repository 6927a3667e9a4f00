// The update road as the program runs it against the loopback cloud fake: the silent
// start-up check and the menu command with their messages, an accepted release going through
// token, download into a new GUID folder, password, and the hand-over to the approved
// installer command (the password on its input, the program's end after it); every failure
// leaving the program running, no file and the status bar clear; the slow link that keeps
// moving and the one that stalls; and the dialogs keeping their positions.
#include "support/TestEnv.h"

#include "core/Modulos.h"
#include "core/rezConsts.h"
#include "fakes/CatalogoNubeFake.h"
#include "online/cloud/ApiRestUpdate.h"
#include "online/cloud/InstaladorActualizacion.h"
#include "online/cloud/ProgressUpdate.h"
#include "online/RegistroOnline.h"
#include "online/cloud/UpdateInformation.h"
#include "online/cloud/Updates.h"
#include "online/cloud/dmWebUpdate.h"
#include "online/cloud/mxWebUpdate.h"
#include "platform/crypto/Sha256.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Lanzador.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUuid>

using fakes::CatalogoNubeFake;
using fakes::GuionNube;
using dmWebUpdate::TdmUpdate;

namespace {

const QString kSinArchivo = QStringLiteral("No se encontró el archivo de actualización en internet!");
const QString kSinActualizaciones = QStringLiteral("No hay actualizaciones disponibles!");

GuionNube Json(const QJsonObject& respuesta) {
  GuionNube g;
  g.cuerpo = QJsonDocument(QJsonObject{{QStringLiteral("response"), respuesta}}).toJson(QJsonDocument::Compact);
  return g;
}

GuionNube Info(const QString& version, const QString& size, const QString& sha) {
  const QJsonObject update{{QStringLiteral("clientFileName"), QString()}, {QStringLiteral("runParameters"), QString()},
                           {QStringLiteral("size"), size}, {QStringLiteral("updateURL"), QStringLiteral("servidor/descargas/setup.deb")},
                           {QStringLiteral("sha256"), sha}};
  const QJsonObject product{{QStringLiteral("author"), QStringLiteral("Tolvar")}, {QStringLiteral("email"), QStringLiteral("soporte@tolvar.invalid")},
                            {QStringLiteral("productName"), QStringLiteral("Tolvar PDV")}, {QStringLiteral("version"), version}};
  return Json({{QStringLiteral("status"), 200},
               {QStringLiteral("result"),
                QJsonObject{{QStringLiteral("updateinfo"),
                             QJsonObject{{QStringLiteral("whatsNew"), QJsonObject{{QStringLiteral("count"), 1}, {QStringLiteral("items"), QJsonArray{QStringLiteral("Nuevo")}}}},
                                         {QStringLiteral("product"), product},
                                         {QStringLiteral("update"), update}}}}}});
}

// The shell as a menu command sees it; the update command needs nothing of it.
class Anfitrion : public Modulos::IAnfitrion {
public:
  QWidget* VentanaPrincipal() override { return nullptr; }
  bool VerificaRequisitosVenta() override { return true; }

protected:
  QWidget* BuscaAlojada(const std::function<bool(QWidget*)>&) const override { return nullptr; }
  void ActivaAlojada(QWidget*) override {}
  QWidget* Aloja(const std::function<QWidget*(QWidget*)>&, const std::function<void(QWidget*)>&, bool) override {
    return nullptr;
  }
};

QStringList Textos() {
  QStringList t;
  for (const ui::DialogRecord& r : ui::DialogTester::records())
    t << r.text;
  return t;
}

} // namespace

class TestDmWebUpdate : public QObject {
  Q_OBJECT

  QTemporaryDir temporal_;   // the system temporary folder of this run
  std::unique_ptr<QTemporaryDir> carpeta_;
  std::unique_ptr<CatalogoNubeFake> nube_;
  std::unique_ptr<TdmUpdate> modulo_;
  std::unique_ptr<QWidget> barra_;
  QLabel* etiqueta_ = nullptr;
  QProgressBar* pb_ = nullptr;
  QList<int> avances_;
  os::RecordingLanzador lanzador_;
  std::unique_ptr<os::LanzadorOverride> usaLanzador_;
  int terminos_ = 0;
  int iniciadosAlTerminar_ = -1;
  const QByteArray cuerpo_ = QByteArray(1024, 'r');

  QString sha(const QByteArray& datos) const { return QString::fromLatin1(crypto::sha256(datos).toHex()); }
  QStringList carpetasTemporales() const { return QDir(temporal_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
  void sirveArchivo(const GuionNube& g) { nube_->setGuion(ApiRest::Constantes::NombreArchivo(), g); }
  GuionNube archivo() const {
    GuionNube g;
    g.cuerpo = cuerpo_;
    g.tipo = "application/octet-stream";
    return g;
  }
  void barraLimpia() {
    QVERIFY(!etiqueta_->isVisible());
    QVERIFY(!pb_->isVisible());
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(temporal_.isValid());
    qputenv("TMPDIR", temporal_.path().toLocal8Bit());
    QCOMPARE(QDir::cleanPath(QDir::tempPath()), QDir::cleanPath(temporal_.path()));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0.0"));
  }

  void init() {
    carpeta_ = std::make_unique<QTemporaryDir>(temporal_.filePath(QStringLiteral("programa-XXXXXX")));
    os::setProgramFolder(carpeta_->path());
    nube_ = std::make_unique<CatalogoNubeFake>();
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteString(QStringLiteral("Servicios"), QStringLiteral("UrlNube"), nube_->url());
    ini.WriteString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QStringLiteral("/opt/tolvar/instala --revisa"));
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QStringLiteral("1024"), sha(cuerpo_)));
    sirveArchivo(archivo());
    nube_->setGuion(ApiRest::Constantes::NombrePassword(),
                    Json({{QStringLiteral("status"), 200}, {QStringLiteral("result"), QJsonObject{{QStringLiteral("password"), QStringLiteral("s3cr3t")}}}}));
    rezConsts::bEnabledUpdates = true;
    rezConsts::sUrlUpdates = QStringLiteral("https://actualizaciones.invalid/");

    barra_ = std::make_unique<QWidget>();
    etiqueta_ = new QLabel(barra_.get());
    pb_ = new QProgressBar(barra_.get());
    etiqueta_->hide();
    pb_->hide();
    barra_->show();
    avances_.clear();
    lanzador_.Iniciados.clear();
    lanzador_.Acepta = true;
    usaLanzador_ = std::make_unique<os::LanzadorOverride>(&lanzador_);
    terminos_ = 0;
    iniciadosAlTerminar_ = -1;

    modulo_ = std::make_unique<TdmUpdate>();
    dmWebUpdate::dmUpdate = modulo_.get();
    modulo_->BarraEstado = {[this](int p) { avances_ << p; pb_->setValue(p); },
                            [this](const QString& m) { etiqueta_->setText(m); },
                            [this](bool v) { etiqueta_->setVisible(v); },
                            [this](bool v) { pb_->setVisible(v); },
                            [this](bool a) { pb_->setRange(0, a ? 0 : 100); }};
    modulo_->HayConexion = [] { return true; };
    // What the start-up check sets before any menu command.
    modulo_->mxWebUpdate->ProductInfo.SetProtocolo(mxWebUpdate::pHTTPS);
    modulo_->mxWebUpdate->ProductInfo.SetURL(nube_->url());
    modulo_->TerminaAplicacion = [this] { ++terminos_; iniciadosAlTerminar_ = int(lanzador_.Iniciados.size()); };
    ui::DialogTester::setEnabled(true);
    ui::DialogTester::clear();
  }

  void cleanup() {
    if (modulo_)
      modulo_->EsperaFin();
    modulo_.reset();
    usaLanzador_.reset();
    barra_.reset();
    nube_.reset();
    carpeta_.reset();
    for (const QString& c : carpetasTemporales())
      QDir(temporal_.filePath(c)).removeRecursively();
    ui::DialogTester::clear();
  }

  // Start-up with nothing newer: no message at all; the menu then says so.
  void sinActualizacion() {
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.1"), QString(), QString()));
    dmWebUpdate::VerificaActualizacionInicial();
    modulo_->EsperaFin();
    QCOMPARE(modulo_->mxWebUpdate->ProductInfo.URL(), nube_->url());
    QCOMPARE(nube_->peticiones(ApiRest::Constantes::NombreInfo()).size(), 1);
    QCOMPARE(Textos(), QStringList());
    barraLimpia();
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(Textos(), QStringList{kSinActualizaciones});
    QCOMPARE(ui::DialogTester::last().dlgType, ui::mtError);
    barraLimpia();
  }

  // A failed exchange after a good one is reported as such, never as the earlier outcome.
  void fallaTrasRespuestaBuena() {
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.1"), QString(), QString()));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    GuionNube caida;
    caida.http = 502;
    caida.tipo = "text/html";
    caida.cuerpo = "<html>502</html>";
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), caida);
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(Textos(), (QStringList{kSinActualizaciones, kSinArchivo}));
    // At start-up the same failure says nothing.
    ui::DialogTester::clear();
    dmWebUpdate::VerificaActualizacionInicial();
    modulo_->EsperaFin();
    QCOMPARE(Textos(), QStringList());
    barraLimpia();
  }

  void direccionVacia() {
    modulo_->mxWebUpdate->ProductInfo.SetURL(QString());
    dmWebUpdate::ComprobarActualizaciones();
    QCOMPARE(ui::DialogTester::records().size(), 1);
    QCOMPARE(ui::DialogTester::last().text, QStringLiteral("La URL de actualizaciones no está configurada."));
    QCOMPARE(ui::DialogTester::last().caption, QStringLiteral("Error de URL"));
    QVERIFY(!modulo_->mxWebUpdate->Active());
    QVERIFY(nube_->peticiones().isEmpty());
    // The silent start-up check with no address of the service says nothing.
    ui::DialogTester::clear();
    rezConsts::bActualizacionAutomatica = true;
    modulo_->CheckForUpdates();
    QCOMPARE(Textos(), QStringList());
  }

  // The online subsystem registers the Ayuda command, which enables its menu item.
  void comandoDelMenu() {
    Modulos::TRegistro registro;
    RegistroOnline::Registra(registro);
    const Modulos::TComando* comando = registro.Busca(QStringLiteral("mnuCheckUpdates"));
    QVERIFY(comando);
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.1.0"), QString(), QString()));
    rezConsts::bActualizacionAutomatica = true;
    Anfitrion anfitrion;
    (*comando)(anfitrion);
    modulo_->EsperaFin();
    QVERIFY(!rezConsts::bActualizacionAutomatica);
    QCOMPARE(Textos(), QStringList{kSinActualizaciones});
  }

  void sinConexion() {
    modulo_->HayConexion = [] { return false; };
    dmWebUpdate::ComprobarActualizaciones();
    QCOMPARE(ui::DialogTester::last().text,
             QStringLiteral("No se ha detectado una conexión a Internet. No es posible verificar actualizaciones en este "
                            "momento.\r\nEl sistema seguirá funcionando normalmente."));
    QCOMPARE(ui::DialogTester::last().dlgType, ui::mtWarning);
    dmWebUpdate::VerificaActualizacionInicial();
    modulo_->EsperaFin();
    QVERIFY(nube_->peticiones().isEmpty());
  }

  // A till started offline and online later: the menu command asks the service over HTTPS at
  // the service's address, or at the one the settings window gave meanwhile, instead of
  // saying the address is not configured.
  void arranqueSinConexion_data() {
    QTest::addColumn<bool>("direccionDeAjustes");
    QTest::newRow("service address") << false;
    QTest::newRow("address from the settings window") << true;
  }
  void arranqueSinConexion() {
    QFETCH(bool, direccionDeAjustes);
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.1"), QString(), QString()));
    modulo_->mxWebUpdate->ProductInfo = mxWebUpdate::TmxProductInfo();
    modulo_->HayConexion = [] { return false; };
    dmWebUpdate::VerificaActualizacionInicial();
    if (direccionDeAjustes) {
      // The settings window puts the address as typed, without its scheme; the built-in
      // base address is then one nobody answers.
      modulo_->mxWebUpdate->ProductInfo.SetURL(QString(nube_->url()).remove(QStringLiteral("https://")));
      ini::TIniFile(rezConsts::ArchivoConfiguracion())
          .WriteString(QStringLiteral("Servicios"), QStringLiteral("UrlNube"), QStringLiteral("https://127.0.0.1:9/"));
    }
    modulo_->HayConexion = [] { return true; };
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(modulo_->mxWebUpdate->ProductInfo.URL(), nube_->url());
    QCOMPARE(nube_->peticiones(ApiRest::Constantes::NombreInfo()).size(), 1);
    QCOMPARE(Textos(), QStringList{kSinActualizaciones});
    barraLimpia();
  }

  // The menu command while an accepted update is downloading: the download keeps its status
  // bar and goes on to the installer; the user is told, and no second check offers the same
  // update again (accepting it would have done nothing).
  void comprobarDuranteDescarga() {
    GuionNube lento = archivo();
    lento.demoraMs = 1500;
    sirveArchivo(lento);
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    QTRY_COMPARE(nube_->peticiones(ApiRest::Constantes::NombreArchivo()).size(), 1);
    ui::DialogTester::clear();
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->mxWebUpdate->EsperaFin();
    QCOMPARE(Textos(), QStringList{QStringLiteral("Ya se está descargando una actualización.")});
    QCOMPARE(ui::DialogTester::last().dlgType, ui::mtInformation);
    QCOMPARE(nube_->peticiones(ApiRest::Constantes::NombreInfo()).size(), 1);
    QVERIFY(etiqueta_->isVisible());
    QCOMPARE(etiqueta_->text(), QStringLiteral("Descargando actualización: "));
    QVERIFY(pb_->isVisible());
    QCOMPARE(pb_->maximum(), 100);
    modulo_->EsperaFin();
    QCOMPARE(lanzador_.Iniciados.size(), 1);
    QCOMPARE(terminos_, 1);
  }

  // A service that encodes the installer when the client offers it: the download is the
  // installer all the same, neither refused for its announced length nor kept short.
  void actualizacionCodificada_data() {
    QTest::addColumn<bool>("corta");
    QTest::newRow("whole") << false;
    QTest::newRow("cut short") << true;
  }
  void actualizacionCodificada() {
    QFETCH(bool, corta);
    GuionNube g = archivo();
    g.codifica = true;
    g.corta = corta;
    sirveArchivo(g);
    const QStringList antes = carpetasTemporales();
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    if (corta) {
      QVERIFY(lanzador_.Iniciados.isEmpty());
      QCOMPARE(carpetasTemporales(), antes);
      return;
    }
    QCOMPARE(lanzador_.Iniciados.size(), 1);
    QCOMPARE(lanzador_.Iniciados.first().argumentos.value(2), sha(cuerpo_));
    QCOMPARE(Textos(), QStringList{QString()});
  }

  // Accepted: token, download into a new GUID folder, password, the approved command with
  // path, hash and the password on its input; the program ends after it started.
  void actualizacionAceptada() {
    GuionNube enDos = archivo();   // 512 bytes, then the other 512
    enDos.pasoMs = 200;
    enDos.piezas = 2;
    sirveArchivo(enDos);
    ui::DialogTester::queueModalResult([](QDialog& d) {
      auto* dlg = qobject_cast<Updates::TfrmUpdates*>(&d);
      if (!dlg)
        return int(QDialog::Rejected);
      if (dlg->lbl_WebVersion->text() != QLatin1String("4.2") || dlg->lbl_YourVersion->text() != QLatin1String("4.1.0.0"))
        return int(QDialog::Rejected);
      return int(QDialog::Accepted);
    });
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(Textos(), QStringList{QString()});   // only the update dialog
    const auto n = CatalogoNubeFake::nombres();
    QStringList orden;
    for (const auto& p : nube_->peticiones())
      orden << p.nombre();
    QCOMPARE(orden, (QStringList{ApiRest::Constantes::NombreInfo(), n.Token, ApiRest::Constantes::NombreArchivo(),
                                 ApiRest::Constantes::NombrePassword()}));
    const auto descarga = nube_->peticiones(ApiRest::Constantes::NombreArchivo()).first();
    QCOMPARE(descarga.autorizacion, QStringLiteral("Bearer TOKEN-1"));
    QCOMPARE(descarga.param().value(QLatin1String("filename")).toString(), QStringLiteral("setup.deb"));
    QCOMPARE(nube_->peticiones(ApiRest::Constantes::NombrePassword()).first().autorizacion, QStringLiteral("Bearer TOKEN-1"));

    QCOMPARE(lanzador_.Iniciados.size(), 1);
    const auto inicio = lanzador_.Iniciados.first();
    QCOMPARE(inicio.programa, QStringLiteral("/opt/tolvar/instala"));
    QCOMPARE(inicio.argumentos.size(), 3);
    QCOMPARE(inicio.argumentos[0], QStringLiteral("--revisa"));
    const QString ruta = inicio.argumentos[1];
    QCOMPARE(inicio.argumentos[2], sha(cuerpo_));
    QCOMPARE(inicio.entrada, QByteArray("s3cr3t\n"));
    QVERIFY(!inicio.argumentos.join(QLatin1Char(' ')).contains(QLatin1String("s3cr3t")));
    const QFileInfo archivo(ruta);
    QCOMPARE(QDir::cleanPath(archivo.dir().absolutePath()).section(QLatin1Char('/'), 0, -2), QDir::cleanPath(temporal_.path()));
    QVERIFY(!QUuid::fromString(archivo.dir().dirName()).isNull());
    QVERIFY(archivo.fileName().endsWith(QLatin1String(".deb")));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), cuerpo_);
    QCOMPARE(terminos_, 1);
    QCOMPARE(iniciadosAlTerminar_, 1);
    QCOMPARE(avances_, (QList<int>{0, 50, 100}));
    barraLimpia();
  }

  // With the system's launcher: a real script as the approved command reads the password on
  // its input; its command line holds only the path and the hash.
  void comandoReal() {
    usaLanzador_.reset();
    const QString script = carpeta_->filePath(QStringLiteral("instala.sh"));
    const QString salida = carpeta_->filePath(QStringLiteral("instalado.txt"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("read clave\nout=\"$1\"; shift\n"
            "printf '%s|%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" \"$clave\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    f.close();
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QStringLiteral("sh \"%1\" \"%2\"").arg(script, salida));
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(terminos_, 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(salida), 10000);
    QFile r(salida);
    QVERIFY(r.open(QIODevice::ReadOnly));
    const QStringList campos = QString::fromUtf8(r.readAll()).trimmed().split(QLatin1Char('|'));
    QCOMPARE(campos.size(), 4);
    QCOMPARE(campos[0], QStringLiteral("2"));   // after the command's own argument: path and hash
    QVERIFY(QFile::exists(campos[1]));
    QCOMPARE(campos[2], sha(cuerpo_));
    QCOMPARE(campos[3], QStringLiteral("s3cr3t"));
  }

  // No approved command: the file stays where the user is told, the program goes on.
  void sinComandoAprobado() {
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QString());
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QVERIFY(lanzador_.Iniciados.isEmpty());
    QCOMPARE(terminos_, 0);
    const QString texto = ui::DialogTester::last().text;
    const QString antes = QStringLiteral("La actualización se descargó en ");
    const QString despues = QStringLiteral("; pida al administrador que la instale.");
    QVERIFY2(texto.startsWith(antes) && texto.endsWith(despues), qPrintable(texto));
    const QString ruta = texto.mid(antes.size()).chopped(despues.size());
    QVERIFY2(QFile::exists(ruta), qPrintable(ruta));
    barraLimpia();
  }

  // Every way the chain fails leaves the program running, no file and the status bar clear,
  // and says why.
  void fallas_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("token refused") << "token" << ApiRest::Constantes::TokenRechazado();
    QTest::newRow("size differs from the announced one") << "size" << kSinArchivo;
    QTest::newRow("connection dropped mid-file") << "corta" << kSinArchivo;
    QTest::newRow("no Content-Length") << "sinLargo" << kSinArchivo;
    QTest::newRow("hash mismatch") << "sha" << kSinArchivo;
    QTest::newRow("HTTP 500") << "500" << kSinArchivo;
    QTest::newRow("password refused") << "password" << kSinArchivo;
    // The password goes to the installer's input as one line: one holding a line break would
    // answer the installer's later questions with what follows it.
    QTest::newRow("password with a line break") << "passwordSalto" << kSinArchivo;
    QTest::newRow("password with a control character") << "passwordControl" << kSinArchivo;
    QTest::newRow("launcher fails to start") << "lanzador" << QStringLiteral("No se pudo ejecutar la aplicación");
    // A disk that refuses the file is told as such, not as a file missing on the service.
    QTest::newRow("temporary folder that cannot be written") << "disco"
                                                             << QStringLiteral("No se pudo guardar la actualización en este equipo.\r\n");
    // Without a size or hash announced, the body alone must still be a file.
    QTest::newRow("the service's refusal in place of the file") << "rechazoJson" << kSinArchivo;
    QTest::newRow("an empty body in place of the file") << "vacio" << kSinArchivo;
  }
  void fallas() {
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    GuionNube g = archivo();
    if (caso == QLatin1String("token"))
      nube_->setEstadoToken(403);
    else if (caso == QLatin1String("size"))
      nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QStringLiteral("1000"), QString()));
    else if (caso == QLatin1String("sha"))
      nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QStringLiteral("1024"), sha("otro")));
    else if (caso == QLatin1String("corta"))
      g.corta = true;
    else if (caso == QLatin1String("sinLargo"))
      g.sinLargo = true;
    else if (caso == QLatin1String("500"))
      g.http = 500;
    else if (caso == QLatin1String("password"))
      nube_->setGuion(ApiRest::Constantes::NombrePassword(), Json({{QStringLiteral("status"), 401}}));
    else if (caso == QLatin1String("passwordSalto") || caso == QLatin1String("passwordControl"))
      nube_->setGuion(ApiRest::Constantes::NombrePassword(),
                      Json({{QStringLiteral("status"), 200},
                            {QStringLiteral("result"),
                             QJsonObject{{QStringLiteral("password"), caso == QLatin1String("passwordSalto")
                                                                          ? QStringLiteral("s3cr3t\ny\n")
                                                                          : QStringLiteral("s3cr3t\x04")}}}}));
    else if (caso == QLatin1String("lanzador"))
      lanzador_.Acepta = false;
    if (caso == QLatin1String("rechazoJson") || caso == QLatin1String("vacio")) {
      nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QString(), QString()));
      g.cuerpo = caso == QLatin1String("vacio")
                     ? QByteArray()
                     : QByteArray(" {\"response\":{\"status\":401,\"result\":\"Token no v\u00e1lido\"}}\r\n");
    }
    sirveArchivo(g);
    const QStringList antes = carpetasTemporales();
    if (caso == QLatin1String("disco"))
      qputenv("TMPDIR", "/proc");   // no folder can be made there, not even by root
    const auto temporal = qScopeGuard([this] { qputenv("TMPDIR", temporal_.path().toLocal8Bit()); });
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QVERIFY(!modulo_->CadenaActiva());
    QCOMPARE(terminos_, 0);
    if (caso == QLatin1String("disco")) {
      const QString texto = ui::DialogTester::last().text;
      QVERIFY2(texto.startsWith(mensaje) && texto.contains(QLatin1String("/proc/")), qPrintable(texto));
    } else {
      QCOMPARE(ui::DialogTester::last().text, mensaje);
    }
    if (caso == QLatin1String("token")) {
      QCOMPARE(ui::DialogTester::last().caption, ApiRest::Constantes::TituloTokenRechazado());
      QCOMPARE(mensaje.count(QLatin1String("\r\n")), 2);
    }
    QCOMPARE(carpetasTemporales(), antes);
    QVERIFY(dmWebUpdate::sRutaInstalador.isEmpty());
    if (caso != QLatin1String("lanzador"))
      QVERIFY(lanzador_.Iniciados.isEmpty());
    barraLimpia();
  }

  void cancelado() {
    ui::DialogTester::queueModalResult(int(QDialog::Rejected));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QVERIFY(!modulo_->CadenaActiva());
    QVERIFY(!modulo_->mxWebUpdate->Active());
    QCOMPARE(nube_->peticiones().size(), 1);
    QCOMPARE(Textos(), QStringList{QString()});
    QVERIFY(lanzador_.Iniciados.isEmpty());
    barraLimpia();
  }

  // A second accepted dialog while a chain runs starts nothing.
  void unaCadena() {
    GuionNube lento = archivo();
    lento.demoraMs = 1500;
    sirveArchivo(lento);
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    QTRY_VERIFY(modulo_->CadenaActiva());
    QTRY_VERIFY(!modulo_->mxWebUpdate->Active());
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(nube_->peticiones(CatalogoNubeFake::nombres().Token).size(), 1);
    QCOMPARE(lanzador_.Iniciados.size(), 1);
    QCOMPARE(terminos_, 1);
  }

  // The program ending while the installer still comes (the module goes last at the end):
  // the download is broken off at once, nothing more is asked or started, no message, no file.
  void terminaDuranteDescarga() {
    GuionNube g = archivo();
    g.pasoMs = 500;
    g.piezas = 40;   // 20 s in all
    sirveArchivo(g);
    const QStringList antes = carpetasTemporales();
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    QTRY_COMPARE(nube_->peticiones(ApiRest::Constantes::NombreArchivo()).size(), 1);
    QTRY_VERIFY(!avances_.isEmpty() && avances_.last() > 0);
    QElapsedTimer reloj;
    reloj.start();
    modulo_.reset();
    QVERIFY2(reloj.elapsed() < 3000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY(!dmWebUpdate::dmUpdate);
    QCOMPARE(Textos(), QStringList{QString()});   // the update dialog only
    QCOMPARE(nube_->peticiones(ApiRest::Constantes::NombrePassword()).size(), 0);
    QCOMPARE(lanzador_.Iniciados.size(), 0);
    QCOMPARE(terminos_, 0);
    QCOMPARE(carpetasTemporales(), antes);
    QVERIFY(dmWebUpdate::sRutaInstalador.isEmpty());
  }

  // The program ending while the update information is still awaited: the check is broken
  // off and neither the update dialog nor any message comes up on the way out.
  void terminaDuranteConsulta_data() {
    QTest::addColumn<QString>("version");
    QTest::newRow("a newer release") << "4.2";
    QTest::newRow("nothing newer") << "4.1";
  }
  void terminaDuranteConsulta() {
    QFETCH(QString, version);
    GuionNube g = Info(version, QStringLiteral("1024"), sha(cuerpo_));
    g.demoraMs = 5000;
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), g);
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    QTRY_COMPARE(nube_->peticiones(ApiRest::Constantes::NombreInfo()).size(), 1);
    QElapsedTimer reloj;
    reloj.start();
    modulo_.reset();
    QVERIFY2(reloj.elapsed() < 3000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(Textos(), QStringList());
    QCOMPARE(nube_->peticiones(CatalogoNubeFake::nombres().Token).size(), 0);
    QCOMPARE(lanzador_.Iniciados.size(), 0);
    QCOMPARE(terminos_, 0);
    ui::DialogTester::clear();
  }

  // Within its overall limit the download waits on progress: a slow link that keeps moving
  // arrives whole, one that stalls fails and says why.
  void enlaceLento_data() {
    QTest::addColumn<bool>("estanca");
    QTest::newRow("slices 2 s apart for 40 s arrive whole") << false;
    QTest::newRow("16 s without a byte fails as a dropped connection") << true;
  }
  void enlaceLento() {
    QFETCH(bool, estanca);
    GuionNube g = archivo();
    if (estanca) {
      g.corta = true;
      g.cortaTrasMs = 16000;
    } else {
      g.pasoMs = 2000;
      g.piezas = 20;
    }
    sirveArchivo(g);
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(lanzador_.Iniciados.size(), estanca ? 0 : 1);
    QCOMPARE(terminos_, estanca ? 0 : 1);
    if (estanca)
      QCOMPARE(ui::DialogTester::last().text,
               kSinArchivo + QStringLiteral("\r\n") + nube_->url() + QStringLiteral(": el servicio no envió nada en 15 segundos"));
    barraLimpia();
  }

  // A service that keeps sending a byte now and then is given up on at the overall limit:
  // the update information as any failed exchange of the menu command, the installer with
  // the reason and no file left. The program goes on and a later check works.
  void sinFin_data() {
    QTest::addColumn<bool>("informacion");
    QTest::newRow("update information") << true;
    QTest::newRow("installer download") << false;
  }
  void sinFin() {
    QFETCH(bool, informacion);
    ApiRest::Transporte::setLimiteConsulta(1500);
    ApiRest::Transporte::setLimiteDescarga(1500);
    const auto restaura = qScopeGuard([] {
      ApiRest::Transporte::setLimiteConsulta(ApiRest::Transporte::kLimiteConsultaMs);
      ApiRest::Transporte::setLimiteDescarga(ApiRest::Transporte::kLimiteDescargaMs);
    });
    GuionNube goteo = informacion ? Info(QStringLiteral("4.2"), QStringLiteral("1024"), sha(cuerpo_)) : archivo();
    goteo.pasoMs = 400;
    goteo.piezas = 15;   // 6 s in all, a piece every 0.4 s
    if (informacion)
      nube_->setGuion(ApiRest::Constantes::NombreInfo(), goteo);
    else
      sirveArchivo(goteo);
    const QStringList antes = carpetasTemporales();
    QElapsedTimer reloj;
    reloj.start();
    if (!informacion)
      ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY(!modulo_->mxWebUpdate->Active());
    QVERIFY(!modulo_->CadenaActiva());
    QCOMPARE(lanzador_.Iniciados.size(), 0);
    QCOMPARE(terminos_, 0);
    if (informacion)
      QCOMPARE(Textos(), QStringList{kSinArchivo});
    else
      QCOMPARE(Textos(), (QStringList{QString(), kSinArchivo + QStringLiteral("\r\n") + nube_->url() +
                                                     QStringLiteral(": el servicio no terminó de responder en 2 segundos")}));
    QCOMPARE(carpetasTemporales(), antes);
    QVERIFY(dmWebUpdate::sRutaInstalador.isEmpty());
    barraLimpia();

    // The next check runs to its end.
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QStringLiteral("1024"), sha(cuerpo_)));
    sirveArchivo(archivo());
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(lanzador_.Iniciados.size(), 1);
    QCOMPARE(terminos_, 1);
  }

  // An installer body that cannot be the announced file (no length, or a length beyond the
  // announced size) is broken off at its first bytes instead of filling the disk until the
  // overall limit: the chain fails at once, says so and leaves no file.
  // The same holds for a size beyond any release, even when the update information
  // announces it too: the disk of the till is not filled on the service's word.
  void cuerpoSinMedida_data() {
    QTest::addColumn<bool>("sinLargo");
    QTest::addColumn<QString>("size");   // announced by the update information
    QTest::addColumn<qint64>("largo");   // announced by the reply (-1: the body's)
    QTest::newRow("no length, 4 MB over 8 s") << true << QStringLiteral("1024") << qint64(-1);
    QTest::newRow("4 MB announced against 1024, over 8 s") << false << QStringLiteral("1024") << qint64(-1);
    const qint64 enorme = InstaladorActualizacion::kMaximoInstalador + 1;
    QTest::newRow("beyond any release, announced by both") << false << QString::number(enorme) << enorme;
  }
  void cuerpoSinMedida() {
    QFETCH(bool, sinLargo);
    QFETCH(QString, size);
    QFETCH(qint64, largo);
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), size, QString()));
    GuionNube g = archivo();
    g.cuerpo = QByteArray(4 * 1024 * 1024, 'x');
    g.sinLargo = sinLargo;
    g.largo = largo;
    g.pasoMs = 500;
    g.piezas = 16;
    sirveArchivo(g);
    const QStringList antes = carpetasTemporales();
    ui::DialogTester::queueModalResult(int(QDialog::Accepted));
    dmWebUpdate::ComprobarActualizaciones();
    QTRY_VERIFY(modulo_->CadenaActiva());
    QElapsedTimer reloj;
    reloj.start();
    modulo_->EsperaFin();
    QVERIFY2(reloj.elapsed() < 4000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(ui::DialogTester::last().text, kSinArchivo);
    QCOMPARE(lanzador_.Iniciados.size(), 0);
    QCOMPARE(terminos_, 0);
    QCOMPARE(carpetasTemporales(), antes);
    barraLimpia();
  }

  // 512 of an announced 1024 is 50; without a length nothing is reported.
  void avance_data() {
    QTest::addColumn<QList<qint64>>("recibidos");
    QTest::addColumn<qint64>("anunciado");
    QTest::addColumn<QList<int>>("porcentajes");
    QTest::newRow("half") << QList<qint64>{512} << qint64(1024) << QList<int>{50};
    QTest::newRow("no length") << QList<qint64>{512, 1024} << qint64(-1) << QList<int>{};
    QTest::newRow("length 0") << QList<qint64>{0} << qint64(0) << QList<int>{};
    QTest::newRow("rounded, repeats once") << QList<qint64>{1, 2, 2, 3} << qint64(3) << QList<int>{33, 67, 100};
  }
  void avance() {
    QFETCH(QList<qint64>, recibidos);
    QFETCH(qint64, anunciado);
    QFETCH(QList<int>, porcentajes);
    ApiRest::Update::TManagerUpdate m;
    QList<int> vistos;
    m.OnProgressEvent = [&](int p) { vistos << p; };
    for (qint64 r : recibidos)
      m.HTTPOnWork(r, anunciado);
    QVERIFY(vistos.isEmpty());   // queued to the main thread, not called by the download
    QCoreApplication::processEvents();
    QCOMPARE(vistos, porcentajes);
  }

  // The offscreen dialogs keep their positions in config.ini.
  void posiciones_data() {
    QTest::addColumn<QString>("dialogo");
    QTest::addColumn<QString>("seccion");
    QTest::newRow("update") << "updates" << "Updates";
    QTest::newRow("what's new") << "info" << "UpdateInformation";
    QTest::newRow("progress") << "progreso" << "ProgressUpdates";
  }
  void posiciones() {
    QFETCH(QString, dialogo);
    QFETCH(QString, seccion);
    const auto crea = [&]() -> std::unique_ptr<QDialog> {
      if (dialogo == QLatin1String("updates"))
        return std::make_unique<Updates::TfrmUpdates>();
      if (dialogo == QLatin1String("info"))
        return std::make_unique<UpdateInformation::TfrmUpdateInformation>();
      return std::make_unique<ProgressUpdate::TfrmProgressUpdate>();
    };
    {
      auto d = crea();
      d->show();
      d->move(137, 91);
      d->hide();
      d->done(QDialog::Rejected);
    }
    const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    QCOMPARE(ini.ReadInteger(seccion, QStringLiteral("Posx"), -1), 137);
    QCOMPARE(ini.ReadInteger(seccion, QStringLiteral("Posy"), -1), 91);
    auto d = crea();
    d->show();
    QCOMPARE(d->pos(), QPoint(137, 91));
    d->hide();
  }

  // The stored texts read back whole, accents included, and the three request names differ.
  void textosGuardados() {
    using namespace ApiRest::Constantes;
    QCOMPARE(TokenRechazado(),
             QStringLiteral("No se pudo obtener la autorización del servicio de actualizaciones.\r\n"
                            "Verifique que el equipo esté registrado ante el servicio\r\n"
                            "o comuníquese con Soporte Técnico."));
    QCOMPARE(TituloTokenRechazado(), QStringLiteral("Error de actualización"));
    const QStringList nombres{NombreInfo(), NombreArchivo(), NombrePassword(), CatalogoNubeFake::nombres().Token};
    QCOMPARE(QSet<QString>(nombres.begin(), nombres.end()).size(), 4);
    QVERIFY(!nombres.contains(QString()));
  }

  // The texts of the update information are shown as the service sent them: markup in them
  // is text, never formatting, images or links.
  void textosComoLlegan() {
    GuionNube g = Info(QStringLiteral("4.2"), QStringLiteral("1024"), sha(cuerpo_));
    g.cuerpo.replace("Tolvar PDV", "<b>Tolvar</b> <img src=\\\"x.png\\\">");
    g.cuerpo.replace("soporte@tolvar.invalid", "<a href=\\\"https://otro.invalid\\\">soporte</a>");
    nube_->setGuion(ApiRest::Constantes::NombreInfo(), g);
    QStringList vistos;
    ui::DialogTester::queueModalResult([&](QDialog& d) {
      for (const char* nombre : {"lbl_ProductName", "lbl_Email"}) {
        auto* l = d.findChild<QLabel*>(QLatin1String(nombre));
        l->setSelection(0, int(l->text().size()));
        vistos << l->selectedText();
      }
      return int(QDialog::Rejected);
    });
    dmWebUpdate::ComprobarActualizaciones();
    modulo_->EsperaFin();
    QCOMPARE(vistos, (QStringList{QStringLiteral("<b>Tolvar</b> <img src=\"x.png\">"),
                                  QStringLiteral("<a href=\"https://otro.invalid\">soporte</a>")}));
  }

  void notasDelDialogo() {
    UpdateInformation::TfrmUpdateInformation d;
    d.SetInformation(QStringLiteral("a\rb\r"));
    QCOMPARE(d.MemoInfo->toPlainText(), QStringLiteral("a\nb"));
  }
};

TOLVAR_TEST_MAIN(TestDmWebUpdate)
#include "tst_dmWebUpdate.moc"
