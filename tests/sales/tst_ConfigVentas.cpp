// The sales screen's settings from config.ini and table config, and the layout written back
// when the screen closes.
#include "support/TestEnv.h"

#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/MotorPrecios.h"

using ConfigVentas::TConfigVentas;
using money::Currency;

namespace {

// Runs a statement that returns no rows. The text goes in as it is, so quotes inside a literal
// must already be doubled, as in 'D''ALBA'.
void exec(db::TZConnection& conn, const QString& sql) {
  db::TZQuery q(&conn);
  q.SQL.setText(sql);
  q.ExecSQL();
}

} // namespace

// Each test makes its own program folder instead of sharing one, because the settings must be in
// config.ini or in table config before `CargaConfiguracion` reads them. The order is always the
// same: prepare the folder, load, then check the fields.
class TestConfigVentas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Table config keeps one letter and the program works with a name. P and R have no name of their
  // own here and give TICKET, as T does.
  void comprobanteDef_data() {
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("N") << "N" << "NOTA";
    QTest::newRow("F") << "F" << "FACTURA";
    QTest::newRow("C") << "C" << "COTIZACION";
    QTest::newRow("A") << "A" << "AJUSTE";
    QTest::newRow("P abre con TICKET") << "P" << "TICKET";
    QTest::newRow("R abre con TICKET") << "R" << "TICKET";
    QTest::newRow("T") << "T" << "TICKET";
  }
  void comprobanteDef() {
    QFETCH(QString, letra);
    testenv::ProgramFolder folder;
    auto conn = folder.connect();
    // Price level 0 is stored on purpose: the load must turn it into level 1, in both `iPrecio`
    // and `PrecioDef`.
    exec(*conn, QStringLiteral("UPDATE config SET comprobantedef = '%1', precio = 0, cantidadnegativa = 'N'").arg(letra));
    TConfigVentas cfg;
    cfg.CargaConfiguracion(*conn);
    // `QTEST` compares with the "nombre" column of the current data row, which is why that column
    // is not fetched.
    QTEST(cfg.sComprobanteDef, "nombre");
    QCOMPARE(cfg.iPrecio, 1);   // level 0 is "Precio Público"
    QCOMPARE(cfg.PrecioDef, 1);
    QCOMPARE(cfg.sCantidadNegativa, QStringLiteral("N"));
  }

  void configIni() {
    testenv::ProgramFolder folder;
    auto conn = folder.connect();
    ini::TIniFile f(folder.file(QStringLiteral("config.ini")));
    // With the key absent, `Layout.Barra` must come out false.
    f.DeleteKey(QStringLiteral("Ventas"), QStringLiteral("Barra"));
    // A blank caption drops its level from the combo. With level 3 blank, "Precio Costo", the
    // caption of level 4, becomes the third entry, so a position in `PreciosCombo` is not a price
    // level.
    f.WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio3"), QString());
    f.WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio2"), QStringLiteral("Medio Mayoreo"));
    f.WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio4"), QStringLiteral("Precio Costo"));
    f.WriteString(QStringLiteral("Extra"), QStringLiteral("PorcentajeDE"), QStringLiteral("2.5"));
    // The trailing zero must not matter: it is compared below with an amount parsed from "0.05".
    f.WriteString(QStringLiteral("Config"), QStringLiteral("SensorPesoMinimo"), QStringLiteral("0.050"));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("MsgBajoInventario"), QStringLiteral("S"));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Redondeo"), QStringLiteral("1"));
    f.WriteString(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Promociones"), QStringLiteral("1"));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("s"));   // only "S" counts
    f.WriteString(QStringLiteral("Ventas"), QStringLiteral("MaxVenta"), QStringLiteral("1500.50"));
    f.WriteString(QStringLiteral("Extra"), QStringLiteral("Choice"), QStringLiteral("1"));
    // A warehouse name is text from the settings: it is looked up as it is, quote included.
    exec(*conn, QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (97, 'D''ALBA')"));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("D'ALBA"));

    TConfigVentas cfg;
    cfg.CargaConfiguracion(*conn);
    QVERIFY(!cfg.Layout.Barra);
    QCOMPARE(cfg.PreciosCombo, (QStringList{"Precio Público", "Medio Mayoreo", "Precio Costo"}));
    QCOMPARE(cfg.PorcentajeDE, 2.5);
    QCOMPARE(cfg.SensorPesoMinimo, *Currency::parse(QStringLiteral("0.05")));
    QVERIFY(cfg.MsgBajoInventario);
    QVERIFY(cfg.bRedondeo);
    QVERIFY(cfg.AutoPrecio);
    QVERIFY(cfg.bPromociones);
    QVERIFY(!cfg.bAgrupar);
    // The sale limit is not a field of `cfg`: loading sets this shared value, which outlives the
    // object.
    QCOMPARE(rezConsts::cMaxVenta, *Currency::parse(QStringLiteral("1500.50")));
    QCOMPARE(cfg.sMsgPuntos, QStringLiteral("Monedero Electrónico: "));
    QCOMPARE(cfg.cveAlmacenTrabajo, 97);
    QCOMPARE(cfg.cveAlmacen, 97);

    // The engine takes its part.
    MotorPrecios::TMotorPrecios motor(conn.get());
    // The engine receives the loaded values only through this call, so it has to come after
    // `CargaConfiguracion`.
    motor.AplicaConfiguracion(cfg);
    QVERIFY(motor.AutoPrecio && motor.bRedondeo && motor.MsgBajoInventario && motor.bPromociones);
    QCOMPARE(motor.cveAlmacenTrabajo, 97);

    // An unknown warehouse keeps the key it had.
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("NO EXISTE"));
    // Reloads into the same object, as only that one already holds key 97. A new `TConfigVentas`
    // would have no earlier key to keep.
    cfg.CargaConfiguracion(*conn);
    QCOMPARE(cfg.cveAlmacenTrabajo, 97);
    // So does a name longer than any warehouse's (the column holds 50 characters): it names
    // none, and the settings still load.
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), QString(51, QLatin1Char('A')));
    cfg.CargaConfiguracion(*conn);
    QCOMPARE(cfg.cveAlmacenTrabajo, 97);
  }

  // A register that is not a number stops the load with an exception that reaches the caller,
  // instead of falling back to some default.
  void cajaNoNumerica() {
    testenv::ProgramFolder folder;
    auto conn = folder.connect();
    ini::TIniFile(folder.file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("dos"));
    TConfigVentas cfg;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cfg.CargaConfiguracion(*conn));
  }

  void guardaSoloCambios() {
    testenv::ProgramFolder folder;
    ini::TIniFile f(folder.file(QStringLiteral("config.ini")));
    // Starts from an empty section, so that the list of keys read at the end can hold only the
    // four written here and whatever `GuardaLayout` adds.
    f.EraseSection(QStringLiteral("CustomVentas"));
    f.WriteString(QStringLiteral("CustomVentas"), QStringLiteral("wdCodigo"), QStringLiteral("120"));
    f.WriteString(QStringLiteral("CustomVentas"), QStringLiteral("posCodigo"), QStringLiteral("0"));
    f.WriteString(QStringLiteral("CustomVentas"), QStringLiteral("wdArticulo"), QStringLiteral("300"));
    f.WriteString(QStringLiteral("CustomVentas"), QStringLiteral("posArticulo"), QStringLiteral("1"));
    f.WriteString(QStringLiteral("Ventas"), QStringLiteral("EnablePrint"), QStringLiteral("S"));
    auto conn = folder.connect();
    TConfigVentas cfg;
    cfg.CargaConfiguracion(*conn);
    // Index 0 of `Anchos` is the code column, so it takes the value of wdCodigo.
    QCOMPARE(cfg.Layout.Anchos.value(0), 120);
    QVERIFY(cfg.Layout.EnablePrint);

    // The article column was moved to the front and widened; the rest stayed.
    const QList<int> anchos{120, 350, 0, 0, 0, 0, 0, 0, 0};
    // Also indexed by column, each value being the place on screen: code is now at 1 and article
    // at 0, the reverse of what was loaded.
    const QList<int> posiciones{1, 0};
    ConfigVentas::GuardaLayout(f, cfg.Layout, true, true, anchos, posiciones);
    QStringList claves;
    f.ReadSection(QStringLiteral("CustomVentas"), claves);
    // Same four keys in the same order: changed values are replaced in place, and the columns with
    // width 0 must not add keys of their own.
    QCOMPARE(claves, (QStringList{"wdCodigo", "posCodigo", "wdArticulo", "posArticulo"}));
    QCOMPARE(f.ReadInteger(QStringLiteral("CustomVentas"), QStringLiteral("wdArticulo"), 0), 350);
    QCOMPARE(f.ReadInteger(QStringLiteral("CustomVentas"), QStringLiteral("posArticulo"), -1), 0);
    QCOMPARE(f.ReadInteger(QStringLiteral("CustomVentas"), QStringLiteral("posCodigo"), -1), 1);
    QCOMPARE(f.ReadString(QStringLiteral("Ventas"), QStringLiteral("Barra"), QString()), QStringLiteral("S"));
    QCOMPARE(f.ReadString(QStringLiteral("Ventas"), QStringLiteral("EnablePrint"), QString()), QStringLiteral("S"));
  }
};

TOLVAR_TEST_MAIN(TestConfigVentas)
#include "tst_ConfigVentas.moc"
