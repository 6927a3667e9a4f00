// The cloud service's client against a loopback HTTPS fake: what each call sends (path,
// Bearer token, content type, the exact body), how each kind of answer comes back (a reply,
// a refusal, no reply, or an exception that leaves the reply as it was), the certificate
// check, the time-out without progress, and the address "as it stands".
#include "support/TestEnv.h"

#include "catalogue/articles/ArticulosNube.h"
#include "fakes/CatalogoNubeFake.h"
#include "fakes/TaecelFake.h"
#include "online/cloud/ApiRestArticulosSync.h"
#include "online/cloud/ApiRestCatalogo.h"
#include "online/cloud/ApiRestClienteToken.h"
#include "online/cloud/ApiRestTransporte.h"
#include "online/cloud/ApiRestUpdate.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace ApiRest;
using fakes::CatalogoNubeFake;
using fakes::GuionNube;

namespace {

// The status that counts is the one inside the JSON. The scripts below set the HTTP status
// separately, so the two can differ.
const QByteArray kEncontrado =
    R"({"response":{"result":{"codigo":"750","desc_corta":"JABON","desc_larga":"JABON ROSA","message":""},"status":200}})";
const QByteArray kRechazo = R"({"response":{"result":{"message":"Token vencido"},"status":401}})";

// The client takes its base address from this setting at each call, so a test can redirect a
// manager that already exists. The program folder must be set first, because config.ini is located
// through it.
void apuntaA(const QString& url) {
  ini::TIniFile(os::programPath(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Servicios"), QStringLiteral("UrlNube"), url);
}

} // namespace

// Each test gets a program folder and a loopback service of its own, so settings, recorded
// requests and the token counter start afresh. The time limits are different: they are static in
// Transporte and outlive a test, which is why cleanup puts them back.
class TestApiRestTransporte : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> carpeta_;
  std::unique_ptr<CatalogoNubeFake> nube_;
  const fakes::NombresNube nombres_ = CatalogoNubeFake::nombres();

private Q_SLOTS:
  void init() {
    carpeta_ = std::make_unique<QTemporaryDir>();
    // The folder has to be in place before apuntaA() below, which writes config.ini into it. The
    // fake must exist by then as well, since its address is what gets written.
    os::setProgramFolder(carpeta_->path());
    nube_ = std::make_unique<CatalogoNubeFake>();
    apuntaA(nube_->url());
  }
  void cleanup() {
    // Qt Test calls cleanup after a failed test too, so the short waits set by guiones() or
    // limites() cannot leak into the next one.
    Transporte::setEsperaSinProgreso(15000);
    Transporte::setLimiteConsulta(Transporte::kLimiteConsultaMs);
    Transporte::setLimiteDescarga(Transporte::kLimiteDescargaMs);
    nube_.reset();
    carpeta_.reset();
  }

  // --- Token ---------------------------------------------------------------------------------

  void token() {
    Cliente::Token::TManagerToken a;
    a.GenerateToken();
    QCOMPARE(a.ResponseGenerateToken()->response()->status(), 200.0);
    // The fake numbers its tokens in the order it hands them out, so the number tells how many had
    // been asked for.
    QCOMPARE(a.ResponseGenerateToken()->response()->result(), QStringLiteral("TOKEN-1"));
    const fakes::PeticionNube p = nube_->peticiones().first();
    QCOMPARE(p.ruta, QStringLiteral("/api/"));
    // This call is the one that obtains a token, so it goes out without an Authorization header.
    QVERIFY(p.autorizacion.isEmpty());
    QCOMPARE(p.tipoContenido, QStringLiteral("application/json"));
    // The raw body is compared, not its parsed form, so key order and the empty filename are
    // checked as well.
    QCOMPARE(QString::fromUtf8(p.crudo),
             QString::fromUtf8(R"({"name":"%1","param":{"hardwareid":"%2","filename":""}})").arg(nombres_.Token, Constantes::HardwareId()));
    // The comparison above uses the same function on both sides and would pass with an empty id;
    // this line rules that out.
    QVERIFY(!Constantes::HardwareId().isEmpty());

    // Nothing is kept: a second client asks again and gets another token.
    Cliente::Token::TManagerToken b;
    b.GenerateToken();
    QCOMPARE(b.ResponseGenerateToken()->response()->result(), QStringLiteral("TOKEN-2"));
    QCOMPARE(nube_->peticiones().size(), 2);

    nube_->setEstadoToken(403, QStringLiteral("Equipo no registrado"));
    Cliente::Token::TManagerToken c;
    // A refusal does not throw. It arrives as a normal reply whose result holds the reason instead
    // of a token, so a caller must check the status before using the result as one.
    c.GenerateToken();
    QCOMPARE(c.ResponseGenerateToken()->response()->status(), 403.0);
    QCOMPARE(c.ResponseGenerateToken()->response()->result(), QStringLiteral("Equipo no registrado"));
  }

  // --- Answers by script ---------------------------------------------------------------------

  void guiones_data() {
    // Times are in milliseconds and are read against the wait of 1000 that guiones() sets. The
    // last two columns matter only in rows that end in "respuesta".
    QTest::addColumn<int>("http");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<int>("demoraMs");
    QTest::addColumn<bool>("corta");
    QTest::addColumn<int>("pasoMs");
    QTest::addColumn<QString>("resultado");   // "respuesta", "sinRespuesta", "excepcion"
    QTest::addColumn<double>("status");
    QTest::addColumn<QString>("message");
    const QByteArray json = "application/json";
    QTest::newRow("200 fills the reply") << 200 << kEncontrado << json << 0 << false << 0 << "respuesta" << 200.0 << "";
    QTest::newRow("refusal in a 200") << 200 << kRechazo << json << 0 << false << 0 << "respuesta" << 401.0 << "Token vencido";
    // Same body as the row above but under HTTP 401, and the outcome is the same: an error status
    // with a readable body is a reply, not an exception.
    QTest::newRow("refusal with its HTTP status") << 401 << kRechazo << json << 0 << false << 0 << "respuesta" << 401.0 << "Token vencido";
    QTest::newRow("a slow answer within the wait") << 200 << kEncontrado << json << 300 << false << 0 << "respuesta" << 200.0 << "";
    // Each piece restarts the wait. Gaps of 400 ms stay below 1000 ms, so the transfer goes on
    // even when its total time is longer than the wait.
    QTest::newRow("a trickle past the wait, always moving") << 200 << kEncontrado << json << 0 << false << 400 << "respuesta"
                                                          << 200.0 << "";
    QTest::newRow("empty body") << 200 << QByteArray() << json << 0 << false << 0 << "sinRespuesta" << 0.0 << "";
    QTest::newRow("JSON null") << 200 << QByteArray("null") << json << 0 << false << 0 << "sinRespuesta" << 0.0 << "";
    QTest::newRow("HTML 502 page") << 502 << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>")
                                   << QByteArray("text/html") << 0 << false << 0 << "excepcion" << 0.0 << "";
    QTest::newRow("malformed JSON") << 200 << QByteArray(R"({"response":{"status":200,)") << json << 0 << false << 0 << "excepcion"
                                    << 0.0 << "";
    QTest::newRow("an array") << 200 << QByteArray("[]") << json << 0 << false << 0 << "excepcion" << 0.0 << "";
    // 0xC9 is a capital E with an acute accent in Latin-1, but followed by a quotation mark it is
    // not valid UTF-8. The charset in the content type does not rescue it: the reply is refused
    // instead of being read with a damaged description.
    QTest::newRow("found, in Latin-1") << 200 << QByteArray("{\"response\":{\"result\":{\"codigo\":\"750\",\"desc_corta\":\"CAF\xC9\"},\"status\":200}}")
                                       << QByteArray("application/json; charset=iso-8859-1") << 0 << false << 0 << "excepcion" << 0.0 << "";
    QTest::newRow("found, a number for a text") << 200 << QByteArray(R"({"response":{"result":{"codigo":"750","desc_corta":750},"status":200}})")
                                                << json << 0 << false << 0 << "excepcion" << 0.0 << "";
    // 3000 ms of silence against a wait of 1000, where the 300 ms row above stays inside it.
    QTest::newRow("delay past the wait") << 200 << kEncontrado << json << 3000 << false << 0 << "excepcion" << 0.0 << "";
    QTest::newRow("connection dropped mid-reply") << 200 << kEncontrado << json << 0 << true << 0 << "excepcion" << 0.0 << "";
  }
  void guiones() {
    QFETCH(int, http);
    QFETCH(QByteArray, cuerpo);
    QFETCH(QByteArray, tipo);
    QFETCH(int, demoraMs);
    QFETCH(bool, corta);
    QFETCH(int, pasoMs);
    QFETCH(QString, resultado);
    QFETCH(double, status);
    QFETCH(QString, message);

    // Shortened so that the row with the 3000 ms delay fails after about one second instead of
    // being answered.
    Transporte::setEsperaSinProgreso(1000);
    GuionNube g;
    g.http = http;
    g.cuerpo = cuerpo;
    g.tipo = tipo;
    g.demoraMs = demoraMs;
    g.corta = corta;
    g.pasoMs = pasoMs;
    // The script is tied to the name of the look-up request, so it serves both calls made below:
    // the manager's and then the catalogue client's.
    nube_->setGuion(nombres_.Get, g);

    ArticulosSync::TManagerArticuloSync sync;
    sync.Token() = QStringLiteral("TOKEN-X");
    sync.RequestGet()->param()->codigo() = QStringLiteral("750");
    // The pointer is kept to compare identity later: after an exception the manager must still
    // hold this very object, not an equal one or null.
    auto* antes = sync.ResponseGet();
    QElapsedTimer reloj;
    reloj.start();
    // The failing rows break at different points, some in the exchange and some in reading the
    // body. Catching the common base class lets one branch serve them all.
    if (resultado == QLatin1String("excepcion")) {
      bool lanzo = false;
      try {
        sync.GetProduct();
      } catch (const std::runtime_error&) {
        lanzo = true;
      }
      QVERIFY(lanzo);
      QCOMPARE(sync.ResponseGet(), antes);   // the reply left as it was
      // The article window gets it as the catalogue's own failure.
      ApiRest::Catalogo::TClienteApiRest cliente;
      // The same request goes through the class that the article window uses, which must turn the
      // transport's and the reader's exceptions into ENube.
      QVERIFY_THROWS_EXCEPTION(ArticulosNube::ENube, cliente.GetProduct(QStringLiteral("TOKEN-X"), QStringLiteral("750")));
      // Two calls have been made by now. A delayed row is allowed 2 * 1000 + 5000 = 7000 ms, one
      // wait for each call plus a margin; the others get 5000 ms.
      QVERIFY2(reloj.elapsed() < 2 * (demoraMs > 0 ? 1000 : 0) + 5000, qPrintable(QString::number(reloj.elapsed())));
      return;
    }
    sync.GetProduct();
    if (resultado == QLatin1String("sinRespuesta")) {
      // The call returned normally but left no reply object, so a caller has to test the pointer
      // before reading a status.
      QVERIFY(!sync.ResponseGet());
      // The window counts it as not found.
      ApiRest::Catalogo::TClienteApiRest cliente;
      // Here the catalogue client does not throw: a missing reply becomes a status other than 200.
      QVERIFY(cliente.GetProduct(QStringLiteral("TOKEN-X"), QStringLiteral("750")).status != 200);
      return;
    }
    // This check stops the test before the dereferences that follow if no reply came.
    QVERIFY(sync.ResponseGet());
    QCOMPARE(sync.ResponseGet()->response()->status(), status);
    QCOMPARE(sync.ResponseGet()->response()->result()->message(), message);
    if (status == 200)
      QCOMPARE(sync.ResponseGet()->response()->result()->desc_larga(), QStringLiteral("JABON ROSA"));
    // What went out: the catalogue path, the Bearer token, JSON, the exact body.
    const fakes::PeticionNube p = nube_->peticiones().first();
    QCOMPARE(p.ruta, QStringLiteral("/api/articulossync/"));
    QCOMPARE(p.autorizacion, QStringLiteral("Bearer TOKEN-X"));
    QCOMPARE(p.tipoContenido, QStringLiteral("application/json"));
    QCOMPARE(QString::fromUtf8(p.crudo), QString::fromUtf8(R"({"name":"%1","param":{"codigo":"750"}})").arg(nombres_.Get));
  }

  // A token that could not stand in a header (a line break would add headers of the
  // service's choosing, or end them early) is refused before anything is sent.
  void tokenConSaltos_data() {
    // These characters are legal in a QString but not in a header value. The last row places the
    // NUL in the middle, so a check that stopped at the end of a C string would see only "TOKEN".
    QTest::addColumn<QString>("token");
    QTest::newRow("a header after a line break") << QStringLiteral("TOKEN-1\r\nX-Inyectado: si");
    QTest::newRow("a trailing line feed") << QStringLiteral("TOKEN-1\n");
    QTest::newRow("a NUL") << QStringLiteral("TOKEN") + QChar(0) + QStringLiteral("1");
  }
  void tokenConSaltos() {
    QFETCH(QString, token);
    ArticulosSync::TManagerArticuloSync sync;
    sync.Token() = token;
    sync.RequestGet()->param()->codigo() = QStringLiteral("750");
    // The client's two layers are both tried: the manager throws a runtime_error, and the
    // catalogue client passes the same refusal on as ENube.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, sync.GetProduct());
    ApiRest::Catalogo::TClienteApiRest cliente;
    QVERIFY_THROWS_EXCEPTION(ArticulosNube::ENube, cliente.GetProduct(token, QStringLiteral("750")));
    // Zero requests after both calls shows that the token is checked before sending, not after the
    // service has answered.
    QCOMPARE(nube_->peticiones().size(), 0);
  }

  // --- The other operations ------------------------------------------------------------------

  void operaciones() {
    Cliente::Token::TManagerToken token;
    token.GenerateToken();
    ArticulosSync::TManagerArticuloSync sync;
    // The article manager does not fetch a token for itself. The caller obtains one, checks it and
    // hands it over, and it then serves each call made on this manager.
    sync.Token() = token.ResponseGenerateToken()->response()->result();

    sync.RequestAdd()->param()->codigo() = QStringLiteral("7501");
    sync.RequestAdd()->param()->descCorta() = QStringLiteral("GALLETA");
    sync.SendProduct();
    QCOMPARE(sync.ResponseAdd()->response()->status(), 200.0);
    QCOMPARE(sync.ResponseAdd()->response()->message(), QStringLiteral("Recibido"));

    // Each operation has its own request and reply pair, so filling this one does not disturb the
    // product sent above.
    sync.RequestAddPendiente()->param()->codigo() = QStringLiteral("7502");
    sync.AddPendiente();
    QCOMPARE(sync.ResponseAddPendiente()->response()->status(), 200.0);
    sync.RequestAddSugerencia()->param()->codigo() = QStringLiteral("7503");
    sync.AddSugerencia();
    QCOMPARE(sync.ResponseAddSugerencia()->response()->status(), 200.0);

    const QList<fakes::PeticionNube> p = nube_->peticiones();
    // One token request and three operations: none of the three asked for another token on its
    // own.
    QCOMPARE(p.size(), 4);
    QCOMPARE(p[1].nombre(), nombres_.Add);
    // The long description was not set, yet it goes out as an empty text.
    QCOMPARE(QString::fromUtf8(p[1].crudo),
             QString::fromUtf8(R"({"name":"%1","param":{"codigo":"7501","descCorta":"GALLETA","descLarga":""}})").arg(nombres_.Add));
    QCOMPARE(p[2].nombre(), nombres_.Pendiente);
    QCOMPARE(p[3].nombre(), nombres_.Sugerencia);
    // Starts at 1 because entry 0 is the token request, which has another path and no
    // Authorization header.
    for (int i = 1; i < 4; ++i) {
      QCOMPARE(p[i].ruta, QStringLiteral("/api/articulossync/"));
      QCOMPARE(p[i].autorizacion, QStringLiteral("Bearer TOKEN-1"));
    }
    // Four request names, each its own.
    QCOMPARE(QSet<QString>({nombres_.Token, nombres_.Add, nombres_.Get, nombres_.Sugerencia, nombres_.Pendiente, nombres_.Registro}).size(), 6);
  }

  void registraEquipo() {
    Update::TManagerUpdate update;
    // The id sent is the argument as given, not the one from Constantes::HardwareId() that the
    // token request uses.
    update.RegisterEquipo(QStringLiteral("PC-CAJA-1"));
    QCOMPARE(update.ResponseRegisterEquipo()->response()->status(), 200.0);
    QCOMPARE(update.ResponseRegisterEquipo()->response()->message(), QStringLiteral("Equipo registrado"));
    const fakes::PeticionNube p = nube_->peticiones().first();
    QCOMPARE(p.ruta, QStringLiteral("/api/") + Constantes::RutaRegistro());
    // Registration goes out without a token, so a machine can register before it is able to obtain
    // one.
    QVERIFY(p.autorizacion.isEmpty());
    QCOMPARE(QString::fromUtf8(p.crudo), QString::fromUtf8(R"({"name":"%1","param":{"hardwareid":"PC-CAJA-1"}})").arg(nombres_.Registro));
    // The manager's token goes through its own token client.
    update.GenerateToken();
    // It is the fake's first token, which also confirms that registering did not ask for one along
    // the way.
    QCOMPARE(update.ResponseGenerateToken()->response()->result(), QStringLiteral("TOKEN-1"));
  }

  // --- Where the calls go --------------------------------------------------------------------

  // "articulossync/" is appended to the base address as it stands.
  void direccionTalCual() {
    // Dropping the last character turns ".../api/" into ".../api", and the joined path becomes
    // "/apiarticulossync/". No slash is put in, so the configured address has to end with its own.
    QString base = nube_->url();
    base.chop(1);   // ".../api"
    apuntaA(base);
    ArticulosSync::TManagerArticuloSync sync;
    sync.GetProduct();
    QCOMPARE(nube_->peticiones().first().ruta, QStringLiteral("/apiarticulossync/"));
    QVERIFY(!sync.ResponseGet());   // the fake's empty 404: no reply
  }

  void sinConfiguracionUsaLaDelPrograma() {
    // With the section gone the base address falls back to the program's own. Only the address is
    // read here; no call is made, so the test does not contact that service.
    ini::TIniFile(os::programPath(QStringLiteral("config.ini"))).EraseSection(QStringLiteral("Servicios"));
    QCOMPARE(Transporte::UrlBase(), rezFunc::ObtieneUrlServicio());
    QVERIFY(Transporte::UrlBase().startsWith(QLatin1String("https://")));
  }

  // A certificate nobody trusts, or no TLS at all: the call fails before any body is sent.
  void certificadoNoConfiable() {
    CatalogoNubeFake ajena(CatalogoNubeFake::NoConfiable);
    apuntaA(ajena.url());
    Cliente::Token::TManagerToken token;
    // As in guiones(), the same object must still be there after the failure.
    auto* antes = token.ResponseGenerateToken();
    QVERIFY_THROWS_EXCEPTION(Transporte::ERed, token.GenerateToken());
    QCOMPARE(token.ResponseGenerateToken(), antes);
    // The fake lists the requests it received. An empty list means that the secure connection
    // failed before the body left the client.
    QVERIFY(ajena.peticiones().isEmpty());

    // A trusted certificate for another host name: refused too.
    QString porNombre = nube_->url();
    // The port and the server stay the same; only the name in the address no longer agrees with
    // the certificate.
    porNombre.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
    apuntaA(porNombre);
    try {
      token.GenerateToken();
      QFAIL("a certificate for 127.0.0.1 was taken for localhost");
    } catch (const Transporte::ERed& e) {
      // Checks the reason as well as the failure, since a refused connection would also raise
      // ERed. The words come from the network layer's English detail, which follows the Spanish
      // sentence.
      QVERIFY2(QString::fromStdString(e.what()).contains(QLatin1String("host name")), e.what());
    }
    QVERIFY(nube_->peticiones().isEmpty());

    QString plano = nube_->url();
    // Only the scheme changes. The port still belongs to the HTTPS server, and no readable request
    // may reach it.
    plano.replace(QLatin1String("https:"), QLatin1String("http:"));
    apuntaA(plano);
    QVERIFY_THROWS_EXCEPTION(Transporte::ERed, token.GenerateToken());
    QVERIFY(nube_->peticiones().isEmpty());
  }

  // A failed exchange is told in Spanish: what went wrong in a sentence of its own, the
  // network layer's detail only after it.
  void fallaDeRedEnEspanol_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("connection refused") << "cerrado" << "el servicio rechazó la conexión";
    QTest::newRow("certificate nobody trusts") << "certificado" << "no se pudo establecer la conexión segura con el servicio";
    QTest::newRow("redirected in a loop") << "bucle" << "el servicio redirigió demasiadas veces";
  }
  void fallaDeRedEnEspanol() {
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    std::unique_ptr<CatalogoNubeFake> ajena;
    QString url = nube_->url();
    if (caso == QLatin1String("cerrado")) {
      QTcpServer cerrado;
      // Port 0 lets the system pick a free port. Closing the server leaves an address where
      // nothing listens, so the connection is refused at once.
      QVERIFY(cerrado.listen(QHostAddress::LocalHost, 0));
      url = QStringLiteral("https://127.0.0.1:%1/api/").arg(cerrado.serverPort());
      cerrado.close();
    } else if (caso == QLatin1String("certificado")) {
      ajena = std::make_unique<CatalogoNubeFake>(CatalogoNubeFake::NoConfiable);
      url = ajena->url();
    } else {
      GuionNube g;
      g.http = 302;
      // The redirect points back to the address that was asked for, so following it brings the
      // same 302 again until the client's limit on redirects ends the loop.
      g.ubicacion = url.toUtf8();
      nube_->setGuion(QString(), g);
    }
    QElapsedTimer reloj;
    reloj.start();
    try {
      // Envia() takes the full address as an argument, so this test does not go through
      // config.ini.
      Transporte::Envia(url, QStringLiteral("{}"));
      QFAIL("answered");
    } catch (const Transporte::ERed& e) {
      const QString texto = QString::fromStdString(e.what());
      // The message starts with the address and the Spanish sentence. Only the start is compared
      // because the network layer's detail may follow.
      QVERIFY2(texto.startsWith(url + QStringLiteral(": ") + mensaje), qPrintable(texto));
    }
    // Well under the normal 15000 ms wait, so each failure was recognised as such and not merely
    // timed out.
    QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
  }

