// The top-up screen and its payment dialog as a cashier uses them, against the loopback
// HTTPS fake of the service: totals, checks and their messages, payment lines, change and
// commission, the rows stored for each outcome, the ticket, the pending top-up verified
// later, and the sales screen's hand-over; and a seeded walk through the screen, in this
// process and then in a child killed at random (the same executable, "--guarda FOLDER SEED").
#include "support/TestEnv.h"
#include "support/Caida.h"
#include "support/PantallaVentas.h"
#include "support/Ventanas.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"

#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "core/Modulos.h"
#include "online/RegistroOnline.h"
#include "online/topups/TaecelApi.Pago.h"
#include "online/topups/TaecelApi.RecargasPagos.h"
#include "online/topups/TaecelApi.Request.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/GanchosVenta.h"
#include "cash_reports/documents/Reportes.h"
#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/CorteLote.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/cut/items/cteRecargas.h"
#include "online/topups/TaecelApi.DM.h"
#include "platform/os/Paths.h"
#include "platform/ui/Formats.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSslCertificate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>

#include <random>

using fakes::RespuestaTaecel;
using fakes::TaecelFake;
using money::Currency;
using TaecelApi::Pago::TfrmTaecelPago;
using TaecelApi::RecargasPagos::TTaecelRecargasForm;
using ui::DialogTester;


namespace {

// A payment typed in the dialog: the kind's name and the amount.
struct Pago {
  QString tipo;
  QString importe;
};

void eligeTipo(TfrmTaecelPago& p, const QString& nombre) {
  const int i = p.cmbTipo->findText(nombre);
  QVERIFY2(i >= 0, qPrintable(nombre));
  p.cmbTipo->setCurrentIndex(i);
  p.cmbTipoSelect();
}

void paga(TfrmTaecelPago& p, const Pago& pago) {
  eligeTipo(p, pago.tipo);
  testenv::escribe(p.txtImporte, pago.importe);
  if (p.txtReferencia->isVisible()) testenv::escribe(p.txtReferencia, QStringLiteral("1234"));
  p.btnAceptar->click();
}


// The demo catalogue of the tests: Telcel top-ups of 50 and 100 (commission 5) and a CFE
// bill with a typed amount, the service's credentials, and a card commission of 2.7 %.
void catalogoDe(db::TZConnection& cn) {
  auto sql = [&cn](const QString& s) { db::TSql(cn, s).Ejecuta(); };
  sql("DELETE FROM TAECELRECARGAS");
  sql("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')");
  sql("INSERT INTO TaecelFormatoCampos (Id, Nombre) VALUES (1, 'Numerico')");
  sql("INSERT INTO TaecelFormatoCampos (Id, Nombre) VALUES (2, 'Alfanumerico')");
  sql("INSERT INTO TaecelComision (Id, ComisionCliente) VALUES (1, 5)");
  sql("INSERT INTO TaecelComision (Id, ComisionCliente) VALUES (2, 0)");
  sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, CategoriaID, TipoID, ComisionId) VALUES (10, 'Telcel', 1, 1, 0, 1)");
  sql("INSERT INTO TaecelCarrierCampos (CarrierId, Nombre, Campo, MinChar, MaxChar, FormatoId, Obligatorio) "
      "VALUES (10, 'Número de teléfono', 'telefono', 10, 10, 1, 1)");
  sql("INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaID, CarrierId, Codigo, Monto) VALUES (1, 1, 1, 10, 'TEL100', 100)");
  sql("INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaID, CarrierId, Codigo, Monto) VALUES (2, 1, 1, 10, 'TEL050', 50)");
  sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, CategoriaID, TipoID, ComisionId) VALUES (20, 'CFE', 3, 3, 1, 2)");
  sql("INSERT INTO TaecelCarrierCampos (CarrierId, Nombre, Campo, MinChar, MaxChar, FormatoId, Obligatorio) "
      "VALUES (20, 'Referencia', 'referencia', 5, 30, 2, 1)");
  sql("INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaID, CarrierId, Codigo, Monto) VALUES (3, 3, 3, 20, 'CFE01', 0)");
  sql("INSERT INTO ComisionTipoPago (TipoPago, Comision) VALUES (2, 2.7)");
}

// What the cashier fills in on the top-up screen: the number twice and the amount.
void llena(TTaecelRecargasForm& w, const QString& numero, const QString& confirmar, const QString& monto = QString()) {
  testenv::escribe(w.txtReferencia, numero);
  testenv::escribe(w.txtConfirmar, confirmar);
  if (w.txtMonto->isVisible()) {
    testenv::escribe(w.txtMonto, monto);
  } else if (!monto.isEmpty()) {
    w.cmbMonto->setCurrentIndex(w.cmbMonto->findText(monto));
    QMetaObject::invokeMethod(w.cmbMonto, "activated", Q_ARG(int, w.cmbMonto->currentIndex()));
  }
}


// The walk's draws: numbers, products and the service's answers.
const QStringList kNumeros{"5512345670", "5512345671", "5512345672", "5512345673"};
const QList<QPair<QString, QString>> kProductos{{"TEL050", "50.00"}, {"TEL100", "100.00"}};

QByteArray malFolio() {
  QByteArray b = TaecelFake::status(true, "{transID}", "Exitosa");
  b.replace(R"("Folio":"F-{transID}")", R"("Folio":[1])");
  return b;
}
QList<RespuestaTaecel> respuestasRequest() {
  return {{200, TaecelFake::exitoRequest("W{n}")},
          {200, TaecelFake::exitoRequest("W{n}")},
          {200, TaecelFake::exitoRequest("W{n}"), false, 300},
          {200, TaecelFake::rechazo("Saldo insuficiente", "7")},
          {200, R"({"success":true,"data":"x"})"},
          {200, TaecelFake::exitoRequest(QString(60, 'L') + "{n}")},
          {200, {}, true}};
}
QList<RespuestaTaecel> respuestasStatus() {
  return {{200, TaecelFake::status(true, "{transID}", "Exitosa")},
          {200, TaecelFake::status(true, "{transID}", "Exitosa")},
          {200, TaecelFake::status(true, "{transID}", "Exitosa"), false, 200},
          {200, TaecelFake::status(false, "{transID}", "Fallida", "Sin saldo", 4)},
          {200, malFolio()},
          {200, TaecelFake::status(true, "{transID}", "Exitosa", QString(300, 'n'))},
          {500, "x"},
          {200, {}, true}};
}

// The first request the service received for a number and product while an earlier one of
// them had no known outcome there; empty when none. A request stays open until the service
// answers a final status for its transID, or for ever when its own answer gave no usable
// transID (no answer, not readable, too long: the register keeps its row 'ENVIANDO'); a
// refused one is closed at once.
QString pedidaDosVeces(const QList<fakes::PeticionTaecel>& peticiones) {
  enum { Cerrada, Abierta, Siempre };
  QMap<QString, QPair<int, QString>> estado;   // number|product -> state, transID
  auto objeto = [](const fakes::PeticionTaecel& p, QJsonObject& o) {
    if (p.corta || p.estado != 200) return false;
    const QJsonDocument d = QJsonDocument::fromJson(p.respuesta);
    if (!d.isObject()) return false;
    o = d.object();
    return o.value(QStringLiteral("success")).isBool();
  };
  for (const fakes::PeticionTaecel& p : peticiones) {
    QJsonObject o;
    if (p.ruta == TaecelFake::kRequest) {
      const QString clave = p.campo(QStringLiteral("referencia")) + QLatin1Char('|') + p.campo(QStringLiteral("producto"));
      if (estado.value(clave).first != Cerrada)
        return QStringLiteral("%1 requested again at %2 ms while %3 was open")
            .arg(clave)
            .arg(p.instanteMs)
            .arg(estado.value(clave).second.isEmpty() ? QStringLiteral("a request without transID") : estado.value(clave).second);
      if (!objeto(p, o)) {
        estado[clave] = {Siempre, {}};
      } else if (!o.value(QStringLiteral("success")).toBool()) {
        estado[clave] = {Cerrada, {}};
      } else {
        const QString t = o.value(QStringLiteral("data")).toObject().value(QStringLiteral("transID")).toString();
        estado[clave] = t.isEmpty() || t.size() > 50 ? QPair<int, QString>{Siempre, {}} : QPair<int, QString>{Abierta, t};
      }
    } else if (p.ruta == TaecelFake::kStatus && objeto(p, o)) {
      for (auto it = estado.begin(); it != estado.end(); ++it)
        if (it->first == Abierta && it->second == p.campo(QStringLiteral("transID"))) *it = {Cerrada, {}};
    }
  }
  return {};
}

// The child of the walk with kills ("--guarda FOLDER SEED"): the cashier's walk through the
// top-up screen on that program folder, sale after sale, until it is killed. Each payment is
// written to FOLDER/caja just before it is handed over ("toma ID AMOUNT") and once the screen
// has stored it ("guardada ID").
int PaseaHastaCaer(const QString& carpeta, unsigned semilla) {
  testenv::Etapa(carpeta, "started");
  os::setProgramFolder(carpeta);
  QFile pem(QString::fromLocal8Bit(qgetenv("CAIDA_CERTIFICADO")));
  if (!pem.open(QIODevice::ReadOnly)) return 2;
  TaecelApi::DM::ConfiaCertificados(QSslCertificate::fromData(pem.readAll(), QSsl::Pem));
  TaecelApi::Request::TTaecelRequestManager::kPausaMs = 10;
  TfrmTaecelPago::ImprimeTicket() = [](const QString&) {};
  rezConsts::bIsAutoClose = false;
  if (!dm::ConectaBaseDatos()) return 3;
  rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(3, 20000, 5);
  testenv::Etapa(carpeta, "attached");
  std::mt19937 rng(semilla);
  auto uno = [&rng](int n) { return int(rng() % unsigned(n)); };
  const QString caja = carpeta + QStringLiteral("/caja");
  testenv::Listo(carpeta);
  for (int venta = 0;; ++venta) {
    const QString id = QStringLiteral("%1-%2").arg(semilla).arg(venta);
    const QString numero = kNumeros[uno(int(kNumeros.size()))];
    const auto& [codigo, monto] = kProductos[uno(int(kProductos.size()))];
    const bool verificar = uno(3) == 0;
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    (void)TaecelApi::Request::EsperaConciliacion(30000);
    llena(w, numero, numero, monto);
    DialogTester::clear();
    // A top-up sent without an answer is never set aside here.
    DialogTester::queueAnswer(ui::IDNO);
    bool tomado = false;
    DialogTester::queueModalResult([&](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      p.btnAplicar->click();
      if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      if (p.btnAplicar->text() == QLatin1String("Verificar") && verificar) {
        p.btnAplicar->click();
        if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      }
      if (p.Success || p.btnAplicar->text() == QLatin1String("Verificar")) {
        const Currency total = p.rTotal;
        testenv::Anota(caja, QStringLiteral("toma %1 %2\n").arg(id, total.toSqlText()).toUtf8());
        tomado = true;
        paga(p, {"EFECTIVO", ui::CurrToStr(total)});
      } else {
        p.btnCancelar->click();
      }
      return p.isVisible() ? int(QDialog::Rejected) : p.result();
    });
    DialogTester::queueModalResult(QDialog::Accepted);   // the change, when the payment is stored
    w.btnCobrar->click();
    if (tomado && !w.isVisible() && w.result() == QDialog::Accepted)
      testenv::Anota(caja, QStringLiteral("guardada %1\n").arg(id).toUtf8());
    DialogTester::clear();
    if (w.isVisible()) w.close();
  }
}

} // namespace

