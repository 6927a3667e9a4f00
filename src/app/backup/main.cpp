// TolvarBackup: the scheduled backup of the main database (settings/RespaldoProgramado.h).
// It takes no arguments; its folder is the program folder (config.ini, base/, Log/), so it is
// installed beside TolvarPDV. The exit code is 0 for a backup made, non-zero otherwise.
#include "platform/os/ZonaHoraria.h"
#include "app/Programa.h"
#include "core/dmLogUnit.h"
#include "platform/os/Paths.h"
#include "settings/RespaldoProgramado.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
  os::ZonaHorariaUnaVez();
  QCoreApplication app(argc, argv);
  os::setProgramFolder(QCoreApplication::applicationDirPath());
  dmLogUnit::ConfiguraLog();
  synlog::TSynLog::Family().SetFileBaseName(QStringLiteral("TolvarBackup"));
  // The program's own single-instance lock: free means the program is closed; held from here
  // to the end, the program does not start on a database being backed up.
  Programa::TInstanciaUnica instancia;
  return RespaldoProgramado::Ejecuta([&instancia] { return instancia.Adquiere(); });
}
