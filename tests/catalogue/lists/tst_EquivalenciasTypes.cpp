// The units an article can be bought in: the owning list and its two look-ups.
#include "support/TestEnv.h"

#include "catalogue/lists/EquivalenciasTypes.h"

using EquivalenciasTypes::TEquivalencia;
using EquivalenciasTypes::TEquivalenciasManager;

namespace {
// The item is already in the list when its fields are set, so the look-ups can only succeed if
// they read the current values rather than something noted at Add(). The returned pointer belongs
// to the list and dies with it.
TEquivalencia* agrega(TEquivalenciasManager& m, const QString& nombre, int unidad, const QString& articulo = QStringLiteral("7")) {
  TEquivalencia* e = m.Add();
  e->SetNombre(nombre);
  e->SetUnidad(unidad);
  e->SetArticulo(articulo);
  return e;
}
} // namespace

class TestEquivalenciasTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void findEqFromUnitOnAnEmptyList() {
    TEquivalenciasManager m;
    QVERIFY(m.FindEqFromUnit(2) == nullptr);
    QCOMPARE(m.Count(), 0);
  }

  void findEqFromUnitAnswersTheFirstAdded() {
    TEquivalenciasManager m;
    agrega(m, QStringLiteral("PIEZA"), 2);
    TEquivalencia* primera = agrega(m, QStringLiteral("CAJA"), 6);
    agrega(m, QStringLiteral("CAJA GRANDE"), 6);
    // Two items share unit 6, so the check compares pointers: a comparison of units could not tell
    // CAJA from CAJA GRANDE.
    QCOMPARE(m.FindEqFromUnit(6), primera);
    QVERIFY(m.FindEqFromUnit(7) == nullptr);
  }

  void findEqFromName_data() {
    QTest::addColumn<QString>("buscado");
    QTest::addColumn<int>("unidad");  // 0: none
    QTest::newRow("exact") << QStringLiteral("PIEZA") << 2;
    QTest::newRow("other case") << QStringLiteral("pieza") << 0;
    QTest::newRow("accent counts") << QStringLiteral("CAMION") << 0;
    QTest::newRow("with accent") << QStringLiteral("CAMIÓN") << 9;
    QTest::newRow("trailing blank") << QStringLiteral("PIEZA ") << 0;
  }
  void findEqFromName() {
    QFETCH(QString, buscado);
    QFETCH(int, unidad);
    TEquivalenciasManager m;
    agrega(m, QStringLiteral("PIEZA"), 2);
    agrega(m, QStringLiteral("CAMIÓN"), 9);
    TEquivalencia* e = m.FindEqFromName(buscado);
    // A miss is folded into 0, which stays unambiguous because the two items added have units 2
    // and 9.
    QCOMPARE(e ? e->Unidad() : 0, unidad);
  }

  void clearEmptiesAndForgetsNothingElse() {
    TEquivalenciasManager m;
    m.Clear();
    QCOMPARE(m.Count(), 0);
    agrega(m, QStringLiteral("PIEZA"), 2);
    agrega(m, QStringLiteral("CAJA"), 6);
    // Focuses an item that Clear() is about to destroy, to set up the check on FocusedEq() below.
    m.SetFocusedEq(m.FindEqFromUnit(6));
    m.Clear();
    QCOMPARE(m.Count(), 0);
    QVERIFY(m.FindEqFromUnit(6) == nullptr);
    // The focused unit is not owned; it must not dangle once its item is gone.
    QVERIFY(m.FocusedEq() == nullptr);
    agrega(m, QStringLiteral("PAQUETE"), 7);
    QCOMPARE(m.Count(), 1);
  }

  void addTakesOwnershipOfAGivenItem() {
    TEquivalenciasManager m;
    auto item = std::make_unique<TEquivalencia>();
    item->SetNombre(QStringLiteral("KILO"));
    item->SetUnidad(3);
    // Taken before the move, because item is null afterwards and the later checks need the address
    // to compare.
    TEquivalencia* raw = item.get();
    QCOMPARE(m.Add(std::move(item)), raw);
    QCOMPARE(m.FindEqFromName(QStringLiteral("KILO")), raw);
    QCOMPARE(raw->Articulo(), QString());
  }

  void assignCopiesNothing() {
    TEquivalenciasManager origen, destino;
    agrega(origen, QStringLiteral("PIEZA"), 2);
    // The source holds one item, so a count of 0 in the destination shows that Assign really
    // leaves the items behind.
    destino.Assign(origen);
    QCOMPARE(destino.Count(), 0);
  }
};

TOLVAR_TEST_MAIN(TestEquivalenciasTypes)
#include "tst_EquivalenciasTypes.moc"