  // The token goes to the service's own origin only: a redirect to another host name is not
  // followed, so that host never sees the request or its Authorization header.
  void redireccionAOtroHost() {
    fakes::TaecelFake otro(false);   // another HTTPS server, reached by the name "localhost"
    QVERIFY(otro.listo());
    // Trusting this server's certificate removes an unknown issuer as the cause of the failure.
    Transporte::ConfiaEnAutoridad(QSslCertificate::fromPath(otro.archivoCertificado()).first());
    QString destino = otro.url();
    destino.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
    GuionNube g;
    // 307 keeps the method and the body, so a client that followed it would repeat the whole POST
    // at the other host.
    g.http = 307;
    g.ubicacion = (destino + QStringLiteral("/api/")).toUtf8();
    nube_->setGuion(QString(), g);
    const QString token = QStringLiteral("SECRETO");
    // The token is passed by pointer, which lets a call go without one: limites() passes nullptr
    // to Descarga().
    QVERIFY_THROWS_EXCEPTION(Transporte::ERed, Transporte::Envia(nube_->url(), QStringLiteral("{}"), &token));
    // The single request is the one answered with the redirect; the client neither retried it nor
    // went on to the other server.
    QCOMPARE(nube_->peticiones().size(), 1);
    QVERIFY(otro.peticiones().isEmpty());
  }

