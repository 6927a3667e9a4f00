// Each sale counts once, by its active document, in the cash cut and in the drawer amount of
// the withdrawal watcher: a ticket renumbered or converted to an invoice keeps its old
// document, cancelled, beside the new one; a cancelled sale counts nowhere; a layaway opened
// in cash, written both as its sale's payment and as a layaway payment, adds its cash once.
#include "support/DiaCorte.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/cut/CorteItems.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"

using money::Currency;

namespace {

// Payment kinds of the demo shop.
constexpr int kEfectivo = 1, kTarjeta = 2, kVales = 8;

QDateTime hoy(int h, int m = 0) { return QDateTime(QDate::currentDate(), QTime(h, m, 0)); }

} // namespace

class TestCorteDocumentos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // A sale of box 1 at 10:00 today with one payment of 100 and its document.
  int venta(const QString& tipo, int tipoPago)
  {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.caja = 1;
    v.hora = QTime(10, 0, 0);
    v.total = Currency(100);
    const int clave = testenv::EscribeVenta(conn(), v);
    db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :tp, 100, 0)"))
        .p(QStringLiteral("v"), clave).p(QStringLiteral("tp"), tipoPago).Ejecuta();
    return clave;
  }

private Q_SLOTS:
  void init()
  {
    testenv::AbreDemo(folder_);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
  }
  void cleanup()
  {
    QTRY_COMPARE_WITH_TIMEOUT(CteThreadUnit::TCorteComun::Vivos(), 0, 30000);
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    testenv::CierraDemo(folder_);
  }

  void unaVez_data()
  {
    QTest::addColumn<QString>("tipo");       // document letter of the sale
    QTest::addColumn<int>("pago");           // payment kind
    QTest::addColumn<QString>("despues");    // "", "renumerado", "factura", "cancelado", "factura cancelado"
    QTest::addColumn<int>("tarjeta");        // the cut's card sales
    QTest::addColumn<int>("vales");          // the cut's voucher sales
    QTest::addColumn<int>("efectivo");       // the cut's cash sales
    QTest::addColumn<int>("enCaja");         // the cut's drawer total
    QTest::addColumn<int>("cajon");          // the watcher's drawer amount
    QTest::newRow("ticket de contado") << "T" << kEfectivo << "" << 0 << 0 << 100 << 100 << 100;
    QTest::newRow("ticket de contado renumerado") << "T" << kEfectivo << "renumerado" << 0 << 0 << 100 << 100 << 100;
    QTest::newRow("ticket de contado facturado") << "T" << kEfectivo << "factura" << 0 << 0 << 100 << 100 << 100;
    QTest::newRow("ticket de contado cancelado") << "T" << kEfectivo << "cancelado" << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("ticket facturado y cancelado") << "T" << kEfectivo << "factura cancelado" << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("ticket con tarjeta") << "T" << kTarjeta << "" << 100 << 0 << 0 << 0 << 0;
    QTest::newRow("ticket con tarjeta renumerado") << "T" << kTarjeta << "renumerado" << 100 << 0 << 0 << 0 << 0;
    QTest::newRow("ticket con tarjeta facturado") << "T" << kTarjeta << "factura" << 100 << 0 << 0 << 0 << 0;
    QTest::newRow("ticket con tarjeta cancelado") << "T" << kTarjeta << "cancelado" << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("nota con vales") << "N" << kVales << "" << 0 << 100 << 0 << 0 << 0;
    QTest::newRow("nota con vales renumerada") << "N" << kVales << "renumerado" << 0 << 100 << 0 << 0 << 0;
    QTest::newRow("nota con vales facturada") << "N" << kVales << "factura" << 0 << 100 << 0 << 0 << 0;
    QTest::newRow("nota con vales cancelada") << "N" << kVales << "cancelado" << 0 << 0 << 0 << 0 << 0;
    // The layaway's cash is its layaway payment, in the cut and in the watcher alike.
    QTest::newRow("apartado de contado") << "R" << kEfectivo << "" << 0 << 0 << 0 << 100 << 100;
  }
  void unaVez()
  {
    QFETCH(QString, tipo);
    QFETCH(int, pago);
    QFETCH(QString, despues);
    QFETCH(int, tarjeta);
    QFETCH(int, vales);
    QFETCH(int, efectivo);
    QFETCH(int, enCaja);
    QFETCH(int, cajon);
    const int clave = venta(tipo, pago);
    if (tipo == QLatin1String("R"))
      // The sale save writes the layaway's payment a second time, as a layaway payment.
      db::TSql(conn(), QStringLiteral("INSERT INTO ApartadosAbonoGeneral (cliente, fecha, hora, importe, caja, usuario, "
                                      "tipopago, fechahora) VALUES (1, :f, :h, 100, 1, 1, :tp, :fh)"))
          .p(QStringLiteral("f"), hoy(10).date()).p(QStringLiteral("h"), hoy(10).time())
          .p(QStringLiteral("tp"), pago).p(QStringLiteral("fh"), hoy(10)).Ejecuta();
    if (despues.contains(QLatin1String("renumerado")))
      testenv::RenumeraComprobante(conn(), clave, tipo);
    if (despues.contains(QLatin1String("factura")))
      testenv::RenumeraComprobante(conn(), clave, QStringLiteral("F"));
    if (despues.contains(QLatin1String("cancelado"))) {
      // As the cancellation of a sale saves it: the sale and its documents of the current type.
      db::TSql(conn(), QStringLiteral("UPDATE ventas SET estatus = 'C' WHERE clave = :v")).p(QStringLiteral("v"), clave).Ejecuta();
      db::TSql(conn(), QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :v AND tipo = :t"))
          .p(QStringLiteral("v"), clave)
          .p(QStringLiteral("t"), despues.contains(QLatin1String("factura")) ? QStringLiteral("F") : tipo)
          .Ejecuta();
    }

    CorteItems::TResultadosCorte r;
    QCOMPARE(CorteItems::CorreItems(hoy(8), hoy(20), 1, r), QStringList());
    QCOMPARE(r[CorteItems::icVentasTarjetaCredito].Total.toString(), Currency(tarjeta).toString());
    QCOMPARE(r[CorteItems::icVentasVales].Total.toString(), Currency(vales).toString());
    QCOMPARE(r[CorteItems::icVentasTotales].Total.toString(), Currency(efectivo).toString());
    QCOMPARE(CorteRegistros::TMontosCorte::DeResultados(r).CalculaTotalEnCaja().toString(), Currency(enCaja).toString());

    const Currency enCajon =
        ValuesInBoxUnit::CalculaEfectivoCaja(conn(), 1, QDate::currentDate(), QTime(8, 0, 0), QTime(20, 0, 0));
    QCOMPARE(enCajon.toString(), Currency(cajon).toString());
  }
};

TOLVAR_TEST_MAIN(TestCorteDocumentos)
#include "tst_CorteDocumentos.moc"
