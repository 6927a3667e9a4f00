// A top-up's conversation with the service, against the loopback HTTPS fake: what is sent,
// what is recorded in TAECELRECARGAS for each reply script, the texts and notices of the
// outcome, the pending rule (a row before the request, kept until the outcome is known; no
// second request while it is open), final answers recorded whatever they hold, reconciliation
// row by row, the pause between status attempts, the exchange's limits, and the TLS checks.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Json.h"
#include "online/topups/TaecelApi.Request.h"
#include "online/topups/TaecelApi.StatusTXN.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using fakes::RespuestaTaecel;
using fakes::TaecelFake;
using TaecelApi::Request::TRequestThread;
using TaecelApi::Request::TResultRequest;
using TaecelApi::Request::TTaecelRequestManager;


namespace {

// A reply body with one value of its "data" object replaced (or the top level's with an
// empty dato).
QByteArray conValor(const QByteArray& cuerpo, const QString& dato, const QString& clave, const QJsonValue& valor) {
  QJsonObject o = QJsonDocument::fromJson(cuerpo).object();
  if (dato.isEmpty()) {
    o.insert(clave, valor);
  } else {
    QJsonObject d = o.value(dato).toObject();
    d.insert(clave, valor);
    o.insert(dato, d);
  }
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

struct TSalida {
  TResultRequest r;
  QStringList avisos;   // "caption: text" of the notices, in order
  QString error;
};

// The end of a request thread, seen as the payment dialog sees it: through a connection to an
// object that outlives the thread, and in the copy of its manager the thread fills before it
// ends (SetSalida). The thread deletes itself once finished; a call queued to the thread
// object itself is dropped when that deletion comes first.
struct TFin : QObject {
  TTaecelRequestManager salida;
  bool fin = false;
  explicit TFin(TRequestThread* hilo) {
    hilo->SetSalida(&salida);
    connect(hilo, &QThread::finished, this, [this] { fin = true; });
  }
};

} // namespace

class TestTaecelRequest : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TaecelFake> fake_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  void credenciales(const QString& key, const QString& nip) {
    db::TSql(conn(), QStringLiteral("DELETE FROM TAECELDATOSREGISTRO")).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES (:k, :n)"))
        .p("k", key)
        .p("n", nip)
        .Ejecuta();
  }

