/*
 * Finds the .fr3 report templates in the source tree's Reportes folder, listed by name, and reads
 * files whole.
 */
#include "support/PlantillasEnviadas.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

namespace testenv {

QString PlantillaEnviada(const QString& nombre) { return testenv::fuente(QStringLiteral("/Reportes/")) + nombre; }

QStringList PlantillasEnviadas() {
  return QDir(testenv::fuente(QStringLiteral("/Reportes"))).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
}

QByteArray LeeArchivo(const QString& archivo) {
  QFile f(archivo);
  // A file that cannot be opened gives the same empty result as an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testenv
