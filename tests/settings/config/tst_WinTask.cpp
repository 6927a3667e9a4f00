// The task model: duration and boundary texts both ways, each enumeration's stored and read
// numbers, the guarded trigger setters, and the folder over a recording task service (an empty
// folder, the interactive-token logon sending no user or password, create-or-update, a service
// that does not answer).
#include "support/Programa.h"
#include "settings/TareasGrabadora.h"
#include "settings/config/schedule/WinTask.h"

#include <QtTest>
#include <time.h>

using namespace WinTask;

// Checks the WinTask wrappers against fixed expected values, without a real scheduler behind them.
// Qt Test runs each private slot in turn and, where a slot of the same name ending in _data
// exists, runs it once per row of that table, so most cases here are rows and the slot bodies only
// fetch and compare. The folder tests go through CoTaskScheduler_, whose factory is swapped for
// one that hands out a recording service. That factory and the TZ variable are process-wide, so
// the slots that change them put them back before the next one runs.
class TestWinTask : public QObject {
  Q_OBJECT
private slots:
  void duraciones_data();
  void duraciones();
  void limites_data();
  void limites();
  void desfaseEscrito_data();
  void desfaseEscrito();
  void enumeraciones_data();
  void enumeraciones();
  void prioridades_data();
  void prioridades();
  void settersGuardados_data();
  void settersGuardados();
  void carpeta();
  void servicioSinRespuesta();
  void rutaDeAccion_data();
  void rutaDeAccion();
};

void TestWinTask::duraciones_data()
{
  QTest::addColumn<qint64>("segundos");
  QTest::addColumn<QString>("texto");
  QTest::addColumn<qint64>("leido");
  // Zero has no text of its own: it is written as an empty string, and an empty string reads back
  // as 0.
  QTest::newRow("0") << qint64(0) << QString() << qint64(0);
  QTest::newRow("59") << qint64(59) << QStringLiteral("PT59S") << qint64(59);
  QTest::newRow("3600") << qint64(3600) << QStringLiteral("PT1H") << qint64(3600);
  QTest::newRow("5400") << qint64(5400) << QStringLiteral("PT1H30M") << qint64(5400);
  QTest::newRow("86399") << qint64(86399) << QStringLiteral("PT23H59M59S") << qint64(86399);
  // 90000 is 86400 + 3600, so a day part and a time part must both appear; dropping the remainder
  // after the days would give P1D.
  QTest::newRow("90000 keeps the hour") << qint64(90000) << QStringLiteral("P1DT1H") << qint64(90000);
  QTest::newRow("two days") << qint64(172800) << QStringLiteral("P2D") << qint64(172800);
  // 604799 is 7 * 86400 - 1, the largest value with six whole days, and it fills every field: 6
  // days, 23 hours, 59 minutes, 59 seconds.
  QTest::newRow("a week less a second") << qint64(604799) << QStringLiteral("P6DT23H59M59S") << qint64(604799);
}

void TestWinTask::duraciones()
{
  QFETCH(qint64, segundos);
  QFETCH(QString, texto);
  QFETCH(qint64, leido);
  QCOMPARE(SecondsToDuration(segundos), texto);
  QCOMPARE(DurationToSeconds(texto), leido);
}

void TestWinTask::limites_data()
{
  QTest::addColumn<QString>("texto");
  QTest::addColumn<QDateTime>("fecha");
  QTest::addColumn<bool>("zona");
  // The clock time is taken as written: 19:45 with -06:00 still gives 19:45, with no conversion to
  // local time or UTC. The offset only shows up in the flag.
  QTest::newRow("with offset") << QStringLiteral("2026-12-09T19:45:00-06:00") << QDateTime(QDate(2026, 12, 9), QTime(19, 45)) << true;
  QTest::newRow("UTC") << QStringLiteral("2026-12-09T19:45:00Z") << QDateTime(QDate(2026, 12, 9), QTime(19, 45)) << true;
  QTest::newRow("no zone") << QStringLiteral("2026-12-09T19:45:00") << QDateTime(QDate(2026, 12, 9), QTime(19, 45)) << false;
  QTest::newRow("empty") << QString() << QDateTime() << false;
  // A date that is not in the calendar gives an invalid QDateTime and no zone, the same as empty
  // text.
  QTest::newRow("no such day") << QStringLiteral("2026-02-30T10:00:00") << QDateTime() << false;
}

