// The print threads: each prints one document with its own pooled connection and report
// object, prints nothing without a connection, shows its messages through the main thread,
// prints while the main thread goes on with the next sale, and frees itself.
#include "support/BancoImpresion.h"
#include "support/PlantillasPrueba.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/ImpresionComun.h"
#include "cash_reports/documents/Reportes.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezUtils.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

using money::Currency;
using Reportes::TPrintThread;

namespace {

Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// A printer that holds every job until the test lets it go.
class ImpresoraDetenida : public report::TPrinterSink {
public:
  explicit ImpresoraDetenida(std::shared_ptr<fakes::RecordingPrinterSink> destino) : destino_(std::move(destino)) {}
  bool Print(const report::TfrxPreviewPages& pages, const report::TPrintJob& job, QString* error) override {
    llegaron_.release();
    suelta_.acquire();
    return destino_->Print(pages, job, error);
  }
  QSemaphore llegaron_;
  QSemaphore suelta_;

private:
  std::shared_ptr<fakes::RecordingPrinterSink> destino_;
};

TPrintThread* crea(const QString& tipo, const QString& caja, const QString& numero, int card) {
  if (tipo == QLatin1String("TICKET")) return TPrintThread::Create<Reportes::TTicketThread>(tipo, caja, numero, card);
  if (tipo == QLatin1String("NOTA")) return TPrintThread::Create<Reportes::TNotaThread>(tipo, caja, numero, card);
  if (tipo == QLatin1String("COTIZACION")) return TPrintThread::Create<Reportes::TCotizacionThread>(tipo, caja, numero, card);
  if (tipo == QLatin1String("DEVOLUCION")) return TPrintThread::Create<Reportes::TDevolucionThread>(tipo, caja, numero, card);
  return TPrintThread::Create<Reportes::TApartadoThread>(tipo, caja, numero, card);
}

} // namespace

class TestPrintThreads : public QObject {
  Q_OBJECT

  testenv::TBancoImpresion banco_;

  db::TZConnection& conn() { return banco_.conn(); }
  fakes::RecordingPrinterSink& sink() { return banco_.sink(); }

  int documento(const QString& tipo, int numero, int caja, const char* total, const char* redondeo = "0",
                const QString& estatus = QStringLiteral("A")) {
    return banco_.Documento(tipo, numero, caja, c(total), c(redondeo), estatus);
  }
  QString conexionPrincipal() { return banco_.ConexionPrincipal(); }
  // Starts the thread and waits until it is freed, answering its messages meanwhile.
  void corre(TPrintThread* h) {
    h->start();
    QTRY_COMPARE_WITH_TIMEOUT(TPrintThread::Vivos(), 0, 30000);
  }

private Q_SLOTS:
  void initTestCase() { QVERIFY(banco_.Prepara()); }
  void init() {
    QVERIFY(banco_.Abre());
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(3, 20000, 5);
  }
  void cleanup() {
    QVERIFY(TPrintThread::EsperaHilos(30000));
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    QVERIFY(banco_.Cierra());
  }

