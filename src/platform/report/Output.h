#pragma once
// Where prepared pages go: a PDF file, or a printer through the printer sink. The sink is
// the seam the tests use: a recording sink replaces the system printers.
#include "platform/report/PreparedReport.h"

#include <QString>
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

// The printers of the system (QPrinter over CUPS): the printer by name, the copies, and
// each page at its paper size, so an 80 mm roll gets 80 mm wide pages.
class TSystemPrinterSink final : public TPrinterSink {
public:
  bool Print(const TfrxPreviewPages& pages, const TPrintJob& job, QString* error) override;
};

// The sink every report prints through.
std::shared_ptr<TPrinterSink> PrinterSink();
// Replaces it (tests); null goes back to the system printers.
void SetPrinterSink(std::shared_ptr<TPrinterSink> sink);

} // namespace report
