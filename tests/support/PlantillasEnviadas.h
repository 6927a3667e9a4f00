#pragma once
// The report templates the program ships (Reportes/ of the source tree), for tests that
// read them as files.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testenv {

// The path of a shipped template ("Deposito.fr3").
QString PlantillaEnviada(const QString& nombre);
// The names of every shipped template, sorted.
QStringList PlantillasEnviadas();
// A file's bytes; empty when it cannot be read.
QByteArray LeeArchivo(const QString& archivo);

} // namespace testenv