class TestTaecelRecargas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TaecelFake> fake_;
  QStringList tickets_;
  // The program's own printing of a top-up's ticket (the seam as the program sets it).
  std::function<void(const QString&)> imprimeDelPrograma_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void sql(const QString& s) { db::TSql(conn(), s).Ejecuta(); }
  int cuenta(const QString& tabla) { return testenv::scalar(conn(), "SELECT COUNT(*) FROM " + tabla).toInt(); }

  void catalogo() { catalogoDe(conn()); }

  void ini(const QString& seccion, const QString& clave, const QString& valor) {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(seccion, clave, valor);
  }

  // "Cobrar - F1", and in the payment dialog: F1, the outcome awaited, then the payments.
  // Returns the dialog's message label as it was after the outcome.
  // With cambio the change dialog that follows a stored payment is accepted.
  QString cobra(TTaecelRecargasForm& w, const QList<Pago>& pagos, bool verificar = false, bool cambio = false) {
    auto etiqueta = std::make_shared<QString>();
    DialogTester::queueModalResult([pagos, verificar, etiqueta](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      p.btnAplicar->click();
      if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      if (verificar && p.btnAplicar->text() == QLatin1String("Verificar")) {
        p.btnAplicar->click();
        if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      }
      *etiqueta = p.lblMensaje->isVisible() ? p.lblMensaje->text() : QString();
      for (const Pago& pago : pagos) {
        if (!p.isVisible()) break;
        paga(p, pago);
      }
      return p.isVisible() ? int(QDialog::Rejected) : p.result();
    });
    if (cambio) DialogTester::queueModalResult(QDialog::Accepted);
    w.btnCobrar->click();
    return *etiqueta;
  }

  // The walk again in a child process on a program folder of its own, killed at a random
  // moment round after round (testenv::MataEnRondas) while the fake, in this process, answers
  // from a script drawn from the seed. After every kill: no top-up has more than one payment
  // and none is paid while still 'ENVIANDO'; no number and product was requested while an
  // earlier request of them was open at the service; and the cut's top-up cash grew by what
  // the cashier handed over and the screen stored, plus at most the payment in hand at the
  // kill. At the end the pending ones are reconciled, and every completed top-up has its one
  // payment or is listed as unpaid.
  // The service accepts top-up TransId (the request answered after Demora ms) and reports it
  // made; p, a payment dialog of a 50 top-up of TEL050 to 5512345678, is shown.
  void recargaExitosa(TfrmTaecelPago& p, const char* TransId, int Demora = 0) {
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest(TransId), false, Demora}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, TransId, "Exitosa")}});
    p.rTotal = Currency(50);
    p.Producto = "TEL050";
    p.BolsaId = 1;
    p.Referencia = "5512345678";
    testenv::muestra(&p);
  }

  // The service accepts TransId and gives no outcome; w, the top-up screen with a 50 top-up
  // of TEL050 to 5512345678 filled in (commission 5), is shown.
  void quedaraPendiente(TTaecelRecargasForm& w, const char* TransId) {
    sql("UPDATE TaecelComision SET ComisionCliente = 5");
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest(TransId)}});
    fake_->guion(TaecelFake::kStatus, {{500, "x"}});
    testenv::muestra(&w);
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    llena(w, "5512345678", "5512345678");
  }

  void paseoConCaidas(unsigned semilla) {
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    const QString base = carpeta.path() + QStringLiteral("/base/ventas.fdb");
    QVERIFY(testenv::SinBarrido(base));
    {
      auto cn = carpeta.connect();
      catalogoDe(*cn);
      db::TSql(*cn, QStringLiteral("UPDATE TaecelComision SET ComisionCliente = 5")).Ejecuta();
    }
    std::mt19937 rng(semilla);
    const QList<RespuestaTaecel> requests = respuestasRequest();
    const QList<RespuestaTaecel> estados = respuestasStatus();
    QList<RespuestaTaecel> guionRequest, guionStatus;
    for (int i = 0; i < 400; ++i) {
      guionRequest << requests[int(rng() % unsigned(requests.size()))];
      guionStatus << estados[int(rng() % unsigned(estados.size()))];
    }
    fakes::TaecelFake fake;
    QVERIFY(fake.listo());
    fake.apunta(carpeta.file(QStringLiteral("config.ini")));
    fake.guion(TaecelFake::kRequest, guionRequest);
    fake.guion(TaecelFake::kStatus, guionStatus);

    // The cut's top-up cash of the folder, with a pool of its own while no child runs.
    auto efectivoCorte = [](Currency& efectivo) -> QString {
      auto* propio = rezConsts::PoolConexiones;
      rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(1, 20000, 5);
      CteThreadUnit::TResults r;
      cteRecargas::TRecargasTotales item(CorteCajaTypes::FechaCero(), QDateTime::currentDateTime().addDays(1), 1, &r);
      item.Ejecuta();
      delete rezConsts::PoolConexiones;
      rezConsts::PoolConexiones = propio;
      efectivo = r.Total;
      return item.Exito() ? QString() : item.Error();
    };
    const QString caja = carpeta.file(QStringLiteral("caja"));
    // The payments in hand at a kill that the screen stored, those it did not, and the stored
    // ones with their line.
    Currency enManoGuardado, enMano, guardadoFinal;
    QSet<QString> vistas;
    int rondas = 0, sinGuardar = 0;
    auto revisa = [&](db::TZConnection& cn) -> QString {
      ++rondas;
      auto n = [&cn](const QString& sql) { return db::TSql(cn, sql).Escalar().toInt(); };
      if (const int x = n(QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS r WHERE "
                                         "(SELECT COUNT(*) FROM TaecelPagos p WHERE p.venta = r.Clave) > 1")))
        return QStringLiteral("%1 top-ups with more than one payment").arg(x);
      if (const int x = n(QStringLiteral("SELECT COUNT(*) FROM TaecelPagos p WHERE NOT EXISTS "
                                         "(SELECT 1 FROM TAECELRECARGAS r WHERE r.Clave = p.venta AND r.Status <> 'ENVIANDO')")))
        return QStringLiteral("%1 payments without their top-up, or of one still being sent").arg(x);
      const QString dos = pedidaDosVeces(fake.peticiones());
      if (!dos.isEmpty()) return dos;
      // What the cashier handed over and the screen stored, and the payment in hand at the kill.
      QFile f(caja);
      QMap<QString, Currency> tomas;
      QSet<QString> guardadas;
      if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& linea : f.readAll().split('\n')) {
          const QList<QByteArray> c = linea.split(' ');
          if (c.size() == 3 && c[0] == "toma") tomas[QString::fromLatin1(c[1])] = *Currency::parse(QString::fromLatin1(c[2]));
          if (c.size() == 2 && c[0] == "guardada") guardadas << QString::fromLatin1(c[1]);
        }
      Currency guardado, enManoAhora;
      int nuevas = 0;
      for (auto it = tomas.cbegin(); it != tomas.cend(); ++it) {
        if (guardadas.contains(it.key())) guardado += it.value();
        else if (!vistas.contains(it.key())) {
          enManoAhora = it.value();
          ++nuevas;
        }
        vistas << it.key();
      }
      if (nuevas > 1) return QStringLiteral("%1 payments in hand at one kill").arg(nuevas);
      Currency corte;
      const QString error = efectivoCorte(corte);
      if (!error.isEmpty()) return QStringLiteral("the cut failed: ") + error;
      // The payment in hand at the kill was stored (its line not yet written) or not: the cut
      // grew by it or by nothing beyond the stored ones.
      const Currency crecio = corte - guardado - enManoGuardado;
      if (crecio != Currency() && (nuevas == 0 || crecio != enManoAhora))
        return QStringLiteral("the cut's cash %1: stored %2 and %3 in hand before, %4 in hand now")
            .arg(corte.toSqlText(), guardado.toSqlText(), enManoGuardado.toSqlText(), enManoAhora.toSqlText());
      if (crecio != Currency()) {
        enManoGuardado += crecio;
      } else if (nuevas == 1) {
        ++sinGuardar;
        enMano += enManoAhora;
      }
      guardadoFinal = guardado;
      // Each kill leaves at most one completed top-up without its payment.
      const QStringList sinPago = cteRecargas::RecargasSinPago(cn, 1);
      if (sinPago.size() > rondas) return QStringLiteral("%1 completed top-ups unpaid after %2 kills").arg(sinPago.size()).arg(rondas);
      return {};
    };
    testenv::TCaida caida;
    caida.Carpeta = carpeta.path();
    caida.Rondas = 6;
    caida.Semilla = semilla;
    caida.EsperaMaxima = 2000;
    caida.Entorno.insert(QStringLiteral("CAIDA_CERTIFICADO"), fake.archivoCertificado());
    caida.Revisa = revisa;
    // The walk's progress: the requests the service received (a refused one leaves no row).
    caida.Guardados = [&fake](db::TZConnection&) { return int(fake.peticiones(TaecelFake::kRequest).size()); };
    const QString falla = testenv::MataEnRondas(caida);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));

    // After the restart the pending ones are asked for again: each completed top-up has its
    // one payment or is listed as unpaid, at most one per kill.
    {
      auto* propio = rezConsts::PoolConexiones;
      rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
      TaecelApi::Request::ConciliaPendientes();
      QVERIFY(TaecelApi::Request::EsperaConciliacion(120000));
      delete rezConsts::PoolConexiones;
      rezConsts::PoolConexiones = propio;
    }
    auto cn = carpeta.connect();
    QCOMPARE(pedidaDosVeces(fake.peticiones()), QString());
    const int sinPago = db::TSql(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS r WHERE UPPER(r.Status) = 'EXITOSA' "
                                                     "AND NOT EXISTS (SELECT 1 FROM TaecelPagos p WHERE p.venta = r.Clave)"))
                            .Escalar()
                            .toInt();
    QCOMPARE(int(cteRecargas::RecargasSinPago(*cn, 1).size()), sinPago);
    QVERIFY2(sinPago <= caida.Rondas, qPrintable(QString::number(sinPago)));
    QCOMPARE(db::TSql(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS r WHERE "
                                          "(SELECT COUNT(*) FROM TaecelPagos p WHERE p.venta = r.Clave) > 1"))
                 .Escalar()
                 .toInt(),
             0);
    cn.reset();
    Currency corte;
    QCOMPARE(efectivoCorte(corte), QString());
    QCOMPARE(corte, guardadoFinal + enManoGuardado);
    qInfo("with kills: %d requests, %d rows, %d completed unpaid, cut cash %s, %d payments in hand not stored (%s)",
          int(fake.peticiones(TaecelFake::kRequest).size()),
          db::TSql(*carpeta.connect(), QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS")).Escalar().toInt(), sinPago,
          qPrintable(corte.toSqlText()), sinGuardar, qPrintable(enMano.toSqlText()));
    os::setProgramFolder(folder_->path());
  }

  // A top-up of 50.00 made at box 1 and stamped at hecha, whose payment is not stored yet: the
  // result its payment is stored with.
  TaecelApi::Request::TResultRequest recargaSinPago(const char* transId, const QDateTime& hecha) {
    db::TSql ins(conn(), QStringLiteral("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Monto, Caja, FechaLocal) "
                                        "VALUES (:t, 'Exitosa', '5512345678', '50.00', 1, :f) RETURNING Clave"));
    ins.p(QStringLiteral("t"), QString::fromLatin1(transId)).p(QStringLiteral("f"), hecha).Ejecuta();
    TaecelApi::Request::TResultRequest hecho;
    hecho.ClaveRecarga = ins.q.FieldByName(QStringLiteral("Clave")).AsInteger();
    hecho.Fecha = hecha;
    return hecho;
  }
  // Its payment: 50.00 in cash.
  static void pagoEnEfectivo(TaecelApi::PagoTypes::TPagosManager& pagos) {
    auto* efectivo = pagos.Add();
    efectivo->Clave = 1;
    efectivo->Importe = Currency(50);
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(3, 20000, 5);
    catalogo();
    fake_ = std::make_unique<TaecelFake>();
    QVERIFY(fake_->listo());
    fake_->apunta(rezConsts::ArchivoConfiguracion());
    TaecelApi::Request::TTaecelRequestManager::kPausaMs = 10;
    tickets_.clear();
    if (!imprimeDelPrograma_) imprimeDelPrograma_ = TfrmTaecelPago::ImprimeTicket();
    TfrmTaecelPago::ImprimeTicket() = [this](const QString& t) { tickets_ << t; };
    rezConsts::bIsAutoClose = false;
  }
  void cleanup() {
    QTRY_COMPARE(TaecelApi::Request::TRequestThread::Vivos(), 0);
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    TaecelApi::Request::TTaecelRequestManager::kPausaMs = 1000;
    TfrmTaecelPago::ImprimeTicket() = [](const QString& t) { Reportes::PrintRecargaTicket(t); };
    fake_.reset();
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // --- Screen ----------------------------------------------------------------------------

  void totales_data() {
    QTest::addColumn<QString>("comisionCarrier");
    QTest::addColumn<QString>("comisionTarjeta");   // [Config] ComisionTarjeta
    QTest::addColumn<bool>("tarjeta");
    QTest::addColumn<QString>("total");
    QTest::newRow("carrier commission") << "5" << "0" << false << "$105.00";
    QTest::newRow("card 3.5 %") << "0" << "3.5" << true << "$103.50";
    QTest::newRow("card 3.2 % rounds down") << "0" << "3.2" << true << "$103.00";
    QTest::newRow("card toggled twice") << "0" << "3.5" << false << "$100.00";
  }
  void totales() {
    QFETCH(QString, comisionCarrier);
    QFETCH(QString, comisionTarjeta);
    QFETCH(bool, tarjeta);
    QFETCH(QString, total);
    sql("UPDATE TaecelComision SET ComisionCliente = " + comisionCarrier + " WHERE Id = 1");
    ini("Config", "ComisionTarjeta", comisionTarjeta);
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.cmbMonto->currentText(), QStringLiteral("50.00"));
    w.cmbMonto->setCurrentIndex(1);
    QMetaObject::invokeMethod(w.cmbMonto, "activated", Q_ARG(int, 1));
    QCOMPARE(w.cmbMonto->currentText(), QStringLiteral("100.00"));
    QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
    if (!tarjeta) QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(w.lblPagoTarjeta->isVisible(), tarjeta);
    QCOMPARE(w.lblTotal->text(), total);
    w.close();
  }

  void validaciones_data() {
    QTest::addColumn<int>("categoria");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("confirmar");
    QTest::addColumn<QString>("monto");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("no carrier") << 4 << "5512345678" << "5512345678" << "" << "Selecciona un proveedor de recargas.";
    QTest::newRow("no number") << 1 << "" << "5512345678" << "" << "Agrega un número de celular válido.";
    QTest::newRow("no confirmation") << 1 << "5512345678" << "" << "" << "El campo Confirmar Número no debe ir vacío.";
    QTest::newRow("different") << 1 << "5512345678" << "5512345679" << ""
                               << "La confirmación del campo Número de Celular no coinciden.";
    QTest::newRow("trailing space") << 3 << "REF12345" << "REF12345 " << "10"
                                    << "La confirmación del campo Número de Celular no coinciden.";
    QTest::newRow("nine digits") << 1 << "551234567" << "551234567" << "" << "Número incorrecto, favor de verificar.";
    QTest::newRow("typed amount empty") << 3 << "REF12345" << "ref12345" << "" << "Selecciona el Monto.";
    QTest::newRow("typed amount zero") << 3 << "REF12345" << "REF12345" << "0" << "Selecciona el Monto.";
    QTest::newRow("typed amount above maximum") << 3 << "REF12345" << "REF12345" << "20000000" << "Selecciona el Monto.";
  }
  void validaciones() {
    QFETCH(int, categoria);
    QFETCH(QString, numero);
    QFETCH(QString, confirmar);
    QFETCH(QString, monto);
    QFETCH(QString, mensaje);
    TTaecelRecargasForm w;
    w.SetCategoriaID(categoria);
    testenv::muestra(&w);
    llena(w, numero, confirmar, monto);
    DialogTester::clear();
    w.btnCobrar->click();
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error: ") + mensaje});
    QCOMPARE(DialogTester::last().flags, ui::MB_OK | ui::MB_ICONERROR);
    QVERIFY(fake_->peticiones().isEmpty());
    w.close();
  }

  // Blanks around a reference (pasted with it, in both fields): the length is checked without
  // them, and the reference sent, stored and guarded against a second request is that one, so
  // that the same reference typed again without them finds the first still open.
  void referenciaSinBlancos() {
    fake_->guion(TaecelFake::kRequest, {{200, {}, true}});
    TTaecelRecargasForm w;
    w.SetCategoriaID(3);
    testenv::muestra(&w);
    llena(w, "  REF12345 ", "  REF12345 ", "100");
    cobra(w, {});
    const auto p = fake_->peticiones(TaecelFake::kRequest);
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].campo("referencia"), QStringLiteral("REF12345"));
    QCOMPARE(testenv::scalar(conn(), "SELECT '[' || Telefono || ']' FROM TAECELRECARGAS"), QStringLiteral("[REF12345]"));
    llena(w, "REF12345", "REF12345", "100");
    DialogTester::clear();
    w.btnCobrar->click();
    QCOMPARE(testenv::mensajes().size(), 1);
    QVERIFY2(testenv::mensajes().first().contains(QLatin1String("pendiente de confirmar")), qPrintable(testenv::mensajes().first()));
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    w.close();
  }

  // A number typed for one carrier, then another carrier chosen whose field cannot hold it
  // (shorter, or digits only): the number is cleared, never cut or kept, and charging asks
  // for it; nothing is sent.
  void cambioDeCarrier_data() {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("otro");   // "carrier" TELMEX (10 characters), or "tab" Tiempo Aire
    QTest::newRow("longer than the new field") << "REF1234567890AB" << "carrier";
    QTest::newRow("letters for a numeric field") << "ABC1234567" << "tab";
    QTest::newRow("fits: kept") << "REF1234567" << "carrier";
  }
  void cambioDeCarrier() {
    QFETCH(QString, numero);
    QFETCH(QString, otro);
    sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, CategoriaID, TipoID, ComisionId) VALUES (30, 'Telmex', 3, 3, 1, 2)");
    sql("INSERT INTO TaecelCarrierCampos (CarrierId, Nombre, Campo, MinChar, MaxChar, FormatoId, Obligatorio) "
        "VALUES (30, 'Referencia', 'referencia', 10, 10, 2, 1)");
    sql("INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaID, CarrierId, Codigo, Monto) VALUES (4, 3, 3, 30, 'TMX01', 0)");
    TTaecelRecargasForm w;
    w.SetCategoriaID(3);
    testenv::muestra(&w);
    QCOMPARE(w.cmbCarrier->currentText(), QStringLiteral("CFE"));
    llena(w, numero, numero, "100");
    if (otro == QLatin1String("carrier")) {
      w.cmbCarrier->setCurrentIndex(1);
      QMetaObject::invokeMethod(w.cmbCarrier, "activated", Q_ARG(int, 1));
    } else {
      w.tabCategorias->setCurrentIndex(0);
    }
    const bool cabe = numero.size() <= 10 && otro == QLatin1String("carrier");
    QCOMPARE(w.txtReferencia->text(), cabe ? numero : QString());
    QCOMPARE(w.txtConfirmar->text(), cabe ? numero : QString());
    if (cabe) return;
    DialogTester::clear();
    w.btnCobrar->click();
    QCOMPARE(testenv::mensajes(), QStringList{"Error: Agrega un número de celular válido."});
    QVERIFY(fake_->peticiones().isEmpty());
    w.close();
  }

  // A carrier whose field the catalogue gives no maximum length (MaxChar empty): its number
  // is checked against its minimum only, and the field holds what the record keeps (50), also
  // after a carrier with a shorter field; nothing refuses every number as incorrect.
  void sinLargoMaximo() {
    sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, CategoriaID, TipoID, ComisionId) VALUES (40, 'Liverpool', 3, 4, 0, 2)");
    sql("INSERT INTO TaecelCarrierCampos (CarrierId, Nombre, Campo, MinChar, MaxChar, FormatoId, Obligatorio) "
        "VALUES (40, 'Tarjeta', 'referencia', 8, NULL, 2, 1)");
    sql("INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaID, CarrierId, Codigo, Monto) VALUES (5, 3, 4, 40, 'LIV100', 100)");
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    QCOMPARE(w.txtReferencia->maxLength(), 10);   // Telcel
    w.tabCategorias->setCurrentIndex(3);
    QCOMPARE(w.cmbCarrier->currentText(), QStringLiteral("LIVERPOOL"));
    QCOMPARE(w.txtReferencia->maxLength(), 50);
    QCOMPARE(w.txtConfirmar->maxLength(), 50);
    DialogTester::clear();
    llena(w, "1234567", "1234567");
    w.btnCobrar->click();
    QCOMPARE(testenv::mensajes(), QStringList{"Error: Número incorrecto, favor de verificar."});
    DialogTester::clear();
    auto mostrado = std::make_shared<bool>(false);
    DialogTester::queueModalResult([mostrado](QDialog&) -> int {
      *mostrado = true;
      return int(QDialog::Rejected);
    });
    llena(w, "1234567890123456", "1234567890123456");
    w.btnCobrar->click();
    QCOMPARE(testenv::mensajes(), QStringList());
    QVERIFY(*mostrado);
    QVERIFY(fake_->peticiones().isEmpty());
    w.close();
  }

  // A typed-amount carrier charges the typed amount and sends it as monto.
  void montoTecleado() {
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("C-1")}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "C-1", "Exitosa")}});
    TTaecelRecargasForm w;
    w.SetCategoriaID(3);
    testenv::muestra(&w);
    llena(w, "REF12345", "REF12345", "230.50");
    QCOMPARE(w.lblTotal->text(), QStringLiteral("$230.50"));
    const QString texto = cobra(w, {{"EFECTIVO", "230.50"}}, false, true);
    QCOMPARE(texto, QStringLiteral("El pago del servicio se ha realizado con éxito."));
    const auto p = fake_->peticiones(TaecelFake::kRequest);
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].nombres().last(), QStringLiteral("monto"));
    QCOMPARE(p[0].campo("monto"), QStringLiteral("230.50"));
    QCOMPARE(testenv::scalar(conn(), "SELECT SUM(importe) FROM TaecelPagos"), QStringLiteral("230.5"));
  }

  // A customer commission with more than two decimals (the column keeps four): the total
  // charged is whole cents, the one the screen and the dialog show. Paying it closes the
  // dialog, and the payment stored is what was taken.
  void totalAlCentavo_data() {
    QTest::addColumn<QString>("comision");
    QTest::addColumn<bool>("tarjeta");
    QTest::addColumn<QString>("total");
    QTest::newRow("rounds down") << "2.5849" << false << "52.58";
    QTest::newRow("rounds up") << "2.5851" << false << "52.59";
    QTest::newRow("thousandths, half a cent up") << "2.125" << false << "52.13";
    QTest::newRow("card 2.7 %") << "2.5851" << true << "54.09";
  }
  void totalAlCentavo() {
    QFETCH(QString, comision);
    QFETCH(bool, tarjeta);
    QFETCH(QString, total);
    sql("UPDATE TaecelComision SET ComisionCliente = " + comision + " WHERE Id = 1");
    ini("Config", "ComisionTarjeta", "2.7");
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("C-2")}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "C-2", "Exitosa")}});
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    llena(w, "5512345678", "5512345678", "50.00");
    if (tarjeta) QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(w.lblTotal->text(), QStringLiteral("$") + total);
    auto enDialogo = std::make_shared<QString>();
    auto cerrado = std::make_shared<bool>(false);
    DialogTester::queueModalResult([total, enDialogo, cerrado](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      *enDialogo = p.txtTotal->text();
      p.btnAplicar->click();
      if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      paga(p, {"EFECTIVO", total});
      *cerrado = !p.isVisible() && p.result() == QDialog::Accepted;
      // A dialog that refuses to close would hold the test: it is put away here.
      if (p.isVisible()) p.QDialog::done(QDialog::Rejected);
      return *cerrado ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    DialogTester::queueModalResult(QDialog::Accepted);   // the change
    w.btnCobrar->click();
    QCOMPARE(*enDialogo, total);
    QVERIFY2(*cerrado, "the dialog stays open once the total it shows is paid");
    QCOMPARE(testenv::scalar(conn(), "SELECT SUM(importe) FROM TaecelPagos"), total);
    // The cut counts, as cash, what was shown and taken.
    CteThreadUnit::TResults r;
    cteRecargas::TRecargasTotales item(QDateTime::currentDateTime().addSecs(-600), QDateTime::currentDateTime().addSecs(60),
                                       0, &r);
    item.Ejecuta();
    QVERIFY2(item.Exito(), qPrintable(item.Error()));
    QCOMPARE(r.Total, Currency::parse(total).value());
  }

  // --- Payment dialog --------------------------------------------------------------------

  void pagos_data() {
    QTest::addColumn<QStringList>("pagos");        // "kind=amount"
    QTest::addColumn<int>("preguntas");            // OK answers to "not enough"
    QTest::addColumn<QStringList>("lineas");       // amounts of the lines
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("comision");
    QTest::addColumn<QStringList>("comisiones");   // the lines' commissions as the list shows them
    QTest::newRow("100 for 50") << QStringList{"EFECTIVO=100"} << 0 << QStringList{"50"} << "50" << "0"
                                << QStringList{"0.00"};
    QTest::newRow("20 + 30") << QStringList{"EFECTIVO=20", "EFECTIVO=30"} << 1 << QStringList{"20", "30"} << "0" << "0"
                             << QStringList{"0.00", "0.00"};
    QTest::newRow("card 2.7 %") << QStringList{"TARJETA=50"} << 0 << QStringList{"50"} << "0" << "1.5"
                                << QStringList{"1.50"};
    QTest::newRow("card twice, each rounded") << QStringList{"TARJETA=25", "TARJETA=25"} << 1 << QStringList{"25", "25"}
                                              << "0" << "1" << QStringList{"0.50", "0.50"};
    QTest::newRow("card and cash") << QStringList{"TARJETA=25", "EFECTIVO=25"} << 1 << QStringList{"25", "25"} << "0"
                                   << "0.5" << QStringList{"0.50", "0.00"};
  }
  void pagos() {
    QFETCH(QStringList, pagos);
    QFETCH(int, preguntas);
    QFETCH(QStringList, lineas);
    QFETCH(QString, cambio);
    QFETCH(QString, comision);
    TfrmTaecelPago p;
    p.rTotal = Currency(50);
    testenv::muestra(&p);
    for (int i = 0; i < preguntas; ++i) DialogTester::queueAnswer(ui::IDOK);
    for (const QString& par : pagos) paga(p, {par.section('=', 0, 0), par.section('=', 1)});
    QVERIFY(!p.isVisible());
    QCOMPARE(p.result(), int(QDialog::Accepted));
    QStringList importes;
    for (int i = 0; i < p.PagosManager.Count(); ++i) importes << ui::CurrToStr(p.PagosManager.Items(i)->Importe);
    QCOMPARE(importes, lineas);
    QCOMPARE(ui::CurrToStr(p.rCambio), cambio);
    QCOMPARE(ui::CurrToStr(p.ResultRequest.Comision), comision);
    // Each line shows the commission it adds to the one shown and stored.
    QFETCH(QStringList, comisiones);
    QStringList vistas;
    for (int i = 0; i < p.lstPagos->rowCount(); ++i) vistas << p.lstPagos->item(i, 2)->text();
    QCOMPARE(vistas, comisiones);
    QCOMPARE(p.lblComision->text(), QStringLiteral("$") + ui::FormatCurr(QStringLiteral("#,##0.00"), p.ResultRequest.Comision));
  }

  // Choosing a kind with the arrows puts the focus in the amount; the arrows pressed next still
  // choose the kind and never change the amount. "Alt+T" goes to the list of kinds (EFECTIVO,
  // TARJETA).
  void lasFlechasEligenElTipo_data() {
    QTest::addColumn<QStringList>("teclas");
    QTest::addColumn<QString>("tipo");
    QTest::newRow("dos abajo desde la lista") << QStringList{"Alt+T", "Down", "Down"} << "TARJETA";
    QTest::newRow("abajo y arriba") << QStringList{"Alt+T", "Down", "Up"} << "EFECTIVO";
    QTest::newRow("desde el importe") << QStringList{"Down", "Down", "Up"} << "EFECTIVO";
  }
  void lasFlechasEligenElTipo() {
    QFETCH(QStringList, teclas);
    QFETCH(QString, tipo);
    TfrmTaecelPago p;
    p.rTotal = Currency(50);
    testenv::muestra(&p);
    p.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    QCOMPARE(QApplication::focusWidget(), p.txtImporte);
    for (const QString& t : teclas) {
      if (t == QLatin1String("Alt+T")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), p.cmbTipo);
      } else {
        QTest::keyClick(QApplication::focusWidget(), t == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), p.txtImporte);
      }
    }
    QCOMPARE(p.txtImporte->text(), QStringLiteral("50.00"));
    QCOMPARE(p.cmbTipo->currentText(), tipo);
    QCOMPARE(p.txtImporte->Valor(), Currency(50));
    p.btnCancelar->click();
  }

  void importeMaximo() {
    ini("Config", "CantidadMaxima", "1000");
    TfrmTaecelPago p;
    p.rTotal = Currency(50);
    testenv::muestra(&p);
    paga(p, {"EFECTIVO", "1001"});
    QCOMPARE(testenv::mensajes(),
             QStringList{"Error: La cantidad del importe no puede ser mayor que la Cantidad Máxima Permitida."});
    QCOMPARE(p.PagosManager.Count(), 0);
    QVERIFY(p.isVisible());
    p.btnCancelar->click();
  }

  // Change is cash out of the drawer: only cash gives it. A card, vouchers or a kind of any
  // other mode (a cheque) paying above the total is refused, since the excess handed back in
  // cash would leave the drawer with no figure of the cut counting it; paying exactly the total
  // closes.
  void cambioSoloEnEfectivo_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<bool>("rechazado");
    QTest::newRow("card above") << "TARJETA" << "100" << true;
    QTest::newRow("card a cent above") << "TARJETA" << "50.01" << true;
    QTest::newRow("cheque above") << "CHEQUE" << "60" << true;
    QTest::newRow("vouchers above") << "VALES" << "100" << true;
    QTest::newRow("credit note of another name above") << "NC TIENDA" << "60" << true;
    QTest::newRow("card exact") << "TARJETA" << "50" << false;
    QTest::newRow("cash above") << "EFECTIVO" << "100" << false;
  }
  void cambioSoloEnEfectivo() {
    QFETCH(QString, tipo);
    QFETCH(QString, importe);
    QFETCH(bool, rechazado);
    sql("INSERT INTO tipopago (clave, nombre, aplica, modo) VALUES (93, 'CHEQUE', 'R', 'CHEQUE')");
    sql("UPDATE tipopago SET aplica = 'VR' WHERE modo = 'VALES'");
    sql("INSERT INTO tipopago (clave, nombre, aplica, modo) VALUES (94, 'NC TIENDA', 'R', 'NOTA DE CREDITO')");
    TfrmTaecelPago p;
    p.rTotal = Currency(50);
    testenv::muestra(&p);
    paga(p, {tipo, importe});
    if (rechazado) {
      QCOMPARE(testenv::mensajes(),
               QStringList{"Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."});
      QCOMPARE(p.PagosManager.Count(), 0);
      QCOMPARE(p.rCambio, Currency());
      QVERIFY(p.isVisible());
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.txtImporte));
      p.btnCancelar->click();
      return;
    }
    QVERIFY(!p.isVisible());
    QCOMPARE(p.PagosManager.Count(), 1);
    QCOMPARE(p.PagosManager.Items(0)->Importe, Currency(50));
    QCOMPARE(p.rCambio, Currency::parse(importe).value() - Currency(50));
  }

  // F1 twice starts one transaction; Escape while it runs leaves the dialog open.
  void unaTransaccion() {
    TfrmTaecelPago p;
    recargaExitosa(p, "T-2", 700);
    QVERIFY(QTest::qWaitForWindowActive(&p));
    QTest::keyClick(&p, Qt::Key_F1);
    QVERIFY(p.Corriendo());
    QTest::keyClick(&p, Qt::Key_F1);
    QTest::keyClick(&p, Qt::Key_Escape);
    p.btnCancelar->click();
    p.close();
    QVERIFY(p.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!p.Corriendo(), 30000);
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    QVERIFY(p.Success);
    QCOMPARE(tickets_, QStringList{"T-2"});
    // Paid for, the dialog does not close before the payment covers the total.
    DialogTester::clear();
    QTest::keyClick(&p, Qt::Key_Escape);
    QVERIFY(p.isVisible());
    QCOMPARE(testenv::mensajes(), QStringList{"Pago: La recarga ya se realizó: registre el pago completo con Aceptar."});
    paga(p, {"EFECTIVO", "50"});
    QVERIFY(!p.isVisible());
  }

  // No payment kind that can pay applies to top-ups (none at all, or only electronic money
  // and a balance in favour, which belong to a customer the dialog does not have): the
  // payment of a top-up could not be taken, and a top-up made would hold the dialog open for
  // good (paid for, it may not close unpaid). F1 says so and sends nothing; the dialog closes
  // as usual.
  void sinTiposDePago_data() {
    QTest::addColumn<QStringList>("sentencias");
    QTest::addColumn<int>("tipos");
    QTest::newRow("ninguno") << QStringList{"UPDATE tipopago SET aplica = 'V'"} << 0;
    QTest::newRow("sólo monedero y saldo a favor")
        << QStringList{"UPDATE tipopago SET aplica = 'V'",
                       "INSERT INTO tipopago (clave, nombre, aplica, modo) VALUES (91, 'MONEDERO', 'R', "
                       "'MONEDERO ELECTRONICO')",
                       "INSERT INTO tipopago (clave, nombre, aplica, modo) VALUES (92, 'SALDO', 'R', 'SALDO A FAVOR')"}
        << 2;
  }
  void sinTiposDePago() {
    QFETCH(QStringList, sentencias);
    QFETCH(int, tipos);
    for (const QString& s : sentencias) sql(s);
    TfrmTaecelPago p;
    recargaExitosa(p, "T-3");
    QCOMPARE(p.cmbTipo->count(), tipos);
    DialogTester::clear();
    QTest::keyClick(&p, Qt::Key_F1);
    QTRY_VERIFY_WITH_TIMEOUT(!p.Corriendo(), 30000);
    QCOMPARE(testenv::mensajes(), QStringList{"Error: No existen tipos de pagos asignados a las recargas, corríjalo en "
                                              "Catálogos->Tipos de Pago"});
    QVERIFY(fake_->peticiones(TaecelFake::kRequest).isEmpty());
    QVERIFY(!p.Success);
    QCOMPARE(cuenta("TAECELRECARGAS"), 0);
    p.btnCancelar->click();
    QVERIFY(!p.isVisible());
  }

  // A top-up made whose ticket cannot be printed (its template does not load) says so; the
  // top-up stays made and is paid as usual.
  void ticketQueFalla() {
    QVERIFY(QDir().mkpath(folder_->file("Reportes")));
    QFile rota(folder_->file("Reportes/RecargaRota.fr3"));
    QVERIFY(rota.open(QIODevice::WriteOnly));
    rota.write("esto no es una plantilla");
    rota.close();
    ini("Reportes", "DirReportes", "");
    ini("Reportes", "RecargaTelefonica", "RecargaRota.fr3");
    TfrmTaecelPago::ImprimeTicket() = imprimeDelPrograma_;
    TfrmTaecelPago p;
    recargaExitosa(p, "T-9");
    DialogTester::clear();
    p.btnAplicar->click();
    QTRY_VERIFY_WITH_TIMEOUT(!p.Corriendo(), 30000);
    QVERIFY(p.Success);
    QCOMPARE(testenv::mensajes(), QStringList{"Error: No se pudo imprimir el ticket de la recarga (TransID T-9)."});
    paga(p, {"EFECTIVO", "50"});
    QVERIFY(!p.isVisible());
  }

  // The database lost while the payment of a made top-up is taken: the error is told and the
  // dialog stays open with its top-up; once the database is back the payment goes through.
  void pagoSinBaseDeDatos() {
    TfrmTaecelPago p;
    recargaExitosa(p, "T-11");
    p.btnAplicar->click();
    QTRY_VERIFY_WITH_TIMEOUT(!p.Corriendo(), 30000);
    QVERIFY(p.Success);
    DialogTester::clear();
    conn().Disconnect();
    paga(p, {"EFECTIVO", "50"});
    conn().Connect();
    QCOMPARE(testenv::mensajes().size(), 1);
    QVERIFY(p.isVisible());
    QCOMPARE(p.PagosManager.Count(), 0);
    paga(p, {"EFECTIVO", "50"});
    QVERIFY(!p.isVisible());
    QCOMPARE(p.PagosManager.Count(), 1);
  }

  // --- The whole road, per reply script --------------------------------------------------

  void guiones_data() {
    QTest::addColumn<QList<RespuestaTaecel>>("request");
    QTest::addColumn<QList<RespuestaTaecel>>("status");
    QTest::addColumn<bool>("verificar");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("recargas");
    QTest::addColumn<QString>("estatus");
    QTest::addColumn<int>("pagos");
    QTest::addColumn<int>("tickets");
    const QList<RespuestaTaecel> acepta{{200, TaecelFake::exitoRequest("TX-5")}};
    QTest::newRow("success") << acepta << QList<RespuestaTaecel>{{200, TaecelFake::status(true, "TX-5", "Exitosa")}}
                             << false << "La recarga se ha realizado con éxito." << 1 << "Exitosa" << 2 << 1;
    QTest::newRow("refused") << QList<RespuestaTaecel>{{200, TaecelFake::rechazo("Saldo insuficiente", "7")}}
                             << QList<RespuestaTaecel>{} << false << "Saldo insuficiente Código de Error: 7." << 0
                             << "" << 0 << 0;
    // The row written before the request stays: the service may have taken it.
    QTest::newRow("dropped before reply")
        << QList<RespuestaTaecel>{{200, {}, true}} << QList<RespuestaTaecel>{} << false
        << "Error al contactar al servidor. Código de Error: 0 Verifique en Recargas y Servicios en Linea antes de repetirla."
        << 1 << "ENVIANDO" << 0 << 0;
    QTest::newRow("status false") << acepta
                                  << QList<RespuestaTaecel>{{200, TaecelFake::status(false, "TX-5", "Fallida", "Número inactivo", 3)}}
                                  << false << "Número inactivo" << 1 << "Fallida" << 0 << 0;
    // A pending top-up is paid in the dialog and its payment stored with its pending row.
    QTest::newRow("status 500 x15") << acepta << QList<RespuestaTaecel>{{500, "x"}} << false
                                    << "La recarga quedó pendiente de confirmar (TransID TX-5). No la repita." << 1
                                    << "PENDIENTE" << 2 << 0;
  }
  void guiones() {
    QFETCH(QList<RespuestaTaecel>, request);
    QFETCH(QList<RespuestaTaecel>, status);
    QFETCH(bool, verificar);
    QFETCH(QString, texto);
    QFETCH(int, recargas);
    QFETCH(QString, estatus);
    QFETCH(int, pagos);
    QFETCH(int, tickets);
    fake_->guion(TaecelFake::kRequest, request);
    fake_->guion(TaecelFake::kStatus, status);
    TTaecelRecargasForm w;
    w.setUsuario(3);
    testenv::muestra(&w);
    llena(w, "5512345678", "5512345678");
    QCOMPARE(cobra(w, {{"EFECTIVO", "20"}, {"TARJETA", "35"}}, verificar, pagos > 0), texto);
    QCOMPARE(cuenta("TAECELRECARGAS"), recargas);
    if (recargas) QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS"), estatus);
    QCOMPARE(cuenta("TaecelPagos"), pagos);
    QCOMPARE(tickets_.size(), tickets);
    QCOMPARE(w.isVisible(), pagos == 0);
    if (pagos) {
      QCOMPARE(testenv::scalar(conn(), "SELECT LIST(orden || ':' || tipopago || ':' || CAST(importe AS NUMERIC(18,2)), ' ') "
                                       "FROM (SELECT * FROM TaecelPagos ORDER BY orden)"),
               QStringLiteral("0:1:20.00 1:2:35.00"));
      // 2.7 % of 35.00 is 0.945: 1.00; the box defaults to 1.
      QCOMPARE(testenv::scalar(conn(), "SELECT CAST(Comision AS NUMERIC(18,2)) || ' ' || caja || ' ' || Usuario || ' ' || "
                                       "TipoMovto FROM Comisiones"),
               QStringLiteral("1.00 1 3 P"));
      QCOMPARE(testenv::scalar(conn(), "SELECT COUNT(*) FROM TaecelPagos p JOIN TAECELRECARGAS r ON r.Clave = p.venta"),
               QStringLiteral("2"));
    }
    w.close();
  }

  // The payment dialog closed with "Aceptar" (its lines covering the total) while no top-up
  // was made or left pending: nothing is stored, and the screen says so instead of coming back
  // as if the sale had gone through; the money just taken goes back. Cancelar tells nothing.
  void aceptadaSinRecarga_data() {
    QTest::addColumn<QString>("como");   // "sin aplicar", "rechazada", "cancelada"
    QTest::addColumn<bool>("avisa");
    QTest::newRow("accepted before applying") << "sin aplicar" << true;
    QTest::newRow("accepted after a refusal") << "rechazada" << true;
    QTest::newRow("cancelled after a refusal") << "cancelada" << false;
  }
  void aceptadaSinRecarga() {
    QFETCH(QString, como);
    QFETCH(bool, avisa);
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::rechazo("Saldo insuficiente", "7")}});
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    llena(w, "5512345678", "5512345678");
    DialogTester::clear();
    DialogTester::queueModalResult([como](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      if (como != QLatin1String("sin aplicar")) {
        p.btnAplicar->click();
        if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      }
      if (como == QLatin1String("cancelada")) {
        p.btnCancelar->click();
        return p.isVisible() ? int(QDialog::Accepted) : p.result();
      }
      paga(p, {"EFECTIVO", "100"});
      return p.isVisible() ? int(QDialog::Rejected) : p.result();
    });
    w.btnCobrar->click();
    QVERIFY(w.isVisible());
    QCOMPARE(cuenta("TaecelPagos"), 0);
    QCOMPARE(testenv::mensajes(),
             avisa ? QStringList{"Recargas: La recarga no se realizó y su pago no se registró; devuelva al cliente lo "
                                 "cobrado. Para venderla, cobre de nuevo y aplíquela con Aplicar-F1."}
                   : QStringList());
    w.close();
  }

  // A pending top-up is verified with the same TransID; then it is paid like any other.
  void pendienteVerificado() {
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-8")}});
    fake_->guion(TaecelFake::kStatus, {{500, "x"}});
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    llena(w, "5512345678", "5512345678");
    auto textos = std::make_shared<QStringList>();
    DialogTester::queueModalResult([this, textos](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      p.btnAplicar->click();
      if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      *textos << p.lblMensaje->text() << p.btnAplicar->text();
      fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "TX-8", "Exitosa")}});
      p.btnAplicar->click();
      if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      *textos << p.lblMensaje->text();
      paga(p, {"EFECTIVO", "55"});   // 50.00 + the carrier's 5.00
      return p.result();
    });
    DialogTester::queueModalResult(QDialog::Accepted);   // the change
    w.btnCobrar->click();
    QCOMPARE(*textos, (QStringList{"La recarga quedó pendiente de confirmar (TransID TX-8). No la repita.", "Verificar",
                                   "La recarga se ha realizado con éxito."}));
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    QCOMPARE(cuenta("TAECELRECARGAS"), 1);
    QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS"), QStringLiteral("Exitosa"));
    QCOMPARE(cuenta("TaecelPagos"), 1);
    QCOMPARE(tickets_, QStringList{"TX-8"});
  }

  // A failed save of the payments keeps the window open; "Cobrar" stores the same lines for
  // the same top-up, without a new transaction.
  void guardadoFallido() {
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-3")}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "TX-3", "Exitosa")}});
    sql("CREATE EXCEPTION E_PRUEBA_COMISION 'sin comisiones'");
    sql("CREATE TRIGGER T_PRUEBA_COMISION FOR COMISIONES BEFORE INSERT AS BEGIN EXCEPTION E_PRUEBA_COMISION; END");
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    llena(w, "5512345678", "5512345678");
    cobra(w, {{"TARJETA", "55"}});
    QVERIFY(w.isVisible());
    QCOMPARE(cuenta("TaecelPagos"), 0);   // nothing of the half-done save
    QVERIFY(testenv::mensajes().join(' ').contains("sin comisiones"));
    // Closing would lose the payment of a top-up already made.
    DialogTester::clear();
    w.btnCancelar->click();
    QVERIFY(w.isVisible());
    QCOMPARE(testenv::mensajes(), QStringList{"Recargas: La recarga ya se realizó: registre su pago con Cobrar."});
    sql("DROP TRIGGER T_PRUEBA_COMISION");
    DialogTester::queueModalResult(QDialog::Accepted);   // the change
    w.btnCobrar->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    QCOMPARE(cuenta("TaecelPagos"), 1);
    QCOMPARE(cuenta("Comisiones"), 1);
  }

  // The cash cut counts what every top-up took, by payment mode. A pending top-up is paid in
  // its dialog (which does not close unpaid) and stored with its pending row; charging the
  // same number and product again is refused while it is pending, and once the service
  // completes it the cut still counts its one payment.
  void corte() {
    sql("UPDATE TaecelComision SET ComisionCliente = 0");
    sql("INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaID, CarrierId, Codigo, Monto) VALUES (4, 1, 1, 10, 'TEL080', 80)");
    const QDateTime inicio = QDateTime::currentDateTime().addSecs(-60);
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest("TX-20")}, {200, TaecelFake::exitoRequest("TX-21")}});
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "TX-20", "Exitosa")}, {500, "x"}});
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    llena(w, "5512345678", "5512345678", "80.00");
    QCOMPARE(w.lblTotal->text(), QStringLiteral("$80.00"));
    cobra(w, {{"EFECTIVO", "50"}, {"TARJETA", "30"}}, false, true);
    QVERIFY(!w.isVisible());

    TTaecelRecargasForm otra;
    testenv::muestra(&otra);
    llena(otra, "5512345678", "5512345678", "80.00");
    auto visto = std::make_shared<QStringList>();
    DialogTester::queueModalResult([visto](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      p.btnAplicar->click();
      if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      *visto << p.lblMensaje->text();
      p.btnCancelar->click();   // unpaid, it stays open
      *visto << (p.isVisible() ? "open" : "closed") << testenv::mensajes().last();
      paga(p, {"EFECTIVO", "80"});
      return p.isVisible() ? int(QDialog::Rejected) : p.result();
    });
    DialogTester::queueModalResult(QDialog::Accepted);   // the change
    otra.btnCobrar->click();
    QCOMPARE(*visto, (QStringList{"La recarga quedó pendiente de confirmar (TransID TX-21). No la repita.", "open",
                                  "Pago: La recarga quedó pendiente de confirmar: registre el pago completo con Aceptar."}));
    QVERIFY(!otra.isVisible());
    QCOMPARE(testenv::scalar(conn(), "SELECT LIST(r.Status || ':' || CAST(p.importe AS NUMERIC(18,2))) FROM TaecelPagos p "
                                     "JOIN TAECELRECARGAS r ON r.Clave = p.venta WHERE r.TransID = 'TX-21'"),
             QStringLiteral("PENDIENTE:80.00"));

    // Charging the same number and product again is refused, naming the pending one.
    TTaecelRecargasForm tercera;
    testenv::muestra(&tercera);
    llena(tercera, "5512345678", "5512345678", "80.00");
    DialogTester::clear();
    tercera.btnCobrar->click();
    QCOMPARE(testenv::mensajes(),
             QStringList{"Recargas: La recarga TEL080 al 5512345678 está pendiente de confirmar (TransID TX-21). "
                         "No la repita: verifíquela primero."});
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 2);
    tercera.close();

    // The service completes it: one payment, and the cut counts the cash taken.
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(true, "TX-21", "Exitosa")}});
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-21'"), QStringLiteral("Exitosa"));
    QCOMPARE(cuenta("TaecelPagos p JOIN TAECELRECARGAS r ON r.Clave = p.venta WHERE r.TransID = 'TX-21'"), 1);
    CteThreadUnit::TResults r;
    cteRecargas::TRecargasTotales item(inicio, QDateTime::currentDateTime().addSecs(60), 1, &r);
    item.Ejecuta();
    QVERIFY2(item.Exito(), qPrintable(item.Error()));
    QCOMPARE(r.Total, Currency(130));
    QCOMPARE(r.Tarjeta, Currency(30));
  }

  // A top-up left pending is paid like a made one; when the service, asked again, refuses it,
  // the cashier is told which one (TransID, number, amount) and what was taken, so that the
  // money goes back. A refused one nobody paid for, or one the service completed, is not told,
  // and a row is told once.
  void pendientePagadoRechazado() {
    TTaecelRecargasForm w;
    quedaraPendiente(w, "TX-30");
    QCOMPARE(cobra(w, {{"EFECTIVO", "30"}, {"TARJETA", "25"}}, false, true),
             QStringLiteral("La recarga quedó pendiente de confirmar (TransID TX-30). No la repita."));
    QVERIFY(!w.isVisible());
    QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-30'"), QStringLiteral("PENDIENTE"));
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));   // the one its payment started
    // Pending and unpaid (a register that stopped before its payment), and pending then made.
    sql("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Codigo, Monto, Caja, FechaLocal) "
        "VALUES ('TX-31', 'PENDIENTE', '5511111111', 'TEL050', '50', 1, CURRENT_TIMESTAMP)");
    sql("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Codigo, Monto, Caja, FechaLocal) "
        "VALUES ('TX-32', 'PENDIENTE', '5522222222', 'TEL050', '50', 1, CURRENT_TIMESTAMP)");
    sql("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) "
        "SELECT Clave, 1, 55, 0 FROM TAECELRECARGAS WHERE TransID = 'TX-32'");
    const QString fecha = db::TSql(conn(), QStringLiteral("SELECT FechaLocal FROM TAECELRECARGAS WHERE TransID = 'TX-30'"))
                              .Escalar()
                              .toDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy HH:mm"));

    // Asked again in the order they were made: TX-30 and TX-31 refused, TX-32 made.
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(false, "TX-30", "Fracasada", "Número no válido", 12)},
                                       {200, TaecelFake::status(false, "TX-31", "Fracasada", "Número no válido", 12)},
                                       {200, TaecelFake::status(true, "TX-32", "Exitosa")}});
    DialogTester::clear();
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(testenv::scalar(conn(), "SELECT LIST(TransID || '=' || Status, ' ') FROM "
                                     "(SELECT * FROM TAECELRECARGAS ORDER BY Clave)"),
             QStringLiteral("TX-30=Fracasada TX-31=Fracasada TX-32=Exitosa"));
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Recargas: El servicio rechazó recargas que ya se cobraron; devuelva al cliente lo "
                                        "cobrado:\rTransID TX-30, número 5512345678, monto 50.00, cobrado 55.00, caja 1, ") +
                         fecha});
    QCOMPARE(DialogTester::last().flags, unsigned(ui::MB_OK | ui::MB_ICONWARNING));
    // The money of the refused one went back to the customer: the cut counts only what stays
    // in the drawer, the 55.00 cash of the one the service made.
    CteThreadUnit::TResults corte;
    cteRecargas::TRecargasTotales item(CorteCajaTypes::FechaCero(), QDateTime::currentDateTime().addSecs(60), 1, &corte);
    item.Ejecuta();
    QVERIFY2(item.Exito(), qPrintable(item.Error()));
    QCOMPARE(corte.Total, Currency(55));
    QCOMPARE(corte.Tarjeta, Currency(0));

    // Asked again later: nothing is pending any more, nothing is told again.
    DialogTester::clear();
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(testenv::mensajes(), QStringList());
  }

  // Asked for twice at once (the window opening while a payment's check runs): the service is
  // asked once per row and a refusal is told once; the second call goes round again after the
  // first and finds the row no longer pending.
  void conciliacionesALaVez() {
    sql("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Codigo, Monto, Caja, FechaLocal) "
        "VALUES ('TX-40', 'PENDIENTE', '5533333333', 'TEL050', '50', 1, CURRENT_TIMESTAMP)");
    sql("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) "
        "SELECT Clave, 1, 55, 0 FROM TAECELRECARGAS WHERE TransID = 'TX-40'");
    const auto rechazo = RespuestaTaecel{200, TaecelFake::status(false, "TX-40", "Fracasada", "Número no válido", 12)};
    fake_->guion(TaecelFake::kStatus, {rechazo, rechazo, rechazo});
    const qsizetype antes = fake_->peticiones(TaecelFake::kStatus).size();
    DialogTester::clear();
    TaecelApi::Request::ConciliaPendientes();
    TaecelApi::Request::ConciliaPendientes();
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(fake_->peticiones(TaecelFake::kStatus).size() - antes, 1);
    QCOMPARE(testenv::mensajes().size(), 1);
    QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-40'"), QStringLiteral("Fracasada"));
  }

  // A top-up left pending whose refusal another register's check writes while the cashier is
  // still taking its payment: that check found it unpaid and told nobody. The payment stored
  // afterwards brings the refusal to the cashier all the same, once, so that the money goes
  // back.
  void pagadoTrasRechazo() {
    TTaecelRecargasForm w;
    quedaraPendiente(w, "TX-50");
    DialogTester::clear();
    auto visto = std::make_shared<QStringList>();
    DialogTester::queueModalResult([this, visto](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      p.btnAplicar->click();
      if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
      *visto << p.lblMensaje->text();
      fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(false, "TX-50", "Fracasada", "Número no válido", 12)}});
      const qsizetype antes = testenv::mensajes().size();
      TaecelApi::Request::ConciliaPendientes();
      if (!TaecelApi::Request::EsperaConciliacion(30000)) return int(QDialog::Rejected);
      *visto << testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-50'")
             << testenv::mensajes().mid(antes);
      paga(p, {"EFECTIVO", "55"});
      return p.isVisible() ? int(QDialog::Rejected) : p.result();
    });
    DialogTester::queueModalResult(QDialog::Accepted);   // the change
    w.btnCobrar->click();
    QCOMPARE(*visto, (QStringList{"La recarga quedó pendiente de confirmar (TransID TX-50). No la repita.", "Fracasada"}));
    QVERIFY(!w.isVisible());
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    const QString fecha = db::TSql(conn(), QStringLiteral("SELECT FechaLocal FROM TAECELRECARGAS WHERE TransID = 'TX-50'"))
                              .Escalar()
                              .toDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    QCOMPARE(testenv::mensajes().filter(QStringLiteral("devuelva al cliente")),
             QStringList{QStringLiteral("Recargas: El servicio rechazó recargas que ya se cobraron; devuelva al cliente lo "
                                        "cobrado:\rTransID TX-50, número 5512345678, monto 50.00, cobrado 55.00, caja 1, ") +
                         fecha});
    QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-50'"), QStringLiteral("Fracasada"));
    QCOMPARE(cuenta("TaecelPagos"), 1);
    // Told once.
    DialogTester::clear();
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(testenv::mensajes(), QStringList());
  }

  // The background check settles a pending top-up whose row another connection holds at that
  // moment (its payment being stored, another register's check): it waits for the row and
  // writes the service's answer once the other has committed, instead of dropping it.
  void conciliaFilaOcupada_data() {
    QTest::addColumn<bool>("exito");
    QTest::newRow("made") << true;
    QTest::newRow("refused") << false;
  }
  void conciliaFilaOcupada() {
    QFETCH(bool, exito);
    sql("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Codigo, Monto, Caja, FechaLocal) "
        "VALUES ('TX-40', 'PENDIENTE', '5512345678', 'TEL050', '50.00', 1, CURRENT_TIMESTAMP)");
    fake_->guion(TaecelFake::kStatus, {{200, TaecelFake::status(exito, "TX-40", exito ? "Exitosa" : "Fracasada")}});
    {
      auto otra = folder_->connect();
      db::TTransaccion ocupada(*otra);
      db::TSql(*otra, QStringLiteral("UPDATE TAECELRECARGAS SET FechaLocal = CURRENT_TIMESTAMP WHERE TransID = 'TX-40'"))
          .Ejecuta();
      DialogTester::clear();
      TaecelApi::Request::ConciliaPendientes();
      // The check's statement on the row waits for it.
      QVERIFY(QTest::qWaitFor(
          [this] {
            return testenv::scalar(conn(), "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                           "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                           "AND MON$SQL_TEXT CONTAINING 'TAECELRECARGAS'")
                       .toInt() > 0;
          },
          30000));
      ocupada.Commit();
    }
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(testenv::scalar(conn(), "SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-40'"),
             exito ? QStringLiteral("Exitosa") : QStringLiteral("Fracasada"));
    QCOMPARE(testenv::mensajes(), QStringList());
    QCOMPARE(fake_->peticiones(TaecelFake::kStatus).size(), 1);
  }

  // A top-up the service made whose payment was never stored (the register stopped between
  // the two) is shown to the cashier when the screen opens.
  void sinPagoSeAvisa() {
    sql("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Monto, Caja, FechaLocal) "
        "VALUES ('TX-60', 'Exitosa', '5512345678', '50.00', 1, TIMESTAMP '2026-01-02 10:11:00')");
    sql("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Monto, Caja) VALUES ('TX-61', 'Fallida', '5511111111', '50.00', 1)");
    sql("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Monto, Caja) VALUES ('TX-62', 'Exitosa', '5522222222', '50.00', 2)");
    DialogTester::clear();
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    QCOMPARE(testenv::mensajes(), QStringList{"Recargas: Recargas realizadas sin pago registrado:\r"
                                              "TransID TX-60, número 5512345678, monto 50.00, 02/01/2026 10:11"});
    w.close();
  }

  // A config.ini that cannot be written (a folder in its place, a full disk) does not keep the
  // screen from closing: only its position is not kept.
  void cierraSinConfig() {
    const QString archivo = rezConsts::ArchivoConfiguracion();
    QVERIFY(QFile::rename(archivo, archivo + ".guardado"));
    QVERIFY(QDir().mkdir(archivo));
    const auto restaura = qScopeGuard([archivo] {
      QDir(archivo).removeRecursively();
      QFile::rename(archivo + ".guardado", archivo);
    });
    DialogTester::clear();
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    w.btnCancelar->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(testenv::mensajes().isEmpty());
  }

  // A cut of the top-up's box stored by a workstation whose clock runs ten minutes ahead of this
  // one's: the payment stored after it stamps the top-up after that cut's end, so the next cut of
  // the box counts it, instead of it falling into the window that cut already closed.
  void pagoTrasCorteAdelantado() {
    const QDateTime hecha = QDateTime::currentDateTime();
    const TaecelApi::Request::TResultRequest hecho = recargaSinPago("TX-71", hecha);
    CorteRegistros::GuardarCorteZ(conn(), hecha.addSecs(-3600), hecha.addSecs(600), QStringLiteral("1"),
                                  QStringLiteral("1"));
    TaecelApi::PagoTypes::TPagosManager pagos;
    pagoEnEfectivo(pagos);
    TaecelApi::RecargasPagos::GuardaPagos(conn(), hecho, pagos, 1);
    const QDateTime sello =
        db::TSql(conn(), QStringLiteral("SELECT FechaLocal FROM TAECELRECARGAS WHERE TransID = 'TX-71'")).Escalar().toDateTime();
    QVERIFY2(sello > CorteRegistros::FinUltimoCorte(conn(), 1) && sello <= CorteLote::FinCorteNuevo(conn(), 1),
             qPrintable(sello.toString(Qt::ISODateWithMs)));
  }

  // A top-up made before a cut of its box whose payment is stored after that cut: the cut
  // tells the cashier its payment is missing and counts none, and the payment falls into the
  // next cut, once, with nothing left to tell.
  void pagoTrasElCorte() {
    const QDateTime hecha = QDateTime::currentDateTime().addSecs(-3);
    const TaecelApi::Request::TResultRequest hecho = recargaSinPago("TX-70", hecha);
    // Cash of the top-up counted by a cut of box 1 over (desde, hasta]; what it tells.
    auto corte = [](const QDateTime& desde, const QDateTime& hasta, QStringList& avisos) {
      CteThreadUnit::TResults r;
      cteRecargas::TRecargasTotales item(desde, hasta, 1, &r);
      item.Ejecuta();
      if (!item.Exito()) qWarning("%s", qPrintable(item.Error()));
      avisos = r.Avisos;
      return r.Total;
    };
    const QDateTime inicio = hecha.addSecs(-60);
    const QDateTime finPrimero = hecha.addSecs(1);
    QStringList avisos;
    QCOMPARE(corte(inicio, finPrimero, avisos), Currency());
    QCOMPARE(avisos.size(), 1);
    QVERIFY(QDateTime::currentDateTime() > finPrimero);

    TaecelApi::PagoTypes::TPagosManager pagos;
    pagoEnEfectivo(pagos);
    {
      // The box held beyond the lock wait (its cut being stored): nothing is stored, the
      // top-up keeps its stamp, and the cashier is told to charge again.
      auto otra = folder_->connect();
      db::TTransaccion cortando(*otra);
      db::TSql(*otra, QStringLiteral("SELECT numero FROM cajas WHERE numero = 1 WITH LOCK")).Escalar();
      const int espera = conn().LockTimeout;
      conn().LockTimeout = 0;
      QString error;
      try {
        TaecelApi::RecargasPagos::GuardaPagos(conn(), hecho, pagos, 1);
      } catch (const TaecelApi::RecargasPagos::ECajaOcupada& e) {
        error = QString::fromUtf8(e.what());
      }
      conn().LockTimeout = espera;
      QCOMPARE(error, QStringLiteral("No se pudo registrar el pago de la recarga: la caja 1 estuvo ocupada todo este "
                                     "tiempo con su corte, una venta o una compra. El pago no se guardó; regístrelo de "
                                     "nuevo con Cobrar."));
      QCOMPARE(cuenta("TaecelPagos"), 0);
      QCOMPARE(
          db::TSql(conn(), QStringLiteral("SELECT FechaLocal FROM TAECELRECARGAS WHERE TransID = 'TX-70'")).Escalar().toDateTime(),
          hecha);
    }
    TaecelApi::RecargasPagos::GuardaPagos(conn(), hecho, pagos, 1);
    const QDateTime finSegundo = QDateTime::currentDateTime().addSecs(60);
    QCOMPARE(corte(finPrimero, finSegundo, avisos), Currency(50));
    QCOMPARE(avisos, QStringList());
    // The first window, taken again, does not count it a second time.
    QCOMPARE(corte(inicio, finPrimero, avisos), Currency());
    QCOMPARE(avisos, QStringList());
  }

  // A top-up sent without an answer blocks the same number and product; once the request's
  // time is long past, the cashier who checked with the service may set it aside.
  void enviadaSinRespuesta() {
    sql("INSERT INTO TAECELRECARGAS (Status, Telefono, Codigo, Monto, Caja, FechaLocal) "
        "VALUES ('ENVIANDO', '5512345678', 'TEL050', '50', 1, DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP))");
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::rechazo("Saldo insuficiente", "7")}});
    TTaecelRecargasForm w;
    testenv::muestra(&w);
    llena(w, "5512345678", "5512345678");
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDNO);
    w.btnCobrar->click();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QVERIFY(fake_->peticiones().isEmpty());
    QVERIFY2(testenv::mensajes().join(' ').contains("está pendiente de confirmar (sin TransID, enviada el "),
             qPrintable(testenv::mensajes().join(' ')));
    DialogTester::queueAnswer(ui::IDYES);
    DialogTester::queueModalResult([](QDialog& d) -> int {
      auto& p = static_cast<TfrmTaecelPago&>(d);
      p.btnAplicar->click();
      (void)QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000);
      return int(QDialog::Rejected);
    });
    w.btnCobrar->click();
    QCOMPARE(fake_->peticiones(TaecelFake::kRequest).size(), 1);
    QCOMPARE(testenv::scalar(conn(), "SELECT LIST(Status) FROM TAECELRECARGAS"), QStringLiteral("DESCARTADA"));
    w.close();
  }

  // A seeded walk through the screen against a service that answers at random: success,
  // refusal, failure, pending, late, malformed, over-long and no answer, with "Verificar" now
  // and then and the background reconciliation each time the screen opens. Afterwards every
  // top-up the service completed has exactly one payment, no number and product was sent
  // again while its first top-up was open, and the cut's top-up cash equals the cash the
  // cashier took. Then the same walk runs in a child process that is killed at random
  // (paseoConCaidas). The seed is fixed (TOLVAR_SEMILLA picks another).
  void paseo() {
    bool hay = false;
    const quint32 semilla = qEnvironmentVariable("TOLVAR_SEMILLA").toUInt(&hay);
    std::mt19937 rng(hay ? semilla : 20261214u);
    qInfo("seed %u", hay ? semilla : 20261214u);
    sql("UPDATE TaecelComision SET ComisionCliente = 5");
    const QDateTime inicio = QDateTime::currentDateTime().addSecs(-60);
    auto uno = [&rng](int n) { return int(rng() % unsigned(n)); };

    const QList<RespuestaTaecel> requests = respuestasRequest();
    const QList<RespuestaTaecel> estados = respuestasStatus();
    const QStringList& numeros = kNumeros;
    const auto& productos = kProductos;
    Currency efectivo;
    int esperadas = 0;
    for (int venta = 0; venta < 15; ++venta) {
      const QString numero = numeros[uno(int(numeros.size()))];
      const auto& [codigo, monto] = productos[uno(int(productos.size()))];
      fake_->guion(TaecelFake::kRequest, {requests[uno(int(requests.size()))]});
      fake_->guion(TaecelFake::kStatus, {estados[uno(int(estados.size()))]});
      const int verificar = uno(3);   // 0: "Verificar" once a pending top-up is answered
      const RespuestaTaecel despues = estados[uno(5)];

      TTaecelRecargasForm w;
      testenv::muestra(&w);
      QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
      llena(w, numero, numero, monto);
      // What the screen must do: send only while no top-up of the number and product is open.
      if (!TaecelApi::Request::RecargaAbierta(conn(), numero, codigo)) ++esperadas;
      DialogTester::clear();
      auto pagado = std::make_shared<Currency>();
      DialogTester::queueModalResult([&, pagado](QDialog& d) -> int {
        auto& p = static_cast<TfrmTaecelPago&>(d);
        p.btnAplicar->click();
        if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
        if (p.btnAplicar->text() == QLatin1String("Verificar") && verificar == 0) {
          fake_->guion(TaecelFake::kStatus, {despues});
          p.btnAplicar->click();
          if (!QTest::qWaitFor([&p] { return !p.Corriendo(); }, 60000)) return int(QDialog::Rejected);
        }
        const bool porPagar = p.Success || p.btnAplicar->text() == QLatin1String("Verificar");
        if (porPagar) {
          const Currency total = p.rTotal;
          paga(p, {"EFECTIVO", ui::CurrToStr(total)});
          if (!p.isVisible()) *pagado = total;
        } else {
          p.btnCancelar->click();
        }
        return p.isVisible() ? int(QDialog::Rejected) : p.result();
      });
      DialogTester::queueModalResult(QDialog::Accepted);   // the change, when the payment is stored
      w.btnCobrar->click();
      efectivo += *pagado;
      DialogTester::clear();
      if (w.isVisible()) w.close();
      QCOMPARE(TaecelApi::Request::TRequestThread::Vivos(), 0);
    }
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));

    QCOMPARE(int(fake_->peticiones(TaecelFake::kRequest).size()), esperadas);
    // Every completed top-up has exactly one payment; none has more than the cashier's one.
    QCOMPARE(cuenta("TAECELRECARGAS r WHERE r.Status = 'Exitosa' AND "
                    "(SELECT COUNT(*) FROM TaecelPagos p WHERE p.venta = r.Clave) <> 1"),
             0);
    QCOMPARE(cuenta("TAECELRECARGAS r WHERE (SELECT COUNT(*) FROM TaecelPagos p WHERE p.venta = r.Clave) > 1"), 0);
    QCOMPARE(cuenta("TaecelPagos p WHERE NOT EXISTS (SELECT 1 FROM TAECELRECARGAS r WHERE r.Clave = p.venta)"), 0);
    CteThreadUnit::TResults r;
    cteRecargas::TRecargasTotales item(inicio, QDateTime::currentDateTime().addSecs(60), 1, &r);
    item.Ejecuta();
    QVERIFY2(item.Exito(), qPrintable(item.Error()));
    QCOMPARE(r.Total, efectivo);
    QCOMPARE(pedidaDosVeces(fake_->peticiones()), QString());
    qInfo("%d requests, %d top-ups completed, cash %s", esperadas, cuenta("TAECELRECARGAS WHERE Status = 'Exitosa'"),
          qPrintable(ui::CurrToStr(efectivo)));

    paseoConCaidas(hay ? semilla : 20261214u);
  }

  // The sales screen's hook opens this window with the presets of a scanned code.
  void gancho() {
    Modulos::TRegistro registro;
    RegistroOnline::Registra(registro);
    QVERIFY(GanchosVenta::AbreRecargas());
    auto visto = std::make_shared<QStringList>();
    DialogTester::queueModal([visto](QDialog& d) {
      auto& w = static_cast<TTaecelRecargasForm&>(d);
      *visto << w.tabCategorias->tabText(w.tabCategorias->currentIndex()) << w.cmbCarrier->currentText()
             << w.cmbMonto->currentText();
      d.reject();
    });
    GanchosVenta::AbreRecargas()(nullptr, 3, QStringLiteral("tel100"), 1, 10);
    QCOMPARE(*visto, (QStringList{"Tiempo Aire", "TELCEL", "100.00"}));
  }

  // The sales screen: its command (Ctrl+T) and a top-up code open the window when the hook
  // is filled; without it the command is off and the code says the service is unavailable.
  void pantallaDeVentas_data() {
    QTest::addColumn<bool>("registrado");
    QTest::newRow("online services registered") << true;
    QTest::newRow("without them") << false;
  }
  void pantallaDeVentas() {
    QFETCH(bool, registrado);
    Modulos::TRegistro registro;
    RegistroOnline::Registra(registro);
    if (!registrado) GanchosVenta::AbreRecargas() = {};
    const bool antes = rezConsts::bIsRecargasEnabled;
    rezConsts::bIsRecargasEnabled = true;
    auto frm = testenv::AbreVentas();
    if (!frm->CurrentTicket) {
      auto v = std::make_unique<VentasTypes::TVenta>(1, 0, 0, QString(), QStringLiteral("TICKET"), 0);
      v->Ticket = 1;
      v->TipoComprobante = QStringLiteral("T");
      VentasTypes::TVenta* venta = frm->VentasManager->Add(std::move(v));
      frm->VentasManager->SetCurrentVenta(venta);
      frm->CurrentTicket = venta;
      frm->RefrescaLista();
      frm->CalculaTotales();
    }
    frm->CodigoFoco();
    QCOMPARE(frm->mnuRecargasTelefonicas->isEnabled(), registrado);
    auto visto = std::make_shared<QStringList>();
    auto mira = [visto](QDialog& d) {
      auto& w = static_cast<TTaecelRecargasForm&>(d);
      *visto << w.cmbCarrier->currentText() << w.cmbMonto->currentText();
      d.reject();
    };
    if (registrado) {
      DialogTester::queueModal(mira);
      frm->mnuRecargasTelefonicas->trigger();
      QCOMPARE(*visto, (QStringList{"TELCEL", "50.00"}));
      visto->clear();
    }
    DialogTester::clear();
    if (registrado) DialogTester::queueModal(mira);
    testenv::Escanea(*frm, QStringLiteral("TEL100"));
    if (registrado) QCOMPARE(*visto, (QStringList{"TELCEL", "100.00"}));
    else QCOMPARE(testenv::mensajes(), QStringList{"Recargas: El servicio de recargas no está disponible."});
    QVERIFY(frm->txtCodigo->text().isEmpty());
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    rezConsts::bIsRecargasEnabled = antes;
    frm.reset();
    GanchosVenta::AbreRecargas() = {};
  }
};

// The walk's child ("--guarda FOLDER SEED") runs the screens until it is killed; otherwise
// the tests run.
int principal_tst_TaecelRecargas(int argc, char** argv) {
  QApplication app(argc, argv);
  testenv::initTestProcess();
  if (argc >= 4 && qstrcmp(argv[1], "--guarda") == 0)
    return PaseaHastaCaer(QString::fromLocal8Bit(argv[2]), unsigned(QByteArray(argv[3]).toUInt()));
  TestTaecelRecargas tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}
#include "tst_TaecelRecargas.moc"

TOLVAR_PRINCIPAL(principal_tst_TaecelRecargas)
