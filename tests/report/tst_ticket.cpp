// A ticket-shaped template over a small database of its own: three sale lines in two
// departments with group subtotals, money as "#,##0.00", an amount in words from a variable
// and from a script function, a barcode read back from the drawn page, pictures from a file
// and from a blob, a query whose parameter is a variable; printed twice to the recording
// printer; and the failures that must stop the print with a message naming the object.
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/db/SqlScript.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using report::TfrxReport;

namespace {

// QBuffer writes straight into bytes, so the encoded picture is complete when save returns.
// Format_RGB32 has no transparency, which keeps the fill a solid color that hasColor can look for
// on the drawn page.
QByteArray png(const QColor& color, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}

// Ends the whole test program when the file cannot be opened: QVERIFY returns without a value, so
// it cannot be used in a function that returns bytes.
QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  return f.readAll();
}

// The area is cut to the image first, so a rectangle that reaches past the edge is fine and one
// wholly outside answers false. QRect's bottom and right are inclusive, hence the <= in both
// loops. match is a plain function pointer, so only lambdas without captures can be passed.
bool hasColor(const QImage& img, const QRect& area, bool (*match)(QRgb)) {
  for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y)
    for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x)
      if (match(img.pixel(x, y))) return true;
  return false;
}

} // namespace

// Qt Test runs initTestCase first, on the same object as the tests. It builds the database, the
// template and one finished ticket of sale 1; later tests either read that ticket through text_
// and pdf_, or prepare a report of their own. After initTestCase the tests only read the database,
// so they do not depend on each other's order.
class TestTicket : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QString db_;
  // Path of the template on disk, already pointing at db_. It is also handed to LoadFromBytes as
  // the name of templates changed in memory.
  QString ticket_;
  // The bytes of the same template. Tests that need a broken or altered one change a copy, never
  // this field.
  QByteArray ticketXml_;
  QString pdf_;
  QString text_;

  QString path(const QString& name) const { return tmp_.filePath(name); }

  // Called after a template is loaded and before it is prepared. Only the sale number varies:
  // NumLetra stays the amount of sale 1 even when venta is 2, so tests on sale 2 look at other
  // texts.
  void setTicketVariables(TfrxReport& rpt, int venta) {
    rpt.Variables[QStringLiteral("Venta")] = venta;
    rpt.Variables[QStringLiteral("Numero")] = 27;
    rpt.Variables[QStringLiteral("Caja")] = QStringLiteral("3");   // a number's decimal text
    // This text goes in wrapped in quotes, unlike the bare 3 of Caja; the page is expected to show
    // it without them.
    rpt.Variables[QStringLiteral("NumLetra")] =
        report::QuotedStr(QStringLiteral("UN MIL TRESCIENTOS VEINTICUATRO PESOS 40/100 M.N."));
  }

