#pragma once
// Where prepared pages go: a PDF file, or a printer through the printer sink. The sink is
// the seam the tests use: a recording sink replaces the system printers.
//
// Besides the printers of the system there is always the printer named "PDF": it writes
// each job as a new PDF file into the program folder's Impresiones/ and, on a desktop,
// opens it with the desktop's viewer. It is chosen by name like any other printer
// ([Config] PrinterTicketName=PDF, ...), and it wins over a system queue of the same name.
#include "platform/report/PreparedReport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace report {

// Writes every page at its own paper size (a roll ticket keeps its width and length).
bool ExportToPdf(const TfrxPreviewPages& pages, const QString& fileName, const QString& title = {},
                 QString* error = nullptr);

struct TPrintJob {
  QString PrinterName;    // empty or "Default": the default printer
  int Copies = 1;
  QString DocumentName;
};

class TPrinterSink {
public:
  virtual ~TPrinterSink() = default;
  // Sends the pages to the printer; false with the reason when nothing was printed.
  virtual bool Print(const TfrxPreviewPages& pages, const TPrintJob& job, QString* error) = 0;
};

// --- The PDF printer ---------------------------------------------------------------

inline const QString kPdfPrinterName = QStringLiteral("PDF");
// Whether a printer name names the PDF printer (blanks and case aside, as CUPS names go).
bool IsPdfPrinter(const QString& name);
// Where its files go: the program folder's "Impresiones/".
QString PdfPrinterFolder();
// The printers the program offers: "PDF" first, then the system's queues.
QStringList PrinterNames();

// Writes one job of the PDF printer into folder (made when missing) as a new file
// "<yyyyMMdd-HHmmss>-<document name>.pdf", with "-2", "-3", ... before ".pdf" when that name
// is taken: an earlier job is never overwritten, also by a job of another thread in the
// same second. The copies follow one another in the file. The file's path, or empty with
// the reason in error.
QString WritePdfJob(const TfrxPreviewPages& pages, const TPrintJob& job, const QString& folder,
                    const QDateTime& when = QDateTime::currentDateTime(), QString* error = nullptr);
// The document-name part of such a file name: no path separators or characters a file
// name cannot hold, blanks collapsed, at most 80 characters; "impresion" when nothing is left.
QString PdfJobFileName(const QString& documentName);
// Whether a desktop session can show a file: a display (DISPLAY or WAYLAND_DISPLAY) and a
// windowing platform (never the offscreen one the tests run on).
bool HasDesktopSession();
// Hands the file to the desktop's viewer without waiting for it; nothing happens without a
// desktop session, and a viewer that is missing or fails is no error of the print job.
void OpenWithViewer(const QString& fileName);
// What the cashier is told when the PDF printer could not write a job.
QString PdfFailureMessage(const QString& documentName, const QString& why);

// The printers of the system (QPrinter over CUPS): the printer by name, the copies, and
// each page at its paper size, so an 80 mm roll gets 80 mm wide pages. A job for "PDF"
// goes to the PDF printer (WritePdfJob into PdfPrinterFolder(), then OpenWithViewer).
class TSystemPrinterSink final : public TPrinterSink {
public:
  bool Print(const TfrxPreviewPages& pages, const TPrintJob& job, QString* error) override;
};

// The sink every report prints through.
std::shared_ptr<TPrinterSink> PrinterSink();
// Replaces it (tests); null goes back to the system printers.
void SetPrinterSink(std::shared_ptr<TPrinterSink> sink);

} // namespace report