void TestWinTask::limites()
{
  QFETCH(QString, texto);
  QFETCH(QDateTime, fecha);
  QFETCH(bool, zona);
  // Starts as the opposite of what is expected, so the check fails if BoundaryToDateTime leaves
  // the flag unwritten on any path, empty and invalid text included.
  bool hayZona = !zona;
  QCOMPARE(BoundaryToDateTime(texto, &hayZona), fecha);
  QCOMPARE(hayZona, zona);
  // A trigger read with that start marks itself zone-aware.
  TaskSchedApi::TTriggerData d;
  d.Type = 2;
  d.StartBoundary = texto;
  TWinTask tarea;
  // The trigger holds a pointer to its task, so the task is declared first and is destroyed last.
  TWinTaskTrigger t(&tarea, d);
  QCOMPARE(t.UseTimeZone(), zona);
  QCOMPARE(t.StartTime(), fecha);
}

void TestWinTask::desfaseEscrito_data()
{
  QTest::addColumn<QByteArray>("tz");
  QTest::addColumn<QString>("texto");
  // POSIX TZ counts hours west of Greenwich as positive, so the sign is the reverse of the ISO
  // text: CST6 is written as -06:00 and IST-5:30 as +05:30. None of these zones has a
  // daylight-saving rule, so the date does not alter the offset.
  QTest::newRow("six hours west") << QByteArray("CST6") << QStringLiteral("2026-12-09T19:45:00-06:00");
  QTest::newRow("UTC") << QByteArray("UTC0") << QStringLiteral("2026-12-09T19:45:00Z");
  QTest::newRow("five and a half east") << QByteArray("IST-5:30") << QStringLiteral("2026-12-09T19:45:00+05:30");
}

