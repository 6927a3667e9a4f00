// The settings globals: their defaults without config.ini, how each kind of value in the
// file is read, and what start-up and the end of the program do with the shared objects.
#include "support/TestEnv.h"

#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QMap>

#include <functional>

using namespace rezConsts;

namespace {

// Every loaded global by name, as text: booleans "1"/"0", amounts with four decimals.
struct Global {
  std::function<QString()> get;
  std::function<void(const QString&)> set;
};

// The closures hold a reference to the global, so get() sees the value after the latest load and
// not the one from when the table was built. Only "1" sets true; any other text sets false.
Global boolean(bool& g) {
  return {[&g] { return QString(g ? QStringLiteral("1") : QStringLiteral("0")); },
          [&g](const QString& v) { g = v == QLatin1String("1"); }};
}
Global text(QString& g) {
  return {[&g] { return g; }, [&g](const QString& v) { g = v; }};
}
// toInt() gives 0 for a text that is not a number, so a mistyped value in a test row would
// silently become 0.
Global integer(int& g) {
  return {[&g] { return QString::number(g); }, [&g](const QString& v) { g = v.toInt(); }};
}
// The parse result is used without a check, so v has to be a readable amount such as "987.6543".
Global amount(money::Currency& g) {
  return {[&g] { return g.toSqlText(); }, [&g](const QString& v) { g = *money::Currency::parse(v); }};
}
// Latin-1 maps each byte to one character and back, so wave data passes through the text form
// unchanged.
Global bytes(QByteArray& g) {
  return {[&g] { return QString::fromLatin1(g); }, [&g](const QString& v) { g = v.toLatin1(); }};
}

// Built on the first call and kept. The keys do double work: test rows name a global by them, and
// scrambleGlobals() picks the kind of value from their first letter. A new global therefore needs
// a name with the right prefix.
const QMap<QString, Global>& globals() {
  static const QMap<QString, Global> map = {
      {QStringLiteral("bImprimirEtiqueta"), boolean(bImprimirEtiqueta)},
      {QStringLiteral("cComisionTarjeta"), amount(cComisionTarjeta)},
      {QStringLiteral("sPrinterTicketName"), text(sPrinterTicketName)},
      {QStringLiteral("sPrinterNameDocumentos"), text(sPrinterNameDocumentos)},
      {QStringLiteral("sPrinterNameNotas"), text(sPrinterNameNotas)},
      {QStringLiteral("iIndexPrinterConection"), integer(iIndexPrinterConection)},
      {QStringLiteral("sPuertoCajon"), text(sPuertoCajon)},
      {QStringLiteral("sSonidoError"), bytes(sSonidoError)},
      {QStringLiteral("bUseCajonSerial"), boolean(bUseCajonSerial)},
      {QStringLiteral("sPuertoCajonSerial"), text(sPuertoCajonSerial)},
      {QStringLiteral("sComandoBasculaSerial"), text(sComandoBasculaSerial)},
      {QStringLiteral("sUrlUpdates"), text(sUrlUpdates)},
      {QStringLiteral("bEnabledUpdates"), boolean(bEnabledUpdates)},
      {QStringLiteral("bCobrarEnter"), boolean(bCobrarEnter)},
      {QStringLiteral("bRedondeoMultiprecios"), boolean(bRedondeoMultiprecios)},
      {QStringLiteral("cMaxVenta"), amount(cMaxVenta)},
      {QStringLiteral("iHostBodegaTipoConeccion"), integer(iHostBodegaTipoConeccion)},
      {QStringLiteral("sHostName"), text(sHostName)},
      {QStringLiteral("sHostPuerto"), text(sHostPuerto)},
      {QStringLiteral("sUrlApiBodega"), text(sUrlApiBodega)},
      {QStringLiteral("bCashDrawerBloqueoSistema"), boolean(bCashDrawerBloqueoSistema)},
      {QStringLiteral("bIsRecargasEnabled"), boolean(bIsRecargasEnabled)},
      {QStringLiteral("bIsAutoClose"), boolean(bIsAutoClose)},
      {QStringLiteral("bEnableComisionTarjeta"), boolean(bEnableComisionTarjeta)},
      {QStringLiteral("iTipoCobroComision"), integer(iTipoCobroComision)},
      {QStringLiteral("sCodigoServicioEntrega"), text(sCodigoServicioEntrega)},
      {QStringLiteral("bShowPanelImageArticulos"), boolean(bShowPanelImageArticulos)},
      {QStringLiteral("bShowPanelImageVentas"), boolean(bShowPanelImageVentas)},
      {QStringLiteral("bBascula"), boolean(bBascula)},
      {QStringLiteral("bMostrarCamposIva"), boolean(bMostrarCamposIva)},
      {QStringLiteral("bMostrarArticulosSAT"), boolean(bMostrarArticulosSAT)},
      {QStringLiteral("sDirFacturas"), text(sDirFacturas)},
      {QStringLiteral("bFacturarAbonos"), boolean(bFacturarAbonos)},
      {QStringLiteral("bEquipoPrincipal"), boolean(bEquipoPrincipal)},
      {QStringLiteral("bEnableFacturacion"), boolean(bEnableFacturacion)},
      {QStringLiteral("sAlmacenActual"), text(sAlmacenActual)},
      {QStringLiteral("sWebSocketUrlAWS"), text(sWebSocketUrlAWS)},
      {QStringLiteral("sPuertoWebSocket"), text(sPuertoWebSocket)},
      {QStringLiteral("sUrlWebSocket"), text(sUrlWebSocket)},
      {QStringLiteral("bCapturaNumerosSerie"), boolean(bCapturaNumerosSerie)},
      {QStringLiteral("bTolvarSync"), boolean(bTolvarSync)},
      {QStringLiteral("bTipoPrecioL"), boolean(bTipoPrecioL)},
      {QStringLiteral("bTipoPrecioM"), boolean(bTipoPrecioM)},
  };
  return map;
}

// Values no load would give, so a global the load forgets to set shows up.
void scrambleGlobals() {
  for (auto it = globals().cbegin(); it != globals().cend(); ++it) {
    const QString name = it.key();
    // A boolean has no third value to mark it with, so it is turned over: "1" becomes "0" and
    // anything else becomes "1".
    if (name.startsWith(QLatin1Char('b'))) it->set(it->get() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    else if (name.startsWith(QLatin1Char('c'))) it->set(QStringLiteral("987.6543"));
    else if (name.startsWith(QLatin1Char('i'))) it->set(QStringLiteral("77"));
    else it->set(QStringLiteral("basura"));
  }
  // Done after the loop, which turns each flag over by itself and could leave both equal. This
  // leaves M chosen, the opposite of the L expected without a file.
  bTipoPrecioL = false;
  bTipoPrecioM = true;
}

void writeIni(const QString& content) {
  QFile f(os::programPath(QStringLiteral("config.ini")));
  // A failing QVERIFY returns from this helper only. The test is marked as failed, but the caller
  // still runs its next line.
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The file is closed when f goes out of scope, so the text is on disk before the caller starts a
  // load.
  f.write(content.toUtf8());
}

} // namespace

class TestRezConsts : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private Q_SLOTS:
  void init() {
    // Runs for every data row too, so no row sees the config.ini of another. The globals are not
    // reset here; each test sets those it looks at.
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("blank"));
    QFile::remove(folder_->file(QStringLiteral("config.ini")));
  }
  // Releases the folder before the next init(). Without this, the new folder would be built while
  // the old one still existed, since an assignment constructs the new object first.
  void cleanup() { folder_.reset(); }

  void defaultsWithoutConfigIni_data() {
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("expected");
    // The name of the global serves as both the row's tag and its first column, so a failure names
    // the setting at once.
    auto row = [](const char* g, const QString& v) { QTest::newRow(g) << QString::fromLatin1(g) << v; };
    const QString no = QStringLiteral("0");
    const QString yes = QStringLiteral("1");
    const QString empty;
    row("bImprimirEtiqueta", no);
    // Amounts are compared in the text form of toSqlText(), which is why zero appears with four
    // decimals.
    row("cComisionTarjeta", QStringLiteral("0.0000"));
    row("iIndexPrinterConection", QStringLiteral("0"));
    row("sPuertoCajon", empty);
    row("bUseCajonSerial", no);
    row("sPuertoCajonSerial", empty);
    row("sComandoBasculaSerial", empty);
    row("sUrlUpdates", empty);
    // Together with bTipoPrecioL this is the only boolean expected to be true without a file.
    row("bEnabledUpdates", yes);
    row("bCobrarEnter", no);
    row("bRedondeoMultiprecios", no);
    row("cMaxVenta", QStringLiteral("500.0000"));
    row("iHostBodegaTipoConeccion", QStringLiteral("0"));
    row("sHostName", QStringLiteral("localhost"));
    row("sHostPuerto", QStringLiteral("8080"));
    // Put together from the two defaults above, host and port, so a change in either one changes
    // this row too.
    row("sUrlApiBodega", QStringLiteral("http://localhost:8080/api/"));
    row("bCashDrawerBloqueoSistema", no);
    row("bIsRecargasEnabled", no);
    row("bIsAutoClose", no);
    row("bEnableComisionTarjeta", no);
    row("iTipoCobroComision", QStringLiteral("0"));
    row("sCodigoServicioEntrega", empty);
    row("bShowPanelImageArticulos", no);
    row("bShowPanelImageVentas", no);
    row("bBascula", no);
    row("bMostrarCamposIva", no);
    row("bMostrarArticulosSAT", no);
    row("sDirFacturas", empty);
    row("bFacturarAbonos", no);
    row("bEquipoPrincipal", no);
    row("bEnableFacturacion", no);
    row("sAlmacenActual", empty);
    row("sWebSocketUrlAWS", empty);
    row("sPuertoWebSocket", QStringLiteral("2815"));
    // Host from sHostName, port from sPuertoWebSocket; there is no separate default for the
    // address.
    row("sUrlWebSocket", QStringLiteral("ws://localhost:2815"));
    row("bCapturaNumerosSerie", no);
    row("bTolvarSync", no);
    row("bTipoPrecioL", yes);
    row("bTipoPrecioM", no);
    // Kept from before: an absent printer name or wave file never clears the global.
    row("sPrinterTicketName", QStringLiteral("basura"));
    row("sPrinterNameDocumentos", QStringLiteral("basura"));
    row("sPrinterNameNotas", QStringLiteral("basura"));
    row("sSonidoError", QStringLiteral("basura"));
  }
  void defaultsWithoutConfigIni() {
    QFETCH(QString, global);
    QFETCH(QString, expected);
    QVERIFY(globals().contains(global));
    // Has to come before the load. A global that already held its default would pass even if the
    // load never touched it, and the kept ones are recognised by "basura" still being there.
    scrambleGlobals();
    CargaConfiguracionGlobal();
    QCOMPARE(globals()[global].get(), expected);
  }

  void encodingsOfTheFile_data() {
    // Each row gives the whole file, the global to look at, its value before the load and after
    // it. Where the load has to write, "before" differs from "expected"; where the old value has
    // to stay, the two are equal.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected");

    QTest::newRow("booleano 1") << "[Config]\nCobrarEnter=1\n" << "bCobrarEnter" << "0" << "1";
    // Any integer other than 0 counts as true, so -2 does as well.
    QTest::newRow("booleano entero distinto de 0") << "[Config]\nCobrarEnter=-2\n" << "bCobrarEnter" << "0" << "1";
    QTest::newRow("booleano 0") << "[Updates]\nEnabledUpdates=0\n" << "bEnabledUpdates" << "1" << "0";
    QTest::newRow("booleano no entero da el predeterminado (falso)") << "[Config]\nCobrarEnter=S\n" << "bCobrarEnter" << "1" << "0";
    // Booleans are read as integers. "no" is not one, so the default applies, and for this setting
    // the default is true.
    QTest::newRow("booleano no entero da el predeterminado (verdadero)") << "[Updates]\nEnabledUpdates=no\n" << "bEnabledUpdates" << "0" << "1";
    QTest::newRow("sección sin distinguir mayúsculas") << "[config]\nImprimirEtiqueta=1\n" << "bImprimirEtiqueta" << "0" << "1";
    QTest::newRow("sección en mayúsculas") << "[CONFIG]\nCashDrawerBloqueoSistema=1\n" << "bCashDrawerBloqueoSistema" << "0" << "1";
    QTest::newRow("importe con decimales") << "[Config]\nComisionTarjeta=3.5\n" << "cComisionTarjeta" << "0.0000" << "3.5000";
    // Kept to four decimals with rounding, not cutting: the fifth decimal of 1234.56789 is 9, so
    // .5678 becomes .5679.
    QTest::newRow("importe a cuatro decimales") << "[Ventas]\nMaxVenta=1234.56789\n" << "cMaxVenta" << "0.0000" << "1234.5679";
    // An unreadable amount falls back to the default of the setting, 500 here, and not to zero.
    QTest::newRow("importe ilegible da el predeterminado") << "[Ventas]\nMaxVenta=mucho\n" << "cMaxVenta" << "1.0000" << "500.0000";
    QTest::newRow("entero") << "[Config]\nIndexPrinterConection=1\n" << "iIndexPrinterConection" << "0" << "1";
    QTest::newRow("entero ilegible da 0") << "[Config]\nTipoCobroComision=x\n" << "iTipoCobroComision" << "5" << "0";
    QTest::newRow("impresora de tickets") << "[Config]\nPrinterTicketName=EPSON TM-T20\n" << "sPrinterTicketName" << "" << "EPSON TM-T20";
    // An empty printer name counts as absent and leaves the global alone. The drawer port two rows
    // below, emptied in the same way, is cleared.
    QTest::newRow("impresora vaciada en el archivo: se conserva") << "[Config]\nPrinterTicketName=\n" << "sPrinterTicketName" << "EPSON TM-T20" << "EPSON TM-T20";
    QTest::newRow("impresora de notas vaciada: se conserva") << "[Config]\nPrinterNameNotas=\n" << "sPrinterNameNotas" << "HP" << "HP";
    QTest::newRow("puerto del cajón vaciado: se vacía") << "[Config]\nPuertoCajon=\n" << "sPuertoCajon" << "LPT1" << "";
    QTest::newRow("puerto del cajón") << "[Config]\nPuertoCajon=LPT1\n" << "sPuertoCajon" << "" << "LPT1";
    QTest::newRow("[REZ] 1 y [CAJONSERIAL] 0: gana CAJONSERIAL") << "[REZ]\nUseCajonSerial=1\n[CAJONSERIAL]\nUseCajonSerial=0\n" << "bUseCajonSerial" << "1" << "0";
    // Only [CAJONSERIAL] decides. The value in [REZ] does not step in even when the other section
    // is missing, so the old true becomes false.
    QTest::newRow("[REZ] 1 sin [CAJONSERIAL]: falso") << "[REZ]\nUseCajonSerial=1\n" << "bUseCajonSerial" << "1" << "0";
    QTest::newRow("[CAJONSERIAL] 1") << "[REZ]\nUseCajonSerial=0\n[CAJONSERIAL]\nUseCajonSerial=1\n" << "bUseCajonSerial" << "0" << "1";
    QTest::newRow("TipoPrecio M: M") << "[Config]\nTipoPrecio=M\n" << "bTipoPrecioM" << "0" << "1";
    QTest::newRow("TipoPrecio M: no L") << "[Config]\nTipoPrecio=M\n" << "bTipoPrecioL" << "1" << "0";
    QTest::newRow("TipoPrecio L: L") << "[Config]\nTipoPrecio=L\n" << "bTipoPrecioL" << "0" << "1";
    QTest::newRow("TipoPrecio otro: L") << "[Config]\nTipoPrecio=X\n" << "bTipoPrecioL" << "0" << "1";
    // The comparison is exact: a small "m" is not M and, like any other text, selects L.
    QTest::newRow("TipoPrecio otro: no M") << "[Config]\nTipoPrecio=m\n" << "bTipoPrecioM" << "1" << "0";
    // A key that is present but empty changes neither flag. A missing key selects L, as the
    // defaults test expects, so the two cases must stay apart.
    QTest::newRow("TipoPrecio vacío deja L") << "[Config]\nTipoPrecio=\n" << "bTipoPrecioL" << "0" << "0";
    QTest::newRow("TipoPrecio vacío deja M") << "[Config]\nTipoPrecio=\n" << "bTipoPrecioM" << "1" << "1";
    QTest::newRow("sonido que no existe: se conserva") << "[Extra]\nSonidoError=no-existe.wav\n" << "sSonidoError" << "RIFF-anterior" << "RIFF-anterior";
    // Shows the address following the file: bodega1 and 9000 take the places of localhost and
    // 8080.
    QTest::newRow("dirección del servicio de bodega") << "[ImpresionBodega]\nHostName=bodega1\nHostPuerto=9000\n" << "sUrlApiBodega" << "" << "http://bodega1:9000/api/";
    // The host comes from [ImpresionBodega] although the port comes from [WebSocket]; both
    // addresses share sHostName.
    QTest::newRow("websocket con el mismo host") << "[ImpresionBodega]\nHostName=bodega1\n[WebSocket]\nPuertoWebSocket=7000\n" << "sUrlWebSocket" << "" << "ws://bodega1:7000";
    // Quotes around a value belong to the file and not to the text, so they are removed.
    QTest::newRow("texto entre comillas") << "[Config]\nAlmacen=\"BODEGA 2\"\n" << "sAlmacenActual" << "" << "BODEGA 2";
    QTest::newRow("almacén") << "[Config]\nAlmacen=TIENDA\n" << "sAlmacenActual" << "" << "TIENDA";
    QTest::newRow("recargas") << "[TaecelConfig]\nIsRecargasEnabled=1\nIsAutoClose=1\n" << "bIsAutoClose" << "0" << "1";
    QTest::newRow("báscula") << "[REZ]\nBascula=1\n" << "bBascula" << "0" << "1";
    // The last backslash before the line end is part of the path. It must neither be dropped nor
    // join the next line.
    QTest::newRow("facturas") << "[Empresa]\nDirFacturas=C:\\Facturas\\\n" << "sDirFacturas" << "" << "C:\\Facturas\\";
  }
  void encodingsOfTheFile() {
    QFETCH(QString, ini);
    QFETCH(QString, global);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    // Needed before the lookups below: on this const map an unknown name gives an empty Global,
    // and calling its empty function would throw.
    QVERIFY(globals().contains(global));
    writeIni(ini);
    // Only the global under test is prepared; the others keep whatever earlier rows left, so a row
    // may not rely on them.
    globals()[global].set(before);
    CargaConfiguracionGlobal();
    QCOMPARE(globals()[global].get(), expected);
  }

  void theFileIsReadAsItIsNow() {
    writeIni(QStringLiteral("[Config]\nPrinterTicketName=CAJA1\n"));
    CargaConfiguracionGlobal();
    QCOMPARE(sPrinterTicketName, QStringLiteral("CAJA1"));
    // Rewritten between two loads in the same process, so a load that kept the first content in
    // memory would still answer CAJA1.
    writeIni(QStringLiteral("[Config]\nPrinterTicketName=CAJA2\n"));
    CargaConfiguracionGlobal();
    QCOMPARE(sPrinterTicketName, QStringLiteral("CAJA2"));
  }

  void theErrorSoundIsTheWholeFile() {
    const QByteArray wave("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 24);
    QFile f(folder_->file(QStringLiteral("error.wav")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(wave);
    // Closed before the load so that all the bytes are on disk when the file is read.
    f.close();
    writeIni(QStringLiteral("[Extra]\nSonidoError=error.wav\n"));
    // A sound file that is not found leaves the old bytes in place. Clearing them first means that
    // a match can only come from this load.
    sSonidoError.clear();
    CargaConfiguracionGlobal();
    QCOMPARE(sSonidoError, wave);
  }

  void startUpFillsTheGlobals() {
    // Any value other than 0 would do; it shows that start-up sets the counter back.
    iContadorLogDepuracion = 12;
    InicializaGlobales();
    // The week starts on Monday at index 0 and ends on Sunday at 6. The names carry no accents, so
    // a lookup by text has to use "Miercoles" and "Sabado".
    QCOMPARE(aDiasSemana[0], QStringLiteral("Lunes"));
    QCOMPARE(aDiasSemana[2], QStringLiteral("Miercoles"));
    QCOMPARE(aDiasSemana[5], QStringLiteral("Sabado"));
    QCOMPARE(aDiasSemana[6], QStringLiteral("Domingo"));
    QCOMPARE(sRutaAplicacion, os::programFolder());
    // The folder ends in a slash, so file names can be appended directly.
    QVERIFY(sRutaAplicacion.endsWith(QLatin1Char('/')));
    QCOMPARE(sUnidadAplicacion, QStringLiteral("/"));
    QVERIFY(oUtils != nullptr);
    QCOMPARE(iContadorLogDepuracion.load(), 0);
    QCOMPARE(FormatoNumerico.ThousandSeparator, QChar(u','));
    QCOMPARE(FormatoNumerico.DecimalSeparator, QChar(u'.'));
    // init() removed config.ini, so the built-in limit is expected here.
    QCOMPARE(cMaxVenta, money::Currency(500));
  }

  void theProgramStartsAndEndsItsSharedObjects() {
    writeIni(QStringLiteral("[Config]\nAlmacen=TIENDA\n"));
    // The file has to exist before this call: the warehouse checked further down comes from the
    // load that start-up makes.
    Inicializacion();
    QVERIFY(PoolConexiones != nullptr);
    QCOMPARE(PoolConexiones->PoolSize(), 10);
    QVERIFY(oBascula != nullptr);
    QVERIFY(oUtils != nullptr);
    QVERIFY(FixedConnPool::CleanupEvent != nullptr);
    // Start-up leaves exactly one cleanup thread running. A second one here would mean that an
    // earlier start was never ended.
    QCOMPARE(FixedConnPool::TCleanupThread::Vivos(), 1);
    QCOMPARE(sAlmacenActual, QStringLiteral("TIENDA"));
    {
      // The inner block ends this reference before Finalizacion() takes the pool down, so no
      // connection is still lent out at that point.
      FixedConnPool::TConnectionRef c = PoolConexiones->GetConnection();
      QVERIFY(c->Connection()->Connected());
    }
    Finalizacion();
    // The pointers must be null afterwards and not merely deleted, so that a later test for null
    // tells the truth.
    QVERIFY(PoolConexiones == nullptr);
    QVERIFY(oBascula == nullptr);
    QVERIFY(oUtils == nullptr);
    QVERIFY(FixedConnPool::CleanupEvent == nullptr);
    // Counts live threads, so the cleanup thread must have finished by the time Finalizacion()
    // returns; being told to stop is not enough.
    QCOMPARE(FixedConnPool::TCleanupThread::Vivos(), 0);
    // The text globals are emptied as well, both the loaded ones and those set at start-up.
    QVERIFY(sAlmacenActual.isEmpty());
    QVERIFY(sRutaAplicacion.isEmpty());
  }
};

TOLVAR_TEST_MAIN(TestRezConsts)
#include "tst_rezconsts.moc"
