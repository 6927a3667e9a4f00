// The printer named "PDF": a job printed to it becomes a new file in the program folder's
// Impresiones/, named by the time and the document, never over an earlier job (also two jobs
// of the same second, or of several threads at once); the printer list always offers it; a
// folder that cannot be written is told once, silent report or not; and no viewer is started
// without a desktop session.
#include "support/PlantillasPrueba.h"
#include "support/TestEnv.h"

#include "fakes/RecordingPrinterSink.h"
#include "platform/os/Paths.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <thread>
#include <vector>

using report::TfrxReport;
using ui::DialogTester;

namespace {

// One line on an 80 mm roll: the variable Texto.
const QByteArray kPlantilla = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9" PrintOptions.Printer="Default" ReportOptions.Name="Ticket de venta">
  <TfrxReportPage Name="Page1" PaperWidth="80" PaperHeight="297" PaperSize="256" LeftMargin="3" RightMargin="3" TopMargin="3" BottomMargin="3" EndlessHeight="True">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="18" Width="279.69">
      <TfrxMemoView Name="memLinea" Left="0" Top="2" Width="279.69" Height="30" Font.Height="-9" Font.Name="Arial" Text="[&lt;Texto&gt;]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// A view that keeps every URL the desktop services were asked to open.
class Visor : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public Q_SLOTS:
  void abre(const QUrl& url) { urls << url; }
};

} // namespace

class TestImpresoraPdf : public QObject {
  Q_OBJECT

  QTemporaryDir carpeta_;   // the program folder
  QString anterior_;

  QString impresiones() const { return carpeta_.filePath(QStringLiteral("Impresiones")); }

  QStringList archivos() const {
    return QDir(impresiones()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
  }

  // Prints texto to the PDF printer; the job is named after the template ("Ticket de venta").
  static bool Imprime(const QString& texto, bool silencioso = true, int copias = 1, QString* error = nullptr) {
    TfrxReport rpt;
    rpt.EngineOptions.SilentMode = silencioso;
    if (!rpt.LoadFromBytes(kPlantilla, QStringLiteral("Ticket.fr3"))) return false;
    rpt.Variables[QStringLiteral("Texto")] = report::QuotedStr(texto);
    rpt.PrintOptions.ShowDialog = false;
    rpt.PrintOptions.Printer = report::kPdfPrinterName;
    rpt.PrintOptions.Copies = copias;
    const bool ok = rpt.Print();
    if (error) *error = rpt.ErrorText();
    return ok;
  }

  // The pages of texto, for the file writer itself.
  static report::TfrxPreviewPages Paginas(const QString& texto) {
    TfrxReport rpt;
    rpt.EngineOptions.SilentMode = true;
    if (!rpt.LoadFromBytes(kPlantilla, QStringLiteral("Ticket.fr3"))) qFatal("template did not load");
    rpt.Variables[QStringLiteral("Texto")] = report::QuotedStr(texto);
    if (!rpt.PrepareReport()) qFatal("template did not prepare: %s", qPrintable(rpt.ErrorText()));
    return rpt.PreviewPages();
  }

  QString texto(const QString& archivo) const { return testenv::TextoPdf(QDir(impresiones()).filePath(archivo)); }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(carpeta_.isValid());
    anterior_ = os::programFolder();
    os::setProgramFolder(carpeta_.path());
    report::SetPrinterSink(nullptr);   // the printers of this machine, the PDF printer among them
  }

  void cleanupTestCase() { os::setProgramFolder(anterior_); }

  void init() {
    DialogTester::clear();
    QFile::remove(impresiones());
    QDir(impresiones()).removeRecursively();
  }

