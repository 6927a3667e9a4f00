/*
 * Takes a report from template to output: loading parses the template, PrepareReport has the
 * engine lay out a page list, and printing, preview and export work from the stored pages. Print
 * and Export prepare first if nothing is prepared yet. Failures are stored in lastError_ and
 * mostly go through fail, which also shows them unless the report is silent. A successful load
 * empties the variables and resets the printer and copies, so callers set these after loading.
 */
#include "platform/report/Report.h"

#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace report {

TfrxReport::TfrxReport() = default;
TfrxReport::~TfrxReport() = default;

QString TfrxReport::templateName() const { return DisplayName(FileName); }

bool TfrxReport::fail(const EReportError& e) {
  lastError_ = e;
  if (!EngineOptions.SilentMode) ui::MessageBox(e.Message(), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  return false;
}

// EngineOptions and Connection are left as they are, so a reused object stays silent and on the
// same connection.
void TfrxReport::Clear() {
  template_.reset();
  pages_.Clear();
  prepared_ = false;
  Variables.Clear();
  FileName.clear();
  PrintOptions = TfrxPrintOptions();
  lastError_.reset();
}

bool TfrxReport::LoadFromFile(const QString& fileName) {
  if (!QFile::exists(fileName)) {
    // A missing file is the caller's to report; it has its own message for it.
    template_.reset();
    pages_.Clear();
    prepared_ = false;
    FileName = fileName;
    lastError_ = EReportError(DisplayName(fileName), {}, QStringLiteral("no se encontró el archivo \"%1\"").arg(fileName));
    return false;
  }
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    FileName = fileName;
    template_.reset();
    return fail(EReportError(DisplayName(fileName), {}, QStringLiteral("no se pudo leer el archivo: %1").arg(f.errorString())));
  }
  return LoadFromBytes(f.readAll(), fileName);
}

bool TfrxReport::LoadFromBytes(const QByteArray& xml, const QString& fileName) {
  // Reset before parsing, so a template that cannot be parsed leaves nothing loaded, though
  // FileName is already set for the message.
  template_.reset();
  pages_.Clear();
  prepared_ = false;
  Variables.Clear();
  lastError_.reset();
  FileName = fileName;
  try {
    template_ = ParseTemplate(xml, fileName);
  } catch (const EReportError& e) {
    return fail(e);
  }
  const QString printer = template_->PrinterName;
  // "Default" in any letter case becomes an empty name, the form Print uses for the default
  // printer.
  PrintOptions.Printer = printer.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : printer;
  PrintOptions.Copies = template_->Copies;
  return true;
}

bool TfrxReport::PrepareReport(bool ClearLastReport) {
  lastError_.reset();
  if (!template_) {
    prepared_ = false;
    pages_.Clear();
    return fail(EReportError(templateName(), {}, QStringLiteral("no hay una plantilla cargada")));
  }
  TPrepareOptions opt;
  opt.Template = template_.get();
  opt.TemplateName = templateName();
  // Taken from FileName at this moment, so a caller that changes it after loading also changes the
  // folder the engine receives.
  opt.TemplateFolder = FileName.isEmpty() ? QString() : QFileInfo(FileName).absolutePath();
  opt.Variables = &Variables;
  opt.Connection = Connection;
  // The engine fills a separate list, so a failure midway leaves no partial pages behind. When
  // appending, the earlier pages survive the failure and still count as prepared.
  TfrxPreviewPages fresh;
  try {
    // The qualification is needed because the member of the same name hides the free function.
    report::PrepareReport(opt, fresh);
  } catch (const EReportError& e) {
    if (ClearLastReport) {
      pages_.Clear();
      prepared_ = false;
    }
    return fail(e);
  }
  if (ClearLastReport || pages_.IsEmpty()) pages_ = std::move(fresh);
  else pages_.Append(fresh);
  prepared_ = true;
  return true;
}

// Pages already prepared are reused even if Variables changed since; only another PrepareReport
// picks up the new values.
bool TfrxReport::ensurePrepared() { return prepared_ || PrepareReport(); }

bool TfrxReport::Print() {
  if (!ensurePrepared()) return false;
  TPrintJob job;
  job.PrinterName = PrintOptions.Printer;
  job.Copies = PrintOptions.Copies;
  job.DocumentName = template_ && !template_->ReportName.isEmpty() ? template_->ReportName : templateName();
  if (PrintOptions.ShowDialog) {
    QPrinter printer;
    if (!job.PrinterName.isEmpty()) printer.setPrinterName(job.PrinterName);
    // The dialog starts from at least one copy, even when zero were requested; without the dialog,
    // zero copies ends below as a success.
    printer.setCopyCount(std::max(1, job.Copies));
    QPrintDialog dlg(&printer);
    dlg.setWindowTitle(QStringLiteral("Imprimir"));
    // Cancelling returns false without recording an error, so false alone does not mean a failure.
    if (ui::ExecModal(dlg) != QDialog::Accepted) return false;
    // The choices go into this job only; PrintOptions keeps its values for the next print.
    job.PrinterName = printer.printerName();
    job.Copies = printer.copyCount();
  }
  if (job.Copies <= 0) return true;   // no copies asked: nothing to print
  QString why;
  if (!PrinterSink()->Print(pages_, job, &why)) {
    const QString printer = job.PrinterName.isEmpty() ? QStringLiteral("predeterminada") : job.PrinterName;
    const EReportError e(templateName(), printer, QStringLiteral("no se pudo imprimir: %1").arg(why));
    if (IsPdfPrinter(job.PrinterName)) {
      // Whoever prints to the PDF printer looks for a file afterwards: that it was not
      // written is told once, also when the report runs silent (as the print jobs do).
      lastError_ = e;
      ui::MessageBox(PdfFailureMessage(job.DocumentName, why), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      return false;
    }
    return fail(e);
  }
  return true;
}

void TfrxReport::ShowReport() {
  if (PrepareReport()) ShowPreparedReport();
}

// Prepares nothing itself: without pages the window opens empty, with printing and export
// disabled.
void TfrxReport::ShowPreparedReport() {
  TfrxPreviewForm preview(*this);
  ui::ExecModal(preview);
}

bool TfrxReport::Export(TfrxPDFExport& filter) {
  if (!ensurePrepared()) return false;
  if (filter.ShowDialog || filter.FileName.isEmpty()) {
    QFileDialog dlg(nullptr, QStringLiteral("Exportar a PDF"), filter.FileName, QStringLiteral("Archivo PDF (*.pdf)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    dlg.setObjectName(QStringLiteral("dlgExportarPdf"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    // Stored in the caller's filter, so the chosen name can be read there afterwards.
    filter.FileName = dlg.selectedFiles().first();
  }
  QString why;
  if (!ExportToPdf(pages_, filter.FileName, template_ ? template_->ReportName : QString(), &why))
    return fail(EReportError(templateName(), QStringLiteral("PDF"), why));
  // Whether the file could be opened does not affect the result, since the export itself has
  // already succeeded.
  if (filter.OpenAfterExport) QDesktopServices::openUrl(QUrl::fromLocalFile(filter.FileName));
  return true;
}

} // namespace report
