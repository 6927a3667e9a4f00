/*
 * Turns a task definition in the scheduler service's own terms into objects that a program can
 * edit, and back again. The conversion functions at the top translate numbers, boundary texts and
 * duration texts in both directions. A task takes its triggers and actions out of the definition
 * as separate objects and puts them back when a definition is asked for. The scheduler owns a
 * folder, and the folder owns the tasks it read from the shared backend. Edits stay in memory
 * until the folder registers the task; it then reads its list again, which destroys the task
 * objects handed out before.
 */
#include "settings/config/schedule/WinTask.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace WinTask {

using TaskSchedApi::TTaskDefinitionData;

// The enum runs without a gap while the service numbers skip 10, so the last two types need their
// own cases: session state change goes out as 11 and custom as 12. The other types are equal to
// their service number.
int TriggerTypeToService(TWinTaskTriggerType t)
{
  if (t == ttSessionStateChange)
    return 11;
  if (t == ttCustom)
    return 12;
  return int(t);
}

// Number 10 and anything outside the known range come back as ttCustom, so an unfamiliar trigger
// still gets a valid enum value.
TWinTaskTriggerType TriggerTypeFromService(int v)
{
  if (v >= 0 && v <= 9)
    return TWinTaskTriggerType(v);
  return v == 11 ? ttSessionStateChange : ttCustom;
}

// The table is indexed by the enum, so its order must follow TWinTaskActionType. Service numbers
// jump from 0 to 5, which rules out a plain cast.
int ActionTypeToService(TWinTaskActionType t)
{
  static const int valores[] = {0, 5, 6, 7};
  return valores[t];
}

TWinTaskActionType ActionTypeFromService(int v)
{
  switch (v) {
  case 5: return taCom;
  case 6: return taMail;
  case 7: return taMessage;
  default: return taExec;
  }
}

int LogonTypeToService(TLogonType t) { return int(t); }

TLogonType LogonTypeFromService(int v) { return v >= 0 && v <= 6 ? TLogonType(v) : ltNone; }

int CompatibilityToService(TWinTaskCompatibility c) { return int(c); }

TWinTaskCompatibility CompatibilityFromService(int v)
{
  return v >= 0 && v <= 3 ? TWinTaskCompatibility(v) : tcWin10;
}

// The scale runs backwards: index 0 gives 10 and index 6 gives 0. An index outside 0 to 6 is
// treated as the middle one, 3, and gives 5.
int PriorityToService(int priority)
{
  static const int valores[] = {10, 9, 7, 5, 3, 1, 0};
  if (priority < 0 || priority > 6)
    priority = 3;
  return valores[priority];
}

// Eleven service values fold into seven indexes, so neighbours are merged: 8 reads as index 2,
// which is written back as 7. Values 4, 5 and 6, and any unknown one, read as the middle index 3.
int PriorityFromService(int v)
{
  switch (v) {
  case 0: return 6;
  case 1: return 5;
  case 2: case 3: return 4;
  case 7: case 8: return 2;
  case 9: return 1;
  case 10: return 0;
  default: return 3;
  }
}

// The position in the table is the enum value, so a new trigger type needs its text at the same
// place. Both monthly types share one text.
QString TriggerTypeAsString(TWinTaskTriggerType t)
{
  static const char* textos[] = {"On an event", "One time", "Daily", "Weekly", "Monthly", "Monthly",
                                 "On idle", "On task creation/modification", "At startup",
                                 "At log on", "On session state change", "Custom trigger"};
  return QString::fromLatin1(textos[t]);
}

QString ActionTypeAsString(TWinTaskActionType t)
{
  static const char* textos[] = {"Start a program", "File handler", "Send an email",
                                 "Display a message"};
  return QString::fromLatin1(textos[t]);
}

QString CompatibilityAsString(TWinTaskCompatibility c)
{
  static const char* textos[] = {"deprecated", "Windows XP", "Windows Vista", "Windows 7",
                                 "Windows 10"};
  return QString::fromLatin1(textos[c]);
}

