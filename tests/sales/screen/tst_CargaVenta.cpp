// A stored sale loaded into the sales screen's ticket for a return: the customer and price
// level of the sale, its lines still held by the customer at their sold price and discount,
// quantity 0, each with the taxes the sale charged on it; a return of part of them saved with
// the pay key puts that part back in stock with its taxes.
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/VentasFixture.h"
#include "support/VentasGuardadas.h"

#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using money::Currency;
using Ventas::TfrmVentas;
using ui::DialogTester;
using VentasTypes::TArticuloItem;

namespace {

db::TZConnection& base() { return dm::dmDatos->sqlBase; }
QString valor(const QString& sql) { return testenv::scalar(base(), sql); }
void exec(const QString& sql) { base().ExecuteDirect(sql); }

const QString kLapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");   // 6.50, IVA 16 %
const QString kKit = QStringLiteral("KIT ESCOLAR BASICO");

Currency c(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

} // namespace

class TestCargaVenta : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // A line sold at 12.50 with 10 %, to a customer whose level is stored as 0: a return takes
  // it at 12.50 and 10 % with quantity 0 (amount 0), the customer and level 1, the taxes the
  // sale stored with the line (the article's for any other document), and a stored open-ticket
  // row; any other document takes the sold quantity.
  void lineaVendida_data()
  {
    QTest::addColumn<bool>("devolucion");
    QTest::newRow("devolución") << true;
    QTest::newRow("otro comprobante") << false;
  }
  void lineaVendida()
  {
    QFETCH(bool, devolucion);
    const int cliente = valor(QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")).toInt();
    exec(QStringLiteral("UPDATE clientes SET precio = 0, descuento = 5 WHERE clave = %1").arg(cliente));
    testenv::VentaFixture f;
    f.cliente = cliente;
    f.renglones = {{testenv::CodigoDe(kLapiz), Currency(5), Currency(1)}};
    f.renglones[0].precio = c("12.50");
    const int venta = testenv::EscribeVenta(base(), f);
    exec(QStringLiteral("UPDATE ventasdet SET descuento = 10 WHERE venta = %1").arg(venta));
    exec(QStringLiteral("INSERT INTO VentasDetImpuestos (venta, articulo, orden, ClaveSat, TipoFactor, TasaoCuota, "
                        "Importe) SELECT venta, articulo, orden, '002', 'Tasa', '0.160000', 7.7586 FROM ventasdet "
                        "WHERE venta = %1")
             .arg(venta));

    auto frm = testenv::AbreVentas();
    if (devolucion) {
      testenv::PreparaDevolucion(*frm, venta);
    } else {
      frm->CurrentTicket->VentaRef = QString::number(venta);
      frm->CargaVenta();
    }
    TVentasCheck(*frm, cliente, devolucion);
    if (!devolucion)
      return;
    // 2 come back: the refund is what was paid for them, 2 × 12.50 less 10 %.
    DialogTester::queueModalResult([](QDialog& d) {
      static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = 2;
      return int(QDialog::Accepted);
    });
    frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm.get()));
    frm->lstArticulos->setFocus();
    QTest::keyClick(frm->lstArticulos, Qt::Key_F7);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(2));
    QCOMPARE(frm->CurrentTicket->Items(0)->Importe, c("22.50"));
    QCOMPARE(frm->rTotal, c("22.50"));
  }

  // F7 on a line of a return takes what comes back, 0 included; a negative quantity would take
  // goods out of stock, refund a negative amount and leave the customer holding more than was
  // sold (to be returned again later): it is refused with a message and the line keeps its
  // quantity.
  void cantidadDevueltaNegativa_data()
  {
    QTest::addColumn<double>("tecleada");
    QTest::addColumn<bool>("rechazada");
    QTest::newRow("negativa") << -2.0 << true;
    QTest::newRow("cero") << 0.0 << false;
  }
  void cantidadDevueltaNegativa()
  {
    QFETCH(double, tecleada);
    QFETCH(bool, rechazada);
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz)});
    testenv::PreparaDevolucion(*frm, v.venta);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    auto f7 = [&frm](double q) {
      DialogTester::queueModalResult([q](QDialog& d) {
        static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = q;
        return int(QDialog::Accepted);
      });
      frm->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(frm.get()));
      frm->lstArticulos->setFocus();
      QTest::keyClick(frm->lstArticulos, Qt::Key_F7);
    };
    f7(1);
    DialogTester::clear();
    f7(tecleada);
    const TArticuloItem* r = frm->CurrentTicket->Items(0);
    QCOMPARE(r->Cantidad, rechazada ? Currency(1) : Currency());
    QCOMPARE(frm->rTotal, rechazada ? c("6.50") : Currency());
    QCOMPARE(testenv::Mensajes(), rechazada ? QStringList{QStringLiteral("Error en Cantidad: La cantidad a devolver no puede ser negativa.")}
                                            : QStringList());
  }

  // Nothing to load: every unit returned already, or a key that names no sale (no customer,
  // level 1).
  void nadaQueCargar_data()
  {
    QTest::addColumn<bool>("existe");
    QTest::newRow("todo devuelto") << true;
    QTest::newRow("venta inexistente") << false;
  }
  void nadaQueCargar()
  {
    QFETCH(bool, existe);
    testenv::VentaFixture f;
    f.renglones = {{testenv::CodigoDe(kLapiz), Currency(2), Currency(2)}};
    const int venta = existe ? testenv::EscribeVenta(base(), f) : 99999;
    auto frm = testenv::AbreVentas();
    DialogTester::clear();
    testenv::PreparaDevolucion(*frm, venta);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Esta venta no tiene artículos para recuperar"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Recuperar"));
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = %1").arg(frm->CurrentTicket->Ticket)),
             QStringLiteral("0"));
    if (!existe) {
      QCOMPARE(frm->CurrentTicket->Cliente, 0);
      QCOMPARE(frm->CurrentTicket->TipoPrecio, 1);
    }
  }

  // A sold kit comes back as its one line, never its component rows.
  void kitUnaLinea()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v =
        testenv::Vende(*frm, {testenv::CodigoDe(kKit), QStringLiteral("2*") + testenv::CodigoDe(kLapiz)});
    QVERIFY(valor(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = %1").arg(v.venta)).toInt() > 2);
    testenv::PreparaDevolucion(*frm, v.venta);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QCOMPARE(frm->CurrentTicket->Items(0)->Articulo, kKit);
    QCOMPARE(frm->CurrentTicket->Items(0)->Tipo, 1);
    QCOMPARE(frm->CurrentTicket->Items(1)->Articulo, kLapiz);
  }

  // 2 of 5 pencils come back: 2 go back to stock, the sold line records them, and the
  // return stores the line's IVA and its tax row from the article's taxes.
  void devuelveDosDeCinco()
  {
    auto frm = testenv::AbreVentas();
    const Currency antes = testenv::Existencia(testenv::CodigoDe(kLapiz));
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz)});
    QCOMPARE(testenv::Existencia(testenv::CodigoDe(kLapiz)), antes - Currency(5));
    const int devolucion = testenv::Devuelve(*frm, v.venta, {Currency(2)});
    QVERIFY(devolucion != v.venta);
    QCOMPARE(testenv::Existencia(testenv::CodigoDe(kLapiz)), antes - Currency(3));
    QCOMPARE(valor(QStringLiteral("SELECT devolucion FROM ventasdet WHERE venta = %1 AND juego = 0").arg(v.venta)).toDouble(),
             2.0);
    QCOMPARE(valor(QStringLiteral("SELECT ventaref FROM ventas WHERE clave = %1").arg(devolucion)).toInt(), v.venta);
    QCOMPARE(valor(QStringLiteral("SELECT cantidad FROM ventasdet WHERE venta = %1").arg(devolucion)).toDouble(), 2.0);
    QCOMPARE(valor(QStringLiteral("SELECT precio FROM ventasdet WHERE venta = %1").arg(devolucion)).toDouble(), 6.5);
    // 2 × 6.50 with IVA 16 % included: 1.7931 of IVA.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM VentasDetImpuestos WHERE venta = %1").arg(devolucion)),
             QStringLiteral("1"));
    QCOMPARE(qRound(valor(QStringLiteral("SELECT importe FROM VentasDetImpuestos WHERE venta = %1").arg(devolucion))
                        .toDouble() *
                    100),
             179);
    QCOMPARE(qRound(valor(QStringLiteral("SELECT iva FROM ventasdet WHERE venta = %1").arg(devolucion)).toDouble() * 100),
             179);
    QCOMPARE(valor(QStringLiteral("SELECT total FROM ventas WHERE clave = %1").arg(devolucion)).toDouble(), 13.0);
  }

  // A sold line stored without a returned quantity (devolucion null, as a row written by
  // another program may be) has all of it left: 2 of its 5 pencils come back and are recorded
  // as returned, and a second return of 4 is refused with the 3 left.
  void lineaSinDevolucionGuardada()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz)});
    exec(QStringLiteral("UPDATE ventasdet SET devolucion = NULL WHERE venta = %1").arg(v.venta));
    DialogTester::clear();
    const int devolucion = testenv::Devuelve(*frm, v.venta, {Currency(2)});
    QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Devolución: Se guardará la devolución")});
    QVERIFY(devolucion != v.venta);
    QCOMPARE(valor(QStringLiteral("SELECT devolucion FROM ventasdet WHERE venta = %1 AND juego = 0").arg(v.venta)).toDouble(),
             2.0);
    const int ultima = valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    DialogTester::clear();
    testenv::Devuelve(*frm, v.venta, {Currency(4)});
    QCOMPARE(valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt(), ultima);
    QVERIFY(testenv::Mensajes().contains(QStringLiteral("Error: El máximo a devolver para ") + kLapiz + QStringLiteral(" es: 3")));
    DialogTester::clear();
  }

  // A return takes its taxes from the line it gives back, as the sale stored them, not from
  // the article today: after the article lost its IVA, the IVA's rate changed or the article
  // got an IEPS, 2 of 5 pencils sold at 6.50 with IVA 16 % give back 1.7931 of IVA at 16 %
  // and no IEPS, on screen, in the stored line, its tax row and the return's header.
  void impuestosDeLaVentaGuardada_data()
  {
    QTest::addColumn<QString>("cambio");   // what happened to the article's taxes after the sale
    QTest::newRow("sin IVA hoy") << "DELETE FROM ArticulosImpuestos WHERE articulo = %1";
    QTest::newRow("tasa de IVA cambiada")
        << "UPDATE Impuestos SET impuesto = 8 WHERE clave IN (SELECT impuesto FROM ArticulosImpuestos WHERE articulo = %1)";
    QTest::newRow("con IEPS hoy")
        << "INSERT INTO ArticulosImpuestos (articulo, impuesto) SELECT %1, MIN(clave) FROM Impuestos WHERE ClaveSat = '003'";
  }
  void impuestosDeLaVentaGuardada()
  {
    QFETCH(QString, cambio);
    auto frm = testenv::AbreVentas();
    const QString codigo = testenv::CodigoDe(kLapiz);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + codigo});
    exec(cambio.arg(testenv::ArticuloDeCodigo(base(), codigo)));

    testenv::PreparaDevolucion(*frm, v.venta);
    DialogTester::queueModalResult([](QDialog& d) {
      static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = 2;
      return int(QDialog::Accepted);
    });
    frm->mnuCantidad->trigger();
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(2));
    QCOMPARE(frm->rIva, c("1.7931"));
    QCOMPARE(frm->rIeps, Currency());
    QCOMPARE(frm->rTotal, Currency(13));
    DialogTester::queueAnswer(ui::IDOK);   // "Se guardará la devolución"
    DialogTester::queueModal([](QDialog& d) { d.accept(); });   // the change
    frm->mnuPagar->trigger();
    const int devolucion = valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    QVERIFY(devolucion != v.venta);
    QCOMPARE(valor(QStringLiteral("SELECT iva || ' ' || ieps || ' ' || total FROM ventas WHERE clave = %1").arg(devolucion)),
             QStringLiteral("1.7931 0.0000 13.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT iva || ' ' || ieps FROM ventasdet WHERE venta = %1").arg(devolucion)),
             QStringLiteral("1.7931 0.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(TRIM(ClaveSat) || ' ' || TRIM(TasaoCuota) || ' ' || importe) "
                                  "FROM VentasDetImpuestos WHERE venta = %1")
                       .arg(devolucion)),
             QStringLiteral("002 0.160000 1.7931"));
  }

  // A loaded return stays a return while it holds the lines of the sale it gives back:
  // another type chosen with F4, the invoice key or Escape in the chooser keep it, lines and
  // all (a type asked for is refused with a message). Once its lines are gone (the current
  // sale cancelled, or a sale with nothing left to return), the ticket that follows is a new
  // sale at today's price that refers to no sale.
  void devolucionConservaSuTipo_data()
  {
    QTest::addColumn<QString>("como");    // how another type is asked for
    QTest::addColumn<bool>("renglones");  // the return loaded lines
    QTest::newRow("F4 y TICKET") << "ticket" << true;
    QTest::newRow("F4 y Escape") << "escape" << true;
    QTest::newRow("FACTURA") << "factura" << true;
    QTest::newRow("nada que devolver, F4 y TICKET") << "ticket" << false;
  }
  void devolucionConservaSuTipo()
  {
    QFETCH(QString, como);
    QFETCH(bool, renglones);
    auto frm = testenv::AbreVentas();
    const QString codigo = testenv::CodigoDe(kLapiz);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + codigo});
    if (!renglones)
      exec(QStringLiteral("UPDATE ventasdet SET devolucion = cantidad WHERE venta = %1").arg(v.venta));
    const int articulo = testenv::ArticuloDeCodigo(base(), codigo);
    exec(QStringLiteral("UPDATE articulos SET precio1 = 9 WHERE clave = %1").arg(articulo));
    exec(QStringLiteral("UPDATE precios SET precio = 9 WHERE articulo = %1").arg(articulo));
    testenv::PreparaDevolucion(*frm, v.venta);
    QCOMPARE(frm->CurrentTicket->Count(), renglones ? 1 : 0);

    DialogTester::clear();
    if (como == QStringLiteral("factura")) {
      frm->mnuComprobanteFactura->trigger();
    } else {
      DialogTester::queueModalResult([como](QDialog& d) {
        if (como == QStringLiteral("escape"))
          return int(QDialog::Rejected);
        auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
        lista->setCurrentItem(lista->findItems(QStringLiteral("TICKET"), Qt::MatchExactly).value(0));
        testenv::clic(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
        return d.result();
      });
      frm->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(frm.get()));
      QTest::keyClick(frm->lstArticulos, Qt::Key_F4);
    }
    if (renglones) {
      QCOMPARE(frm->txtComprobante->text(), QStringLiteral("DEVOLUCION"));
      QCOMPARE(frm->CurrentTicket->Comprobante, QStringLiteral("DEVOLUCION"));
      QCOMPARE(frm->CurrentTicket->Count(), 1);
      QCOMPARE(frm->CurrentTicket->VentaRef, QString::number(v.venta));
      if (como != QStringLiteral("escape")) {
        QCOMPARE(DialogTester::last().caption, QStringLiteral("Atención!!!"));
        QVERIFY(DialogTester::last().text.startsWith(QStringLiteral("Para este de tipo de comprobante")));
      }
      // The cashier drops the return: Ctrl+Y and its question.
      DialogTester::queueAnswer(ui::IDOK);
      testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
      QCOMPARE(frm->CurrentTicket->Count(), 0);
    }
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("TICKET"));

    const testenv::VentaHecha nueva = testenv::Vende(*frm, {QStringLiteral("2*") + codigo});
    QVERIFY(nueva.venta != v.venta);
    QCOMPARE(valor(QStringLiteral("SELECT COALESCE(ventaref, 0) || ' ' || total FROM ventas WHERE clave = %1").arg(nueva.venta)),
             QStringLiteral("0 18.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT tipo FROM comprobantes WHERE venta = %1").arg(nueva.venta)), QStringLiteral("T"));
    QCOMPARE(valor(QStringLiteral("SELECT precio || ' ' || cantidad FROM ventasdet WHERE venta = %1").arg(nueva.venta)),
             QStringLiteral("9.0000 2.0000"));
  }