  // A server that keeps sending a byte now and then is given up on: a look-up and a download
  // each end at their overall limit with a Spanish message, and a reply that stops moving at
  // the wait without progress. What a download wrote before is only what arrived.
  void limites_data() {
    // The trickling rows send a piece every 300 ms, under the wait of 1000, so only the overall
    // limit of 2000 can stop them. The silent rows delay 4000 ms, so the wait runs out at 1000,
    // before the overall limit does.
    QTest::addColumn<bool>("descarga");
    QTest::addColumn<int>("pasoMs");
    QTest::addColumn<int>("demoraMs");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("look-up trickling past its limit") << false << 300 << 0 << "el servicio no terminó de responder en 2 segundos";
    QTest::newRow("download trickling past its limit") << true << 300 << 0 << "el servicio no terminó de responder en 2 segundos";
    QTest::newRow("look-up without a byte") << false << 0 << 4000 << "el servicio no envió nada en 1 segundos";
    QTest::newRow("download without a byte") << true << 0 << 4000 << "el servicio no envió nada en 1 segundos";
  }
  void limites() {
    QFETCH(bool, descarga);
    QFETCH(int, pasoMs);
    QFETCH(int, demoraMs);
    QFETCH(QString, mensaje);
    Transporte::setEsperaSinProgreso(1000);
    Transporte::setLimiteConsulta(2000);
    Transporte::setLimiteDescarga(2000);
    GuionNube g;
    g.cuerpo = kEncontrado;
    g.pasoMs = pasoMs;
    g.piezas = 20;   // 6 s in all, never 1 s without a byte
    g.demoraMs = demoraMs;
    nube_->setGuion(QString(), g);
    // Descarga() writes to a device that the caller has already opened; a buffer in memory stands
    // in for the file.
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    QElapsedTimer reloj;
    reloj.start();
    try {
      if (descarga)
        Transporte::Descarga(nube_->url(), QStringLiteral("{}"), nullptr, destino);
      else
        Transporte::Envia(nube_->url(), QStringLiteral("{}"));
      QFAIL("the exchange went on past its limit");
    } catch (const Transporte::ERed& e) {
      // The whole message is compared here, not just its start: a time-out adds no detail from the
      // network layer.
      QCOMPARE(QString::fromUtf8(e.what()), nube_->url() + QStringLiteral(": ") + mensaje);
      // EVencido is a kind of ERed, so existing handlers catch it, while a caller that cares can
      // tell running out of time from other failures.
      QVERIFY(dynamic_cast<const Transporte::EVencido*>(&e));
    }
    // 3500 lies above the 2000 limit and below both the 4000 ms delay and the 6000 ms trickle, so
    // passing means the client gave up and did not wait for the server to finish.
    QVERIFY2(reloj.elapsed() < 3500, qPrintable(QString::number(reloj.elapsed())));
    // At 300 ms a piece, about 6 of the 20 fit into 2 seconds, so a download leaves part of the
    // body in the device and its caller must discard it. A look-up does not use the buffer, which
    // stays at 0 bytes.
    QVERIFY(destino.size() < kEncontrado.size());
  }

