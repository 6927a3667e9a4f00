#include "platform/os/Process.h"

#include <QDir>
#include <QProcess>

namespace os {

bool startProgram(const QString& commandLine) {
  QStringList args = QProcess::splitCommand(commandLine);
  if (args.isEmpty())
    return false;
  const QString program = args.takeFirst();
  return QProcess::startDetached(program, args, QDir::currentPath());
}

} // namespace os
