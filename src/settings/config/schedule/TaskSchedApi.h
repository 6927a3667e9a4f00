#pragma once
// The task service under the task model of WinTask: a task definition as the service keeps it
// (texts for boundaries and durations, the service's own numbers for types, logon kinds,
// compatibility and priority) and the backend that lists, reads, registers (create or update)
// and deletes the tasks of this user. The program's backend is a systemd user timer
// (TareaSystemd); tests put a recording backend in its place through CoTaskScheduler_.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace TaskSchedApi {

// Codes of the service (HRESULT form: bit 31 set is a failure).
inline constexpr uint32_t SCHED_E_SERVICE_NOT_RUNNING = 0x80041315;
inline constexpr uint32_t E_ACCESSDENIED = 0x80070005;        // another user than the logged-in one
inline constexpr uint32_t E_NOT_SUPPORTED = 0x80070032;       // what the timers cannot express
inline constexpr uint32_t E_INVALIDARG = 0x80070057;          // no program, bad name
inline constexpr uint32_t E_WRITE_FAULT = 0x8007001D;         // a unit or definition file not written
inline constexpr uint32_t E_SERVICE_EXCEPTION = 0x8007042A;   // systemctl refused the change

struct TRepetitionData {
  QString Interval;
  QString Duration;
  bool StopAtDurationEnd = false;
};

// One trigger; Type is the service's trigger type number (0 event ... 9 logon, 11 session
// state change, 12 custom). Members of other types stay at their defaults.
struct TTriggerData {
  int Type = 1;
  QString Id;
  bool Enabled = true;
  QString StartBoundary;
  QString EndBoundary;
  QString ExecutionTimeLimit;
  TRepetitionData Repetition;
  int DaysInterval = 1;
  int WeeksInterval = 1;
  int DaysOfWeek = 0;
  int WeeksOfMonth = 0;
  bool RunOnLastWeekOfMonth = false;
  int32_t DaysOfMonth = 0;
  bool RunOnLastDayOfMonth = false;
  int MonthsOfYear = 0;
  QString RandomDelay;
  QString Delay;
  QString UserId;
  QString Subscription;
};

// One action; Type is the service's action type number (0 exec, 5 COM, 6 mail, 7 message).
struct TActionData {
  int Type = 0;
  QString Id;
  QString Path;
  QString Arguments;
  QString WorkingDirectory;
};

struct TTaskDefinitionData {
  // RegistrationInfo
  QString Description, Author, Documentation, Date;
  QString Data;
  // Principal
  QString PrincipalId, DisplayName, UserId, GroupId;
  int LogonType = 3;
  int RunLevel = 0;
  // Settings
  int Compatibility = 4;
  bool StartWhenAvailable = false;
  bool RunOnlyIfNetworkAvailable = false;
  bool Hidden = false;
  bool DisallowStartIfOnBatteries = false;
  bool StopIfGoingOnBatteries = false;
  bool WakeToRun = false;
  int Priority = 7;
  QList<TTriggerData> Triggers;
  QList<TActionData> Actions;
};

QJsonObject ToJson(const TTaskDefinitionData& d);
TTaskDefinitionData FromJson(const QJsonObject& o);

// A failure of the backend: the code above and the reason in Spanish.
struct TTaskError {
  uint32_t Code = 0;
  QString Message;
};

class ITaskBackend {
public:
  virtual ~ITaskBackend() = default;
  // Whether the service answers; when not, the reason.
  virtual bool Available(QString* reason) = 0;
  // The task names, in name order.
  virtual QStringList List() = 0;
  virtual std::optional<TTaskDefinitionData> Read(const QString& name) = 0;
  // Create or update. The password is only checked against the account, never kept.
  virtual bool Register(const QString& name, const TTaskDefinitionData& definition,
                        const QString& user, const QString& password, int logonType,
                        TTaskError& error) = 0;
  virtual bool Delete(const QString& name, TTaskError& error) = 0;
};

// Creates the task service of this machine: the systemd user-timer backend over the user's
// configuration folder, unless a test installed another factory.
class CoTaskScheduler_ {
public:
  using TFactory = std::function<std::shared_ptr<ITaskBackend>()>;
  static std::shared_ptr<ITaskBackend> Create();
  // An empty factory goes back to the system's.
  static void SetFactory(TFactory factory);
};

} // namespace TaskSchedApi
