#pragma once
// The machine's serial devices: built-in UARTs (ttyS*) that the kernel found
// hardware for, USB adapters (ttyUSB*) and USB modems/CDC devices (ttyACM*).
// Placeholder ttyS entries without a UART behind them and pseudo-terminals are
// not serial ports and are left out.
#include <QString>
#include <QStringList>

namespace os {

// Device paths ("/dev/ttyUSB0"), in natural order. The roots are parameters so
// tests can hand in a tree of their own.
QStringList serialPorts(const QString& sysClassTty = QStringLiteral("/sys/class/tty"),
                        const QString& devFolder = QStringLiteral("/dev"));

} // namespace os