void TestWinTask::desfaseEscrito()
{
  QFETCH(QByteArray, tz);
  QFETCH(QString, texto);
  const QByteArray previo = qgetenv("TZ");
  qputenv("TZ", tz);
  // The C library keeps the zone it has already parsed; without this call the new TZ value might
  // not be used by the conversions below.
  tzset();
  const QDateTime local(QDate(2026, 12, 9), QTime(19, 45));
  const QString escrito = DateTimeToBoundary(local, true);
  const QString sinZona = DateTimeToBoundary(local, false);
  // TZ is restored before any QCOMPARE, because a failing QCOMPARE returns from the slot at once
  // and would leave the wrong zone for later rows. A null value means the variable was not set, so
  // it is removed instead of being set to empty.
  if (previo.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", previo);
  tzset();
  QCOMPARE(escrito, texto);
  QCOMPARE(sinZona, QStringLiteral("2026-12-09T19:45:00"));
}

void TestWinTask::enumeraciones_data()
{
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<int>("valor");      // the enumeration's ordinal
  QTest::addColumn<int>("guardado");   // the number stored
  QTest::addColumn<int>("leido");      // the ordinal that number reads back as
  for (int i = 0; i <= 9; ++i)
    QTest::addRow("trigger %d", i) << "trigger" << i << i << i;
  QTest::newRow("trigger session state change") << "trigger" << int(ttSessionStateChange) << 11 << int(ttSessionStateChange);
  QTest::newRow("trigger custom") << "trigger" << int(ttCustom) << 12 << int(ttCustom);
  // A valor of -1 marks a read-only row: the number has no enumeration value that writes it, so
  // only the reading fallback is checked. Here 10 falls between the plain 0 to 9 range and the
  // stored 11.
  QTest::newRow("trigger 10 reads custom") << "trigger" << -1 << 10 << int(ttCustom);
  QTest::newRow("action exec") << "action" << int(taExec) << 0 << int(taExec);
  QTest::newRow("action com") << "action" << int(taCom) << 5 << int(taCom);
  QTest::newRow("action mail") << "action" << int(taMail) << 6 << int(taMail);
  QTest::newRow("action message") << "action" << int(taMessage) << 7 << int(taMessage);
  QTest::newRow("action 3 reads exec") << "action" << -1 << 3 << int(taExec);
  for (int i = 0; i <= 6; ++i)
    QTest::addRow("logon %d", i) << "logon" << i << i << i;
  QTest::newRow("logon 7 reads none") << "logon" << -1 << 7 << int(ltNone);
  for (int i = 0; i <= 4; ++i)
    QTest::addRow("compatibility %d", i) << "compat" << i << i << i;
  QTest::newRow("compatibility 6 reads Windows 10") << "compat" << -1 << 6 << int(tcWin10);
}

void TestWinTask::enumeraciones()
{
  QFETCH(QString, tipo);
  QFETCH(int, valor);
  QFETCH(int, guardado);
  QFETCH(int, leido);
  if (tipo == QLatin1String("trigger")) {
    if (valor >= 0)
      QCOMPARE(TriggerTypeToService(TWinTaskTriggerType(valor)), guardado);
    QCOMPARE(int(TriggerTypeFromService(guardado)), leido);
  } else if (tipo == QLatin1String("action")) {
    if (valor >= 0)
      QCOMPARE(ActionTypeToService(TWinTaskActionType(valor)), guardado);
    QCOMPARE(int(ActionTypeFromService(guardado)), leido);
  } else if (tipo == QLatin1String("logon")) {
    if (valor >= 0)
      QCOMPARE(LogonTypeToService(TLogonType(valor)), guardado);
    QCOMPARE(int(LogonTypeFromService(guardado)), leido);
  } else {
    // This last branch takes every tipo not matched above, which in the present table is only
    // "compat". A new kind of row needs its own branch before it.
    if (valor >= 0)
      QCOMPARE(CompatibilityToService(TWinTaskCompatibility(valor)), guardado);
    QCOMPARE(int(CompatibilityFromService(guardado)), leido);
  }
}

void TestWinTask::prioridades_data()
{
  QTest::addColumn<int>("guardado");
  QTest::addColumn<int>("hilo");   // the thread priority it reads as, 0 idle to 6 time-critical
  // Indexed by the stored number, which runs the opposite way to the thread priority: 0 is the
  // most urgent and reads as 6, 10 reads as 0. Several stored numbers share one reading, for
  // example 4, 5 and 6 all read as 3.
  const int lectura[] = {6, 5, 4, 4, 3, 3, 3, 2, 2, 1, 0};
  for (int v = 0; v <= 10; ++v)
    QTest::addRow("stored %d", v) << v << lectura[v];
  QTest::newRow("stored 11 reads normal") << 11 << 3;
}

void TestWinTask::prioridades()
{
  QFETCH(int, guardado);
  QFETCH(int, hilo);
  QCOMPARE(PriorityFromService(guardado), hilo);
  // What each thread priority writes reads back as itself.
  static const int escrito[] = {10, 9, 7, 5, 3, 1, 0};
  // Here guardado is reused as a thread priority, so rows above 6 are skipped. Only this direction
  // round-trips: stored 2 reads as 4, but 4 is written as 3, so a stored number may change when it
  // is read and written again.
  if (guardado <= 6)
    QCOMPARE(PriorityFromService(PriorityToService(guardado)), guardado);
  if (guardado <= 6)
    QCOMPARE(PriorityToService(guardado), escrito[guardado]);
}

void TestWinTask::settersGuardados_data()
{
  QTest::addColumn<int>("tipo");
  QTest::addColumn<QString>("propiedad");
  QTest::addColumn<qint64>("valor");
  QTest::addColumn<qint64>("queda");   // what the getter gives afterwards (the start value is kept on a refusal)
  // Weekday masks must have at least one of seven bits set: 0 is empty, 128 is an eighth bit, and
  // 127 is all seven. Months follow the same pattern with twelve bits, 4095 being the full mask.
  QTest::newRow("weekly days 0") << int(ttWeekly) << "DaysOfWeek" << qint64(0) << qint64(42);
  QTest::newRow("weekly days 128") << int(ttWeekly) << "DaysOfWeek" << qint64(128) << qint64(42);
  QTest::newRow("weekly days 127") << int(ttWeekly) << "DaysOfWeek" << qint64(127) << qint64(127);
  QTest::newRow("monthly months 4096") << int(ttMonthly) << "MonthsOfYear" << qint64(4096) << qint64(42);
  QTest::newRow("monthly months 4095") << int(ttMonthly) << "MonthsOfYear" << qint64(4095) << qint64(4095);
  // One bad bit refuses the whole mask: bit 0 is acceptable by itself, but bit 31 is beyond the 31
  // days held in bits 0 to 30.
  QTest::newRow("monthly days with bit 31") << int(ttMonthly) << "DaysOfMonth" << qint64(0x80000001) << qint64(42);
  QTest::newRow("monthly by weekday weeks 32") << int(ttMonthlyDow) << "WeeksOfMonth" << qint64(32) << qint64(42);
  QTest::newRow("monthly by weekday weeks 17") << int(ttMonthlyDow) << "WeeksOfMonth" << qint64(17) << qint64(17);
  QTest::newRow("daily interval 0") << int(ttDaily) << "DaysInterval" << qint64(0) << qint64(42);
  // Expects 0, not 42: the field is loaded with 42, but the getter gives 0 for a trigger type the
  // property does not belong to.
  QTest::newRow("days of week on a daily trigger") << int(ttDaily) << "DaysOfWeek" << qint64(3) << qint64(0);
  QTest::newRow("delay on a daily trigger") << int(ttDaily) << "Delay" << qint64(30) << qint64(0);
  QTest::newRow("random delay on a logon trigger") << int(ttLogon) << "RandomDelay" << qint64(30) << qint64(0);
}

void TestWinTask::settersGuardados()
{
  QFETCH(int, tipo);
  QFETCH(QString, propiedad);
  QFETCH(qint64, valor);
  QFETCH(qint64, queda);
  TaskSchedApi::TTriggerData d;
  d.Type = TriggerTypeToService(TWinTaskTriggerType(tipo));
  // The start value reaches the trigger through its constructor, not the setters, and is not
  // checked there: 42 is 32 + 8 + 2, and the weeks setter refuses 32.
  d.DaysOfWeek = d.MonthsOfYear = d.DaysOfMonth = d.WeeksOfMonth = d.DaysInterval = 42;
  TWinTask tarea;
  TWinTaskTrigger t(&tarea, d);
  const auto antes = t.Data();
  // No row expects -1, so a property name that matches no branch below fails the comparison
  // instead of passing unnoticed.
  qint64 leido = -1;
  if (propiedad == QLatin1String("DaysOfWeek")) { t.SetDaysOfWeek(int(valor)); leido = t.DaysOfWeek(); }
  else if (propiedad == QLatin1String("MonthsOfYear")) { t.SetMonthsOfYear(int(valor)); leido = t.MonthsOfYear(); }
  else if (propiedad == QLatin1String("DaysOfMonth")) { t.SetDaysOfMonth(uint32_t(valor)); leido = t.DaysOfMonth(); }
  else if (propiedad == QLatin1String("WeeksOfMonth")) { t.SetWeeksOfMonth(int(valor)); leido = t.WeeksOfMonth(); }
  else if (propiedad == QLatin1String("DaysInterval")) { t.SetDaysInterval(int(valor)); leido = t.DaysInterval(); }
  else if (propiedad == QLatin1String("Delay")) { t.SetDelay(valor); leido = t.Delay(); }
  else if (propiedad == QLatin1String("RandomDelay")) { t.SetRandomDelay(valor); leido = t.RandomDelay(); }
  QCOMPARE(leido, queda);
  // A refused value leaves the whole trigger as it was.
  if (queda == 42 || queda == 0) {
    TaskSchedApi::TTaskDefinitionData despues, previo;
    despues.Triggers = {t.Data()};
    previo.Triggers = {antes};
    // Comparing the JSON of a definition holding just this trigger covers its other written fields
    // too, including a stored value that the getter hides behind 0.
    QCOMPARE(TaskSchedApi::ToJson(despues), TaskSchedApi::ToJson(previo));
  }
}

void TestWinTask::carpeta()
{
  auto servicio = std::make_shared<TTareasGrabadora>();
  // The lambda shares ownership of the recorder, so the scheduler and this test use the same
  // object and the test can inspect what was registered.
  TaskSchedApi::CoTaskScheduler_::SetFactory([servicio] { return servicio; });
  std::unique_ptr<TWinTaskScheduler> programador;
  QCOMPARE(InitWinTaskScheduler(programador), 0);
  // The factory is only needed while the scheduler is being set up; the calls below still reach
  // the recorder after it is cleared.
  TaskSchedApi::CoTaskScheduler_::SetFactory({});
  TWinTaskFolder* carpeta = programador->TaskFolder();
  QCOMPARE(carpeta->TaskCount(), 0);
  QCOMPARE(carpeta->IndexOf(QStringLiteral("TolvarPdv Backup")), -1);

  // The interactive token: no user or password whatever is passed.
  auto tarea = programador->NewTask();
  tarea->SetLogonType(ltToken);
  tarea->NewAction(taExec)->SetPath(QStringLiteral("/bin/true"));
  tarea->NewTrigger(ttDaily);
  // RegisterTask returns the task's position in the folder, or -1 on failure, so 0 means the first
  // entry here and not merely success.
  QCOMPARE(carpeta->RegisterTask(QStringLiteral("Otra"), *tarea, QStringLiteral("juan"), QStringLiteral("clave")), 0);
  QCOMPARE(servicio->Registros.last().User, QString());
  QCOMPARE(servicio->Registros.last().Password, QString());
  QCOMPARE(servicio->Registros.last().LogonType, 3);

  // Create or update: the same name (any case) replaces it, at its list position.
  tarea->SetLogonType(ltPassword);
  QCOMPARE(carpeta->RegisterTask(QStringLiteral("TolvarPdv Backup"), *tarea, QStringLiteral("juan"), QStringLiteral("clave")), 1);
  QCOMPARE(servicio->Registros.last().Password, QStringLiteral("clave"));
  tarea->SetDescription(QStringLiteral("nueva"));
  // Position 1 again and a count still at 2 show replacement, not a second entry; the new
  // description read through GetTask shows that the definition was replaced as well.
  QCOMPARE(carpeta->RegisterTask(QStringLiteral("TolvarPdv Backup"), *tarea, QStringLiteral("juan"), QStringLiteral("clave")), 1);
  QCOMPARE(carpeta->TaskCount(), 2);
  QCOMPARE(carpeta->IndexOf(QStringLiteral("tolvarpdv backup")), 1);
  QCOMPARE(carpeta->GetTask(1)->Definition()->Description(), QStringLiteral("nueva"));

  // A refusal keeps its code and reason.
  servicio->Rechazo = {TaskSchedApi::E_NOT_SUPPORTED, QStringLiteral("no")};
  QCOMPARE(carpeta->RegisterTask(QStringLiteral("X"), *tarea, {}, {}), -1);
  QCOMPARE(carpeta->ErrorCode(), TaskSchedApi::E_NOT_SUPPORTED);
  QCOMPARE(carpeta->ErrorMessage(), QStringLiteral("no"));
  // The count drops from 2 to 1, which also shows that the refused "X" was never added to the
  // list.
  QCOMPARE(carpeta->DeleteTask(QStringLiteral("Otra")), 0);
  QCOMPARE(carpeta->TaskCount(), 1);
}

void TestWinTask::servicioSinRespuesta()
{
  auto servicio = std::make_shared<TTareasGrabadora>();
  servicio->Disponible = false;
  servicio->Motivo = QStringLiteral("Failed to connect to bus");
  TaskSchedApi::CoTaskScheduler_::SetFactory([servicio] { return servicio; });
  std::unique_ptr<TWinTaskScheduler> programador;
  // A failure HRESULT has its top bit set and comes back as a negative int, so it is cast to
  // compare the same 32 bits with the unsigned constant.
  QCOMPARE(uint32_t(InitWinTaskScheduler(programador)), TaskSchedApi::SCHED_E_SERVICE_NOT_RUNNING);
  TaskSchedApi::CoTaskScheduler_::SetFactory({});
  // The scheduler object is created even when the service does not answer, since it carries the
  // reason; this check stops the slot before a null pointer could be used.
  QVERIFY(programador);
  QCOMPARE(programador->Reason(), QStringLiteral("Failed to connect to bus"));
}

void TestWinTask::rutaDeAccion_data()
{
  QTest::addColumn<QString>("guardada");
  QTest::addColumn<QString>("leida");
  QTest::newRow("plain") << "/opt/tolvar/TolvarBackup" << "/opt/tolvar/TolvarBackup";
  QTest::newRow("quoted") << "\"/opt/tolvar pdv/TolvarBackup\"" << "/opt/tolvar pdv/TolvarBackup";
  // Quotes are removed wherever they stand, not only as an enclosing pair: this text has one at
  // the start and one before the y, and both go.
  QTest::newRow("one quote only") << "\"/opt/x\"y" << "/opt/xy";
  QTest::newRow("a lone quote") << "\"" << "";
}

void TestWinTask::rutaDeAccion()
{
  QFETCH(QString, guardada);
  QFETCH(QString, leida);
  TWinTask tarea;
  tarea.NewAction(taExec)->SetPath(guardada);
  QCOMPARE(tarea.Action(0)->Path(), leida);
  // The lookup takes a bare program name, ignoring folder and case, so "tolvarbackup" finds the
  // first two paths at index 0 and gives -1 for /opt/xy and the empty path.
  QCOMPARE(tarea.IndexOfApp(QStringLiteral("tolvarbackup")), leida.endsWith(QStringLiteral("TolvarBackup")) ? 0 : -1);
}

TOLVAR_QTEST_GUILESS_MAIN(TestWinTask)
#include "tst_WinTask.moc"
