// "Cancelar venta anterior" (Ctrl+Z) on the sales screen, over sales saved with the pay key:
// the sale, its document and its instalments become 'C' and exactly the stock its save took
// comes back (in base units, kit components as sold, nothing for what had no stock, less what
// was returned), all or nothing; a sale that is no longer there says so; the command asks V05.
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/TicketFixture.h"
#include "support/VentasGuardadas.h"

#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/Teclado.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/CancelaVenta.h"
#include "sales/ConfigVentas.h"
#include "sales/PagoTypes.h"
#include "sales/screen/dialogs/VentaRecupera.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <QtTest>

#include <thread>

using money::Currency;
using Ventas::TfrmVentas;
using ui::DialogTester;

namespace {

db::TZConnection& base() { return dm::dmDatos->sqlBase; }
QString valor(const QString& sql) { return testenv::scalar(base(), sql); }
void exec(const QString& sql) { base().ExecuteDirect(sql); }

const QString kLapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");
const QString kLeche = QStringLiteral("LECHE ENTERA VACA FELIZ 1 L");
const QString kKit = QStringLiteral("KIT ESCOLAR BASICO");
const QString kBorrador = QStringLiteral("BORRADOR BLANCO ESCOLAR PLUS 1 PZA");
const QString kCopia = QStringLiteral("COPIA FOTOSTATICA");


Currency existencia(const QString& descripcion) { return testenv::Existencia(testenv::CodigoDe(descripcion)); }

// The code of the article's unit holding `base` base units (a box, a pack).
QString codigoEquivalencia(const QString& descripcion, int base)
{
  return valor(QStringLiteral("SELECT FIRST 1 e.codigo FROM equivalencias e JOIN articulos a ON a.clave = e.articulo "
                              "WHERE a.desc_larga = '%1' AND e.cantidad_base = %2")
                   .arg(descripcion)
                   .arg(base));
}

// The chooser answered with the TICKET of that number; despues runs once it accepted.
void eligeTicket(int numero, std::function<void()> despues = {})
{
  DialogTester::queueModal([numero, despues](QDialog& d) {
    auto& dlg = dynamic_cast<VentaRecupera::TfrmRecuperaVenta&>(d);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Cancelar venta"));
    testenv::clicNombre(dlg.grdComprobante, 0, QStringLiteral("TICKET"));
    testenv::escribe(dlg.txtNumero, QString::number(numero));
    testenv::clic(dlg.btnAceptar);
    if (despues)
      despues();
  });
}

// Ctrl+Z in the code box, the chooser, the question answered OK.
void cancela(TfrmVentas& frm, int numero, std::function<void()> despues = {})
{
  eligeTicket(numero, despues);
  DialogTester::queueAnswer(ui::IDOK);   // "Se cancelará la venta seleccionada"
  frm.txtCodigo->setFocus();
  QTest::keyClick(frm.txtCodigo, Qt::Key_Z, Qt::ControlModifier);
}

QString estatus(int venta)
{
  return valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = %1").arg(venta)) +
         valor(QStringLiteral("SELECT LIST(estatus, '') FROM comprobantes WHERE venta = %1").arg(venta));
}

// Card 7700123 holding saldo now, on which sale v earned ganado (the history row the sale's save
// writes for it).
void tarjetaQueGano(const testenv::VentaHecha& v, const QString& ganado, const QString& saldo)
{
  exec(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('7700123', %1)").arg(saldo));
  exec(QStringLiteral("INSERT INTO MONEDERO_HISTORIAL (credencial, venta, importe, FechaHora, tipo, saldoanterior, saldo) "
                      "SELECT '7700123', %1, %2, FechaHora, 'G', 0, %2 FROM ventas WHERE clave = %3")
           .arg(v.numero)
           .arg(ganado)
           .arg(v.venta));
}

QString historiales() { return valor(QStringLiteral("SELECT COUNT(*) FROM historialexistencia")); }

// The supervisor (the demo's administrator) authorizes at the dialog.
void autorizaAdministrador()
{
  DialogTester::queueModal([](QDialog& d) {
    QCOMPARE(d.objectName(), QStringLiteral("frmAutoriza"));
    auto& dlg = static_cast<Autoriza::TfrmAutoriza&>(d);
    fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ADMIN"));
    fakes::Teclea(dlg.txtContra, QStringLiteral("quilt"));
    dlg.btnAceptar->click();
  });
}

// Another register's sale of n pieces of the article, saved on conn inside the caller's open
// transaction: until that commits, the sale holds the article's stock row. Its sale key.
int VentaSinConfirmar(db::TZConnection& conn, const QString& descripcion, int n, int almacen)
{
  VentasTypes::TVenta v;
  v.Comprobante = QStringLiteral("TICKET");
  v.TipoComprobante = QStringLiteral("T");
  v.VentaRef = QStringLiteral("null");
  v.Ticket = 7;
  testenv::AgregaLinea(conn, v, testenv::CodigoDe(conn, descripcion), Currency(n));
  v.SubTotal();
  VentaGuardado::TParametros p;
  p.iCaja = 2;
  p.iUsuario = 1;
  p.CveClienteGeneral = 1;
  p.cveAlmacenTrabajo = almacen;
  const VentasTypes::TTotalesVenta t = VentasTypes::Totales(v, false);
  p.rSubtotal = t.rSubtotal;
  p.rIva = t.rIva;
  p.rIeps = t.rIeps;
  p.rTotal = t.rTotal;
  PagoTypes::TPagosManager pagos;
  PagoTypes::TPagoItem* pago = pagos.Add();
  pago->SetClave(1);
  pago->SetModo(PagoTypes::kModoContado);
  pago->SetImporte(t.rTotal);
  Cfdi::Classes::TclsFactura factura;
  factura.SetIsPagoCredito(false);
  return VentaGuardado::GuardaDatos(conn, v, pagos, factura, ConfigVentas::TConfigVentas(), p).Venta.toInt();
}

// The stock of the article in the warehouse, and the stock-history row of phase modulo of the
// entry of event evento linked to document movto (in base units).
Currency existenciaEn(const QString& descripcion, int almacen)
{
  return *Currency::parse(valor(QStringLiteral("SELECT ae.existencia FROM almacen_existencia ae JOIN articulos a "
                                               "ON a.clave = ae.cveArticulo WHERE a.desc_larga = '%1' AND ae.cveAlmacen = %2")
                                    .arg(descripcion)
                                    .arg(almacen)));
}
Currency historial(int evento, int movto, rezConsts::TStatusEvent modulo)
{
  return *Currency::parse(valor(QStringLiteral("SELECT SUM(d.existencia * d.cantidadequi) FROM historialexistenciadet d "
                                               "JOIN historialexistencia h ON h.clave = d.historial "
                                               "WHERE h.evento = %1 AND h.cveMovto = %2 AND d.modulo = %3")
                                    .arg(evento)
                                    .arg(movto)
                                    .arg(int(modulo))));
}

} // namespace

class TestCancelaVenta : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // What each kind of line takes back: pieces, a box in base units, nothing for an article
  // without stock; the sale and its document become 'C'.
  void regresaLoVendido_data()
  {
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<int>("equivalencia");   // base units of the unit sold; 0 the base unit
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("regresa");    // the stock the cancellation gives back
    QTest::newRow("3 piezas") << kLapiz << 0 << "3" << "3";
    QTest::newRow("una caja de 12") << kLeche << 12 << "1" << "12";
    QTest::newRow("dos cajas de 12") << kLapiz << 12 << "2" << "24";
  }
  void regresaLoVendido()
  {
    QFETCH(QString, articulo);
    QFETCH(int, equivalencia);
    QFETCH(QString, cantidad);
    QFETCH(QString, regresa);
    const QString codigo = equivalencia ? codigoEquivalencia(articulo, equivalencia) : testenv::CodigoDe(articulo);
    QVERIFY(!codigo.isEmpty());
    auto frm = testenv::AbreVentas();
    const Currency antes = existencia(articulo);
    const testenv::VentaHecha v = testenv::Vende(*frm, {cantidad + QStringLiteral("*") + codigo});
    const Currency vendida = antes - existencia(articulo);
    QCOMPARE(vendida, *Currency::parse(regresa));
    // An instalment still open on the sale.
    exec(QStringLiteral("INSERT INTO xcobrar (venta, importe, numpago, estatus, pagado) VALUES (%1, 10, '1/1', 'A', 0)")
             .arg(v.venta));

    DialogTester::clear();
    cancela(*frm, v.numero);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La venta se canceló correctamente."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cancelar Venta"));
    QCOMPARE(existencia(articulo), antes);
    QCOMPARE(estatus(v.venta), QStringLiteral("CC"));
    // The stock history of the cancellation, linked to the sale.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM historialexistencia WHERE evento = %1 AND cveMovto = %2")
                       .arg(int(rezConsts::eCancelarVenta))
                       .arg(v.venta)),
             QStringLiteral("1"));
    // Its stock before, the quantity moved and the stock after, for the one line.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM historialexistenciadet d JOIN historialexistencia h "
                                  "ON h.clave = d.historial WHERE h.evento = %1")
                       .arg(int(rezConsts::eCancelarVenta))),
             QStringLiteral("3"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM xcobrar WHERE venta = %1").arg(v.venta)), QStringLiteral("C"));
    // The current ticket is not touched and the focus is back in the code box.
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(frm->focusWidget(), frm->txtCodigo);
  }

  // The sale earned 15.75 points on card 7700123, which has spent all but 5.00 of them since: the
  // cancellation takes the 5.00, leaves the card at zero, and tells the cashier what it could not
  // take back.
  void tarjetaQueGastoLoGanado()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {testenv::CodigoDe(kLapiz)});
    tarjetaQueGano(v, "15.75", "5");
    DialogTester::clear();
    cancela(*frm, v.numero);
    QCOMPARE(DialogTester::last().text,
             QStringLiteral("La venta se canceló correctamente. La tarjeta del cliente ya había gastado 10.75 de lo que "
                            "ganó con esta venta: se le quitó lo que tenía y esa cantidad no se le pudo quitar."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cancelar Venta"));
    QCOMPARE(*Currency::parse(valor(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'"))), Currency());
    QCOMPARE(estatus(v.venta), QStringLiteral("CC"));
  }

  // The ticket on screen carries card 7700123, whose earlier sale is cancelled: the card's
  // balance the header shows is the one the cancellation left, not the one read before it.
  void tarjetaDelTicketAlCancelar()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {testenv::CodigoDe(kLapiz)});
    tarjetaQueGano(v, "15.75", "20");
    frm->CurrentTicket->CveIDCard = valor(QStringLiteral("SELECT clave FROM puntos WHERE idcard = '7700123'")).toInt();
    frm->CurrentTicket->IDCard = QStringLiteral("7700123");
    frm->CurrentTicket->MonederoElectronico = Currency(20);
    frm->MuestraTarjeta();
    cancela(*frm, v.numero);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La venta se canceló correctamente."));
    QCOMPARE(*Currency::parse(valor(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'"))),
             *Currency::parse(QStringLiteral("4.25")));
    QCOMPARE(frm->CurrentTicket->MonederoElectronico, *Currency::parse(QStringLiteral("4.25")));
    QVERIFY2(frm->lblPuntos->text().endsWith(QStringLiteral("$4.25")), qPrintable(frm->lblPuntos->text()));
  }

  // The sale of 5 pencils earned 5.00 points on card 7700123, which has spent all but 1.00 of
  // them since: the return of all 5 takes the 1.00, leaves the card at zero, and tells the
  // cashier what it could not take back before the change is handed over.
  void devolucionDeTarjetaQueGastoLoGanado()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz)});
    tarjetaQueGano(v, "5", "1");
    DialogTester::clear();
    testenv::Devuelve(*frm, v.venta, {Currency(5)});
    QVERIFY(testenv::textos().contains(
        QStringLiteral("Devolución: La devolución se guardó. La tarjeta del cliente ya había gastado 4.00 de lo que ganó "
                       "con lo devuelto: se le quitó lo que tenía y esa cantidad no se le pudo quitar.")));
    QCOMPARE(*Currency::parse(valor(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'"))), Currency());
  }

  // A unit worth a fraction of the base unit, sold in a fractional quantity: the cancellation
  // gives back to the ten-thousandth what the sale took, not the product rounded another way.
  void regresaLoVendidoEnFraccion()
  {
    const QString codigo = codigoEquivalencia(kLeche, 12);
    QVERIFY(!codigo.isEmpty());
    exec(QStringLiteral("UPDATE equivalencias SET cantidad_base = 0.7 WHERE codigo = '%1'").arg(codigo));
    exec(QStringLiteral("UPDATE articulos SET tipo = 0 WHERE desc_larga = '%1'").arg(kLeche));
    auto frm = testenv::AbreVentas();
    const Currency antes = existencia(kLeche);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("1.2347*") + codigo});
    const Currency vendida = antes - existencia(kLeche);
    QVERIFY(vendida > Currency());
    DialogTester::clear();
    cancela(*frm, v.numero);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La venta se canceló correctamente."));
    QCOMPARE(existencia(kLeche), antes);
  }

  // The photocopy has no stock: its sale moved none and its cancellation moves none, not even
  // a new stock row.
  void sinExistenciaNoSeMueve()
  {
    auto frm = testenv::AbreVentas();
    const QString filas = valor(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia ae JOIN articulos a "
                                               "ON a.clave = ae.cveArticulo WHERE a.desc_larga = '%1'")
                                    .arg(kCopia));
    const Currency antes = existencia(kCopia);
    DialogTester::queueModalResult([](QDialog&) { return int(QDialog::Accepted); });   // the amount, as offered
    const testenv::VentaHecha v = testenv::Vende(*frm, {testenv::CodigoDe(kLapiz), testenv::CodigoDe(kCopia)});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = %1").arg(v.venta)), QStringLiteral("2"));
    const Currency lapiz = existencia(kLapiz);
    cancela(*frm, v.numero);
    QCOMPARE(existencia(kCopia), antes);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia ae JOIN articulos a "
                                  "ON a.clave = ae.cveArticulo WHERE a.desc_larga = '%1'")
                       .arg(kCopia)),
             filas);
    QCOMPARE(existencia(kLapiz), lapiz + Currency(1));
  }

  // A kit gives back the components its sale took, whatever the kit holds today; the kit
  // itself had no stock movement and gets none.
  void kitComoSeVendio()
  {
    auto frm = testenv::AbreVentas();
    const Currency lapiz = existencia(kLapiz), borrador = existencia(kBorrador), kit = existencia(kKit);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + testenv::CodigoDe(kKit)});
    QCOMPARE(existencia(kLapiz), lapiz - Currency(4));   // 2 kits of 2 pencils
    QCOMPARE(existencia(kBorrador), borrador - Currency(2));
    // The kit changes after the sale: 5 pencils each, no eraser.
    const QString clave = valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = '%1'").arg(kKit));
    exec(QStringLiteral("UPDATE juegos SET cantidad = 5 WHERE clave = %1 AND articulo = "
                        "(SELECT clave FROM articulos WHERE desc_larga = '%2')")
             .arg(clave, kLapiz));
    exec(QStringLiteral("DELETE FROM juegos WHERE clave = %1 AND articulo = "
                        "(SELECT clave FROM articulos WHERE desc_larga = '%2')")
             .arg(clave, kBorrador));
    cancela(*frm, v.numero);
    QCOMPARE(existencia(kLapiz), lapiz);
    QCOMPARE(existencia(kBorrador), borrador);
    QCOMPARE(existencia(kKit), kit);
  }

  // A return of 2 of 5 puts 2 back; the cancellation then gives back the other 3 only.
  void descuentaLoDevuelto()
  {
    auto frm = testenv::AbreVentas();
    const Currency antes = existencia(kLapiz);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz)});
    testenv::Devuelve(*frm, v.venta, {Currency(2)});
    QCOMPARE(existencia(kLapiz), antes - Currency(3));
    cancela(*frm, v.numero);
    QCOMPARE(existencia(kLapiz), antes);
  }

  // Two boxes of 12 sold; the box is made a box of 10 in the catalogue afterwards. The box the
  // customer brings back holds the 12 pieces it was sold with: the return puts 12 on the shelf
  // and the cancellation the other 12, so the stock ends where it started, and the stock
  // history of each records the 12 pieces it moved.
  void cajaCambiadaDevueltaYCancelada()
  {
    const QString codigo = codigoEquivalencia(kLapiz, 12);
    QVERIFY(!codigo.isEmpty());
    auto frm = testenv::AbreVentas();
    const Currency antes = existencia(kLapiz);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + codigo});
    QCOMPARE(existencia(kLapiz), antes - Currency(24));
    exec(QStringLiteral("UPDATE equivalencias SET cantidad_base = 10 WHERE codigo = '%1'").arg(codigo));
    const int devolucion = testenv::Devuelve(*frm, v.venta, {Currency(1)});
    QCOMPARE(existencia(kLapiz), antes - Currency(12));
    QCOMPARE(valor(QStringLiteral("SELECT cantidadequi FROM ventasdet WHERE venta = %1").arg(devolucion)).toDouble(), 12.0);
    cancela(*frm, v.numero);
    QCOMPARE(existencia(kLapiz), antes);
    QCOMPARE(historial(int(rezConsts::eDevolucion), devolucion, rezConsts::seOnChange), Currency(12));
    QCOMPARE(historial(int(rezConsts::eCancelarVenta), v.venta, rezConsts::seOnChange), Currency(12));
  }

  // A kit of which one of two was returned: the cancellation gives back the components of the
  // one the customer kept.
  void kitConDevolucion()
  {
    auto frm = testenv::AbreVentas();
    const Currency lapiz = existencia(kLapiz);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + testenv::CodigoDe(kKit)});
    testenv::Devuelve(*frm, v.venta, {Currency(1)});
    QCOMPARE(existencia(kLapiz), lapiz - Currency(2));
    cancela(*frm, v.numero);
    QCOMPARE(existencia(kLapiz), lapiz);
  }

  // A kit whose make-up changed after the sale: the return and the cancellation move the
  // components it was sold with, so every component ends where it started, and the stock
  // history of the sale, the return and the cancellation records each component's movement
  // (the kit itself moves nothing).
  void kitCambiadoDevueltoYCancelado()
  {
    auto frm = testenv::AbreVentas();
    const Currency lapiz = existencia(kLapiz), borrador = existencia(kBorrador);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + testenv::CodigoDe(kKit)});
    const QString clave = valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = '%1'").arg(kKit));
    exec(QStringLiteral("UPDATE juegos SET cantidad = 5 WHERE clave = %1 AND articulo = "
                        "(SELECT clave FROM articulos WHERE desc_larga = '%2')")
             .arg(clave, kLapiz));
    exec(QStringLiteral("DELETE FROM juegos WHERE clave = %1 AND articulo = "
                        "(SELECT clave FROM articulos WHERE desc_larga = '%2')")
             .arg(clave, kBorrador));
    const int devolucion = testenv::Devuelve(*frm, v.venta, {Currency(1)});
    QCOMPARE(existencia(kLapiz), lapiz - Currency(2));
    QCOMPARE(existencia(kBorrador), borrador - Currency(1));
    cancela(*frm, v.numero);
    QCOMPARE(existencia(kLapiz), lapiz);
    QCOMPARE(existencia(kBorrador), borrador);

    // The quantities moved, per history and article (two of the kit's components, and the kit,
    // which has none): event of the header, article, sum.
    auto movido = [](int movto) {
      QStringList r;
      db::TSql s(base(), QStringLiteral("SELECT h.evento, a.desc_larga, SUM(d.existencia) FROM HistorialExistenciaDet d "
                                        "JOIN HistorialExistencia h ON h.clave = d.historial "
                                        "JOIN articulos a ON a.clave = d.articulo "
                                        "WHERE d.modulo = 1 AND h.cvemovto = :m AND a.desc_larga IN (:l, :b, :k) "
                                        "GROUP BY h.evento, a.desc_larga "
                                        "ORDER BY h.evento, a.desc_larga"));
      s.p(QStringLiteral("l"), kLapiz).p(QStringLiteral("b"), kBorrador).p(QStringLiteral("k"), kKit);
      for (db::TZQuery& q = s.p(QStringLiteral("m"), movto).Abre(); !q.Eof(); q.Next())
        r << QStringLiteral("%1 %2 %3").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsString().trimmed(),
                                                                         q.Fields(2).AsCurrency().toString());
      return r;
    };
    const QString venta = QString::number(int(rezConsts::eVenta)), cancelacion = QString::number(int(rezConsts::eCancelarVenta)),
                  regreso = QString::number(int(rezConsts::eDevolucion));
    QCOMPARE(movido(v.venta), (QStringList{venta + " " + kBorrador + " " + Currency(2).toString(),
                                           venta + " " + kLapiz + " " + Currency(4).toString(),
                                           cancelacion + " " + kBorrador + " " + Currency(1).toString(),
                                           cancelacion + " " + kLapiz + " " + Currency(2).toString()}));
    QCOMPARE(movido(devolucion), (QStringList{regreso + " " + kBorrador + " " + Currency(1).toString(),
                                              regreso + " " + kLapiz + " " + Currency(2).toString()}));
  }

  // A kit made a plain article after its sale (unit changed, its component rows gone): the
  // sale took its components and none of its own, so the return and the cancellation give
  // back those components and nothing to the article itself.
  void kitHechoNormalDevueltoYCancelado()
  {
    auto frm = testenv::AbreVentas();
    const Currency lapiz = existencia(kLapiz), borrador = existencia(kBorrador), kit = existencia(kKit);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + testenv::CodigoDe(kKit)});
    const QString clave = valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = '%1'").arg(kKit));
    exec(QStringLiteral("UPDATE articulos SET tipo = 3, unidade = (SELECT unidade FROM articulos WHERE desc_larga = "
                        "'%1') WHERE clave = %2")
             .arg(kLapiz, clave));
    exec(QStringLiteral("DELETE FROM juegos WHERE clave = %1").arg(clave));
    testenv::Devuelve(*frm, v.venta, {Currency(1)});
    QCOMPARE(existencia(kKit), kit);
    QCOMPARE(existencia(kLapiz), lapiz - Currency(2));
    QCOMPARE(existencia(kBorrador), borrador - Currency(1));
    cancela(*frm, v.numero);
    QCOMPARE(existencia(kKit), kit);
    QCOMPARE(existencia(kLapiz), lapiz);
    QCOMPARE(existencia(kBorrador), borrador);
  }

  // A warehouse without a stock row for the article gets one with what comes back.
  void creaLaFilaQueFalta()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("3*") + testenv::CodigoDe(kLapiz)});
    exec(QStringLiteral("DELETE FROM almacen_existencia WHERE cveArticulo = "
                        "(SELECT clave FROM articulos WHERE desc_larga = '%1') AND cveAlmacen = %2")
             .arg(kLapiz)
             .arg(frm->Config.cveAlmacenTrabajo));
    cancela(*frm, v.numero);
    QCOMPARE(valor(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cveArticulo = "
                                  "(SELECT clave FROM articulos WHERE desc_larga = '%1') AND cveAlmacen = %2")
                       .arg(kLapiz)
                       .arg(frm->Config.cveAlmacenTrabajo))
                 .toDouble(),
             3.0);
  }

  // A failure in the middle (the stock of the second line) leaves everything as it was: the
  // sale active, its document, the first line's stock, no history.
  void falloAMitadNoCambiaNada()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(
        *frm, {QStringLiteral("2*") + testenv::CodigoDe(kLapiz), QStringLiteral("3*") + testenv::CodigoDe(kBorrador)});
    const Currency lapiz = existencia(kLapiz), borrador = existencia(kBorrador);
    const QString hist = historiales();
    exec(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla de prueba'"));
    exec(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR almacen_existencia BEFORE UPDATE AS BEGIN "
                        "IF (NEW.cveArticulo = (SELECT clave FROM articulos WHERE desc_larga = '%1')) THEN "
                        "EXCEPTION E_PRUEBA; END")
             .arg(kBorrador));
    DialogTester::clear();
    cancela(*frm, v.numero);
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla de prueba")),
             qPrintable(testenv::textos().join(QStringLiteral(" / "))));
    QCOMPARE(estatus(v.venta), QStringLiteral("AA"));
    QCOMPARE(existencia(kLapiz), lapiz);
    QCOMPARE(existencia(kBorrador), borrador);
    QCOMPARE(historiales(), hist);
    QVERIFY(!testenv::textos().contains(QStringLiteral("Cancelar Venta: La venta se canceló correctamente.")));
  }

  // The sale chosen is cancelled by another register (or taken away, or its ticket converted to
  // an invoice there) before the cashier confirms: the screen says so and nothing moves, not
  // even twice; the sale and the document the other register left stay as they are.
  void ventaQueYaNoEsta_data()
  {
    QTest::addColumn<QStringList>("cambios");
    QTest::addColumn<QString>("estatusVenta");   // what the other register left
    QTest::newRow("cancelada en otra caja") << QStringList{"UPDATE ventas SET estatus = 'C' WHERE clave = %1"} << "C";
    QTest::newRow("borrada") << QStringList{"DELETE FROM ventas WHERE clave = %1"} << "";
    QTest::newRow("convertida a factura en otra caja")
        << QStringList{"INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, FechaHora) "
                       "SELECT venta, 'F', 900, cliente, fecha, 'A', caja, FechaHora FROM comprobantes WHERE venta = %1",
                       "UPDATE comprobantes SET estatus = 'C' WHERE venta = %1 AND tipo = 'T'"}
        << "A";
  }
  void ventaQueYaNoEsta()
  {
    QFETCH(QStringList, cambios);
    QFETCH(QString, estatusVenta);
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + testenv::CodigoDe(kLapiz)});
    const Currency lapiz = existencia(kLapiz);
    const QString hist = historiales();
    DialogTester::clear();
    cancela(*frm, v.numero, [&] {
      for (const QString& cambio : cambios)
        exec(cambio.arg(v.venta));
    });
    QCOMPARE(DialogTester::last().text, QStringLiteral("La venta especificada no existe"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cancelar Venta"));
    QCOMPARE(existencia(kLapiz), lapiz);
    QCOMPARE(historiales(), hist);
    QVERIFY(!testenv::textos().contains(QStringLiteral("Cancelar Venta: La venta se canceló correctamente.")));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = %1").arg(v.venta)), estatusVenta);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE venta = %1 AND estatus = 'A'").arg(v.venta)),
             QStringLiteral("1"));
  }

  // Another register's sale of the same article holds the stock row (its save has not
  // committed) while the cancellation runs on a third connection: the cancellation waits for
  // it. When the sale commits, the cancellation runs over the stock the sale left: its history
  // starts where the sale's ends, before + moved = after, and the stock is exact. When the sale
  // is rolled back, the cancellation starts from the stock as it was.
  void esperaLaVentaDeOtraCaja_data()
  {
    QTest::addColumn<bool>("confirma");
    QTest::newRow("la otra caja guarda") << true;
    QTest::newRow("la otra caja deshace") << false;
  }
  void esperaLaVentaDeOtraCaja()
  {
    QFETCH(bool, confirma);
    auto frm = testenv::AbreVentas();
    const int almacen = frm->Config.cveAlmacenTrabajo;
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz)});
    const Currency antes = existenciaEn(kLapiz, almacen);

    auto otra = folder_->connect();
    auto tr = std::make_unique<db::TTransaccion>(*otra);
    const int ventaOtra = VentaSinConfirmar(*otra, kLapiz, 3, almacen);
    QString error;
    bool cancelada = false;
    std::thread caja([&] {
      try {
        auto cn = folder_->connect();
        cancelada = CancelaVenta::CancelaVenta(*cn, v.venta, QStringLiteral("TICKET"), almacen);
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(500);   // the cancellation is waiting for the stock row now
    if (confirma)
      tr->Commit();
    tr.reset();
    caja.join();

    QCOMPARE(error, QString());
    QVERIFY(cancelada);
    QCOMPARE(estatus(v.venta), QStringLiteral("CC"));
    const Currency final = antes + Currency(5) - (confirma ? Currency(3) : Currency());
    QCOMPARE(existenciaEn(kLapiz, almacen), final);
    const int evento = int(rezConsts::eCancelarVenta);
    const Currency inicio = historial(evento, v.venta, rezConsts::seBeforeChange);
    QCOMPARE(inicio + historial(evento, v.venta, rezConsts::seOnChange), historial(evento, v.venta, rezConsts::seAfterChange));
    QCOMPARE(historial(evento, v.venta, rezConsts::seAfterChange), final);
    QCOMPARE(inicio, confirma ? historial(int(rezConsts::eVenta), ventaOtra, rezConsts::seAfterChange) : antes);
  }

  // Another register keeps the stock row for longer than the cancellation retries: the cashier
  // reads why in Spanish (never the engine's text) and nothing is cancelled.
  void otraCajaNoSuelta()
  {
    auto frm = testenv::AbreVentas();
    const int almacen = frm->Config.cveAlmacenTrabajo;
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + testenv::CodigoDe(kLapiz)});
    const Currency lapiz = existenciaEn(kLapiz, almacen);
    const QString hist = historiales();
    auto otra = folder_->connect();
    db::TTransaccion tr(*otra);
    VentaSinConfirmar(*otra, kLapiz, 1, almacen);
    // The screen's connection does not wait for a held row: each try meets it at once.
    const int espera = std::exchange(base().LockTimeout, 0);
    DialogTester::clear();
    cancela(*frm, v.numero);
    base().LockTimeout = espera;
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cancelar Venta"));
    QCOMPARE(DialogTester::last().text, QString::fromUtf8(CancelaVenta::ECancelacionOcupada().what()));
    QVERIFY(DialogTester::last().text.startsWith(QStringLiteral("No se pudo cancelar la venta")));
    QCOMPARE(estatus(v.venta), QStringLiteral("AA"));
    QCOMPARE(existenciaEn(kLapiz, almacen), lapiz);
    QCOMPARE(historiales(), hist);
  }

  // The box is held beyond the lock wait (its cut, a sale or a purchase being stored at another
  // workstation): the cancellation is not stamped into a moment a cut may already have passed;
  // the cashier reads why in Spanish and nothing is cancelled.
  void cajaOcupada()
  {
    auto frm = testenv::AbreVentas();
    const int almacen = frm->Config.cveAlmacenTrabajo;
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + testenv::CodigoDe(kLapiz)});
    const Currency lapiz = existenciaEn(kLapiz, almacen);
    auto otra = folder_->connect();
    db::TTransaccion tr(*otra);
    db::TSql(*otra, QStringLiteral("SELECT numero FROM cajas WHERE numero = :c WITH LOCK"))
        .p(QStringLiteral("c"), frm->iCaja)
        .Escalar();
    const int espera = std::exchange(base().LockTimeout, 0);
    DialogTester::clear();
    cancela(*frm, v.numero);
    base().LockTimeout = espera;
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cancelar Venta"));
    QCOMPARE(DialogTester::last().text, QString::fromUtf8(CancelaVenta::ECancelacionOcupada(frm->iCaja).what()));
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("la caja %1 estuvo ocupada").arg(frm->iCaja)));
    QCOMPARE(estatus(v.venta), QStringLiteral("AA"));
    QCOMPARE(existenciaEn(kLapiz, almacen), lapiz);
  }

  // Answering Cancel to the question writes nothing.
  void preguntaCancelada()
  {
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {testenv::CodigoDe(kLapiz)});
    const Currency lapiz = existencia(kLapiz);
    DialogTester::clear();
    eligeTicket(v.numero);
    DialogTester::queueAnswer(ui::IDCANCEL);
    QTest::keyClick(frm->txtCodigo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se cancelará la venta seleccionada"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cancelar"));
    QCOMPARE(estatus(v.venta), QStringLiteral("AA"));
    QCOMPARE(existencia(kLapiz), lapiz);
  }

  // Only the documents a customer holds can be chosen.
  void tiposOfrecidos()
  {
    auto frm = testenv::AbreVentas();
    QStringList tipos;
    DialogTester::queueModalResult([&](QDialog& d) {
      tipos = testenv::columna(dynamic_cast<VentaRecupera::TfrmRecuperaVenta&>(d).grdComprobante, 0);
      return int(ui::mrCancel);
    });
    frm->mnuCancelarVentaAntClick();
    QCOMPARE(tipos, (QStringList{"FACTURA", "NOTA", "TICKET", "APARTADO"}));
  }

  // V05: its holder goes straight to the chooser; a cashier without it (even holding V04, the
  // current ticket's cancellation) needs a supervisor; a refusal ends the command.
  void privilegio_data()
  {
    QTest::addColumn<int>("usuario");
    QTest::addColumn<int>("supervisor");   // 0 none asked, 1 authorizes, -1 refuses
    QTest::newRow("administrador con V05") << 1 << 0;
    QTest::newRow("cajera, supervisor autoriza") << 2 << 1;
    QTest::newRow("cajera, supervisor no autoriza") << 2 << -1;
  }
  void privilegio()
  {
    QFETCH(int, usuario);
    QFETCH(int, supervisor);
    testenv::AltaCajera();
    exec(QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional) VALUES (2, 'V04', '')"));
    auto vendedor = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*vendedor, {testenv::CodigoDe(kLapiz)});
    vendedor.reset();

    auto frm = testenv::AbreVentas(true, usuario);
    DialogTester::clear();
    if (supervisor == 1)
      autorizaAdministrador();
    else if (supervisor == -1)
      DialogTester::queueModal([](QDialog& d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmAutoriza"));
        d.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
      });
    if (supervisor >= 0)
      cancela(*frm, v.numero);
    else
      QTest::keyClick(frm->txtCodigo, Qt::Key_Z, Qt::ControlModifier);

    const auto registros = DialogTester::records();
    QVERIFY(!registros.isEmpty());
    QCOMPARE(registros.first().kind, ui::DialogKind::Modal);
    QCOMPARE(registros.first().caption, supervisor == 0 ? QStringLiteral("Cancelar venta")
                                                        : QStringLiteral("Autorización - Cancelar venta realizada (Ventas)"));
    QCOMPARE(estatus(v.venta), supervisor >= 0 ? QStringLiteral("CC") : QStringLiteral("AA"));
  }

  // The leave to cancel is confirmed when the cancellation is stored: its giver (the cashier
  // holding V05, or the supervisor who authorized) deactivated, deleted or deprived of V05
  // while the chooser was open cancels nothing, and the cashier is told; another privilege
  // taken away meanwhile changes nothing.
  void privilegioRetiradoMientrasSeElige_data()
  {
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QString>("cambio");   // made while the chooser is open
    QTest::addColumn<bool>("seCancela");
    const QString desactiva = QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1");
    const QString quitaV05 = QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V05'");
    QTest::newRow("administrador desactivado") << 1 << desactiva << false;
    QTest::newRow("administrador sin V05") << 1 << quitaV05 << false;
    QTest::newRow("administrador sin V04") << 1
                                           << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V04'")
                                           << true;
    QTest::newRow("supervisor sin V05") << 2 << quitaV05 << false;
    QTest::newRow("supervisor desactivado") << 2 << desactiva << false;
    QTest::newRow("supervisor eliminado") << 2 << QStringLiteral("DELETE FROM usuarios WHERE clave = 1") << false;
  }
  void privilegioRetiradoMientrasSeElige()
  {
    QFETCH(int, usuario);
    QFETCH(QString, cambio);
    QFETCH(bool, seCancela);
    testenv::AltaCajera();
    auto vendedor = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*vendedor, {testenv::CodigoDe(kLapiz)});
    vendedor.reset();
    const Currency antes = existencia(kLapiz);

    auto frm = testenv::AbreVentas(true, usuario);
    DialogTester::clear();
    if (usuario != 1)
      autorizaAdministrador();
    cancela(*frm, v.numero, [cambio] { exec(cambio); });

    QCOMPARE(DialogTester::pendingModals() + DialogTester::pendingAnswers(), 0);
    QCOMPARE(estatus(v.venta), seCancela ? QStringLiteral("CC") : QStringLiteral("AA"));
    QCOMPARE(existencia(kLapiz), seCancela ? antes + Currency(1) : antes);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cancelar Venta"));
    QCOMPARE(DialogTester::last().text,
             seCancela ? QStringLiteral("La venta se canceló correctamente.")
                     : QStringLiteral("El usuario que autorizó \"Cancelar venta realizada (Ventas)\" ya no está activo o "
                                      "ya no tiene ese privilegio. La venta no se canceló."));
    QVERIFY(!base().InTransaction());
  }
};

TOLVAR_TEST_MAIN(TestCancelaVenta)
#include "tst_CancelaVenta.moc"
