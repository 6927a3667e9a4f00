/*
 * Keeps a table from test name to main function, filled by static initialisers and searched when a
 * test is started by name, and holds the running test's name so that a child process can be
 * started on the same one.
 */
#include "support/Programa.h"

#include <QFileInfo>

#include <map>

namespace testenv {

namespace {
// A static inside a function is built at its first call, so registrations from other source files
// find the map ready whatever their initialisation order.
std::map<QString, Principal>& Registro() {
  static std::map<QString, Principal> registro;
  return registro;
}
QString& Actual() {
  static QString actual;
  return actual;
}
} // namespace

bool RegistraPrograma(const char* archivo, Principal principal) {
  const QString nombre = QFileInfo(QString::fromLocal8Bit(archivo)).completeBaseName();
  if (!Registro().emplace(nombre, principal).second) qFatal("two tests are named %s", qPrintable(nombre));
  return true;
}

Principal Programa(const QString& nombre) {
  const auto i = Registro().find(nombre);
  return i == Registro().end() ? nullptr : i->second;
}

QStringList Programas() {
  QStringList nombres;
  for (const auto& [nombre, principal] : Registro()) nombres << nombre;
  return nombres;
}

QString PruebaActual() { return Actual(); }
void FijaPruebaActual(const QString& nombre) { Actual() = nombre; }

QStringList ArgumentosHijo(const QStringList& argumentos) { return QStringList{PruebaActual()} + argumentos; }

} // namespace testenv