  // The threads' own words of an amount are the program's shared ones.
  void importeEnLetra_data() {
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("letra");
    QTest::newRow("un millón") << "1000000" << "UN MILLON PESOS 00/100 M.N.";
    QTest::newRow("dos millones y medio") << "2500000" << "DOS MILLONES QUINIENTOS MIL PESOS 00/100 M.N.";
    QTest::newRow("mil") << "1000" << "UN MIL PESOS 00/100 M.N.";
    QTest::newRow("cien") << "100" << "CIEN PESOS 00/100 M.N.";
    QTest::newRow("ciento uno") << "101" << "CIENTO UN PESOS 00/100 M.N.";
    QTest::newRow("veintiuno") << "21" << "VEINTIUN PESOS 00/100 M.N.";
    QTest::newRow("con centavos") << "45.50" << "CUARENTA Y CINCO PESOS 50/100 M.N.";
    QTest::newRow("dieciséis") << "16" << "DIEZ Y SEIS PESOS 00/100 M.N.";
    QTest::newRow("solo centavos") << "0.25" << " PESOS 25/100 M.N.";
    QTest::newRow("centavos redondeados") << "1.999" << "DOS PESOS 00/100 M.N.";
    QTest::newRow("miles y decenas") << "123456.78" << "CIENTO VEINTITRES MIL CUATROCIENTOS CINCUENTA Y SEIS PESOS 78/100 M.N.";
  }
  void importeEnLetra() {
    QFETCH(QString, importe);
    QFETCH(QString, letra);
    auto* h = TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "1", 0);
    const Currency x = *Currency::parse(importe);
    QCOMPARE(h->ImporteEnLetra(true, x).toUpper(), letra);
    QCOMPARE(h->ImporteEnLetra(true, x), rezUtils::cUtils().ConvNumero(true, x));
    QCOMPARE(Reportes::NumLetra(x), letra);
    delete h;
  }

  void importeEnLetraComoConvNumero() {
    auto* h = TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "1", 0);
    const rezUtils::cUtils u;
    for (qint64 raw = 0; raw < 30000000000LL; raw = raw * 3 + 7919) {
      const Currency x = Currency::fromRaw(raw);
      QCOMPARE(h->ImporteEnLetra(true, x), u.ConvNumero(true, x));
      QCOMPARE(h->ImporteEnLetra(false, x), u.ConvNumero(false, x));
    }
    delete h;
  }

  // Each kind prints its document with its variables and printer.
  void imprime_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("impresoraNotas");
    QTest::addColumn<QString>("impreso");   // %1 the sale key
    QTest::addColumn<QString>("impresora");
    QTest::newRow("ticket") << "TICKET" << "2" << "6001" << "" << "TICKET 6001 CAJA 2 VENTA %1 TARJETA 5 TOTAL 121.00" << "TICKET";
    QTest::newRow("nota, su impresora") << "NOTA" << "2" << "6002" << "NOTAS"
                                        << "NOTA 6002 CAJA 2 LETRA CIENTO VEINTE PESOS 50/100 M.N." << "NOTAS";
    QTest::newRow("nota, predeterminada") << "NOTA" << "2" << "6002" << ""
                                          << "NOTA 6002 CAJA 2 LETRA CIENTO VEINTE PESOS 50/100 M.N." << "";
    QTest::newRow("cotización") << "COTIZACION" << "2" << "6003" << "NOTAS"
                                << "COTIZACION 6003 CAJA 2 LETRA CIENTO VEINTE PESOS 50/100 M.N." << "TICKET";
    QTest::newRow("devolución sin búsqueda") << "DEVOLUCION" << "2" << "6099" << "" << "DEVOLUCION 6099 CAJA 2" << "TICKET";
    QTest::newRow("apartado") << "APARTADO" << "2" << "6005" << ""
                              << "APARTADO VENTA %1 NUMERO 6005 CAJA 2 ANTICIPO 0.00 SALDO 121.00" << "TICKET";
  }
  void imprime() {
    QFETCH(QString, tipo);
    QFETCH(QString, caja);
    QFETCH(QString, numero);
    QFETCH(QString, impresoraNotas);
    QFETCH(QString, impreso);
    QFETCH(QString, impresora);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameNotas"), impresoraNotas);
    const QString letra = rezUtils::cUtils().GetPrefijoDocumento(tipo);
    const int venta = documento(letra, numero.toInt(), caja.toInt(), "121", "0.5");
    if (tipo == QLatin1String("APARTADO"))
      db::TSql(conn(), QStringLiteral("INSERT INTO apartados (venta, cliente, total, estatus) VALUES (:v, 1, 121, 'A')"))
          .p(QStringLiteral("v"), venta).Ejecuta();
    TPrintThread* h = crea(tipo, caja, numero, 5);
    QVERIFY(!h->TieneConexion());   // taken on the thread
    corre(h);
    QVERIFY(ui::DialogTester::records().isEmpty());
    const QStringList textos = testenv::TextosImpresos(sink());
    QCOMPARE(textos.size(), 1);
    QVERIFY2(textos.at(0).startsWith(impreso.arg(venta)), qPrintable(textos.at(0)));
    QCOMPARE(sink().jobs().at(0).printer, impresora);
  }

  // The ticket thread's queries and template run on its pooled connection, not the main
  // thread's, and the ticket is always looked up in its cash box; its words come from the
  // template (no NumLetra).
  void ticketConexionPropiaYPorCaja() {
    db::TSql(conn(), QStringLiteral("UPDATE config SET ticketglobal = 'S'")).Ejecuta();
    const int venta = documento(QStringLiteral("T"), 6101, 2, "10");
    corre(TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6101", 0));
    QVERIFY(sink().jobs().isEmpty());
    corre(TPrintThread::Create<Reportes::TTicketThread>("TICKET", "2", "6101", 0));
    const QStringList textos = testenv::TextosImpresos(sink());
    QCOMPARE(textos.size(), 1);
    const QString principal = conexionPrincipal();
    QVERIFY(textos.at(0).startsWith(QStringLiteral("TICKET 6101 CAJA 2 VENTA %1 TARJETA 0 TOTAL 10.00 CONEXION ").arg(venta)));
    QVERIFY(!textos.at(0).contains(QStringLiteral("CONEXION ") + principal + QLatin1Char(' ')));
    QVERIFY(textos.at(0).endsWith(QStringLiteral("LETRA SIN LETRA")));
  }

  // The values a thread prints with are the ones of its creation, whatever changes after.
  void valoresAlCrear() {
    documento(QStringLiteral("D"), 6151, 1, "10");
    QString caja = QStringLiteral("1");
    TPrintThread* h = TPrintThread::Create<Reportes::TDevolucionThread>("DEVOLUCION", caja, "6151", 0);
    rezConsts::sPrinterTicketName = QStringLiteral("OTRA");
    caja = QStringLiteral("9");
    corre(h);
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{QStringLiteral("DEVOLUCION 6151 CAJA 1")});
    QCOMPARE(sink().jobs().at(0).printer, QStringLiteral("TICKET"));
  }

  // Without a connection (no pool, or none free in time) the thread prints nothing; a
  // document left unprinted because the pool had none free is told, as a refused print is.
  void sinConexion_data() {
    QTest::addColumn<bool>("sinPool");
    QTest::addColumn<QStringList>("textos");
    QTest::newRow("sin pool") << true << QStringList{};
    QTest::newRow("pool agotado") << false
                                  << QStringList{"Error: No se pudo imprimir el TICKET 6201 de la caja 1; el documento "
                                                 "quedó guardado y puede reimprimirse."};
  }
  void sinConexion() {
    QFETCH(bool, sinPool);
    QFETCH(QStringList, textos);
    documento(QStringLiteral("T"), 6201, 1, "10");
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = sinPool ? nullptr : new FixedConnPool::TFixedConnectionPool(1, 200, 5);
    FixedConnPool::TConnectionRef ocupada;
    if (!sinPool) ocupada = rezConsts::PoolConexiones->GetConnection();
    TPrintThread* h = TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6201", 0);
    QVERIFY(!h->TieneConexion());
    QCOMPARE(TPrintThread::Vivos(), 1);
    corre(h);
    QVERIFY(sink().jobs().isEmpty());
    QCOMPARE(testenv::textos(), textos);
  }

  // A look-up of the thread that fails (here the sale's rounding cannot be read) ends the
  // document unprinted, and the cashier is told so.
  void consultaFallida() {
    documento(QStringLiteral("T"), 6202, 1, "10");
    conn().EndReadTransaction();
    conn().ExecuteDirect(QStringLiteral("ALTER TABLE ventas ALTER COLUMN redondeo TO redondeo_x"));
    corre(TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6202", 0));
    QVERIFY(sink().jobs().isEmpty());
    QCOMPARE(testenv::textos(), QStringList{"Error: No se pudo imprimir el TICKET 6202 de la caja 1; el documento "
                                            "quedó guardado y puede reimprimirse."});
  }

  // A note or quotation that is not on file says so through the main thread; a missing
  // template says what each thread says (most nothing).
  void mensajes_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("llave");
    QTest::addColumn<QString>("valor");   // "-" leaves the template key as it is
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QStringList>("textos");
    const QString copia = QStringLiteral("Error de archivo: No se encontró el archivo de reporte especificado.");
    QTest::newRow("nota no encontrada") << "NOTA" << "Nota" << "-" << "6399"
                                        << QStringList{"Error: No se encontró la nota 6399 de la caja 1."};
    QTest::newRow("cotización no encontrada") << "COTIZACION" << "Cotizacion" << "-" << "6399"
                                              << QStringList{"Error: No se encontró la cotización 6399 de la caja 1."};
    QTest::newRow("ticket sin plantilla") << "TICKET" << "TicketVenta" << "NoHay.fr3" << "6301" << QStringList{};
    QTest::newRow("nota llave vacía") << "NOTA" << "Nota" << "" << "6302" << QStringList{};
    QTest::newRow("nota archivo falta") << "NOTA" << "Nota" << "NoHay.fr3" << "6302" << QStringList{copia};
    QTest::newRow("cotización sin plantilla") << "COTIZACION" << "Cotizacion" << "NoHay.fr3" << "6303"
                                              << QStringList{"Error: El archivo de Cotización especificado no existe."};
    QTest::newRow("devolución sin plantilla") << "DEVOLUCION" << "Devolucion" << "" << "6304" << QStringList{};
    QTest::newRow("apartado sin plantilla") << "APARTADO" << "Apartado" << "NoHay.fr3" << "6305" << QStringList{};
  }
  void mensajes() {
    QFETCH(QString, tipo);
    QFETCH(QString, llave);
    QFETCH(QString, valor);
    QFETCH(QString, numero);
    QFETCH(QStringList, textos);
    documento(QStringLiteral("T"), 6301, 1, "10");
    documento(QStringLiteral("N"), 6302, 1, "10");
    documento(QStringLiteral("C"), 6303, 1, "10");
    const int r = documento(QStringLiteral("R"), 6305, 1, "10");
    db::TSql(conn(), QStringLiteral("INSERT INTO apartados (venta, cliente, total, estatus) VALUES (:v, 1, 10, 'A')"))
        .p(QStringLiteral("v"), r).Ejecuta();
    if (valor != QLatin1String("-")) testenv::PonIni(QStringLiteral("Reportes"), llave, valor);
    corre(crea(tipo, QStringLiteral("1"), numero, 0));
    QCOMPARE(testenv::textos(), textos);
    QVERIFY(sink().jobs().isEmpty());
  }

  // A thread's ticket waits on the printer while the main thread stores the next sale; the
  // sale is stored at once and the ticket prints when the printer frees up.
  void imprimeMientrasSeGuarda() {
    auto destino = std::make_shared<fakes::RecordingPrinterSink>();
    auto detenida = std::make_shared<ImpresoraDetenida>(destino);
    report::SetPrinterSink(detenida);
    documento(QStringLiteral("T"), 6401, 1, "33");
    TPrintThread* h = TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6401", 0);
    h->start();
    QVERIFY(detenida->llegaron_.tryAcquire(1, 30000));   // the thread is at the printer
    const int otra = documento(QStringLiteral("T"), 6402, 1, "44");
    QVERIFY(otra > 0);
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'T' AND numero = 6402"))
                 .Escalar().toInt(), 1);
    QVERIFY(destino->jobs().isEmpty());
    QCOMPARE(TPrintThread::Vivos(), 1);
    detenida->suelta_.release();
    QTRY_COMPARE_WITH_TIMEOUT(TPrintThread::Vivos(), 0, 30000);
    const QStringList textos = testenv::TextosImpresos(*destino);
    QCOMPARE(textos.size(), 1);
    QVERIFY(textos.at(0).startsWith(QStringLiteral("TICKET 6401 CAJA 1")));
    report::SetPrinterSink(nullptr);
  }

  // The connection goes back to the pool once the document is prepared: a printer that takes
  // its time (a print server slow to accept) holds no connection, so the next sale's print
  // thread or a cash total gets one at once, also from a pool of one.
  void sueltaConexionAntesDeImprimir() {
    delete rezConsts::PoolConexiones;
    // The pool's wait is far longer than the bound below, so a loaded machine cannot pass off a
    // held connection as a free one, nor fail a free one.
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(1, 10000, 5);
    auto destino = std::make_shared<fakes::RecordingPrinterSink>();
    auto detenida = std::make_shared<ImpresoraDetenida>(destino);
    report::SetPrinterSink(detenida);
    documento(QStringLiteral("T"), 6451, 1, "33");
    documento(QStringLiteral("T"), 6452, 1, "44");
    TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6451", 0)->start();
    QVERIFY(detenida->llegaron_.tryAcquire(1, 30000));   // the first ticket is at the printer
    QElapsedTimer reloj;
    reloj.start();
    {
      FixedConnPool::TConnectionRef libre = rezConsts::PoolConexiones->GetConnection();
      QVERIFY(libre);
    }
    QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
    // The next ticket reads its sale meanwhile and waits at the printer behind the first.
    TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6452", 0)->start();
    detenida->suelta_.release();
    QVERIFY(detenida->llegaron_.tryAcquire(1, 30000));
    detenida->suelta_.release();
    QVERIFY(TPrintThread::EsperaHilos(30000));
    report::SetPrinterSink(nullptr);
    const QStringList textos = testenv::TextosImpresos(*destino);
    QCOMPARE(textos.size(), 2);
    QVERIFY(textos.at(0).startsWith(QStringLiteral("TICKET 6451 CAJA 1")));
    QVERIFY(textos.at(1).startsWith(QStringLiteral("TICKET 6452 CAJA 1")));
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  // The connection is taken on the thread, never on the caller's: with every pooled
  // connection busy the sales screen goes on at once, and the ticket prints as soon as one
  // frees up within the pool's wait.
  void tomaConexionEnElHilo() {
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(1, 10000, 5);
    documento(QStringLiteral("T"), 6471, 1, "33");
    FixedConnPool::TConnectionRef ocupada = rezConsts::PoolConexiones->GetConnection();
    QElapsedTimer reloj;
    reloj.start();
    TPrintThread* h = TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6471", 0);
    QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY(!h->TieneConexion());
    h->start();
    QTest::qWait(300);
    ocupada.reset();
    QVERIFY(TPrintThread::EsperaHilos(30000));
    const QStringList textos = testenv::TextosImpresos(sink());
    QCOMPARE(textos.size(), 1);
    QVERIFY(textos.at(0).startsWith(QStringLiteral("TICKET 6471 CAJA 1")));
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  // The exit waits for a print under way only so long: a printer that has not answered by
  // then is left to answer on its own, and what its thread would have told (here that the
  // ticket did not print) goes to the log, not to a dialog the ending program no longer
  // shows. Threads created afterwards tell as ever.
  void salidaNoEsperaAImpresoraLenta() {
    auto destino = std::make_shared<fakes::RecordingPrinterSink>();
    destino->setMissingPrinters({QStringLiteral("TICKET")});
    auto detenida = std::make_shared<ImpresoraDetenida>(destino);
    report::SetPrinterSink(detenida);
    documento(QStringLiteral("T"), 6481, 1, "33");
    documento(QStringLiteral("T"), 6482, 1, "44");
    TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6481", 0)->start();
    QVERIFY(detenida->llegaron_.tryAcquire(1, 30000));
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(!TPrintThread::TerminaHilos(300));
    QVERIFY2(reloj.elapsed() < 3000, qPrintable(QString::number(reloj.elapsed())));
    detenida->suelta_.release();
    QTRY_COMPARE_WITH_TIMEOUT(TPrintThread::Vivos(), 0, 30000);
    QCOMPARE(testenv::textos(), QStringList{});

    TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", "6482", 0)->start();
    QVERIFY(detenida->llegaron_.tryAcquire(1, 30000));
    detenida->suelta_.release();
    QVERIFY(TPrintThread::EsperaHilos(30000));
    report::SetPrinterSink(nullptr);
    QCOMPARE(testenv::textos(), QStringList{"Error: No se pudo imprimir el TICKET 6482 de la caja 1; el documento "
                                            "quedó guardado y puede reimprimirse."});
  }

  // Several threads at once, each with its own connection; the pool gets every one back.
  void variosALaVez() {
    for (int i = 0; i < 6; ++i) documento(QStringLiteral("T"), 6501 + i, 1, "10");
    for (int i = 0; i < 6; ++i) {
      TPrintThread* h = TPrintThread::Create<Reportes::TTicketThread>("TICKET", "1", QString::number(6501 + i), 0);
      QVERIFY(!h->TieneConexion());   // the pool has three: a later thread waits for a free one
      h->start();
    }
    QVERIFY(TPrintThread::EsperaHilos(60000));
    QCOMPARE(sink().jobs().size(), 6);
    // Every connection is back: three can be taken at once again.
    FixedConnPool::TConnectionRef a = rezConsts::PoolConexiones->GetConnection();
    FixedConnPool::TConnectionRef b = rezConsts::PoolConexiones->GetConnection();
    FixedConnPool::TConnectionRef d = rezConsts::PoolConexiones->GetConnection();
    QVERIFY(a && b && d);
  }
};

TOLVAR_TEST_MAIN(TestPrintThreads)
#include "tst_PrintThreads.moc"