private Q_SLOTS:
  // A failed check here keeps the tests from running at all, so they can take the shared fields as
  // filled.
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    // Paired with Functions::Finaliza in cleanupTestCase.
    Functions::Inicializa();
    db_ = path(QStringLiteral("ventas.fdb"));
    db::CreateDatabase(db_, false);
    db::TZConnection conn;
    conn.Database = db_;
    conn.Connect();
    // The COMMIT between the tables and the rows is needed because Firebird does not let a
    // transaction use tables it has just created. Sale 1 adds up to 51.00 + 1234.50 + 38.90 =
    // 1324.40, with its two ABARROTES lines stored on either side of the ELECTRONICA one so that
    // grouping has to bring them together. Sale 3 has no lines, and sale 4 is there for the filter
    // tested in mastersWithTheirDetails. Dates are written month first.
    db::RunScript(conn, QStringLiteral(R"(
      CREATE TABLE empresa (nombre VARCHAR(60), logo BLOB SUB_TYPE 0);
      CREATE TABLE ventas (clave INTEGER NOT NULL PRIMARY KEY, fecha TIMESTAMP, total NUMERIC(18,4),
                           codigo VARCHAR(13), cliente VARCHAR(60));
      CREATE TABLE ventasdet (venta INTEGER, linea INTEGER, departamento VARCHAR(30), descripcion VARCHAR(100),
                              cantidad NUMERIC(18,4), precio NUMERIC(18,4), importe NUMERIC(18,4));
      COMMIT;
      INSERT INTO ventas VALUES (1, '03/05/2024 14:07:09', 1324.40, '750103131130', '  Juan Pérez ');
      INSERT INTO ventas VALUES (2, '03/06/2024 09:00:00', 18.00, '750103131131', 'Mostrador');
      INSERT INTO ventasdet VALUES (1, 1, 'ABARROTES', 'Arroz 1 kg', 2, 25.50, 51.00);
      INSERT INTO ventasdet VALUES (1, 2, 'ELECTRONICA', 'Televisor 32 pulgadas', 1, 1234.50, 1234.50);
      INSERT INTO ventasdet VALUES (1, 3, 'ABARROTES', 'Frijol negro bayo en bolsa de novecientos gramos marca de la casa', 1, 38.90, 38.90);
      INSERT INTO ventasdet VALUES (2, 1, 'PANADERIA', 'Pan dulce', 2, 9.00, 18.00);
      INSERT INTO ventas VALUES (3, '03/06/2024 10:00:00', 0, '750103131132', 'Sin renglones');
      INSERT INTO ventas VALUES (4, '03/06/2024 11:00:00', 5.00, '750103131133', 'Excluido');
      INSERT INTO ventasdet VALUES (4, 1, 'DULCERIA', 'Chicle', 1, 5.00, 5.00);
    )"));
    db::TZQuery q(&conn);
    // The logo is binary, so it goes in as a parameter and not as text in the script above.
    q.SQL.setText(QStringLiteral("INSERT INTO empresa (nombre, logo) VALUES (:nombre, :logo)"));
    q.ParamByName(QStringLiteral("nombre")).setAsString(QStringLiteral("Abarrotes La Güera"));
    q.ParamByName(QStringLiteral("logo")).setAsBlob(png(Qt::blue, 60, 40));
    q.ExecSQL();
    conn.Disconnect();

    QFile logo(path(QStringLiteral("logo.png")));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    // Red in the file and blue in the blob, so picturesAreDrawn can tell which picture landed
    // where.
    logo.write(png(Qt::red, 120, 80));
    logo.close();

    // The template pointed at this database, as the print job's preparation does.
    ticketXml_ = readFile(testenv::fuente(QStringLiteral("/tests/fixtures/reports/Ticket.fr3")));
    // Only the path after "localhost:" changes; the prefix stays because later tests search for it
    // to spoil the path. QByteArray::replace does nothing when the text is not found.
    ticketXml_.replace("DatabaseName=\"localhost:ventas.fdb\"", "DatabaseName=\"localhost:" + db_.toUtf8() + "\"");
    ticket_ = path(QStringLiteral("Ticket.fr3"));
    QFile t(ticket_);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write(ticketXml_);
    // Closing writes out what is still buffered, so LoadFromFile below reads the whole template.
    t.close();

    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(ticket_));
    setTicketVariables(rpt, 1);
    QVERIFY2(rpt.PrepareReport(), qPrintable(rpt.ErrorText()));
    pdf_ = path(QStringLiteral("ticket.pdf"));
    report::TfrxPDFExport pdf;
    pdf.FileName = pdf_;
    QVERIFY(rpt.Export(pdf));
    text_ = fakes::PdfText(pdf_);
    // An empty text would let checks for something that must not appear pass for nothing.
    QVERIFY(!text_.isEmpty());
  }

  void cleanupTestCase() { Functions::Finaliza(); }

  // Each row is a piece of the ticket of sale 1 as it reads once line breaks and repeated spaces
  // are collapsed.
  void ticketShowsWhatTheDataSays_data() {
    QTest::addColumn<QString>("expected");
    QTest::newRow("empresa desde consulta") << "Abarrotes La Güera";
    // The number 27 is padded with zeros to six digits.
    QTest::newRow("folio con LeftPad y caja") << "Ticket: 000027 Caja: 3";
    // Stored as 03/05/2024, month first, and printed day first: the fifth of March.
    QTest::newRow("fecha con formato") << "Fecha: 05/03/2024 14:07";
    QTest::newRow("funciones de texto") << "Cliente: JUAN PÉREZ";
    QTest::newRow("grupo 1") << "== ABARROTES ==";
    QTest::newRow("grupo 2") << "== ELECTRONICA ==";
    QTest::newRow("renglón con cantidad") << "2.000 1. Arroz 1 kg 51.00";
    QTest::newRow("importe con miles") << "1.000 3. Televisor 32 pulgadas 1,234.50";
    // 51.00 + 38.90.
    QTest::newRow("subtotal de grupo 1") << "Subtotal ABARROTES: 89.90";
    QTest::newRow("subtotal de grupo 2") << "Subtotal ELECTRONICA: 1,234.50";
    // Pieces are the sum of the quantities, 2 + 1 + 1, while Renglones counts the lines.
    QTest::newRow("conteo y suma de cantidades") << "Renglones: 3 Piezas: 4";
    QTest::newRow("total") << "TOTAL: 1,324.40";
    QTest::newRow("letra desde variable") << "(UN MIL TRESCIENTOS VEINTICUATRO PESOS 40/100 M.N.)";
    QTest::newRow("letra desde función") << "UN MIL TRESCIENTOS VEINTICUATRO PESOS 40/100 M.N.";
    QTest::newRow("IIF") << "Compra de mayoreo";
    // The sale stores 12 digits, 750103131130, and the thirteenth is the EAN-13 check digit: the
    // odd positions add up to 12 and the even ones to 13, 12 + 3 × 13 = 51, and 9 more reach 60.
    QTest::newRow("texto del código") << "7501031311309";
    QTest::newRow("variable de la plantilla") << "Gracias por su compra";
    QTest::newRow("páginas") << "Página 1 de 1";
  }
  void ticketShowsWhatTheDataSays() {
    QFETCH(QString, expected);
    // simplified() turns line breaks into single spaces, so an expected text matches even where
    // the ticket wraps it. A failure prints the whole ticket text.
    QVERIFY2(text_.simplified().contains(expected), qPrintable(text_));
  }

  void longDescriptionWraps() {
    // The description is wider than its column: the band grows and no word is lost.
    const QString flat = text_.simplified();
    QVERIFY(flat.contains(QStringLiteral("Frijol negro")));
    QVERIFY(flat.contains(QStringLiteral("marca de la casa")));
    // Both start at -1 and keep the last line that matches. The strict comparison below then
    // demands that the end of the description sits on a later line than its start.
    int lineWithFrijol = -1, lineWithCasa = -1;
    const QStringList lines = text_.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i].contains(QStringLiteral("Frijol"))) lineWithFrijol = i;
      if (lines[i].contains(QStringLiteral("casa"))) lineWithCasa = i;
    }
    QVERIFY(lineWithCasa > lineWithFrijol);
    // The next line still comes after the grown one.
    QVERIFY(text_.indexOf(QStringLiteral("casa")) < text_.indexOf(QStringLiteral("Subtotal ABARROTES")));
  }

  void grownTextsPushTheObjectsBelow() {
    // Both amounts in words take two lines; what follows them moves down instead of overlapping.
    const QStringList lines = text_.split(QLatin1Char('\n'));
    int lastMn = -1, mayoreo = -1;
    for (int i = 0; i < lines.size(); ++i) {
      // Matches only when "M.N." begins a line, which happens when the amount in words has
      // wrapped. Keeping the last match gives the end of the second amount.
      if (lines[i].trimmed().startsWith(QStringLiteral("M.N."))) lastMn = i;
      if (lines[i].contains(QStringLiteral("Compra de mayoreo"))) mayoreo = i;
    }
    // Still -1 if neither amount wrapped in that way, and then the comparison below would prove
    // nothing.
    QVERIFY(lastMn > 0);
    QVERIFY2(mayoreo > lastMn, qPrintable(text_));
    QVERIFY(!lines[mayoreo].contains(QStringLiteral("M.N.")));
  }

  // The shared ticket of sale 1 must not hold the line of sale 2, and a fresh report of sale 2
  // must not hold those of sale 1. Sale 2 also takes the other branch of the IIF, "menudeo"
  // instead of "mayoreo".
  void onlyTheSaleOfTheParameterPrints() {
    QVERIFY(!text_.contains(QStringLiteral("Pan dulce")));
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(ticket_));
    setTicketVariables(rpt, 2);
    QVERIFY(rpt.PrepareReport());
    const QString other = rpt.PreviewPages().PageText(0);
    QVERIFY(other.contains(QStringLiteral("Pan dulce")));
    QVERIFY(!other.contains(QStringLiteral("Arroz")));
    QVERIFY(other.contains(QStringLiteral("Compra de menudeo")));
  }

  void anExpressionInsideTheSqlIsReplaced() {
    QByteArray xml = ticketXml_;
    // The search text is the query as the XML attribute stores it, with the line break as
    // &#13;&#10; and the angle brackets escaped. With Venta at 1 the expression gives 2, so the
    // lines come from sale 2.
    xml.replace("WHERE venta = :Venta&#13;&#10;ORDER BY", "WHERE venta = [&lt;Venta&gt; + 1]&#13;&#10;ORDER BY");
    TfrxReport rpt;
    // The bytes come from memory; the path only gives the template its name, which
    // failuresStopThePrint expects in its messages as "Ticket.fr3".
    QVERIFY(rpt.LoadFromBytes(xml, ticket_));
    setTicketVariables(rpt, 1);
    QVERIFY2(rpt.PrepareReport(), qPrintable(rpt.ErrorText()));
    QVERIFY(rpt.PreviewPages().PageText(0).contains(QStringLiteral("Pan dulce")));   // the lines of sale 2
  }

  void mastersWithTheirDetails() {
    // Every sale with its own lines; a sale without lines and one the band's filter leaves
    // out do not print; totals per sale (detail footer) and overall (master footer).
    QByteArray xml = readFile(testenv::fuente(QStringLiteral("/tests/fixtures/reports/Ventas.fr3")));
    xml.replace("DatabaseName=\"localhost:ventas.fdb\"", "DatabaseName=\"localhost:" + db_.toUtf8() + "\"");
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromBytes(xml, path(QStringLiteral("Ventas.fr3"))));
    QVERIFY2(rpt.PrepareReport(), qPrintable(rpt.ErrorText()));
    const QStringList lines = rpt.PreviewPages().PageText(0).split(QLatin1Char('\n'));
    // Numbering starts again at 1 in each sale. The overall total is 1,324.40 + 18.00 = 1,342.40,
    // without the 5.00 of sale 4, and the count is 2 because sales 3 and 4 do not print.
    const QStringList expected{"Venta 1 de Juan Pérez", "1) Arroz 1 kg", "51.00", "2) Televisor 32 pulgadas", "1,234.50",
                               "3) Frijol negro bayo en bolsa de novecientos gramos marca de la casa", "38.90",
                               "Subtotal venta 1: 1,324.40", "Venta 2 de Mostrador", "1) Pan dulce", "18.00",
                               "Subtotal venta 2: 18.00", "Ventas impresas: 2", "Total general: 1,342.40"};
    // Joining both lists with spaces makes the place of the line breaks irrelevant, while the
    // order and the full text still have to match.
    QCOMPARE(lines.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));   // the long description wraps
  }

  void pageIsAsWideAsTheRoll() {
    const QList<QSizeF> sizes = fakes::PdfPageSizes(pdf_);
    QCOMPARE(sizes.size(), 1);
    // PDF sizes are in points, 72 to the inch: 80 mm / 25.4 × 72 is about 226.8. The upper bound
    // below is the height of an A4 sheet, 297 mm or about 842 points.
    QVERIFY2(qAbs(sizes[0].width() - 80 / 25.4 * 72) < 0.5, qPrintable(QString::number(sizes[0].width())));
    // As long as the ticket, not a whole sheet.
    QVERIFY(sizes[0].height() > 100 && sizes[0].height() < 297 / 25.4 * 72);
  }

  void barcodeReadsBackFromThePage() {
    // Rendered at 300 dpi to give the narrow bars enough pixels. Pages count from 1 here, but from
    // 0 in PageText.
    const QImage page = fakes::PdfPageImage(pdf_, 1, 300);
    QVERIFY(!page.isNull());
    QCOMPARE(fakes::FindEan13(page), QStringLiteral("7501031311309"));
  }

  void picturesAreDrawn() {
    const QImage page = fakes::PdfPageImage(pdf_, 1, 100);
    QVERIFY(!page.isNull());
    // The first 60 pixels at 96 dpi, converted to the 100 dpi of this image: 62.5, cut to 62.
    const int top = int(60 * 100 / 96.0);
    // Ranges instead of exact values leave room for colors that shift slightly in the export and
    // the rendering.
    auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };
    QVERIFY(hasColor(page, QRect(0, 0, page.width() / 2, top), red));     // the file, left
    QVERIFY(hasColor(page, QRect(page.width() / 2, 0, page.width() / 2, top), blue));   // the blob, right
    QVERIFY(!hasColor(page, QRect(0, 0, page.width() / 2, top), blue));
  }

  void printsTwoCopiesOnTheNamedPrinter() {
    fakes::PrinterSinkScope printer;
    ui::DialogTestScope dialogs;
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(ticket_));
    setTicketVariables(rpt, 1);
    rpt.PrintOptions.ShowDialog = false;
    rpt.PrintOptions.Printer = QStringLiteral("TICKETS");
    rpt.PrintOptions.Copies = 2;
    QVERIFY(rpt.PrepareReport());
    QVERIFY(rpt.Print());
    const auto jobs = printer.sink().jobs();
    // Two copies are one job with a copy count of 2, not two jobs.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].printer, QStringLiteral("TICKETS"));
    QCOMPARE(jobs[0].copies, 2);
    QCOMPARE(jobs[0].document, QStringLiteral("Ticket de venta"));
    QCOMPARE(jobs[0].pageSizesMm.size(), 1);
    QVERIFY(qAbs(jobs[0].pageSizesMm[0].width() - 80) < 0.01);
    QVERIFY(fakes::PdfText(jobs[0].pdf).simplified().contains(QStringLiteral("TOTAL: 1,324.40")));
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  // Loaded pages must export the same text as the ticket made in initTestCase, and a barcode that
  // still reads, without preparing anything again.
  void preparedReportSavesAndLoads() {
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(ticket_));
    setTicketVariables(rpt, 1);
    QVERIFY(rpt.PrepareReport());
    const QString saved = path(QStringLiteral("ticket.tpv"));
    QVERIFY(rpt.PreviewPages().SaveToFile(saved));

    report::TfrxPreviewPages loaded;
    QString error;
    QVERIFY2(loaded.LoadFromFile(saved, &error), qPrintable(error));
    QCOMPARE(loaded.Count(), rpt.PreviewPages().Count());
    const QString again = path(QStringLiteral("otra.pdf"));
    QVERIFY(report::ExportToPdf(loaded, again));
    QCOMPARE(fakes::PdfText(again), text_);
    QCOMPARE(fakes::FindEan13(fakes::PdfPageImage(again, 1, 300)), QStringLiteral("7501031311309"));

    QFile broken(path(QStringLiteral("roto.tpv")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("no es un reporte");
    broken.close();
    // Loading into the object that already holds good pages shows that a failed load names the
    // file in its error and leaves those pages alone.
    QVERIFY(!loaded.LoadFromFile(broken.fileName(), &error));
    QVERIFY(error.contains(QStringLiteral("roto.tpv")));
    QCOMPARE(loaded.Count(), rpt.PreviewPages().Count());   // the loaded pages stay
  }

  // Each row spoils the good template by one replacement, then gives the object the error must
  // name and a part of its message.
  void failuresStopThePrint_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("detail");
    QTest::newRow("consulta que falla") << QByteArray("FROM ventasdet") << QByteArray("FROM noexiste") << "qryDetalle"
                                        << "la consulta falló";
    QTest::newRow("división entre cero") << QByteArray("Text=\"[Leyenda]\"") << QByteArray("Text=\"[1 / 0]\"")
                                         << "memLeyenda" << "División entre cero";
    QTest::newRow("sintaxis") << QByteArray("Text=\"[Leyenda]\"") << QByteArray("Text=\"[Leyenda +]\"")
                              << "memLeyenda" << "Error de sintaxis";
    QTest::newRow("función desconocida") << QByteArray("[FloatToText(") << QByteArray("[NoExiste(") << "memLetraCampo"
                                         << "Función desconocida: NoExiste";
    QTest::newRow("campo desconocido") << QByteArray("qryVenta.&quot;CLIENTE&quot;")
                                       << QByteArray("qryVenta.&quot;CLIENTA&quot;") << "memCliente"
                                       << "no tiene el campo \"CLIENTA\"";
    // The search text runs on into the closing group footer tag, so only the sum in that footer is
    // changed and not other uses of MasterData1. It depends on the line break and indentation of
    // the template.
    QTest::newRow("banda desconocida") << QByteArray("IMPORTE&quot;&gt;, MasterData1)]\"/>\n    </TfrxGroupFooter>")
                                       << QByteArray("IMPORTE&quot;&gt;, MasterData9)]\"/>\n    </TfrxGroupFooter>")
                                       << "memSubtotal" << "MasterData9";
    // Puts a folder that does not exist in front of the database path.
    QTest::newRow("base de datos") << QByteArray("DatabaseName=\"localhost:")
                                   << QByteArray("DatabaseName=\"localhost:/no/existe") << "IBXDatabase1"
                                   << "no se pudo conectar con la base de datos";
    // The closing tag no longer matches its opening one, so the XML cannot be read. No object has
    // been reached by then, hence the empty name.
    QTest::newRow("plantilla ilegible") << QByteArray("</TfrxReportPage>") << QByteArray("</TfrxReportPag>") << ""
                                        << "el archivo no es una plantilla válida";
  }
  void failuresStopThePrint() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, object);
    QFETCH(QString, detail);
    QByteArray xml = ticketXml_;
    // Without this check a search text that no longer occurs in the template would leave it
    // intact, and the failure would seem to come from the report.
    QVERIFY2(xml.contains(from), from.constData());
    xml.replace(from, to);

    fakes::PrinterSinkScope printer;
    ui::DialogTestScope dialogs;
    TfrxReport rpt;
    // The unreadable template fails here and skips the printing steps, but the checks after this
    // block hold for both kinds of failure.
    if (rpt.LoadFromBytes(xml, ticket_)) {
      setTicketVariables(rpt, 1);
      rpt.PrintOptions.ShowDialog = false;
      rpt.PrintOptions.Printer = QStringLiteral("TICKETS");
      QVERIFY(!rpt.PrepareReport());
      // Asking to print after the failed preparation must fail too and send nothing.
      QVERIFY(!rpt.Print());
    }
    QVERIFY(printer.sink().jobs().isEmpty());
    QVERIFY(rpt.LastError());
    QCOMPARE(rpt.LastError()->TemplateName(), QStringLiteral("Ticket.fr3"));
    QCOMPARE(rpt.LastError()->ObjectName(), object);
    QVERIFY2(rpt.LastError()->Detail().contains(detail), qPrintable(rpt.LastError()->Detail()));

    const ui::DialogRecord shown = ui::DialogTester::last();
    QCOMPARE(shown.caption, QStringLiteral("Error"));
    QCOMPARE(shown.text, rpt.ErrorText());
    QVERIFY(shown.text.startsWith(QStringLiteral("Error en la plantilla de reporte \"Ticket.fr3\"")));
    if (!object.isEmpty()) QVERIFY(shown.text.contains(QStringLiteral("objeto \"%1\"").arg(object)));
  }

  // Unlike a template that cannot be read, a file that is not there shows no dialog: the caller
  // gets false, and the error is kept in LastError.
  void aMissingTemplateOnlyAnswersFalse() {
    ui::DialogTestScope dialogs;
    TfrxReport rpt;
    QVERIFY(!rpt.LoadFromFile(path(QStringLiteral("NoExiste.fr3"))));
    QVERIFY(!rpt.Loaded());
    QVERIFY(ui::DialogTester::records().isEmpty());
    QVERIFY(rpt.LastError());
    QVERIFY(!rpt.PrepareReport());   // and nothing can be printed from it
  }

  void silentModeOnlyRecordsTheError() {
    fakes::PrinterSinkScope printer;
    ui::DialogTestScope dialogs;
    QByteArray xml = ticketXml_;
    xml.replace("FROM ventasdet", "FROM noexiste");
    TfrxReport rpt;
    rpt.EngineOptions.SilentMode = true;
    QVERIFY(rpt.LoadFromBytes(xml, ticket_));
    setTicketVariables(rpt, 1);
    rpt.PrintOptions.ShowDialog = false;
    // PrepareReport is not called first, so the failure of the query has to come out of Print
    // itself.
    QVERIFY(!rpt.Print());
    QVERIFY(ui::DialogTester::records().isEmpty());
    QCOMPARE(rpt.LastError()->ObjectName(), QStringLiteral("qryDetalle"));
    QVERIFY(printer.sink().jobs().isEmpty());
  }

  void aPrinterThatIsNotThereIsReported() {
    fakes::PrinterSinkScope printer;
    // The recording printer is told to treat CAJA2 as not installed, so the result does not depend
    // on the machine.
    printer.sink().setMissingPrinters({QStringLiteral("CAJA2")});
    ui::DialogTestScope dialogs;
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(ticket_));
    setTicketVariables(rpt, 1);
    rpt.PrintOptions.ShowDialog = false;
    rpt.PrintOptions.Printer = QStringLiteral("CAJA2");
    QVERIFY(!rpt.Print());
    QVERIFY(printer.sink().jobs().isEmpty());
    QVERIFY(ui::DialogTester::last().text.contains(QStringLiteral("la impresora \"CAJA2\" no está instalada")));
  }

  void theSystemPrinterMustExist() {
    // Tests that print after this one must set up their own PrinterSinkScope, as
    // printThreadsPrepareTheirOwnReports does.
    report::SetPrinterSink(nullptr);   // the real printers of this machine
    ui::DialogTestScope dialogs;
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(ticket_));
    setTicketVariables(rpt, 1);
    rpt.PrintOptions.ShowDialog = false;
    rpt.PrintOptions.Printer = QStringLiteral("Impresora que no existe");
    QVERIFY(!rpt.Print());
    QVERIFY(ui::DialogTester::last().text.contains(QStringLiteral("la impresora \"Impresora que no existe\" no está instalada")));
  }

  void printThreadsPrepareTheirOwnReports() {
    // Each print thread has its report object and its connection; they run side by side.
    fakes::PrinterSinkScope printer;
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // Sized before the threads start, so each one writes to its own element and the vector never
    // moves under them. The shared counter is atomic for the same reason.
    std::vector<QString> totals(4);
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&, i] {
        TfrxReport rpt;
        // No dialog may come up from a print thread.
        rpt.EngineOptions.SilentMode = true;
        if (!rpt.LoadFromFile(ticket_)) return;
        // Threads 0 and 2 print sale 1, threads 1 and 3 sale 2, so data mixed up between reports
        // would show in the totals.
        setTicketVariables(rpt, 1 + i % 2);
        rpt.PrintOptions.ShowDialog = false;
        rpt.PrintOptions.Printer = QStringLiteral("TICKETS");
        if (rpt.PrepareReport() && rpt.Print()) ++good;
        totals[size_t(i)] = rpt.PreviewPages().PageText(0);
      });
    }
    // The results are read only after every thread has ended, and the checks run on the test's own
    // thread.
    for (std::thread& t : threads) t.join();
    QCOMPARE(good.load(), 4);
    QCOMPARE(printer.sink().jobs().size(), 4);
    for (int i = 0; i < 4; ++i)
      QVERIFY(totals[size_t(i)].contains(i % 2 ? QStringLiteral("TOTAL: 18.00") : QStringLiteral("TOTAL: 1,324.40")));
  }

  void aQueryCanRunOnTheCallersConnection() {
    // A print thread hands its pooled connection; the template's database is then not opened.
    db::TZConnection conn;
    conn.Database = db_;
    conn.Connect();
    QByteArray xml = ticketXml_;
    // The template's own database path is made useless on purpose: the report can only succeed
    // through the connection given to it.
    xml.replace("DatabaseName=\"localhost:", "DatabaseName=\"localhost:/no/existe");
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromBytes(xml, ticket_));
    // Set before preparing, when the queries run. conn is declared before rpt and so outlives it.
    rpt.Connection = &conn;
    setTicketVariables(rpt, 1);
    QVERIFY2(rpt.PrepareReport(), qPrintable(rpt.ErrorText()));
    QVERIFY(rpt.PreviewPages().PageText(0).contains(QStringLiteral("Arroz 1 kg")));
  }
};

TOLVAR_TEST_MAIN(TestTicket)
#include "tst_ticket.moc"
