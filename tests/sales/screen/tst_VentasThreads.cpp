// The weekly sales of an article, asked on a worker thread over a pooled connection: which
// sales count, the text handed back, and how the answer finds its ticket line on the sales
// screen (or nothing, when the line or the screen went away meanwhile).
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"
#include "support/VentasFixture.h"

#include "app/Programa.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasThreads.h"

#include <QLabel>
#include <QSemaphore>
#include <QTimer>

using money::Currency;
using VentasThreads::TQrySemanal;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// What a receiver got from the threads.
struct TRecibido {
  QList<quint64> ids;
  QStringList textos;
};

} // namespace

class TestVentasThreads : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QString codigo_;     // an article sold by the piece
  int articulo_ = 0;
  int pieza_ = 0, kilo_ = 0;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // One sale of the article: quantity, unit (0: its base unit), days ago, document, status.
  void vende(const char* cantidad, int unidad = 0, int diasAtras = 0, const QString& tipo = QStringLiteral("T"),
             const QString& estatus = QStringLiteral("A")) {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.fecha = QDate::currentDate().addDays(-diasAtras);
    v.estatus = estatus;
    v.estatusComprobante = estatus;
    testenv::RenglonFixture r(codigo_, c(cantidad));
    r.unidad = unidad;
    v.renglones = {r};
    testenv::EscribeVenta(conn(), v);
  }

  // Runs one thread for the article and waits until it has ended and gone.
  void pregunta(int articulo, quint64 id, TRecibido& r) {
    QObject receptor;
    auto* hilo = new TQrySemanal(articulo, id, &receptor, [&r](quint64 Id, const QString& Texto) {
      r.ids << Id;
      r.textos << Texto;
    });
    hilo->start();
    QTRY_VERIFY_WITH_TIMEOUT(!r.textos.isEmpty(), 20000);
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(3, 20000, 5);
    codigo_ = db::TSql(conn(), QStringLiteral("SELECT FIRST 1 c.codigo FROM codigos c JOIN articulos a ON a.clave = c.articulo "
                                              "WHERE a.desc_larga STARTING WITH 'ESPONJA CON FIBRA' AND c.tipo = 'P'"))
                  .Escalar()
                  .toString();
    QVERIFY(!codigo_.isEmpty());
    articulo_ = testenv::ArticuloDeCodigo(conn(), codigo_);
    pieza_ = testenv::clave(conn(), QStringLiteral("unidades"), QStringLiteral("PIEZA"));
    kilo_ = testenv::clave(conn(), QStringLiteral("unidades"), QStringLiteral("KILO"));
    QVERIFY(pieza_ > 0 && kilo_ > 0);
  }
  void cleanup() {
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);
    TQrySemanal::AntesDeConsulta = nullptr;
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    testenv::CierraDemo(folder_);
  }

  // Which sales count and how the text reads.
  void ventaSemanal_data() {
    QTest::addColumn<QString>("ventas");   // "cantidad unidad días tipo estatus; ..." (unit P or K)
    QTest::addColumn<QString>("texto");
    QTest::newRow("nunca vendido") << "" << "0 PZA";
    QTest::newRow("dos unidades") << "2 P 0 T A; 1.5 K 3 T A" << "2.00 PIEZA, 1.50 KILO";
    QTest::newRow("se suman los tickets") << "2 P 0 T A; 3 P 1 T A; 0.25 P 8 T A" << "5.25 PIEZA";
    QTest::newRow("hace ocho días cuenta") << "1 P 8 T A" << "1.00 PIEZA";
    QTest::newRow("hace nueve días no cuenta") << "1 P 9 T A" << "0 PZA";
    QTest::newRow("cancelado no cuenta") << "4 P 0 T C; 1 P 0 T A" << "1.00 PIEZA";
    QTest::newRow("nota no cuenta") << "4 P 0 N A" << "0 PZA";
    QTest::newRow("factura no cuenta") << "4 P 0 F A" << "0 PZA";
    QTest::newRow("miles con coma") << "1234.5 P 2 T A" << "1,234.50 PIEZA";
  }
  void ventaSemanal() {
    QFETCH(QString, ventas);
    QFETCH(QString, texto);
    for (const QString& v : ventas.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QStringList p = v.trimmed().split(QLatin1Char(' '));
      vende(p[0].toLatin1().constData(), p[1] == QLatin1String("K") ? kilo_ : pieza_, p[2].toInt(), p[3], p[4]);
    }
    TRecibido r;
    pregunta(articulo_, 77, r);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(r.ids, QList<quint64>{77});
    QCOMPARE(r.textos, QStringList{texto});
  }

  void otroArticuloNoCuenta() {
    vende("3");
    TRecibido r;
    pregunta(articulo_ + 1, 5, r);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(r.textos, QStringList{QStringLiteral("0 PZA")});
  }

  // A receiver destroyed before the answer arrives is never called.
  void receptorDestruido() {
    vende("2");
    bool llamado = false;
    auto* receptor = new QObject;
    auto* hilo = new TQrySemanal(articulo_, 1, receptor, [&llamado](quint64, const QString&) { llamado = true; });
    hilo->start();
    delete receptor;
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!llamado);
  }

  // Without a pool (or with a failing one) the thread ends quietly.
  void sinPool() {
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    bool llamado = false;
    QObject receptor;
    auto* hilo = new TQrySemanal(articulo_, 1, &receptor, [&llamado](quint64, const QString&) { llamado = true; });
    hilo->start();
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!llamado);
  }

  // On the sales screen: the answer reaches its line by Id, in whichever ticket it is; the
  // label shows it only for the focused line of the shown ticket; a line taken out of the
  // ticket before the answer arrives is left alone.
  void pantalla() {
    vende("2");
    vende("1.5", kilo_, 1);
    auto frm = testenv::AbreVentas(false);
    frm->Config.ShowVentaSemanal = true;
    auto* t1 = frm->VentasManager->Add(std::make_unique<VentasTypes::TVenta>());
    auto* t2 = frm->VentasManager->Add(std::make_unique<VentasTypes::TVenta>());
    frm->CurrentTicket = t1;
    VentasTypes::TArticuloItem* enfocado = t1->Add();
    VentasTypes::TArticuloItem* otro = t1->Add();
    VentasTypes::TArticuloItem* enOtroTicket = t2->Add();
    VentasTypes::TArticuloItem* quitado = t1->Add();
    for (auto* r : {enfocado, otro, enOtroTicket, quitado}) r->Clave = articulo_;
    t1->FocusedItem = enfocado;
    frm->lblVentasSemana->setText(QStringLiteral("antes"));

    for (auto* r : {quitado, otro, enOtroTicket}) frm->IniciaVentaSemanal(*r);
    // The line goes before any answer can be delivered (answers arrive through the event loop).
    const quint64 idQuitado = quitado->Id;
    t1->Remove(quitado);
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);
    QCoreApplication::processEvents();
    const QString esperado = QStringLiteral("2.00 PIEZA, 1.50 KILO");
    QCOMPARE(otro->CantidadVendidaSemanal, esperado);
    QCOMPARE(enOtroTicket->CantidadVendidaSemanal, esperado);
    QCOMPARE(frm->lblVentasSemana->text(), QStringLiteral("antes"));
    // An answer for a line that no longer exists changes nothing.
    frm->MuestraVentaSemanal(idQuitado, QStringLiteral("9.00 PIEZA"));
    QCOMPARE(frm->lblVentasSemana->text(), QStringLiteral("antes"));

    frm->IniciaVentaSemanal(*enfocado);
    QTRY_COMPARE(frm->lblVentasSemana->text(), esperado);
    QCOMPARE(enfocado->CantidadVendidaSemanal, esperado);
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);

    // With the display switched off no thread starts.
    frm->Config.ShowVentaSemanal = false;
    enfocado->CantidadVendidaSemanal.clear();
    frm->IniciaVentaSemanal(*enfocado);
    QCOMPARE(VentasThreads::TQryComun::Vivos(), 0);
    QCoreApplication::processEvents();
    QVERIFY(enfocado->CantidadVendidaSemanal.isEmpty());
    frm->CurrentTicket = nullptr;
  }

  // The program closes while a line's weekly sales are still asked (here the thread waits for
  // a pooled connection, all of them lent): the pool and the data module go only after the
  // thread has ended, so it never reaches for a pool that is gone.
  void programaCerradoConsultaEnCurso() {
    vende("2");
    std::vector<FixedConnPool::TConnectionRef> prestadas;
    for (int i = 0; i < rezConsts::PoolConexiones->PoolSize(); ++i)
      prestadas.push_back(rezConsts::PoolConexiones->GetConnection());
    QObject receptor;
    auto* hilo = new TQrySemanal(articulo_, 1, &receptor, [](quint64, const QString&) {});
    hilo->start();
    QTimer::singleShot(300, &receptor, [&prestadas] { prestadas.clear(); });
    QTest::qWait(50);
    QCOMPARE(VentasThreads::TQryComun::Vivos(), 1);
    Programa::Termina();
    QCOMPARE(VentasThreads::TQryComun::Vivos(), 0);
    QVERIFY(prestadas.empty());
    // The globals stand again for the rest of the tests.
    rezConsts::Inicializacion();
  }

  // A ticket of many lines loaded at once starts one look-up per line; they never take every
  // connection of the pool (a print thread borrows from it on the main thread right after a
  // sale), and each still gets its answer once the others are done.
  void muchasLineasNoAcaparanElPool() {
    vende("2");
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(3, 1500, 5);
    // The threads may outlive a failed check: what they wait on lives as long as they do.
    auto dentro = std::make_shared<QSemaphore>();
    auto sigue = std::make_shared<QSemaphore>();
    TQrySemanal::AntesDeConsulta = [dentro, sigue] {
      dentro->release();
      sigue->acquire();
    };
    struct TSuelta {
      std::shared_ptr<QSemaphore> s;
      ~TSuelta() { s->release(100); }
    } suelta{sigue};
    QObject receptor;
    QStringList textos;
    const int lineas = 6;
    for (int i = 0; i < lineas; ++i)
      (new TQrySemanal(articulo_, quint64(i + 1), &receptor,
                       [&textos](quint64, const QString& Texto) { textos << Texto; }))->start();
    QTRY_VERIFY_WITH_TIMEOUT(dentro->available() >= 1, 10000);
    QTest::qWait(300);
    bool prestada = false;
    try {
      FixedConnPool::TConnectionRef ref = rezConsts::PoolConexiones->GetConnection();
      prestada = bool(ref);
    } catch (const FixedConnPool::EConnPoolException&) {
    }
    QVERIFY2(prestada, "the weekly look-ups hold every connection of the pool");
    sigue->release(100);
    QTRY_COMPARE_WITH_TIMEOUT(VentasThreads::TQryComun::Vivos(), 0, 30000);
    QCoreApplication::processEvents();
    QCOMPARE(textos, QStringList(lineas, QStringLiteral("2.00 PIEZA")));
  }

  // The weekly sales shown are those of the line in focus: once no line is (the last one
  // deleted, a new empty ticket shown) the label no longer shows an article that is not on
  // the ticket.
  void sinRenglonNoQuedaLaVentaSemanal_data() {
    QTest::addColumn<bool>("ticketNuevo");   // else the line is deleted
    QTest::newRow("último renglón eliminado") << false;
    QTest::newRow("ticket nuevo") << true;
  }
  void sinRenglonNoQuedaLaVentaSemanal() {
    QFETCH(bool, ticketNuevo);
    vende("2");
    auto frm = testenv::AbreVentas();
    frm->Config.ShowVentaSemanal = true;
    testenv::Escanea(*frm, codigo_);
    QTRY_COMPARE(frm->lblVentasSemana->text(), QStringLiteral("2.00 PIEZA"));
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);
    if (ticketNuevo) frm->CreaVenta(-1);
    else frm->EliminaArticulo(frm->CurrentTicket->Items(0), false);
    QCoreApplication::processEvents();
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(frm->lblVentasSemana->text(), QStringLiteral("0.00"));
  }

  // The screen closed before the answer arrived: nothing is touched.
  void pantallaCerrada() {
    vende("2");
    auto frm = testenv::AbreVentas(false);
    frm->Config.ShowVentaSemanal = true;
    auto* t = frm->VentasManager->Add(std::make_unique<VentasTypes::TVenta>());
    frm->CurrentTicket = t;
    auto* r = t->Add();
    r->Clave = articulo_;
    t->FocusedItem = r;
    frm->IniciaVentaSemanal(*r);
    frm.reset();
    QTRY_COMPARE(VentasThreads::TQryComun::Vivos(), 0);
    QCoreApplication::processEvents();
  }
};

TOLVAR_TEST_MAIN(TestVentasThreads)
#include "tst_VentasThreads.moc"
