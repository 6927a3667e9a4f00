// The demo shop that the run command opens: a newcomer must be able to sell at once, so every
// article the catalogue shows has to be found by the sales screen's own look-ups, priced,
// taxed and stocked, and the shop-wide settings must be complete.
#include "support/TestEnv.h"

#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Report.h"
#include "platform/money/Currency.h"

#include <QFileInfo>
#include <QRegularExpression>

using db::TZConnection;
using db::TZQuery;
using money::Currency;

namespace {

// The sales screen's look-ups of a typed code: first as an equivalence code, then as an
// article code with a stock row in the working warehouse.
const char* const kEquivalenciaSql =
    "select e.ARTICULO, e.CANTIDAD_EQUI, e.CODIGO, e.UNIDAD_BASE,\n"
    "e.UNIDAD_EQUI, c.Codigo as cveArticulo, u.nombre as nombreUnidad\n"
    "FROM EQUIVALENCIAS e\n"
    "left join CODIGOS c On (e.articulo = c.articulo)\n"
    "left join unidades u on (u.clave = e.unidad_equi)\n"
    "LEFT JOIN Articulos a on (e.Articulo = a.clave)\n"
    "where e.Codigo = :codigo\n"
    "And a.estatus = 'A'";

// The WHERE clause undoes the LEFT JOINs: an article lacking a unit, a code or a stock row in
// :almacen gives no row at all, just like an inactive one or one of tipo 4. An empty result
// therefore means "cannot be sold here", not only "unknown code".
const char* const kArticuloSql =
    "SELECT a.clave, a.desc_larga, a.tipo,\n"
    "a.desc_auto, ae.cantidad_cnt, a.categoria,\n"
    "a.departamento, a.precio1, a.precio2,\n"
    "a.precio3, a.precio4, a.ult_costo, a.costoprom, ae.existencia,\n"
    "a.Use_SN, o.codigo, u.nombre, u.clave as unidad,\n"
    "a.porcentaje_precio, a.precio_x_porcentaje,\n"
    "a.ClaveSat, a.ClaveObjetoImpuesto\n"
    "FROM almacen_existencia ae\n"
    "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
    "LEFT JOIN codigos o ON (ae.cveArticulo = o.articulo)\n"
    "LEFT JOIN unidades u ON (a.unidade = u.clave)\n"
    "WHERE u.clave = a.unidade\n"
    "AND a.clave = o.articulo\n"
    "AND a.estatus = 'A'\n"
    "AND a.tipo <> 4\n"
    "AND ae.CveAlmacen = :almacen\n"
    "AND o.codigo = :codigo";

// Weights are counted from the right, so one loop serves 13 and 14 digits alike, with no padding.
// A code shorter than 8 characters is refused before any sum is taken.
bool gs1Valid(const QString& code) {
  // The digits test has to come before the sum: digitValue() gives -1 for a letter, which would
  // quietly shift the total instead of refusing the code.
  if (code.size() < 8 || !QRegularExpression(QStringLiteral("^[0-9]+$")).match(code).hasMatch()) return false;
  int sum = 0;
  // From the right: the check digit has weight 1, then 3, 1, 3, ...
  for (int i = 0; i < code.size(); ++i) sum += code.at(code.size() - 1 - i).digitValue() * (i % 2 ? 3 : 1);
  return sum % 10 == 0;
}

// Read encontrado first. When the equivalence is found but its article is not, the unit and
// quantity fields are already filled although the look-up failed.
struct Resuelto {
  bool encontrado = false;
  int articulo = 0;
  QString descripcion;
  // The default -1 matches none of the tipo values the tests expect, so an unfilled result cannot
  // pass for bulk, which is 0.
  int tipo = -1;
  QString unidad;
  int claveUnidad = 0;
  Currency precio;
  // Base units that one sale of the code stands for: 1 for the article's own code, 12 for a box of
  // twelve.
  Currency cantidadBase;
};

// What the sales screen makes of a code at price level 1.
Resuelto resolver(TZConnection& conn, const QString& codigo) {
  Resuelto r;
  QString buscar = codigo;
  bool equivalencia = false;
  TZQuery e(&conn);
  e.SQL.setText(QString::fromUtf8(kEquivalenciaSql));
  e.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
  e.Open();
  // The equivalence is tried first and wins, so a code present in both tables sells as the
  // equivalence. Only the first row is read; an article with several codes would give several
  // rows, all of the same article.
  if (!e.Eof()) {
    equivalencia = true;
    r.claveUnidad = e.FieldByName(QStringLiteral("UNIDAD_EQUI")).AsInteger();
    r.unidad = e.FieldByName(QStringLiteral("nombreUnidad")).AsString().trimmed();
    // The screen's query returns CANTIDAD_EQUI but not cantidad_base, so the number of base units
    // is fetched separately by the same code.
    TZQuery b(&conn);
    b.SQL.setText(QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE codigo = :codigo"));
    b.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
    b.Open();
    r.cantidadBase = b.Fields(0).AsCurrency();
    // The article query knows only codes from the codigos table. The box's code is therefore
    // swapped for a code of its article, while the unit already stored in r still says what was
    // scanned.
    buscar = e.FieldByName(QStringLiteral("cveArticulo")).AsString().trimmed();
  }
  const QString almacen = testenv::scalar(conn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'"));
  TZQuery a(&conn);
  a.SQL.setText(QString::fromUtf8(kArticuloSql));
  a.ParamByName(QStringLiteral("almacen")).setAsInteger(almacen.toInt());
  a.ParamByName(QStringLiteral("codigo")).setAsString(buscar);
  a.Open();
  // This exit is also taken after a matched equivalence, for instance when the article has no
  // stock row in TIENDA.
  if (a.Eof()) return r;
  r.encontrado = true;
  r.articulo = a.FieldByName(QStringLiteral("clave")).AsInteger();
  r.descripcion = a.FieldByName(QStringLiteral("desc_larga")).AsString().trimmed();
  r.tipo = a.FieldByName(QStringLiteral("tipo")).AsInteger();
  // An equivalence is priced by its own row in precios for that article and unit. Without such a
  // row the price falls back to precio1, that of a single base unit; for a box of 12 the cost
  // comparison in codesSellAsTheirArticle then fails unless precio1 is more than twelve times the
  // cost.
  if (equivalencia) {
    TZQuery p(&conn);
    p.SQL.setText(QStringLiteral("select precio from precios where articulo = :a and unidad = :u"));
    p.ParamByName(QStringLiteral("a")).setAsInteger(r.articulo);
    p.ParamByName(QStringLiteral("u")).setAsInteger(r.claveUnidad);
    p.Open();
    r.precio = p.Eof() ? a.FieldByName(QStringLiteral("precio1")).AsCurrency() : p.Fields(0).AsCurrency();
  } else {
    // The article's own code sells one base unit, so unit, price and quantity come straight from
    // the article row and precios is not consulted.
    r.unidad = a.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    r.claveUnidad = a.FieldByName(QStringLiteral("unidad")).AsInteger();
    r.precio = a.FieldByName(QStringLiteral("precio1")).AsCurrency();
    r.cantidadBase = Currency(1);
  }
  return r;
}

}  // namespace

// The tests share one demo folder and one connection, created once before the first test. They
// only run SELECTs against the shop, so they do not depend on each other's order. A slot ending in
// _data supplies the rows with which Qt Test runs the slot of the same name.
class TestDemoData : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Declared after folder_, from which it is made: members are destroyed in reverse order, so the
  // connection goes first even without cleanupTestCase.
  std::unique_ptr<TZConnection> conn_;

  // Returns the main code, the codigos row of tipo 'P'. The description is pasted into the SQL
  // text, so a test row whose description holds an apostrophe would break the statement.
  QString codigoDe(const QString& descripcion) {
    return testenv::scalar(*conn_, QStringLiteral("SELECT c.codigo FROM codigos c JOIN articulos a ON a.clave = c.articulo "
                                                  "WHERE c.tipo = 'P' AND a.desc_larga = '%1'").arg(descripcion));
  }

private Q_SLOTS:
  void initTestCase() {
    // The folder must exist before connect() can be called on it, and every test dereferences
    // conn_ without checking it.
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
  }
  void cleanupTestCase() {
    // Reverse of the set-up order: the connection is let go before the folder it was opened from.
    conn_.reset();
    folder_.reset();
  }

  // Typing or scanning these codes at the sales screen gives the line a cashier expects.
  void codesSellAsTheirArticle_data() {
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<QString>("unidadEquivalencia");  // empty: the article's own code
    // The unit name the resolver must report. For an own code it is the base unit, for an
    // equivalence the larger unit.
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<int>("tipo");
    // Expected cantidadBase. It also chooses the price check: 1 demands exactly precio1, anything
    // greater demands a price between cost and the loose price.
    QTest::addColumn<int>("piezas");
    QTest::newRow("pieza") << "LECHE ENTERA VACA FELIZ 1 L" << "" << "PIEZA" << 3 << 1;
    // Traced: the CAJA equivalence of this milk gives the code, the resolver finds it in
    // equivalencias, reports unit CAJA and 12 base units, and takes the price from precios for
    // that unit.
    QTest::newRow("caja de leche") << "LECHE ENTERA VACA FELIZ 1 L" << "CAJA" << "CAJA" << 3 << 12;
    QTest::newRow("six de cerveza") << "CERVEZA CLARA CERRO ALTO LATA 355 ML" << "PAQUETE" << "PAQUETE" << 3 << 6;
    QTest::newRow("caja de cerveza") << "CERVEZA CLARA CERRO ALTO LATA 355 ML" << "CAJA" << "CAJA" << 3 << 12;
    // The rows from here on cover the other kinds: tipo 0 is sold by kilo or litre, 1 is a kit and
    // 2 is a service without stock, whereas the rows above are tipo 3.
    QTest::newRow("jamon al peso") << "JAMON DE PAVO EL RANCHITO" << "" << "KILO" << 0 << 1;
    QTest::newRow("fruta al peso") << "PLATANO TABASCO" << "" << "KILO" << 0 << 1;
    QTest::newRow("cloro a granel") << "CLORO A GRANEL" << "" << "LITRO" << 0 << 1;
    QTest::newRow("kit") << "DESPENSA BASICA" << "" << "KIT" << 1 << 1;
    QTest::newRow("sin inventario") << "COPIA FOTOSTATICA" << "" << "SERVICIO" << 2 << 1;
  }
  void codesSellAsTheirArticle() {
    QFETCH(QString, descripcion);
    QFETCH(QString, unidadEquivalencia);
    QFETCH(QString, unidad);
    QFETCH(int, tipo);
    QFETCH(int, piezas);
    // The key is read by description, independently of the resolver, so a code attached to the
    // wrong article shows up when r.articulo is compared with it.
    const QString clave = testenv::scalar(*conn_, QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = '%1'").arg(descripcion));
    QVERIFY2(!clave.isEmpty(), qPrintable(descripcion));
    QString codigo = codigoDe(descripcion);
    // For a box or pack the main code is replaced by that of the equivalence with the named unit,
    // so the resolver has to go through its equivalence branch.
    if (!unidadEquivalencia.isEmpty()) {
      codigo = testenv::scalar(*conn_, QStringLiteral("SELECT e.codigo FROM equivalencias e JOIN unidades u ON u.clave = e.unidad_equi "
                                                      "WHERE e.articulo = %1 AND u.nombre = '%2'").arg(clave, unidadEquivalencia));
    }
    QVERIFY(!codigo.isEmpty());
    const Resuelto r = resolver(*conn_, codigo);
    QVERIFY2(r.encontrado, qPrintable(codigo));
    QCOMPARE(r.articulo, clave.toInt());
    QCOMPARE(r.descripcion, descripcion);
    QCOMPARE(r.unidad, unidad);
    QCOMPARE(r.tipo, tipo);
    QCOMPARE(r.cantidadBase, Currency(piezas));
    // A box is cheaper per unit than loose units, and still above cost.
    const Currency precio1 = *Currency::parse(testenv::scalar(*conn_, QStringLiteral("SELECT precio1 FROM articulos WHERE clave = %1").arg(clave)));
    const Currency costo = *Currency::parse(testenv::scalar(*conn_, QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = %1").arg(clave)));
    if (piezas > 1) {
      // Both limits are strict. With a cost of 10 and a precio1 of 15, a box of 12 must cost more
      // than 120 and less than 180.
      QVERIFY(r.precio < precio1 * int64_t(piezas));
      QVERIFY(r.precio > costo * int64_t(piezas));
    } else {
      QCOMPARE(r.precio, precio1);
    }
    // The line gets its tax list.
    QVERIFY(testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave)).toInt() > 0);
  }

  // Every active article: one main code the sales screen resolves to it, a price row of its
  // base unit equal to precio1, a stock row in TIENDA, price levels above cost.
  void everyActiveArticleIsReadyToSell() {
    TZQuery q(conn_.get());
    // Codes, prices and stock are fetched by subqueries rather than joins, so an article missing
    // one of them stays in the result with a count of 0 or a null and gets reported. With inner
    // joins it would simply disappear.
    q.SQL.setText(QStringLiteral(
        "SELECT a.clave, a.desc_larga, a.tipo, a.unidade, a.precio1, a.precio2, a.precio3, a.precio4, a.ult_costo, "
        "(SELECT COUNT(*) FROM codigos c WHERE c.articulo = a.clave AND c.tipo = 'P') AS principales, "
        "(SELECT MIN(c.codigo) FROM codigos c WHERE c.articulo = a.clave AND c.tipo = 'P') AS codigo, "
        "(SELECT MIN(p.precio) FROM precios p WHERE p.articulo = a.clave AND p.unidad = a.unidade) AS precio_base, "
        "(SELECT COUNT(*) FROM almacen_existencia ae JOIN almacenes w ON w.clave = ae.cvealmacen "
        "  WHERE ae.cvearticulo = a.clave AND w.nombre = 'TIENDA') AS existencias, "
        "(SELECT MIN(ae.cantidad_cnt) FROM almacen_existencia ae WHERE ae.cvearticulo = a.clave) AS controla "
        "FROM articulos a WHERE a.estatus = 'A' AND a.tipo <> 4"));
    q.Open();
    // Without this an empty catalogue would pass, because the loop below would have nothing to
    // check.
    QVERIFY(!q.IsEmpty());
    // Failures are collected and shown together at the end, so one run names every faulty article
    // instead of stopping at the first.
    QStringList fallas;
    for (; !q.Eof(); q.Next()) {
      const QString nombre = q.FieldByName(QStringLiteral("desc_larga")).AsString();
      const Currency precio1 = q.FieldByName(QStringLiteral("precio1")).AsCurrency();
      const Currency costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
      const int tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
      // The count is needed beside the code itself: MIN(c.codigo) picks one of several main codes,
      // which could resolve perfectly well and hide the extra ones.
      if (q.FieldByName(QStringLiteral("principales")).AsInteger() != 1) fallas << nombre + QStringLiteral(": main codes");
      if (q.FieldByName(QStringLiteral("existencias")).AsInteger() != 1) fallas << nombre + QStringLiteral(": stock row");
      // MIN over no rows is null, so a missing price row is caught by IsNull before the amounts
      // are compared.
      if (q.FieldByName(QStringLiteral("precio_base")).IsNull() || q.FieldByName(QStringLiteral("precio_base")).AsCurrency() != precio1)
        fallas << nombre + QStringLiteral(": price row of the base unit");
      // The cost must be positive, otherwise the comparisons with it would prove nothing. A price
      // equal to the cost passes: at a cost of 10, a level of 10 is accepted and 9.99 is reported.
      if (costo <= Currency() || precio1 < costo) fallas << nombre + QStringLiteral(": precio1 against cost");
      for (const char* nivel : {"precio2", "precio3", "precio4"})
        if (q.FieldByName(QLatin1String(nivel)).AsCurrency() < costo) fallas << nombre + QStringLiteral(": ") + QLatin1String(nivel);
      // Stock is controlled exactly for bulk and normal articles.
      const bool controla = q.FieldByName(QStringLiteral("controla")).AsString() == QLatin1String("S");
      // The comparison works both ways: a kit or service marked 'S' fails just as a normal article
      // without it does. The value is the minimum over all warehouses, so a single 'N' outweighs
      // any 'S'.
      if (controla != (tipo == 0 || tipo == 3)) fallas << nombre + QStringLiteral(": cantidad_cnt");
      // Runs the whole look-up, equivalences first. A main code that is also another article's
      // equivalence would come back with the other article's key and be reported here.
      const Resuelto r = resolver(*conn_, q.FieldByName(QStringLiteral("codigo")).AsString());
      if (!r.encontrado || r.articulo != q.FieldByName(QStringLiteral("clave")).AsInteger())
        fallas << nombre + QStringLiteral(": not found by its code");
    }
    QVERIFY2(fallas.isEmpty(), qPrintable(fallas.join(QLatin1Char('\n'))));
  }

  // The tax list of an article agrees with its IVA and IEPS percentages, which alone drive the
  // price formulas; each tax row carries its SAT key and the rate as the fraction text.
  void taxListsMatchTheRates() {
    TZQuery t(conn_.get());
    t.SQL.setText(QStringLiteral("SELECT nombre, impuesto, valortasaocuota, clavesat, tipofactor FROM impuestos"));
    t.Open();
    QVERIFY(!t.IsEmpty());
    for (; !t.Eof(); t.Next()) {
      const Currency tasa = t.FieldByName(QStringLiteral("impuesto")).AsCurrency();
      const QString sat = t.FieldByName(QStringLiteral("clavesat")).AsString();
      QVERIFY2(sat == QLatin1String("002") || sat == QLatin1String("003"), qPrintable(sat));
      // The percentage and the text must agree to six decimals: 16 requires "0.160000" and 8
      // requires "0.080000".
      QCOMPARE(t.FieldByName(QStringLiteral("valortasaocuota")).AsString(), QString::number(tasa.toDouble() / 100.0, 'f', 6));
      QCOMPARE(t.FieldByName(QStringLiteral("tipofactor")).AsString(), QStringLiteral("Tasa"));
    }

    TZQuery q(conn_.get());
    // IVA is recognised by clavesat '002' and IEPS by '003'. Only the IEPS sum has COALESCE,
    // because an article may have no IEPS row and then counts as 0, whereas a missing IVA row is
    // an error.
    q.SQL.setText(QStringLiteral(
        "SELECT a.desc_larga, a.iva, a.ieps, "
        "(SELECT SUM(i.impuesto) FROM articulosimpuestos ai JOIN impuestos i ON i.clave = ai.impuesto "
        "  WHERE ai.articulo = a.clave AND i.clavesat = '002') AS iva_lista, "
        "(SELECT COUNT(*) FROM articulosimpuestos ai JOIN impuestos i ON i.clave = ai.impuesto "
        "  WHERE ai.articulo = a.clave AND i.clavesat = '002') AS filas_iva, "
        "(SELECT COALESCE(SUM(i.impuesto), 0) FROM articulosimpuestos ai JOIN impuestos i ON i.clave = ai.impuesto "
        "  WHERE ai.articulo = a.clave AND i.clavesat = '003') AS ieps_lista "
        "FROM articulos a WHERE a.estatus = 'A'"));
    q.Open();
    QStringList fallas;
    bool conIeps = false;
    for (; !q.Eof(); q.Next()) {
      const QString nombre = q.FieldByName(QStringLiteral("desc_larga")).AsString();
      // The row count is checked before the sum, since two IVA rows of 8 would add up to a
      // correct-looking 16. A zero rate needs its row too; having none is not the same as 0.
      if (q.FieldByName(QStringLiteral("filas_iva")).AsInteger() != 1) fallas << nombre + QStringLiteral(": one IVA row");
      else if (q.FieldByName(QStringLiteral("iva_lista")).AsCurrency() != q.FieldByName(QStringLiteral("iva")).AsCurrency())
        fallas << nombre + QStringLiteral(": IVA");
      // IEPS is compared by its sum alone, so no row at all agrees with a percentage of 0.
      if (q.FieldByName(QStringLiteral("ieps_lista")).AsCurrency() != q.FieldByName(QStringLiteral("ieps")).AsCurrency())
        fallas << nombre + QStringLiteral(": IEPS");
      conIeps = conIeps || !q.FieldByName(QStringLiteral("ieps")).AsCurrency().isZero();
    }
    QVERIFY2(fallas.isEmpty(), qPrintable(fallas.join(QLatin1Char('\n'))));
    // At least one article must carry IEPS, or the comparison above would only ever have matched 0
    // with 0.
    QVERIFY(conIeps);
  }

  // Barcodes scan: EAN-13 of Mexico (750) and GTIN-14 of boxes with valid check digits, and
  // no code is used twice among articles and equivalences.
  void codesAreValidAndUnique() {
    TZQuery q(conn_.get());
    // UNION ALL is essential: a plain UNION would merge equal rows, and a code repeated within one
    // table would never be seen twice.
    q.SQL.setText(QStringLiteral("SELECT codigo, 'A' FROM codigos UNION ALL SELECT codigo, 'E' FROM equivalencias"));
    q.Open();
    QSet<QString> vistos;
    QStringList fallas;
    bool hayEan = false, hayCaja = false;
    for (; !q.Eof(); q.Next()) {
      const QString codigo = q.Fields(0).AsString();
      const bool equivalencia = q.Fields(1).AsString() == QLatin1String("E");
      // The look-up precedes the insert; the other way round, every code would count as repeated.
      if (vistos.contains(codigo)) fallas << codigo + QStringLiteral(": repeated");
      vistos.insert(codigo);
      // Length is tested before origin, so an equivalence may also carry a 13-digit code. Any
      // other equivalence must have 14 digits, and any other article code exactly 4, with no check
      // digit.
      if (codigo.size() == 13) {
        hayEan = true;
        if (!codigo.startsWith(QLatin1String("750")) || !gs1Valid(codigo)) fallas << codigo + QStringLiteral(": EAN-13");
      } else if (equivalencia) {
        hayCaja = true;
        if (codigo.size() != 14 || !gs1Valid(codigo)) fallas << codigo + QStringLiteral(": GTIN-14");
      } else if (!QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(codigo).hasMatch()) {
        fallas << codigo + QStringLiteral(": short code");
      }
    }
    QVERIFY2(fallas.isEmpty(), qPrintable(fallas.join(QLatin1Char('\n'))));
    // Both kinds must occur, so the check-digit rules have really been applied to something.
    QVERIFY(hayEan && hayCaja);
    // The checker itself: a known good EAN-13 and the same with a wrong last digit.
    QVERIFY(gs1Valid(QStringLiteral("7501031311309")));
    // Weighted from the right, the good code gives 9+0+3+3+1+9+1+9+0+3+0+15+7 = 60, a multiple of
    // 10. With 8 as last digit the sum is 59.
    QVERIFY(!gs1Valid(QStringLiteral("7501031311308")));
  }

  // Kits are made of ordinary articles at their current prices, and cost less than the parts.
  void kitsAreMadeOfSellableArticles() {
    TZQuery q(conn_.get());
    // One row per part: juegos.clave is the kit and juegos.articulo the part. The inner joins drop
    // a kit that has no parts, which is why such kits are counted separately at the end.
    q.SQL.setText(QStringLiteral(
        "SELECT k.clave, k.desc_larga, k.precio1, j.cantidad, j.precio, c.tipo AS tipo_parte, "
        "(SELECT p.precio FROM precios p WHERE p.articulo = c.clave AND p.unidad = c.unidade) AS precio_parte "
        "FROM articulos k JOIN juegos j ON j.clave = k.clave JOIN articulos c ON c.clave = j.articulo "
        "WHERE k.tipo = 1 ORDER BY k.clave"));
    q.Open();
    QVERIFY(!q.IsEmpty());
    QHash<int, Currency> suma;
    QHash<int, Currency> precioKit;
    for (; !q.Eof(); q.Next()) {
      const QString kit = q.FieldByName(QStringLiteral("desc_larga")).AsString();
      // A kit may not contain another kit, so adding up the parts never needs a second level.
      QVERIFY2(q.FieldByName(QStringLiteral("tipo_parte")).AsInteger() != 1, qPrintable(kit));
      // juegos keeps its own copy of each part's price. It must equal the current price of the
      // part's base unit, so changing one in the demo data means changing the other.
      QCOMPARE(q.FieldByName(QStringLiteral("precio")).AsCurrency(), q.FieldByName(QStringLiteral("precio_parte")).AsCurrency());
      const int clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
      // operator[] starts a new kit at zero. Two parts at 10 and one at 15 add up to 35, and the
      // kit's precio1 must then be below 35; exactly 35 fails.
      suma[clave] += q.FieldByName(QStringLiteral("precio")).AsCurrency() * q.FieldByName(QStringLiteral("cantidad")).AsCurrency();
      precioKit[clave] = q.FieldByName(QStringLiteral("precio1")).AsCurrency();
    }
    for (auto it = suma.cbegin(); it != suma.cend(); ++it) QVERIFY(precioKit.value(it.key()) < it.value());
    // Every kit has parts.
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM articulos a WHERE a.tipo = 1 "
                                                    "AND NOT EXISTS (SELECT 1 FROM juegos j WHERE j.clave = a.clave)")),
             QStringLiteral("0"));
  }

  // The SAT keys chosen for articles, the company and customers exist in the SAT catalogue.
  void satKeysExistInTheCatalogue() {
    // The SAT catalogue is a database file of its own, so it needs a second connection. It is
    // declared before the query that uses it and therefore outlives it.
    auto sat = folder_->connect(QStringLiteral("DBSat/CatalogoSat.fdb"));
    TZQuery existe(sat.get());
    // One query object is reused for each look-up. The table name is pasted into the text because
    // SQL cannot bind it as a parameter; the key itself is bound.
    const auto buscar = [&](const QString& tabla, const QString& id) {
      existe.SQL.setText(QStringLiteral("SELECT 1 FROM %1 WHERE id = :id").arg(tabla));
      existe.ParamByName(QStringLiteral("id")).setAsString(id);
      existe.Open();
      return !existe.Eof();
    };
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT DISTINCT clavesat FROM articulos"));
    q.Open();
    QVERIFY(!q.IsEmpty());
    for (; !q.Eof(); q.Next()) QVERIFY2(buscar(QStringLiteral("C_CLAVEPRODSERV"), q.Fields(0).AsString()), qPrintable(q.Fields(0).AsString()));
    QVERIFY(buscar(QStringLiteral("C_REGIMENFISCAL"), testenv::scalar(*conn_, QStringLiteral("SELECT claveregimenfiscal FROM empresa"))));
    QVERIFY(buscar(QStringLiteral("C_USOCFDI"), testenv::scalar(*conn_, QStringLiteral("SELECT usocfdikeydef FROM empresa"))));
    QVERIFY(buscar(QStringLiteral("C_PAIS"), testenv::scalar(*conn_, QStringLiteral("SELECT clavepaissat FROM empresa"))));
    // Customers without a tax regime are left out. One that has a regime must also have a valid
    // claveusocfdi.
    q.SQL.setText(QStringLiteral("SELECT claveregimenfiscal, claveusocfdi FROM clientes WHERE claveregimenfiscal IS NOT NULL"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      QVERIFY(buscar(QStringLiteral("C_REGIMENFISCAL"), q.Fields(0).AsString()));
      QVERIFY(buscar(QStringLiteral("C_USOCFDI"), q.Fields(1).AsString()));
    }
  }

  // The sales screen reads the whole config row; a null would leave a setting undefined.
  void shopSettingsAreComplete() {
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT * FROM config"));
    q.Open();
    QVERIFY(!q.IsEmpty());
    // Walking the columns of SELECT * means that a column added to config later is checked without
    // touching this test. On failure the message is the column's name.
    for (int i = 0; i < q.FieldCount(); ++i) QVERIFY2(!q.Fields(i).IsNull(), qPrintable(q.Fields(i).FieldName()));
    // The default payment kinds exist for their side.
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT t.aplica FROM config c JOIN tipopago t ON t.clave = c.pagodef")).contains(QLatin1Char('V')), true);
    // aplica may hold several letters, hence contains() and not equality: the default for
    // purchases must include 'C', as the one for sales must include 'V'.
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT t.aplica FROM config c JOIN tipopago t ON t.clave = c.pagocompras")).contains(QLatin1Char('C')), true);
    QVERIFY(*Currency::parse(testenv::scalar(*conn_, QStringLiteral("SELECT montominimo FROM tipopago WHERE modo = 'DOLARES'"))) > Currency(1));

    // One company row with a company RFC of the legal shape, copied into the counter customer.
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM empresa")), QStringLiteral("1"));
    // Three letters, six digits and three more characters make the 12 of a company. The
    // four-letter form of a natural person is refused here but allowed for customers.
    const QRegularExpression moral(QStringLiteral("^[A-Z&Ñ]{3}[0-9]{6}[A-Z0-9]{3}$"));
    QVERIFY(moral.match(testenv::scalar(*conn_, QStringLiteral("SELECT rfc FROM empresa"))).hasMatch());
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT cpemp FROM clientes WHERE nombre = 'VENTA AL PUBLICO EN GENERAL'")),
             testenv::scalar(*conn_, QStringLiteral("SELECT cp FROM empresa")));
  }

  // Customers the cashier can sell to on credit: names and RFCs of the right shape, a limit,
  // and price levels that exist.
  void customersCanBuyOnCredit() {
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT nombre, rfc, limitecredito, precio FROM clientes WHERE nombre <> 'VENTA AL PUBLICO EN GENERAL'"));
    q.Open();
    QVERIFY(!q.IsEmpty());
    // The question mark after the group makes the RFC optional: an empty one passes, a partial one
    // does not. Three or four leading letters admit companies and persons.
    const QRegularExpression rfc(QStringLiteral("^([A-Z&Ñ]{3,4}[0-9]{6}[A-Z0-9]{3})?$"));
    for (; !q.Eof(); q.Next()) {
      const QString nombre = q.FieldByName(QStringLiteral("nombre")).AsString();
      // Comparing the name with its own upper-case form rejects any lower-case letter, accented
      // ones included.
      QCOMPARE(nombre, nombre.toUpper());
      QVERIFY2(rfc.match(q.FieldByName(QStringLiteral("rfc")).AsString()).hasMatch(), qPrintable(nombre));
      QVERIFY(q.FieldByName(QStringLiteral("limitecredito")).AsCurrency() > Currency());
      const int precio = q.FieldByName(QStringLiteral("precio")).AsInteger();
      // The level selects one of the four prices precio1 to precio4, so 0 or 5 would point to no
      // price.
      QVERIFY(precio >= 1 && precio <= 4);
    }
  }

  // Bulk articles are weighed or measured: their base unit is a bulk unit, and the kilo is
  // read from the scale.
  void bulkArticlesUseBulkUnits() {
    // This covers every article that has a unit, not only bulk ones: a kit needs a unit of the kit
    // kind and a service one of the service kind.
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM articulos a JOIN unidades u ON u.clave = a.unidade "
                                                    "WHERE a.tipo <> u.tipo")),
             QStringLiteral("0"));
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT b.use FROM usebascula b JOIN unidades u ON u.clave = b.unidad "
                                                    "WHERE u.nombre = 'KILO'")),
             QStringLiteral("1"));
    // At least one bulk article must have a fractional stock. 2.5 differs from its integer cast
    // whichever way that rounds, while 4.000 equals it and does not count.
    QVERIFY(testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM almacen_existencia "
                                                   "WHERE tipo = 0 AND existencia <> CAST(existencia AS INTEGER)")).toInt() > 0);
  }

  // Every printout finds its template through config.ini: the key names a shipped file that
  // the engine reads. The test templates' demo shop prints nothing, tickets nor notes (the
  // folder of tolvar-mkfolder --demo prints to "PDF": app/tst_demoImprimePdf).
  void printSettingsNameShippedTemplates_data() {
    QTest::addColumn<QString>("llave");
    // Each key serves both as the name of the test row and as its value, so a failure names the
    // printout concerned.
    for (const char* k : {"TicketVenta", "Nota", "Cotizacion", "Devolucion", "Apartado", "NumerosSerie",
                          "RecargaTelefonica", "Corte", "TicketCompra", "Deposito", "EtiquetaPrecio", "EtiquetaPrecios",
                          "EtiquetaCodigos", "XCobrarAbono", "AbonoApartado", "Pagare", "NotaCredito", "Transferencias",
                          "OrdenServicio", "InvValorTotalCodigo"})
      QTest::newRow(k) << QString::fromLatin1(k);
  }
  void printSettingsNameShippedTemplates() {
    QFETCH(QString, llave);
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    const QString archivo = ini.ReadString(QStringLiteral("Reportes"), llave, QString());
    // The file must be named after its key, as TicketVenta and TicketVenta.fr3. A missing key
    // reads as an empty string and fails here.
    QCOMPARE(archivo, llave + QStringLiteral(".fr3"));
    // The folder and the file name are joined without a separator, so DirReportes has to end with
    // one.
    const QString ruta = folder_->file(ini.ReadString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString()) + archivo);
    QVERIFY2(QFileInfo::exists(ruta), qPrintable(ruta));
    report::TfrxReport rpt;
    // Existence is not enough; the report engine must also be able to load the template, and the
    // next check needs it loaded.
    QVERIFY(rpt.LoadFromFile(ruta));
    QCOMPARE(rpt.Template()->Databases.size(), size_t(1));
    // The fallback is 0, unlike the expected 1, so a key missing from the file cannot pass as a
    // correct setting.
    QCOMPARE(ini.ReadInteger(QStringLiteral("Reportes"), QStringLiteral("CopiasTicket"), 0), 1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Reportes"), QStringLiteral("CopiasRecarga"), 0), 1);
    QCOMPARE(ini.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString()), QStringLiteral("tpPrnNone"));
    QCOMPARE(ini.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinterNotas"), QString()), QStringLiteral("tpPrnNone"));
  }
};

// The .moc include below has to stay after the class: a Q_OBJECT class defined in a .cpp file gets
// its meta-object code from there.
TOLVAR_TEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