  // Runs one thread to its end, as the payment dialog does; Copia, when given, takes what the
  // thread's manager held at its end.
  TSalida corre(TRequestThread* hilo, TResultRequest& r, TTaecelRequestManager* Copia = nullptr) {
    TSalida s;
    TFin fin(hilo);
    hilo->start();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(fin.fin, 60000); }();
    [&] { QTRY_COMPARE(TRequestThread::Vivos(), 0); }();
    for (const auto& a : fin.salida.Avisos) s.avisos << a.Caption + QStringLiteral(": ") + a.Texto;
    s.error = fin.salida.ErrorEscapado;
    if (Copia) Copia->Assign(fin.salida);
    s.r = r;
    return s;
  }

  TSalida recarga(int bolsa = 1, bool requireMonto = false, TResultRequest* r = nullptr) {
    static TResultRequest propio;
    TResultRequest& res = r ? *r : propio;
    res = {};
    return corre(new TRequestThread(QStringLiteral("TEL050"), requireMonto, &res, bolsa, 7, QStringLiteral("5512345678"),
                                    QStringLiteral("50")),
                 res);
  }

  int filas(const QString& donde = QString()) {
    return testenv::scalar(conn(), QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS") + donde).toInt();
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(3, 20000, 5);
    credenciales(QStringLiteral("  LLAVE-1  "), QStringLiteral("NIP-1"));
    db::TSql(conn(), QStringLiteral("DELETE FROM TAECELRECARGAS")).Ejecuta();
    fake_ = std::make_unique<TaecelFake>();
    QVERIFY(fake_->listo());
    fake_->apunta(rezConsts::ArchivoConfiguracion());
    TTaecelRequestManager::kPausaMs = 10;
  }
  void cleanup() {
    QTRY_COMPARE(TRequestThread::Vivos(), 0);
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    TTaecelRequestManager::kPausaMs = 1000;
    fake_.reset();
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    ui::DialogTester::clear();
    testenv::CierraDemo(folder_);
  }

  void camposEnviados_data() {
    QTest::addColumn<bool>("requireMonto");
    QTest::addColumn<QStringList>("nombres");
    QTest::newRow("fixed amount") << false << QStringList{"key", "nip", "producto", "referencia"};
    QTest::newRow("typed amount") << true << QStringList{"key", "nip", "producto", "referencia", "monto"};
  }
  void camposEnviados() {
    QFETCH(bool, requireMonto);
    QFETCH(QStringList, nombres);
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::rechazo(QStringLiteral("Saldo insuficiente"), QStringLiteral("12"))}});
    recarga(1, requireMonto);
    const auto p = fake_->peticiones(TaecelFake::kRequest);
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].nombres(), nombres);
    QCOMPARE(p[0].campo(QStringLiteral("key")), QStringLiteral("LLAVE-1"));   // trimmed
    QCOMPARE(p[0].campo(QStringLiteral("referencia")), QStringLiteral("5512345678"));
    if (requireMonto) QCOMPARE(p[0].campo(QStringLiteral("monto")), QStringLiteral("50"));
  }

  // One row per reply script (airtime): the record, the status calls and the texts.
  void guiones_data() {
    QTest::addColumn<QList<RespuestaTaecel>>("request");
    QTest::addColumn<QList<RespuestaTaecel>>("status");
    QTest::addColumn<bool>("exito");
    QTest::addColumn<QString>("estatusFila");    // Status of the one row; empty: no row
    QTest::addColumn<int>("consultas");          // StatusTXN calls
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("aviso");          // a notice expected ("caption: text"), or empty
    QTest::addColumn<bool>("pendiente");

    const QString t = QStringLiteral("TX-100");
    const QList<RespuestaTaecel> acepta{{200, TaecelFake::exitoRequest(t)}};
    QTest::newRow("success") << acepta << QList<RespuestaTaecel>{{200, TaecelFake::status(true, t, "Exitosa")}} << true
                             << "Exitosa" << 1 << "La recarga se ha realizado con éxito." << QString() << false;
    QTest::newRow("refused") << QList<RespuestaTaecel>{{200, TaecelFake::rechazo("Número no válido", "21")}}
                             << QList<RespuestaTaecel>{} << false << QString() << 0
                             << "Número no válido Código de Error: 21." << QString() << false;
    // Answers that do not say the request was refused keep the row written before it went
    // out ('ENVIANDO', no TransID): the service may have taken it.
    QTest::newRow("RequestTXN 500") << QList<RespuestaTaecel>{{500, "boom"}} << QList<RespuestaTaecel>{} << false
                                    << "ENVIANDO" << 0 << "Error al contactar al servidor. Código de Error: 500"
                                    << "Error al procesar la petición.: Error al contactar al servidor. Código de Error: 500"
                                    << false;
    QTest::newRow("RequestTXN malformed")
        << QList<RespuestaTaecel>{{200, R"({"success":true,"data":"TX-100"})"}} << QList<RespuestaTaecel>{} << false
        << "ENVIANDO" << 0 << "Error desconocido, llamar a soporte!" << ": Error desconocido, llamar a soporte!" << false;
    QTest::newRow("RequestTXN without transID")
        << QList<RespuestaTaecel>{{200, R"({"success":true,"data":{}})"}} << QList<RespuestaTaecel>{} << false
        << "ENVIANDO" << 0 << "Error desconocido, llamar a soporte!" << QString() << false;
    QTest::newRow("transID longer than its column")
        << QList<RespuestaTaecel>{{200, TaecelFake::exitoRequest(QString(60, QLatin1Char('T')))}} << QList<RespuestaTaecel>{}
        << false << "ENVIANDO" << 0 << "Error desconocido, llamar a soporte!" << ": Error desconocido, llamar a soporte!"
        << false;
    QTest::newRow("dropped before reply")
        << QList<RespuestaTaecel>{{200, {}, true}} << QList<RespuestaTaecel>{} << false << "ENVIANDO" << 0
        << "Error al contactar al servidor. Código de Error: 0 Verifique en Recargas y Servicios en Linea antes de repetirla."
        << QString() << false;
    QTest::newRow("status false") << acepta
                                  << QList<RespuestaTaecel>{{200, TaecelFake::status(false, t, "Fallida", "Número inactivo", 33)}}
                                  << false << "Fallida" << 1 << "Número inactivo" << QString() << false;
    QTest::newRow("status 500 x15") << acepta << QList<RespuestaTaecel>{{500, "x"}} << false << "PENDIENTE" << 15
                                    << "La recarga quedó pendiente de confirmar (TransID TX-100). No la repita."
                                    << "Error al procesar la petición: Error al contactar al servidor. Código de Error: 500"
                                    << true;
    // A reply about another transaction says nothing of this one: made or refused, the row
    // stays pending and is asked again.
    for (const bool exitoOtra : {true, false})
      QTest::newRow(exitoOtra ? "status of another TransID, made" : "status of another TransID, refused")
          << acepta
          << QList<RespuestaTaecel>{{200, TaecelFake::status(exitoOtra, QStringLiteral("TX-999"),
                                                             exitoOtra ? "Exitosa" : "Fallida", "Otra", 33)}}
          << false << "PENDIENTE" << 15 << "La recarga quedó pendiente de confirmar (TransID TX-100). No la repita."
          << QString() << true;
    QTest::newRow("status unrecognised success") << acepta << QList<RespuestaTaecel>{{200, R"({"success":"yes"})"}}
                                                 << false << "PENDIENTE" << 15
                                                 << "La recarga quedó pendiente de confirmar (TransID TX-100). No la repita."
                                                 << QString() << true;
    // A final answer is recorded whatever else it holds: texts cut to their columns, values
    // of another JSON type kept as text, a missing date left empty.
    QTest::newRow("status without Fecha") << acepta
                                          << QList<RespuestaTaecel>{{200, R"({"success":true,"data":{"Saldo Final":"1"}})"}}
                                          << true << "Exitosa" << 1 << "La recarga se ha realizado con éxito."
                                          << QString() << false;
    QTest::newRow("Nota over 255") << acepta
                                   << QList<RespuestaTaecel>{{200, TaecelFake::status(true, t, "Exitosa", QString(300, 'n'))}}
                                   << true << "Exitosa" << 1 << "La recarga se ha realizado con éxito." << QString() << false;
    QTest::newRow("Status over 30") << acepta
                                    << QList<RespuestaTaecel>{{200, TaecelFake::status(false, t, QString(40, 'F'), "No", 5)}}
                                    << false << QString(30, 'F') << 1 << "No" << QString() << false;
    QTest::newRow("Folio of another type")
        << acepta
        << QList<RespuestaTaecel>{{200, conValor(TaecelFake::status(true, t, "Exitosa"), "data", "Folio", QJsonArray{1, 2})}}
        << true << "Exitosa" << 1 << "La recarga se ha realizado con éxito." << QString() << false;
    QTest::newRow("error of another type")
        << acepta
        << QList<RespuestaTaecel>{{200, conValor(TaecelFake::status(false, t, "Fallida", "Sin saldo"), "", "error", "x")}}
        << false << "Fallida" << 1 << "Sin saldo" << QString() << false;
  }
  void guiones() {
    QFETCH(QList<RespuestaTaecel>, request);
    QFETCH(QList<RespuestaTaecel>, status);
    QFETCH(bool, exito);
    QFETCH(QString, estatusFila);
    QFETCH(int, consultas);
    QFETCH(QString, mensaje);
    QFETCH(QString, aviso);
    QFETCH(bool, pendiente);
    fake_->guion(TaecelFake::kRequest, request);
    fake_->guion(TaecelFake::kStatus, status);
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const TSalida s = recarga();
    QCOMPARE(s.error, QString());
    QCOMPARE(s.r.Success, exito);
    QCOMPARE(s.r.Mensaje, mensaje);
    QCOMPARE(s.r.Pendiente, pendiente);
    if (!aviso.isEmpty()) QVERIFY2(s.avisos.contains(aviso), qPrintable(s.avisos.join(" | ")));
    // One request per sale, also when the connection drops before any answer.
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    QCOMPARE(fake_->peticiones(TaecelFake::kStatus).size(), consultas);
    for (const auto& p : fake_->peticiones(TaecelFake::kStatus))
      QCOMPARE(p.nombres(), (QStringList{"key", "nip", "transID"}));
    if (estatusFila.isEmpty()) {
      QCOMPARE(filas(), 0);
      QCOMPARE(s.r.ClaveRecarga, 0);
      return;
    }
    QCOMPARE(filas(), 1);
    db::TSql sql(conn(), QStringLiteral("SELECT * FROM TAECELRECARGAS"));
    db::TZQuery& q = sql.Abre();
    QCOMPARE(q.FieldByName("Clave").AsInteger(), s.r.ClaveRecarga);
    QCOMPARE(q.FieldByName("TransID").AsString(), estatusFila == "ENVIANDO" ? QString() : QStringLiteral("TX-100"));
    QCOMPARE(q.FieldByName("Status").AsString(), estatusFila);
    QCOMPARE(q.FieldByName("Telefono").AsString(), QStringLiteral("5512345678"));
    // The amount asked for until the service's answer names its own.
    QCOMPARE(q.FieldByName("Monto").AsString(),
             pendiente || status.isEmpty() || !status.last().cuerpo.contains("Monto") ? QStringLiteral("50")
                                                                                     : QStringLiteral("50.00"));
    QCOMPARE(q.FieldByName("Usuario").AsInteger(), 7);
    QCOMPARE(q.FieldByName("BolsaId").AsInteger(), 1);
    QCOMPARE(q.FieldByName("Codigo").AsString(), QStringLiteral("TEL050"));
    QCOMPARE(q.FieldByName("Caja").AsInteger(), 1);   // no [Config] Caja in the demo: box 1
    QVERIFY(q.FieldByName("FechaLocal").AsDateTime() >= antes);
    if (QTest::currentDataTag() == QLatin1String("Nota over 255"))
      QCOMPARE(q.FieldByName("Nota").AsString(), QString(255, 'n'));
    if (QTest::currentDataTag() == QLatin1String("Folio of another type"))
      QCOMPARE(q.FieldByName("Folio").AsString(), QStringLiteral("[1,2]"));
    if (QList<QByteArray>{"success", "status false"}.contains(QTest::currentDataTag())) {
      QCOMPARE(q.FieldByName("Fecha").AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(17, 8, 9)));
      QCOMPARE(q.FieldByName("SaldoFinal").AsString(), QStringLiteral("950.00"));
      QCOMPARE(q.FieldByName("Region").AsString(), QStringLiteral("9"));
      QCOMPARE(q.FieldByName("Folio").AsString(), QStringLiteral("F-TX-100"));
    }
  }

  void pagoDeServicio() {
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("S-1")}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "S-1", "Exitosa")}});
    QCOMPARE(recarga(3).r.Mensaje, QStringLiteral("El pago del servicio se ha realizado con éxito."));
  }

  // An accepted request whose other values are not of their usual JSON type (an error code
  // as text, a message that is a number) is still an acceptance: its transID is followed to
  // its outcome, never dropped as an unreadable reply.
  void aceptadaConValoresDeOtroTipo_data() {
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::newRow("error as text") << QByteArray(R"({"success":true,"error":"0","message":"OK","data":{"transID":"TX-77"}})");
    QTest::newRow("message an object") << QByteArray(R"({"success":"TRUE","error":0,"message":{"t":1},"data":{"transID":"TX-77"}})");
    QTest::newRow("error a fraction") << QByteArray(R"({"success":true,"error":0.5,"data":{"TransID":"TX-77"}})");
  }
  void aceptadaConValoresDeOtroTipo() {
    QFETCH(QByteArray, cuerpo);
    fake_->guion(TaecelFake::kRequest, {{200, cuerpo}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "TX-77", "Exitosa")}});
    const TSalida s = recarga();
    QVERIFY2(s.r.Success, qPrintable(s.r.Mensaje + " / " + s.avisos.join(" | ")));
    QCOMPARE(s.r.TransId, QStringLiteral("TX-77"));
    QCOMPARE(fake_->peticiones(TaecelFake::kStatus).size(), 1);
    QCOMPARE(filas(" WHERE TransID = 'TX-77' AND Status = 'Exitosa'"), 1);
  }

  // While a top-up of the same number and product has no known outcome, a new request is
  // refused with a text that names it, and nothing goes to the service.
  void repetidaRechazada_data() {
    QTest::addColumn<QList<RespuestaTaecel>>("request");
    QTest::addColumn<QList<RespuestaTaecel>>("status");
    QTest::addColumn<QString>("nombrada");
    QTest::newRow("pending") << QList<RespuestaTaecel>{{200, TaecelFake::exitoRequest("TX-31")}}
                             << QList<RespuestaTaecel>{{500, "x"}} << "(TransID TX-31)";
    QTest::newRow("sent, no answer") << QList<RespuestaTaecel>{{200, {}, true}} << QList<RespuestaTaecel>{}
                                     << "(sin TransID, enviada el ";
  }
  void repetidaRechazada() {
    QFETCH(QList<RespuestaTaecel>, request);
    QFETCH(QList<RespuestaTaecel>, status);
    QFETCH(QString, nombrada);
    fake_->guion(TaecelFake::kRequest, request);
    fake_->guion(TaecelFake::kStatus, status);
    QVERIFY(!recarga().r.Success);
    QCOMPARE(filas(), 1);
    const TSalida otra = recarga();
    QVERIFY(!otra.r.Success);
    QVERIFY2(otra.r.Mensaje.startsWith("La recarga TEL050 al 5512345678 está pendiente de confirmar ") &&
                 otra.r.Mensaje.contains(nombrada),
             qPrintable(otra.r.Mensaje));
    QCOMPARE(otra.avisos, QStringList{"Recargas: " + otra.r.Mensaje});
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    QCOMPARE(filas(), 1);
    // Another number is sold as usual.
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-32")}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "TX-32", "Exitosa")}});
    TResultRequest r;
    QVERIFY(corre(new TRequestThread("TEL050", false, &r, 1, 7, "5599999999", "50"), r).r.Success);
  }

  // Two registers send the same number and product at the same instant, each on its own
  // connection to the one database: the second waits while the first looks for an open top-up
  // and writes its 'ENVIANDO' row, then finds that row and is refused with the text that names
  // it. One request reaches the service.
  void dosCajasALaVez() {
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-50")}, {200, TaecelFake::exitoRequest("TX-51")}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "{transID}", "Exitosa")}});
    std::atomic<int> llamadas{0};
    std::atomic<bool> revisada{false};
    std::atomic<bool> segundaTermino{false};
    std::atomic<bool> sigue{false};
    // The first register stops right after its check, holding the number's lock, until the
    // second one is seen waiting for that lock (or has ended): however slow the machine, the
    // second asks while the first is in the middle of its own.
    TTaecelRequestManager::TrasRevisarAbierta = [&] {
      if (llamadas++ != 0) return;
      revisada = true;
      QElapsedTimer reloj;
      reloj.start();
      while (!sigue && reloj.elapsed() < 60000) QThread::msleep(5);
    };
    // The second register's statement on the lock table still running: waiting for the lock.
    auto esperaCandado = [this] {
      return testenv::scalar(conn(), "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                     "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                     "AND MON$SQL_TEXT CONTAINING 'TAECELENVIOS'")
                 .toInt() > 0;
    };
    TResultRequest r1, r2;
    QStringList avisos2;
    auto* primera = new TRequestThread("TEL050", false, &r1, 1, 7, "5512345678", "50");
    auto* segunda = new TRequestThread("TEL050", false, &r2, 1, 8, "5512345678", "50");
    TFin fin1(primera), fin2(segunda);
    QObject::connect(segunda, &QThread::finished, segunda, [&] { segundaTermino = true; }, Qt::DirectConnection);
    // Whatever ends this function, both threads are let go and have ended before what they
    // write here goes; one never started is freed.
    QPointer<TRequestThread> hilos[] = {primera, segunda};
    auto suelta = qScopeGuard([&] {
      sigue = true;
      fake_->suelta();
      QElapsedTimer espera;
      espera.start();
      for (QPointer<TRequestThread>& h : hilos) {
        while (h && h->isRunning() && espera.elapsed() < 60000) QTest::qWait(20);
        if (h && !h->isRunning() && !h->isFinished()) delete h.data();
      }
      TTaecelRequestManager::TrasRevisarAbierta = {};
    });
    primera->start();
    QTRY_VERIFY_WITH_TIMEOUT(revisada, 30000);
    segunda->start();
    QTRY_VERIFY_WITH_TIMEOUT(segundaTermino || esperaCandado(), 30000);
    // The first register's top-up gets no answer from the service until the second has ended:
    // the second looks again only after a random pause, and a first one completed meanwhile
    // would be closed, when selling the same number again is allowed.
    fake_->retiene();
    sigue = true;
    QTRY_VERIFY_WITH_TIMEOUT(fin2.fin, 60000);
    fake_->suelta();
    QTRY_VERIFY_WITH_TIMEOUT(fin1.fin, 60000);
    QTRY_COMPARE(TRequestThread::Vivos(), 0);
    for (const auto& a : fin2.salida.Avisos) avisos2 << a.Caption + QStringLiteral(": ") + a.Texto;
    TTaecelRequestManager::TrasRevisarAbierta = {};

    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    QVERIFY(r1.Success);
    QVERIFY(!r2.Success);
    const QString enviada = db::TSql(conn(), "SELECT FechaLocal FROM TAECELRECARGAS")
                                .Escalar()
                                .toDateTime()
                                .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QVERIFY2(r2.Mensaje.startsWith("La recarga TEL050 al 5512345678 está pendiente de confirmar (") &&
                 (r2.Mensaje.contains("(TransID TX-50)") || r2.Mensaje.contains("(sin TransID, enviada el " + enviada + ")")),
             qPrintable(r2.Mensaje + " / " + enviada));
    QCOMPARE(avisos2, QStringList{"Recargas: " + r2.Mensaje});
    QCOMPARE(testenv::scalar(conn(), "SELECT LIST(TransID || '=' || Status) FROM TAECELRECARGAS"),
             QStringLiteral("TX-50=Exitosa"));
  }

  // The row goes in before the request goes out: a database that refuses it stops the sale
  // before the service is asked.
  void sinFilaNoSePide() {
    db::TSql(conn(), "CREATE EXCEPTION E_PRUEBA_RECARGA 'sin recargas'").Ejecuta();
    db::TSql(conn(), "CREATE TRIGGER T_PRUEBA_RECARGA FOR TAECELRECARGAS BEFORE INSERT AS "
                     "BEGIN EXCEPTION E_PRUEBA_RECARGA; END").Ejecuta();
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-40")}});
    const TSalida s = recarga();
    db::TSql(conn(), "DROP TRIGGER T_PRUEBA_RECARGA").Ejecuta();
    db::TSql(conn(), "DROP EXCEPTION E_PRUEBA_RECARGA").Ejecuta();
    QVERIFY(!s.r.Success);
    QVERIFY2(s.error.contains("sin recargas"), qPrintable(s.error));
    QVERIFY(fake_->peticiones(TaecelFake::kRequest).isEmpty());
    QCOMPARE(filas(), 0);
  }

  // A [Config] Caja that names no register stops the top-up before the service is asked: it
  // is not sold as register 1's.
  void cajaQueNoEsNoSePide_data() {
    QTest::addColumn<QString>("caja");
    QTest::newRow("letra") << QStringLiteral("abc");
    QTest::newRow("negativa") << QStringLiteral("-2");
    QTest::newRow("fracción") << QStringLiteral("1.5");
  }
  void cajaQueNoEsNoSePide() {
    QFETCH(QString, caja);
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), caja);
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-41")}});
    const TSalida s = recarga();
    QVERIFY(!s.r.Success);
    QCOMPARE(s.error, rezConsts::MensajeCajaNoValida(caja));
    QVERIFY(fake_->peticiones(TaecelFake::kRequest).isEmpty());
    QCOMPARE(filas(), 0);
  }

  // Fifteen status attempts without an answer, each one a second after the last; then
  // "Verificar" asks for the same transaction and completes the same row.
  void pendienteYVerificacion() {
    TTaecelRequestManager::kPausaMs = 1000;
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-7")}});
    fake_->guion(TaecelFake::kStatus, {{500, "x"}});
    TResultRequest r;
    TTaecelRequestManager copia;
    corre(new TRequestThread(QStringLiteral("TEL050"), false, &r, 1, 7, "5512345678", "50"), r, &copia);
    QVERIFY(r.Pendiente);
    const auto intentos = fake_->peticiones(TaecelFake::kStatus);
    QCOMPARE(intentos.size(), 15);
    for (int i = 1; i < intentos.size(); ++i) {
      const qint64 pausa = intentos[i].instanteMs - intentos[i - 1].instanteMs;
      QVERIFY2(pausa >= 990 && pausa < 1900, qPrintable(QString::number(pausa)));
    }
    const int clave = r.ClaveRecarga;
    QVERIFY(clave > 0);

    TTaecelRequestManager::kPausaMs = 10;
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "TX-7", "Exitosa")}});
    TResultRequest v;
    corre(new TRequestThread(copia, &v), v);
    QVERIFY(v.Success);
    QCOMPARE(v.Mensaje, QStringLiteral("La recarga se ha realizado con éxito."));
    QCOMPARE(v.ClaveRecarga, clave);
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);   // never a new request
    QCOMPARE(filas(), 1);
    QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS"), QStringLiteral("Exitosa"));
  }

  // Pending rows are asked for again on a worker thread; a final answer completes them. A
  // reply about another transaction is no answer: the row stays pending, and a paid one is
  // not told as refused.
  void conciliacion_data() {
    QTest::addColumn<QString>("transIDRespuesta");
    QTest::addColumn<bool>("exito");
    QTest::addColumn<bool>("pagada");
    QTest::addColumn<QString>("estatus");
    QTest::addColumn<int>("avisos");
    QTest::newRow("refused") << "TX-9" << false << false << "Fallida" << 0;
    QTest::newRow("refused, paid") << "TX-9" << false << true << "Fallida" << 1;
    QTest::newRow("another made") << "TX-8" << true << false << "PENDIENTE" << 0;
    QTest::newRow("another refused") << "TX-8" << false << false << "PENDIENTE" << 0;
    QTest::newRow("another refused, paid") << "TX-8" << false << true << "PENDIENTE" << 0;
  }
  void conciliacion() {
    QFETCH(QString, transIDRespuesta);
    QFETCH(bool, exito);
    QFETCH(bool, pagada);
    QFETCH(QString, estatus);
    QFETCH(int, avisos);
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-9")}});
    fake_->guion(TaecelFake::kStatus, {{200, {}, true}});
    const TSalida s = recarga();
    QVERIFY(s.r.Pendiente);
    if (pagada)
      db::TSql(conn(), "INSERT INTO TaecelPagos (venta, tipopago, importe, orden) VALUES (:v, 1, 50, 0)")
          .p("v", s.r.ClaveRecarga)
          .Ejecuta();
    fake_->guion(TaecelFake::kStatus,
                 {{200, TaecelFake::status(exito, transIDRespuesta, exito ? "Exitosa" : "Fallida", "Sin saldo", 4)}});
    ui::DialogTester::clear();
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(filas(), 1);
    QCOMPARE(testenv::scalar(conn(), "SELECT TransID || '=' || Status FROM TAECELRECARGAS"), "TX-9=" + estatus);
    QCOMPARE(testenv::mensajes().size(), avisos);
  }

  // Reconciliation settles row by row: one row that cannot be stored leaves the next one to
  // its answer.
  void conciliacionFilaPorFila() {
    db::TSql(conn(), "INSERT INTO TAECELRECARGAS (TransID, Status, Usuario, BolsaId, Caja, Codigo) "
                     "VALUES ('TX-A', 'PENDIENTE', 7, 1, 1, 'TEL050')").Ejecuta();
    db::TSql(conn(), "INSERT INTO TAECELRECARGAS (TransID, Status, Usuario, BolsaId, Caja, Codigo) "
                     "VALUES ('TX-B', 'PENDIENTE', 7, 1, 1, 'TEL050')").Ejecuta();
    db::TSql(conn(), "CREATE EXCEPTION E_PRUEBA_FILA 'fila A'").Ejecuta();
    db::TSql(conn(), "CREATE TRIGGER T_PRUEBA_FILA FOR TAECELRECARGAS BEFORE UPDATE AS "
                     "BEGIN IF (NEW.TransID = 'TX-A') THEN EXCEPTION E_PRUEBA_FILA; END").Ejecuta();
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "{transID}", "Exitosa")}});
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    db::TSql(conn(), "DROP TRIGGER T_PRUEBA_FILA").Ejecuta();
    db::TSql(conn(), "DROP EXCEPTION E_PRUEBA_FILA").Ejecuta();
    QCOMPARE(testenv::scalar(conn(), "SELECT LIST(TransID || '=' || Status, ' ') FROM "
                                     "(SELECT * FROM TAECELRECARGAS ORDER BY Clave)"),
             QStringLiteral("TX-A=PENDIENTE TX-B=Exitosa"));
  }

  // Amounts the service sends as JSON numbers keep their shortest decimal text.
  void numerosComoTexto_data() {
    QTest::addColumn<QByteArray>("numero");
    QTest::addColumn<QString>("texto");
    QTest::newRow("0.1") << QByteArray("0.1") << "0.1";
    QTest::newRow("1234.56") << QByteArray("1234.56") << "1234.56";
    QTest::newRow("whole") << QByteArray("50") << "50";
    QTest::newRow("a million") << QByteArray("1000000") << "1000000";
  }
  void numerosComoTexto() {
    QFETCH(QByteArray, numero);
    QFETCH(QString, texto);
    QString leido;
    TaecelApi::Json::Lee(QJsonDocument::fromJson("{\"Saldo\":" + numero + "}").object(), "Saldo", leido);
    QCOMPARE(leido, texto);
    const QByteArray status = R"({"success":true,"data":{"Monto":)" + numero + R"(,"Saldo Final":)" + numero +
                              R"(,"Fecha":"2024-03-05 17:08:09"}})";
    const auto r = TaecelApi::StatusTXN::TStatusResponseTXNClass::LeeRespuesta(QString::fromUtf8(status));
    QCOMPARE(r->data->Monto, texto);
    QCOMPARE(r->data->SaldoFinal, texto);
  }

  // The exchange has a total deadline, however slowly the bytes come, and a size limit. The
  // oversized reply gets a deadline it cannot reach on a loaded machine, so that only its size
  // can end it.
  void limitesDelIntercambio_data() {
    QTest::addColumn<RespuestaTaecel>("respuesta");
    QTest::addColumn<int>("plazo");
    QTest::addColumn<QString>("error");
    QTest::newRow("trickled one byte each 40 ms") << RespuestaTaecel{200, TaecelFake::exitoRequest("TX-50"), false, 0, 40}
                                                  << 2000 << "El servicio no respondió en 2 segundos.";
    QTest::newRow("a reply of 5 MB")
        << RespuestaTaecel{200, "{\"success\":true,\"x\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}"} << 60000
        << "La respuesta del servicio supera el tamaño máximo de 4 MB.";
  }
  void limitesDelIntercambio() {
    QFETCH(RespuestaTaecel, respuesta);
    QFETCH(int, plazo);
    QFETCH(QString, error);
    fake_->guion(TaecelFake::kRequest, {respuesta});
    QElapsedTimer reloj;
    reloj.start();
    const TaecelApi::DM::TRespuesta r = TaecelApi::DM::Intercambia(TaecelFake::kRequest, {{"key", "k"}}, plazo);
    QVERIFY2(reloj.elapsed() < plazo + 3000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(r.Status, 0);
    QVERIFY(r.Cuerpo.isEmpty());
    QCOMPARE(r.ErrorMensaje, error);
  }

  void sinCredenciales() {
    db::TSql(conn(), QStringLiteral("DELETE FROM TAECELDATOSREGISTRO")).Ejecuta();
    const TSalida s = recarga();
    QVERIFY(!s.r.Success);
    QVERIFY(s.r.Mensaje.isEmpty());
    QVERIFY(s.avisos.isEmpty());
    QVERIFY(fake_->peticiones().isEmpty());
  }

  // A certificate nobody trusts is a transport failure (status 0); checks are never off.
  void certificadoNoConfiable() {
    fake_.reset();
    TaecelFake ajeno(false);
    ajeno.apunta(rezConsts::ArchivoConfiguracion());
    ajeno.guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-1")}});
    const TaecelApi::DM::TRespuesta r = TaecelApi::DM::Intercambia(TaecelFake::kRequest, {{"key", "k"}}, 10000);
    QCOMPARE(r.Status, 0);
    QVERIFY(r.Fallo());
    QVERIFY(ajeno.peticiones().isEmpty());
  }

  void fechaDelServicio() {
    QCOMPARE(TaecelApi::StatusTXN::FechaServicio(QStringLiteral("2024-03-05 17:08:09")),
             QDateTime(QDate(2024, 3, 5), QTime(17, 8, 9, 0), Qt::LocalTime));
    QVERIFY_THROWS_EXCEPTION(std::exception, TaecelApi::StatusTXN::FechaServicio(QStringLiteral("2024-xx-05 17:08:09")));
  }

  void successReconocido_data() {
    QTest::addColumn<QString>("cuerpo");
    QTest::addColumn<int>("valor");   // 1 true, 0 false, -1 unrecognised
    QTest::newRow("TRUE") << R"({"success":"TRUE"})" << 1;
    QTest::newRow("capital key") << R"({"Success":false})" << 0;
    QTest::newRow("yes") << R"({"success":"yes"})" << -1;
    QTest::newRow("missing") << R"({"message":"x"})" << -1;
  }
  void successReconocido() {
    QFETCH(QString, cuerpo);
    QFETCH(int, valor);
    const auto s = TaecelApi::DM::LeeSuccess(QJsonDocument::fromJson(cuerpo.toUtf8()).object());
    QCOMPARE(s.has_value() ? int(*s) : -1, valor);
  }
};

TOLVAR_TEST_MAIN(TestTaecelRequest)
#include "tst_TaecelRequest.moc"
