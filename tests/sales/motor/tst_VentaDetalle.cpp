// The lines of a saved sale and the stock they move, over the demo shop: the stored rows of a
// sale (units, costs, profit, taxes), kits, services, the document types that move or keep
// the stock, returns, layaways, comments, an order saved again, the tax rows, and a save
// rolled back.
#include "support/TestEnv.h"
#include "support/TicketFixture.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "catalogue/Existencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentasTypes.h"

#include <QLocale>
#include <map>

using money::Currency;
using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

namespace {

// The parse result is dereferenced without a check, so the text must be a number that
// Currency::parse accepts.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// These texts are matched whole against articulos.desc_larga by articulo(), and linea() looks up
// the article's code from them, so a changed letter here or in the demo data breaks the lookup.
const char* kLapiz = "LAPIZ DEL NO. 2 LA PLUMA 1 PZA";  // IVA 16 %, CAJA of 12
const char* kBorrador = "BORRADOR BLANCO ESCOLAR PLUS 1 PZA";
const char* kChicle = "GOMA DE MASCAR MENTA FRESCURA 10 PZAS";  // IVA 16 % and IEPS 8 %
const char* kKit = "KIT ESCOLAR BASICO";
const char* kCopia = "COPIA FOTOSTATICA";  // not stocked

} // namespace

