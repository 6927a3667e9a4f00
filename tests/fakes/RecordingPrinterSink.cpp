/*
 * Stores each job sent to it as a PDF with its details, or refuses it when the printer is listed
 * as missing.
 */
#include "fakes/RecordingPrinterSink.h"

namespace fakes {

RecordingPrinterSink::RecordingPrinterSink() = default;

bool RecordingPrinterSink::Print(const report::TfrxPreviewPages& pages, const report::TPrintJob& job, QString* error) {
  bool missing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    missing = missing_.contains(job.PrinterName, Qt::CaseInsensitive);
  }
  if (missing) {
    if (error) *error = QStringLiteral("la impresora \"%1\" no está instalada").arg(job.PrinterName);
    return false;
  }
  PrintedJob j;
  j.printer = job.PrinterName;
  j.copies = job.Copies;
  j.document = job.DocumentName;
  for (const report::TPreparedPage& p : pages.Pages()) j.pageSizesMm << QSizeF(p.WidthMm, p.HeightMm);
  {
    // Numbering under the lock gives each job its own file, so the export can run unlocked.
    std::lock_guard<std::mutex> lock(mutex_);
    j.pdf = dir_.filePath(QStringLiteral("trabajo%1.pdf").arg(++sent_));
  }
  // A failed export leaves no job recorded, though its number is used up.
  if (!report::ExportToPdf(pages, j.pdf, job.DocumentName, error)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_ << j;
  return true;
}

} // namespace fakes
