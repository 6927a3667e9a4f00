// The rows of the article picker: the item copy and the owning list's rules.
#include "support/TestEnv.h"

#include "catalogue/ArticuloBusqTypes.h"


using ArticuloBusqTypes::EArticulosError;
using ArticuloBusqTypes::TArticuloItem;
using ArticuloBusqTypes::TArticulosManager;
using money::Currency;

namespace {
// Appends one row through Add and fills in only its key and code. The manager keeps ownership: the
// pointer returned here lets a case pass the row to Remove or SetFocusedItem, and is never deleted
// by the caller.
TArticuloItem* agrega(TArticulosManager& m, int clave, const QString& codigo) {
  TArticuloItem* item = m.Add();
  item->SetClave(clave);
  item->SetCodigo(codigo);
  return item;
}

// Turns the outcome of a call into text, so one QCOMPARE checks both that it threw and what it
// said. When nothing is thrown the result is a null QString, which cannot match an expected
// message. Exceptions of other types are not caught here.
QString error(const std::function<void()>& f) {
  try {
    f();
  } catch (const EArticulosError& e) {
    return e.message();
  }
  return QString();
}
} // namespace

// Each slot builds its own items and lists, so no case depends on another or on their order. A
// slot with a partner ending in _data runs once for each row of that partner, and the QFETCH names
// and types must match the columns declared there.
class TestArticuloBusqTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The values are all different within each type, so a copy that crossed two fields, such as
  // CveCategoria 3 and CveDepartamento 4, would fail. A field added to the item needs a setter
  // call above Assign and a comparison below it, or its copy goes unchecked.
  void assignCopiesEveryField() {
    TArticuloItem a;
    a.SetClave(12);
    a.SetCveCategoria(3);
    a.SetDescCorta(QStringLiteral("CORTA"));
    a.SetCveDepartamento(4);
    a.SetIVA(Currency(16));
    a.SetCodigo(QStringLiteral("750"));
    a.SetPrecio(*Currency::parse(QStringLiteral("12.5")));
    a.SetCategoria(QStringLiteral("CAT"));
    a.SetDepartamento(QStringLiteral("DEP"));
    a.SetDescLarga(QStringLiteral("LARGA"));
    a.SetExistencia(*Currency::parse(QStringLiteral("3.25")));
    a.SetTipo(1);
    a.SetUbicacion(5);
    a.SetNombreUbicacion(QStringLiteral("PASILLO"));
    a.SetColor(QStringLiteral("ROJO"));
    a.SetModelo(QStringLiteral("M1"));
    a.SetCatalogo(QStringLiteral("C1"));
    a.SetMarca(QStringLiteral("MARCA"));
    a.SetTalla(QStringLiteral("CHICA"));
    a.SetTag(9);
    TArticuloItem b;
    b.Assign(a);
    QCOMPARE(b.Clave(), 12);
    QCOMPARE(b.CveCategoria(), 3);
    QCOMPARE(b.DescCorta(), QStringLiteral("CORTA"));
    QCOMPARE(b.CveDepartamento(), 4);
    QCOMPARE(b.IVA(), Currency(16));
    QCOMPARE(b.Codigo(), QStringLiteral("750"));
    QCOMPARE(b.Precio(), *Currency::parse(QStringLiteral("12.5")));
    QCOMPARE(b.Categoria(), QStringLiteral("CAT"));
    QCOMPARE(b.Departamento(), QStringLiteral("DEP"));
    QCOMPARE(b.DescLarga(), QStringLiteral("LARGA"));
    QCOMPARE(b.Existencia(), *Currency::parse(QStringLiteral("3.25")));
    QCOMPARE(b.Tipo(), 1);
    QCOMPARE(b.Ubicacion(), 5);
    QCOMPARE(b.NombreUbicacion(), QStringLiteral("PASILLO"));
    QCOMPARE(b.Color(), QStringLiteral("ROJO"));
    QCOMPARE(b.Modelo(), QStringLiteral("M1"));
    QCOMPARE(b.Catalogo(), QStringLiteral("C1"));
    QCOMPARE(b.Marca(), QStringLiteral("MARCA"));
    QCOMPARE(b.Talla(), QStringLiteral("CHICA"));
    QCOMPARE(b.Tag(), 9);
    // A null source is accepted and changes nothing: the key stays 12 instead of being reset.
    b.Assign(nullptr);
    QCOMPARE(b.Clave(), 12);
  }

  void badIndexes_data() {
    QTest::addColumn<int>("indice");
    // With the two rows that the case adds, -1 lies just before the first valid index and 2 just
    // past the last one, so both ends of the range 0 to 1 are covered.
    QTest::newRow("negative") << -1;
    QTest::newRow("count") << 2;
  }
  void badIndexes() {
    QFETCH(int, indice);
    TArticulosManager m;
    agrega(m, 1, QStringLiteral("A"));
    agrega(m, 2, QStringLiteral("B"));
    QCOMPARE(error([&] { m.Delete(indice); }), QStringLiteral("El Indice es incorrecto"));
    QCOMPARE(error([&] { m.Items(indice); }), QStringLiteral("El Indice es incorrecto"));
    // Neither refused call may have dropped a row before throwing.
    QCOMPARE(m.Count(), 2);
  }

  // The row does exist, but in another list. Remove has to look for it among its own rows and
  // throw when it is missing; freeing it regardless would leave otra holding a dead pointer.
  void removeOfAForeignItem() {
    TArticulosManager m, otra;
    agrega(m, 1, QStringLiteral("A"));
    TArticuloItem* ajeno = agrega(otra, 2, QStringLiteral("B"));
    QCOMPARE(error([&] { m.Remove(ajeno); }), QStringLiteral("No se encontró el elemento"));
    QCOMPARE(otra.Count(), 1);
  }

  // Keys 1, 2, 3, 4 become 1, 3, 4 after Remove(b) and 3, 4 after Delete(0). The second call uses
  // the positions left by the first, and b is not touched again once the owning list has removed
  // it.
  void removeAndDeleteKeepTheOthersInOrder() {
    TArticulosManager m;
    agrega(m, 1, QStringLiteral("A"));
    TArticuloItem* b = agrega(m, 2, QStringLiteral("B"));
    agrega(m, 3, QStringLiteral("C"));
    agrega(m, 4, QStringLiteral("D"));
    m.Remove(b);
    m.Delete(0);
    QCOMPARE(m.Count(), 2);
    QCOMPARE(m.Items(0)->Clave(), 3);
    QCOMPARE(m.Items(1)->Clave(), 4);
    QCOMPARE(m.IndexOf(m.Items(1)), 1);
    // Looking up null is no error: IndexOf answers -1, whereas Remove throws for a row it cannot
    // find.
    QCOMPARE(m.IndexOf(nullptr), -1);
  }

  // The focused item is a plain pointer to a row that the list owns, so both Delete and Clear must
  // reset it or it would outlive its row.
  void deletingTheFocusedItemForgetsIt() {
    TArticulosManager m;
    agrega(m, 1, QStringLiteral("A"));
    m.SetFocusedItem(agrega(m, 2, QStringLiteral("B")));
    m.Delete(1);
    QVERIFY(m.FocusedItem() == nullptr);
    // The first Delete already cleared the focus, so the surviving row is focused again to give
    // Clear something to forget.
    m.SetFocusedItem(m.Items(0));
    m.Clear();
    QVERIFY(m.FocusedItem() == nullptr);
    QCOMPARE(m.Count(), 0);
  }

  // Assign adds to what is there and does not replace it: Z stays at 0 and the copies of A and B
  // land at 1 and 2. The copies must be separate objects, because each list owns its rows.
  void assignAppendsCopies() {
    TArticulosManager origen, destino;
    agrega(origen, 1, QStringLiteral("A"));
    agrega(origen, 2, QStringLiteral("B"));
    agrega(destino, 9, QStringLiteral("Z"));
    destino.Assign(origen);
    QCOMPARE(destino.Count(), 3);
    QCOMPARE(destino.Items(1)->Codigo(), QStringLiteral("A"));
    QVERIFY(destino.Items(1) != origen.Items(0));
    // Assigning a list to itself must leave it alone. Appending its own rows would double the
    // three to six.
    destino.Assign(destino);
    QCOMPARE(destino.Count(), 3);
  }

  void condicionesBusqueda_data() {
    QTest::addColumn<ArticuloBusqTypes::TCriteriosBusqueda>("criterios");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QVariantMap>("valores");
    const QString porCodigo = QStringLiteral("AND a.clave IN (SELECT articulo FROM codigos WHERE codigo STARTING :codigo)");
    const QString porProveedor = QStringLiteral(
        "AND a.clave IN (SELECT ap.articulo FROM articulo_proveedores ap WHERE ap.proveedor = :proveedor)");
    // This one variable serves every row, so each later row starts with c = {}; otherwise criteria
    // of the row before would leak into its statement.
    ArticuloBusqTypes::TCriteriosBusqueda c;
    QTest::newRow("nothing") << c << QStringList() << QVariantMap();

    c = {};
    c.Codigo = QStringLiteral("75010");
    c.Categoria = QStringLiteral("ABARROTES");
    c.Departamento = QStringLiteral("TIENDA");
    c.Proveedor = 7;
    // This flag adds a condition but no value, which is why seven fragments go with only six bound
    // values.
    c.ConEquivalencias = true;
    // Each word gets its own numbered placeholder, and the percent signs go into the value: ACEITE
    // is bound to :desc0 as %ACEITE%.
    c.Palabras = QStringList{QStringLiteral("ACEITE"), QStringLiteral("1L")};
    QTest::newRow("every criterion by name")
        << c
        << QStringList{porCodigo,
                       QStringLiteral("AND a.categoria IN (SELECT clave FROM categorias WHERE nombre = :categoria AND "
                                      "tipo = 'A')"),
                       QStringLiteral("AND a.departamento IN (SELECT clave FROM departamentos WHERE nombre = "
                                      ":departamento)"),
                       porProveedor,
                       QStringLiteral("AND a.clave IN (SELECT DISTINCT articulo FROM equivalencias)"),
                       QStringLiteral("AND a.desc_larga LIKE CAST(:desc0 AS VARCHAR(102))"),
                       QStringLiteral("AND a.desc_larga LIKE CAST(:desc1 AS VARCHAR(102))")}
        << QVariantMap{{QStringLiteral("codigo"), QStringLiteral("75010")},
                       {QStringLiteral("categoria"), QStringLiteral("ABARROTES")},
                       {QStringLiteral("departamento"), QStringLiteral("TIENDA")},
                       {QStringLiteral("proveedor"), 7},
                       {QStringLiteral("desc0"), QStringLiteral("%ACEITE%")},
                       {QStringLiteral("desc1"), QStringLiteral("%1L%")}};

    c = {};
    c.CveCategoria = 3;
    // Zero is a real department key here and still produces a condition, so "not set" has to be
    // told apart from 0. Searching by key uses the same placeholder as searching by name, but
    // compares the column directly.
    c.CveDepartamento = 0;
    QTest::newRow("category and department by key")
        << c
        << QStringList{QStringLiteral("AND a.categoria = :categoria"), QStringLiteral("AND a.departamento = :departamento")}
        << QVariantMap{{QStringLiteral("categoria"), 3}, {QStringLiteral("departamento"), 0}};

    c = {};
    // Assigning the code is what switches the condition on, whatever its text; in the first row,
    // where it is left untouched, no condition appears.
    c.Codigo = QString();
    QTest::newRow("an empty code still asks for a code") << c << QStringList{porCodigo}
                                                         << QVariantMap{{QStringLiteral("codigo"), QString()}};

    // Quotes, percent signs and the like stay in the values, never in the statement.
    c = {};
    c.Palabras = QStringList{QStringLiteral("O'HARA 50%")};
    c.Categoria = QStringLiteral("A' OR 1=1");
    QTest::newRow("typed text is only bound")
        << c
        << QStringList{QStringLiteral("AND a.categoria IN (SELECT clave FROM categorias WHERE nombre = :categoria AND "
                                      "tipo = 'A')"),
                       QStringLiteral("AND a.desc_larga LIKE CAST(:desc0 AS VARCHAR(102))")}
        << QVariantMap{{QStringLiteral("categoria"), QStringLiteral("A' OR 1=1")},
                       {QStringLiteral("desc0"), QStringLiteral("%O'HARA 50%%")}};
  }
  void condicionesBusqueda() {
    QFETCH(ArticuloBusqTypes::TCriteriosBusqueda, criterios);
    QFETCH(QStringList, sql);
    QFETCH(QVariantMap, valores);
    const ArticuloBusqTypes::TCondicionesBusqueda c = ArticuloBusqTypes::CondicionesBusqueda(criterios);
    // The fragments are compared as a list, so their order is part of the result.
    QCOMPARE(c.Sql, sql);
    // Comparing the keys first catches a value that is missing or left over; the loop alone would
    // overlook extra ones, since it only walks the expected map.
    QCOMPARE(c.Valores.keys(), valores.keys());
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) QCOMPARE(c.Valores.value(it.key()), it.value());
  }
};

TOLVAR_TEST_MAIN(TestArticuloBusqTypes)
#include "tst_ArticuloBusqTypes.moc"
