// The end-of-day cut window and the shift cut window, driven as a cashier would: the amounts
// of a day to the cent, the cut and count rows they store, the printed cut, the stored cuts
// of a day recomputed and reprinted, a shift cut after an earlier one, and a computation
// with a failed item that stores nothing.
#include "support/Autorizacion.h"
#include "support/CatalogoCompras.h"
#include "support/ComandosVentas.h"
#include "support/CorteContado.h"
#include "support/TestEnv.h"
#include "support/DiaCorte.h"
#include "support/MovimientosCaja.h"
#include "support/PlantillasPrueba.h"
#include "support/VariasCajas.h"
#include "support/Ventanas.h"
#include "support/VistaReporte.h"

#include "cash_reports/cut/ConteoBilletes.h"
#include "cash_reports/cut/CorteCaja.h"
#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/CorteCajaUsuarios.h"
#include "cash_reports/cut/CorteItems.h"
#include "cash_reports/cut/CorteLote.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "cash_reports/CteThreadUnit.h"
#include "cash_reports/Functions.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "core/data/FixedConnPool.h"
#include "core/dialogs/EntradaEfectivo.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "sales/ConfigVentas.h"
#include "sales/FechaUnit.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/dialogs/CancelaVenta.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using CorteCaja::TfrmCorteCaja;
using CorteCajaUsuarios::TfrmCorteCajaUsuarios;
using money::Currency;
using ui::DialogTester;

namespace {

// A time column or a money column as text, for row dumps.
QString hora(const char* columna) {
  return QStringLiteral("SUBSTRING(CAST(CAST(%1 AS TIME) AS VARCHAR(13)) FROM 1 FOR 8)").arg(QLatin1String(columna));
}
QString texto(const char* columna) { return QStringLiteral("CAST(%1 AS VARCHAR(24))").arg(QLatin1String(columna)); }

QDateTime hoy(const char* hora) { return QDateTime(QDate::currentDate(), QTime::fromString(QLatin1String(hora), "hh:mm:ss")); }

// The day of cash box 1: the previous cut at 07:00, then every kind of movement.
const QStringList kDia = {
    QStringLiteral("CORTE 07:00:00"),
    QStringLiteral("I 08:00:00 500"),          // opening cash
    QStringLiteral("A 09:00:00 200.25"),       // additional cash
    QStringLiteral("AB 10:00:00 150.10 1"),    // customer account payment in cash
    QStringLiteral("AB 10:05:00 80 2"),        // ... by card
    QStringLiteral("AB 10:10:00 45 5"),        // ... with a credit note: listed, counted nowhere
    QStringLiteral("R 11:00:00 300"),          // cash withdrawal
    QStringLiteral("RT 11:30:00 100"),         // cash handed out against a card
    QStringLiteral("PP 12:00:00 120.40"),      // supplier account payment
    QStringLiteral("V T 13:00:00 1000.55 1"),  // cash sale
    QStringLiteral("V T 13:10:00 400 2"),      // card sale
    QStringLiteral("V N 13:20:00 250 8"),      // voucher sale
    QStringLiteral("V D 14:00:00 60 1"),       // a return
    QStringLiteral("V T 14:30:00 999 1 cancelada"),  // cancelled: not cash
    QStringLiteral("I 08:30:00 77 caja2"),     // another box
    QStringLiteral("R 06:00:00 55"),           // before the last cut
};

// What the window shows for kDia plus the two layaway payments, to the cent.
const struct {
  const char* etiqueta;
  const char* importe;
} kImportesDia[] = {
    {"lblCantidadInicial", "500.00"},
    {"lblCantidadAdicional", "200.25"},
    {"lblAbonosTarjeta", "80.00"},
    {"lblAbonoClientes", "150.10"},
    {"lblAbonoApartadosTarjetaClientes", "33.30"},
    {"lblAbonoApartadosEfectivoClientes", "70.00"},
    {"lblRecargaTarjeta", "0.00"},
    {"lblRecargaEfectivo", "0.00"},
  // 500 + 200.25 + 150.10 + 70
    {"lblTotalEntradas", "920.35"},
    {"lblDevoluciones", "60.00"},
    {"lblRetirosEfectivo", "300.00"},
    {"lblPagosProveedores", "120.40"},
    {"lblPagosGastos", "0.00"},
    {"lblRetirosEfectivoTarjeta", "100.00"},
  // 60 + 300 + 120.40 + 100
    {"lblTotalSalidas", "580.40"},
    {"lblEntradas", "920.35"},
  // 400 + 80
    {"lblVentasTarjeta", "480.00"},
    {"lblPagosVales", "250.00"},
    {"lblEfectivoVentas", "1000.55"},
    {"lblSalidas", "580.40"},
  // 920.35 + 1000.55 - 580.40
    {"lblTotalEnCaja", "1340.50"},
};

} // namespace

