// TolvarBackup: the scheduled backup of the main database (settings/RespaldoProgramado.h).
// It takes no arguments; its folder is the program folder (config.ini, base/, Log/), so it is
// installed beside TolvarPDV. The exit code is 0 for a backup made, non-zero otherwise.
#include "platform/os/ZonaHoraria.h"
#include "app/Programa.h"
#include "core/data/dmLogUnit.h"
#include "platform/os/Paths.h"
#include "settings/RespaldoProgramado.h"

#include <QCoreApplication>

#include <csignal>

namespace {

volatile std::sig_atomic_t gTerminar = 0;

extern "C" void PideTerminar(int) { gTerminar = 1; }

} // namespace

int main(int argc, char** argv)
{
  os::ZonaHorariaUnaVez();
  QCoreApplication app(argc, argv);
  os::setProgramFolder(QCoreApplication::applicationDirPath());
  dmLogUnit::ConfiguraLog();
  synlog::TSynLog::Family().SetFileBaseName(QStringLiteral("TolvarBackup"));
  // Asked to end (the task's time-out, a shutdown, Ctrl+C): gbak and its group are ended,
  // the partial file removed, the run noted as failed, and the lock released.
  struct sigaction accion = {};
  accion.sa_handler = PideTerminar;
  sigemptyset(&accion.sa_mask);
  for (int senal : {SIGTERM, SIGINT, SIGHUP})
    sigaction(senal, &accion, nullptr);
  // The program's own single-instance lock: free means the program is closed; held from here
  // to the end, the program does not start on a database being backed up.
  Programa::TInstanciaUnica instancia;
  // A lock file that cannot be made is told as such, not as the program being open.
  const std::function<RespaldoProgramado::TCandado()> candado = [&instancia] {
    if (instancia.Adquiere())
      return RespaldoProgramado::TCandado{true, QString()};
    return RespaldoProgramado::TCandado{false, instancia.Retenida() ? QString() : instancia.Archivo()};
  };
  return RespaldoProgramado::Ejecuta(candado, QDateTime::currentDateTime(), {}, [] { return gTerminar != 0; });
}
