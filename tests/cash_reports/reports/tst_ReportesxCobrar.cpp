// The receivables reports over instalments and payments written for the test: the pending
// instalments of the range (paid, cancelled and other months left out) and the payments
// received in it; position and choice kept in the section the purchase report window reads.
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"
#include "support/VistaReporte.h"

#include "cash_reports/reports/ReportesxCobrar.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using money::Currency;
using ReportesxCobrar::TfrmReportesxCobrar;

// Before each test init opens a demo folder and writes one sale with five instalments and three
// payments, of which only some belong in March 2025. The tests then work the window as a user
// would: show it, choose a report in grpOrden (0 pending instalments, 1 payments received), set
// the dates and press btnImprimir. The printed text or the recorded messages are compared with
// figures worked out from those rows.
class TestReportesxCobrar : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;   // the process's own temporary folder: copies of other test programs never count
  // Names taken from the demo data by init. Keys are looked up from them when needed, so cliente()
  // works only after init has read both.
  QString cliente1_, cliente2_;
  // Key of the sale written by init, kept so that a test can hang further instalments on it.
  int venta_ = 0;
  int x2_ = 0;   // the instalment of 150 due on the last day of the range, nothing paid

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // Any number other than 1 means the second client.
  int cliente(int n) {
    return db::TSql(conn(), QStringLiteral("SELECT clave FROM clientes WHERE nombre = :n"))
        .p(QStringLiteral("n"), n == 1 ? cliente1_ : cliente2_).Escalar().toInt();
  }
  // Inserts an instalment without interest and returns its key. The next payment falls 30 days
  // after fecha, so one dated 05/03/2025 prints 04/04/2025. The amount paid is simply what the
  // caller passes; it is not worked out from payment rows.
  int instalment(int venta, int cli, Currency importe, Currency pagado, const QString& estatus, const QDate& fecha,
                 const QString& numpago) {
    return db::TSql(conn(), QStringLiteral(
                                "INSERT INTO xcobrar (venta, cliente, importe, numpago, plazo, interes, intmoratorio, "
                                "proximopago, tipointeres, tipoplazo, pagado, estatus, fecha, cantinteres, cantintmorat, "
                                "orden) VALUES (:venta, :cliente, :importe, :numpago, 30, 0, 0, :proximo, 'SIMPLE', 1, "
                                ":pagado, :estatus, :fecha, 0, 0, 1) RETURNING clave"))
        .p(QStringLiteral("venta"), venta).p(QStringLiteral("cliente"), cli).c(QStringLiteral("importe"), importe)
        .p(QStringLiteral("numpago"), numpago).p(QStringLiteral("proximo"), fecha.addDays(30))
        .c(QStringLiteral("pagado"), pagado).p(QStringLiteral("estatus"), estatus)
        .p(QStringLiteral("fecha"), fecha).Escalar().toInt();
  }
  // A payment on the instalment of the kind of that mode.
  void pago(int xcobrar, Currency importe, const QDateTime& cuando, const QString& modo = QStringLiteral("CONTADO")) {
    // The kind of payment is the one with the lowest key for that mode; for CONTADO the report is
    // expected to print EFECTIVO. The moment is stored three ways: as date, as time and as both
    // together. The statement writes only the payment row, so the pagado of the instalment has to
    // be given separately to instalment().
    db::TSql(conn(), QStringLiteral("INSERT INTO xcobrarpagos (xcobrar, importe, tipopago, caja, fecha, hora, fechahora) "
                                    "VALUES (:x, :importe, (SELECT MIN(clave) FROM tipopago WHERE modo = :modo), 2, "
                                    ":fecha, :hora, :fh)"))
        .p(QStringLiteral("x"), xcobrar).c(QStringLiteral("importe"), importe).p(QStringLiteral("modo"), modo)
        .p(QStringLiteral("fecha"), cuando.date()).p(QStringLiteral("hora"), cuando.time())
        .p(QStringLiteral("fh"), cuando).Ejecuta();
  }
  // Call it after the window is shown, because showing it sets both pickers to the current moment.
  // The end is at 8:00 on purpose of the data: the payment of 31 March at 19:45 must still be
  // printed, so the last day counts whole whatever the hour in the picker.
  void rango(TfrmReportesxCobrar& w) {
    w.dtInicio->setDateTime(QDateTime(QDate(2025, 3, 1), QTime(15, 0)));
    w.dtFin->setDateTime(QDateTime(QDate(2025, 3, 31), QTime(8, 0)));
  }

