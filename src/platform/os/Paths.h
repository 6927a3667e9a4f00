#pragma once
// Where the program's own files are: config.ini, base/, Reportes/, Log/, bitacora.txt.
// main() sets it from the executable's folder; tests point it at a temporary folder.
#include <QString>

namespace os {

void setProgramFolder(const QString& folder);
// Always ends with "/".
QString programFolder();
// programFolder() + relative path ("base/ventas.fdb").
QString programPath(const QString& relative);

} // namespace os
