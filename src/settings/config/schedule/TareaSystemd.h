#pragma once
// The task service of this system: each task is a systemd user timer with its service, in the
// user's unit folder (<config>/systemd/user/<unit>.timer and .service), run by the user's own
// service manager while the user's session runs; its definition is kept beside it in
// <config>/TolvarPDV/tareas/<unit>.json so that the task reads back exactly as it was written.
// No job of the user's is rewritten: a unit file of that name that this program did not
// write is refused.
//
// From the first trigger: OnCalendar (daily, weekdays, month days, the month's last day, the
// nth weekday, once), OnStartupSec for log-on with its delay; Persistent from RunIfMissed,
// RandomizedDelaySec, TimeoutStartSec from the limit, Nice from the priority (never above
// normal); the start and end boundaries and every n days or weeks become the service's start
// condition, a repetition extra calendar times. What the timers cannot express (the wake-up
// event, boot, idle and the other event kinds, another user than the logged-in one, a
// repetition past midnight on a non-daily schedule) is refused with a code and a Spanish
// reason, and nothing is written. The password is never written anywhere.
#include "platform/os/TareasUsuario.h"
#include "settings/config/schedule/TaskSchedApi.h"

#include <QDateTime>
#include <QString>

namespace TareaSystemd {

// The run time a task gets when its trigger sets no limit: 90 minutes (the backup bounds
// itself to an hour, Respaldo::Limites()).
inline constexpr int64_t kLimitePorOmision = 90 * 60;

// The unit name of a task: lower case letters and digits, other runs become "-".
QString NombreUnidad(const QString& tarea);

struct TUnidades {
  QString Timer;
  QString Service;
};

// The two unit files of a task; false with the code and reason when the timers cannot express
// it. usuarioSesion: the logged-in user's name (a task for anybody else is refused). A
// schedule that would never run after ahora is refused too: a one-time start (with its
// repetitions) that has passed, an end that has passed or lies before the start, month days
// that none of the chosen months has.
bool UnidadesDeTarea(const QString& tarea, const TaskSchedApi::TTaskDefinitionData& d,
                     const QString& usuario, int logonType, const QString& usuarioSesion,
                     TUnidades& u, TaskSchedApi::TTaskError& error,
                     const QDateTime& ahora = QDateTime::currentDateTime());

class TTareasSystemd : public TaskSchedApi::ITaskBackend {
public:
  // Defaults: the user's configuration folder, systemctl run and waited for, the session's user.
  TTareasSystemd(QString carpetaConfiguracion = QString(), os::TEjecutorComando ejecutor = {},
                 QString usuarioSesion = QString());

  bool Available(QString* reason) override;
  QStringList List() override;
  std::optional<TaskSchedApi::TTaskDefinitionData> Read(const QString& name) override;
  bool Register(const QString& name, const TaskSchedApi::TTaskDefinitionData& definition,
                const QString& user, const QString& password, int logonType,
                TaskSchedApi::TTaskError& error) override;
  bool Delete(const QString& name, TaskSchedApi::TTaskError& error) override;

  QString CarpetaUnidades() const;
  QString CarpetaDefiniciones() const;

private:
  os::TSalidaComando Systemctl(const QStringList& argumentos);

  QString carpeta_;
  os::TEjecutorComando ejecutor_;
  QString usuarioSesion_;
};

} // namespace TareaSystemd
