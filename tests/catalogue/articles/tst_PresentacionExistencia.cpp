// The stock told in an article's larger units ("2 CAJA 6 PIEZA"), as the article search grid
// shows it in its "Presentación" column.
#include "support/TestEnv.h"

#include "catalogue/articles/PresentacionExistencia.h"

using money::Currency;
using PresentacionExistencia::TUnidadEq;


namespace {
const TUnidadEq kCaja{12, QStringLiteral("CAJA")};
const TUnidadEq kPaquete6{6, QStringLiteral("PAQUETE")};
const TUnidadEq kPaquete50{50, QStringLiteral("PAQUETE")};
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }
} // namespace

class TestPresentacionExistencia : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void textoPresentacion_data() {
    QTest::addColumn<Currency>("existencia");
    QTest::addColumn<std::vector<TUnidadEq>>("unidades");
    QTest::addColumn<QString>("texto");

    // Units come largest first, as the search sorts them.
    QTest::newRow("boxes and loose units") << c("30") << std::vector{kCaja} << QStringLiteral("2 CAJA 6 PIEZA");
    QTest::newRow("whole boxes keep the blank") << c("24") << std::vector{kCaja} << QStringLiteral("2 CAJA ");
    QTest::newRow("fraction on the loose units") << c("30.5") << std::vector{kCaja} << QStringLiteral("2 CAJA 6.50 PIEZA");
    // What the larger units do not take is told in the base unit, a fraction included: the
    // text adds up to the stock on the shelf.
    QTest::newRow("fraction without loose units") << c("24.5") << std::vector{kCaja} << QStringLiteral("2 CAJA 0.50 PIEZA");
    QTest::newRow("fraction after two levels") << c("77.25") << std::vector{kPaquete50, kCaja}
                                               << QStringLiteral("1 PAQUETE 2 CAJA 3.25 PIEZA");
    QTest::newRow("largest unit first") << c("150") << std::vector{kPaquete50, kCaja} << QStringLiteral("3 PAQUETE ");
    QTest::newRow("smaller unit on the remainder") << c("100") << std::vector{kCaja, kPaquete6}
                                                   << QStringLiteral("8 CAJA 4 PIEZA");
    QTest::newRow("three levels") << c("77") << std::vector{kPaquete50, kCaja, kPaquete6}
                                  << QStringLiteral("1 PAQUETE 2 CAJA 3 PIEZA");
    QTest::newRow("larger unit passed over") << c("20") << std::vector{kPaquete50, kCaja} << QStringLiteral("1 CAJA 8 PIEZA");
    QTest::newRow("quotient without grouping") << c("1234.25") << std::vector{TUnidadEq{1, QStringLiteral("X")}}
                                               << QStringLiteral("1234 X 0.25 PIEZA");
    QTest::newRow("remainder with fraction grouped") << c("3500.5") << std::vector{TUnidadEq{2000, QStringLiteral("TARIMA")}}
                                                     << QStringLiteral("1 TARIMA 1,500.50 PIEZA");
    QTest::newRow("remainder without fraction not grouped") << c("3500") << std::vector{TUnidadEq{2000, QStringLiteral("TARIMA")}}
                                                            << QStringLiteral("1 TARIMA 1500 PIEZA");
    QTest::newRow("one unit") << c("1") << std::vector{kCaja} << QString();
    QTest::newRow("no units") << c("30") << std::vector<TUnidadEq>{} << QString();
    QTest::newRow("no unit fits") << c("5") << std::vector{kCaja} << QString();
    QTest::newRow("half a unit") << c("0.5") << std::vector{TUnidadEq{0.25, QStringLiteral("CUARTO")}} << QString();
    QTest::newRow("negative stock") << c("-30") << std::vector{kCaja} << QString();
    QTest::newRow("unit below one base unit") << c("3") << std::vector{TUnidadEq{0.5, QStringLiteral("MEDIO")}} << QString();
    // A unit smaller than the base unit is no larger unit: passed over, the rest still told.
    QTest::newRow("unit below one after a box") << c("13") << std::vector{kCaja, TUnidadEq{0.5, QStringLiteral("MEDIO")}}
                                                << QStringLiteral("1 CAJA 1 PIEZA");
    QTest::newRow("unit below one before a box") << c("30") << std::vector{kCaja, TUnidadEq{0.25, QStringLiteral("CUARTO")}}
                                                 << QStringLiteral("2 CAJA 6 PIEZA");
    // A unit of a fractional quantity counts as what it holds, not as its whole part.
    QTest::newRow("fractional unit, whole boxes") << c("25") << std::vector{TUnidadEq{12.5, QStringLiteral("CAJA")}}
                                                  << QStringLiteral("2 CAJA ");
    QTest::newRow("fractional unit, loose units") << c("30") << std::vector{TUnidadEq{12.5, QStringLiteral("CAJA")}}
                                                  << QStringLiteral("2 CAJA 5 PIEZA");
    QTest::newRow("fractional unit, fraction left") << c("13") << std::vector{TUnidadEq{2.5, QStringLiteral("BOLSA")}}
                                                    << QStringLiteral("5 BOLSA 0.50 PIEZA");
    QTest::newRow("fractional unit between whole ones") << c("100") << std::vector{kCaja, TUnidadEq{1.5, QStringLiteral("BOLSA")}}
                                                        << QStringLiteral("8 CAJA 2 BOLSA 1 PIEZA");
    // A unit whose row is gone from the unit catalogue has no name: it is passed over, never
    // told as a blank.
    QTest::newRow("unit without a name") << c("30") << std::vector{TUnidadEq{12, QString()}} << QString();
    QTest::newRow("unit without a name, the next one told")
        << c("30") << std::vector{TUnidadEq{24, QString()}, kCaja} << QStringLiteral("2 CAJA 6 PIEZA");
    QTest::newRow("unit without a name on the remainder")
        << c("100") << std::vector{kCaja, TUnidadEq{3, QString()}} << QStringLiteral("8 CAJA 4 PIEZA");
  }
  void textoPresentacion() {
    QFETCH(Currency, existencia);
    QFETCH(std::vector<TUnidadEq>, unidades);
    QFETCH(QString, texto);
    QCOMPARE(PresentacionExistencia::TextoPresentacion(existencia, QStringLiteral("PIEZA"), unidades), texto);
  }

  // Without the base unit's name the stock cannot be told whole: no text, rather than a
  // count with a blank name.
  void baseUnitWithoutName_data() {
    QTest::addColumn<Currency>("existencia");
    QTest::newRow("loose units") << c("30");
    QTest::newRow("whole boxes") << c("24");
  }
  void baseUnitWithoutName() {
    QFETCH(Currency, existencia);
    QCOMPARE(PresentacionExistencia::TextoPresentacion(existencia, QString(), {kCaja}), QString());
  }

  void desglose_data() {
    QTest::addColumn<Currency>("resto");
    QTest::addColumn<QString>("texto");
    QTest::newRow("nothing") << Currency() << QString();
    QTest::newRow("a fraction only") << c("0.5") << QStringLiteral("0.50 PIEZA");
    QTest::newRow("below zero") << c("-3") << QString();
  }
  void desglose() {
    QFETCH(Currency, resto);
    QFETCH(QString, texto);
    QCOMPARE(PresentacionExistencia::Desglose(resto, QStringLiteral("PIEZA"), {kCaja}), texto);
  }
};

TOLVAR_TEST_MAIN(TestPresentacionExistencia)
#include "tst_PresentacionExistencia.moc"
