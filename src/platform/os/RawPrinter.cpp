/*
 * Sends raw bytes to a print queue by feeding them to the lp command, or to whichever printer is
 * installed in the process-wide pointer. The mutex covers only the pointer, not the job, so an
 * installed printer must stay alive until the callers that fetched it have finished.
 */
#include "platform/os/RawPrinter.h"

#include "platform/os/Senales.h"

#include <QProcess>

namespace os {

namespace {
std::mutex gMutexRaw;
IRawPrinter* gPrinter = nullptr;

CupsRawPrinter& cups() {
  static CupsRawPrinter printer;
  return printer;
}
}  // namespace

bool CupsRawPrinter::Print(const QString& printerName, const QString& documentName, const QByteArray& data) {
  if (printerName.isEmpty())
    return false;
  QProcess lp;
  lp.setChildProcessModifier(DesbloqueaSenalesHijo);
  lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), printerName, QStringLiteral("-o"), QStringLiteral("raw"),
                                  QStringLiteral("-t"), documentName});
  if (!lp.waitForStarted(10000))
    return false;
  lp.write(data);
  // lp reads until end of input; with the channel left open it would keep waiting until the limit
  // below kills it.
  lp.closeWriteChannel();
  if (!lp.waitForFinished(30000)) {
    lp.kill();
    lp.waitForFinished(1000);
    return false;
  }
  // Exit code 0 means that lp handed the job to the queue, not that it has been printed.
  return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

bool RecordingRawPrinter::Print(const QString& printerName, const QString& documentName, const QByteArray& data) {
  std::lock_guard lock(mutex_);
  if (!accept_)
    return false;
  jobs_.append(Job{printerName, documentName, data});
  return true;
}

void RecordingRawPrinter::setAccepting(bool accept) {
  std::lock_guard lock(mutex_);
  accept_ = accept;
}

QList<RecordingRawPrinter::Job> RecordingRawPrinter::jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

void RecordingRawPrinter::clear() {
  std::lock_guard lock(mutex_);
  jobs_.clear();
}

IRawPrinter& rawPrinter() {
  std::lock_guard lock(gMutexRaw);
  return gPrinter ? *gPrinter : cups();
}

void setRawPrinter(IRawPrinter* printer) {
  std::lock_guard lock(gMutexRaw);
  gPrinter = printer;
}

// Saving and replacing happen under one lock, so no other change can slip in between and be lost
// on restore.
RawPrinterOverride::RawPrinterOverride(IRawPrinter* printer) {
  std::lock_guard lock(gMutexRaw);
  previous_ = gPrinter;
  gPrinter = printer;
}

RawPrinterOverride::~RawPrinterOverride() { setRawPrinter(previous_); }

} // namespace os