class TestCorteCaja : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<fakes::PrinterSinkScope> sink_;
  QTemporaryDir tmp_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  QStringList impresos() { return testenv::TextosImpresos(sink_->sink()); }
  QString scalar(const QString& sql) { return testenv::scalar(conn(), sql); }
  QStringList filas(const QString& sql) {
    db::TZQuery q(&conn());
    q.SQL.setText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList campos;
      for (int i = 0; i < q.FieldCount(); ++i) campos << q.Fields(i).AsString();
      out << campos.join(QLatin1Char('|'));
    }
    return out;
  }
  void abonoApartado(const char* hora, const char* importe, int tipopago) {
    db::TSql(conn(), QStringLiteral("INSERT INTO ApartadosAbonoGeneral (apartado, cliente, fecha, hora, importe, caja, "
                                    "usuario, tipopago, fechahora) VALUES (NULL, 1, :f, :h, :i, 1, 1, :tp, :fh)"))
        .p(QStringLiteral("f"), QDate::currentDate()).p(QStringLiteral("h"), hoy(hora).time())
        .c(QStringLiteral("i"), *Currency::parse(QLatin1String(importe))).p(QStringLiteral("tp"), tipopago)
        .p(QStringLiteral("fh"), hoy(hora)).Ejecuta();
  }
  void escribeDia() {
    testenv::EscribeMovimientos(conn(), kDia);
    abonoApartado("15:00:00", "70", 1);
    abonoApartado("15:10:00", "33.30", 2);
  }
  static void cuenta(ConteoBilletes::TConteoBilletes* g, const QList<int>& conteo) {
    for (int i = 0; i < conteo.size(); ++i) {
      QLineEdit* e = g->Caja(i + 1);
      e->setFocus();
      e->selectAll();
      QTest::keyClicks(e, QString::number(conteo[i]));
    }
  }
  // The questions of "Hacer Corte": the coins are loaded, the supervisor, the cash box.
  static void respondeCorte(const QString& caja) {
    DialogTester::queueAnswer(ui::IDYES);
    testenv::AutorizaSupervisor();
    DialogTester::queueModal([caja](QDialog& d) {
      auto& f = static_cast<FechaUnit::TfrmFecha&>(d);
      QCOMPARE(f.windowTitle(), QStringLiteral("Caja del Corte"));
      fakes::Teclea(f.cmbCajas->lineEdit(), caja);
      f.btnAceptar->click();
    });
  }
  static void espera(const TfrmCorteCaja& w) { QTRY_VERIFY_WITH_TIMEOUT(!w.Ocupado(), 30000); }
  static void espera(const TfrmCorteCajaUsuarios& w) { QTRY_VERIFY_WITH_TIMEOUT(!w.Ocupado(), 30000); }
  // A cut of box 1 asked for as the cashier does: the end-of-day window's "Hacer Corte" or the
  // shift window's print, with their questions answered; corta also waits for it.
  static void pideCorte(QWidget& w, bool turno) {
    if (turno) {
      DialogTester::queueAnswer(ui::IDYES);
      testenv::clic(static_cast<TfrmCorteCajaUsuarios&>(w).btnImprimirCorte);
    } else {
      respondeCorte(QStringLiteral("1"));
      testenv::clic(static_cast<TfrmCorteCaja&>(w).btnDoCorteZ);
    }
  }
  static bool ocupada(QWidget& w, bool turno) {
    return turno ? static_cast<TfrmCorteCajaUsuarios&>(w).Ocupado() : static_cast<TfrmCorteCaja&>(w).Ocupado();
  }
  static void corta(QWidget& w, bool turno) {
    pideCorte(w, turno);
    QTRY_VERIFY_WITH_TIMEOUT(!ocupada(w, turno), 30000);
  }
  // The box's cut asked for while another workstation runs guarda on a thread of its own:
  // guarda calls the hook it is given once its document is stamped, and the hook holds it open
  // until the cut is stored, or 3 s at most. What guarda threw, if anything.
  QString cortaMientras(QWidget& w, bool turno, const std::function<void(const std::function<void()>&)>& guarda) {
    std::atomic<bool> estampado{false}, cortado{false};
    QString error;
    std::thread otra([&] {
      try {
        guarda([&] {
          estampado = true;
          QElapsedTimer abierto;
          abierto.start();
          while (!cortado && abierto.elapsed() < 3000) QThread::msleep(10);
        });
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
      estampado = true;
    });
    const bool aTiempo = QTest::qWaitFor([&] { return estampado.load(); }, 30000);
    if (aTiempo)
      corta(w, turno);
    cortado = true;
    otra.join();
    if (!aTiempo && error.isEmpty())
      error = QStringLiteral("el documento no llegó a estamparse en 30 s");
    return error;
  }

  // The last item of a batch waits before its queries until suelta: the batch runs meanwhile.
  static void detieneDolares(std::atomic<bool>& suelta) {
    CteThreadUnit::TCorteComun::AntesDeConsulta = [&suelta](const QString& clase) {
      if (clase == QLatin1String("TDolares"))
        while (!suelta) QThread::msleep(5);
    };
  }
  // Rows of a test run with each cut window.
  static void ambasVentanas() {
    QTest::addColumn<bool>("turno");
    QTest::newRow("corte del dia") << false;
    QTest::newRow("corte de turno") << true;
  }
  static std::unique_ptr<QWidget> ventanaCorte(bool turno) {
    std::unique_ptr<QWidget> w;
    if (turno)
      w = std::make_unique<TfrmCorteCajaUsuarios>();
    else
      w = std::make_unique<TfrmCorteCaja>();
    testenv::muestra(w.get());
    return w;
  }
  // Every stored cut recomputed over its own window gives the system amount it stored.
  void cortesCuadran() {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("SELECT FechaInicial, FechaFinal, ImporteSistema FROM CORTEUSUARIOS ORDER BY FechaFinal"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      CorteItems::TResultadosCorte r{};
      QCOMPARE(CorteItems::CorreItems(q.Fields(0).AsDateTime(), q.Fields(1).AsDateTime(), 1, r), QStringList());
      QCOMPARE(CorteRegistros::TMontosCorte::DeResultados(r).ImporteSistema(), q.Fields(2).AsCurrency());
    }
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
  }
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 10000, 5);
    rezConsts::iUsuarioActual = 1;
    rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
    testenv::UsaPlantillasPrueba();
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("Corte"), QStringLiteral("Corte.fr3"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterCorte"), QStringLiteral("1"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QStringLiteral("DOCS"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    CorteLote::Ahora = [] { return hoy("20:00:00"); };
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 0;
    rezConsts::sPuertoCajon = QStringLiteral("cajon.prn");
    sink_ = std::make_unique<fakes::PrinterSinkScope>();
  }
  void cleanup() {
    CteThreadUnit::TCorteComun::AntesDeConsulta = {};
    CorteLote::Ahora = [] { return QDateTime::currentDateTime(); };
    QTRY_COMPARE_WITH_TIMEOUT(CteThreadUnit::TCorteComun::Vivos(), 0, 30000);
    QCOMPARE(DialogTester::pendingModals(), 0);
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    sink_.reset();
    testenv::CierraDemo(folder_);
  }

  // --- The end-of-day cut --------------------------------------------------------------

  void corteDelDia() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    QCOMPARE(w.mdlCortes->Count(), 1);   // the 07:00 cut
    // 1000 + 200 + 100 + 50 + 10 + 3 x 0.50 = 1361.50
    cuenta(w.grpBilletes, {1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 3});
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1361.50"));
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);

    for (const auto& e : kImportesDia) {
      const QLabel* l = w.findChild<QLabel*>(QLatin1String(e.etiqueta));
      QVERIFY2(l, e.etiqueta);
      QCOMPARE(l->text() + QLatin1Char(' ') + QLatin1String(e.etiqueta),
               CorteCajaTypes::TextoImporte(*Currency::parse(QLatin1String(e.importe))) + QLatin1Char(' ') +
                   QLatin1String(e.etiqueta));
    }
    QCOMPARE(w.lblTotalEnCaja->text(), QStringLiteral("$ 1340.50"));

    // Stored: the window since the last cut, and the count against the system amount, which
    // is the "Total:" above: 1361.50 - 1340.50.
    QCOMPARE(filas(QStringLiteral("SELECT caja, usuario, %1, %2, %3 FROM cortes ORDER BY FechaHoraFinal")
                       .arg(hora("FechaHoraInicial"), hora("FechaHoraFinal"), hora("hora"))),
             QStringList({QStringLiteral("1|1|07:00:00|07:00:00|07:00:00"),
                          QStringLiteral("1|1|07:00:00|20:00:00|20:00:00")}));
    QCOMPARE(filas(QStringLiteral("SELECT usuario, %1, %2, %3, %4, %5, B1000, B500, B200, B100, B50, B20, B10, B5, B2, "
                                  "B1, B05 FROM CORTEUSUARIOS")
                       .arg(hora("FechaInicial"), hora("FechaFinal"), texto("ImporteUsuario"), texto("ImporteSistema"),
                            texto("Diferencia"))),
             QStringList{QStringLiteral("1|07:00:00|20:00:00|1361.5000|1340.5000|21.0000|1|0|1|1|1|0|1|0|0|0|3")});
    QCOMPARE(w.txtDiferencia->text(), QStringLiteral("21.00"));
    // The count stays on screen beside the difference it gave.
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1361.50"));
    QCOMPARE(w.mdlCortes->Count(), 2);
    QVERIFY(sink_->sink().jobs().isEmpty());   // printed from the list only
  }

  // The shared fixture day: every label agrees with the items' expected results, and the
  // stored system amount is the fixture's.
  void diaDelFixture() {
    conn().ExecuteDirect(QStringLiteral("DELETE FROM cortes"));
    const auto dia = testenv::EscribeDiaCorte(conn());
    db::TSql(conn(), QStringLiteral("INSERT INTO cortes (fecha, hora, FechaHoraInicial, FechaHoraFinal, usuario, caja) "
                                    "VALUES (:f, :h, :fh, :fh, 1, :caja)"))
        .p(QStringLiteral("f"), testenv::DiaCorte::Inicio().date()).p(QStringLiteral("h"), testenv::DiaCorte::Inicio().time())
        .p(QStringLiteral("fh"), testenv::DiaCorte::Inicio()).p(QStringLiteral("caja"), testenv::DiaCorte::kCaja)
        .Ejecuta();
    CorteLote::Ahora = [] { return testenv::DiaCorte::Fin(); };
    TfrmCorteCaja w;
    testenv::muestra(&w);
    respondeCorte(QString::number(testenv::DiaCorte::kCaja));
    testenv::clic(w.btnDoCorteZ);
    espera(w);

    const auto m = CorteRegistros::TMontosCorte::DeResultados(testenv::DiaCorte::kEsperadoCaja);
    const QList<QPair<QLabel*, Currency>> esperados = {
        {w.lblCantidadInicial, m.CantidadInicial}, {w.lblCantidadAdicional, m.CantidadAdicional},
        {w.lblAbonosTarjeta, m.AbonosTarjeta}, {w.lblAbonoClientes, m.AbonoClientes},
        {w.lblAnticiposEfectivo, m.AnticiposEfectivo},
        {w.lblAbonoApartadosTarjetaClientes, m.AbonoApartadosTarjetaClientes},
        {w.lblAbonoApartadosEfectivoClientes, m.AbonoApartadosEfectivoClientes},
        {w.lblRecargaTarjeta, m.RecargaTarjeta}, {w.lblRecargaEfectivo, m.RecargaEfectivo},
        {w.lblTotalEntradas, m.TotalEntradas()}, {w.lblDevoluciones, m.Devoluciones},
        {w.lblRetirosEfectivo, m.RetirosEfectivo}, {w.lblPagosProveedores, m.PagosProveedores},
        {w.lblPagosGastos, m.PagosGastos}, {w.lblRetirosEfectivoTarjeta, m.RetirosEfectivoTarjeta},
        {w.lblTotalSalidas, m.TotalSalidas()}, {w.lblEntradas, m.TotalEntradas()},
        {w.lblVentasTarjeta, m.TotalTarjeta()}, {w.lblPagosVales, m.PagosVales},
        {w.lblEfectivoVentas, m.EfectivoVentas}, {w.lblSalidas, m.TotalSalidas()},
        {w.lblTotalEnCaja, m.CalculaTotalEnCaja()},
        {w.lblDolares, testenv::DiaCorte::kEsperadoCaja[CorteItems::icDolares].Total}};
    for (const auto& [etiqueta, importe] : esperados)
      QCOMPARE(etiqueta->objectName() + QLatin1Char(' ') + etiqueta->text(),
               etiqueta->objectName() + QLatin1Char(' ') + CorteCajaTypes::TextoImporte(importe));
    QVERIFY(testenv::columna(w.lstClientes, 0).contains(testenv::DiaCorte::kCliente));
    QVERIFY(testenv::columna(w.lstProveedores, 0).contains(testenv::DiaCorte::kProveedor));
    QVERIFY(testenv::columna(w.lstGastos, 0).contains(dia.Gasto));
    QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM CORTEUSUARIOS").arg(texto("ImporteSistema"))),
             testenv::DiaCorte::kImporteSistemaCaja.toSqlText());

    // The day's list holds both cuts; the new one, selected, is recomputed to the same amounts.
    w.dtInicio->setDate(testenv::DiaCorte::Inicio().date());
    QCOMPARE(w.mdlCortes->Count(), 2);
    testenv::clicFila(w.lstCortes, 1, 0);
    espera(w);
    QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(m.CalculaTotalEnCaja()));
  }

  // One figure: the fixture day (a layaway opened in cash, a card cash-out, voucher sales, a
  // card ticket converted to an invoice, a cancelled sale) counted as $100. The screen's
  // "Total:", the stored system amount, the printed cut's total and the difference agree,
  // and the printed cut carries every line the screen shows.
  void unaSolaCifra() {
    conn().ExecuteDirect(QStringLiteral("DELETE FROM cortes"));
    testenv::EscribeDiaCorte(conn());
    db::TSql(conn(), QStringLiteral("INSERT INTO cortes (fecha, hora, FechaHoraInicial, FechaHoraFinal, usuario, caja) "
                                    "VALUES (:f, :h, :fh, :fh, 1, :caja)"))
        .p(QStringLiteral("f"), testenv::DiaCorte::Inicio().date()).p(QStringLiteral("h"), testenv::DiaCorte::Inicio().time())
        .p(QStringLiteral("fh"), testenv::DiaCorte::Inicio()).p(QStringLiteral("caja"), testenv::DiaCorte::kCaja)
        .Ejecuta();
    // The shipped template prints the cut, with the functions the program gives templates.
    Functions::Inicializa();
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), testenv::fuente(QStringLiteral("/Reportes/")));
    CorteLote::Ahora = [] { return testenv::DiaCorte::Fin(); };
    TfrmCorteCaja w;
    testenv::muestra(&w);
    w.dtInicio->setDate(testenv::DiaCorte::Inicio().date());
    cuenta(w.grpBilletes, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    respondeCorte(QString::number(testenv::DiaCorte::kCaja));
    testenv::clic(w.btnDoCorteZ);
    espera(w);

    const Currency sistema = testenv::DiaCorte::kImporteSistemaCaja;   // 99.25
    const Currency diferencia = Currency(100) - sistema;
    QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(sistema));
    QCOMPARE(filas(QStringLiteral("SELECT %1, %2, %3 FROM CORTEUSUARIOS")
                       .arg(texto("ImporteUsuario"), texto("ImporteSistema"), texto("Diferencia"))),
             QStringList{QStringLiteral("100.0000|") + sistema.toSqlText() + QLatin1Char('|') + diferencia.toSqlText()});
    QCOMPARE(w.txtDiferencia->text(), diferencia.toSqlText().chopped(2));

    QCOMPARE(w.mdlCortes->Count(), 2);
    testenv::clicFila(w.lstCortes, 1, 0);
    espera(w);
    // Read as laid out: each label with its amount on one line.
    const QString pdf = tmp_.filePath(QStringLiteral("corte.pdf"));
    QVERIFY(testenv::VistaAPdf([&] { testenv::clic(w.SpTBXButton1); }, pdf));
    const QString impreso = fakes::PdfText(pdf, true).simplified();
    const auto m = CorteRegistros::TMontosCorte::DeResultados(testenv::DiaCorte::kEsperadoCaja);
    auto linea = [](const QString& etiqueta, Currency importe) {
      return etiqueta + QStringLiteral(" $") + ui::FormatFloat(QStringLiteral("#,##0.00"), importe.toDouble());
    };
    // Every line of the screen, in the screen's order, each with the screen's amount.
    const QStringList lineas = {
        linea(QStringLiteral("Dinero inicial en caja:"), m.CantidadInicial),
        linea(QStringLiteral("Dinero adicional en caja:"), m.CantidadAdicional),
        linea(QStringLiteral("Abonos con Tarjeta:"), m.AbonosTarjeta),
        linea(QStringLiteral("Abono en Efectivo:"), m.AbonoClientes),
        linea(QStringLiteral("Anticipos de Clientes:"), m.AnticiposEfectivo),
        linea(QStringLiteral("Abonos Apartados (Tarjeta):"), m.AbonoApartadosTarjetaClientes),
        linea(QStringLiteral("Abonos Apartados (Efectivo):"), m.AbonoApartadosEfectivoClientes),
        linea(QStringLiteral("Recargas y Serv. (Tarjeta):"), m.RecargaTarjeta),
        linea(QStringLiteral("Recargas y Serv. (Efectivo):"), m.RecargaEfectivo),
        linea(QStringLiteral("Total:"), m.TotalEntradas()),
        linea(QStringLiteral("Devoluciones:"), m.Devoluciones),
        linea(QStringLiteral("Retiros de efectivo de caja:"), m.RetirosEfectivo),
        linea(QStringLiteral("Pago a proveedores:"), m.PagosProveedores),
        linea(QStringLiteral("Gastos:"), m.PagosGastos),
        linea(QStringLiteral("Retiros con Tarjeta:"), m.RetirosEfectivoTarjeta),
        linea(QStringLiteral("Total:"), m.TotalSalidas()),
        linea(QStringLiteral("Entradas de efectivo ( + ):"), m.TotalEntradas()),
        linea(QStringLiteral("Ventas con Tarjeta ( + ):"), m.TotalTarjeta()),
        linea(QStringLiteral("Ventas con Vales ( + ):"), m.PagosVales),
        linea(QStringLiteral("Ventas Totales ( + ):"), m.EfectivoVentas),
        linea(QStringLiteral("Salidas de efectivo ( - ):"), m.TotalSalidas()),
        linea(QStringLiteral("Dolares Recibidos (inf.):"), testenv::DiaCorte::kEsperadoCaja[CorteItems::icDolares].Total),
        linea(QStringLiteral("Total:"), sistema),
    };
    qsizetype desde = 0;
    for (const QString& l : lineas) {
      const qsizetype p = impreso.indexOf(l, desde);
      QVERIFY2(p >= 0, qPrintable(l + QStringLiteral(" | ") + impreso));
      desde = p + l.size();
    }
    QVERIFY2(impreso.indexOf(QStringLiteral("Total:"), desde) < 0, qPrintable(impreso));
  }

  // A second cut of the day starts from an empty count: it stores counted 0 against what came
  // in after the first one, though the first cut's count stays on show until then.
  void segundoCorteSinConteo() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    cuenta(w.grpBilletes, {1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 3});
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1361.50"));

    testenv::EscribeMovimientos(conn(), {QStringLiteral("A 20:30:00 25")});
    CorteLote::Ahora = [] { return hoy("21:00:00"); };
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(filas(QStringLiteral("SELECT %1, %2, %3, %4, B1000, B05 FROM CORTEUSUARIOS ORDER BY FechaFinal")
                       .arg(hora("FechaInicial"), texto("ImporteUsuario"), texto("ImporteSistema"), texto("Diferencia"))),
             QStringList({QStringLiteral("07:00:00|1361.5000|1340.5000|21.0000|1|3"),
                          QStringLiteral("20:00:00|0.0000|25.0000|-25.0000|0|0")}));
    QCOMPARE(w.txtDiferencia->text(), QStringLiteral("-25.00"));
  }

  // The difference shows to the cent as money is shown, rounded: what came in carries
  // ten-thousandths (sale totals do), the count never does. Shown the same when the cut is
  // stored and when it is selected again.
  void diferenciaAlCentavo_data() {
    QTest::addColumn<QString>("entrada");   // opening cash of the day
    QTest::addColumn<QList<int>>("conteo");
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QString>("mostrada");
    const QList<int> cien{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, nada(11, 0);
    QTest::newRow("sobra, sube al centavo") << "99.1234" << cien << "0.8766" << "0.88";
    QTest::newRow("falta, sube al centavo") << "25.1266" << nada << "-25.1266" << "-25.13";
    QTest::newRow("falta medio centavo") << "0.0050" << nada << "-0.0050" << "-0.01";
    QTest::newRow("falta menos de medio centavo") << "100.0049" << cien << "-0.0049" << "0.00";
    QTest::newRow("al centavo") << "99.25" << cien << "0.7500" << "0.75";
  }
  void diferenciaAlCentavo() {
    QFETCH(QString, entrada);
    QFETCH(QList<int>, conteo);
    QFETCH(QString, guardada);
    QFETCH(QString, mostrada);
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 ") + entrada});
    CorteLote::Ahora = [] { return hoy("10:00:00"); };
    TfrmCorteCaja w;
    testenv::muestra(&w);
    cuenta(w.grpBilletes, conteo);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(filas(QStringLiteral("SELECT %1 FROM CORTEUSUARIOS").arg(texto("Diferencia"))), QStringList{guardada});
    QCOMPARE(w.txtDiferencia->text(), mostrada);
    testenv::clicFila(w.lstCortes, 1, 0);
    espera(w);
    QCOMPARE(w.txtDiferencia->text(), mostrada);
  }

  // Selecting a stored cut (to print it) shows its count in the boxes; the next "Hacer Corte"
  // stores the cashier's own count, not the one shown: empty when nothing was typed, or what
  // was typed before the stored cut was selected.
  void conteoMostradoNoEsElDelSiguienteCorte_data() {
    QTest::addColumn<QList<int>>("propio");        // typed before selecting the stored cut
    QTest::addColumn<QString>("contado");          // CORTEUSUARIOS.ImporteUsuario of the second cut
    QTest::newRow("nada tecleado") << QList<int>{} << "0.0000";
    QTest::newRow("conteo tecleado antes") << QList<int>{0, 0, 0, 1, 0, 1} << "120.0000";
  }
  void conteoMostradoNoEsElDelSiguienteCorte() {
    QFETCH(QList<int>, propio);
    QFETCH(QString, contado);
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    cuenta(w.grpBilletes, {1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 3});
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    if (!propio.isEmpty()) cuenta(w.grpBilletes, propio);

    testenv::clicFila(w.lstCortes, 1, 0);
    espera(w);
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1361.50"));
    testenv::clic(w.btnPrintCorte);

    CorteLote::Ahora = [] { return hoy("21:00:00"); };
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(filas(QStringLiteral("SELECT %1, %2 FROM CORTEUSUARIOS ORDER BY FechaFinal")
                       .arg(hora("FechaInicial"), texto("ImporteUsuario"))),
             QStringList({QStringLiteral("07:00:00|1361.5000"), QStringLiteral("20:00:00|") + contado}));
  }

  // After a cut the window shows the count beside the difference it gave, and the focus is
  // back on the count, where the cashier's keys start the next cut's count from empty: the
  // first key takes the stored count off the boxes.
  void despuesDelCorte() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.CodigoFoco();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.grpBilletes->txt1000));
    // $1000, $200 and $100: Enter goes to the next box.
    for (const char* n : {"1", "0", "1", "1"}) {
      QWidget* caja = QApplication::focusWidget();
      QVERIFY(caja);
      QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(caja, QLatin1String(n));
      QTest::keyClick(caja, Qt::Key_Return);
    }
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1300.00"));
    respondeCorte(QStringLiteral("1"));
    w.btnDoCorteZ->setFocus();
    QTest::keyClick(w.btnDoCorteZ, Qt::Key_Space);
    espera(w);

    // 1300 - 1340.50
    QCOMPARE(w.txtDiferencia->text(), QStringLiteral("-40.50"));
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1300.00"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.grpBilletes->txt1000));

    // The next count, typed where the focus is.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QCOMPARE(w.grpBilletes->txt1000->text(), QStringLiteral("2"));
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("2000.00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("2500.00"));

    CorteLote::Ahora = [] { return hoy("21:00:00"); };
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(filas(QStringLiteral("SELECT %1 FROM CORTEUSUARIOS ORDER BY FechaFinal").arg(texto("ImporteUsuario"))),
             QStringList({QStringLiteral("1300.0000"), QStringLiteral("2500.0000")}));
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("2500.00"));
  }

  // A box's first cut starts at the zero date-time, which the list shows and the cut prints
  // as "Sin corte anterior".
  void primerCorte() {
    conn().ExecuteDirect(QStringLiteral("DELETE FROM cortes"));
    testenv::EscribeMovimientos(conn(), {QStringLiteral("I 08:00:00 500")});
    TfrmCorteCaja w;
    testenv::muestra(&w);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(scalar(QStringLiteral("SELECT CAST(FechaHoraInicial AS VARCHAR(24)) FROM cortes")),
             QStringLiteral("1899-12-30 00:00:00.0000"));
    QCOMPARE(testenv::columna(w.lstCortes, 1), QStringList{CorteCajaTypes::kSinCorteAnterior});
    testenv::clicFila(w.lstCortes, 0, 0);
    espera(w);
    QCOMPARE(w.lblCantidadInicial->text(), CorteCajaTypes::TextoImporte(Currency(500)));
    testenv::clic(w.btnPrintCorte);
    const QStringList impreso = impresos();
    QCOMPARE(impreso.size(), 1);
    QVERIFY2(impreso.first().contains(QStringLiteral("MUESTRA Sin corte anterior A ") +
                                      hoy("20:00:00").toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))),
             qPrintable(impreso.first()));
  }

  // A printer kind "none": a preview needs no printer and shows; a print says why nothing
  // printed. The shift cut is stored all the same.
  void sinImpresora_data() {
    QTest::addColumn<int>("accion");   // 0 preview of a stored cut, 1 its print, 2 shift cut
    QTest::newRow("previsualizar corte") << 0;
    QTest::newRow("imprimir corte") << 1;
    QTest::newRow("corte de turno") << 2;
  }
  void sinImpresora() {
    QFETCH(int, accion);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    escribeDia();
    if (accion == 2) {
      TfrmCorteCajaUsuarios w;
      testenv::muestra(&w);
      DialogTester::queueAnswer(ui::IDYES);
      testenv::clic(w.btnImprimirCorte);
      espera(w);
      QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("1"));
    } else {
      TfrmCorteCaja w;
      testenv::muestra(&w);
      respondeCorte(QStringLiteral("1"));
      testenv::clic(w.btnDoCorteZ);
      espera(w);
      testenv::clicFila(w.lstCortes, 1, 0);
      espera(w);
      DialogTester::clear();
      if (accion == 0) {
        int paginas = 0;
        DialogTester::queueModal([&paginas](QDialog& d) {
          auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
          QVERIFY(vista);
          paginas = vista->PageCount();
          d.reject();
        });
        testenv::clic(w.SpTBXButton1);
        QCOMPARE(paginas, 1);
        QCOMPARE(DialogTester::records().size(), 1);   // the preview only
        QVERIFY(sink_->sink().jobs().isEmpty());
        return;
      }
      testenv::clic(w.btnPrintCorte);
    }
    QVERIFY(sink_->sink().jobs().isEmpty());
    const auto r = DialogTester::last();
    QCOMPARE(r.caption, ReimprimirImpresion::kTituloImpresora);
    QCOMPARE(r.text, QStringLiteral("No se encontró ninguna impresora configurada en el sistema.\r\n"
                                    "Configure una impresora en el menu Sistema->Configuración->Dispositivos."));
    QVERIFY(r.flags & ui::MB_ICONERROR);
  }

  // A template that does not load or prepare: nothing printed or shown, and the cashier told.
  void plantillaRota_data() {
    QTest::addColumn<QString>("plantilla");
    QTest::addColumn<bool>("vista");
    QTest::newRow("no carga, imprimir") << "Rota.fr3" << false;
    QTest::newRow("no carga, previsualizar") << "Rota.fr3" << true;
    QTest::newRow("consulta falla, imprimir") << "ConsultaMala.fr3" << false;
  }
  void plantillaRota() {
    QFETCH(QString, plantilla);
    QFETCH(bool, vista);
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("Corte"), plantilla);
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    testenv::clicFila(w.lstCortes, 1, 0);
    espera(w);
    DialogTester::clear();
    testenv::clic(vista ? w.SpTBXButton1 : w.btnPrintCorte);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, CorteLote::kTituloCorte);
    QCOMPARE(DialogTester::last().text, vista ? CorteLote::kSinVistaCorte : CorteLote::kSinImpresionCorte);
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  // "Hacer Corte" and the shift cut's "Imprimir Corte" answer Enter and Return as well as Space.
  void teclasDelBoton_data() {
    QTest::addColumn<bool>("turno");
    QTest::addColumn<int>("tecla");
    for (bool turno : {false, true})
      for (int tecla : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)})
        QTest::addRow("%s %x", turno ? "turno" : "dia", tecla) << turno << tecla;
  }
  void teclasDelBoton() {
    QFETCH(bool, turno);
    QFETCH(int, tecla);
    std::unique_ptr<QWidget> w;
    QPushButton* boton = nullptr;
    if (turno) {
      auto* t = new TfrmCorteCajaUsuarios;
      boton = t->btnImprimirCorte;
      w.reset(t);
    } else {
      auto* d = new TfrmCorteCaja;
      boton = d->btnDoCorteZ;
      w.reset(d);
    }
    testenv::muestra(w.get());
    w->activateWindow();
    boton->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), boton);
    DialogTester::queueAnswer(ui::IDNO);
    QTest::keyClick(boton, Qt::Key(tecla));
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, turno ? QStringLiteral("Impresión de corte") : QStringLiteral("Cargar Monedas"));
  }

  void listasDeDetalle() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(testenv::columna(w.lstClientes, 2), QStringList({"EFECTIVO", "TARJETA", "NOTA DE CREDITO"}));
    QCOMPARE(testenv::columna(w.lstClientes, 1),
             QStringList({CorteCajaTypes::TextoImporte(*Currency::parse("150.10")),
                          CorteCajaTypes::TextoImporte(Currency(80)), CorteCajaTypes::TextoImporte(Currency(45))}));
    QCOMPARE(testenv::columna(w.lstRetiros, 1), QStringList{CorteCajaTypes::TextoImporte(Currency(300))});
    QCOMPARE(testenv::columna(w.lstRetirosTarjeta, 1), QStringList{CorteCajaTypes::TextoImporte(Currency(100))});
    QCOMPARE(testenv::columna(w.lstAbonosApartados, 2), QStringList({"1", "2"}));
    QCOMPARE(w.mdlProveedores->Count(), 1);
    QCOMPARE(w.mdlGastos->Count(), 0);
  }

  // A top-up the service completed whose payment was never stored (the register stopped
  // between the two) leaves the cut short of its cash: both cuts list it for the cashier,
  // with the top-up screen's own list, those of the cut's box and window only.
  void recargasSinPago_data() {
    QTest::addColumn<bool>("turno");
    QTest::newRow("corte del dia") << false;
    QTest::newRow("corte de turno") << true;
  }
  void recargasSinPago() {
    QFETCH(bool, turno);
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 500")});
    CorteLote::Ahora = [] { return hoy("12:00:00"); };
    conn().ExecuteDirect(QStringLiteral("DELETE FROM TAECELRECARGAS"));
    auto recarga = [this](const char* transId, const char* status, int caja, const char* a, bool pagada) {
      db::TSql r(conn(), QStringLiteral("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Monto, Caja, FechaLocal) "
                                        "VALUES (:t, :s, '5512345678', '50.00', :caja, :fl) RETURNING Clave"));
      r.p(QStringLiteral("t"), QLatin1String(transId)).p(QStringLiteral("s"), QLatin1String(status));
      r.p(QStringLiteral("caja"), caja).p(QStringLiteral("fl"), hoy(a));
      r.Ejecuta();
      if (pagada)
        db::TSql(conn(), QStringLiteral("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) VALUES (:v, 1, 50, 0)"))
            .p(QStringLiteral("v"), r.q.FieldByName(QStringLiteral("Clave")).AsInteger())
            .Ejecuta();
    };
    recarga("TX-1", "Exitosa", 1, "09:00:00", true);
    recarga("TX-2", "Exitosa", 1, "09:30:00", false);    // the one to list
    recarga("TX-3", "Fallida", 1, "10:00:00", false);    // not made
    recarga("TX-4", "PENDIENTE", 1, "10:30:00", false);  // outcome unknown yet
    recarga("TX-5", "Exitosa", 2, "11:00:00", false);    // another box
    recarga("TX-6", "Exitosa", 1, "06:00:00", false);    // before the last cut
    recarga("TX-7", "EXITOSA", 1, "11:30:00", false);    // the service's word in capitals
    const QString esperado = QStringLiteral("Corte de Caja: Recargas realizadas sin pago registrado:\r"
                                            "TransID TX-2, número 5512345678, monto 50.00, %1 09:30\r"
                                            "TransID TX-7, número 5512345678, monto 50.00, %1 11:30")
                                 .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (turno) {
      TfrmCorteCajaUsuarios w;
      testenv::muestra(&w);
      DialogTester::queueAnswer(ui::IDYES);
      testenv::clic(w.btnImprimirCorte);
      espera(w);
      QCOMPARE(testenv::mensajes().last(), esperado);
    } else {
      TfrmCorteCaja w;
      testenv::muestra(&w);
      respondeCorte(QStringLiteral("1"));
      testenv::clic(w.btnDoCorteZ);
      espera(w);
      QCOMPARE(testenv::mensajes().last(), esperado);
      QCOMPARE(DialogTester::last().flags, ui::MB_OK | ui::MB_ICONWARNING);
      // The cash the cut counts is the one payment stored.
      QCOMPARE(w.lblRecargaEfectivo->text(), CorteCajaTypes::TextoImporte(Currency(50)));
      // A stored cut recomputed tells it again.
      DialogTester::clear();
      testenv::clicFila(w.lstCortes, 1, 0);
      espera(w);
      QCOMPARE(testenv::mensajes(), QStringList{esperado});
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("1"));
  }

  void refusalsStoreNothing_data() {
    QTest::addColumn<int>("paso");   // 0 No to the coins, 1 authorization refused, 2 box cancelled
    QTest::newRow("no") << 0;
    QTest::newRow("autorizacion") << 1;
    QTest::newRow("caja") << 2;
  }
  void refusalsStoreNothing() {
    QFETCH(int, paso);
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    DialogTester::queueAnswer(paso == 0 ? ui::IDNO : ui::IDYES);
    if (paso >= 1) testenv::AutorizaSupervisor(paso > 1);
    if (paso == 2) DialogTester::queueModal([](QDialog& d) { d.reject(); });
    testenv::clic(w.btnDoCorteZ);
    QVERIFY(!w.Ocupado());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM cortes")), QStringLiteral("1"));
    QCOMPARE(w.lblTotalEnCaja->text(), QStringLiteral("$0.0"));
  }

  // A failed item: nothing stored, the cashier told which, and a second try stores the cut.
  void itemFallidoNoGuarda() {
    escribeDia();
    CteThreadUnit::TCorteComun::AntesDeConsulta = [](const QString& clase) {
      if (clase == QLatin1String("TVentasTotales") || clase == QLatin1String("TRetiroEfectivo"))
        throw std::runtime_error("sin conexión");
    };
    TfrmCorteCaja w;
    testenv::muestra(&w);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    const auto r = DialogTester::last();
    QCOMPARE(r.caption, QStringLiteral("Corte de Caja"));
    QCOMPARE(r.text, QStringLiteral("No se pudieron calcular todos los importes del corte.\n"
                                    "Importes que fallaron: Retiros de efectivo, Ventas en efectivo.\n"
                                    "El corte no se guardó; puede hacerlo de nuevo."));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM cortes")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("0"));
    QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(Currency()));

    CteThreadUnit::TCorteComun::AntesDeConsulta = {};
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("1"));
    QCOMPARE(w.lblTotalEnCaja->text(), QStringLiteral("$ 1340.50"));
  }

  // While the items run, the tab does not close and "Hacer Corte" does nothing.
  void whileRunning() {
    escribeDia();
    std::atomic<bool> suelta{false};
    CteThreadUnit::TCorteComun::AntesDeConsulta = [&suelta](const QString& clase) {
      if (clase == QLatin1String("TDolares"))
        while (!suelta) QThread::msleep(5);
    };
    auto* w = new TfrmCorteCaja;
    testenv::muestra(w);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w->btnDoCorteZ);
    QVERIFY(w->Ocupado());
    QVERIFY(!w->CloseQuery());
    QCOMPARE(DialogTester::last().text, CorteCaja::kEsperaCorte);
    const int mostrados = DialogTester::records().size();
    testenv::clic(w->btnDoCorteZ);
    QCOMPARE(DialogTester::records().size(), mostrados);
    suelta = true;
    espera(*w);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("1"));
    QVERIFY(w->CloseQuery());
    delete w;
  }

  // A cut that cannot be stored (another workstation stored a cut of the box while this one
  // was computed) does not leave its figures on screen as if they were a cut's: they overlap
  // the other cut's. The count typed stays for the next try.
  void corteNoGuardadoNoQuedaEnPantalla() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    cuenta(w.grpBilletes, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::atomic<bool> suelta{false};
    detieneDolares(suelta);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    QVERIFY(w.Ocupado());
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 19:00:00")});
    suelta = true;
    espera(w);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("0"));
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("otra estación guardó un corte de la caja 1")));
    for (const auto& e : kImportesDia)
      QCOMPARE(w.findChild<QLabel*>(QLatin1String(e.etiqueta))->text(), CorteCajaTypes::TextoImporte(Currency()));
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1000.00"));
    QCOMPARE(w.mdlRetiros->Count(), 0);
  }

  // --- Stored cuts ---------------------------------------------------------------------

  void cortesGuardados() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    cuenta(w.grpBilletes, {1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 3});
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);

    // No selection yet.
    testenv::clic(w.btnPrintCorte);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Seleccione un corte"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Imprimir"));

    // A later movement inside the cut's window shows when the cut is selected again.
    testenv::EscribeMovimientos(conn(), {QStringLiteral("A 19:00:00 10")});
    w.dtInicio->setDate(QDate::currentDate().addDays(-1));
    QCOMPARE(w.mdlCortes->Count(), 0);
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("0.00"));
    QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(Currency()));
    w.dtInicio->setDate(QDate::currentDate());
    QCOMPARE(testenv::columna(w.lstCortes, 3), QStringList({"ADMINISTRADOR", "ADMINISTRADOR"}));
    QCOMPARE(testenv::columna(w.lstCortes, 2).last(), hoy("20:00:00").toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    testenv::clicFila(w.lstCortes, 1, 0);
    espera(w);
    QCOMPARE(w.lblCantidadAdicional->text(), QStringLiteral("$  210.25"));
    QCOMPARE(w.lblTotalEnCaja->text(), QStringLiteral("$ 1350.50"));
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("1361.50"));
    QCOMPARE(w.txtDiferencia->text(), QStringLiteral("21.00"));
    QCOMPARE(w.lblUsuario->text(), QStringLiteral("ADMINISTRADOR"));

    testenv::clic(w.btnPrintCorte);
    const QString desde = hoy("07:00:00").toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString hasta = hoy("20:00:00").toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    QCOMPARE(impresos(),
             QStringList{QStringLiteral("CORTE CAJA 1 USUARIO ADMINISTRADOR DE %1 A %2 MUESTRA %1 A %2 EI 500.00 "
                                        "EA 210.25 ACE 150.10 ACT 80.00 VE 1000.55 VT 400.00 RE 300.00 PP 120.40 "
                                        "GA 0.00 DE 60.00 RCE 0.00 RCT 0.00")
                             .arg(desde, hasta)});

    int paginas = 0;
    DialogTester::queueModal([&paginas](QDialog& d) {
      auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
      QVERIFY(vista);
      paginas = vista->PageCount();
      d.reject();
    });
    testenv::clic(w.SpTBXButton1);
    QCOMPARE(paginas, 1);
    QCOMPARE(sink_->sink().jobs().size(), 1);

    // The earlier cut of the day has no count row: the count stays empty.
    testenv::clicFila(w.lstCortes, 0, 0);
    espera(w);
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("0.00"));
    QCOMPARE(w.lblUsuario->text(), QString());
    QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(Currency()));
  }

  // "Imprimir corte" pressed while the selected cut is still being recomputed prints nothing
  // yet (its figures are not all in) and says so; once they are, it prints them.
  void imprimirDuranteElCalculo() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    std::atomic<bool> suelta{false};
    detieneDolares(suelta);
    testenv::clicFila(w.lstCortes, 0, 0);
    QVERIFY(w.Ocupado());
    DialogTester::clear();
    testenv::clic(w.btnPrintCorte);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, CorteCaja::kEsperaCorte);
    QCOMPARE(DialogTester::last().caption, CorteCaja::kCaption);
    suelta = true;
    espera(w);
    QVERIFY(sink_->sink().jobs().isEmpty());
    testenv::clic(w.btnPrintCorte);
    QCOMPARE(sink_->sink().jobs().size(), 1);
  }

  // A cut's end keeps its milliseconds: one that ends within the last second of a day is
  // listed on that day (and not on the next), and selected it shows its count.
  void corteDelUltimoSegundo() {
    const QDate dia = QDate::currentDate();
    CorteLote::Ahora = [dia] { return QDateTime(dia, QTime(23, 59, 59, 500)); };
    TfrmCorteCaja w;
    testenv::muestra(&w);
    const int antes = w.mdlCortes->Count();
    cuenta(w.grpBilletes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0});
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("1"));
    QCOMPARE(w.mdlCortes->Count(), antes + 1);
    testenv::clicFila(w.lstCortes, antes, 0);
    espera(w);
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("2.00"));
    w.dtInicio->setDate(dia.addDays(1));
    QCOMPARE(w.mdlCortes->Count(), 0);
  }

  // A new cut that is not stored leaves nothing to print under the stored cut selected before
  // it: the window's amounts, window and box are no longer that cut's.
  void corteNoGuardadoNoSeImprime() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    testenv::clicFila(w.lstCortes, 0, 0);   // the 07:00 cut
    espera(w);
    QVERIFY(w.lstCortes->selectionModel()->hasSelection());
    CteThreadUnit::TCorteComun::AntesDeConsulta = [](const QString& clase) {
      if (clase == QLatin1String("TVentasTotales"))
        throw std::runtime_error("sin conexión");
    };
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("0"));
    testenv::clic(w.btnPrintCorte);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Seleccione un corte"));
    QCOMPARE(impresos(), QStringList());
  }

  // A stored cut chosen while another one is recomputed (the cashier going down the list with
  // the arrow key) is not taken, and is not left marked either: the marked row is the cut whose
  // figures are on screen and print.
  void seleccionDuranteElCalculo() {
    escribeDia();
    TfrmCorteCaja w;
    testenv::muestra(&w);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(w.mdlCortes->Count(), 2);
    std::atomic<bool> suelta{false};
    detieneDolares(suelta);
    testenv::clicFila(w.lstCortes, 0, 0);   // the 07:00 cut
    QVERIFY(w.Ocupado());
    w.lstCortes->setFocus();
    QTest::keyClick(w.lstCortes, Qt::Key_Down);
    suelta = true;
    espera(w);
    const QModelIndexList marcadas = w.lstCortes->selectionModel()->selectedRows();
    QCOMPARE(marcadas.size(), 1);
    QCOMPARE(marcadas.first().row(), 0);
    QCOMPARE(w.dtFechaFinal, hoy("07:00:00"));
    // The key goes on from the marked row.
    QTest::keyClick(w.lstCortes, Qt::Key_Down);
    espera(w);
    QCOMPARE(w.lstCortes->selectionModel()->selectedRows().first().row(), 1);
    QCOMPARE(w.dtFechaFinal, hoy("20:00:00"));
    QCOMPARE(w.lblTotalEnCaja->text(), QStringLiteral("$ 1340.50"));
  }

  // --- Cuts of one box and of every box, mixed ------------------------------------------

  // Two boxes through a day: a cut of box 1 at 10:00, a cut of every box at 12:00 (typed 0 at
  // "Caja del Corte", or the shift window of a workstation without a box), a cut of box 2 at
  // 14:00 and of box 1 at 15:00. Each cut counts the drawers exactly: the cashier counts what
  // the drawer(s) hold and the difference is 0. Every movement is counted once: the cut of
  // every box takes box 2 from its beginning and box 1 from its own cut, and each box's next
  // cut starts at the cut of every box, as does its drawer amount. Each stored cut, selected
  // again, shows what it stored.
  void cajasYTodasLasCajas_data() {
    QTest::addColumn<bool>("turno");
    QTest::newRow("todas en el corte del dia") << false;
    QTest::newRow("todas en el corte de turno") << true;
  }
  void cajasYTodasLasCajas() {
    QFETCH(bool, turno);
    testenv::EscribeMovimientos(conn(), {
        QStringLiteral("I 08:00:00 500"), QStringLiteral("V T 09:00:00 100 1"), QStringLiteral("R 09:30:00 50"),
        QStringLiteral("I 08:00:00 300 caja2"), QStringLiteral("V T 09:10:00 200 1 caja2"),
        QStringLiteral("R 09:40:00 20 caja2")});
    TfrmCorteCaja w;
    testenv::muestra(&w);
    const auto cortaDia = [&](const char* a, const QString& caja, const char* cajon) {
      CorteLote::Ahora = [a] { return hoy(a); };
      const Currency esperado = *Currency::parse(QLatin1String(cajon));
      const QList<int> conteo = testenv::Billetes(esperado);
      cuenta(w.grpBilletes, conteo + QList<int>(11 - conteo.size(), 0));
      respondeCorte(caja);
      testenv::clic(w.btnDoCorteZ);
      espera(w);
      QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(esperado));
      QCOMPARE(w.txtDiferencia->text(), QStringLiteral("0.00"));
    };
    // Box 1: 500 + 100 - 50.
    cortaDia("10:00:00", QStringLiteral("1"), "550");
    testenv::EscribeMovimientos(conn(), {QStringLiteral("V T 11:00:00 40 1"), QStringLiteral("V T 11:10:00 60 1 caja2"),
                                         QStringLiteral("R 11:20:00 10 caja2")});
    // Every box: box 1 since 10:00 (40), box 2 since its beginning (300 + 200 - 20 + 60 - 10).
    if (turno) {
      testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
      CorteLote::Ahora = [] { return hoy("12:00:00"); };
      TfrmCorteCajaUsuarios u;
      testenv::muestra(&u);
      const QList<int> conteo = testenv::Billetes(Currency(570));
      cuenta(u.grpBilletes, conteo + QList<int>(11 - conteo.size(), 0));
      corta(u, true);
      testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    } else {
      cortaDia("12:00:00", QStringLiteral("0"), "570");
    }
    QCOMPARE(scalar(QStringLiteral("SELECT %1 || ' ' || caja FROM cortes WHERE FechaHoraFinal = (SELECT "
                                   "MAX(FechaHoraFinal) FROM cortes)")
                        .arg(hora("FechaHoraInicial"))),
             QStringLiteral("10:00:00 0"));
    QCOMPARE(scalar(QStringLiteral("SELECT CAST(ImporteSistema AS VARCHAR(24)) || ' ' || CAST(Diferencia AS VARCHAR(24)) "
                                   "FROM CORTEUSUARIOS WHERE FechaFinal = (SELECT MAX(FechaFinal) FROM CORTEUSUARIOS)")),
             QStringLiteral("570.0000 0.0000"));
    testenv::EscribeMovimientos(conn(), {QStringLiteral("V T 13:00:00 7 1"), QStringLiteral("V T 13:10:00 9 1 caja2")});
    // The drawer of each box since the cut of every box.
    for (int caja : {1, 2})
      QCOMPARE(ValuesInBoxUnit::CalculaEfectivoCaja(conn(), caja, CorteRegistros::FinUltimoCorte(conn(), caja),
                                                    hoy("13:30:00")),
               Currency(caja == 1 ? 7 : 9));
    cortaDia("14:00:00", QStringLiteral("2"), "9");
    cortaDia("15:00:00", QStringLiteral("1"), "7");

    // Each movement once: 500 + 100 - 50 + 40 + 7 and 300 + 200 - 20 + 60 - 10 + 9.
    QCOMPARE(filas(QStringLiteral("SELECT c.caja, %1, %2, CAST(cu.ImporteSistema AS VARCHAR(24)) FROM cortes c JOIN "
                                  "CORTEUSUARIOS cu ON (cu.FechaFinal = c.FechaHoraFinal) ORDER BY c.FechaHoraFinal")
                       .arg(hora("c.FechaHoraInicial"), hora("c.FechaHoraFinal"))),
             QStringList({QStringLiteral("1|00:00:00|10:00:00|550.0000"), QStringLiteral("0|10:00:00|12:00:00|570.0000"),
                          QStringLiteral("2|12:00:00|14:00:00|9.0000"), QStringLiteral("1|12:00:00|15:00:00|7.0000")}));
    QCOMPARE(scalar(QStringLiteral("SELECT CAST(SUM(ImporteSistema) AS VARCHAR(24)) FROM CORTEUSUARIOS")),
             QStringLiteral("1136.0000"));
    // Selected again, each cut shows what it stored.
    const QStringList guardados = {QStringLiteral("550"), QStringLiteral("570"), QStringLiteral("9"), QStringLiteral("7")};
    QCOMPARE(w.mdlCortes->Count(), 4);
    for (int i = 0; i < 4; ++i) {
      testenv::clicFila(w.lstCortes, i, 0);
      espera(w);
      QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(*Currency::parse(guardados[i])));
    }
  }

  // --- Dollars in the drawer -----------------------------------------------------------

  // A 100.00 ticket paid with 10 USD at 17.50, 75.00 of change in pesos, after 500.00 of
  // opening cash: the drawer holds 425.00 pesos and 10 USD. Both cut windows count the dollars
  // in their own box, value them at the rate they were taken at (also once the rate has
  // changed), store them with the count, and show the dollars received as dollars.
  void dolaresContados_data() {
    QTest::addColumn<bool>("turno");
    QTest::addColumn<QString>("dolares");
    QTest::addColumn<QString>("tipoCambioAhora");
    QTest::addColumn<QString>("contado");
    QTest::addColumn<QString>("diferencia");
    QTest::newRow("exacto") << false << "10" << "17.5" << "600.0000" << "0.0000";
    QTest::newRow("exacto tras cambiar el tipo de cambio") << false << "10" << "19" << "600.0000" << "0.0000";
    QTest::newRow("sin contar los dolares") << false << "0" << "17.5" << "425.0000" << "-175.0000";
    QTest::newRow("dos dolares de mas") << false << "12" << "19" << "635.0000" << "35.0000";
    QTest::newRow("corte de turno exacto") << true << "10" << "19" << "600.0000" << "0.0000";
    QTest::newRow("corte de turno con centavos") << true << "9.50" << "17.5" << "591.2500" << "-8.7500";
  }
  // Dollars taken at a rate with four decimals are worth, in the cut, the whole cents the sale
  // took them for: 10 USD at 18.4567 are 184.57 pesos, a 100.07 ticket leaves 84.50 of change,
  // and the drawer (500.00 - 84.50 pesos and the 10 USD) matches the cut to the cent.
  void dolaresAlCentavo() {
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 500"),
                                         QStringLiteral("V T 09:00:00 100.07 1 84.50")});
    db::TSql(conn(), QStringLiteral("INSERT INTO ControlDolares (venta, dolares, tipocambio) "
                                    "VALUES ((SELECT MAX(clave) FROM ventas), 10, 18.4567)"))
        .Ejecuta();
    CorteLote::Ahora = [] { return hoy("10:00:00"); };
    TfrmCorteCaja w;
    testenv::muestra(&w);
    // 4 x 100 + 10 + 5 + 0.50 pesos, and the dollars in their own box.
    cuenta(w.grpBilletes, {0, 0, 0, 4, 0, 0, 1, 1, 0, 0, 1});
    QLineEdit* caja = w.grpBilletes->txtDolares;
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, QStringLiteral("10"));
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(filas(QStringLiteral("SELECT %1, %2, %3 FROM CORTEUSUARIOS")
                       .arg(texto("ImporteUsuario"), texto("ImporteSistema"), texto("Diferencia"))),
             QStringList{QStringLiteral("600.0700|600.0700|0.0000")});
    QCOMPARE(w.txtDiferencia->text(), QStringLiteral("0.00"));
  }

  void dolaresContados() {
    QFETCH(bool, turno);
    QFETCH(QString, dolares);
    QFETCH(QString, tipoCambioAhora);
    QFETCH(QString, contado);
    QFETCH(QString, diferencia);
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 500"),
                                         QStringLiteral("V T 09:00:00 100 1 75")});
    db::TSql(conn(), QStringLiteral("INSERT INTO ControlDolares (venta, dolares, tipocambio) "
                                    "VALUES ((SELECT MAX(clave) FROM ventas), 10, 17.5)"))
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE tipopago SET montominimo = :tc WHERE modo = 'DOLARES'"))
        .c(QStringLiteral("tc"), *Currency::parse(tipoCambioAhora))
        .Ejecuta();
    CorteLote::Ahora = [] { return hoy("10:00:00"); };
    // 4 x 100 + 20 + 5 pesos, and the dollars in their own box.
    const QList<int> pesos = {0, 0, 0, 4, 0, 1, 0, 1, 0, 0, 0};
    auto cuentaDolares = [&](ConteoBilletes::TConteoBilletes* g) {
      cuenta(g, pesos);
      QLineEdit* caja = g->Caja(ConteoBilletes::TConteoBilletes::kCajas);
      QCOMPARE(caja, g->txtDolares);
      caja->setFocus();
      caja->selectAll();
      QTest::keyClicks(caja, dolares);
      QCOMPARE(g->txtTotal->text(), QStringLiteral("425.00"));   // the pesos
    };
    const QString consulta = QStringLiteral("SELECT %1, %2, %3, %4 FROM CORTEUSUARIOS")
                                 .arg(texto("ImporteUsuario"), texto("ImporteSistema"), texto("Diferencia"),
                                      texto("Dolares"));
    const QStringList esperado{contado + QStringLiteral("|600.0000|") + diferencia + QLatin1Char('|') +
                               Currency::parse(dolares)->toSqlText()};
    if (turno) {
      TfrmCorteCajaUsuarios w;
      testenv::muestra(&w);
      cuentaDolares(w.grpBilletes);
      DialogTester::queueAnswer(ui::IDYES);
      testenv::clic(w.btnImprimirCorte);
      espera(w);
      QCOMPARE(filas(consulta), esperado);
      QCOMPARE(w.grpBilletes->txtDolares->text(), QStringLiteral("0"));   // went with the cut
      return;
    }
    TfrmCorteCaja w;
    testenv::muestra(&w);
    cuentaDolares(w.grpBilletes);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(w.lblDolares->text(), CorteCajaTypes::TextoImporte(Currency(10)));
    QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(Currency(600)));
    QCOMPARE(filas(consulta), esperado);
    QCOMPARE(w.txtDiferencia->text(), diferencia.chopped(2));
    // The count stays on show beside its difference, dollars included.
    QCOMPARE(Currency::parse(w.grpBilletes->txtDolares->text())->toString(), Currency::parse(dolares)->toString());
    // The stored cut shows its dollars again, and the same difference.
    testenv::clicFila(w.lstCortes, 1, 0);
    espera(w);
    QCOMPARE(Currency::parse(w.grpBilletes->txtDolares->text())->toString(), Currency::parse(dolares)->toString());
    QCOMPARE(w.txtDiferencia->text(), diferencia.chopped(2));
  }

  // --- The shift cut -------------------------------------------------------------------

  // A withdrawal or a deposit made in the second a cut ends, just after the cut was asked for,
  // is stamped in that second (movements are stamped to the second): it belongs to exactly one
  // stored cut, never to none. On the machine's clock, as a shop runs.
  void movimientoEnElSegundoDelCorte_data() {
    QTest::addColumn<QString>("insercion");
    QTest::addColumn<int>("efecto");
    QTest::newRow("retiro") << "INSERT INTO retiros (fecha, hora, FechaHora, usuario, importe, caja) "
                               "VALUES (:f, :h, :fh, 1, 50, 1)"
                            << -50;
    QTest::newRow("deposito") << "INSERT INTO entradaefectivo (fecha, hora, FechaHora, usuario, importe, caja, tipo) "
                                 "VALUES (:f, :h, :fh, 1, 50, 1, 'A')"
                              << 50;
  }
  void movimientoEnElSegundoDelCorte() {
    QFETCH(QString, insercion);
    QFETCH(int, efecto);
    CorteLote::Ahora = [] { return QDateTime::currentDateTime(); };
    const QDateTime antes = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(-5);
    CorteRegistros::GuardarCorteZ(conn(), antes.addSecs(-60), antes, QStringLiteral("1"), QStringLiteral("1"));
    TfrmCorteCaja w;
    testenv::muestra(&w);
    // The first cut is asked for at the start of a second, so that the movement after it
    // comes within that same second.
    while (QTime::currentTime().msec() > 50) QThread::msleep(5);
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    const QDateTime t = CorteLote::AlSegundo(QDateTime::currentDateTime());
    db::TSql(conn(), insercion).p(QStringLiteral("f"), t.date()).p(QStringLiteral("h"), t.time()).p(QStringLiteral("fh"), t).Ejecuta();
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("2"));
    QCOMPARE(*Currency::parse(scalar(QStringLiteral("SELECT SUM(ImporteSistema) FROM CORTEUSUARIOS"))), Currency(efecto));
    // And each cut recomputed over its own window gives what it stored.
    cortesCuadran();
  }

  // A document of another workstation moving box 1's cash, saved on a connection of its own
  // ("venta": a cash ticket of three articles; "compra" or "gasto": one piece bought in cash at
  // 10); alEstampar runs inside its save once its header is written, with its stamp. What it
  // adds to the box's system amount.
  Currency guardaDocumento(const QString& documento, const std::function<void()>& alEstampar) {
    auto cn = folder_->connect();
    if (documento == QLatin1String("venta")) {
      QStringList codigos;
      std::vector<int> claves;
      testenv::CodigosYClaves(*cn, testenv::ArticulosCajas(), codigos, claves);
      testenv::VentaContado v(*cn, QStringLiteral("TICKET"), codigos, [](int) { return Currency(1); }, 1,
                              testenv::AlmacenTienda(*cn));
      v.Parametros.DespuesDePaso = [&](int paso) {
        if (paso == 2) alEstampar();
      };
      ConfigVentas::TConfigVentas config;
      Cfdi::Classes::TclsFactura factura;
      factura.SetIsPagoCredito(false);
      VentaGuardado::GuardaDatos(*cn, v.Venta, v.Pagos, factura, config, v.Parametros);
      return v.Parametros.rTotal;
    }
    const testenv::CatalogoCompras cat(*cn);
    ComprasTypes::TCompra compra;
    testenv::PreparaCompra(compra, cat.Proveedor, QStringLiteral("F-CORTE"));
    testenv::RenglonCompra(*cn, compra, cat.Cajas, Currency(1), Currency(10), 0, cat.Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(
        compra, cat.Tienda, documento == QLatin1String("gasto") ? QStringLiteral("GASTO") : QStringLiteral("MERCANCIA"));
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    p.DespuesDePaso = [&](int paso) {
      if (paso == 3) alEstampar();
    };
    CompraGuardado::GuardaCompra(*cn, compra, pagos, p);
    return -Currency(10);
  }

  // Another workstation's document moving the box's cash is being saved when the cut is asked
  // for: it was stamped before the cut's end and has not committed yet. The cut waits for it,
  // so its cash is in exactly one of this cut and the next one, never in neither. On the
  // machine's clock, as a shop runs; the document stays open until the cut is stored, or 3 s at
  // most. After the data reset emptied the boxes, the box's first document and its cut still
  // wait for each other.
  void documentoGuardandoseDuranteElCorte_data() {
    QTest::addColumn<bool>("turno");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<bool>("cajasBorradas");
    QTest::newRow("venta, corte del dia") << false << "venta" << false;
    QTest::newRow("compra, corte del dia") << false << "compra" << false;
    QTest::newRow("gasto, corte de turno") << true << "gasto" << false;
    QTest::newRow("venta tras borrar las cajas, corte del dia") << false << "venta" << true;
    QTest::newRow("compra tras borrar las cajas, corte de turno") << true << "compra" << true;
  }
  void documentoGuardandoseDuranteElCorte() {
    QFETCH(bool, turno);
    QFETCH(QString, documento);
    QFETCH(bool, cajasBorradas);
    if (cajasBorradas)
      db::TSql(conn(), QStringLiteral("DELETE FROM cajas")).Ejecuta();
    CorteLote::Ahora = [] { return QDateTime::currentDateTime(); };
    const QDateTime antes = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(-5);
    CorteRegistros::GuardarCorteZ(conn(), antes.addSecs(-60), antes, QStringLiteral("1"), QStringLiteral("1"));
    auto w = ventanaCorte(turno);

    Currency efecto;
    QCOMPARE(cortaMientras(*w, turno, [&](const std::function<void()>& alEstampar) {
      efecto = guardaDocumento(documento, alEstampar);
    }),
             QString());
    QVERIFY(!efecto.isZero());
    corta(*w, turno);

    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("2"));
    QCOMPARE(*Currency::parse(scalar(QStringLiteral("SELECT SUM(ImporteSistema) FROM CORTEUSUARIOS"))), efecto);
    cortesCuadran();
  }

  // A sale an earlier cut counted is being cancelled at the box when the box's cut is asked
  // for: the cancellation was stamped before the cut's end and has not committed yet. The cut
  // waits for it, so the cash it hands back is in exactly one of this cut and the next one,
  // never in neither. The cancellation stays open until the cut is stored, or 3 s at most.
  void cancelacionDuranteElCorte_data() { ambasVentanas(); }
  void cancelacionDuranteElCorte() {
    QFETCH(bool, turno);
    CorteLote::Ahora = [] { return QDateTime::currentDateTime(); };
    const QDateTime antes = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(-5);
    CorteRegistros::GuardarCorteZ(conn(), antes.addSecs(-60), antes, QStringLiteral("1"), QStringLiteral("1"));
    auto w = ventanaCorte(turno);
    const Currency vendido = guardaDocumento(QStringLiteral("venta"), [] {});
    const int venta = scalar(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    corta(*w, turno);
    QCOMPARE(*Currency::parse(scalar(QStringLiteral("SELECT SUM(ImporteSistema) FROM CORTEUSUARIOS"))), vendido);

    bool cancelada = false;
    const QString error = cortaMientras(*w, turno, [&](const std::function<void()>& alEstampar) {
      CancelaVenta::TrasMarcar = alEstampar;
      auto cn = folder_->connect();
      cancelada = CancelaVenta::CancelaVenta(*cn, venta, QStringLiteral("TICKET"), testenv::AlmacenTienda(*cn), 1);
    });
    CancelaVenta::TrasMarcar = nullptr;
    QCOMPARE(error, QString());
    QVERIFY(cancelada);
    corta(*w, turno);

    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("3"));
    QCOMPARE(*Currency::parse(scalar(QStringLiteral("SELECT SUM(ImporteSistema) FROM CORTEUSUARIOS"))), Currency());
    cortesCuadran();
  }

  // Cash put in the drawer while the box's cut is taken from the office (a deposit, or the
  // opening cash of the day): the prompt opened before the cut's end, its amount accepted after
  // the cut was stored. The cash is in exactly one of this cut and the next one, never in
  // neither.
  void entradaDuranteElCorte_data() {
    QTest::addColumn<bool>("inicial");
    QTest::newRow("deposito") << false;
    QTest::newRow("dinero inicial") << true;
  }
  void entradaDuranteElCorte() {
    QFETCH(bool, inicial);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString());   // no slip
    CorteLote::Ahora = [] { return QDateTime::currentDateTime(); };
    const QDateTime antes = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(-5);
    CorteRegistros::GuardarCorteZ(conn(), antes.addSecs(-60), antes, QStringLiteral("1"), QStringLiteral("1"));
    auto cortaDesdeLaOficina = [this] {
      const QDateTime ini = CorteRegistros::FinUltimoCorte(conn(), 1);
      const QDateTime fin = CorteLote::FinCorteNuevo(conn(), 1);
      CorteItems::TResultadosCorte r{};
      QCOMPARE(CorteItems::CorreItems(ini, fin, 1, r), QStringList());
      CorteRegistros::GuardaCorte(conn(), ini, fin, 1, 1, 1, CorteRegistros::TMontosCorte::DeResultados(r), {});
    };
    DialogTester::queueModal([&](QDialog& d) {
      cortaDesdeLaOficina();
      fakes::Teclea(d.findChild<QLineEdit*>(QStringLiteral("txtCantidad")), QStringLiteral("250"));
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    QVERIFY(inicial ? EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false)
                    : EntradaEfectivo::DepositoEfectivo(nullptr));
    cortaDesdeLaOficina();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("2"));
    QCOMPARE(*Currency::parse(scalar(QStringLiteral("SELECT SUM(ImporteSistema) FROM CORTEUSUARIOS"))), Currency(250));
    cortesCuadran();
  }

  // A sale at the box that keeps it beyond the program's lock wait: the cut is not made and
  // the cashier is told; once the box is free, the cut is made.
  void cajaOcupadaNoCorta_data() { ambasVentanas(); }
  void cajaOcupadaNoCorta() {
    QFETCH(bool, turno);
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 500")});
    auto w = ventanaCorte(turno);
    auto otra = folder_->connect();
    std::optional<db::TTransaccion> vendiendo(std::in_place, *otra);
    db::TSql(*otra, QStringLiteral("SELECT numero FROM cajas WHERE numero = 1 WITH LOCK")).Escalar();
    // Not waiting, the lock wait runs out at once.
    const int espera0 = conn().LockTimeout;
    conn().LockTimeout = 0;
    const int mostrados = DialogTester::records().size();
    pideCorte(*w, turno);
    conn().LockTimeout = espera0;
    QCOMPARE(DialogTester::last().text, QStringLiteral("La caja 1 siguió ocupada guardando una venta, una compra u otro corte.\n"
                                                       "El corte no se guardó; hágalo de nuevo en un momento."));
    QVERIFY(DialogTester::records().size() > mostrados);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM cortes")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("0"));
    QVERIFY(!ocupada(*w, turno));

    vendiendo.reset();
    corta(*w, turno);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM CORTEUSUARIOS").arg(texto("ImporteSistema"))),
             QStringLiteral("500.0000"));
  }

  // A box number that is no box of the shop (a typo at "Caja del Corte", or a [Config] Caja
  // naming none) is refused, with no cut stored and no box created; a box whose row the data
  // reset removed, but that has movements, is still cut. A [Config] Caja that is no number
  // from 1 up is not cut as box 0, every box.
  void cajaQueNoExiste_data() {
    QTest::addColumn<bool>("turno");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<bool>("cajasBorradas");
    QTest::newRow("corte del dia, caja 33") << false << "33" << false;
    QTest::newRow("corte de turno, caja 33 configurada") << true << "33" << false;
    QTest::newRow("corte de turno, caja -1 configurada") << true << "-1" << false;
    QTest::newRow("corte de turno, caja abc configurada") << true << "abc" << false;
    QTest::newRow("corte de turno, caja 1.5 configurada") << true << "1.5" << false;
    QTest::newRow("caja sin registro con movimientos, corte del dia") << false << "1" << true;
    QTest::newRow("caja sin registro con movimientos, corte de turno") << true << "1" << true;
  }
  void cajaQueNoExiste() {
    QFETCH(bool, turno);
    QFETCH(QString, caja);
    QFETCH(bool, cajasBorradas);
    escribeDia();
    if (cajasBorradas)
      db::TSql(conn(), QStringLiteral("DELETE FROM cajas")).Ejecuta();
    const QString cajas = QStringLiteral("SELECT COUNT(*) FROM cajas");
    const QString antes = scalar(cajas);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), caja);
    auto w = ventanaCorte(turno);
    if (turno) {
      DialogTester::queueAnswer(ui::IDYES);
      testenv::clic(static_cast<TfrmCorteCajaUsuarios&>(*w).btnImprimirCorte);
    } else {
      respondeCorte(caja);
      testenv::clic(static_cast<TfrmCorteCaja&>(*w).btnDoCorteZ);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!ocupada(*w, turno), 30000);
    if (cajasBorradas) {
      QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("1"));
      QCOMPARE(scalar(QStringLiteral("SELECT MAX(caja) FROM cortes")), caja);
      return;
    }
    bool esNumero = false;
    if (caja.toInt(&esNumero) < 1 || !esNumero)
      QCOMPARE(DialogTester::last().text, rezConsts::MensajeCajaNoValida(caja));
    else
      QCOMPARE(DialogTester::last().text,
               QStringLiteral("La caja %1 no existe: no está dada de alta en Sistema->Configuración->General ni tiene "
                              "movimientos.\nEl corte no se hizo.")
                   .arg(caja));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM cortes")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("0"));
    QCOMPARE(scalar(cajas), antes);
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  // The supervisor's leave of a cut, C02 given for this end-of-day cut or C03 the shift window
  // was opened with, taken away at another workstation before the cut is stored (while the
  // box is asked for, or while the shift window stays open): nothing is stored and the cashier
  // is told; the next cut with a leave that stands is stored. Another privilege taken away
  // does not stand in the way.
  void autorizacionRetiradaNoCorta_data() {
    QTest::addColumn<bool>("turno");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("guarda");
    const QString desactiva = QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1");
    QTest::newRow("dia, sin C02") << false << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'C02'" << false;
    QTest::newRow("dia, supervisor desactivado") << false << desactiva << false;
    QTest::newRow("dia, sin C03") << false << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'C03'" << true;
    QTest::newRow("turno, sin C03") << true << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'C03'" << false;
    QTest::newRow("turno, supervisor desactivado") << true << desactiva << false;
    QTest::newRow("turno, sin C02") << true << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'C02'" << true;
  }
  void autorizacionRetiradaNoCorta() {
    QFETCH(bool, turno);
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 500")});
    auto w = ventanaCorte(turno);
    DialogTester::clear();
    QString codigo;
    if (turno) {
      codigo = QStringLiteral("C03");
      static_cast<TfrmCorteCajaUsuarios&>(*w).AutorizacionApertura = Autoriza::TAutorizacion{codigo, 1};
      db::TSql(conn(), cambio).Ejecuta();
      pideCorte(*w, turno);
    } else {
      codigo = QStringLiteral("C02");
      DialogTester::queueAnswer(ui::IDYES);
      testenv::AutorizaSupervisor();
      DialogTester::queueModal([this, cambio](QDialog& d) {
        db::TSql(conn(), cambio).Ejecuta();
        auto& f = static_cast<FechaUnit::TfrmFecha&>(d);
        fakes::Teclea(f.cmbCajas->lineEdit(), QStringLiteral("1"));
        f.btnAceptar->click();
      });
      testenv::clic(static_cast<TfrmCorteCaja&>(*w).btnDoCorteZ);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!ocupada(*w, turno), 30000);
    QVERIFY(!conn().InTransaction());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM cortes")), guarda ? QStringLiteral("2") : QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), guarda ? QStringLiteral("1") : QStringLiteral("0"));
    if (guarda)
      return;
    QCOMPARE(DialogTester::last().text, testenv::AutorizacionRetirada(codigo, QStringLiteral(" El corte no se guardó.")));
    QVERIFY(sink_->sink().jobs().isEmpty());
    if (!turno)   // the amounts of a cut not stored are not left on screen to be printed
      QCOMPARE(static_cast<TfrmCorteCaja&>(*w).lblTotalEnCaja->text(), QStringLiteral("$    0.00"));
  }

  void corteDeTurno() {
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 500"),
                                         QStringLiteral("V T 09:00:00 100 1")});
    CorteLote::Ahora = [] { return hoy("10:00:00"); };
    TfrmCorteCajaUsuarios w;
    testenv::muestra(&w);
    QCOMPARE(w.lblCaja->text(), QStringLiteral("1"));
    QCOMPARE(w.lblUsuario->text(), QStringLiteral("ADMINISTRADOR"));
    cuenta(w.grpBilletes, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    DialogTester::queueAnswer(ui::IDYES);
    testenv::clic(w.btnImprimirCorte);
    espera(w);
    // The count went with the stored cut.
    QCOMPARE(w.grpBilletes->txtTotal->text(), QStringLiteral("0.00"));

    // Movements after the first shift cut, then the second one covers only them, from an
    // empty count.
    testenv::EscribeMovimientos(conn(), {QStringLiteral("V T 11:00:00 40 1"), QStringLiteral("R 11:30:00 30")});
    CorteLote::Ahora = [] { return hoy("12:00:00"); };
    DialogTester::queueAnswer(ui::IDYES);
    testenv::clic(w.btnImprimirCorte);
    espera(w);

    QCOMPARE(filas(QStringLiteral("SELECT usuario, %1, %2, %3, %4, %5, B500, B100 FROM CORTEUSUARIOS ORDER BY FechaFinal")
                       .arg(hora("FechaInicial"), hora("FechaFinal"), texto("ImporteUsuario"), texto("ImporteSistema"),
                            texto("Diferencia"))),
             QStringList({QStringLiteral("1|07:00:00|10:00:00|600.0000|600.0000|0.0000|1|1"),
                          QStringLiteral("1|10:00:00|12:00:00|0.0000|10.0000|-10.0000|0|0")}));
    QCOMPARE(filas(QStringLiteral("SELECT caja, usuario, %1, %2 FROM cortes ORDER BY FechaHoraFinal")
                       .arg(hora("FechaHoraInicial"), hora("FechaHoraFinal"))),
             QStringList({QStringLiteral("1|1|07:00:00|07:00:00"), QStringLiteral("1|1|07:00:00|10:00:00"),
                          QStringLiteral("1|1|10:00:00|12:00:00")}));
    const auto fmt = [](const char* h) { return hoy(h).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); };
    QCOMPARE(impresos(),
             QStringList({QStringLiteral("CORTE CAJA 1 USUARIO ADMINISTRADOR DE %1 A %2 MUESTRA %1 A %2 EI 500.00 "
                                         "EA 0.00 ACE 0.00 ACT 0.00 VE 100.00 VT 0.00 RE 0.00 PP 0.00 GA 0.00 DE 0.00 "
                                         "RCE 0.00 RCT 0.00").arg(fmt("07:00:00"), fmt("10:00:00")),
                          QStringLiteral("CORTE CAJA 1 USUARIO ADMINISTRADOR DE %1 A %2 MUESTRA %1 A %2 EI 0.00 "
                                         "EA 0.00 ACE 0.00 ACT 0.00 VE 40.00 VT 0.00 RE 30.00 PP 0.00 GA 0.00 DE 0.00 "
                                         "RCE 0.00 RCT 0.00").arg(fmt("10:00:00"), fmt("12:00:00"))}));
    QCOMPARE(DialogTester::records().size(), 2);   // the two questions
  }

  void corteDeTurnoFallido() {
    testenv::EscribeMovimientos(conn(), {QStringLiteral("CORTE 07:00:00"), QStringLiteral("I 08:00:00 500")});
    CteThreadUnit::TCorteComun::AntesDeConsulta = [](const QString& clase) {
      if (clase == QLatin1String("TEfectivoInicial")) throw std::runtime_error("sin conexión");
    };
    TfrmCorteCajaUsuarios w;
    testenv::muestra(&w);
    DialogTester::queueAnswer(ui::IDYES);
    testenv::clic(w.btnImprimirCorte);
    espera(w);
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se pudieron calcular todos los importes del corte.\n"
                                                       "Importes que fallaron: Dinero inicial en caja.\n"
                                                       "El corte no se guardó; puede hacerlo de nuevo."));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM cortes")), QStringLiteral("1"));
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  void corteDeTurnoNo() {
    TfrmCorteCajaUsuarios w;
    testenv::muestra(&w);
    DialogTester::queueAnswer(ui::IDNO);
    testenv::clic(w.btnImprimirCorte);
    QVERIFY(!w.Ocupado());
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Impresión de corte"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CORTEUSUARIOS")), QStringLiteral("0"));
  }

  // --- Cash drawer --------------------------------------------------------------------

  // The end-of-day cut opens the drawer once the cut is stored; the shift cut when its window
  // opens, before anything is counted. Only with [Config] EnableCajon "S".
  void cajon_data() {
    QTest::addColumn<bool>("turno");
    QTest::addColumn<QString>("enable");
    QTest::newRow("corte del dia") << false << "S";
    QTest::newRow("corte del dia sin cajon") << false << "N";
    QTest::newRow("turno") << true << "S";
    QTest::newRow("turno sin cajon") << true << "";
  }
  void cajon() {
    QFETCH(bool, turno);
    QFETCH(QString, enable);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("EnableCajon"), enable);
    const bool abre = enable == QLatin1String("S");
    QFile cajon(folder_->file(QStringLiteral("cajon.prn")));
    if (turno) {
      TfrmCorteCajaUsuarios w;
      QCOMPARE(cajon.exists(), abre);
      return;
    }
    TfrmCorteCaja w;
    testenv::muestra(&w);
    QVERIFY(!cajon.exists());
    respondeCorte(QStringLiteral("1"));
    testenv::clic(w.btnDoCorteZ);
    espera(w);
    QCOMPARE(cajon.exists(), abre);
    if (abre) {
      QVERIFY(cajon.open(QIODevice::ReadOnly));
      QCOMPARE(cajon.readAll(), QByteArray::fromHex("1B40" "0D0A" "1B2101" "0D0A" "011B70003C78" "0D0A"));
    }
  }

  // --- Count boxes ---------------------------------------------------------------------

  void conteo_data() {
    QTest::addColumn<QList<int>>("conteo");
    QTest::addColumn<QString>("total");
    QTest::newRow("uno de cada") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << "1888.50";
    QTest::newRow("tres de 50 centavos") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3} << "1.50";
    QTest::newRow("nada") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "0.00";
  }
  void conteo() {
    QFETCH(QList<int>, conteo);
    QFETCH(QString, total);
    TfrmCorteCajaUsuarios w;
    testenv::muestra(&w);
    cuenta(w.grpBilletes, conteo);
    QCOMPARE(w.grpBilletes->txtTotal->text(), total);
  }

  void teclasDelConteo() {
    TfrmCorteCajaUsuarios w;
    testenv::muestra(&w);
    w.activateWindow();
    auto* g = w.grpBilletes;
    g->txt1000->setFocus();
    QTest::keyClick(g->txt1000, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), g->txt500);
    QTest::keyClick(g->txt500, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), g->txt200);
    QTest::keyClick(g->txt200, Qt::Key_Up);
    QTRY_COMPARE(QApplication::focusWidget(), g->txt500);
    QTest::keyClick(g->txt500, Qt::Key_Up);
    QTRY_COMPARE(QApplication::focusWidget(), g->txt1000);
    // Enter after the last coin goes on to the dollars, then to the button: a count typed with
    // Enter alone reaches every box before the cut is printed.
    g->txt05->setFocus();
    QTest::keyClick(g->txt05, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), g->txtDolares);
    QTest::keyClick(g->txtDolares, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), w.btnImprimirCorte);
    QTest::keyClick(w.btnImprimirCorte, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), g->txtDolares);
  }
};

TOLVAR_TEST_MAIN(TestCorteCaja)
#include "tst_CorteCaja.moc"