  void nombres_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("esPdf");
    QTest::newRow("PDF") << "PDF" << true;
    QTest::newRow("minúsculas") << "pdf" << true;
    QTest::newRow("con blancos") << " PDF " << true;
    QTest::newRow("otra cola") << "PDF2" << false;
    QTest::newRow("vacía: la predeterminada") << "" << false;
    QTest::newRow("Default") << "Default" << false;
  }
  void nombres() {
    QFETCH(QString, nombre);
    QFETCH(bool, esPdf);
    QCOMPARE(report::IsPdfPrinter(nombre), esPdf);
  }

  // The list the program offers starts with "PDF", once, whatever the system has.
  void listaDeImpresoras() {
    const QStringList lista = report::PrinterNames();
    QVERIFY(!lista.isEmpty());
    QCOMPARE(lista.first(), QStringLiteral("PDF"));
    int pdf = 0;
    for (const QString& n : lista) pdf += report::IsPdfPrinter(n) ? 1 : 0;
    QCOMPARE(pdf, 1);
  }

  // A job becomes <yyyyMMdd-HHmmss>-<document>.pdf in Impresiones/ (made when missing),
  // with the printed text, and nothing is asked or shown.
  void unTrabajoUnArchivo() {
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(Imprime(QStringLiteral("FOLIO 15 TOTAL 19.50")));
    const QDateTime despues = QDateTime::currentDateTime().addSecs(1);
    const QStringList a = archivos();
    QCOMPARE(a.size(), 1);
    QVERIFY2(a.first().endsWith(QStringLiteral("-Ticket de venta.pdf")), qPrintable(a.first()));
    const QDateTime hora = QDateTime::fromString(a.first().left(15), QStringLiteral("yyyyMMdd-HHmmss"));
    QVERIFY2(hora.isValid() && hora >= antes && hora <= despues, qPrintable(a.first()));
    QCOMPARE(texto(a.first()), QStringLiteral("FOLIO 15 TOTAL 19.50"));
    QVERIFY(DialogTester::records().isEmpty());
  }

  // Copies follow one another in the one file.
  void copiasEnElArchivo() {
    QVERIFY(Imprime(QStringLiteral("COPIA"), true, 2));
    const QStringList a = archivos();
    QCOMPARE(a.size(), 1);
    QCOMPARE(texto(a.first()).count(QStringLiteral("COPIA")), 2);
  }

  // A name already taken, by an earlier job or by a file of the same second, gets "-2",
  // "-3": the earlier files keep their bytes.
  void nuncaSobreescribe() {
    QVERIFY(QDir().mkpath(impresiones()));
    const QDateTime hora(QDate(2024, 3, 9), QTime(14, 5, 7));
    const QString primero = QDir(impresiones()).filePath(QStringLiteral("20240309-140507-Ticket de venta.pdf"));
    {
      QFile f(primero);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("ANTERIOR");
    }
    report::TPrintJob job;
    job.PrinterName = report::kPdfPrinterName;
    job.DocumentName = QStringLiteral("Ticket de venta");
    QString error;
    const QString segundo = report::WritePdfJob(Paginas(QStringLiteral("SEGUNDO")), job, impresiones(), hora, &error);
    const QString tercero = report::WritePdfJob(Paginas(QStringLiteral("TERCERO")), job, impresiones(), hora, &error);
    QVERIFY2(!segundo.isEmpty() && !tercero.isEmpty(), qPrintable(error));
    QCOMPARE(QFileInfo(segundo).fileName(), QStringLiteral("20240309-140507-Ticket de venta-2.pdf"));
    QCOMPARE(QFileInfo(tercero).fileName(), QStringLiteral("20240309-140507-Ticket de venta-3.pdf"));
    QFile f(primero);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("ANTERIOR"));
    QCOMPARE(testenv::TextoPdf(segundo), QStringLiteral("SEGUNDO"));
    QCOMPARE(testenv::TextoPdf(tercero), QStringLiteral("TERCERO"));
  }

  // Print threads print at the same time: every job gets a file of its own.
  void variosHilos() {
    const int n = 6;
    std::vector<std::thread> hilos;
    std::vector<int> ok(n, 0);
    for (int i = 0; i < n; ++i)
      hilos.emplace_back([i, &ok] { ok[i] = Imprime(QStringLiteral("HILO %1").arg(i)) ? 1 : 0; });
    for (auto& h : hilos) h.join();
    for (int i = 0; i < n; ++i) QVERIFY(ok[i]);
    const QStringList a = archivos();
    QCOMPARE(a.size(), n);
    QStringList textos;
    for (const QString& f : a) textos << texto(f);
    textos.sort();
    for (int i = 0; i < n; ++i) QCOMPARE(textos.at(i), QStringLiteral("HILO %1").arg(i));
  }

  // The document name as a file name: nothing that leaves the folder or that a file name
  // cannot hold.
  void nombreDeArchivo_data() {
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("archivo");
    QTest::newRow("tal cual") << "Ticket de venta" << "Ticket de venta";
    QTest::newRow("acentos") << "Cotización" << "Cotización";
    QTest::newRow("separadores") << "../Corte/caja: 1?" << "_Corte_caja_ 1_";
    QTest::newRow("comillas y más") << "a\"b<c>d|e*f\\g" << "a_b_c_d_e_f_g";
    QTest::newRow("blancos y saltos") << "  Nota \n de  venta " << "Nota _ de venta";
    QTest::newRow("oculto") << ".bashrc" << "bashrc";
    QTest::newRow("vacío") << "" << "impresion";
    QTest::newRow("largo") << QString(100, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
  }
  void nombreDeArchivo() {
    QFETCH(QString, documento);
    QFETCH(QString, archivo);
    QCOMPARE(report::PdfJobFileName(documento), archivo);
  }

  // A folder that cannot be written (Impresiones/ is a file here) is told once with caption
  // "Error", whether the report runs silent (the print jobs) or not; nothing is left behind.
  void carpetaQueNoSePuedeEscribir_data() {
    QTest::addColumn<bool>("silencioso");
    QTest::newRow("silencioso") << true;
    QTest::newRow("con mensajes") << false;
  }
  void carpetaQueNoSePuedeEscribir() {
    QFETCH(bool, silencioso);
    {
      QFile estorbo(impresiones());
      QVERIFY(estorbo.open(QIODevice::WriteOnly));
    }
    QString error;
    QVERIFY(!Imprime(QStringLiteral("NADA"), silencioso, 1, &error));
    QVERIFY(!error.isEmpty());
    const QList<ui::DialogRecord> r = DialogTester::records();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first().caption, QStringLiteral("Error"));
    QVERIFY2(r.first().text.startsWith(QStringLiteral("La impresora \"PDF\" no pudo guardar la impresión \"Ticket de venta\"")),
             qPrintable(r.first().text));
    QVERIFY2(r.first().text.contains(QDir::cleanPath(impresiones())), qPrintable(r.first().text));
    QVERIFY(QFileInfo(impresiones()).isFile());
  }

  // Off a desktop (the tests run offscreen) the file is written and no viewer is asked for.
  void sinEscritorioNoAbreVisor() {
    QVERIFY(!report::HasDesktopSession());
    Visor visor;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &visor, "abre");
    QVERIFY(Imprime(QStringLiteral("SIN VISOR")));
    QCoreApplication::processEvents();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(archivos().size(), 1);
    QVERIFY(visor.urls.isEmpty());
  }

  // A recording sink stands for every printer, "PDF" too: no file is written.
  void elSumideroDeLasPruebasLoRecibe() {
    fakes::PrinterSinkScope sink;
    QVERIFY(Imprime(QStringLiteral("GRABADO")));
    QCOMPARE(sink.sink().jobs().size(), 1);
    QCOMPARE(sink.sink().jobs().first().printer, QStringLiteral("PDF"));
    QVERIFY(archivos().isEmpty());
  }
};

TOLVAR_TEST_MAIN(TestImpresoraPdf)
#include "tst_impresoraPdf.moc"