// QtTest runs init before and cleanup after each data row, so the rows of one test start from a
// newly opened demo. The _data slots run before init, when conn_ is not open yet, so they may only
// fill the table. Most tests follow one path: store a bare header, put its key in v.Venta, add
// lines with linea, save with guarda, then read the stored rows and the stock back with SQL.
class TestVentaDetalle : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Declared after folder_, which opens it, so that it is destroyed first; cleanup keeps the same
  // order.
  std::unique_ptr<db::TZConnection> conn_;
  // Key of the warehouse named TIENDA, read again in init. The saves and the stock checks use this
  // one warehouse.
  int tienda_ = 0;

  // Valid only between init and cleanup, while conn_ holds a connection.
  db::TZConnection& conn() { return *conn_; }
  // Arguments are bound by position: the first to :p0, the second to :p1. The statement must use
  // exactly these names, in the order of the list.
  QVariant valor(const QString& sql, const QVariantList& args = {}) {
    db::TSql s(conn(), sql);
    for (int i = 0; i < args.size(); ++i) s.p(QStringLiteral("p%1").arg(i), args[i]);
    return s.Escalar();
  }
  int articulo(const char* desc) {
    return valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :p0"), {QString::fromUtf8(desc)}).toInt();
  }
  Currency existencia(int art) { return Existencias::Existencia(conn(), tienda_, art); }
  // Stock of every article, to compare whole snapshots.
  std::map<int, Currency> existencias() {
    // Only articles with a row in the shop's warehouse appear, so two equal maps also mean that no
    // stock row was added or removed, not just that the quantities agree.
    std::map<int, Currency> r;
    db::TSql s(conn(), QStringLiteral("SELECT cvearticulo, existencia FROM almacen_existencia WHERE cvealmacen = :w"));
    for (db::TZQuery& q = s.p(QStringLiteral("w"), tienda_).Abre(); !q.Eof(); q.Next())
      r[q.Fields(0).AsInteger()] = q.Fields(1).AsCurrency();
    return r;
  }
  int cuenta(const QString& sql, const QVariantList& args = {}) { return valor(sql, args).toInt(); }
  // A stored header of the type, without lines; its key.
  int cabecera(const QString& tipo = QStringLiteral("T")) {
    // Only the header is written; the test copies its key to v.Venta before saving lines. The
    // stored type is independent of v.Comprobante, which the test sets by itself.
    testenv::VentaFixture v;
    v.tipo = tipo;
    return testenv::EscribeVenta(conn(), v);
  }
  // Adds a line to v and returns it, so that a test can adjust it before the save. Unit 0 is the
  // article's base unit (factor 1). A price of "0" does not make the line free: servicio adds ten
  // copies this way and expects them to bring 10.00.
  TArticuloItem* linea(TVenta& v, const char* desc, const char* cantidad, int unidad = 0, const char* precio = "0") {
    const QString codigo = testenv::CodigoDe(conn(), QString::fromUtf8(desc));
    // QFAIL would only return from a void function and let the test go on with no line, so a
    // missing demo article stops the whole program instead.
    if (codigo.isEmpty()) qFatal("no demo article %s", desc);
    return testenv::AgregaLinea(conn(), v, codigo, c(cantidad), unidad, c(precio));
  }
  // Runs the two halves of a detail save, lines with their stock first and then the tax rows.
  // v.Venta must already hold the key of a stored header. It opens no transaction of its own;
  // transaccionDeshecha puts one around it.
  void guarda(TVenta& v) {
    VentaDetalle::GuardaDetalleVenta(conn(), v, tienda_);
    VentaDetalle::GuardaImpuestos(conn(), v);
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    tienda_ = valor(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).toInt();
  }
  void cleanup() {
    // The connection was opened from the folder, so it is closed before the folder is.
    conn_.reset();
    testenv::CierraDemo(folder_);
    // The default locale belongs to the whole process and importesDeImpuestos changes it.
    // Restoring it here works even when that test stops at a failed check.
    QLocale::setDefault(QLocale::c());
  }

  // Two pencil boxes of 12 and two erasers at 116.00 with 10 % off.
  void ventaNormal() {
    const int lapiz = articulo(kLapiz), borrador = articulo(kBorrador);
    const int caja = testenv::UnidadDe(conn(), QStringLiteral("CAJA"));
    const Currency lapiz0 = existencia(lapiz), borrador0 = existencia(borrador);
    TVenta v;
    v.Comprobante = QStringLiteral("TICKET");
    v.Venta = QString::number(cabecera());
    TArticuloItem* l0 = linea(v, kLapiz, "2", caja, "60");
    TArticuloItem* l1 = linea(v, kBorrador, "2", 0, "116");
    l1->Descuento = c("10");
    // The discount is set after the line was priced, so the price and its base are worked out
    // again before the totals: 116.00 less 10 % is 104.40, which is 90.00 plus 14.40 of IVA,
    // twice.
    VentasTypes::AplicaPrecio(*l1, false);
    VentasTypes::CalculaPrecioBase(*l1);
    v.SubTotal();
    guarda(v);

    // Stock is kept in base units: 2 boxes of 12 take 24 pencils.
    QCOMPARE(existencia(lapiz), lapiz0 - c("24"));
    QCOMPARE(existencia(borrador), borrador0 - c("2"));
    QCOMPARE(valor(QStringLiteral("SELECT ultventa FROM articulos WHERE clave = :p0"), {lapiz}).toString(), v.Venta);

    db::TSql s(conn(), QStringLiteral("SELECT orden, articulo, cantidad, precio, costo, utilidad, cantidadequi, iva, ieps, "
                                      "unidad, descuento, juego, devolucion, ventareforden, comentario, fecha, "
                                      "cantidad_cnt, preciobase FROM ventasdet WHERE venta = :v ORDER BY orden"));
    db::TZQuery& q = s.p(QStringLiteral("v"), v.Venta.toInt()).Abre();
    QCOMPARE(q.RecordCount(), 2);
    // The box: 12 pencils per box, cost of 12 pencils, profit over the box cost.
    QCOMPARE(q.FieldByName(QStringLiteral("orden")).AsInteger(), 0);
    QCOMPARE(q.FieldByName(QStringLiteral("articulo")).AsInteger(), lapiz);
    QCOMPARE(q.FieldByName(QStringLiteral("cantidad")).AsCurrency(), c("2"));
    QCOMPARE(q.FieldByName(QStringLiteral("cantidadequi")).AsCurrency(), c("12"));
    QCOMPARE(q.FieldByName(QStringLiteral("unidad")).AsInteger(), caja);
    // The line in memory carries the cost of one pencil, while the row stores the cost of the unit
    // sold, here a box of 12.
    QCOMPARE(q.FieldByName(QStringLiteral("costo")).AsCurrency(), l0->Costo * 12);
    // The profit starts from what the customer pays, IVA included: 2 boxes at 60.00 are 120.00,
    // less the cost of 24 pencils.
    QCOMPARE(q.FieldByName(QStringLiteral("utilidad")).AsCurrency(), c("120") - l0->Costo * 24);
    QCOMPARE(q.FieldByName(QStringLiteral("iva")).AsCurrency(), l0->ImporteIVA());
    // The price includes the tax: 120.00 / 1.16 is 103.4483, which leaves 16.5517 of IVA.
    QCOMPARE(q.FieldByName(QStringLiteral("iva")).AsCurrency(), c("16.5517"));
    QCOMPARE(q.FieldByName(QStringLiteral("ieps")).AsCurrency(), Currency());
    // 0 marks the sold line itself; the component rows of a kit count from 1, as the juego test
    // checks.
    QCOMPARE(q.FieldByName(QStringLiteral("juego")).AsInteger(), 0);
    QCOMPARE(q.FieldByName(QStringLiteral("devolucion")).AsCurrency(), Currency());
    QVERIFY(q.FieldByName(QStringLiteral("comentario")).IsNull());
    QCOMPARE(q.FieldByName(QStringLiteral("fecha")).AsDate(), QDate::currentDate());
    QCOMPARE(q.FieldByName(QStringLiteral("cantidad_cnt")).AsString(), QStringLiteral("S"));
    // The base price is per box and without tax: 60.00 / 1.16 = 51.7241.
    QCOMPARE(q.FieldByName(QStringLiteral("preciobase")).AsCurrency(), c("51.7241"));
    // The erasers: 2 x 116.00 less 10 %: 208.80, of which 28.80 is IVA.
    q.Next();
    QCOMPARE(q.FieldByName(QStringLiteral("orden")).AsInteger(), 1);
    QCOMPARE(q.FieldByName(QStringLiteral("cantidadequi")).AsCurrency(), c("1"));
    QCOMPARE(q.FieldByName(QStringLiteral("descuento")).AsCurrency(), c("10"));
    QCOMPARE(q.FieldByName(QStringLiteral("iva")).AsCurrency(), c("28.8"));
    QCOMPARE(q.FieldByName(QStringLiteral("utilidad")).AsCurrency(), c("208.8") - l1->Costo * 2);
    // This sale returns nothing, and the reference expected is the line's own order number.
    QCOMPARE(q.FieldByName(QStringLiteral("ventareforden")).AsInteger(), 1);

    // One tax row per tax of each line, the same amounts.
    db::TSql t(conn(), QStringLiteral("SELECT articulo, orden, clavesat, tipofactor, tasaocuota, importe FROM "
                                      "ventasdetimpuestos WHERE venta = :v ORDER BY orden"));
    db::TZQuery& r = t.p(QStringLiteral("v"), v.Venta.toInt()).Abre();
    QCOMPARE(r.RecordCount(), 2);
    QCOMPARE(r.Fields(0).AsInteger(), lapiz);
    QCOMPARE(r.Fields(1).AsInteger(), 0);
    QCOMPARE(r.Fields(2).AsString(), QStringLiteral("002"));
    QCOMPARE(r.Fields(3).AsString(), QStringLiteral("Tasa"));
    // The rate is compared as text: a fraction with a decimal point and six decimals.
    QCOMPARE(r.Fields(4).AsString(), QStringLiteral("0.160000"));
    QCOMPARE(r.Fields(5).AsCurrency(), c("16.5517"));
    r.Next();
    QCOMPARE(r.Fields(1).AsInteger(), 1);
    QCOMPARE(r.Fields(5).AsCurrency(), c("28.8"));
  }

  // A line priced 116.00 with IVA 16 and quantity 2 stores 32.00, in the line and its tax row.
  void importesDeImpuestos_data() {
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("iva");
    QTest::addColumn<QString>("ieps");
    QTest::addColumn<QStringList>("tasas");
    QTest::newRow("IVA 16") << kBorrador << "116" << "32" << "0" << QStringList{"002 0.160000 32.0000"};
    // Both taxes are taken on the same base, not one on top of the other: 124.00 / 1.24 = 100.00,
    // which gives 16.00 of IVA and 8.00 of IEPS a piece, doubled by the quantity of 2.
    QTest::newRow("IVA and IEPS") << kChicle << "124" << "32" << "16"
                                  << QStringList{"002 0.160000 32.0000", "003 0.080000 16.0000"};
  }
  void importesDeImpuestos() {
    QFETCH(QString, articulo);
    QFETCH(QString, precio);
    QFETCH(QString, iva);
    QFETCH(QString, ieps);
    QFETCH(QStringList, tasas);
    // A locale that writes "0,160000" must not change what is stored.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    TVenta v;
    v.Comprobante = QStringLiteral("NOTA");
    v.Venta = QString::number(cabecera(QStringLiteral("N")));
    // The temporary byte arrays live until the end of this statement, so the pointers are good for
    // the length of the call and must not be kept in variables.
    linea(v, articulo.toUtf8().constData(), "2", 0, precio.toLatin1().constData());
    guarda(v);
    QCOMPARE(valor(QStringLiteral("SELECT iva FROM ventasdet WHERE venta = :p0"), {v.Venta.toInt()}).value<Currency>(),
             *Currency::parse(iva));
    QCOMPARE(valor(QStringLiteral("SELECT ieps FROM ventasdet WHERE venta = :p0"), {v.Venta.toInt()}).value<Currency>(),
             *Currency::parse(ieps));
    // Rows are joined as "key rate amount" and read in order of clavesat, so 002 comes before 003
    // as in the expected lists.
    QStringList filas;
    db::TSql t(conn(), QStringLiteral("SELECT clavesat, tasaocuota, importe FROM ventasdetimpuestos WHERE venta = :v "
                                      "ORDER BY clavesat"));
    for (db::TZQuery& r = t.p(QStringLiteral("v"), v.Venta.toInt()).Abre(); !r.Eof(); r.Next())
      filas << r.Fields(0).AsString() + QLatin1Char(' ') + r.Fields(1).AsString() + QLatin1Char(' ') +
                   r.Fields(2).AsCurrency().toSqlText();
    QCOMPARE(filas, tasas);
  }

  // Which documents move the stock of a normal line, and which way.
  void movimientoPorTipo_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<bool>("dePedido");   // the ticket delivers or re-saves an order
    // Factor applied to the quantity of 3: -1 takes stock, 0 leaves it, 1 puts it back.
    QTest::addColumn<int>("signo");
    QTest::addColumn<bool>("ultVenta");
    QTest::newRow("ticket") << "TICKET" << false << -1 << true;
    QTest::newRow("note") << "NOTA" << false << -1 << true;
    QTest::newRow("invoice") << "FACTURA" << false << -1 << true;
    QTest::newRow("layaway") << "APARTADO" << false << -1 << true;
    QTest::newRow("order") << "PEDIDO" << false << -1 << true;
    // Giving back what the first save took is a separate call, RegresaExistenciaPedido, which this
    // test does not make. The save by itself therefore takes the full quantity again.
    QTest::newRow("order saved again") << "PEDIDO" << true << -1 << true;
    QTest::newRow("quotation") << "COTIZACION" << false << 0 << false;
    // The order already took the goods when it was saved, so a delivery that moved them too would
    // count them twice.
    QTest::newRow("ticket delivering an order") << "TICKET" << true << 0 << false;
    QTest::newRow("return") << "DEVOLUCION" << false << 1 << false;
  }
  void movimientoPorTipo() {
    QFETCH(QString, comprobante);
    QFETCH(bool, dePedido);
    QFETCH(int, signo);
    QFETCH(bool, ultVenta);
    const int borrador = articulo(kBorrador);
    const Currency antes = existencia(borrador);
    const QString ult0 = valor(QStringLiteral("SELECT ultventa FROM articulos WHERE clave = :p0"), {borrador}).toString();
    TVenta v;
    v.Comprobante = comprobante;
    // The header is of type T in all the rows, so the differences between them come from
    // v.Comprobante and v.ClavePedido, not from the stored type.
    v.Venta = QString::number(cabecera());
    v.VentaRef = QStringLiteral("null");
    if (dePedido) v.ClavePedido = QString::number(cabecera(QStringLiteral("P")));
    linea(v, kBorrador, "3");
    guarda(v);
    QCOMPARE(existencia(borrador), antes + c("3") * signo);
    QCOMPARE(valor(QStringLiteral("SELECT ultventa FROM articulos WHERE clave = :p0"), {borrador}).toString(),
             ultVenta ? v.Venta : ult0);
    // The line is stored even when no stock moves, as for a quotation.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {v.Venta.toInt()}), 1);
  }

  // A kit of components sold 3 times moves the components, not the kit.
  void juego_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<int>("signo");
    QTest::newRow("sale") << "TICKET" << -1;
    QTest::newRow("return") << "DEVOLUCION" << 1;
    QTest::newRow("quotation") << "COTIZACION" << 0;
  }
  void juego() {
    QFETCH(QString, comprobante);
    QFETCH(int, signo);
    const int kit = articulo(kKit);
    struct Parte {
      int articulo;
      Currency cantidad;
      Currency antes;
    };
    std::vector<Parte> partes;
    // The order of these rows matters: the saved component rows, numbered 1 to 6, are compared
    // with them one by one further down.
    db::TSql j(conn(), QStringLiteral("SELECT articulo, cantidad FROM juegos WHERE clave = :k"));
    for (db::TZQuery& q = j.p(QStringLiteral("k"), kit).Abre(); !q.Eof(); q.Next())
      partes.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsCurrency(), existencia(q.Fields(0).AsInteger())});
    QCOMPARE(int(partes.size()), 6);
    const Currency kit0 = existencia(kit);
    TVenta v;
    v.Comprobante = comprobante;
    v.Venta = QString::number(cabecera());
    TArticuloItem* l = linea(v, kKit, "3");
    // Type 1 is a kit. The check makes sure that the demo article still exercises the component
    // path.
    QCOMPARE(l->Tipo, 1);
    guarda(v);
    QCOMPARE(existencia(kit), kit0);
    // The quantity per kit times 3 kits, in the direction of the document: a component used twice
    // in a kit moves 6 pieces.
    for (const Parte& p : partes) QCOMPARE(existencia(p.articulo), p.antes + p.cantidad * 3 * signo);
    // Component rows follow the kit line only when the components moved.
    db::TSql s(conn(), QStringLiteral("SELECT orden, juego, articulo, cantidad, precio, iva FROM ventasdet WHERE venta = :v "
                                      "AND juego > 0 ORDER BY juego"));
    db::TZQuery& q = s.p(QStringLiteral("v"), v.Venta.toInt()).Abre();
    QCOMPARE(q.RecordCount(), signo ? 6 : 0);
    for (int k = 1; !q.Eof(); ++k, q.Next()) {
      // Component rows share the order number of their kit line, 0 here, and are told apart by
      // juego.
      QCOMPARE(q.Fields(0).AsInteger(), 0);
      QCOMPARE(q.Fields(1).AsInteger(), k);
      QCOMPARE(q.Fields(2).AsInteger(), partes[size_t(k - 1)].articulo);
      QCOMPARE(q.Fields(3).AsCurrency(), partes[size_t(k - 1)].cantidad * 3);
      // Price and taxes stay on the kit line. Amounts here as well would count the kit's money
      // twice when the rows are added up.
      QCOMPARE(q.Fields(4).AsCurrency(), Currency());
      QCOMPARE(q.Fields(5).AsCurrency(), Currency());
    }
  }

  // A service: no stock; on a ticket its profit is the local commission.
  void servicio_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<bool>("comision");
    QTest::newRow("ticket") << "TICKET" << true;
    QTest::newRow("invoice") << "FACTURA" << true;
    QTest::newRow("order") << "PEDIDO" << false;
  }
  void servicio() {
    QFETCH(QString, comprobante);
    QFETCH(bool, comision);
    const int copia = articulo(kCopia);
    // The whole warehouse is compared, so a stock row created for the service would also fail the
    // test.
    const auto antes = existencias();
    TVenta v;
    v.Comprobante = comprobante;
    v.Venta = QString::number(cabecera());
    TArticuloItem* l = linea(v, kCopia, "10");
    // Type 2 is a service.
    QCOMPARE(l->Tipo, 2);
    l->ComisionLocal = c("4.5");
    guarda(v);
    QVERIFY(existencias() == antes);
    // The last sale is recorded although no stock moves, on the order too.
    QCOMPARE(valor(QStringLiteral("SELECT ultventa FROM articulos WHERE clave = :p0"), {copia}).toString(), v.Venta);
    // On the order the commission is ignored and the profit is the usual one: 10.00 for ten copies
    // less their cost.
    QCOMPARE(valor(QStringLiteral("SELECT utilidad FROM ventasdet WHERE venta = :p0"), {v.Venta.toInt()}).value<Currency>(),
             comision ? c("4.5") : c("10") - l->Costo * 10);
  }

  // A sale of an article without a stock row in the warehouse creates the row.
  void sinFilaDeExistencia() {
    const int borrador = articulo(kBorrador);
    // With the row gone, a save that only updated existing rows would lose the movement without an
    // error.
    db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cvearticulo = :a AND cvealmacen = :w"))
        .p(QStringLiteral("a"), borrador)
        .p(QStringLiteral("w"), tienda_)
        .Ejecuta();
    TVenta v;
    v.Comprobante = QStringLiteral("TICKET");
    v.Venta = QString::number(cabecera());
    linea(v, kBorrador, "2");
    guarda(v);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cvearticulo = :p0 AND cvealmacen = :p1"),
                    {borrador, tienda_}),
             1);
    // The new row starts from nothing and takes the sale, so it holds 0 - 2 = -2.
    QCOMPARE(existencia(borrador), c("-2"));
  }

  // A return of 1 of 3 erasers: stock back, the returned line updated, no last sale; a line of
  // quantity 0 is neither stored nor taxed.
  void devolucion() {
    const int borrador = articulo(kBorrador), lapiz = articulo(kLapiz);
    testenv::VentaFixture f;
    // The position in this list becomes the order number of the stored line: erasers 0, pencils 1.
    // The return refers to them by these numbers.
    f.renglones = {{testenv::CodigoDe(conn(), QString::fromUtf8(kBorrador)), c("3")},
                   {testenv::CodigoDe(conn(), QString::fromUtf8(kLapiz)), c("1")}};
    const int original = testenv::EscribeVenta(conn(), f);
    // Round figures on both sold lines make the change in profit exact, and show that the pencil
    // line keeps its 30.
    db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET utilidad = 30, costo = 5 WHERE venta = :v"))
        .p(QStringLiteral("v"), original)
        .Ejecuta();
    const QString ult0 = valor(QStringLiteral("SELECT ultventa FROM articulos WHERE clave = :p0"), {borrador}).toString();
    const Currency borrador0 = existencia(borrador), lapiz0 = existencia(lapiz);

    TVenta v;
    v.Comprobante = QStringLiteral("DEVOLUCION");
    v.Venta = QString::number(cabecera(QStringLiteral("D")));
    v.VentaRef = QString::number(original);
    TArticuloItem* l0 = linea(v, kBorrador, "1", 0, "20");
    // Links the return to the sold line with this order number in the sale named by v.VentaRef.
    l0->OrdenVentaRef = 0;
    l0->Costo = c("5");
    TArticuloItem* l1 = linea(v, kLapiz, "0", 0, "10");
    l1->OrdenVentaRef = 1;
    guarda(v);

    QCOMPARE(existencia(borrador), borrador0 + c("1"));
    QCOMPARE(existencia(lapiz), lapiz0);
    QCOMPARE(valor(QStringLiteral("SELECT ultventa FROM articulos WHERE clave = :p0"), {borrador}).toString(), ult0);
    db::TSql s(conn(), QStringLiteral("SELECT devolucion, utilidad FROM ventasdet WHERE venta = :v ORDER BY orden"));
    db::TZQuery& q = s.p(QStringLiteral("v"), original).Abre();
    QCOMPARE(q.Fields(0).AsCurrency(), c("1"));
    QCOMPARE(q.Fields(1).AsCurrency(), c("15"));  // 30 less the return's 20 - 5
    q.Next();
    QCOMPARE(q.Fields(0).AsCurrency(), Currency());
    QCOMPARE(q.Fields(1).AsCurrency(), c("30"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {v.Venta.toInt()}), 1);
    QCOMPARE(valor(QStringLiteral("SELECT costo FROM ventasdet WHERE venta = :p0"), {v.Venta.toInt()}).value<Currency>(),
             c("5"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdetimpuestos WHERE venta = :p0"), {v.Venta.toInt()}), 1);
    // Order 1 is the line of quantity 0; the single tax row counted above belongs to the erasers.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdetimpuestos WHERE venta = :p0 AND orden = 1"),
                    {v.Venta.toInt()}),
             0);
  }

  // A return line that names no sold line (scanned into the return) carries the article's cost
  // of its base unit, as a sale line does: a box of 12 pencils given back stores the cost of 12
  // pencils, as the 12 pencils it puts back in stock; a line that names its sold line keeps the
  // cost that line was sold with.
  void devolucionSinRenglonVendido() {
    const int lapiz = articulo(kLapiz);
    const int caja = testenv::UnidadDe(conn(), QStringLiteral("CAJA"));
    const Currency lapiz0 = existencia(lapiz);
    TVenta v;
    v.Comprobante = QStringLiteral("DEVOLUCION");
    v.Venta = QString::number(cabecera(QStringLiteral("D")));
    TArticuloItem* l = linea(v, kLapiz, "1", caja, "60");
    // -1 means that the line names no sold line, which is how linea leaves it.
    QCOMPARE(l->OrdenVentaRef, -1);
    const Currency costoPieza = valor(QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = :p0"), {lapiz})
                                    .value<Currency>();
    // With a cost of zero the comparisons with 12 times the cost would pass without proving
    // anything.
    QVERIFY(costoPieza > Currency());
    QCOMPARE(l->Costo, costoPieza);
    v.SubTotal();
    guarda(v);

    QCOMPARE(existencia(lapiz), lapiz0 + c("12"));
    db::TSql s(conn(), QStringLiteral("SELECT costo, utilidad, cantidadequi FROM ventasdet WHERE venta = :v"));
    db::TZQuery& q = s.p(QStringLiteral("v"), v.Venta.toInt()).Abre();
    QCOMPARE(q.Fields(2).AsCurrency(), c("12"));
    QCOMPARE(q.Fields(0).AsCurrency(), costoPieza * 12);
    QCOMPARE(q.Fields(1).AsCurrency(), c("60") - costoPieza * 12);
  }

  // The lines of a layaway are also written to apartadosdet under v.CveApartado, in order and with
  // status A. No layaway header is stored here; 55 is just a key to find the rows by. The second
  // line has a fraction, to show that quantities keep their decimals.
  void apartado() {
    TVenta v;
    v.Comprobante = QStringLiteral("APARTADO");
    v.Venta = QString::number(cabecera(QStringLiteral("R")));
    v.CveApartado = 55;
    linea(v, kBorrador, "2");
    linea(v, kLapiz, "1.5");
    guarda(v);
    QStringList filas;
    db::TSql s(conn(), QStringLiteral("SELECT articulo, cantidad, orden, estatus FROM apartadosdet WHERE apartado = 55 "
                                      "ORDER BY orden"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      filas << QStringLiteral("%1 %2 %3 %4").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsCurrency().toSqlText())
                   .arg(q.Fields(2).AsInteger()).arg(q.Fields(3).AsString());
    QCOMPARE(filas, (QStringList{QStringLiteral("%1 2.0000 0 A").arg(articulo(kBorrador)),
                                 QStringLiteral("%1 1.5000 1 A").arg(articulo(kLapiz))}));
  }

  // The text of a comment goes to ventascoment and the line keeps its key. The apostrophe and the
  // comma must come back unchanged, and a comment made only of blanks counts as none.
  void comentario() {
    TVenta v;
    v.Comprobante = QStringLiteral("TICKET");
    v.Venta = QString::number(cabecera());
    linea(v, kBorrador, "1")->Comentario = QStringLiteral("Envolver para regalo, 'azul'");
    linea(v, kLapiz, "1")->Comentario = QStringLiteral("   ");
    guarda(v);
    // The left join keeps the line that has no comment; an inner join would drop it and the second
    // check would read no row.
    db::TSql s(conn(), QStringLiteral("SELECT m.comentario FROM ventasdet v LEFT JOIN ventascoment m ON m.clave = "
                                      "v.comentario WHERE v.venta = :v ORDER BY v.orden"));
    db::TZQuery& q = s.p(QStringLiteral("v"), v.Venta.toInt()).Abre();
    QCOMPARE(q.Fields(0).AsString(), QStringLiteral("Envolver para regalo, 'azul'"));
    q.Next();
    QVERIFY(q.Fields(0).IsNull());
  }

  // An order saved, then saved again: the second save first gives back exactly what the first
  // took (units of 12, a bulk fraction, the kit's components, nothing for a service), so the
  // stock ends as after one save, and the order keeps one set of lines and tax rows.
  void pedidoGuardadoOtraVez() {
    const int caja = testenv::UnidadDe(conn(), QStringLiteral("CAJA"));
    // A stored cantidad_cnt must not decide what comes back: the first save moved it anyway.
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET cantidad_cnt = 'N' WHERE clave = :a"))
        .p(QStringLiteral("a"), articulo(kBorrador))
        .Ejecuta();
    const auto stock0 = existencias();
    const int pedido = cabecera(QStringLiteral("P"));
    // Builds the same ticket for both saves. Only the order key differs: empty the first time, the
    // stored order's own key the second, which marks it as saved again.
    auto ticket = [&](TVenta& v, const QString& clavePedido) {
      v.Comprobante = QStringLiteral("PEDIDO");
      v.Venta = QString::number(pedido);
      v.ClavePedido = clavePedido;
      linea(v, kLapiz, "2", caja, "60");
      linea(v, kBorrador, "1.5");
      linea(v, kKit, "2");
      linea(v, kCopia, "3");
    };
    TVenta primera;
    ticket(primera, QString());
    guarda(primera);
    const auto stock1 = existencias();
    // Without this check, a first save that moved nothing would let the later comparisons pass.
    QVERIFY(stock1 != stock0);
    const int lineas1 = cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {pedido});
    const int impuestos1 = cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdetimpuestos WHERE venta = :p0"), {pedido});
    // Four sold lines plus one row for each of the kit's six component articles.
    QCOMPARE(lineas1, 4 + 6);

    // Undoes the first save before the second: it puts the stock back and deletes the lines and
    // their tax rows. Skipping it would take the stock twice and leave two sets of lines.
    VentaDetalle::RegresaExistenciaPedido(conn(), QString::number(pedido), tienda_);
    QVERIFY(existencias() == stock0);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {pedido}), 0);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdetimpuestos WHERE venta = :p0"), {pedido}), 0);

    TVenta segunda;
    ticket(segunda, QString::number(pedido));
    guarda(segunda);
    QVERIFY(existencias() == stock1);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {pedido}), lineas1);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdetimpuestos WHERE venta = :p0"), {pedido}), impuestos1);
  }

  // The whole save inside a transaction that is rolled back leaves nothing behind.
  void transaccionDeshecha() {
    const int pedido = cabecera(QStringLiteral("P"));
    {
      TVenta v;
      v.Comprobante = QStringLiteral("PEDIDO");
      v.Venta = QString::number(pedido);
      linea(v, kKit, "1");
      linea(v, kLapiz, "1");
      guarda(v);
    }
    // Taken after the order was saved, so the state to come back to is the one with the order's
    // goods already out.
    const auto stock0 = existencias();
    const int comentarios0 = cuenta(QStringLiteral("SELECT COUNT(*) FROM ventascoment"));
    // Written before the transaction begins, so this header outlives the rollback and only its
    // details must be gone.
    const int venta = cabecera(QStringLiteral("R"));
    {
      // Commit is not called, so leaving the block rolls back all the work done on this connection
      // inside it.
      db::TTransaccion tr(conn());
      VentaDetalle::RegresaExistenciaPedido(conn(), QString::number(pedido), tienda_);
      TVenta v;
      v.Comprobante = QStringLiteral("APARTADO");
      v.Venta = QString::number(venta);
      v.CveApartado = 77;
      linea(v, kKit, "2");
      linea(v, kBorrador, "1")->Comentario = QStringLiteral("nota");
      // Makes the save insert a stock row instead of updating one, so that the rollback has to
      // undo this deletion and the insertion as well.
      db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cvearticulo = :a AND cvealmacen = :w"))
          .p(QStringLiteral("a"), articulo(kBorrador))
          .p(QStringLiteral("w"), tienda_)
          .Ejecuta();
      guarda(v);
      // Shows that the lines were really written inside the transaction, so the zero counted
      // afterwards comes from the rollback.
      QVERIFY(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {venta}) > 0);
    }
    QVERIFY(existencias() == stock0);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {venta}), 0);
    // The order's rows, deleted inside the transaction, are back: two lines and the kit's six
    // component rows.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {pedido}), 2 + 6);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdetimpuestos WHERE venta = :p0"), {venta}), 0);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM apartadosdet WHERE apartado = 77")), 0);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventascoment")), comentarios0);
  }
};

TOLVAR_TEST_MAIN(TestVentaDetalle)
#include "tst_VentaDetalle.moc"
