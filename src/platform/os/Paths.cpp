/*
 * Keeps one process-wide folder behind a mutex and builds paths by appending text to it, which is
 * why it is stored with its closing slash.
 */
#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <mutex>

namespace os {

namespace {
std::mutex gMutex;
QString gFolder;
}  // namespace

void setProgramFolder(const QString& folder) {
  std::lock_guard lock(gMutex);
  gFolder = QDir::cleanPath(QDir(folder).absolutePath());
  if (!gFolder.endsWith(QLatin1Char('/'))) gFolder += QLatin1Char('/');
}

QString programFolder() {
  std::lock_guard lock(gMutex);
  // Without an application object the result is empty and nothing is stored, so a later call can
  // still fill it in.
  if (gFolder.isEmpty() && QCoreApplication::instance()) {
    gFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  }
  return gFolder;
}

QString programPath(const QString& relative) { return programFolder() + relative; }

} // namespace os
