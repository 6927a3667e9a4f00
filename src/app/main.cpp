// Program entry: one process per cash register, its files beside the executable.
#include "core/Programa.h"
#include "platform/os/Paths.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0.0"));
  os::setProgramFolder(QCoreApplication::applicationDirPath());
  return Programa::Ejecuta(app);
}