  // A reply above the client's limit is refused with a clear message, announced or not.
  void respuestaDemasiadoGrande_data() {
    // With an announced length the size can be known from the header. Without one the client has
    // to count what arrives, so both ways need a row.
    QTest::addColumn<bool>("sinLargo");
    QTest::newRow("announced length") << false;
    QTest::newRow("no announced length") << true;
  }
  void respuestaDemasiadoGrande() {
    QFETCH(bool, sinLargo);
    GuionNube g;
    // 5 * 1024 * 1024 is 5242880 bytes of text against a limit of 4194304. The JSON around it is
    // well formed, so its size is the only thing wrong with the transfer.
    g.cuerpo = "{\"response\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}";
    g.sinLargo = sinLargo;
    nube_->setGuion(QString(), g);
    try {
      Transporte::Envia(nube_->url(), QStringLiteral("{}"));
      QFAIL("a reply of 5 MB was taken");
    } catch (const Transporte::ERed& e) {
      // Only the end is compared, because what precedes the sentence in the message is not the
      // point here.
      QVERIFY2(QString::fromUtf8(e.what()).endsWith(QStringLiteral("la respuesta del servicio supera el tamaño máximo de 4 MB")),
               e.what());
    }
  }
};

TOLVAR_TEST_MAIN(TestApiRestTransporte)
#include "tst_ApiRestTransporte.moc"
