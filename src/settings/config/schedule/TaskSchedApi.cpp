/*
 * Turns a task definition into a JSON object and back, and hands out the backend that registers,
 * reads and deletes tasks. ToJson and FromJson mirror each other key by key, passing each trigger
 * to its own pair of helpers, so a definition written by one is rebuilt by the other. Reading
 * never fails: a missing key or one of the wrong type falls back to a default. Create asks the
 * function stored by SetFactory for a backend and, when none is set, makes the systemd one, so a
 * replacement must be set before the call that should use it.
 */
#include "settings/config/schedule/TaskSchedApi.h"

#include "settings/config/schedule/TareaSystemd.h"

#include <QJsonArray>

namespace TaskSchedApi {

namespace {

// The keys here must match those in TriggerFromJson letter for letter. A key renamed on one side
// only raises no error: the field just comes back as its default.
QJsonObject TriggerToJson(const TTriggerData& t)
{
  // The nested Repetition is flattened into the trigger's own object, so its Interval is stored as
  // RepetitionInterval and its Duration as RepetitionDuration.
  return QJsonObject{
      {QStringLiteral("Type"), t.Type},
      {QStringLiteral("Id"), t.Id},
      {QStringLiteral("Enabled"), t.Enabled},
      {QStringLiteral("StartBoundary"), t.StartBoundary},
      {QStringLiteral("EndBoundary"), t.EndBoundary},
      {QStringLiteral("ExecutionTimeLimit"), t.ExecutionTimeLimit},
      {QStringLiteral("RepetitionInterval"), t.Repetition.Interval},
      {QStringLiteral("RepetitionDuration"), t.Repetition.Duration},
      {QStringLiteral("StopAtDurationEnd"), t.Repetition.StopAtDurationEnd},
      {QStringLiteral("DaysInterval"), t.DaysInterval},
      {QStringLiteral("WeeksInterval"), t.WeeksInterval},
      {QStringLiteral("DaysOfWeek"), t.DaysOfWeek},
      {QStringLiteral("WeeksOfMonth"), t.WeeksOfMonth},
      {QStringLiteral("RunOnLastWeekOfMonth"), t.RunOnLastWeekOfMonth},
      {QStringLiteral("DaysOfMonth"), t.DaysOfMonth},
      {QStringLiteral("RunOnLastDayOfMonth"), t.RunOnLastDayOfMonth},
      {QStringLiteral("MonthsOfYear"), t.MonthsOfYear},
      {QStringLiteral("RandomDelay"), t.RandomDelay},
      {QStringLiteral("Delay"), t.Delay},
      {QStringLiteral("UserId"), t.UserId},
      {QStringLiteral("Subscription"), t.Subscription},
  };
}

TTriggerData TriggerFromJson(const QJsonObject& o)
{
  TTriggerData t;
  // A missing Type keeps the value that TTriggerData starts with, so that default is set in one
  // place.
  t.Type = o.value(QStringLiteral("Type")).toInt(t.Type);
  t.Id = o.value(QStringLiteral("Id")).toString();
  // A trigger stored without this key counts as enabled; a plain toBool() would switch it off.
  t.Enabled = o.value(QStringLiteral("Enabled")).toBool(true);
  t.StartBoundary = o.value(QStringLiteral("StartBoundary")).toString();
  t.EndBoundary = o.value(QStringLiteral("EndBoundary")).toString();
  t.ExecutionTimeLimit = o.value(QStringLiteral("ExecutionTimeLimit")).toString();
  t.Repetition.Interval = o.value(QStringLiteral("RepetitionInterval")).toString();
  t.Repetition.Duration = o.value(QStringLiteral("RepetitionDuration")).toString();
  t.Repetition.StopAtDurationEnd = o.value(QStringLiteral("StopAtDurationEnd")).toBool();
  // The 1 replaces only a missing or non-integer value. A stored 0 is a valid number and comes
  // back as 0.
  t.DaysInterval = o.value(QStringLiteral("DaysInterval")).toInt(1);
  t.WeeksInterval = o.value(QStringLiteral("WeeksInterval")).toInt(1);
  t.DaysOfWeek = o.value(QStringLiteral("DaysOfWeek")).toInt();
  t.WeeksOfMonth = o.value(QStringLiteral("WeeksOfMonth")).toInt();
  t.RunOnLastWeekOfMonth = o.value(QStringLiteral("RunOnLastWeekOfMonth")).toBool();
  // Read as 64 bits and then cut to 32, so a value using the top bit survives: 2147483648 becomes
  // -2147483648 with the same bits, where toInt() would find it out of range and return 0.
  t.DaysOfMonth = int32_t(o.value(QStringLiteral("DaysOfMonth")).toInteger());
  t.RunOnLastDayOfMonth = o.value(QStringLiteral("RunOnLastDayOfMonth")).toBool();
  t.MonthsOfYear = o.value(QStringLiteral("MonthsOfYear")).toInt();
  t.RandomDelay = o.value(QStringLiteral("RandomDelay")).toString();
  t.Delay = o.value(QStringLiteral("Delay")).toString();
  t.UserId = o.value(QStringLiteral("UserId")).toString();
  t.Subscription = o.value(QStringLiteral("Subscription")).toString();
  return t;
}

// The static lives inside the function so that it exists at first use, even if SetFactory is
// called while another file's globals are being initialised. It is returned by reference because
// SetFactory assigns through it.
CoTaskScheduler_::TFactory& Factory()
{
  static CoTaskScheduler_::TFactory f;
  return f;
}

} // namespace

// Holds no password: that reaches the backend as a separate argument of Register. A new field must
// be added both here and in FromJson, or it is lost on the way back.
QJsonObject ToJson(const TTaskDefinitionData& d)
{
  // Arrays keep the order of the lists, which matters because the systemd backend takes its
  // schedule from the first trigger.
  QJsonArray triggers, actions;
  for (const auto& t : d.Triggers)
    triggers.append(TriggerToJson(t));
  for (const auto& a : d.Actions)
    actions.append(QJsonObject{{QStringLiteral("Type"), a.Type},
                               {QStringLiteral("Id"), a.Id},
                               {QStringLiteral("Path"), a.Path},
                               {QStringLiteral("Arguments"), a.Arguments},
                               {QStringLiteral("WorkingDirectory"), a.WorkingDirectory}});
  return QJsonObject{
      {QStringLiteral("Description"), d.Description},
      {QStringLiteral("Author"), d.Author},
      {QStringLiteral("Documentation"), d.Documentation},
      {QStringLiteral("Date"), d.Date},
      {QStringLiteral("Data"), d.Data},
      {QStringLiteral("PrincipalId"), d.PrincipalId},
      {QStringLiteral("DisplayName"), d.DisplayName},
      {QStringLiteral("UserId"), d.UserId},
      {QStringLiteral("GroupId"), d.GroupId},
      {QStringLiteral("LogonType"), d.LogonType},
      {QStringLiteral("RunLevel"), d.RunLevel},
      {QStringLiteral("Compatibility"), d.Compatibility},
      {QStringLiteral("StartWhenAvailable"), d.StartWhenAvailable},
      {QStringLiteral("RunOnlyIfNetworkAvailable"), d.RunOnlyIfNetworkAvailable},
      {QStringLiteral("Hidden"), d.Hidden},
      {QStringLiteral("DisallowStartIfOnBatteries"), d.DisallowStartIfOnBatteries},
      {QStringLiteral("StopIfGoingOnBatteries"), d.StopIfGoingOnBatteries},
      {QStringLiteral("WakeToRun"), d.WakeToRun},
      {QStringLiteral("Priority"), d.Priority},
      {QStringLiteral("Triggers"), triggers},
      {QStringLiteral("Actions"), actions},
  };
}

// An empty object gives a definition with no triggers or actions, not an error, so a caller that
// must tell a damaged file from an empty task has to check before calling.
TTaskDefinitionData FromJson(const QJsonObject& o)
{
  TTaskDefinitionData d;
  d.Description = o.value(QStringLiteral("Description")).toString();
  d.Author = o.value(QStringLiteral("Author")).toString();
  d.Documentation = o.value(QStringLiteral("Documentation")).toString();
  d.Date = o.value(QStringLiteral("Date")).toString();
  d.Data = o.value(QStringLiteral("Data")).toString();
  d.PrincipalId = o.value(QStringLiteral("PrincipalId")).toString();
  d.DisplayName = o.value(QStringLiteral("DisplayName")).toString();
  d.UserId = o.value(QStringLiteral("UserId")).toString();
  d.GroupId = o.value(QStringLiteral("GroupId")).toString();
  // LogonType, Compatibility and Priority have defaults other than 0, so an object lacking these
  // keys reads as 3, 4 and 7.
  d.LogonType = o.value(QStringLiteral("LogonType")).toInt(3);
  d.RunLevel = o.value(QStringLiteral("RunLevel")).toInt();
  d.Compatibility = o.value(QStringLiteral("Compatibility")).toInt(4);
  d.StartWhenAvailable = o.value(QStringLiteral("StartWhenAvailable")).toBool();
  d.RunOnlyIfNetworkAvailable = o.value(QStringLiteral("RunOnlyIfNetworkAvailable")).toBool();
  d.Hidden = o.value(QStringLiteral("Hidden")).toBool();
  d.DisallowStartIfOnBatteries = o.value(QStringLiteral("DisallowStartIfOnBatteries")).toBool();
  d.StopIfGoingOnBatteries = o.value(QStringLiteral("StopIfGoingOnBatteries")).toBool();
  d.WakeToRun = o.value(QStringLiteral("WakeToRun")).toBool();
  d.Priority = o.value(QStringLiteral("Priority")).toInt(7);
  // An entry that is not an object is read as an empty one and still appended, so the count and
  // positions of the triggers stay those of the array. The actions below behave alike.
  for (const auto& v : o.value(QStringLiteral("Triggers")).toArray())
    d.Triggers.append(TriggerFromJson(v.toObject()));
  for (const auto& v : o.value(QStringLiteral("Actions")).toArray()) {
    const QJsonObject a = v.toObject();
    TActionData ad;
    ad.Type = a.value(QStringLiteral("Type")).toInt();
    ad.Id = a.value(QStringLiteral("Id")).toString();
    ad.Path = a.value(QStringLiteral("Path")).toString();
    ad.Arguments = a.value(QStringLiteral("Arguments")).toString();
    ad.WorkingDirectory = a.value(QStringLiteral("WorkingDirectory")).toString();
    d.Actions.append(ad);
  }
  return d;
}

// Without a factory each call builds a new backend with the default folder, command runner and
// user. With one, its result is passed on unchecked, including a null pointer.
std::shared_ptr<ITaskBackend> CoTaskScheduler_::Create()
{
  if (Factory())
    return Factory()();
  return std::make_shared<TareaSystemd::TTareasSystemd>();
}

// Passing an empty factory brings the systemd backend back. Only later calls to Create are
// affected; backends already handed out stay as they are.
void CoTaskScheduler_::SetFactory(TFactory factory) { Factory() = std::move(factory); }

} // namespace TaskSchedApi
