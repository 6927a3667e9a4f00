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
    QTest::newRow("fraction without loose units is lost") << c("24.5") << std::vector{kCaja} << QStringLiteral("2 CAJA ");
    QTest::newRow("largest unit first") << c("150") << std::vector{kPaquete50, kCaja} << QStringLiteral("3 PAQUETE ");
    QTest::newRow("smaller unit on the remainder") << c("100") << std::vector{kCaja, kPaquete6}
                                                   << QStringLiteral("8 CAJA 4 PIEZA");
    QTest::newRow("three levels") << c("77") << std::vector{kPaquete50, kCaja, kPaquete6}
                                  << QStringLiteral("1 PAQUETE 2 CAJA 3 PIEZA");
    QTest::newRow("larger unit passed over") << c("20") << std::vector{kPaquete50, kCaja} << QStringLiteral("1 CAJA 8 PIEZA");
    QTest::newRow("quotient without grouping") << c("1234.25") << std::vector{TUnidadEq{1, QStringLiteral("X")}}
                                               << QStringLiteral("1234 X ");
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
    QTest::newRow("unit below one after a box") << c("13") << std::vector{kCaja, TUnidadEq{0.5, QStringLiteral("MEDIO")}}
                                                << QStringLiteral("1 CAJA ");
    QTest::newRow("fractional unit truncated") << c("25") << std::vector{TUnidadEq{12.5, QStringLiteral("CAJA")}}
                                               << QStringLiteral("2 CAJA 1 PIEZA");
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

  void desgloseOfNothingIsEmpty() {
    QCOMPARE(PresentacionExistencia::Desglose(0, Currency(), QStringLiteral("PIEZA"), {kCaja}), QString());
    QCOMPARE(PresentacionExistencia::Desglose(0, c("0.5"), QStringLiteral("PIEZA"), {kCaja}), QString());
  }
};

TOLVAR_TEST_MAIN(TestPresentacionExistencia)
#include "tst_PresentacionExistencia.moc"
