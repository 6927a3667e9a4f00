// Program entry: one process per cash register, its files beside the executable.
#include "app/Aplicacion.h"
#include "app/Programa.h"
#include "platform/os/Paths.h"
#include "platform/os/Senales.h"
#include "platform/os/ZonaHoraria.h"

int main(int argc, char** argv)
{
  // Before any thread exists, so that every thread inherits the blocked termination signals.
  os::BloqueaSenalesTerminacion();
  os::ZonaHorariaUnaVez();
  Aplicacion::TAplicacion app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0.0"));
  os::setProgramFolder(QCoreApplication::applicationDirPath());
  return Programa::Ejecuta(app);
}
