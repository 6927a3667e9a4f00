// The update-check component on its own: how versions compare in the three formats, how the
// address setter keeps one scheme, how an address splits, and its synchronous path against
// the loopback cloud fake (information window, download checked and handed to the approved
// installer command, the program's end only after that command started).
#include "support/TestEnv.h"

#include "fakes/CatalogoNubeFake.h"
#include "online/cloud/ApiRestUpdate.h"
#include "online/cloud/mxWebUpdate.h"
#include "online/cloud/mxWebUpdateInfo.h"
#include "platform/crypto/Sha256.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Lanzador.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace mxWebUpdate;
using fakes::CatalogoNubeFake;
using fakes::GuionNube;


namespace {

// A component that shows its split as the download would use it.
class Componente : public TmxWebUpdate {
public:
  using TmxWebUpdate::SplitURL;
};

// Builds the scripted information reply, nested as response, result, updateinfo, with the parts
// whatsNew, product and update. The caller sets just what the checks depend on. The size travels
// as text, like the hash, so a test can pass an empty string for either and announce no value for
// that check.
GuionNube Info(const QString& version, const QString& updateURL, const QString& clientFile, const QString& size,
               const QString& sha) {
  const QJsonObject update{{QStringLiteral("clientFileName"), clientFile}, {QStringLiteral("runParameters"), QString()},
                           {QStringLiteral("size"), size}, {QStringLiteral("updateURL"), updateURL},
                           {QStringLiteral("sha256"), sha}};
  const QJsonObject product{{QStringLiteral("author"), QStringLiteral("Tolvar")}, {QStringLiteral("email"), QStringLiteral("soporte@tolvar.invalid")},
                            {QStringLiteral("productName"), QStringLiteral("Tolvar PDV")}, {QStringLiteral("version"), version}};
  // The count is written by hand beside the list, so adding or removing a note means changing
  // both. rutaSincrona compares these two items with the text of the information window, one per
  // line.
  const QJsonObject whatsNew{{QStringLiteral("count"), 2}, {QStringLiteral("items"), QJsonArray{QStringLiteral("Corte más rápido"), QStringLiteral("Nuevo ticket")}}};
  const QJsonObject respuesta{{QStringLiteral("status"), 200},
                              {QStringLiteral("result"), QJsonObject{{QStringLiteral("updateinfo"),
                                                                      QJsonObject{{QStringLiteral("whatsNew"), whatsNew},
                                                                                  {QStringLiteral("product"), product},
                                                                                  {QStringLiteral("update"), update}}}}}};
  GuionNube g;
  g.cuerpo = QJsonDocument(QJsonObject{{QStringLiteral("response"), respuesta}}).toJson(QJsonDocument::Compact);
  return g;
}

// The component pointed at the fake over HTTPS, with the installed version.
void apunta(TmxWebUpdate& c, const CatalogoNubeFake& nube, const QString& version) {
  // SetURL puts the chosen scheme in front of whatever address it gets, so with pHTTPS the address
  // of the fake stays an https one. Version is the installed version that the offered one is
  // compared with.
  c.ProductInfo.SetProtocolo(pHTTPS);
  c.ProductInfo.SetURL(nube.url());
  c.ProductInfo.Version = version;
}

} // namespace

// Qt Test runs each slot once per row of the slot of the same name ending in _data, with init
// before and cleanup after every row. The synchronous tests share one pattern: script the
// information reply and mostly the file, replace the launcher, set the handlers, call
// CheckForAnUpdate, then look at the events, the launches and the folder contents.
class TestMxWebUpdate : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> carpeta_;

