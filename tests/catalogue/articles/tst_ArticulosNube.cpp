// The shared barcode catalogue hooks against the catalogue on the loopback: the look-up of a
// new code in ARTICULOS_REZ and then in the cloud, the notification after a save (nothing,
// a suggestion or a pending article) sent on a worker thread, tokens never reused, refused
// and failed calls, and silence when no service is configured.
#include "support/TestEnv.h"

#include "catalogue/articles/ArticulosNube.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/CatalogoNubeFake.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include <mutex>

using ArticulosNube::TDatosNube;
using ui::DialogTester;

namespace {

// The log lines written meanwhile, from any thread.
class Bitacora {
public:
  // The echo hook belongs to the shared log family and holds a pointer to this object. Keep one
  // Bitacora alive at a time: whichever is destroyed first clears the hook for both.
  Bitacora() {
    synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
    synlog::TSynLog::Family().SetEchoCustom([this](synlog::TSynLog*, synlog::TSynLogInfo nivel, const QString& texto) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Lines of other levels are dropped, so a text that a test looks for must have been logged
      // as sllInfo.
      if (nivel == synlog::sllInfo) lineas_ << texto;
      return true;
    });
  }
  // The hook has to go before the list and the mutex do, or a later log line would write into a
  // destroyed object.
  ~Bitacora() { synlog::TSynLog::Family().SetEchoCustom({}); }
  // Returns a copy made under the lock, so the caller can search it while a worker thread is still
  // logging.
  QStringList lineas() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lineas_;
  }

private:
  // Mutable so that the const reader can lock it too.
  mutable std::mutex mutex_;
  QStringList lineas_;
};

// A service whose clients note the thread they were made on.
ArticulosNube::TServicio conHilos(ArticulosNube::TServicio base, std::shared_ptr<QList<QThread*>> hilos,
                                  std::shared_ptr<std::mutex> mutex) {
  // The original factory is kept and called from inside the new one, so the client itself is
  // unchanged and only the calling thread is noted. The list and the mutex are captured as shared
  // pointers because the configured service may outlive the test function that made them. The lock
  // also covers the making of the client, so two workers take turns here.
  auto crea = base.CreaCliente;
  base.CreaCliente = [crea, hilos, mutex] {
    std::lock_guard<std::mutex> lock(*mutex);
    hilos->append(QThread::currentThread());
    return crea();
  };
  return base;
}

} // namespace

// Each test, and each data row, gets its own program folder, database connection and fake cloud
// from init(), so requests and tokens counted in one row never include those of another. The
// service and the sync flag are global to the program, which is why cleanup() puts both back.
class TestArticulosNube : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  std::unique_ptr<fakes::CatalogoNubeFake> nube_;
  // Request names as the fake knows them, compared with the nombre() of each recorded request.
  const fakes::NombresNube nombres_ = fakes::CatalogoNubeFake::nombres();

  // Stores the code as plain text and both descriptions ciphered with the key from
  // ObtieneLlaveUsuarios(), the form the look-up has to decipher. Bound parameters let a code such
  // as 75'01 go in with its quote.
  void agregaLocal(const QString& codigo, const QString& corta, const QString& larga) {
    const QString llave = rezFunc::ObtieneLlaveUsuarios();
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO ARTICULOS_REZ (codigo, desc_corta, desc_larga) VALUES (:c, :dc, :dl)"));
    q.ParamByName(QStringLiteral("c")).setAsString(codigo);
    q.ParamByName(QStringLiteral("dc")).setAsString(rezFunc::CifraTexto(corta, llave));
    q.ParamByName(QStringLiteral("dl")).setAsString(rezFunc::CifraTexto(larga, llave));
    q.ExecSQL();
  }

