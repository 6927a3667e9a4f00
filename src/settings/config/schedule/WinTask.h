#pragma once
// The task model of the scheduled backup: a scheduler over the task service of this user
// (TaskSchedApi), its folder of registered tasks, and a task definition with its triggers and
// actions, read and written through typed properties. Boundaries are stored as
// "yyyy-mm-ddThh:nn:ss" texts (with the local offset when the trigger is zone-aware),
// durations as "PT1H30M"/"P2D" texts, and the enumerations by the service's own numbers.
// Remote creation, running and stopping tasks, their status and missed runs are not built:
// nothing here asks for them.
#include "settings/config/schedule/TaskSchedApi.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace WinTask {

enum TWinTaskTriggerType {
  ttEvent, ttTime, ttDaily, ttWeekly, ttMonthly, ttMonthlyDow, ttIdle, ttRegistration, ttBoot,
  ttLogon, ttSessionStateChange, ttCustom
};
enum TWinTaskActionType { taExec, taCom, taMail, taMessage };
enum TLogonType { ltNone, ltPassword, ltS4U, ltToken, ltGroup, ltService, ltTokenPassword };
enum TWinTaskCompatibility { tcAT, tcXP, tcVista, tcWin7, tcWin10 };

// The service's numbers, both ways.
int TriggerTypeToService(TWinTaskTriggerType t);
TWinTaskTriggerType TriggerTypeFromService(int v);
int ActionTypeToService(TWinTaskActionType t);
TWinTaskActionType ActionTypeFromService(int v);
int LogonTypeToService(TLogonType t);
TLogonType LogonTypeFromService(int v);
int CompatibilityToService(TWinTaskCompatibility c);
TWinTaskCompatibility CompatibilityFromService(int v);
// priority: the thread priority 0 (idle) to 6 (time-critical).
int PriorityToService(int priority);
int PriorityFromService(int v);

QString TriggerTypeAsString(TWinTaskTriggerType t);
QString ActionTypeAsString(TWinTaskActionType t);
QString CompatibilityAsString(TWinTaskCompatibility c);

// Boundary texts. An invalid date-time writes ""; withZone adds the local offset of that
// moment ("Z" or "+hh:nn"/"-hh:nn"). Reading takes the first six runs of digits as the local
// date and time; text after the sixth marks a zone suffix. "" or an invalid date reads invalid.
QString DateTimeToBoundary(const QDateTime& dt, bool withZone);
QDateTime BoundaryToDateTime(const QString& text, bool* hasZone = nullptr);

// Duration texts in seconds: 0 is ""; below a day "PT" + hours "H", minutes "M", seconds "S"
// (zero parts left out); a day or more "P" + whole days + "D".
QString SecondsToDuration(int64_t seconds);
int64_t DurationToSeconds(const QString& text);

class TWinTask;

class TWinTaskTrigger {
public:
  TWinTaskTrigger(TWinTask* task, const TaskSchedApi::TTriggerData& data);

  const TaskSchedApi::TTriggerData& Data() const { return d_; }
  TWinTaskTriggerType TriggerType() const { return FTriggerType; }
  QString TriggerTypeAsString() const { return WinTask::TriggerTypeAsString(FTriggerType); }
  // The start read carried a zone suffix: boundaries written here carry the local offset.
  bool UseTimeZone() const { return FTimeZone; }
  void SetUseTimeZone(bool v) { FTimeZone = v; }

  QDateTime StartTime() const;
  void SetStartTime(const QDateTime& v);
  QDateTime EndTime() const;
  void SetEndTime(const QDateTime& v);
  bool Enabled() const { return d_.Enabled; }
  void SetEnabled(bool v) { d_.Enabled = v; }
  QString Id() const { return d_.Id; }
  void SetId(const QString& v) { d_.Id = v; }
  int64_t ExecutionTimeLimit() const { return DurationToSeconds(d_.ExecutionTimeLimit); }
  void SetExecutionTimeLimit(int64_t s) { d_.ExecutionTimeLimit = SecondsToDuration(s); }
  int64_t Duration() const { return DurationToSeconds(d_.Repetition.Duration); }
  void SetDuration(int64_t s) { d_.Repetition.Duration = SecondsToDuration(s); }
  int64_t Interval() const { return DurationToSeconds(d_.Repetition.Interval); }
  void SetInterval(int64_t s) { d_.Repetition.Interval = SecondsToDuration(s); }
  bool StopAtDurationEnd() const { return d_.Repetition.StopAtDurationEnd; }
  void SetStopAtDurationEnd(bool v) { d_.Repetition.StopAtDurationEnd = v; }

