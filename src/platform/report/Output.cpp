#include "platform/report/Output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <mutex>

namespace report {

namespace {

QPageLayout layoutOf(const TPreparedPage& page) {
  const QPageSize size(QSizeF(page.WidthMm, page.HeightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
// QPrinter and the printing system's client are not made for several threads at once:
// print threads, the main thread and the top-up thread print one job at a time.
std::mutex& printMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<TPrinterSink>& sinkSlot() {
  static std::shared_ptr<TPrinterSink> sink;
  return sink;
}

// Paints every page on a paged device whose layout can change between pages.
template <class Device>
bool paintPages(const TfrxPreviewPages& pages, Device& device, int copies, QString* error) {
  if (pages.IsEmpty()) {
    if (error) *error = QStringLiteral("el reporte no tiene páginas");
    return false;
  }
  device.setPageLayout(layoutOf(pages.Page(0)));
  QPainter painter;
  if (!painter.begin(&device)) {
    if (error) *error = QStringLiteral("no se pudo abrir el destino de impresión");
    return false;
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  const double scale = device.resolution() / 96.0;
  bool first = true;
  for (int c = 0; c < copies; ++c) {
    for (int i = 0; i < pages.Count(); ++i) {
      if (!first) {
        device.setPageLayout(layoutOf(pages.Page(i)));
        device.newPage();
      }
      first = false;
      pages.RenderPage(i, painter, scale);
    }
  }
  return painter.end();
}

} // namespace

bool ExportToPdf(const TfrxPreviewPages& pages, const QString& fileName, const QString& title, QString* error) {
  QPdfWriter writer(fileName);
  writer.setResolution(600);
  writer.setCreator(QStringLiteral("Tolvar Punto de Venta"));
  writer.setTitle(title);
  QString why;
  if (!paintPages(pages, writer, 1, &why)) {
    if (error) *error = QStringLiteral("No se pudo exportar a \"%1\": %2").arg(fileName, why);
    return false;
  }
  return true;
}

bool TSystemPrinterSink::Print(const TfrxPreviewPages& pages, const TPrintJob& job, QString* error) {
  std::lock_guard<std::mutex> lock(printMutex());
  QPrinter printer(QPrinter::HighResolution);
  const bool byName = !job.PrinterName.isEmpty() && job.PrinterName.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0;
  if (byName) {
    if (QPrinterInfo::printerInfo(job.PrinterName).isNull()) {
      if (error) *error = QStringLiteral("la impresora \"%1\" no está instalada").arg(job.PrinterName);
      return false;
    }
    printer.setPrinterName(job.PrinterName);
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    if (error) *error = QStringLiteral("no hay una impresora predeterminada");
    return false;
  }
  printer.setFullPage(true);
  printer.setDocName(job.DocumentName);
  int loops = job.Copies;
  printer.setCopyCount(job.Copies);
  if (printer.supportsMultipleCopies() && printer.copyCount() == job.Copies) loops = 1;
  else printer.setCopyCount(1);
  QString why;
  if (!paintPages(pages, printer, loops, &why)) {
    if (error) *error = why;
    return false;
  }
  return true;
}

std::shared_ptr<TPrinterSink> PrinterSink() {
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (!sinkSlot()) sinkSlot() = std::make_shared<TSystemPrinterSink>();
  return sinkSlot();
}

void SetPrinterSink(std::shared_ptr<TPrinterSink> sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sinkSlot() = std::move(sink);
}

} // namespace report