// An invalid date gives an empty text, which is how a boundary is removed. The time is written in
// local time to whole seconds; with withZone the offset valid on that date follows.
QString DateTimeToBoundary(const QDateTime& dt, bool withZone)
{
  if (!dt.isValid())
    return {};
  const QDateTime local = dt.toLocalTime();
  QString s = local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  if (withZone) {
    const int offset = local.offsetFromUtc();
    if (offset == 0) {
      s += QLatin1Char('Z');
    } else {
      // The sign is written apart, so the division works on a positive number: an offset of -12600
      // seconds gives 12600 / 3600 = 3 and 1800 / 60 = 30, written "-03:30".
      const int a = offset < 0 ? -offset : offset;
      s += (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2").arg(a / 3600, 2, 10, QLatin1Char('0')).arg(a % 3600 / 60, 2, 10, QLatin1Char('0'));
    }
  }
  return s;
}

// Reads the numbers in order as year, month, day, hour, minute and second, whatever separates
// them. Missing trailing ones stay 0, so a date alone means midnight. Text without digits, or with
// an impossible date or time, gives an invalid QDateTime.
QDateTime BoundaryToDateTime(const QString& text, bool* hasZone)
{
  if (hasZone)
    *hasZone = false;
  static const QRegularExpression digitos(QStringLiteral("\\d+"));
  int n[6] = {0, 0, 0, 0, 0, 0};
  int k = 0;
  qsizetype fin = 0;
  auto it = digitos.globalMatch(text);
  // Stopping at six keeps the digits of a zone offset such as "+02:00" out of the date and time.
  while (k < 6 && it.hasNext()) {
    const auto m = it.next();
    n[k++] = m.captured().toInt();
    fin = m.capturedEnd();
  }
  if (k == 0)
    return {};
  const QDate d(n[0], n[1], n[2]);
  const QTime t(n[3], n[4], n[5]);
  if (!d.isValid() || !t.isValid())
    return {};
  // Whatever follows the seconds counts as a zone. With a final Z the text has 20 characters and
  // the sixth number ends at 19, so the flag becomes true; without seconds it stays false.
  if (hasZone && k == 6)
    *hasZone = fin < text.size();
  return QDateTime(d, t);
}

// Zero or less gives an empty text, meaning no duration. 5400 seconds become "PT1H30M" and 90000
// become "P1DT1H".
QString SecondsToDuration(int64_t s)
{
  if (s <= 0)
    return {};
  // Whole days, then the hours, minutes and seconds left: a limit of 25 hours stays 25 hours.
  QString r = QStringLiteral("P");
  if (s >= 86400)
    r += QString::number(s / 86400) + QLatin1Char('D');
  s %= 86400;
  // A whole number of days ends here, because the T may only stand before a time part: 86400 is
  // "P1D".
  if (s == 0)
    return r;
  r += QLatin1Char('T');
  if (s / 3600)
    r += QString::number(s / 3600) + QLatin1Char('H');
  if (s % 3600 / 60)
    r += QString::number(s % 3600 / 60) + QLatin1Char('M');
  if (s % 60)
    r += QString::number(s % 60) + QLatin1Char('S');
  return r;
}

// Adds up days, hours, minutes and seconds: "P1DT1H30M" gives 86400 + 3600 + 1800 = 91800. Text
// that does not start with P, the empty one included, gives 0, matching what SecondsToDuration
// writes for no duration.
int64_t DurationToSeconds(const QString& text)
{
  static const QRegularExpression forma(QStringLiteral("^P(?:(\\d+)D)?(?:T((?:\\d+[HMS])+))?"));
  const auto m = forma.match(text);
  if (!m.hasMatch())
    return 0;
  int64_t total = m.captured(1).toLongLong() * 86400;
  static const QRegularExpression partes(QStringLiteral("(\\d+)([HMS])"));
  auto it = partes.globalMatch(m.captured(2));
  while (it.hasNext()) {
    const auto p = it.next();
    const int64_t v = p.captured(1).toLongLong();
    const QChar u = p.captured(2).at(0);
    total += u == QLatin1Char('H') ? v * 3600 : u == QLatin1Char('M') ? v * 60 : v;
  }
  return total;
}

// --- Trigger --------------------------------------------------------------

TWinTaskTrigger::TWinTaskTrigger(TWinTask* task, const TaskSchedApi::TTriggerData& data)
    : FTask(task), d_(data), FTriggerType(TriggerTypeFromService(data.Type))
{
  // Remembers whether the start was stored with a zone, so that SetStartTime and SetEndTime write
  // their texts in the same form.
  BoundaryToDateTime(d_.StartBoundary, &FTimeZone);
}

// Guards the type-specific properties below. For a trigger of another type the getters answer 0,
// false or an empty text and the setters do nothing, so a caller gets no error when it sets a
// property that does not apply.
bool TWinTaskTrigger::Es(std::initializer_list<TWinTaskTriggerType> tipos) const
{
  for (TWinTaskTriggerType t : tipos)
    if (t == FTriggerType)
      return true;
  return false;
}

QDateTime TWinTaskTrigger::StartTime() const { return BoundaryToDateTime(d_.StartBoundary); }
void TWinTaskTrigger::SetStartTime(const QDateTime& v) { d_.StartBoundary = DateTimeToBoundary(v, FTimeZone); }
QDateTime TWinTaskTrigger::EndTime() const { return BoundaryToDateTime(d_.EndBoundary); }
void TWinTaskTrigger::SetEndTime(const QDateTime& v) { d_.EndBoundary = DateTimeToBoundary(v, FTimeZone); }

int TWinTaskTrigger::DaysInterval() const { return Es({ttDaily}) ? d_.DaysInterval : 0; }
void TWinTaskTrigger::SetDaysInterval(int v)
{
  if (Es({ttDaily}) && v > 0 && v <= 0xFFFF)
    d_.DaysInterval = v;
}
int TWinTaskTrigger::WeeksInterval() const { return Es({ttWeekly}) ? d_.WeeksInterval : 0; }
void TWinTaskTrigger::SetWeeksInterval(int v)
{
  if (Es({ttWeekly}) && v > 0 && v <= 0xFFFF)
    d_.WeeksInterval = v;
}
int TWinTaskTrigger::DaysOfWeek() const { return Es({ttWeekly, ttMonthlyDow}) ? d_.DaysOfWeek : 0; }
void TWinTaskTrigger::SetDaysOfWeek(int v)
{
  // Seven day bits, at least one of them set. Zero is refused, so the previous days stay.
  if (Es({ttWeekly, ttMonthlyDow}) && v >= 1 && v <= 127)
    d_.DaysOfWeek = v;
}
int TWinTaskTrigger::WeeksOfMonth() const
{
  if (!Es({ttMonthlyDow}))
    return 0;
  return d_.WeeksOfMonth | (d_.RunOnLastWeekOfMonth ? 16 : 0);
}
// The mask has five bits, but the service data keeps the last week in a separate flag. For
// example, 18 is stored as week bits 2 plus the flag, and WeeksOfMonth joins them again as 2 | 16
// = 18.
void TWinTaskTrigger::SetWeeksOfMonth(int v)
{
  if (!Es({ttMonthlyDow}) || v < 1 || v > 31)
    return;
  d_.WeeksOfMonth = v & 15;
  d_.RunOnLastWeekOfMonth = (v & 16) != 0;
}
bool TWinTaskTrigger::RunOnLastWeekOfMonth() const { return Es({ttMonthlyDow}) && d_.RunOnLastWeekOfMonth; }
void TWinTaskTrigger::SetRunOnLastWeekOfMonth(bool v)
{
  if (Es({ttMonthlyDow}))
    d_.RunOnLastWeekOfMonth = v;
}
uint32_t TWinTaskTrigger::DaysOfMonth() const { return Es({ttMonthly}) ? uint32_t(d_.DaysOfMonth) : 0; }
void TWinTaskTrigger::SetDaysOfMonth(uint32_t v)
{
  // The 31 days fill bits 0 to 30. A mask with bit 31 set turns negative as int32_t and is
  // ignored, like zero; emptying the days therefore takes ClearDaysOfMonth.
  if (Es({ttMonthly}) && int32_t(v) > 0)
    d_.DaysOfMonth = int32_t(v);
}
void TWinTaskTrigger::ClearDaysOfMonth()
{
  if (Es({ttMonthly}))
    d_.DaysOfMonth = 0;
}
bool TWinTaskTrigger::RunOnLastDayOfMonth() const { return Es({ttMonthly}) && d_.RunOnLastDayOfMonth; }
void TWinTaskTrigger::SetRunOnLastDayOfMonth(bool v)
{
  if (Es({ttMonthly}))
    d_.RunOnLastDayOfMonth = v;
}
int TWinTaskTrigger::MonthsOfYear() const { return Es({ttMonthly, ttMonthlyDow}) ? d_.MonthsOfYear : 0; }
void TWinTaskTrigger::SetMonthsOfYear(int v)
{
  if (Es({ttMonthly, ttMonthlyDow}) && v >= 1 && v <= 4095)
    d_.MonthsOfYear = v;
}
int64_t TWinTaskTrigger::RandomDelay() const
{
  return Es({ttTime, ttDaily, ttWeekly, ttMonthly, ttMonthlyDow}) ? DurationToSeconds(d_.RandomDelay) : 0;
}
void TWinTaskTrigger::SetRandomDelay(int64_t s)
{
  // Zero or a negative number of seconds stores an empty text, which removes the delay. The types
  // accepted here and those accepted by SetDelay do not overlap.
  if (Es({ttTime, ttDaily, ttWeekly, ttMonthly, ttMonthlyDow}))
    d_.RandomDelay = SecondsToDuration(s);
}
int64_t TWinTaskTrigger::Delay() const
{
  return Es({ttEvent, ttBoot, ttLogon}) ? DurationToSeconds(d_.Delay) : 0;
}
void TWinTaskTrigger::SetDelay(int64_t s)
{
  if (Es({ttEvent, ttBoot, ttLogon}))
    d_.Delay = SecondsToDuration(s);
}
QString TWinTaskTrigger::LogonUserId() const { return Es({ttLogon}) ? d_.UserId : QString(); }
void TWinTaskTrigger::SetLogonUserId(const QString& v)
{
  if (Es({ttLogon}))
    d_.UserId = v;
}
QString TWinTaskTrigger::Subscription() const { return Es({ttEvent}) ? d_.Subscription : QString(); }
void TWinTaskTrigger::SetSubscription(const QString& v)
{
  if (Es({ttEvent}))
    d_.Subscription = v;
}

// --- Action ---------------------------------------------------------------

QString Dequote(const QString& s)
{
  if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
    return s.mid(1, s.size() - 2);
  if (s.startsWith(QLatin1Char('"'))) {
    QString inner = s.mid(1);
    inner.remove(QLatin1Char('"'));
    return inner;
  }
  return s;
}

TWinTaskAction::TWinTaskAction(TWinTask* task, const TaskSchedApi::TActionData& data)
    : FTask(task), d_(data), FActionType(ActionTypeFromService(data.Type))
{
}

QString TWinTaskAction::Path() const { return Dequote(d_.Path); }

// --- Task -----------------------------------------------------------------

TWinTask::TWinTask(const TTaskDefinitionData& definition) : d_(definition)
{
  for (const auto& t : definition.Triggers)
    FTriggers.push_back(std::make_unique<TWinTaskTrigger>(this, t));
  for (const auto& a : definition.Actions)
    FActions.push_back(std::make_unique<TWinTaskAction>(this, a));
  // From here on the objects are the only holders of triggers and actions. If the lists stayed in
  // d_, Definition would append to them and return each loaded entry twice.
  d_.Triggers.clear();
  d_.Actions.clear();
}

// Builds a fresh copy on each call, so edits made through Trigger and Action pointers are included
// and the task itself is not changed.
TTaskDefinitionData TWinTask::Definition() const
{
  TTaskDefinitionData r = d_;
  for (const auto& t : FTriggers)
    r.Triggers.append(t->Data());
  for (const auto& a : FActions)
    r.Actions.append(a->Data());
  return r;
}

TWinTaskTrigger* TWinTask::Trigger(int i) const
{
  return i >= 0 && i < TriggerCount() ? FTriggers[size_t(i)].get() : nullptr;
}

TWinTaskAction* TWinTask::Action(int i) const
{
  return i >= 0 && i < ActionCount() ? FActions[size_t(i)].get() : nullptr;
}

// The task keeps ownership of the returned trigger, which is valid until it is deleted or the task
// goes away. It starts at the current time, and a log-on trigger takes the task's user as it is at
// this moment.
TWinTaskTrigger* TWinTask::NewTrigger(TWinTaskTriggerType type)
{
  TaskSchedApi::TTriggerData data;
  data.Type = TriggerTypeToService(type);
  FTriggers.push_back(std::make_unique<TWinTaskTrigger>(this, data));
  TWinTaskTrigger* t = FTriggers.back().get();
  t->SetStartTime(QDateTime::currentDateTime());
  if (type == ttLogon)
    t->SetLogonUserId(UserId());
  return t;
}

bool TWinTask::DeleteTrigger(int index)
{
  // An index out of range counts as success, since there is nothing to delete.
  if (index < 0 || index >= TriggerCount())
    return true;
  FTriggers.erase(FTriggers.begin() + index);
  return true;
}

TWinTaskAction* TWinTask::NewAction(TWinTaskActionType type)
{
  TaskSchedApi::TActionData data;
  data.Type = ActionTypeToService(type);
  FActions.push_back(std::make_unique<TWinTaskAction>(this, data));
  // The new action becomes the selected one.
  FSelectedAction = ActionCount() - 1;
  return FActions.back().get();
}

bool TWinTask::DeleteAction(int index)
{
  if (index < 0 || index >= ActionCount())
    return true;
  FActions.erase(FActions.begin() + index);
  if (FSelectedAction >= ActionCount())
    FSelectedAction = -1;
  return true;
}

// Finds the first program action whose unquoted path ends with the given text, ignoring case, and
// selects it. The search moves the selection even when it fails: with no match it is -1.
int TWinTask::IndexOfApp(const QString& ending)
{
  FSelectedAction = -1;
  for (int i = 0; i < ActionCount(); ++i)
    if (FActions[size_t(i)]->ActionType() == taExec
        && FActions[size_t(i)]->Path().endsWith(ending, Qt::CaseInsensitive)) {
      FSelectedAction = i;
      break;
    }
  return FSelectedAction;
}

// The search includes the position given, so to continue after a hit pass that index plus one. A
// negative start means 0.
int TWinTask::IndexOfNextExecAction(int from)
{
  FSelectedAction = -1;
  for (int i = qMax(0, from); i < ActionCount(); ++i)
    if (FActions[size_t(i)]->ActionType() == taExec) {
      FSelectedAction = i;
      break;
    }
  return FSelectedAction;
}

// --- Registered tasks, folder, scheduler ---------------------------------

TWinRegisteredTask::TWinRegisteredTask(const QString& name, int index, const TTaskDefinitionData& d)
    : FTaskName(name), FIndex(index), FTask(std::make_unique<TWinTask>(d))
{
}

TWinTaskFolder::TWinTaskFolder(std::shared_ptr<TaskSchedApi::ITaskBackend> backend)
    : backend_(std::move(backend))
{
}

// Rebuilds the list from the backend. Pointers obtained from GetTask are dangling afterwards, and
// when the service is not available the list is left empty.
int32_t TWinTaskFolder::Refresh()
{
  FTasks.clear();
  QString motivo;
  if (!backend_ || !backend_->Available(&motivo))
    return int32_t(TaskSchedApi::SCHED_E_SERVICE_NOT_RUNNING);
  for (const QString& nombre : backend_->List()) {
    // A definition that cannot be read is not a task this folder can show or edit.
    if (auto d = backend_->Read(nombre))
      FTasks.push_back(std::make_unique<TWinRegisteredTask>(nombre, int(FTasks.size()), *d));
  }
  return 0;
}

int TWinTaskFolder::IndexOf(const QString& name) const
{
  for (size_t i = 0; i < FTasks.size(); ++i)
    if (QString::localeAwareCompare(FTasks[i]->TaskName().toLower(), name.toLower()) == 0)
      return int(i);
  return -1;
}

TWinRegisteredTask* TWinTaskFolder::GetTask(int index) const
{
  return index >= 0 && index < TaskCount() ? FTasks[size_t(index)].get() : nullptr;
}

// Returns the task's index in the refreshed list, or -1. On failure the backend's message and code
// are kept in FErrMsg and FErrorCode; a -1 with code 0 means it was registered but is not among
// the tasks read back.
int TWinTaskFolder::RegisterTask(const QString& name, const TWinTask& task, QString user, QString password)
{
  FErrMsg.clear();
  FErrorCode = 0;
  // A token log-on is registered without user or password, and a service log-on keeps only the
  // user, so whatever the caller passed for them is dropped here.
  if (task.LogonType() == ltToken) {
    user.clear();
    password.clear();
  } else if (task.LogonType() == ltService) {
    password.clear();
  }
  TaskSchedApi::TTaskError error;
  if (!backend_->Register(name, task.Definition(), user, password, LogonTypeToService(task.LogonType()), error)) {
    FErrMsg = error.Message;
    FErrorCode = error.Code;
    return -1;
  }
  // The task passed in may belong to this folder and be destroyed by this call, so it must not be
  // used after it.
  Refresh();
  return IndexOf(name);
}

int32_t TWinTaskFolder::DeleteTask(const QString& name)
{
  FErrMsg.clear();
  FErrorCode = 0;
  TaskSchedApi::TTaskError error;
  if (!backend_->Delete(name, error)) {
    FErrMsg = error.Message;
    FErrorCode = error.Code;
    return int32_t(error.Code);
  }
  Refresh();
  return 0;
}

TWinTaskScheduler::TWinTaskScheduler(std::shared_ptr<TaskSchedApi::ITaskBackend> backend)
    : backend_(std::move(backend))
{
}

bool TWinTaskScheduler::IsRunning()
{
  // Cleared first so that a reason from an earlier failed check does not remain after a successful
  // one.
  FReason.clear();
  if (!backend_) {
    FReason = QStringLiteral("No hay servicio de tareas.");
    return false;
  }
  return backend_->Available(&FReason);
}

// When the service is not running it returns before touching FTaskFolder, so a first start that
// fails creates no folder.
int32_t TWinTaskScheduler::Init()
{
  if (!IsRunning())
    return int32_t(TaskSchedApi::SCHED_E_SERVICE_NOT_RUNNING);
  return Refresh();
}

int32_t TWinTaskScheduler::Refresh()
{
  // The previous folder is destroyed together with its tasks, so callers must fetch folder and
  // task pointers again.
  FTaskFolder = std::make_unique<TWinTaskFolder>(backend_);
  return FTaskFolder->Refresh();
}

void TWinTaskScheduler::SetFolder(const QString& folder)
{
  FFolder = folder;
  Refresh();
}

// The task belongs to the caller and is not in the folder's list until RegisterTask succeeds.
std::unique_ptr<TWinTask> TWinTaskScheduler::NewTask() const
{
  auto t = std::make_unique<TWinTask>();
  t->SetCompatibility(tcWin10);
  return t;
}

int32_t InitWinTaskScheduler(std::unique_ptr<TWinTaskScheduler>& scheduler)
{
  // The object is stored before Init runs, so after a failed start the caller still holds a
  // scheduler to ask for the reason or to start again. A scheduler held before is destroyed.
  scheduler = std::make_unique<TWinTaskScheduler>(TaskSchedApi::CoTaskScheduler_::Create());
  return scheduler->Init();
}

} // namespace WinTask