  // Each setter below does nothing on a trigger of another type or outside its range; each
  // getter gives 0 (or empty) on another type.
  int DaysInterval() const;
  void SetDaysInterval(int v);            // daily, above 0
  int WeeksInterval() const;
  void SetWeeksInterval(int v);           // weekly, above 0
  int DaysOfWeek() const;
  void SetDaysOfWeek(int v);              // weekly and monthly by weekday, 1 to 127 (bit 0 Sunday)
  int WeeksOfMonth() const;               // adds 16 when RunOnLastWeekOfMonth
  void SetWeeksOfMonth(int v);            // monthly by weekday, 1 to 31 (16 = last week)
  bool RunOnLastWeekOfMonth() const;
  void SetRunOnLastWeekOfMonth(bool v);
  uint32_t DaysOfMonth() const;
  void SetDaysOfMonth(uint32_t v);        // monthly, above 0 as a signed 32-bit number
  // A monthly trigger's days emptied (only the last day, RunOnLastDayOfMonth, left to run on).
  void ClearDaysOfMonth();
  bool RunOnLastDayOfMonth() const;
  void SetRunOnLastDayOfMonth(bool v);
  int MonthsOfYear() const;
  void SetMonthsOfYear(int v);            // monthly kinds, 1 to 4095 (bit 0 January)
  int64_t RandomDelay() const;
  void SetRandomDelay(int64_t s);         // one time, daily, weekly, monthly kinds
  int64_t Delay() const;
  void SetDelay(int64_t s);               // event, boot, logon
  QString LogonUserId() const;
  void SetLogonUserId(const QString& v);  // logon
  QString Subscription() const;
  void SetSubscription(const QString& v); // event

private:
  bool Es(std::initializer_list<TWinTaskTriggerType> tipos) const;

  TWinTask* FTask;
  TaskSchedApi::TTriggerData d_;
  TWinTaskTriggerType FTriggerType;
  bool FTimeZone = false;
};

class TWinTaskAction {
public:
  TWinTaskAction(TWinTask* task, const TaskSchedApi::TActionData& data);
  const TaskSchedApi::TActionData& Data() const { return d_; }
  TWinTaskActionType ActionType() const { return FActionType; }
  QString ActionTypeAsString() const { return WinTask::ActionTypeAsString(FActionType); }
  QString Id() const { return d_.Id; }
  void SetId(const QString& v) { d_.Id = v; }
  // Read without surrounding double quotes.
  QString Path() const;
  void SetPath(const QString& v) { d_.Path = v; }
  QString Arguments() const { return d_.Arguments; }
  void SetArguments(const QString& v) { d_.Arguments = v; }
  QString WorkingDirectory() const { return d_.WorkingDirectory; }
  void SetWorkingDirectory(const QString& v) { d_.WorkingDirectory = v; }

private:
  TWinTask* FTask;
  TaskSchedApi::TActionData d_;
  TWinTaskActionType FActionType;
};

// Removes one pair of surrounding double quotes; a malformed quoted text that would come out
// empty is dequoted from what follows the opening quote.
QString Dequote(const QString& s);

class TWinTask {
public:
  explicit TWinTask(const TaskSchedApi::TTaskDefinitionData& definition = {});
  // The definition as it stands, triggers and actions included.
  TaskSchedApi::TTaskDefinitionData Definition() const;

  QString Description() const { return d_.Description; }
  void SetDescription(const QString& v) { d_.Description = v; }
  QString Author() const { return d_.Author; }
  void SetAuthor(const QString& v) { d_.Author = v; }
  QString Documentation() const { return d_.Documentation; }
  void SetDocumentation(const QString& v) { d_.Documentation = v; }
  QDateTime Date() const { return BoundaryToDateTime(d_.Date); }
  void SetDate(const QDateTime& v) { d_.Date = DateTimeToBoundary(v, false); }
  QString UserData() const { return d_.Data; }
  void SetUserData(const QString& v) { d_.Data = v; }
  QString Id() const { return d_.PrincipalId; }
  void SetId(const QString& v) { d_.PrincipalId = v; }
  QString DisplayName() const { return d_.DisplayName; }
  void SetDisplayName(const QString& v) { d_.DisplayName = v; }
  QString UserId() const { return d_.UserId; }
  void SetUserId(const QString& v) { d_.UserId = v; }
  QString GroupId() const { return d_.GroupId; }
  void SetGroupId(const QString& v) { d_.GroupId = v; }
  TLogonType LogonType() const { return LogonTypeFromService(d_.LogonType); }
  void SetLogonType(TLogonType v) { d_.LogonType = LogonTypeToService(v); }
  bool HighestRunLevel() const { return d_.RunLevel == 1; }
  void SetHighestRunLevel(bool v) { d_.RunLevel = v ? 1 : 0; }
  TWinTaskCompatibility Compatibility() const { return CompatibilityFromService(d_.Compatibility); }
  void SetCompatibility(TWinTaskCompatibility v) { d_.Compatibility = CompatibilityToService(v); }
  QString CompatibilityAsString() const { return WinTask::CompatibilityAsString(Compatibility()); }
  bool RunIfMissed() const { return d_.StartWhenAvailable; }
  void SetRunIfMissed(bool v) { d_.StartWhenAvailable = v; }
  bool RunOnlyIfNetwork() const { return d_.RunOnlyIfNetworkAvailable; }
  void SetRunOnlyIfNetwork(bool v) { d_.RunOnlyIfNetworkAvailable = v; }
  bool Hidden() const { return d_.Hidden; }
  void SetHidden(bool v) { d_.Hidden = v; }
  bool DisallowOnBatteries() const { return d_.DisallowStartIfOnBatteries; }
  void SetDisallowOnBatteries(bool v) { d_.DisallowStartIfOnBatteries = v; }
  bool StopOnBatteries() const { return d_.StopIfGoingOnBatteries; }
  void SetStopOnBatteries(bool v) { d_.StopIfGoingOnBatteries = v; }
  bool WakeToRun() const { return d_.WakeToRun; }
  void SetWakeToRun(bool v) { d_.WakeToRun = v; }
  int Priority() const { return PriorityFromService(d_.Priority); }
  void SetPriority(int v) { d_.Priority = PriorityToService(v); }

