// The count model without widgets: a group's total and difference, the line list's
// placements and positions, and the quantity text of a line.
#include "support/Programa.h"
#include "purchasing_stock/counts/InventarioGroups.h"
#include "purchasing_stock/counts/InventarioTypes.h"

#include <QTest>

using money::Currency;
using namespace InventarioTypes;
using InventarioGroups::TGroup;

namespace {

Currency c(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// A line of an article counted in PIEZA, with a box of 12 (and whatever else is given).
void Unidades(TArticuloItem& l, const QList<QPair<QString, QString>>& equivalencias)
{
  l.NombreUnidadBase = QStringLiteral("PIEZA");
  int k = 10;
  for (const auto& e : equivalencias)
    l.AgregaEquivalencia(++k, e.first, *Currency::parse(e.second));
}

} // namespace

class tst_InventarioTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // System stock 10; 6 pieces and 1 box of 12 counted: 18 and a difference of 8. The second
  // line's own system stock never replaces the group's.
  void grupoSumaEnPiezas()
  {
    TArticulosManager lineas;
    TArticuloItem* piezas = lineas.Add();
    piezas->CveArticulo = 7;
    piezas->ExistenciaSysBase = c("10");
    piezas->ExistenciaRealBase = c("6");
    TArticuloItem* cajas = lineas.Add();
    cajas->CveArticulo = 7;
    cajas->ExistenciaSysBase = c("99");
    cajas->ExistenciaReal = c("1");
    cajas->ExistenciaRealBase = c("12");
    TGroup g;
    g.Add(piezas);
    g.Add(cajas);
    QCOMPARE(g.CantidadTotalSys(), c("10"));
    QCOMPARE(g.CantidadTotal(), c("18"));
    QCOMPARE(g.Diferencia(), c("8"));
    // A quantity changed: the totals follow after Invalidate.
    piezas->ExistenciaRealBase = c("3");
    g.Invalidate();
    QCOMPARE(g.Diferencia(), c("5"));
    // Removing a line leaves it in the line list; an absent line is refused.
    g.Remove(cajas);
    QCOMPARE(g.CantidadTotal(), c("3"));
    QCOMPARE(lineas.Count(), 2);
    try {
      g.Remove(cajas);
      QFAIL("an absent line was removed");
    } catch (const EListaError& e) {
      QCOMPARE(e.Message(), QStringLiteral("No se encontró el elemento"));
    }
  }

  void insertItem_data()
  {
    QTest::addColumn<int>("referencia");   // index of the reference line, -1: none
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("posicion");     // where the new line lands, -1: nowhere
    QTest::newRow("después de la última") << 2 << int(amInsertAfter) << 3;
    QTest::newRow("después de una intermedia") << 1 << int(amInsertAfter) << 2;
    QTest::newRow("antes de una intermedia") << 1 << int(amInsertBefore) << 1;
    QTest::newRow("sin referencia, antes") << -1 << int(amInsertBefore) << 0;
    QTest::newRow("sin referencia, después") << -1 << int(amInsertAfter) << 3;
    QTest::newRow("primera") << 2 << int(amAddChildFirst) << 0;
    QTest::newRow("última") << 0 << int(amAddChildLast) << 3;
    QTest::newRow("en ninguna parte") << 1 << int(amNoWhere) << -1;
  }
  void insertItem()
  {
    QFETCH(int, referencia);
    QFETCH(int, modo);
    QFETCH(int, posicion);
    TArticulosManager lineas;
    for (int i = 0; i < 3; ++i)
      lineas.Add()->CveArticulo = i;
    TArticuloItem* ref = referencia < 0 ? nullptr : lineas.Items(referencia);
    TArticuloItem* nueva = lineas.InsertItem(ref, TInvItemAttachMode(modo));
    QCOMPARE(lineas.IndexOf(nueva), posicion);
    QCOMPARE(lineas.Count(), posicion < 0 ? 3 : 4);
    if (posicion < 0)
      QCOMPARE(lineas.Suelto().get(), nueva);
  }

  void removeRenumera()
  {
    TArticulosManager lineas;
    for (int i = 0; i < 4; ++i)
      lineas.Add();
    lineas.Remove(lineas.Items(1));
    QList<int> ordenes;
    for (int i = 0; i < lineas.Count(); ++i)
      ordenes << lineas.Items(i)->Orden;
    QCOMPARE(ordenes, QList<int>({0, 1, 2}));
    QVERIFY_THROWS_EXCEPTION(EListaError, lineas.Delete(3));
  }

  void textoCantidad_data()
  {
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QStringList>("equivalencias");   // "NOMBRE=factor", in reading order
    QTest::addColumn<QString>("texto");
    const QStringList caja{QStringLiteral("CAJA=12")};
    QTest::newRow("30 en cajas") << "30" << caja << "2 CAJA 6 PIEZA (30)";
    QTest::newRow("5 bajo una caja") << "5" << caja << "5 PIEZA";
    QTest::newRow("0") << "0" << caja << "0 PIEZA";
    QTest::newRow("0 sin equivalencias") << "0" << QStringList() << "0 PIEZA";
    QTest::newRow("cajas justas") << "24" << caja << "2 CAJA (24)";
    QTest::newRow("fracción") << "30.5" << caja << "2 CAJA 6.50 PIEZA (30.5)";
    QTest::newRow("negativa") << "-3" << caja << "-3 PIEZA";
    QTest::newRow("media pieza no cuenta") << "5" << QStringList{QStringLiteral("MEDIA=0.5")} << "5 PIEZA";
    QTest::newRow("media pieza tras la caja")
        << "13" << QStringList{QStringLiteral("CAJA=12"), QStringLiteral("MEDIA=0.5")} << "1 CAJA 1 PIEZA (13)";
    QTest::newRow("mayor primero") << "150"
                                   << QStringList{QStringLiteral("BULTO=144"), QStringLiteral("CAJA=12")}
                                   << "1 BULTO 6 PIEZA (150)";
  }
  void textoCantidad()
  {
    QFETCH(QString, cantidad);
    QFETCH(QStringList, equivalencias);
    QFETCH(QString, texto);
    TArticuloItem l;
    QList<QPair<QString, QString>> eq;
    for (const QString& e : equivalencias)
      eq << qMakePair(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    Unidades(l, eq);
    QCOMPARE(TextoCantidad(*Currency::parse(cantidad), l), texto);
  }
};

TOLVAR_QTEST_GUILESS_MAIN(tst_InventarioTypes)
#include "tst_InventarioTypes.moc"