private Q_SLOTS:
  // The order matters: the folder holds the database that both connections open, and the fake must
  // exist before its service can be configured.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    QVERIFY(dm::ConectaBaseDatos());
    nube_ = std::make_unique<fakes::CatalogoNubeFake>();
    // The one product the cloud knows. Tests that need an unknown code use a different number.
    nube_->agregaProducto(QStringLiteral("7509876543210"), QStringLiteral("JABON ROSA"),
                          QStringLiteral("JABON DE TOCADOR ROSA 150 G"));
    ArticulosNube::ConfiguraServicio(nube_->servicio());
    // With this flag off the look-up never turns to the cloud, as the row "cloud catalogue off"
    // shows.
    rezConsts::bTolvarSync = true;
    DialogTester::clear();
  }
  // Workers may still be talking to the fake, so they are waited for before the service is removed
  // and the fake destroyed. The program's data module and the test's connection then go before the
  // folder with their database.
  void cleanup() {
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    ArticulosNube::QuitaServicio();
    rezConsts::bTolvarSync = false;
    QVERIFY(DialogTester::records().isEmpty());   // the hooks never say anything
    nube_.reset();
    delete dm::dmDatos;
    conn_.reset();
    folder_.reset();
  }

  // --- Look-up -----------------------------------------------------------------------------

  void buscaEnTablaLocal() {
    // Known locally: the deciphered descriptions, and the cloud is not asked.
    agregaLocal(QStringLiteral("75'01"), QStringLiteral("ATUN EN AGUA"), QStringLiteral("ATUN EN AGUA LATA 140 G"));
    // Created after the row is inserted and before the look-up, so it is listening when the
    // look-up writes its line.
    Bitacora bitacora;
    TDatosNube datos;
    const ArticulosNube::TBusquedaREZ r = ArticulosNube::BuscarArticuloREZ(QStringLiteral("75'01"), datos);
    QVERIFY(r.EncontradoLocal);
    QVERIFY(!r.EncontradoNube);
    QCOMPARE(r.DescCorta, QStringLiteral("ATUN EN AGUA"));
    QCOMPARE(r.DescLarga, QStringLiteral("ATUN EN AGUA LATA 140 G"));
    // The flag is set for a local hit too. What tells the two apart is CodigoCloud, which stays
    // empty here, and NotificaGuardado later treats such a record as pending, not as a suggestion.
    QVERIFY(datos.ArticuloCloudFound);
    QVERIFY(datos.CodigoCloud.isEmpty());
    QVERIFY(nube_->peticiones().isEmpty());
    // contains() on a string list compares whole lines, so the logged text must match exactly,
    // semicolon included.
    QVERIFY(bitacora.lineas().contains(QStringLiteral("procedure TfrmArticulos.BuscarArticuloREZ;")));
  }

  // Each row sets the token's status and the three switches, then names the requests that should
  // reach the fake. An empty list means that the look-up stopped before using the network.
  void buscaEnNube_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("estadoToken");
    QTest::addColumn<bool>("sincroniza");   // rezConsts::bTolvarSync
    QTest::addColumn<bool>("enLinea");
    QTest::addColumn<bool>("configurado");
    QTest::addColumn<bool>("encontrado");
    QTest::addColumn<QStringList>("peticiones");   // request names, in order
    QTest::addColumn<QString>("bitacora");         // a line logged, or empty

    // A look-up takes two requests: a token first, then the article itself.
    const QStringList ambas{nombres_.Token, nombres_.Get};
    // The blanks around the code are deliberate: the request must carry 7509876543210 without
    // them.
    QTest::newRow("known to the cloud") << " 7509876543210 " << 200 << true << true << true << true << ambas << QString();
    // Both requests are made here; it is the answer to the second that says the article is
    // missing, and its message ends up in the log.
    QTest::newRow("unknown to the cloud") << "7500000000001" << 200 << true << true << true << false << ambas
                                          << "Artículo no encontrado";
    // Without a token the article is never asked for, so the list stops at the first request.
    QTest::newRow("token refused") << "7509876543210" << 403 << true << true << true << false << QStringList{nombres_.Token}
                                   << "Equipo no registrado";
    // In this row and the next two a single switch is off, and each alone is enough to prevent
    // even the token request.
    QTest::newRow("cloud catalogue off") << "7509876543210" << 200 << false << true << true << false << QStringList{} << QString();
    QTest::newRow("offline") << "7509876543210" << 200 << true << false << true << false << QStringList{} << QString();
    QTest::newRow("no service configured") << "7509876543210" << 200 << true << true << false << false << QStringList{} << QString();
  }
  void buscaEnNube() {
    QFETCH(QString, codigo);
    QFETCH(int, estadoToken);
    QFETCH(bool, sincroniza);
    QFETCH(bool, enLinea);
    QFETCH(bool, configurado);
    QFETCH(bool, encontrado);
    QFETCH(QStringList, peticiones);
    QFETCH(QString, bitacora);

    nube_->setEstadoToken(estadoToken);
    rezConsts::bTolvarSync = sincroniza;
    // Replaces what init() configured. Being offline is a property of the service given here,
    // whereas an unconfigured program has no service at all.
    if (configurado) ArticulosNube::ConfiguraServicio(nube_->servicio(enLinea));
    else ArticulosNube::QuitaServicio();
    QCOMPARE(ArticulosNube::ServicioConfigurado(), configurado);
    Bitacora log;
    TDatosNube datos;
    const ArticulosNube::TBusquedaREZ r = ArticulosNube::BuscarArticuloREZ(codigo, datos);
    QVERIFY(!r.EncontradoLocal);
    QCOMPARE(r.EncontradoNube, encontrado);
    QCOMPARE(datos.ArticuloCloudFound, encontrado);
    // The names are collected in order of arrival, so the comparison fails on a missing, an extra
    // or a swapped request.
    QStringList nombres;
    for (const auto& p : nube_->peticiones()) nombres << p.nombre();
    QCOMPARE(nombres, peticiones);
    if (encontrado) {
      QCOMPARE(r.DescCorta, QStringLiteral("JABON ROSA"));
      QCOMPARE(r.DescLarga, QStringLiteral("JABON DE TOCADOR ROSA 150 G"));
      QCOMPARE(datos.CodigoCloud, QStringLiteral("7509876543210"));
      QCOMPARE(datos.DescCortaCloud, QStringLiteral("JABON ROSA"));
      QCOMPARE(datos.DescLargaCloud, QStringLiteral("JABON DE TOCADOR ROSA 150 G"));
      // The look-up carries the trimmed code and the fresh token, as JSON.
      const fakes::PeticionNube get = nube_->peticiones(nombres_.Get).first();
      QCOMPARE(get.ruta, QStringLiteral("/api/articulossync/"));
      // The fake is new for each row, so the first token it issues is TOKEN-1.
      QCOMPARE(get.autorizacion, QStringLiteral("Bearer TOKEN-1"));
      QCOMPARE(get.tipoContenido, QStringLiteral("application/json"));
      QCOMPARE(get.param().value(QLatin1String("codigo")).toString(), QStringLiteral("7509876543210"));
      // The token request goes out before there is any token to show, so it must carry no
      // authorisation.
      QVERIFY(nube_->peticiones(nombres_.Token).first().autorizacion.isEmpty());
    } else {
      // A code left here after a failed look-up could make a later save pass for a change to a
      // cloud article.
      QVERIFY(datos.CodigoCloud.isEmpty());
    }
    if (!bitacora.isEmpty()) QVERIFY2(log.lineas().contains(bitacora), qPrintable(log.lineas().join(QLatin1Char('|'))));
  }

  void sinTablaLocalPreguntaALaNube() {
    // The data module is deleted and connected again so that the look-up runs on a connection
    // opened after the table was dropped. A missing table must count as not found locally and lead
    // on to the cloud.
    conn_->ExecuteDirect(QStringLiteral("DROP TABLE ARTICULOS_REZ"));
    delete dm::dmDatos;
    QVERIFY(dm::ConectaBaseDatos());
    TDatosNube datos;
    const ArticulosNube::TBusquedaREZ r = ArticulosNube::BuscarArticuloREZ(QStringLiteral("7509876543210"), datos);
    QVERIFY(r.EncontradoNube);
  }

  void falloDeTransporte() {
    // The look-up runs on the caller's thread and its failure reaches the caller.
    QTcpServer cerrado;
    // Port 0 lets the system choose a free port. Closing the listener leaves an address where
    // nothing answers, so the connection fails without a long wait.
    QVERIFY(cerrado.listen(QHostAddress::LocalHost, 0));
    const quint16 puerto = cerrado.serverPort();
    cerrado.close();
    const QString url = QStringLiteral("https://127.0.0.1:%1/api/").arg(puerto);
    ArticulosNube::ConfiguraServicio(fakes::CatalogoNubeFake::servicioEn(url));
    TDatosNube datos;
    QVERIFY_THROWS_EXCEPTION(ArticulosNube::ENube, ArticulosNube::BuscarArticuloREZ(QStringLiteral("7509876543210"), datos));
    // A notification that cannot reach the service ends quietly.
    QCOMPARE(ArticulosNube::NotificaGuardado(datos, QStringLiteral("7509876543210"), QStringLiteral("A"), QStringLiteral("B")),
             ArticulosNube::nfPendiente);
    // NotificaGuardado returned nfPendiente although nothing can be delivered: its result tells
    // what was decided, not what arrived. The failure happens on the worker, which must still end
    // within the wait.
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
  }

  // --- After a save ------------------------------------------------------------------------

  void notifica_data() {
    QTest::addColumn<QString>("origen");    // "mano", "nube", "local"
    QTest::addColumn<QString>("codigo");    // as saved
    QTest::addColumn<QString>("corta");
    QTest::addColumn<QString>("larga");
    QTest::addColumn<bool>("enLineaAlGuardar");
    QTest::addColumn<int>("esperado");      // ArticulosNube::TNotificacion

    // The rows cover the decision after a save. A code that is not numeric sends nothing. A code
    // equal to the one found in the cloud, saved online, sends nothing if the texts are equal and
    // a suggestion if they differ. The remaining cases are pending articles.
    const QString cloud = QStringLiteral("7509876543210");
    QTest::newRow("alphanumeric code sends nothing") << "mano" << "ABC123" << "X" << "XX" << true << int(ArticulosNube::nfNinguna);
    QTest::newRow("typed by hand: pending") << "mano" << " 7501112223334 " << " GALLETA " << "GALLETA MARIA 200 G" << true
                                            << int(ArticulosNube::nfPendiente);
    QTest::newRow("cloud texts unchanged: nothing") << "nube" << cloud << "JABON ROSA" << "JABON DE TOCADOR ROSA 150 G" << true
                                                    << int(ArticulosNube::nfNinguna);
    // Only the long text differs, 150 G against 180 G, and that is enough for a suggestion.
    QTest::newRow("cloud texts changed: suggestion") << "nube" << cloud << "JABON ROSA" << "JABON DE TOCADOR ROSA 180 G" << true
                                                     << int(ArticulosNube::nfSugerencia);
    // The last digit goes from 0 to 1. The texts still equal those of the cloud, but they now
    // belong to another code, so the article is new to it.
    QTest::newRow("cloud code changed: pending") << "nube" << "7509876543211" << "JABON ROSA" << "JABON DE TOCADOR ROSA 150 G"
                                                 << true << int(ArticulosNube::nfPendiente);
    // Offline changes the decision, not the sending: the texts differ from the cloud's, yet a
    // pending article goes out in place of a suggestion, and both requests are still expected.
    QTest::newRow("cloud but offline at save: pending") << "nube" << cloud << "JABON" << "JABON" << false
                                                        << int(ArticulosNube::nfPendiente);
    QTest::newRow("from the local table: pending") << "local" << "7504445556667" << "ATUN" << "ATUN EN AGUA" << true
                                                   << int(ArticulosNube::nfPendiente);
  }
  void notifica() {
    QFETCH(QString, origen);
    QFETCH(QString, codigo);
    QFETCH(QString, corta);
    QFETCH(QString, larga);
    QFETCH(bool, enLineaAlGuardar);
    QFETCH(int, esperado);

    agregaLocal(QStringLiteral("7504445556667"), QStringLiteral("ATUN"), QStringLiteral("ATUN EN AGUA"));
    TDatosNube datos;
    // For "mano" the record stays empty, as when no look-up came before the save.
    datos.Limpia();
    if (origen != QLatin1String("mano")) {
      const QString buscado = origen == QLatin1String("nube") ? QStringLiteral("7509876543210") : QStringLiteral("7504445556667");
      // Comparing the two booleans checks both origins at once: found locally for "local", and not
      // found locally for "nube".
      QVERIFY(ArticulosNube::BuscarArticuloREZ(buscado, datos).EncontradoLocal == (origen == QLatin1String("local")));
      QVERIFY(datos.ArticuloCloudFound);
    }
    // Forgets the requests of the look-up, so the counts below are those of the notification
    // alone.
    nube_->limpia();

    auto hilos = std::make_shared<QList<QThread*>>();
    auto mutex = std::make_shared<std::mutex>();
    // Configured after the look-up, so the client made for that one is not noted and
    // enLineaAlGuardar applies to the save only.
    ArticulosNube::ConfiguraServicio(conHilos(nube_->servicio(enLineaAlGuardar), hilos, mutex));
    const auto r = ArticulosNube::NotificaGuardado(datos, codigo, corta, larga);
    QCOMPARE(int(r), esperado);
    // The saved values are stored trimmed before the call returns, even when nothing is to be
    // sent.
    QCOMPARE(datos.CodigoLocal, codigo.trimmed());
    QCOMPARE(datos.DescCortaLocal, corta.trimmed());
    QCOMPARE(datos.DescLargaLocal, larga.trimmed());
    // The list of threads is read below without its mutex, which holds only because the worker has
    // finished by then.
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));

    if (esperado == ArticulosNube::nfNinguna) {
      QVERIFY(nube_->peticiones().isEmpty());
      QVERIFY(hilos->isEmpty());
      return;
    }
    // One worker thread, not the caller's, made the client.
    QCOMPARE(hilos->size(), 1);
    // The pointer is compared and never followed, since that thread may already be gone.
    QVERIFY(hilos->first() != QThread::currentThread());
    QCOMPARE(nube_->peticiones().size(), 2);
    QCOMPARE(nube_->peticiones().first().nombre(), nombres_.Token);
    const fakes::PeticionNube envio = nube_->peticiones().last();
    QCOMPARE(envio.ruta, QStringLiteral("/api/articulossync/"));
    // In the "nube" rows the look-up has already used a token, so sending that one again would
    // fail here.
    QCOMPARE(envio.autorizacion, QStringLiteral("Bearer ") + nube_->tokens().last());
    const QJsonObject p = envio.param();
    QCOMPARE(p.value(QLatin1String("codigo")).toString(), codigo.trimmed());
    QCOMPARE(p.value(QLatin1String("usuario")).toString(), QString());
    // value() gives an empty string for an absent key as well, so the key's presence needs its own
    // check.
    QVERIFY(p.contains(QLatin1String("usuario")));
    if (esperado == ArticulosNube::nfSugerencia) {
      QCOMPARE(envio.nombre(), nombres_.Sugerencia);
      // The previous texts come from what the look-up stored in datos, the suggested ones from the
      // save.
      QCOMPARE(p.value(QLatin1String("descCortaAnterior")).toString(), QStringLiteral("JABON ROSA"));
      QCOMPARE(p.value(QLatin1String("descLargaAnterior")).toString(), QStringLiteral("JABON DE TOCADOR ROSA 150 G"));
      QCOMPARE(p.value(QLatin1String("descCortaSugerida")).toString(), corta.trimmed());
      QCOMPARE(p.value(QLatin1String("descLargaSugerida")).toString(), larga.trimmed());
    } else {
      QCOMPARE(envio.nombre(), nombres_.Pendiente);
      QCOMPARE(p.value(QLatin1String("descCorta")).toString(), corta.trimmed());
      QCOMPARE(p.value(QLatin1String("descLarga")).toString(), larga.trimmed());
    }
  }

  void tokenRechazadoNoEnviaNada() {
    TDatosNube datos;
    QVERIFY(ArticulosNube::BuscarArticuloREZ(QStringLiteral("7509876543210"), datos).EncontradoNube);
    nube_->limpia();
    nube_->setEstadoToken(401, QStringLiteral("Token vencido"));
    Bitacora log;
    // The saved texts differ from those of the cloud, so a suggestion is chosen and returned
    // before the worker learns that its token is refused.
    QCOMPARE(ArticulosNube::NotificaGuardado(datos, QStringLiteral("7509876543210"), QStringLiteral("JABON"), QStringLiteral("JABON")),
             ArticulosNube::nfSugerencia);
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    QCOMPARE(nube_->peticiones().size(), 1);   // the token request only
    QVERIFY(log.lineas().contains(QStringLiteral("Token vencido")));
    QVERIFY(log.lineas().contains(QStringLiteral("procedure TfrmArticulos.GuardaArticuloSugerenciaNube;")));
    // A pending article whose token is refused says nothing at all.
    nube_->limpia();
    // A record without a look-up leads to a pending article. The 401 is still in force, so again
    // only the token request is expected.
    TDatosNube otro;
    QCOMPARE(ArticulosNube::NotificaGuardado(otro, QStringLiteral("7501231231231"), QStringLiteral("A"), QStringLiteral("B")),
             ArticulosNube::nfPendiente);
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    QCOMPARE(nube_->peticiones().size(), 1);
  }

  void cadaEnvioConSuToken() {
    TDatosNube a, b;
    // Neither call waits for the other, so the two sends may overlap and compete for a token.
    ArticulosNube::NotificaGuardado(a, QStringLiteral("7501000000001"), QStringLiteral("A"), QStringLiteral("A"));
    ArticulosNube::NotificaGuardado(b, QStringLiteral("7501000000002"), QStringLiteral("B"), QStringLiteral("B"));
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    QCOMPARE(nube_->tokens().size(), 2);
    QStringList usados;
    // mid(7) cuts off "Bearer ", seven characters with its blank, and leaves the token.
    for (const auto& p : nube_->peticiones(nombres_.Pendiente)) usados << p.autorizacion.mid(7);
    // The sends may arrive in either order, so both lists are sorted before they are compared. A
    // token used twice would leave the lists different.
    usados.sort();
    QStringList tokens = nube_->tokens();
    tokens.sort();
    QCOMPARE(usados, tokens);
  }

  // At the exit a notification still under way gets a moment to finish; one whose service
  // does not answer is then broken off, so the exit neither waits out the network's limits
  // nor leaves a thread running. Notifications after that run as ever.
  void salidaCortaLaNotificacion_data() {
    QTest::addColumn<bool>("mudo");   // the service accepts the connection and never answers
    QTest::addColumn<int>("enviadas");
    QTest::newRow("servicio que no contesta") << true << 0;
    QTest::newRow("servicio lento que contesta") << false << 1;
  }
  void salidaCortaLaNotificacion() {
    QFETCH(bool, mudo);
    QFETCH(int, enviadas);
    // It listens, but no code reads from or writes to its connections, so the https handshake
    // never gets an answer.
    QTcpServer sordo;
    QVERIFY(sordo.listen(QHostAddress::LocalHost, 0));
    if (mudo) {
      ArticulosNube::ConfiguraServicio(
          fakes::CatalogoNubeFake::servicioEn(QStringLiteral("https://127.0.0.1:%1/api/").arg(sordo.serverPort())));
    } else {
      fakes::GuionNube lento;
      // The answer comes 400 ms after the request: still missing after the 200 ms pause below, but
      // well inside the 3000 ms given to DetieneNotificaciones.
      lento.demoraMs = 400;
      lento.cuerpo = QByteArrayLiteral("{\"response\":{\"message\":\"ok\",\"status\":200}}");
      nube_->setGuion(nombres_.Pendiente, lento);
    }
    TDatosNube datos;
    QCOMPARE(ArticulosNube::NotificaGuardado(datos, QStringLiteral("7501112223334"), QStringLiteral("GALLETA"),
                                             QStringLiteral("GALLETA MARIA 200 G")),
             ArticulosNube::nfPendiente);
    QTest::qWait(200);
    // A wait of 0 ms only asks whether anything is still running. Without this check the test
    // could pass with a notification that had already ended.
    QVERIFY(!ArticulosNube::EsperaNotificaciones(0));   // under way
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(ArticulosNube::DetieneNotificaciones(3000));
    // The limit is the 3000 ms of grace plus a margin for breaking off the call and ending its
    // thread.
    QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
    // The silent service is not the fake, so the fake has recorded nothing in that row. The slow
    // one has recorded its one request.
    QCOMPARE(nube_->peticiones(nombres_.Pendiente).size(), enviadas);

    // The next one is sent as ever.
    nube_->quitaGuiones();
    // Needed for the silent row, whose service still points at the listener that never answers.
    ArticulosNube::ConfiguraServicio(nube_->servicio());
    QCOMPARE(ArticulosNube::NotificaGuardado(datos, QStringLiteral("7501112223335"), QStringLiteral("GALLETA"),
                                             QStringLiteral("GALLETA MARIA 400 G")),
             ArticulosNube::nfPendiente);
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    // One more than before: 1 after the silent service, 2 after the slow one.
    QCOMPARE(nube_->peticiones(nombres_.Pendiente).size(), enviadas + 1);
  }

  void sinServicioNoHaceNada() {
    ArticulosNube::QuitaServicio();
    TDatosNube datos;
    // A numeric code without a look-up would be pending if a service were configured, so nfNinguna
    // here comes from its absence alone.
    QCOMPARE(ArticulosNube::NotificaGuardado(datos, QStringLiteral("7501112223334"), QStringLiteral("A"), QStringLiteral("B")),
             ArticulosNube::nfNinguna);
    QVERIFY(ArticulosNube::EsperaNotificaciones(100));
    QVERIFY(nube_->peticiones().isEmpty());
  }
};

TOLVAR_TEST_MAIN(TestArticulosNube)
#include "tst_ArticulosNube.moc"
