// The purchase report window: purchases by document and by supplier over a range, read back
// from the preview as PDF text; the variables handed to the templates; the window memory in
// [RepCompras]; a missing template.
#include "fakes/PdfTools.h"
#include "support/VistaReporte.h"
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"

#include "cash_reports/reports/ReportesCompras.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using money::Currency;
using ReportesCompras::TfrmReportesCompras;
using ui::DialogTester;

namespace {
// Amounts are given as text so that a value such as 10.005 doesn't pass through a binary
// floating-point number. The result of parse() is dereferenced unchecked, so the text must be a
// valid amount.
Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }
// The fixed 11:00 lies after the 10:00 that compra() stores. A range starting on the day of a
// purchase must still find it, so the reports have to go by day and not by hour.
QDateTime dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(11, 0)); }
}

// A test writes suppliers and purchases with proveedor() and compra(), shows the window, and calls
// imprime(), which returns the preview's text as a single line and leaves the messages in avisos_.
// Results are then compared as pieces of that line, so column order and spacing in the expected
// texts follow the printed layout.
class TestReportesCompras : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;
  QStringList avisos_;   // the boxes shown by the last imprime()

  // Clicks the report's option on its text, as a person does.
  static void elige(ReportesComun::TfrmReporteFechas& w, int orden) {
    // The click goes near the left edge because QTest aims at the centre by default, and a radio
    // button wider than its label doesn't react there.
    QAbstractButton* b = w.rgpOrdenBotones->button(orden);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QVERIFY(b->isChecked());
  }

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // The key is the highest one plus 1, or 1 in an empty table, and RETURNING hands it back for use
  // in compra(). The name travels as a parameter, so the apostrophe in O'HARA needs no escaping.
  int proveedor(const QString& nombre) {
    return db::TSql(conn(), QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES "
                                           "((SELECT COALESCE(MAX(clave), 0) + 1 FROM proveedores), :n, 'A') RETURNING clave"))
        .p(QStringLiteral("n"), nombre).Escalar().toInt();
  }
  // One date fills both fecha and fechahora, while hora stays at 10:00. By default the purchase is
  // a current one of goods: status A is reported and C is left out, and type M prints as
  // Mercancía, G as Gasto. IEPS is always 0 here, hence the $0.00 between IVA and total in the
  // expected rows.
  void compra(int prov, const QString& documento, QDate fecha, const char* total, const char* iva = "0",
              const QString& estatus = QStringLiteral("A"), const QString& tipo = QStringLiteral("M")) {
    db::TSql(conn(), QStringLiteral("INSERT INTO compras (proveedor, documento, fecha, hora, fechahora, usuario, estatus, total, "
                                    "caja, iva, ieps, descuento, tipo) VALUES (:p, :d, :f, '10:00:00', :f, 1, :e, :t, 1, :i, 0, 0, :tipo)"))
        .p(QStringLiteral("p"), prov).p(QStringLiteral("d"), documento).p(QStringLiteral("f"), fecha)
        .p(QStringLiteral("e"), estatus).c(QStringLiteral("t"), c(total)).c(QStringLiteral("i"), c(iva))
        .p(QStringLiteral("tipo"), tipo).Ejecuta();
  }
  // Of the six purchases, four belong in a report on September 2021: 116 + 58 + 200 + 30 = 404,
  // with 16 + 8 = 24 of IVA. A change to these amounts means changing the totals in porDocumento()
  // and porProveedor().
  void fixture() {
    const int a = proveedor(QStringLiteral("ABARROTES DEL NORTE"));
    const int n = proveedor(QStringLiteral("ÑANDÚ DISTRIBUIDORA"));
    const int o = proveedor(QStringLiteral("O'HARA Y CÍA"));
    compra(a, QStringLiteral("FA-100"), QDate(2021, 9, 1), "116", "16");
    compra(a, QStringLiteral("fa-101"), QDate(2021, 9, 15), "58", "8");
    compra(n, QStringLiteral("Z-9"), QDate(2021, 9, 2), "200");
    compra(o, QStringLiteral("G-1"), QDate(2021, 9, 3), "30", "0", QStringLiteral("A"), QStringLiteral("G"));
    compra(o, QStringLiteral("X-CANCEL"), QDate(2021, 9, 3), "999", "0", QStringLiteral("C"));
    // One day past the end of the range the tests ask for.
    compra(a, QStringLiteral("FUERA"), QDate(2021, 10, 1), "777");
  }

  // The window must already be shown, because showing it resets the pickers to the current time
  // and would undo the dates set here. Returns an empty text when no preview opened; avisos_ then
  // tells why.
  QString imprime(TfrmReportesCompras& w, int orden, const QDateTime& de, const QDateTime& a) {
    elige(w, orden);
    w.dtInicio->setDateTime(de);
    w.dtFin->setDateTime(a);
    const QString pdf = tmp_.filePath(QStringLiteral("compras.pdf"));
    // The click is passed as a function, so that the helper can run it and save the preview it
    // opens as a PDF. The result is false if there was no preview.
    const bool vista = testenv::VistaAPdf([&] { testenv::clic(w.btnImprimir); }, pdf);
    avisos_.clear();
    // Modal records are windows rather than messages, so they are skipped. The others are kept as
    // caption, colon and text, the form the tests compare.
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) avisos_ << r.caption + QStringLiteral(": ") + r.text;
    if (!vista) {
      DialogTester::clear();
      return {};
    }
    // simplified() turns each run of blanks and line breaks into one blank, which is why a whole
    // printed row, or several in sequence, can be matched as one text.
    return fakes::PdfText(pdf, true).simplified();
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    // TMPDIR points to a subfolder, apart from the compras.pdf that imprime() writes in the folder
    // above it.
    qputenv("TMPDIR", QFile::encodeName(tmp_.filePath(QStringLiteral("tmp"))));
  }
  void init() {
    testenv::AbreDemo(folder_);
    // Each key names a template after itself, K giving K.fr3. A test that needs another template
    // overrides its key afterwards, before it creates the window.
    for (const QString& k : ReportesCompras::kLlaves) testenv::PonIni(QStringLiteral("Reportes"), k, k + QStringLiteral(".fr3"));
  }
  void cleanup() {
    QCOMPARE(testenv::CopiasTemporales(), 0);
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // Every document of the range, in document order; cancelled ones and other days left out.
  // Lower-case numbers and names beyond Z are within "every document" and "every supplier".
  void porDocumento() {
    fixture();
    TfrmReportesCompras w;
    testenv::muestra(&w);
    const QString t = imprime(w, 0, dia(2021, 9, 1), dia(2021, 9, 30));
    QVERIFY2(t.contains(QStringLiteral("COMPRAS")) && t.contains(QStringLiteral("Por documento")), qPrintable(t));
    // The columns are document, date, supplier, type, IVA, IEPS and total.
    QVERIFY2(t.contains(QStringLiteral("FA-100 01/09/2021 ABARROTES DEL NORTE Mercancía $16.00 $0.00 $116.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("G-1 03/09/2021 O'HARA Y CÍA Gasto $0.00 $0.00 $30.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Z-9 02/09/2021 ÑANDÚ DISTRIBUIDORA")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("fa-101 15/09/2021")), qPrintable(t));
    // Only the order of the upper-case documents is checked; for fa-101 its presence is enough, so
    // its place among them is left open.
    QVERIFY(t.indexOf(QStringLiteral("FA-100")) < t.indexOf(QStringLiteral("G-1")));
    QVERIFY(t.indexOf(QStringLiteral("G-1")) < t.indexOf(QStringLiteral("Z-9")));
    // The count of 4 leaves out the cancelled purchase and the one in October.
    QVERIFY2(t.contains(QStringLiteral("Documentos: 4 Totales: $24.00 $0.00 $404.00")), qPrintable(t));
    QVERIFY(!t.contains(QStringLiteral("X-CANCEL")) && !t.contains(QStringLiteral("FUERA")));
  }

  void porProveedor() {
    fixture();
    TfrmReportesCompras w;
    testenv::muestra(&w);
    const QString t = imprime(w, 1, dia(2021, 9, 1), dia(2021, 9, 30));
    QVERIFY2(t.contains(QStringLiteral("COMPRAS")) && t.contains(QStringLiteral("Por proveedor")), qPrintable(t));
    // In this layout the date comes before the document. The supplier's own total adds up both
    // rows: 16 + 8 = 24 and 116 + 58 = 174.
    QVERIFY2(t.contains(QStringLiteral("Proveedor: ABARROTES DEL NORTE 01/09/2021 FA-100 Mercancía $16.00 $0.00 $116.00 "
                                       "15/09/2021 fa-101 Mercancía $8.00 $0.00 $58.00 "
                                       "Total de ABARROTES DEL NORTE (2 documentos): $24.00 $0.00 $174.00")),
             qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Total de O'HARA Y CÍA (1 documentos): $0.00 $0.00 $30.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Total de ÑANDÚ DISTRIBUIDORA (1 documentos): $0.00 $0.00 $200.00")), qPrintable(t));
    // The three supplier totals together: 174 + 30 + 200 = 404.
    QVERIFY2(t.contains(QStringLiteral("Total general: $24.00 $0.00 $404.00")), qPrintable(t));
  }

  // The totals are the sums of the rows as printed: two purchases of 10.005 with 1.385 of IVA
  // print 10.01 and 1.39 each, and 20.02 and 2.78 together.
  void totalesComoSeImprimen_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<QStringList>("totales");
    // Adding first and rounding afterwards would give 2.77 and 20.01, so these figures tell the
    // two methods apart.
    QTest::newRow("documento") << 0 << QStringList{"Documentos: 2 Totales: $2.78 $0.00 $20.02"};
    QTest::newRow("proveedor") << 1 << QStringList{"(2 documentos): $2.78 $0.00 $20.02", "Total general: $2.78 $0.00 $20.02"};
  }
  void totalesComoSeImprimen() {
    QFETCH(int, orden);
    QFETCH(QStringList, totales);
    const int p = proveedor(QStringLiteral("ABARROTES DEL NORTE"));
    for (const char* documento : {"A-1", "A-2"})
      compra(p, QLatin1String(documento), QDate(2021, 9, 1), "10.005", "1.385");
    TfrmReportesCompras w;
    testenv::muestra(&w);
    // Start and end are the same moment, which must still cover the whole day.
    const QString t = imprime(w, orden, dia(2021, 9, 1), dia(2021, 9, 1));
    // Both layouts print IVA, IEPS and total side by side, so one text serves for both. It must
    // appear exactly twice, once for each purchase.
    QCOMPARE(t.count(QStringLiteral("$1.39 $0.00 $10.01")), 2);
    for (const QString& total : totales) QVERIFY2(t.contains(total), qPrintable(total + QStringLiteral(" | ") + t));
  }

  // What the templates receive: the range as date-times and the quoted bounds.
  void variables_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("fin");
    QTest::newRow("Documento") << 0 << "DocumentoIni" << "DocumentoFin";
    QTest::newRow("Proveedor") << 1 << "ProveedorIni" << "ProveedorFin";
  }
  void variables() {
    QFETCH(int, orden);
    QFETCH(QString, ini);
    QFETCH(QString, fin);
    // A template of the test prints what it was handed.
    QFile f(folder_->file(QStringLiteral("Reportes/Variables.fr3")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The query yields one row, so the memo prints once. The variable names sit in angle brackets
    // inside an XML attribute and therefore have to be written as entities. LARGO prints the
    // length of the lower bound.
    f.write(QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxDataPage Name=\"Data\">"
                "<TfrxIBXDatabase Name=\"IBXDatabase1\" DatabaseName=\"x\"/>"
                "<TfrxIBXQuery Name=\"qry\" UserName=\"qry\" SQL.Text=\"SELECT 1 AS uno FROM rdb$database\" Database=\"IBXDatabase1\"/>"
                "</TfrxDataPage><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
                "<TfrxMasterData Name=\"MasterData1\" Height=\"20\" Top=\"0\" Width=\"700\" DataSet=\"qry\" DataSetName=\"qry\">"
                "<TfrxMemoView Name=\"m\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"18\" "
                "Text=\"INI [%1] FIN [%2] DE [FormatDateTime('dd/mm/yyyy hh:nn', &lt;FechaInicial&gt;)] "
                "A [FormatDateTime('dd/mm/yyyy hh:nn', &lt;FechaFinal&gt;)] LARGO [Length(%1)]\"/>"
                "</TfrxMasterData></TfrxReportPage></TfrxReport>")
                .arg(QStringLiteral("&lt;") + ini + QStringLiteral("&gt;"), QStringLiteral("&lt;") + fin + QStringLiteral("&gt;"))
                .toUtf8());
    // Closing flushes the template to disk before the report reads it.
    f.close();
    testenv::PonIni(QStringLiteral("Reportes"), ReportesCompras::kLlaves.at(orden), QStringLiteral("Variables.fr3"));
    TfrmReportesCompras w;
    testenv::muestra(&w);
    // The uneven times show that the variables carry the time of day as picked.
    const QString t = imprime(w, orden, QDateTime(QDate(2021, 9, 1), QTime(8, 5)), QDateTime(QDate(2021, 9, 30), QTime(20, 15)));
    QVERIFY2(avisos_.isEmpty(), qPrintable(avisos_.join(QLatin1Char('\n'))));
    // An empty lower bound leaves nothing between INI and FIN once the blanks are collapsed, so
    // LARGO 0 is what proves it is empty. The upper bound is a run of Z.
    QCOMPARE(t, QStringLiteral("INI FIN ZZZZZZZZZZZZZ DE 01/09/2021 08:05 A 30/09/2021 20:15 LARGO 0"));
  }

  // A missing template: the copy routine's own message, no preview, the window stays.
  void plantillaFaltante() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("ComprasDocumento"), QStringLiteral("NoExiste.fr3"));
    TfrmReportesCompras w;
    testenv::muestra(&w);
    // The empty result stands for no preview, as imprime() returns it in that case.
    QCOMPARE(imprime(w, 0, dia(2021, 9, 1), dia(2021, 9, 30)), QString());
    QCOMPARE(avisos_, QStringList{QStringLiteral("Error de archivo: No se encontró el archivo de reporte especificado.")});
    QVERIFY(w.isVisible());
  }

  void sinInformacion() {
    TfrmReportesCompras w;
    testenv::muestra(&w);
    // No fixture is needed: the range lies in 1999, where the demo shop must have no purchases.
    QCOMPARE(imprime(w, 1, dia(1999, 9, 1), dia(1999, 9, 30)), QString());
    QCOMPARE(avisos_, QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  // Place and choice go to [RepCompras] on close and come back; the pickers start at now on show.
  void memoria() {
    {
      // The block closes and destroys this window before config.ini is read and the second window
      // is created.
      TfrmReportesCompras w;
      testenv::muestra(&w);
      QCOMPARE(w.dtInicio->date(), QDate::currentDate());
      QCOMPARE(w.dtFin->date(), QDate::currentDate());
      elige(w, 1);
      w.move(60, 70);
      QTest::mouseClick(w.btnCancelar, Qt::LeftButton);
      QVERIFY(!w.isVisible());
    }
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    QCOMPARE(f.ReadString(QStringLiteral("RepCompras"), QStringLiteral("Tipo"), QString()), QStringLiteral("1"));
    // Only the presence of a position is checked, since a window manager may place the window
    // elsewhere than asked.
    QVERIFY(!f.ReadString(QStringLiteral("RepCompras"), QStringLiteral("Posx"), QString()).isEmpty());
    // The dates must not be stored, in keeping with pickers that start afresh each time.
    QVERIFY(!f.ValueExists(QStringLiteral("RepCompras"), QStringLiteral("FechaIni")));
    // This window is never shown, so the stored choice must already be restored when it is
    // constructed.
    TfrmReportesCompras otra;
    QCOMPARE(otra.Orden(), 1);
  }
};

TOLVAR_TEST_MAIN(TestReportesCompras)
#include "tst_ReportesCompras.moc"