private Q_SLOTS:
  void init() {
    // A new folder for every row keeps a config.ini written by one test from being read by the
    // next. Assigning it as the program folder makes os::programPath resolve inside it.
    carpeta_ = std::make_unique<QTemporaryDir>();
    os::setProgramFolder(carpeta_->path());
  }
  // Dropping the QTemporaryDir removes the folder together with the config.ini a test may have
  // written there.
  void cleanup() { carpeta_.reset(); }

  // The result column is true only when the offered version is strictly newer than the installed
  // one; equal versions give false.
  void versiones_data() {
    QTest::addColumn<TmxVersionFormat>("formato");
    QTest::addColumn<QString>("instalada");
    QTest::addColumn<QString>("ofrecida");
    QTest::addColumn<bool>("nueva");
    QTest::newRow("standard: last number higher") << vfStandard << "4.1.0.12" << "4.1.0.13" << true;
    QTest::newRow("standard: the same") << vfStandard << "4.1.0.13" << "4.1.0.13" << false;
    // The second numbers decide: 2 is less than 10, so the offer is newer. Compared as text, "10"
    // would sort before "2" and the update would be missed.
    QTest::newRow("standard: numbers, not text") << vfStandard << "4.2.0.0" << "4.10.0.0" << true;
    QTest::newRow("standard: older") << vfStandard << "4.2.0.0" << "4.1.9.9" << false;
    QTest::newRow("standard: more offered numbers") << vfStandard << "4.1" << "4.1.5" << true;
    QTest::newRow("standard: missing numbers are 0") << vfStandard << "4.1.0.0" << "4.1" << false;
    QTest::newRow("standard: fewer offered numbers, older") << vfStandard << "4.1.1.1" << "4.1" << false;
    QTest::newRow("standard: a text where a number goes is 0") << vfStandard << "4.0.0.1" << "4.x.0.0" << false;
    QTest::newRow("standard: nothing offered") << vfStandard << "4.1.0.0" << "" << false;
    // At the third character '1' sorts before '9', so "4.10" is not later than "4.9" here,
    // although vfStandard would call it newer.
    QTest::newRow("string: text order") << vfString << "4.9" << "4.10" << false;
    QTest::newRow("string: later text") << vfString << "4.9" << "4.9a" << true;
    // Capitals come before small letters in character order, so "B" sorts before "a". A comparison
    // that ignored case would give true.
    QTest::newRow("string: case-sensitive") << vfString << "a" << "B" << false;
    QTest::newRow("number: higher") << vfNumber << "4.1" << "4.2" << true;
    // Both texts are read as decimal numbers: 4.10 is 4.1, less than 4.2. The same pair under
    // vfStandard would compare 10 with 2 and give true.
    QTest::newRow("number: 4.10 is 4.1") << vfNumber << "4.2" << "4.10" << false;
    // Reading the comma as a decimal point would make this 4.5 against 4.1 and so newer. The row
    // keeps the result from depending on the regional settings of the machine.
    QTest::newRow("number: comma is no decimal point") << vfNumber << "4.1" << "4,5" << false;
    // The installed text is the unreadable one. Taking it as 0 would make 5 newer, so this row
    // asks for false as soon as one side is not a number.
    QTest::newRow("number: not a number") << vfNumber << "x" << "5" << false;
  }
  void versiones() {
    QFETCH(TmxVersionFormat, formato);
    QFETCH(QString, instalada);
    QFETCH(QString, ofrecida);
    QFETCH(bool, nueva);
    QCOMPARE(EsVersionMasNueva(instalada, ofrecida, formato), nueva);
  }

  // guardada is the address after the first protocol and address are set; conOtroProtocolo is the
  // same address after only the protocol is switched.
  void direccion_data() {
    QTest::addColumn<tProtocolo>("protocolo");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QString>("conOtroProtocolo");
    QTest::newRow("no scheme, https") << pHTTPS << "servidor/api/" << "https://servidor/api/" << "http://servidor/api/";
    QTest::newRow("http in capitals replaced") << pHTTPS << "HTTP://servidor/api/" << "https://servidor/api/" << "http://servidor/api/";
    QTest::newRow("https in mixed case") << pHTTPS << "hTTpS://s" << "https://s" << "http://s";
    QTest::newRow("https under http") << pHTTP << "https://s/x" << "http://s/x" << "https://s/x";
    // An empty address leaves the bare scheme, the same value a new TmxProductInfo starts with
    // under http.
    QTest::newRow("empty") << pHTTP << "" << "http://" << "https://";
    // An address pasted with blanks or a line break around it is the address.
    QTest::newRow("blanks around") << pHTTPS << "  https://servidor/api \r\n" << "https://servidor/api" << "http://servidor/api";
    QTest::newRow("scheme only inside the address is kept") << pHTTPS << "s/?r=http://x" << "https://s/?r=http://x" << "http://s/?r=http://x";
  }
  void direccion() {
    QFETCH(tProtocolo, protocolo);
    QFETCH(QString, url);
    QFETCH(QString, guardada);
    QFETCH(QString, conOtroProtocolo);
    TmxProductInfo info;
    QCOMPARE(info.URL(), QStringLiteral("http://"));
    info.SetProtocolo(protocolo);
    info.SetURL(url);
    QCOMPARE(info.URL(), guardada);
    // The address is not set again here, so SetProtocolo itself has to exchange the scheme of the
    // stored one instead of waiting for the next SetURL.
    info.SetProtocolo(protocolo == pHTTP ? pHTTPS : pHTTP);
    QCOMPARE(info.URL(), conOtroProtocolo);
  }

  void splitURL_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ruta");
    QTest::newRow("http") << "http://h/d/f.exe" << "h" << "/d/f.exe";
    QTest::newRow("https like http") << "https://h/d/f.exe" << "h" << "/d/f.exe";
    QTest::newRow("scheme in capitals, port") << "HTTPS://h:8443/f" << "h:8443" << "/f";
    // The split needs a slash after the host. Without one the whole text ends up in the path and
    // the host comes back empty.
    QTest::newRow("host only: no host, the name as path") << "solohost" << "" << "solohost";
    QTest::newRow("host and slash") << "http://h/" << "h" << "/";
    QTest::newRow("no scheme") << "h/a/b" << "h" << "/a/b";
  }
  void splitURL() {
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QString, ruta);
    Componente c;
    // The outputs start with text on purpose. In the "solohost" row the host must be empty, and a
    // split that left it untouched would still show "x".
    QString h = QStringLiteral("x"), r = QStringLiteral("y");
    c.SplitURL(url, h, r);
    QCOMPARE(h, host);
    QCOMPARE(r, ruta);
  }

  // The component's own version is pinned as a literal, so raising it in the component means
  // changing it here too.
  void versionPropia() { QCOMPARE(TmxWebUpdate().Version(), QStringLiteral("1.21")); }

  // The whole synchronous path: the information window with the notes and the address, the
  // download checked against size and hash, the approved command with path and hash (no
  // password on this path), and the program's end only with uoTerminate.
  void rutaSincrona_data() {
    // The column holds a plain unsigned because the options are combined as bits. Qt Test checks
    // the type of each value against its column, hence the casts in the rows.
    QTest::addColumn<unsigned>("opciones");
    QTest::addColumn<bool>("termina");
    QTest::newRow("run and terminate") << unsigned(uoRunUpdate | uoTerminate) << true;
    QTest::newRow("run only: the program goes on") << unsigned(uoRunUpdate) << false;
  }
  void rutaSincrona() {
    QFETCH(unsigned, opciones);
    QFETCH(bool, termina);
    ui::DialogTestScope dialogos;
    CatalogoNubeFake nube;
    QTemporaryDir destino;
    const QByteArray cuerpo(3000, 'z');
    // Size and hash are both taken from the same 3000 bytes that the fake serves, so the download
    // passes its two checks.
    const QString sha = QString::fromLatin1(crypto::sha256(cuerpo).toHex());
    nube.setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QStringLiteral("/descargas/setup.deb"),
                                                          QStringLiteral("setup.deb"), QStringLiteral("3000"), sha));
    GuionNube archivo;
    archivo.cuerpo = cuerpo;
    archivo.tipo = "application/octet-stream";
    nube.setGuion(QString(), archivo);
    // The installer command comes from config.ini in the program folder that init set, so it has
    // to be written before the check starts. The launch below must name this same command.
    ini::TIniFile(os::programPath(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QStringLiteral("instala-tolvar"));
    os::RecordingLanzador lanzador;
    // Declared after the recorder so that it is destroyed first: the override never outlives the
    // object it points to.
    os::LanzadorOverride usa(&lanzador);

    TmxWebUpdate c;
    c.ProductInfo.SetProtocolo(pHTTPS);
    c.ProductInfo.SetURL(nube.url());
    c.ProductInfo.Version = QStringLiteral("4.1.0.0");
    c.TargetFolder = destino.path();
    // The assignment replaces the whole set of options, so in the second row uoTerminate is really
    // off and does not remain from the defaults.
    c.Options = opciones;
    int terminos = 0, iniciadosAlTerminar = -1;
    // Stands in for the real end of the program, which would take the test run with it. It notes
    // how many launches were recorded at that moment; -1 means it was never called.
    c.TerminaAplicacion = [&] { ++terminos; iniciadosAlTerminar = int(lanzador.Iniciados.size()); };
    QString notas, enlace;
    // The window is modal and CheckForAnUpdate does not return while it is open, so the answer is
    // queued beforehand. The texts are copied out while the window still exists. The widgets are
    // found by object name, so renaming MemoNotas or lblURL in the window breaks this lookup.
    ui::DialogTester::queueModalResult([&](QDialog& d) {
      notas = d.findChild<QPlainTextEdit*>(QStringLiteral("MemoNotas"))->toPlainText();
      enlace = d.findChild<QLabel*>(QStringLiteral("lblURL"))->text();
      return int(QDialog::Accepted);
    });
    QVERIFY(c.CheckForAnUpdate());
    QCOMPARE(notas, QStringLiteral("Corte más rápido\nNuevo ticket"));
    QVERIFY(enlace.contains(nube.url()));
    const QString ruta = destino.filePath(QStringLiteral("setup.deb"));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), cuerpo);
    // The last request is the file, so the information was fetched first and the server-relative
    // updateURL was resolved against the address of the fake.
    QCOMPARE(nube.peticiones().last().ruta, QStringLiteral("/descargas/setup.deb"));
    QCOMPARE(lanzador.Iniciados.size(), 1);
    QCOMPARE(lanzador.Iniciados[0].programa, QStringLiteral("instala-tolvar"));
    // The order is part of the agreement with the installer command: first the full path of the
    // file, then its announced hash.
    QCOMPARE(lanzador.Iniciados[0].argumentos, (QStringList{ruta, sha}));
    QVERIFY(lanzador.Iniciados[0].entrada.isEmpty());
    QCOMPARE(terminos, termina ? 1 : 0);
    if (termina)
      QCOMPARE(iniciadosAlTerminar, 1);
    QVERIFY(!c.Active());
  }

  // An exception out of the synchronous path (here from a handler) still ends the check:
  // the next check runs instead of finding one still active.
  void rutaSincronaExcepcion_data() {
    // The rows throw at two depths: before any information has been requested, and after the reply
    // was read and found newer (4.2 against 4.1).
    QTest::addColumn<QString>("evento");
    QTest::newRow("before the information") << "antes";
    QTest::newRow("update available") << "disponible";
  }
  void rutaSincronaExcepcion() {
    QFETCH(QString, evento);
    CatalogoNubeFake nube;
    TmxWebUpdate c;
    apunta(c, nube, QStringLiteral("4.1"));
    nube.setGuion(ApiRest::Constantes::NombreInfo(),
                  Info(QStringLiteral("4.2"), QStringLiteral("/d/setup.deb"), QStringLiteral("setup.deb"), QString(), QString()));
    ui::DialogTestScope dialogos;
    // This generic handler takes pointer arguments only, so it fits OnBeforeGetInfo.
    // OnUpdateAvailable also passes strings and a bool reference and needs the spelled-out lambda
    // below.
    const auto falla = [](auto*...) { throw std::runtime_error("manejador"); };
    if (evento == QLatin1String("antes"))
      c.OnBeforeGetInfo = falla;
    else
      c.OnUpdateAvailable = [](TmxWebUpdate*, const QString&, const QString&, bool&) { throw std::runtime_error("manejador"); };
    // The exception must reach the caller unchanged, and the component must already be inactive
    // when it arrives.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.CheckForAnUpdate());
    QVERIFY(!c.Active());
    // Both handlers are cleared, otherwise the second check would throw again. The same component
    // is reused on purpose, since a leftover active state would show only there.
    c.OnBeforeGetInfo = nullptr;
    c.OnUpdateAvailable = nullptr;
    bool actualizacion = false;
    c.OnAfterGetInfo = [&](TmxWebUpdate*) { actualizacion = true; };
    c.CheckForAnUpdateAsync();
    // The asynchronous check has to finish before the flag is read; the handler also writes to a
    // local variable by reference.
    c.EsperaFin();
    QVERIFY(actualizacion);
  }

  // Downloads that must not be handed over: an error event, no file, no installer. A client
  // file name with a path lands in the target folder under its bare name.
  void rutaSincronaFalla_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("quedan");   // what the target folder holds afterwards
    QTest::newRow("no Content-Length") << "sinLargo" << QStringList();
    QTest::newRow("short: dropped mid-file") << "corta" << QStringList();
    QTest::newRow("size differs from the announced one") << "size" << QStringList();
    QTest::newRow("hash differs") << "sha" << QStringList();
    QTest::newRow("client file name leads out of the folder") << "ruta" << QStringList{QStringLiteral("fuera.deb")};
  }
  void rutaSincronaFalla() {
    QFETCH(QString, caso);
    QFETCH(QStringList, quedan);
    // Only the row with a path in the client file name expects a file, so a non-empty list also
    // means success: true returned, no error, one launch and one program end. In the other rows
    // each of these is reversed.
    const bool bien = !quedan.isEmpty();
    ui::DialogTestScope dialogos;
    CatalogoNubeFake nube;
    QTemporaryDir destino;
    const QByteArray cuerpo(2000, 'q');
    // In the "sha" row the announced hash belongs to other bytes while the size still matches, so
    // nothing but the hash check can reject the file.
    const QString sha = QString::fromLatin1(crypto::sha256(caso == QLatin1String("sha") ? QByteArray("otro") : cuerpo).toHex());
    // The "size" row announces 2001 for a body of 2000 bytes. A difference of one byte must be
    // enough, even though the hash is right.
    nube.setGuion(ApiRest::Constantes::NombreInfo(),
                  Info(QStringLiteral("4.2"), QStringLiteral("/d/setup.deb"),
                       caso == QLatin1String("ruta") ? QStringLiteral("../fuera.deb") : QStringLiteral("setup.deb"),
                       caso == QLatin1String("size") ? QStringLiteral("2001") : QStringLiteral("2000"), sha));
    GuionNube archivo;
    archivo.cuerpo = cuerpo;
    archivo.sinLargo = caso == QLatin1String("sinLargo");
    archivo.corta = caso == QLatin1String("corta");
    nube.setGuion(QString(), archivo);
    ini::TIniFile(os::programPath(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QStringLiteral("instala-tolvar"));
    os::RecordingLanzador lanzador;
    os::LanzadorOverride usa(&lanzador);

    QTemporaryDir raiz;   // the target folder sits inside, so nothing may land beside it
    // A client file name of ../fuera.deb followed literally would land in raiz. The last
    // comparison would then find it beside "dentro".
    const QString dentro = raiz.filePath(QStringLiteral("dentro"));
    QVERIFY(QDir().mkpath(dentro));
    TmxWebUpdate c;
    apunta(c, nube, QStringLiteral("4.1"));
    c.TargetFolder = dentro;
    int errores = 0, terminos = 0;
    c.OnDownloadError = [&](TmxWebUpdate*) { ++errores; };
    // Switching the window off lets the check go straight on to the download, so no answer has to
    // be queued.
    c.OnBeforeShowInfo = [](TmxWebUpdate*, bool& mostrar, bool&) { mostrar = false; };
    c.TerminaAplicacion = [&] { ++terminos; };
    QCOMPARE(c.CheckForAnUpdate(), bien);
    QCOMPARE(errores, bien ? 0 : 1);
    QCOMPARE(lanzador.Iniciados.size(), bien ? 1 : 0);
    // Options is left alone here, so the good row also pins the defaults: they launch the
    // installer and end the program.
    QCOMPARE(terminos, bien ? 1 : 0);
    QCOMPARE(QDir(dentro).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), quedan);
    QCOMPARE(QDir(raiz.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("dentro")});
  }

  // Without a target folder the file goes to the folder for temporary files, also when TMPDIR
  // names one that does not exist yet: never beside the program's current folder.
  void rutaSincronaSinCarpetaTemporal() {
    ui::DialogTestScope dialogos;
    CatalogoNubeFake nube;
    const QByteArray cuerpo(2000, 'q');
    nube.setGuion(ApiRest::Constantes::NombreInfo(),
                  Info(QStringLiteral("4.2"), QStringLiteral("/d/setup.deb"), QStringLiteral("setup.deb"),
                       QStringLiteral("2000"), QString::fromLatin1(crypto::sha256(cuerpo).toHex())));
    GuionNube archivo;
    archivo.cuerpo = cuerpo;
    nube.setGuion(QString(), archivo);
    ini::TIniFile(os::programPath(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QStringLiteral("instala-tolvar"));
    os::RecordingLanzador lanzador;
    os::LanzadorOverride usa(&lanzador);
    QTemporaryDir raiz;
    // Two levels are missing, so the component has to create the whole path and not just its last
    // folder.
    const QString tmpdir = raiz.filePath(QStringLiteral("no/existe"));
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmpdir));
    // The guard puts TMPDIR back even when a failed check leaves the function early; otherwise
    // later tests would go on using a folder that is removed with raiz.
    const auto restaura = qScopeGuard([&] { qputenv("TMPDIR", antes); });
    TmxWebUpdate c;
    apunta(c, nube, QStringLiteral("4.1"));
    c.OnBeforeShowInfo = [](TmxWebUpdate*, bool& mostrar, bool&) { mostrar = false; };
    // The default options end the program after the launch, so an empty function takes the place
    // of that step.
    c.TerminaAplicacion = [] {};
    QVERIFY(c.CheckForAnUpdate());
    QCOMPARE(lanzador.Iniciados.size(), 1);
    const QString ruta = lanzador.Iniciados.first().argumentos.value(0);
    // A component that fell back to the current folder would leave its file there. It is removed
    // before the comparison because a failing QCOMPARE returns at once.
    QFile::remove(QDir::current().filePath(QStringLiteral("setup.deb")));
    QCOMPARE(ruta, QDir(tmpdir).filePath(QStringLiteral("setup.deb")));
  }

  // A body that cannot be the announced file (no length, or a length beyond the announced
  // size) is broken off at its first bytes: an error event at once, no file.
  void rutaSincronaSinMedida_data() {
    QTest::addColumn<bool>("sinLargo");
    QTest::newRow("no length, 4 MB over 8 s") << true;
    QTest::newRow("4 MB announced against 2000, over 8 s") << false;
  }
  void rutaSincronaSinMedida() {
    QFETCH(bool, sinLargo);
    ui::DialogTestScope dialogos;
    CatalogoNubeFake nube;
    // No hash is announced, so a rejection can come only from the length: missing in one row,
    // 4194304 against 2000 in the other.
    nube.setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QStringLiteral("/d/setup.deb"),
                                                          QStringLiteral("setup.deb"), QStringLiteral("2000"), QString()));
    GuionNube archivo;
    archivo.cuerpo = QByteArray(4 * 1024 * 1024, 'x');
    archivo.sinLargo = sinLargo;
    // Sixteen pieces of 256 KB with 500 ms for each stretch the body over about 8 seconds. A
    // component that read it all before judging it would therefore be plainly slow.
    archivo.pasoMs = 500;
    archivo.piezas = 16;
    nube.setGuion(QString(), archivo);
    os::RecordingLanzador lanzador;
    os::LanzadorOverride usa(&lanzador);
    QTemporaryDir destino;
    TmxWebUpdate c;
    apunta(c, nube, QStringLiteral("4.1"));
    c.TargetFolder = destino.path();
    int errores = 0;
    c.OnDownloadError = [&](TmxWebUpdate*) { ++errores; };
    c.OnBeforeShowInfo = [](TmxWebUpdate*, bool& mostrar, bool&) { mostrar = false; };
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(!c.CheckForAnUpdate());
    // Half the time the full body takes: far above what an early stop needs, and below what a
    // complete read could reach. The elapsed milliseconds are printed on failure.
    QVERIFY2(reloj.elapsed() < 4000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(errores, 1);
    QCOMPARE(lanzador.Iniciados.size(), 0);
    QCOMPARE(QDir(destino.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
  }

  // A file of that name already in the target folder (the release fetched last time) may be
  // overwritten, but only by a download that passed its checks: a broken one leaves it as it
  // was, and no partial file beside it.
  void rutaSincronaConservaArchivo_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("short: dropped mid-file") << "corta";
    QTest::newRow("hash differs") << "sha";
    QTest::newRow("stopped by Abort after the first piece") << "parado";
    QTest::newRow("checks pass: replaced") << "bien";
  }
  void rutaSincronaConservaArchivo() {
    QFETCH(QString, caso);
    const bool bien = caso == QLatin1String("bien");
    ui::DialogTestScope dialogos;
    CatalogoNubeFake nube;
    const QByteArray cuerpo(2000, 'n');
    const QString sha = QString::fromLatin1(crypto::sha256(caso == QLatin1String("sha") ? QByteArray("otro") : cuerpo).toHex());
    nube.setGuion(ApiRest::Constantes::NombreInfo(), Info(QStringLiteral("4.2"), QStringLiteral("/d/setup.deb"),
                                                          QStringLiteral("setup.deb"), QStringLiteral("2000"), sha));
    GuionNube archivo;
    archivo.cuerpo = cuerpo;
    archivo.corta = caso == QLatin1String("corta");
    const bool parado = caso == QLatin1String("parado");
    // Spacing out the body keeps the transfer running when the first progress event arrives, so
    // that Abort interrupts a real download.
    if (parado)
      archivo.pasoMs = 100;
    nube.setGuion(QString(), archivo);
    os::RecordingLanzador lanzador;
    os::LanzadorOverride usa(&lanzador);

    QTemporaryDir destino;
    const QString ruta = destino.filePath(QStringLiteral("setup.deb"));
    const QByteArray anterior("la version que ya funciona");
    {
      // The inner block closes the file, so the old content is on disk before the component looks
      // at the folder.
      QFile f(ruta);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(anterior);
    }
    TmxWebUpdate c;
    apunta(c, nube, QStringLiteral("4.1"));
    c.TargetFolder = destino.path();
    // Overwriting is the only option set, which leaves out both launch and program end. That is
    // why this test needs neither an installer command nor a TerminaAplicacion handler.
    c.Options = uoOverwrite;
    int errores = 0;
    c.OnDownloadError = [&](TmxWebUpdate*) { ++errores; };
    c.OnBeforeShowInfo = [](TmxWebUpdate*, bool& mostrar, bool&) { mostrar = false; };
    int piezas = 0;
    // Abort is called from inside the progress event. The count must stay at 1, which shows that
    // no further piece is reported after the stop.
    if (parado)
      c.OnDownload = [&](TmxWebUpdate* s, qint32, qint32) { ++piezas; s->Abort(); };
    QCOMPARE(c.CheckForAnUpdate(), bien);
    QCOMPARE(errores, bien || parado ? 0 : 1);   // a stop is no error
    if (parado)
      QCOMPARE(piezas, 1);
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old and new contents differ, so this tells a replaced file from a kept one. Writing
    // straight into the target would fail the three broken rows, because the old release would
    // already be damaged when the check fails or the stop comes.
    QCOMPARE(f.readAll(), bien ? cuerpo : anterior);
    QCOMPARE(QDir(destino.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("setup.deb")});
  }
};

// The test class is declared in a source file, so the generated moc code has to be included after
// it, as the next line does.
TOLVAR_TEST_MAIN(TestMxWebUpdate)
#include "tst_mxWebUpdate.moc"