  int TriggerCount() const { return int(FTriggers.size()); }
  TWinTaskTrigger* Trigger(int i) const;
  int ActionCount() const { return int(FActions.size()); }
  TWinTaskAction* Action(int i) const;
  int SelectedAction() const { return FSelectedAction; }

  // A new trigger starts now; a logon trigger's user is the task's user.
  TWinTaskTrigger* NewTrigger(TWinTaskTriggerType type);
  // An index outside the list changes nothing and is true.
  bool DeleteTrigger(int index);
  TWinTaskAction* NewAction(TWinTaskActionType type);   // becomes the selected action
  bool DeleteAction(int index);
  // The first execute action whose path ends with that text (any case), or -1; selected.
  int IndexOfApp(const QString& ending);
  // The first execute action at or after that index, or -1; selected.
  int IndexOfNextExecAction(int from);

private:
  TaskSchedApi::TTaskDefinitionData d_;   // triggers and actions live in the wrappers
  std::vector<std::unique_ptr<TWinTaskTrigger>> FTriggers;
  std::vector<std::unique_ptr<TWinTaskAction>> FActions;
  int FSelectedAction = -1;
};

class TWinRegisteredTask {
public:
  TWinRegisteredTask(const QString& name, int index, const TaskSchedApi::TTaskDefinitionData& d);
  QString TaskName() const { return FTaskName; }
  int TaskIndex() const { return FIndex; }
  TWinTask* Definition() const { return FTask.get(); }

private:
  QString FTaskName;
  int FIndex;
  std::unique_ptr<TWinTask> FTask;
};

class TWinTaskFolder {
public:
  explicit TWinTaskFolder(std::shared_ptr<TaskSchedApi::ITaskBackend> backend);
  // Lists the tasks again; 0 or the failure's code.
  int32_t Refresh();
  int NumberOfTasks() const { return int(FTasks.size()); }
  int TaskCount() const { return int(FTasks.size()); }
  // Position of that name (any case), or -1.
  int IndexOf(const QString& name) const;
  TWinRegisteredTask* GetTask(int index) const;
  // Create or update; the new list position, or -1 with ErrorCode and ErrorMessage. An
  // interactive-token logon sends no user or password; a service logon no password.
  int RegisterTask(const QString& name, const TWinTask& task, QString user, QString password);
  // 0, or the failure's code with ErrorCode and ErrorMessage.
  int32_t DeleteTask(const QString& name);
  uint32_t ErrorCode() const { return FErrorCode; }
  QString ErrorMessage() const { return FErrMsg; }

private:
  std::shared_ptr<TaskSchedApi::ITaskBackend> backend_;
  std::vector<std::unique_ptr<TWinRegisteredTask>> FTasks;
  QString FErrMsg;
  uint32_t FErrorCode = 0;
};

class TWinTaskScheduler {
public:
  explicit TWinTaskScheduler(std::shared_ptr<TaskSchedApi::ITaskBackend> backend);
  // 0, or the code of the failure (see IsRunning and Refresh).
  int32_t Init();
  int32_t Refresh();
  // The service answers; when not, Reason() says why.
  bool IsRunning();
  QString Reason() const { return FReason; }
  std::unique_ptr<TWinTask> NewTask() const;
  QString Folder() const { return FFolder; }
  void SetFolder(const QString& folder);
  TWinTaskFolder* TaskFolder() const { return FTaskFolder.get(); }

private:
  std::shared_ptr<TaskSchedApi::ITaskBackend> backend_;
  QString FFolder = QStringLiteral("\\");
  std::unique_ptr<TWinTaskFolder> FTaskFolder;
  QString FReason;
};

// Starts the scheduler of this user into scheduler (always handed out, so its Reason() can be
// shown); 0 on success, SCHED_E_SERVICE_NOT_RUNNING when the user's service manager does not
// answer, or the folder's code.
int32_t InitWinTaskScheduler(std::unique_ptr<TWinTaskScheduler>& scheduler);

} // namespace WinTask