private:
  static void TVentasCheck(TfrmVentas& frm, int cliente, bool devolucion)
  {
    QCOMPARE(frm.CurrentTicket->Count(), 1);
    const TArticuloItem* l = frm.CurrentTicket->Items(0);
    QCOMPARE(l->Articulo, kLapiz);
    QCOMPARE(l->Precio, c("12.50"));
    QCOMPARE(l->PrecioOriginal, c("12.50"));
    QCOMPARE(l->Descuento, Currency(10));
    QCOMPARE(l->Cantidad, devolucion ? Currency() : Currency(5));
    if (devolucion)
      QCOMPARE(l->Importe, Currency());
    QCOMPARE(l->Orden, 0);
    QVERIFY(l->ImpuestosManager().Count() >= 1);
    QCOMPARE(frm.CurrentTicket->Cliente, cliente);
    QCOMPARE(frm.CurrentTicket->TipoPrecio, 1);
    QCOMPARE(frm.CurrentTicket->Descuento, 5.0);
    QCOMPARE(frm.txtCliente->text(),
             valor(QStringLiteral("SELECT TRIM(nombre) FROM clientes WHERE clave = %1").arg(cliente)));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = %1").arg(frm.CurrentTicket->Ticket)),
             QStringLiteral("1"));
  }
};

TOLVAR_TEST_MAIN(TestCargaVenta)
#include "tst_CargaVenta.moc"