private slots:
  void initTestCase() { qputenv("TMPDIR", QFile::encodeName(tmp_.path())); }
  void init() {
    testenv::AbreDemo(folder_);
    db::TZQuery q(&conn());
    // Takes two clients with short names, since the reports are searched for the full name of the
    // first one.
    q.SQL.setText(QStringLiteral("SELECT FIRST 2 nombre FROM clientes WHERE clave > 1 AND CHAR_LENGTH(nombre) < 26 "
                                 "ORDER BY clave"));
    q.Open();
    cliente1_ = q.Fields(0).AsString();
    q.Next();
    cliente2_ = q.Fields(0).AsString();
    QVERIFY(!cliente2_.isEmpty());

    testenv::VentaFixture v;
    v.fecha = QDate(2025, 3, 5);
    v.cliente = cliente(1);
    // The sale needs one line, and any product code of the demo data will do: the reports are
    // checked on the instalments and not on what was sold.
    v.renglones = {{db::TSql(conn(), QStringLiteral("SELECT FIRST 1 codigo FROM codigos WHERE tipo = 'P' ORDER BY articulo"))
                        .Escalar().toString()}};
    const int venta = venta_ = testenv::EscribeVenta(conn(), v);
    // What remains of this one is 300 - 100 = 200. With the untouched 150 of the next, the pending
    // report totals 450 in amounts, 100 paid and 350 to collect.
    const int x1 = instalment(venta, cliente(1), Currency(300), Currency(100), QStringLiteral("A"), QDate(2025, 3, 5), QStringLiteral("1/2"));
    x2_ = instalment(venta, cliente(2), Currency(150), Currency(0), QStringLiteral("A"), QDate(2025, 3, 31), QStringLiteral("1/1"));
    // Fully paid, so it is left out of the pending report, while its payment of 80 still belongs
    // among those received.
    const int x3 = instalment(venta, cliente(1), Currency(80), Currency(80), QStringLiteral("A"), QDate(2025, 3, 6), QStringLiteral("5/5"));
    // Cancelled by its status C although its date is in the range; the 777 below is the opposite
    // case, active but dated in May. Each tests one condition by itself.
    instalment(venta, cliente(2), Currency(999), Currency(0), QStringLiteral("C"), QDate(2025, 3, 7), QStringLiteral("1/1"));
    instalment(venta, cliente(1), Currency(777), Currency(0), QStringLiteral("A"), QDate(2025, 5, 1), QStringLiteral("1/1"));
    // The first two payments fall in March and add to 180. The third, of 55 in June, has to stay
    // out even though its instalment is dated in March: payments are chosen by their own date.
    pago(x1, Currency(100), QDateTime(QDate(2025, 3, 10), QTime(12, 30)));
    pago(x3, Currency(80), QDateTime(QDate(2025, 3, 31), QTime(19, 45)));
    pago(x2_, Currency(55), QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
  }
  void cleanup() {
    QCOMPARE(testenv::CopiasTemporales(), 0);
    testenv::CierraDemo(folder_);
  }

  // The amounts of the left-out rows differ from all the expected ones, so finding one of them in
  // the text can only mean that its row was printed.
  void reportes_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("presentes");
    QTest::addColumn<QStringList>("ausentes");
    QTest::newRow("pendientes") << 0 << "CUENTAS PENDIENTES POR COBRAR"
                                << QStringList{"Registros: 2", "$300.00", "$100.00", "$200.00", "$150.00",
                                               "$450.00", "$350.00", "05/03/2025", "04/04/2025", "1/2", "T-"}
                                << QStringList{"$80.00", "$999.00", "$777.00", "5/5"};
    QTest::newRow("pagos") << 1 << "PAGOS RECIBIDOS"
                           << QStringList{"Registros: 2", "$100.00", "$80.00", "$180.00", "10/03/2025 12:30",
                                          "31/03/2025 19:45", "EFECTIVO"}
                           << QStringList{"$55.00", "01/06/2025"};
  }
  void reportes() {
    QFETCH(int, orden);
    QFETCH(QString, titulo);
    QFETCH(QStringList, presentes);
    QFETCH(QStringList, ausentes);
    TfrmReportesxCobrar w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    rango(w);
    const QString texto = testenv::TextoReporte(w.btnImprimir);
    QVERIFY2(texto.contains(titulo), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Del 01/03/2025 al 31/03/2025")), qPrintable(texto));
    // The first client owns an instalment in the pending report and both payments received in
    // March, so the name has to appear in either report.
    QVERIFY2(texto.contains(cliente1_), qPrintable(texto));
    for (const QString& p : presentes) QVERIFY2(texto.contains(p), qPrintable(p + QStringLiteral(" | ") + texto));
    for (const QString& a : ausentes) QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral(" | ") + texto));
  }

  // What a return credited to the debt of a credit sale (a payment of the NOTA DE CREDITO kind)
  // brought no money: the payments received leave it out, as the cash cut counts it in
  // neither its cash nor its card.
  void pagosSinNotasDeCredito() {
    // Dated inside the range, so only its kind can keep it out. If it were counted there would be
    // 3 records and a total of 225.00 in place of 180.00.
    pago(x2_, Currency(45), QDateTime(QDate(2025, 3, 12), QTime(10, 0)), QStringLiteral("NOTA DE CREDITO"));
    TfrmReportesxCobrar w;
    testenv::muestra(&w);
    w.grpOrden->button(1)->click();
    rango(w);
    const QString texto = testenv::TextoReporte(w.btnImprimir);
    for (const char* p : {"Registros: 2", "$100.00", "$80.00", "$180.00"})
      QVERIFY2(texto.contains(QLatin1String(p)), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("$45.00")) && !texto.contains(QStringLiteral("NOTA DE CREDITO")), qPrintable(texto));
  }

  // The totals are the sums of the rows as printed: two instalments of 10.005 with 0.005 paid
  // print 10.01, 0.01 and 10.00 each, and two payments of 10.005 print 10.01 each.
  void totalesDeRenglones_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<QStringList>("presentes");
    // The two new rows add to those of init: 450 + 2 x 10.01 = 470.02, 100 + 2 x 0.01 = 100.02 and
    // 350 + 2 x 10.00 = 370.00. Adding before rounding would give 470.01 and 100.01.
    QTest::newRow("pendientes") << 0 << QStringList{"Registros: 4", "$10.01 $0.01 $10.00", "$470.02 $100.02 $370.00"};
    // 180 + 2 x 10.01 = 200.02, where the unrounded payments would give 200.01.
    QTest::newRow("pagos") << 1 << QStringList{"Registros: 4", "$10.01", "$200.02"};
  }
  void totalesDeRenglones() {
    QFETCH(int, orden);
    QFETCH(QStringList, presentes);
    const Currency medio = *Currency::parse(QStringLiteral("10.005")), resto = *Currency::parse(QStringLiteral("0.005"));
    for (const char* numpago : {"1/2", "2/2"}) {
      // The instalment is stored with 0.005 paid while the payment row below is for 10.005. The
      // pending report shows the first figure and the list of payments the second, so one pair of
      // rows serves both cases.
      const int x = instalment(venta_, cliente(1), medio, resto, QStringLiteral("A"), QDate(2025, 3, 15),
                               QLatin1String(numpago));
      pago(x, medio, QDateTime(QDate(2025, 3, 16), QTime(11, 0)));
    }
    TfrmReportesxCobrar w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    rango(w);
    // Collapsing the blanks lets the figures of one row be matched as a single text with one space
    // between columns.
    const QString texto = testenv::TextoReporte(w.btnImprimir).simplified();
    for (const QString& p : presentes) QVERIFY2(texto.contains(p), qPrintable(p + QStringLiteral(" | ") + texto));
  }

  void sinDatos_data() {
    QTest::addColumn<int>("orden");
    QTest::newRow("pendientes") << 0;
    QTest::newRow("pagos") << 1;
  }
  void sinDatos() {
    QFETCH(int, orden);
    TfrmReportesxCobrar w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    // The dates are set after the window is shown and cover a year before all the rows init
    // writes.
    w.dtInicio->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    w.dtFin->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    testenv::clic(w.btnImprimir);
    // The whole list is compared, so a second message would fail the test as well.
    QCOMPARE(testenv::textos(),
             QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  // The template of the payments report is named by this key. The range stays as the window opened
  // it, and the answer is the missing file and not the lack of data.
  void claveVacia() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("XPagarPagosGenerales"), QString());
    TfrmReportesxCobrar w;
    testenv::muestra(&w);
    w.grpOrden->button(1)->click();
    testenv::clic(w.btnImprimir);
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: El archivo  no existe")});
  }

  // Closed at 100, 200 on "Pagos Recibidos": [RepCompras] holds it and the next window opens
  // there with that choice; the pickers start at the moment it is shown.
  void memoria() {
    {
      // The inner block ends the life of the first window before the configuration is read and the
      // second window is made, so what the second knows can come only from the file.
      TfrmReportesxCobrar w;
      testenv::muestra(&w);
      w.grpOrden->button(1)->click();
      w.move(100, 200);
      QTest::keyClick(&w, Qt::Key_Escape);
      QVERIFY(!w.isVisible());
    }
    const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    const QString s = QStringLiteral("RepCompras");
    QCOMPARE(ini.ReadString(s, QStringLiteral("Posx"), QString()), QStringLiteral("100"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("Posy"), QString()), QStringLiteral("200"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("Tipo"), QString()), QStringLiteral("1"));
    // One second of slack, so that a picker holding its time without the fraction of a second does
    // not seem earlier than this moment.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    TfrmReportesxCobrar otra;
    // The choice is already there once the window is built; the position is compared only after it
    // has been shown.
    QCOMPARE(otra.Orden(), 1);
    testenv::muestra(&otra);
    QCOMPARE(otra.pos(), QPoint(100, 200));
    QVERIFY(otra.dtInicio->dateTime() >= antes && otra.dtFin->dateTime() >= antes);
  }

  // A choice the purchase report window left in the section is taken as this window's.
  void seccionCompartida() {
    // Both values are tried, each with a window built after the write, because a window that
    // ignored the section and used a fixed choice could pass only one of them.
    testenv::PonIni(QStringLiteral("RepCompras"), QStringLiteral("Tipo"), QStringLiteral("0"));
    TfrmReportesxCobrar w;
    QCOMPARE(w.Orden(), 0);
    testenv::PonIni(QStringLiteral("RepCompras"), QStringLiteral("Tipo"), QStringLiteral("1"));
    TfrmReportesxCobrar otra;
    QCOMPARE(otra.Orden(), 1);
  }
};

// The moc file follows because the Q_OBJECT class is declared in this .cpp.
TOLVAR_TEST_MAIN(TestReportesxCobrar)
#include "tst_ReportesxCobrar.moc"
