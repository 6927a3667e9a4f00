#pragma once
// Starting other programs without waiting for them.
#include <QString>

namespace os {

// Splits the command line the way a shell would (quotes group words) and
// starts the program detached, in the current folder with this process's
// environment. False when it could not be started.
bool startProgram(const QString& commandLine);

} // namespace os
