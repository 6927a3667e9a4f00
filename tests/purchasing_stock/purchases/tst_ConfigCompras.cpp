// The purchase screen's settings: config.ini and table config as read at start, the grid
// columns of [CustomCompras] with their defaults, and the write-back of only what changed.
#include "support/TestEnv.h"

#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "purchasing_stock/purchases/ConfigCompras.h"

using namespace ConfigCompras;

namespace {

// Section that holds the grid's captions, visibility, widths and positions, and the look of the
// buttons.
const QString kCustom = QStringLiteral("CustomCompras");

// Returns the key names of a section, or an empty list if it has none. The tests use it to see
// exactly which keys were written.
QStringList Claves(const ini::TIniFile& f, const QString& seccion) {
  QStringList r;
  f.ReadSection(seccion, r);
  return r;
}

} // namespace

// Every slot works in its own ProgramFolder, so no config.ini or database carries over between
// rows. The folder is declared first and therefore outlives the ini object and the connection that
// use it.
class TestConfigCompras : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // A fresh config.ini: the thirteen columns in order under their captions, with the widths
  // of the table (IEPS 150, Almacén 100), and the action bar's 90 × 33 buttons.
  void columnasPorOmision() {
    testenv::ProgramFolder folder;
    const ini::TIniFile f(folder.file(QStringLiteral("config.ini")));
    // With no key in the section, every value checked below is a default and not something the
    // file supplied.
    QVERIFY(Claves(f, kCustom).isEmpty());
    const TPersonalizacion p = LeePersonalizacion(f);
    QStringList captions;
    QList<int> anchos, posiciones;
    for (const TColumnaLeida& c : p.Columnas) {
      captions << c.Caption;
      anchos << c.Ancho;
      posiciones << c.Posicion;
      QVERIFY(c.Visible);
    }
    QCOMPARE(captions, (QStringList{"Código", "Articulo", "Cantidad", "Unidad", "Costo", "Descuento", "Importe", "Precio",
                                    "IVA", "Utilidad", "Notas", "Almacén", "IEPS"}));
    QCOMPARE(anchos, (QList<int>{150, 300, 100, 90, 110, 110, 115, 115, 100, 100, 100, 100, 150}));
    QCOMPARE(posiciones, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // The list must follow the enum from colCodigo without gaps, because the tests below reach a
    // column's entry by subtracting colCodigo from its enum value.
    for (int i = 0; i < ColumnasCompras().size(); ++i) QCOMPARE(ColumnasCompras()[i].Columna, colCodigo + i);
    QCOMPARE(p.btnAncho, 90);
    QCOMPARE(p.btnAlto, 33);
    QCOMPARE(p.Botones.Color, QStringLiteral("clBlack"));
    QCOMPARE(p.Encabezado.Color, QStringLiteral("clNavy"));
    QCOMPARE(p.Lista.Tamano, 12);
    QCOMPARE(p.Botones.Tamano, 8);
  }

  // Caption and visibility go by content, width and position by column index: chkIeps and
  // lblIeps touch the IEPS column, wdIeps sizes Utilidad; an empty btnAlto gives 0; a font
  // size that is no number is refused.
  void clavesPorColumna() {
    testenv::ProgramFolder folder;
    ini::TIniFile f(folder.file(QStringLiteral("config.ini")));
    f.WriteString(kCustom, QStringLiteral("chkIeps"), QStringLiteral("0"));
    f.WriteString(kCustom, QStringLiteral("lblIeps"), QStringLiteral("Impuesto especial"));
    // The 77 lands on Utilidad, while IEPS stays at its default of 150. GuardaConfig uses the same
    // crossed keys, so reading and writing must change together or saved widths move to another
    // column.
    f.WriteInteger(kCustom, QStringLiteral("wdIeps"), 77);
    // A key that is present but empty is not the same as a missing one: it gives 0, not the
    // default of 33.
    f.WriteString(kCustom, QStringLiteral("btnAlto"), QString());
    const TPersonalizacion p = LeePersonalizacion(f);
    const TColumnaLeida& ieps = p.Columnas[colIeps - colCodigo];
    const TColumnaLeida& utilidad = p.Columnas[colUtilidad - colCodigo];
    QVERIFY(!ieps.Visible);
    QCOMPARE(ieps.Caption, QStringLiteral("Impuesto especial"));
    QCOMPARE(ieps.Ancho, 150);
    QVERIFY(utilidad.Visible);
    QCOMPARE(utilidad.Caption, QStringLiteral("Utilidad"));
    QCOMPARE(utilidad.Ancho, 77);
    QCOMPARE(p.btnAlto, 0);
    // This comes last because from here on reading the section throws; p was read earlier and is
    // not affected.
    f.WriteString(kCustom, QStringLiteral("TamanoFuente"), QStringLiteral("ocho"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LeePersonalizacion(f));
  }

  // Closing the screen writes only what changed since it was read.
  void guardaSoloCambios_data() {
    // The columns custom and otras list all that may be written, so a surplus key fails the row
    // just as a missing one does.
    QTest::addColumn<int>("columna");     // column whose width changes, -1 none
    QTest::addColumn<int>("movida");      // column whose position changes, -1 none
    QTest::addColumn<bool>("barra");
    QTest::addColumn<bool>("imprime");
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QStringList>("otras");   // "Seccion/Clave" written outside [CustomCompras]
    QTest::newRow("nada") << -1 << -1 << false << false << QStringList{} << QStringList{};
    // The cast to int is needed because QTest checks that the type of each value matches its
    // column, and an enum value would not match. The width of IEPS is stored under wdAlmacen.
    QTest::newRow("solo IEPS") << int(colIeps) << -1 << false << false << QStringList{"wdAlmacen"} << QStringList{};
    QTest::newRow("solo Utilidad") << int(colUtilidad) << -1 << false << false << QStringList{"wdIeps"} << QStringList{};
    QTest::newRow("Codigo movido") << -1 << int(colCodigo) << false << false << QStringList{"posCodigo"} << QStringList{};
    QTest::newRow("barra e impresion") << -1 << -1 << true << true << QStringList{}
                                       << QStringList{"Compras/Barra=S", "Config/PrintTicketCompra=1"};
  }
  void guardaSoloCambios() {
    QFETCH(int, columna);
    QFETCH(int, movida);
    QFETCH(bool, barra);
    QFETCH(bool, imprime);
    testenv::ProgramFolder folder;
    ini::TIniFile f(folder.file(QStringLiteral("config.ini")));
    // Both are removed before the settings are read, so a false bar and a false print flag count
    // as unchanged, and whatever appears there later was written by GuardaConfig.
    f.DeleteKey(QStringLiteral("Config"), QStringLiteral("PrintTicketCompra"));
    f.EraseSection(QStringLiteral("Compras"));
    auto conn = folder.connect();
    TConfigCompras cfg;
    cfg.RecuperaConfig(*conn);
    // Snapshot of the [Config] lines before saving, used below to tell the lines already present
    // from new or changed ones.
    QStringList config;
    f.ReadSectionValues(QStringLiteral("Config"), config);

    // The layout as applied; the user then resizes or moves one column.
    const TPersonalizacion p = LeePersonalizacion(f);
    QList<int> anchos, posiciones;
    for (const TColumnaLeida& c : p.Columnas) {
      anchos << c.Ancho;
      posiciones << c.Posicion;
    }
    // These copies are the baseline that GuardaConfig compares against. They must be taken before
    // the edits below, or no change would be detected.
    cfg.SaveConfig.Anchos = anchos;
    cfg.SaveConfig.Posiciones = posiciones;
    if (columna >= 0) anchos[columna - colCodigo] += 40;
    // Position 20 lies outside the default range of 2 to 14, so it always differs from the
    // baseline.
    if (movida >= 0) posiciones[movida - colCodigo] = 20;
    GuardaConfig(f, cfg.SaveConfig, barra, imprime, anchos, posiciones);

    QTEST(Claves(f, kCustom), "custom");
    QStringList otras;
    for (const QString& s : {QStringLiteral("Compras"), QStringLiteral("Config")}) {
      QStringList valores;
      f.ReadSectionValues(s, valores);
      // All lines of [Compras] count, since the section was erased. A [Config] line counts only if
      // the same key with the same value was not in the snapshot.
      for (const QString& v : valores)
        if (s != QLatin1String("Config") || !config.contains(v)) otras << s + QLatin1Char('/') + v;
    }
    QTEST(otras, "otras");
    // IEPS starts at 150 and grows by 40, giving 190. The fallback of 0 makes a missing key fail.
    if (columna == colIeps) QCOMPARE(f.ReadInteger(kCustom, QStringLiteral("wdAlmacen"), 0), 190);
  }

  void comprobante_data() {
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("G") << "G" << "GASTO";
    QTest::newRow("A") << "A" << "AJUSTE";
    QTest::newRow("M") << "M" << "MERCANCIA";
    QTest::newRow("otra") << "X" << "X";
  }
  void comprobante() {
    QFETCH(QString, letra);
    testenv::ProgramFolder folder;
    auto conn = folder.connect();
    // The letter comes from the config table, so the update has to run before RecuperaConfig. The
    // 'S' in letraencodigo is what turns bLetras on.
    db::TSql(*conn, QStringLiteral("UPDATE config SET comprobantecompras = :c, letraencodigo = 'S'"))
        .p(QStringLiteral("c"), letra)
        .Ejecuta();
    TConfigCompras cfg;
    cfg.RecuperaConfig(*conn);
    // The setting holds the full name, not the letter; an unknown letter such as X stays as it is.
    QTEST(cfg.sComprobanteDef, "nombre");
    QVERIFY(cfg.bLetras);
  }

  // [Compras] and the other keys of config.ini; without [Compras] the bar is hidden, no
  // quantity prompt follows a line and any article is accepted.
  void configIni_data() {
    QTest::addColumn<QStringList>("valores");   // "Seccion/Clave=valor"
    QTest::addColumn<bool>("barra");
    QTest::addColumn<bool>("cantidad");
    QTest::addColumn<bool>("artProveedor");
    QTest::addColumn<int>("caja");
    QTest::addColumn<int>("almacen");
    QTest::newRow("sin [Compras]") << QStringList{} << false << false << false << 1 << 1;
    QTest::newRow("todo encendido") << QStringList{"Compras/Barra=S", "Compras/Cantidad=S", "Compras/ArtProveedor=1",
                                                   "Config/Caja=3"}
                                    << true << true << true << 3 << 1;
    // Barra and Cantidad accept only a capital S: a small s and a 1 both leave them off.
    // ArtProveedor is switched on with 1 instead.
    QTest::newRow("banderas que no son S") << QStringList{"Compras/Barra=s", "Compras/Cantidad=1"} << false << false
                                           << false << 1 << 1;
    // An empty Caja gives 0, and an Almacen that is no number, here with a quote in it, ends as 0
    // without an error.
    QTest::newRow("caja vacia, almacen ajeno") << QStringList{"Config/Caja=", "Config/Almacen=O'Brien"} << false << false
                                               << false << 0 << 0;
  }
  void configIni() {
    QFETCH(QStringList, valores);
    testenv::ProgramFolder folder;
    ini::TIniFile f(folder.file(QStringLiteral("config.ini")));
    f.EraseSection(QStringLiteral("Compras"));
    for (const QString& v : valores) {
      const QString seccion = v.section(QLatin1Char('/'), 0, 0);
      // Everything after the first slash is kept, then split at the first equals sign, so
      // "Config/Caja=" writes an empty value.
      const QString resto = v.section(QLatin1Char('/'), 1);
      f.WriteString(seccion, resto.section(QLatin1Char('='), 0, 0), resto.section(QLatin1Char('='), 1));
    }
    auto conn = folder.connect();
    TConfigCompras cfg;
    cfg.RecuperaConfig(*conn);
    QTEST(cfg.Barra, "barra");
    // The copy in SaveConfig must match the value just read, as it is the baseline for deciding on
    // closing whether the bar changed.
    QTEST(cfg.SaveConfig.Barra, "barra");
    QTEST(cfg.bCantidadAuto, "cantidad");
    QTEST(cfg.bArtProveedor, "artProveedor");
    QTEST(cfg.iCaja, "caja");
    QTEST(cfg.cveAlmacenTrabajo, "almacen");
    QTEST(cfg.cveAlmacen, "almacen");
    // Expected to be true in every row, as none of them writes a key for it.
    QVERIFY(cfg.ShowDlgPrinter);
  }

  // Unlike an empty Caja, one with text that is no number stops the reading: the exception leaves
  // RecuperaConfig and reaches the caller.
  void cajaNoNumerica() {
    testenv::ProgramFolder folder;
    ini::TIniFile f(folder.file(QStringLiteral("config.ini")));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("uno"));
    auto conn = folder.connect();
    TConfigCompras cfg;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cfg.RecuperaConfig(*conn));
  }
};

TOLVAR_TEST_MAIN(TestConfigCompras)
#include "tst_ConfigCompras.moc"
