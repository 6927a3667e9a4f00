/*
 * Makes one unattended backup and leaves a note for the program's next start when none was made.
 * Ejecuta takes the lock if the database is embedded, builds the order with Orden, lets
 * Respaldo::EjecutaRespaldo run it and turns the result into an exit code. Its outcomes pass
 * through informa, for the log, and AnotaResultado, for the note. That note file is the only link
 * with AvisaRespaldoFallido, which reads and removes it in a later start of the program.
 */
#include "settings/RespaldoProgramado.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"

#include "platform/os/Parcial.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace RespaldoProgramado {

bool UsaNombreFijo() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  return f.ReadInteger(QStringLiteral("REZ"), QStringLiteral("ModoRespaldo"), 0) == 1;
}

bool BaseEmbebida() {
  const dm::TBaseDatos b = dm::LeeBaseDatos();
  return !b.Remota || dm::EsServidorLocal(b.Servidor);
}

Respaldo::TOrdenGbak Orden(const QDateTime& ahora) {
  // The dated order is the base for both modes: the fixed name changes where the backup goes and
  // whether it replaces, while the account, the bounds and the permission bits stay those of the
  // exit backup.
  Respaldo::TOrdenGbak orden = Respaldo::OrdenRespaldo(ahora);
  if (!UsaNombreFijo()) return orden;
  orden.Destino = Respaldo::CarpetaRespaldo() + kArchivoFijo;
  // Goes through CambiaTemporal because the partial name is also one of gbak's arguments; changing
  // Temporal alone would leave gbak writing to the dated name.
  Respaldo::CambiaTemporal(orden, os::NombreParcial(orden.Destino));
  orden.Reemplaza = true;
  return orden;
}

namespace {

const QString kSeccionAviso = QStringLiteral("RespaldoProgramado");

// Notes a run without a backup for the program's next start; a good run (motivo empty)
// clears the note.
void AnotaResultado(const QDateTime& ahora, const QString& motivo) {
  // A note that cannot be written is only logged: the exit code must keep telling how the backup
  // went, not how the note did.
  try {
    if (motivo.isEmpty()) {
      QFile::remove(ArchivoAviso());
      return;
    }
    ini::TIniFile f(ArchivoAviso());
    f.WriteString(kSeccionAviso, QStringLiteral("Fecha"), ahora.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    f.WriteString(kSeccionAviso, QStringLiteral("Motivo"), motivo);
  } catch (const std::exception& e) {
    synlog::Log(synlog::sllError, QStringLiteral("TolvarBackup: no se pudo anotar el resultado: ") +
                                      QString::fromUtf8(e.what()));
  }
}

} // namespace

QString ArchivoAviso() { return os::programPath(QStringLiteral("RespaldoProgramado.ini")); }

bool AvisaRespaldoFallido() {
  if (!QFileInfo::exists(ArchivoAviso())) return false;
  QString fecha, motivo;
  try {
    const ini::TIniFile f(ArchivoAviso());
    fecha = f.ReadString(kSeccionAviso, QStringLiteral("Fecha"), QString());
    motivo = f.ReadString(kSeccionAviso, QStringLiteral("Motivo"), QString());
  } catch (const std::exception&) {
  }
  // Removed before the message box waits for an answer, and also when reading it threw, so a
  // damaged note does not come back at every start. One without Motivo is dropped in silence.
  QFile::remove(ArchivoAviso());
  if (motivo.isEmpty()) return false;
  ui::MessageBox(QStringLiteral("El respaldo programado del %1 no se hizo:\n%2\n\nLa base de datos no tiene ese "
                                "respaldo; haga uno o revise la tarea \"Configurar respaldos\".")
                     .arg(fecha, motivo),
                 kTituloAviso, ui::MB_OK | ui::MB_ICONWARNING);
  return true;
}

int Ejecuta(const std::function<bool()>& programaCerrado, const QDateTime& ahora,
            const std::function<void(const QString&)>& linea, const std::function<bool()>& cancelado) {
  // A plain "not taken" has no lock file to name, so ArchivoNoCreado stays empty and the run ends
  // with kProgramaAbierto, not kRespaldoFallido.
  return Ejecuta(std::function<TCandado()>([&programaCerrado] { return TCandado{programaCerrado(), QString()}; }),
                 ahora, linea, cancelado);
}

int Ejecuta(const std::function<TCandado()>& candado, const QDateTime& ahora,
            const std::function<void(const QString&)>& linea, const std::function<bool()>& cancelado) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TolvarBackup"));
  const auto informa = [&](synlog::TSynLogInfo nivel, const QString& texto) {
    log.Log(nivel, texto);
    fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    if (linea) linea(texto);
  };
  // A database on another machine counts as taken without asking candado, so that backup runs even
  // while the program is open.
  const TCandado tomado = BaseEmbebida() ? candado() : TCandado{true, QString()};
  if (!tomado.Tomado && !tomado.ArchivoNoCreado.isEmpty()) {
    // Nobody holds the lock: its file could not be made. Backing up without it could meet the
    // program starting on the database; saying the program is open would send the user
    // looking for it.
    const QString motivo = QStringLiteral("no se pudo crear el archivo de bloqueo %1; revise que la carpeta exista "
                                          "y se pueda escribir en ella.")
                               .arg(QDir::toNativeSeparators(tomado.ArchivoNoCreado));
    informa(synlog::sllError, QStringLiteral("TolvarBackup: respaldo no realizado: ") + motivo);
    // The log needs the reason in mid-sentence and the note needs it as a sentence: mid(3) drops
    // the leading "no " and "No " replaces it. A reason starting with another word would lose its
    // first three characters.
    AnotaResultado(ahora, QStringLiteral("No ") + motivo.mid(3));
    return kRespaldoFallido;
  }
  if (!tomado.Tomado) {
    informa(synlog::sllError,
            QStringLiteral("TolvarBackup: respaldo no realizado: la base de datos es local y Tolvar Punto de Venta "
                           "está abierto; se respalda solo con el programa cerrado."));
    AnotaResultado(ahora, QStringLiteral("Tolvar Punto de Venta estaba abierto (con la base de datos en este equipo "
                                         "se respalda solo con el programa cerrado)."));
    return kProgramaAbierto;
  }
  const Respaldo::TOrdenGbak orden = Orden(ahora);
  // The account travels in gbak's environment: the arguments hold no password.
  log.Log(synlog::sllInfo, QStringLiteral("FuncBackup = ") + orden.Programa + QLatin1Char(' ') +
                               orden.Argumentos.join(QLatin1Char(' ')));
  const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(orden, cancelado);
  if (!r.Ok) {
    informa(synlog::sllError, QStringLiteral("TolvarBackup: no se pudo respaldar la base de datos: ") + r.Error);
    AnotaResultado(ahora, r.Error);
    return kRespaldoFallido;
  }
  informa(synlog::sllInfo, QStringLiteral("TolvarBackup: respaldo terminado: ") + r.Archivo);
  AnotaResultado(ahora, QString());
  return kRespaldoHecho;
}

} // namespace RespaldoProgramado
