#include "platform/report/Output.h"

#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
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

// --- The PDF printer ---------------------------------------------------------------

bool IsPdfPrinter(const QString& name) { return name.trimmed().compare(kPdfPrinterName, Qt::CaseInsensitive) == 0; }

QString PdfPrinterFolder() { return os::programPath(QStringLiteral("Impresiones/")); }

QStringList PrinterNames() {
  QStringList names{kPdfPrinterName};
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    if (!IsPdfPrinter(name)) names << name;
  return names;
}

QString PdfJobFileName(const QString& documentName) {
  static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
  QString name;
  for (const QChar c : documentName) name += (c.unicode() < 0x20 || kForbidden.contains(c)) ? QLatin1Char('_') : c;
  name = name.simplified();
  // No hidden files and no "." or ".." in the folder.
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  if (name.size() > 80) name = name.left(80).trimmed();
  return name.isEmpty() ? QStringLiteral("impresion") : name;
}

QString WritePdfJob(const TfrxPreviewPages& pages, const TPrintJob& job, const QString& folder, const QDateTime& when,
                    QString* error) {
  auto failed = [error](const QString& why) {
    if (error) *error = why;
    return QString();
  };
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
    return failed(QStringLiteral("no se pudo crear la carpeta \"%1\"").arg(QDir::cleanPath(folder)));
  const QString stem = QDir(folder).filePath(when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') +
                                             PdfJobFileName(job.DocumentName));
  // Creating the file with NewOnly reserves its name: two jobs never get the same one.
  QFile file;
  for (int n = 1;; ++n) {
    file.setFileName(n == 1 ? stem + QStringLiteral(".pdf") : QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
    if (!file.exists() || n >= 10000)
      return failed(QStringLiteral("no se pudo crear el archivo \"%1\": %2").arg(file.fileName(), file.errorString()));
  }
  QString why;
  bool ok = false;
  {
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Tolvar Punto de Venta"));
    writer.setTitle(job.DocumentName);
    ok = paintPages(pages, writer, std::max(1, job.Copies), &why);
  }
  file.close();
  if (ok && file.error() != QFileDevice::NoError) {
    ok = false;
    why = file.errorString();
  }
  if (!ok) {
    file.remove();
    return failed(QStringLiteral("no se pudo escribir el archivo \"%1\": %2").arg(file.fileName(), why));
  }
  return file.fileName();
}

bool HasDesktopSession() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  if (platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
    return false;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void OpenWithViewer(const QString& fileName) {
  if (!HasDesktopSession()) return;
  // From the main thread's loop, whatever thread printed; the viewer is started detached.
  const QUrl url = QUrl::fromLocalFile(fileName);
  QMetaObject::invokeMethod(QCoreApplication::instance(), [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
}

QString PdfFailureMessage(const QString& documentName, const QString& why) {
  const QString document = documentName.trimmed().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(documentName.trimmed());
  return QStringLiteral("La impresora \"PDF\" no pudo guardar la impresión%1: %2.").arg(document, why);
}

// --- The system printers ------------------------------------------------------------------

bool TSystemPrinterSink::Print(const TfrxPreviewPages& pages, const TPrintJob& job, QString* error) {
  if (IsPdfPrinter(job.PrinterName)) {
    const QString file = WritePdfJob(pages, job, PdfPrinterFolder(), QDateTime::currentDateTime(), error);
    if (file.isEmpty()) return false;
    OpenWithViewer(file);
    return true;
  }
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
