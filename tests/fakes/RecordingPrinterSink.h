#pragma once
// A printer that records what the reports send it (from any thread): printer name, copies, page sizes, and
// the pages themselves as a PDF file the test can read back with pdftotext.
#include "platform/report/Output.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace fakes {

struct PrintedJob {
  QString printer;
  int copies = 0;
  QString document;
  QList<QSizeF> pageSizesMm;
  QString pdf;   // one copy of the pages
};

class RecordingPrinterSink : public report::TPrinterSink {
public:
  RecordingPrinterSink();
  bool Print(const report::TfrxPreviewPages& pages, const report::TPrintJob& job, QString* error) override;

  QList<PrintedJob> jobs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
  }
  // Printers that answer as not installed.
  void setMissingPrinters(const QStringList& names) { missing_ = names; }

private:
  mutable std::mutex mutex_;   // print threads send jobs at the same time
  QTemporaryDir dir_;
  int sent_ = 0;
  QList<PrintedJob> jobs_;
  QStringList missing_;
};

// Installs a recording sink for the life of the object and puts the system one back after.
class PrinterSinkScope {
public:
  PrinterSinkScope() : sink_(std::make_shared<RecordingPrinterSink>()) { report::SetPrinterSink(sink_); }
  ~PrinterSinkScope() { report::SetPrinterSink(nullptr); }
  PrinterSinkScope(const PrinterSinkScope&) = delete;
  PrinterSinkScope& operator=(const PrinterSinkScope&) = delete;
  RecordingPrinterSink& sink() { return *sink_; }

private:
  std::shared_ptr<RecordingPrinterSink> sink_;
};

} // namespace fakes
