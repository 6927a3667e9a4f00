#include "support/PlantillasEnviadas.h"

#include <QDir>
#include <QFile>

namespace testenv {

QString PlantillaEnviada(const QString& nombre) { return QStringLiteral(TOLVAR_SOURCE_DIR "/Reportes/") + nombre; }

QStringList PlantillasEnviadas() {
  return QDir(QStringLiteral(TOLVAR_SOURCE_DIR "/Reportes")).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
}

QByteArray LeeArchivo(const QString& archivo) {
  QFile f(archivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testenv
