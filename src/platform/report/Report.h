#pragma once
// The report object the program drives, in the shape the print procedures use it:
//
//   report::TfrxReport rpt;
//   if (rpt.LoadFromFile(tempCopy)) {
//     rpt.FileName = shippedTemplate;             // what messages call it (optional)
//     rpt.Variables["Caja"] = 1;                   // a value
//     rpt.Variables["NumLetra"] = report::QuotedStr("DOCE PESOS 50/100 M.N.");  // a text
//     rpt.PrintOptions.ShowDialog = false;
//     rpt.PrintOptions.Printer = sPrinterTicketName;
//     if (rpt.PrepareReport()) rpt.Print();        // or ShowPreparedReport(), Export(pdf)
//   }
//   rpt.Clear();
//
// Failures (a template that cannot be read, a failing query, an expression that cannot be
// evaluated, a printer that is not there) leave LastError() set with a Spanish message
// naming the template and the object, print nothing, and unless EngineOptions.SilentMode
// show that message through the dialog service. A template file that does not exist only
// makes LoadFromFile answer false.
//
// One object belongs to one thread at a time; a print thread makes its own.
#include "platform/report/Engine.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <QString>
#include <memory>
#include <optional>

namespace db {
class TZConnection;
}

namespace report {

struct TfrxPrintOptions {
  QString Printer;          // empty or "Default": the default printer
  int Copies = 1;
  bool ShowDialog = true;   // ask for printer and copies before printing
};

struct TfrxEngineOptions {
  bool SilentMode = false;        // no message boxes; LastError() still tells
  bool EnableThreadSafe = false;  // accepted; every report object is independent anyway
  bool DestroyForms = true;       // accepted; the engine keeps no forms
};

// The PDF export filter.
struct TfrxPDFExport {
  QString FileName;
  bool ShowDialog = false;        // ask for the file name
  bool OpenAfterExport = false;
  bool Background = false;        // accepted; the export runs at once
};

class TfrxReport {
public:
  TfrxReport();
  ~TfrxReport();
  TfrxReport(const TfrxReport&) = delete;
  TfrxReport& operator=(const TfrxReport&) = delete;

  // Reads a .fr3 template; replaces the loaded one and forgets the variables and pages.
  bool LoadFromFile(const QString& fileName);
  // The same from bytes already read (fileName names it in messages and finds pictures).
  bool LoadFromBytes(const QByteArray& xml, const QString& fileName);
  // Forgets template, variables, pages and options.
  void Clear();
  bool Loaded() const { return bool(template_); }
  const TfrxTemplate* Template() const { return template_.get(); }

  QString FileName;
  TfrxVariables Variables;
  TfrxPrintOptions PrintOptions;
  TfrxEngineOptions EngineOptions;
  // When set, the template's queries run on this connection instead of their own.
  db::TZConnection* Connection = nullptr;

  // Runs the queries and lays out the pages. ClearLastReport false appends to the pages
  // already prepared.
  bool PrepareReport(bool ClearLastReport = true);
  // Prints the prepared pages (preparing first when nothing is prepared).
  bool Print();
  // Prepares and shows the modal preview.
  void ShowReport();
  void ShowPreparedReport();
  // Exports the prepared pages (preparing first when nothing is prepared).
  bool Export(TfrxPDFExport& filter);

  TfrxPreviewPages& PreviewPages() { return pages_; }
  const TfrxPreviewPages& PreviewPages() const { return pages_; }
  bool Prepared() const { return prepared_; }

  // The last failure; null when the last operation worked.
  const EReportError* LastError() const { return lastError_ ? &*lastError_ : nullptr; }
  QString ErrorText() const { return lastError_ ? lastError_->Message() : QString(); }

private:
  bool fail(const EReportError& e);
  QString templateName() const;
  bool ensurePrepared();

  std::unique_ptr<TfrxTemplate> template_;
  TfrxPreviewPages pages_;
  bool prepared_ = false;
  std::optional<EReportError> lastError_;
};

} // namespace report
