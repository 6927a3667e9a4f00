/*
 * Lists serial devices by filtering the entries of the tty class folder by name, by the hardware
 * behind them and by an existing device node, then sorts the paths. The ports themselves are not
 * opened, so a listed one may still be busy or closed to this user.
 */
#include "platform/os/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace os {

namespace {

bool isSerialName(const QString& name) {
  static const char* const prefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
  for (const char* p : prefixes) {
    const QLatin1String prefix(p);
    // The size test demands something after the prefix, so "ttyS" alone fails; the digit test then
    // turns away names such as "ttySAC0", which also begins with "ttyS".
    if (name.size() > prefix.size() && name.startsWith(prefix)) {
      bool digits = true;
      for (qsizetype i = prefix.size(); i < name.size(); ++i)
        digits = digits && name[i].isDigit();
      if (digits)
        return true;
    }
  }
  return false;
}

// The 8250 driver registers ttyS0..N whether or not a UART answers; those
// without one report port type 0 (unknown).
bool hasUart(const QString& sysEntry) {
  QFile type(sysEntry + QStringLiteral("/type"));
  if (!type.open(QIODevice::ReadOnly))
    return false;
  bool ok = false;
  const int value = QString::fromLatin1(type.readAll()).trimmed().toInt(&ok);
  // A type that is not a number counts as no UART, like a file that cannot be opened.
  return ok && value != 0;
}

} // namespace

QStringList serialPorts(const QString& sysClassTty, const QString& devFolder) {
  QStringList ports;
  const QDir sys(sysClassTty);
  const QStringList entries = sys.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : entries) {
    if (!isSerialName(name))
      continue;
    const QString entry = sys.filePath(name);
    // A real device has a parent device behind its class entry.
    if (!QFileInfo::exists(entry + QStringLiteral("/device")))
      continue;
    if (name.startsWith(QLatin1String("ttyS")) && !hasUart(entry))
      continue;
    const QString node = QDir(devFolder).filePath(name);
    if (!QFileInfo::exists(node))
      continue;
    ports.append(node);
  }
  // Plain text order would put ttyUSB10 before ttyUSB2. Splitting off the final digits compares
  // ("/dev/ttyUSB", 2) with ("/dev/ttyUSB", 10), first by text and then by number.
  std::sort(ports.begin(), ports.end(), [](const QString& a, const QString& b) {
    const auto split = [](const QString& path) {
      qsizetype i = path.size();
      while (i > 0 && path[i - 1].isDigit())
        --i;
      return std::pair(path.left(i), path.mid(i).toInt());
    };
    return split(a) < split(b);
  });
  return ports;
}

} // namespace os
