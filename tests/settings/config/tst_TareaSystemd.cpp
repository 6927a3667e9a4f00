// The systemd user-timer task service: the unit files each kind of schedule becomes (accepted
// by systemd-analyze verify, with the next runs systemd-analyze calendar gives), the start
// condition's arithmetic run by the shell, what is refused and leaves nothing behind, and a
// task registered, read back, updated and deleted in a test configuration folder with every
// systemctl call recorded instead of run.
#include "support/Programa.h"
#include "settings/config/schedule/TareaSystemd.h"
#include "settings/config/schedule/WinTask.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace TaskSchedApi;
using namespace WinTask;
using TareaSystemd::TTareasSystemd;

namespace {

// Passed to the service as the session's user. The cases that ask for another account (SYSTEM, or
// a log-on by "otro") are refused because the name differs from this one.
const QString kUsuario = QStringLiteral("cajero");
// A Wednesday, a quarter of an hour before kAhora. The 19:45:00 in the expected OnCalendar lines
// comes from here, and since today's start is already past at kAhora, a daily task next runs on 10
// December.
const QDateTime kInicio(QDate(2026, 12, 9), QTime(19, 45));
// The moment the unit files are made at, in the cases that fix it (the next runs are counted
// from it too).
const QDateTime kAhora(QDate(2026, 12, 9), QTime(20, 0));

// Builds a definition with one action and one trigger that the service accepts for a plain daily
// task; each case then changes just the part it is about. The trigger starts at kInicio unless
// ajusta sets or clears StartBoundary.
TTaskDefinitionData Definicion(TWinTaskTriggerType tipo, const std::function<void(TTriggerData&)>& ajusta = {})
{
  TTaskDefinitionData d;
  d.Description = QStringLiteral("Esta tarea crea respaldos de la base de datos del sistema Tolvar Punto de Venta.");
  // The same value these cases pass to Register and UnidadesDeTarea as the logon argument.
  d.LogonType = 3;
  TActionData a;
  // It must be a program that exists and can be run, or systemd-analyze verify would complain
  // about the ExecStart line in Quejas.
  a.Path = QStringLiteral("/bin/true");
  d.Actions << a;
  TTriggerData t;
  t.Type = TriggerTypeToService(tipo);
  t.StartBoundary = DateTimeToBoundary(kInicio, false);
  // Has to run before the append: the list takes a copy of t, so a change made afterwards would
  // not reach the definition.
  ajusta(t);
  d.Triggers << t;
  return d;
}

// Definicion calls its adjustment unconditionally, so cases that keep the default trigger pass
// this one.
void Nada(TTriggerData&) {}

// Every systemctl call, and the verbs that fail.
struct TSystemctl {
  // One entry for each call, the program and its arguments joined by blanks, in the order they
  // were made; the cases compare it whole to pin the order of the calls.
  QStringList Llamadas;
  // Matched against the second argument, since the first is "--user": for "systemctl --user enable
  // --now x.timer" the verb is "enable".
  QStringList Fallan;
  // The returned function keeps a pointer to this object, so the object must outlive the service
  // that uses it. It also means that verbs added to Fallan after the service is built take effect
  // from the next call.
  os::TEjecutorComando Ejecutor()
  {
    return [this](const QString& programa, const QStringList& args) {
      Llamadas << (QStringList{programa} + args).join(QLatin1Char(' '));
      os::TSalidaComando r;
      // The size is tested first because args[1] is read only when there are at least two
      // arguments; a shorter call succeeds.
      r.codigo = args.size() > 1 && Fallan.contains(args[1]) ? 1 : 0;
      if (r.codigo)
        r.error = QStringLiteral("Failed to %1: Access denied").arg(args[1]);
      return r;
    };
  }
};

// A file that cannot be opened reads as an empty text, so a check that a unit contains some line
// fails when the unit is missing.
QString Lee(const QString& ruta)
{
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Only files are listed, at any depth, so folders made by a registration do not count as something
// left behind.
QStringList Archivos(const QString& carpeta)
{
  QStringList r;
  QDirIterator it(carpeta, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    r << it.next();
  return r;
}

// The next runs of the OnCalendar entries after base, as systemd computes them.
QStringList Siguientes(const QString& timer, const QString& base, int n)
{
  // The expressions go to systemd-analyze in a single call, which prints the runs of each one
  // separately; they are merged further down.
  QStringList exprs;
  // Cutting 11 characters removes "OnCalendar=" and leaves the bare expression that the calendar
  // command takes.
  for (const QString& l : timer.split(QLatin1Char('\n')))
    if (l.startsWith(QStringLiteral("OnCalendar=")))
      exprs << l.mid(11);
  // A log-on timer has no calendar entry, so there is nothing to ask systemd and the row expects
  // an empty list.
  if (exprs.isEmpty())
    return {};
  QProcess p;
  p.start(QStringLiteral("systemd-analyze"),
          QStringList{QStringLiteral("calendar"), QStringLiteral("--iterations=%1").arg(n),
                      QStringLiteral("--base-time=") + base} + exprs);
  p.waitForFinished(20000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  // The first run is printed as "Next elapse" and the later ones as "Iter. #2", "Iter. #3". The
  // weekday is skipped and the time zone left out, so the captured text compares directly with the
  // dates in the rows.
  static const QRegularExpression re(QStringLiteral("(?:Next elapse|Iter\\. #\\d+): \\w+ (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)"));
  QStringList r;
  auto it = re.globalMatch(out);
  while (it.hasNext())
    r << it.next().captured(1);
  // Year-first text sorts in time order, which mixes the runs of several entries into one
  // sequence.
  r.sort();
  r.removeDuplicates();
  // Asking n runs of each entry is enough, because the first n of the mix are among them. For days
  // 1 and 15 plus the last day: 15 Dec, 1 Jan, 15 Jan and 31 Dec, 31 Jan, 28 Feb give 15 Dec, 31
  // Dec, 1 Jan.
  return r.mid(0, n);
}

// What systemd-analyze verify says of the two unit files (it also checks that the program
// exists and can be run); empty when it accepts them.
QString Quejas(const TareaSystemd::TUnidades& u)
{
  // Holds the unit files and the private runtime folder for one check; both go away when the
  // function returns.
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("run"));
  // A user runtime folder is expected to be open to its owner alone, hence the three owner
  // permissions and no others.
  QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The names matter: the timer's Unit= line points to tolvarpdv-backup.service, so verify has to
  // find the service under exactly that name. Each QFile closes at the end of its turn, which puts
  // the text on disk before systemd reads it.
  for (const auto& [nombre, texto] : {std::pair{QStringLiteral("tolvarpdv-backup.timer"), u.Timer},
                                      std::pair{QStringLiteral("tolvarpdv-backup.service"), u.Service}}) {
    QFile f(dir.filePath(nombre));
    if (!f.open(QIODevice::WriteOnly))
      return f.errorString();
    f.write(texto.toUtf8());
  }
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  // Gives the --user check a runtime folder of its own, so it does not depend on the test being
  // run inside a user session. The rest of the environment is inherited.
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("systemd-analyze"),
          {QStringLiteral("verify"), QStringLiteral("--user"), dir.filePath(QStringLiteral("tolvarpdv-backup.timer")),
           dir.filePath(QStringLiteral("tolvarpdv-backup.service"))});
  // Also taken when the program could not be started, so a machine without systemd-analyze fails
  // the case with a message instead of passing as if nothing were wrong.
  if (!p.waitForFinished(30000))
    return QStringLiteral("systemd-analyze no terminó");
  const QString quejas = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
  // Any text counts as a complaint, even a warning with exit code 0. A failure that prints nothing
  // still gives its code, so the result is empty only for exit code 0 with no output.
  return p.exitCode() == 0 || !quejas.isEmpty() ? quejas : QStringLiteral("systemd-analyze: código %1").arg(p.exitCode());
}

} // namespace

// There is no shared fixture: each case makes its own temporary folder and recorder when it needs
// them, so the cases do not depend on their order. A slot ending in _data gives the rows that the
// slot of the same name runs over.
class TestTareaSystemd : public QObject {
  Q_OBJECT
private slots:
  void unidades_data();
  void unidades();
  void condicion_data();
  void condicion();
  void rechazos_data();
  void rechazos();
  void rutaDelPrograma_data();
  void rutaDelPrograma();
  void registraLeeActualizaBorra();
  void fallaSystemctlNoDejaNada();
  void unidadAjenaNoSeReemplaza();
  void textoDelUsuarioEnUnaLinea();
  void textoDelUsuarioNoSeUneNiDivide_data();
  void textoDelUsuarioNoSeUneNiDivide();
  void contrasenaNuncaSeEscribe();
  void sinAdministradorDeServicios();
};

void TestTareaSystemd::unidades_data()
{
  // The number selects the definition in CasoUnidad; a new row needs its branch there, or it
  // silently tests the plain daily task.
  QTest::addColumn<int>("caso");
  QTest::addColumn<QStringList>("lineas");      // lines the unit files must hold
  QTest::addColumn<QStringList>("siguientes");  // next runs after 2026-12-09 20:00:00

  // Without a limit of its own the run is still bounded.
  QTest::newRow("diario") << 0 << QStringList{"OnCalendar=*-*-* 19:45:00", "Nice=10", "TimeoutStartSec=5400s"}
                          << QStringList{"2026-12-10 19:45:00", "2026-12-11 19:45:00", "2026-12-12 19:45:00"};
  // From Wednesday 9 December at 20:00 the next Monday or Friday is Friday 11, then Monday 14 and
  // Friday 18.
  QTest::newRow("semanal lunes y viernes") << 1 << QStringList{"OnCalendar=Mon,Fri *-*-* 19:45:00"}
                                            << QStringList{"2026-12-11 19:45:00", "2026-12-14 19:45:00", "2026-12-18 19:45:00"};
  // In systemd "~01" counts from the end of the month, so the last day needs an entry of its own
  // beside the one for the fixed days.
  QTest::newRow("mensual 1, 15 y el último") << 2 << QStringList{"OnCalendar=*-*-01,15 19:45:00", "OnCalendar=*-*~01 19:45:00"}
                                              << QStringList{"2026-12-15 19:45:00", "2026-12-31 19:45:00", "2027-01-01 19:45:00"};
  // Days 01..07 hold exactly one Monday, the first; "~07/1" is the last seven days, which hold
  // exactly the last one. The first Monday of December 2026 is the 7th, already past, so the runs
  // start with the 28th.
  QTest::newRow("primer y último lunes de enero y diciembre")
      << 3 << QStringList{"OnCalendar=Mon *-01,12-01..07 19:45:00", "OnCalendar=Mon *-01,12~07/1 19:45:00"}
      << QStringList{"2026-12-28 19:45:00", "2027-01-04 19:45:00", "2027-01-25 19:45:00"};
  QTest::newRow("una vez") << 4 << QStringList{"OnCalendar=2026-12-20 08:30:00"} << QStringList{"2026-12-20 08:30:00"};
  // With an interval of 60 minutes and a duration of 61, the run at 20:45 still falls inside the
  // span and the one at 21:45 does not. At 20:00 the 19:45 run is past, so 20:45 of the same day
  // comes first.
  QTest::newRow("cada hora durante 61 minutos") << 5 << QStringList{"OnCalendar=*-*-* 19,20:45:00"}
                                                << QStringList{"2026-12-09 20:45:00", "2026-12-10 19:45:00", "2026-12-10 20:45:00"};
  // The delay after log-on becomes a time counted from the start of the user's service manager;
  // with no calendar entry there are no dated runs to expect.
  QTest::newRow("al iniciar sesión") << 6 << QStringList{"OnStartupSec=30s"} << QStringList{};
  // Two hours become 7200s and priority 10 becomes Nice=19. The expected runs carry no random
  // part, because the calendar command sees only the OnCalendar expression.
  QTest::newRow("límite, prioridad, recuperar y aleatorio")
      << 7 << QStringList{"TimeoutStartSec=7200s", "Nice=19", "Persistent=true", "RandomizedDelaySec=30s"}
      << QStringList{"2026-12-10 19:45:00", "2026-12-11 19:45:00", "2026-12-12 19:45:00"};
  // A day some chosen month has only in leap years still runs.
  QTest::newRow("29 de febrero") << 9 << QStringList{"OnCalendar=*-02-29 19:45:00"} << QStringList{"2028-02-29 19:45:00", "2032-02-29 19:45:00", "2036-02-29 19:45:00"};
  // A priority above normal would need a negative Nice, which an ordinary user may not set without
  // privilege; the row expects 0.
  QTest::newRow("prioridad alta queda normal") << 8 << QStringList{"Nice=0"}
                                               << QStringList{"2026-12-10 19:45:00", "2026-12-11 19:45:00", "2026-12-12 19:45:00"};
}

// Gives the definition for a row's number. Row 0 has no branch and takes the default, the
// unchanged daily task.
static TTaskDefinitionData CasoUnidad(int caso)
{
  switch (caso) {
  // Sunday is bit 0 in this mask, so 2 is Monday and 32 is Friday.
  case 1: return Definicion(ttWeekly, [](TTriggerData& t) { t.DaysOfWeek = 2 | 32; });
  // Day 1 is bit 0, so 1 << 14 is the 15th. 4095 has the twelve month bits set, which is why the
  // expected entries show "*" for the month.
  case 2: return Definicion(ttMonthly, [](TTriggerData& t) { t.DaysOfMonth = 1 | (1 << 14); t.RunOnLastDayOfMonth = true; t.MonthsOfYear = 4095; });
  // In the month mask 1 is January and 2048 (bit 11) is December. The first week comes from
  // WeeksOfMonth and the last from its own flag, giving the two calendar lines of the row.
  case 3: return Definicion(ttMonthlyDow, [](TTriggerData& t) { t.DaysOfWeek = 2; t.WeeksOfMonth = 1; t.RunOnLastWeekOfMonth = true; t.MonthsOfYear = 1 | 2048; });
  case 4: return Definicion(ttTime, [](TTriggerData& t) { t.StartBoundary = QStringLiteral("2026-12-20T08:30:00"); });
  case 5: return Definicion(ttDaily, [](TTriggerData& t) { t.Repetition.Interval = QStringLiteral("PT1H"); t.Repetition.Duration = QStringLiteral("PT1H1M"); });
  // A log-on trigger has no date of its own, so the start that Definicion filled in is cleared.
  case 6: return Definicion(ttLogon, [](TTriggerData& t) { t.StartBoundary.clear(); t.Delay = QStringLiteral("PT30S"); });
  case 7: {
    auto d = Definicion(ttDaily, [](TTriggerData& t) { t.ExecutionTimeLimit = QStringLiteral("PT2H"); t.RandomDelay = QStringLiteral("PT30S"); });
    d.Priority = 10;
    d.StartWhenAvailable = true;
    return d;
  }
  case 8: {
    auto d = Definicion(ttDaily, Nada);
    d.Priority = 0;
    return d;
  }
  // Bit 28 is day 29 and month mask 2 is February. Neither 2026 nor 2027 is a leap year, so the
  // first run falls in 2028.
  case 9: return Definicion(ttMonthly, [](TTriggerData& t) { t.DaysOfMonth = 1 << 28; t.MonthsOfYear = 2; });
  default: return Definicion(ttDaily, Nada);
  }
}

// Checks each schedule in three ways: the exact lines written, systemd's acceptance of both files,
// and the dates systemd computes from them. The last one catches an entry that is well formed but
// means another day.
void TestTareaSystemd::unidades()
{
  QFETCH(int, caso);
  QFETCH(QStringList, lineas);
  QFETCH(QStringList, siguientes);
  TareaSystemd::TUnidades u;
  TTaskError e;
  // kAhora stands in for the clock. Without it the one-time row would be refused as already past
  // once 20 December 2026 goes by.
  QVERIFY2(TareaSystemd::UnidadesDeTarea(QStringLiteral("TolvarPdv Backup"), CasoUnidad(caso), QString(), 3, kUsuario, u, e, kAhora),
           qPrintable(e.Message));
  // Split so that whole lines are compared: a search in the text would accept "Nice=1" inside
  // "Nice=10".
  const QStringList todas = (u.Timer + u.Service).split(QLatin1Char('\n'));
  for (const QString& l : lineas)
    QVERIFY2(todas.contains(l), qPrintable(l + QStringLiteral(" not in:\n") + u.Timer + u.Service));
  QVERIFY(u.Service.contains(QStringLiteral("ExecStart=\"/bin/true\"\n")));
  QVERIFY(u.Timer.contains(QStringLiteral("Unit=tolvarpdv-backup.service\n")));

  // systemd itself reads them without a complaint.
  const QString quejas = Quejas(u);
  QVERIFY2(quejas.isEmpty(), qPrintable(quejas + u.Timer + u.Service));

  // The base time is kAhora written out; the two must change together, and so must the dates in
  // the rows.
  QCOMPARE(Siguientes(u.Timer, QStringLiteral("2026-12-09 20:00:00"), 3), siguientes);
}

void TestTareaSystemd::condicion_data()
{
  QTest::addColumn<int>("caso");
  // May be negative, which gives a moment before the task starts.
  QTest::addColumn<qint64>("desfase");   // seconds after the start
  QTest::addColumn<bool>("corre");

  // Every 3 days from the start.
  QTest::newRow("cada 3 días: el primero") << 0 << qint64(0) << true;
  // One day after the start is day 1, and 1 is not a multiple of 3; the next row's day 3 is.
  QTest::newRow("cada 3 días: el siguiente no") << 0 << qint64(86400) << false;
  QTest::newRow("cada 3 días: el tercero sí") << 0 << qint64(3 * 86400) << true;
  // 262800 seconds is not a whole multiple of three days, but it still belongs to day 3: a
  // repetition later on a valid day must run too.
  QTest::newRow("cada 3 días: 3 días y una hora de repetición") << 0 << qint64(3 * 86400 + 3600) << true;
  // Three days before is also a multiple of 3, so the interval alone would let it run; only the
  // comparison with the start stops it.
  QTest::newRow("antes del inicio") << 0 << qint64(-3 * 86400) << false;
  // Every 2 weeks (start Wednesday 9 December).
  QTest::newRow("cada 2 semanas: la misma semana") << 1 << qint64(2 * 86400) << true;
  // Weeks are calendar weeks, not spans of seven days from the start. Five days after Wednesday 9
  // is Monday 14, already the next week though fewer than seven days on; twelve days after is
  // Monday 21, two weeks on, so it runs.
  QTest::newRow("cada 2 semanas: la siguiente no") << 1 << qint64(5 * 86400) << false;
  QTest::newRow("cada 2 semanas: dos después sí") << 1 << qint64(12 * 86400) << true;
  // Ends 20 days after the start.
  QTest::newRow("antes del fin") << 2 << qint64(19 * 86400) << true;
  // The end is 20 days after the start, so days 19 and 21 fall on either side of it.
  QTest::newRow("después del fin") << 2 << qint64(21 * 86400) << false;
}

// Takes the condition out of the service unit and runs it in a real shell with the clock replaced,
// so the arithmetic is tested and not just its text.
void TestTareaSystemd::condicion()
{
  QFETCH(int, caso);
  QFETCH(qint64, desfase);
  QFETCH(bool, corre);
  TTaskDefinitionData d;
  // Each case sets one rule and leaves the others open. In the weekly one 0x7F marks the seven
  // days, so only the two-week interval can refuse a run.
  if (caso == 0)
    d = Definicion(ttDaily, [](TTriggerData& t) { t.DaysInterval = 3; });
  else if (caso == 1)
    d = Definicion(ttWeekly, [](TTriggerData& t) { t.DaysOfWeek = 0x7F; t.WeeksInterval = 2; });
  else
    d = Definicion(ttDaily, [](TTriggerData& t) { t.EndBoundary = DateTimeToBoundary(kInicio.addDays(20), false); });
  TareaSystemd::TUnidades u;
  TTaskError e;
  QVERIFY(TareaSystemd::UnidadesDeTarea(QStringLiteral("t"), d, QString(), 3, kUsuario, u, e, kAhora));
  // Captures what stands between the single quotes of the condition line. systemd starts the
  // service only if this command ends with 0, and skips the run without failure for codes 1 to
  // 254.
  static const QRegularExpression re(QStringLiteral("ExecCondition=/bin/sh -c '(.*)'\n"));
  const auto m = re.match(u.Service);
  QVERIFY(m.hasMatch());
  // The shell runs the condition as systemd hands it over, at that moment.
  QString guion = m.captured(1);
  // Undoes the doubling that unit files need, "$$" for "$" and "%%" for "%", as systemd does
  // before it starts the shell.
  guion.replace(QStringLiteral("$$"), QStringLiteral("$")).replace(QStringLiteral("%%"), QStringLiteral("%"));
  // Must follow the unescaping, since it looks for the single "$" and "%". It puts the moment
  // under test in place of the clock; if the condition's text for reading the clock changes, this
  // has to change with it or the case would use the real time.
  guion.replace(QStringLiteral("d=$(date +%s);"), QStringLiteral("d=%1;").arg(kInicio.toSecsSinceEpoch() + desfase));
  QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), guion}) == 0, corre);
}

void TestTareaSystemd::rechazos_data()
{
  QTest::addColumn<int>("caso");
  // Unsigned, like the error code it is compared with.
  QTest::addColumn<uint>("codigo");
  QTest::addColumn<QString>("motivo");   // text the reason holds

  QTest::newRow("al despertar") << 0 << uint(E_NOT_SUPPORTED) << QStringLiteral("\"On an event\"");
  QTest::newRow("al arrancar") << 1 << uint(E_NOT_SUPPORTED) << QStringLiteral("\"At startup\"");
  QTest::newRow("SYSTEM") << 2 << uint(E_ACCESSDENIED) << QStringLiteral("NT AUTHORITY\\SYSTEM");
  QTest::newRow("sesión de otro usuario") << 3 << uint(E_ACCESSDENIED) << QStringLiteral("otro");
  // The task starts at 19:45 on Monday and repeats for six hours, up to 01:45. The later
  // repetitions would fall on Tuesday, a day that was not chosen.
  QTest::newRow("repetición semanal pasada la medianoche") << 4 << uint(E_NOT_SUPPORTED) << QStringLiteral("medianoche");
  QTest::newRow("programa sin ruta completa") << 5 << uint(E_INVALIDARG) << QStringLiteral("TolvarBackup");
  QTest::newRow("dos disparadores") << 6 << uint(E_NOT_SUPPORTED) << QStringLiteral("un disparador");
  // Written as it stands, its last backslash would join the command's line to it.
  QTest::newRow("carpeta que termina en diagonal invertida") << 7 << uint(E_INVALIDARG) << QStringLiteral("/tmp\\");
  // Schedules that would never run: registered, they would say nothing and make no backup.
  QTest::newRow("una sola vez, ya pasada") << 8 << uint(E_INVALIDARG) << QStringLiteral("ya pasó");
  // The span of repetitions counts too: it started at 08:00 and lasted six hours, so it was over
  // by 14:00 of that day in 2001.
  QTest::newRow("una sola vez con repetición, toda pasada") << 9 << uint(E_INVALIDARG) << QStringLiteral("ya pasó");
  QTest::newRow("diaria que ya expiró") << 10 << uint(E_INVALIDARG) << QStringLiteral("ya pasó");
  QTest::newRow("expira antes de empezar") << 11 << uint(E_INVALIDARG) << QStringLiteral("antes de su inicio");
  QTest::newRow("30 y 31 de febrero") << 12 << uint(E_INVALIDARG) << QStringLiteral("Ninguno de los días");
  QTest::newRow("31 de abril, junio, septiembre y noviembre") << 13 << uint(E_INVALIDARG)
                                                              << QStringLiteral("Ninguno de los días");
}

// Each case breaks one thing in a definition that is otherwise accepted, then checks the code, the
// reason, that no file was written and that no timer was enabled.
void TestTareaSystemd::rechazos()
{
  QFETCH(int, caso);
  QFETCH(uint, codigo);
  QFETCH(QString, motivo);
  TTaskDefinitionData d = Definicion(ttDaily, Nada);
  QString usuario;
  int logon = 3;
  switch (caso) {
  case 0: d = Definicion(ttEvent, [](TTriggerData& t) { t.Subscription = QStringLiteral("<QueryList/>"); }); break;
  case 1: d = Definicion(ttBoot, Nada); break;
  // The account is given as an argument of Register, not in the definition, together with the
  // logon value that goes with a name and password.
  case 2: usuario = QStringLiteral("NT AUTHORITY\\SYSTEM"); logon = 1; break;
  case 3: d = Definicion(ttLogon, [](TTriggerData& t) { t.UserId = QStringLiteral("otro"); }); break;
  case 4: d = Definicion(ttWeekly, [](TTriggerData& t) { t.DaysOfWeek = 2; t.Repetition.Interval = QStringLiteral("PT1H"); t.Repetition.Duration = QStringLiteral("PT6H"); }); break;
  case 5: d.Actions[0].Path = QStringLiteral("TolvarBackup"); break;
  case 6: d.Triggers << d.Triggers[0]; break;
  case 7: d.Actions[0].WorkingDirectory = QStringLiteral("/tmp\\"); break;
  case 8: d = Definicion(ttTime, [](TTriggerData& t) { t.StartBoundary = QStringLiteral("2001-01-01T08:00:00"); }); break;
  case 9:
    d = Definicion(ttTime, [](TTriggerData& t) {
      t.StartBoundary = QStringLiteral("2001-01-01T08:00:00");
      t.Repetition.Interval = QStringLiteral("PT1H");
      t.Repetition.Duration = QStringLiteral("PT6H");
    });
    break;
  // This end is also before the trigger's start in 2026, yet the row expects the reason "ya pasó",
  // so the past end has to be reported ahead of the wrong order.
  case 10: d = Definicion(ttDaily, [](TTriggerData& t) { t.EndBoundary = QStringLiteral("2001-06-01T08:00:00"); }); break;
  case 11:
    d = Definicion(ttDaily, [](TTriggerData& t) {
      // Register gets no fixed moment here, so the dates are taken from the clock. Both are in the
      // future, which leaves the end coming before the start as the only reason to refuse.
      t.StartBoundary = DateTimeToBoundary(QDateTime::currentDateTime().addDays(30), false);
      t.EndBoundary = DateTimeToBoundary(QDateTime::currentDateTime().addDays(10), false);
    });
    break;
  // Bits 29 and 30 are days 30 and 31, and February has neither in any year.
  case 12: d = Definicion(ttMonthly, [](TTriggerData& t) { t.DaysOfMonth = (1 << 29) | (1 << 30); t.MonthsOfYear = 2; }); break;
  case 13:
    // The mask is April (8), June (32), September (256) and November (1024), the months of 30
    // days, while bit 30 asks for day 31.
    d = Definicion(ttMonthly, [](TTriggerData& t) { t.DaysOfMonth = 1 << 30; t.MonthsOfYear = 8 | 32 | 256 | 1024; });
    break;
  }
  QTemporaryDir dir;
  TSystemctl systemctl;
  TTareasSystemd tareas(dir.path(), systemctl.Ejecutor(), kUsuario);
  TTaskError e;
  QVERIFY(!tareas.Register(QStringLiteral("TolvarPdv Backup"), d, usuario, QStringLiteral("x"), logon, e));
  QCOMPARE(e.Code, codigo);
  QVERIFY2(e.Message.contains(motivo), qPrintable(e.Message));
  QVERIFY(Archivos(dir.path()).isEmpty());
  // Only "enable" is looked for, because asking systemctl for its version before the refusal would
  // do no harm.
  QVERIFY(systemctl.Llamadas.filter(QStringLiteral("enable")).isEmpty());
}

// The program and its starting folder are run as they were chosen, whatever their names hold;
// a program name systemd cannot run (quotes, a backslash, a control character) is refused with
// the reason and nothing is written.
void TestTareaSystemd::rutaDelPrograma_data()
{
  QTest::addColumn<QString>("nombre");   // of the program and of its folder
  QTest::addColumn<bool>("acepta");
  QTest::newRow("blancos y acentos") << QStringLiteral("Respaldo diario ñandú") << true;
  // "$" must not be taken as the start of an environment variable, nor "$$" reduced to a single
  // one.
  QTest::newRow("signo de pesos") << QStringLiteral("resp$HOME y $$") << true;
  // "%n" is a systemd specifier for the unit's name; left as it is, the path would become another
  // one.
  QTest::newRow("por ciento") << QStringLiteral("al 100%n") << true;
  QTest::newRow("comillas") << QStringLiteral("el \"bueno\"") << false;
  QTest::newRow("apóstrofo") << QStringLiteral("d'Tienda") << false;
  QTest::newRow("diagonal invertida") << QStringLiteral("c:\\resp") << false;
  // Written raw, the text after the line break would become a setting of its own and run another
  // command.
  QTest::newRow("salto de línea") << QStringLiteral("resp\nExecStartPre=rm") << false;
}

void TestTareaSystemd::rutaDelPrograma()
{
  QFETCH(QString, nombre);
  QFETCH(bool, acepta);
  QTemporaryDir dir;
  // The same name is used for the folder and for the program in it, so one row tests both
  // WorkingDirectory and ExecStart, which are escaped by different rules.
  const QString carpeta = dir.filePath(nombre);
  const QString programa = carpeta + QLatin1Char('/') + nombre;
  QVERIFY(QDir().mkpath(carpeta));
  {
    // The inner block closes the file before its permissions are changed and before systemd looks
    // at it.
    QFile f(programa);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
  }
  // verify rejects a program without permission to run, so the accepted names need it.
  QVERIFY(QFile::setPermissions(programa, QFile::permissions(programa) | QFile::ExeOwner));
  TTaskDefinitionData d = Definicion(ttDaily, Nada);
  d.Actions[0].Path = programa;
  // The folder is given in quotes, as a user may type it; the unit line expected at the end has
  // none.
  d.Actions[0].WorkingDirectory = QLatin1Char('"') + carpeta + QLatin1Char('"');
  TareaSystemd::TUnidades u;
  TTaskError e;
  const bool hecho = TareaSystemd::UnidadesDeTarea(QStringLiteral("TolvarPdv Backup"), d, QString(), 3, kUsuario, u, e);
  if (!acepta) {
    QVERIFY(!hecho);
    QCOMPARE(e.Code, E_INVALIDARG);
    QVERIFY2(e.Message.contains(programa), qPrintable(e.Message));
    // On refusal both texts must come back empty, so that a caller has nothing half made to write.
    QVERIFY(u.Service.isEmpty() && u.Timer.isEmpty());
    return;
  }
  QVERIFY2(hecho, qPrintable(e.Message));
  // systemd finds the program (verify says when it is not there or cannot be run) ...
  const QString quejas = Quejas(u);
  QVERIFY2(quejas.isEmpty(), qPrintable(quejas + u.Service));
  // ... and the folder, where only specifiers are expanded ("%%" is "%", "$" is itself).
  QString folder = carpeta;
  folder.replace(QLatin1Char('%'), QStringLiteral("%%"));
  QVERIFY2(u.Service.split(QLatin1Char('\n')).contains(QStringLiteral("WorkingDirectory=") + folder), qPrintable(u.Service));
}

// Follows one task through its whole life in the same folder. The steps depend on each other: the
// update needs the first registration, and the deletion needs the update.
void TestTareaSystemd::registraLeeActualizaBorra()
{
  QTemporaryDir dir;
  TSystemctl systemctl;
  TTareasSystemd tareas(dir.path(), systemctl.Ejecutor(), kUsuario);
  const QString nombre = QStringLiteral("TolvarPdv Backup");
  // The second Tuesday of each month until December 2027: day mask 4 is Tuesday and week mask 2 is
  // the second week.
  TTaskDefinitionData d = Definicion(ttMonthlyDow, [](TTriggerData& t) {
    t.DaysOfWeek = 4; t.WeeksOfMonth = 2; t.MonthsOfYear = 4095; t.EndBoundary = QStringLiteral("2027-12-09T19:45:00");
  });
  d.Actions[0].WorkingDirectory = QStringLiteral("\"/tmp/con blanco\"");
  d.Actions[0].Arguments = QStringLiteral("--modo 1");
  d.Author = kUsuario;
  TTaskError e;
  QVERIFY2(tareas.Register(nombre, d, QString(), QString(), 3, e), qPrintable(e.Message));
  // The order is part of the contract: the service manager is asked for first, the reload makes it
  // read the new files, and only then can the timer be enabled and started.
  QCOMPARE(systemctl.Llamadas, QStringList({"systemctl --user show --property=Version", "systemctl --user daemon-reload",
                                            "systemctl --user enable --now tolvarpdv-backup.timer"}));
  QVERIFY(QFile::exists(tareas.CarpetaUnidades() + "/tolvarpdv-backup.timer"));
  const QString service = Lee(tareas.CarpetaUnidades() + "/tolvarpdv-backup.service");
  QVERIFY(service.contains("WorkingDirectory=/tmp/con blanco\n"));
  QVERIFY(service.contains("ExecStart=\"/bin/true\" --modo 1\n"));

  QCOMPARE(tareas.List(), QStringList{nombre});
  // The name is given in lower case on purpose: a task is found whatever the case of the letters.
  const auto leida = tareas.Read(QStringLiteral("tolvarpdv backup"));
  QVERIFY(leida);
  // Compared as JSON so that the whole definition counts, including the author and the end date,
  // and not only what shows in the calendar line.
  QCOMPARE(ToJson(*leida), ToJson(d));

  // Update: the same task, now disabled and daily.
  systemctl.Llamadas.clear();
  TTaskDefinitionData d2 = Definicion(ttDaily, [](TTriggerData& t) { t.Enabled = false; });
  QVERIFY(tareas.Register(nombre, d2, QString(), QString(), 3, e));
  // A disabled trigger keeps its files but its timer is stopped and disabled instead of enabled;
  // the checks below still find the task and its calendar line.
  QCOMPARE(systemctl.Llamadas.last(), QStringLiteral("systemctl --user disable --now tolvarpdv-backup.timer"));
  QCOMPARE(ToJson(*tareas.Read(nombre)), ToJson(d2));
  QVERIFY(Lee(tareas.CarpetaUnidades() + "/tolvarpdv-backup.timer").contains("OnCalendar=*-*-* 19:45:00\n"));
  // Registering under an existing name replaces that task and does not add a second one.
  QCOMPARE(tareas.List().size(), 1);

  systemctl.Llamadas.clear();
  QVERIFY(tareas.Delete(nombre, e));
  // The timer is stopped and disabled first, and the reload comes last so that the manager forgets
  // the units.
  QCOMPARE(systemctl.Llamadas, QStringList({"systemctl --user disable --now tolvarpdv-backup.timer",
                                            "systemctl --user daemon-reload"}));
  QVERIFY(Archivos(dir.path()).isEmpty());
  // Deleting a task that is no longer there reports failure.
  QVERIFY(!tareas.Delete(nombre, e));
}

void TestTareaSystemd::fallaSystemctlNoDejaNada()
{
  QTemporaryDir dir;
  TSystemctl systemctl;
  TTareasSystemd tareas(dir.path(), systemctl.Ejecutor(), kUsuario);
  const QString nombre = QStringLiteral("TolvarPdv Backup");
  TTaskError e;
  // A first registration that fails: nothing stays.
  systemctl.Fallan << QStringLiteral("enable");
  QVERIFY(!tareas.Register(nombre, Definicion(ttDaily, Nada), QString(), QString(), 3, e));
  QCOMPARE(e.Code, E_SERVICE_EXCEPTION);
  // What systemctl wrote as its error has to reach the caller inside the message.
  QVERIFY(e.Message.contains(QStringLiteral("Access denied")));
  QVERIFY(Archivos(dir.path()).isEmpty());
  QVERIFY(tareas.List().isEmpty());

  // An update that fails: the task is as it was.
  systemctl.Fallan.clear();
  QVERIFY(tareas.Register(nombre, Definicion(ttDaily, Nada), QString(), QString(), 3, e));
  // The text before the update, to compare with what is there after the failed one.
  const QString timer = Lee(tareas.CarpetaUnidades() + "/tolvarpdv-backup.timer");
  systemctl.Fallan << QStringLiteral("enable");
  QVERIFY(!tareas.Register(nombre, Definicion(ttWeekly, [](TTriggerData& t) { t.DaysOfWeek = 2; }), QString(), QString(), 3, e));
  QCOMPARE(Lee(tareas.CarpetaUnidades() + "/tolvarpdv-backup.timer"), timer);
  // Type 2 is the daily trigger of the first registration; the weekly one that failed must not be
  // read back.
  QCOMPARE(tareas.Read(nombre)->Triggers[0].Type, 2);
  // Putting the old files back is not enough by itself: the manager has to be told to read them
  // again.
  QCOMPARE(systemctl.Llamadas.last(), QStringLiteral("systemctl --user daemon-reload"));
}

// A timer of the same name that the service did not write belongs to the user, so the registration
// is refused, its text stays the same and no service file appears beside it.
void TestTareaSystemd::unidadAjenaNoSeReemplaza()
{
  QTemporaryDir dir;
  TSystemctl systemctl;
  TTareasSystemd tareas(dir.path(), systemctl.Ejecutor(), kUsuario);
  // Opening a file does not create the folders above it, so they are made first.
  QDir().mkpath(tareas.CarpetaUnidades());
  const QString ajena = tareas.CarpetaUnidades() + "/tolvarpdv-backup.timer";
  QFile f(ajena);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("[Timer]\nOnCalendar=daily\n");
  // Closed here so that the text is on disk before Register looks at it.
  f.close();
  TTaskError e;
  QVERIFY(!tareas.Register(QStringLiteral("TolvarPdv Backup"), Definicion(ttDaily, Nada), QString(), QString(), 3, e));
  QCOMPARE(e.Code, E_ACCESSDENIED);
  QCOMPARE(Lee(ajena), QStringLiteral("[Timer]\nOnCalendar=daily\n"));
  QCOMPARE(Archivos(dir.path()).size(), 1);
}

// Line breaks inside the description and the arguments must not open new settings or sections in
// the unit. The words may remain inside a line, where they are harmless; what counts is how a line
// starts.
void TestTareaSystemd::textoDelUsuarioEnUnaLinea()
{
  TTaskDefinitionData d = Definicion(ttDaily, Nada);
  d.Description = QStringLiteral("Respaldo\n[Service]\nExecStartPre=/bin/rm -rf /tmp/x 100%");
  d.Actions[0].Arguments = QStringLiteral("-a\r\nExecStartPost=/bin/false $HOME");
  TareaSystemd::TUnidades u;
  TTaskError e;
  QVERIFY(TareaSystemd::UnidadesDeTarea(QStringLiteral("TolvarPdv Backup"), d, QString(), 3, kUsuario, u, e));
  const QStringList lineas = (u.Service + u.Timer).split(QLatin1Char('\n'));
  for (const QString& l : lineas)
    QVERIFY2(!l.startsWith(QStringLiteral("ExecStartPre")) && !l.startsWith(QStringLiteral("ExecStartPost")), qPrintable(l));
  // Exactly one: the header the unit itself needs, with the one typed in the description kept
  // inside its line.
  QCOMPARE(lineas.count(QStringLiteral("[Service]")), 1);
  // "%" and "$" are doubled so that systemd gives back the single character instead of expanding a
  // specifier or a variable.
  QVERIFY(u.Service.contains(QStringLiteral("100%%")));
  QVERIFY(u.Service.contains(QStringLiteral("$$HOME")));
}

// A backslash at the end of a line joins the next line of the unit to that setting, and a lone
// ";" in the command starts a second command: whatever the texts hold, the unit keeps every
// setting on its own line and runs the one program. (A start folder ending in a backslash is
// refused: see rechazos.)
void TestTareaSystemd::textoDelUsuarioNoSeUneNiDivide_data()
{
  // Empty in the rows about the arguments, which then keep the description from Definicion.
  QTest::addColumn<QString>("descripcion");
  QTest::addColumn<QString>("argumentos");
  QTest::newRow("punto y coma") << QString() << QStringLiteral("--modo 1 ; /bin/touch /tmp/tolvar-inyectado");
  QTest::newRow("argumento que termina en diagonal") << QString() << QStringLiteral("--destino /tmp/resp\\");
  // The ";" inside quotes is part of an argument, and "\\;" is systemd's own way to write a
  // literal one; neither may start a second command.
  QTest::newRow("argumentos entre comillas") << QString() << QStringLiteral("-a \"b ; c\" \\;");
  QTest::newRow("descripción que termina en diagonal") << QStringLiteral("Respaldo diario \\") << QString();
}

void TestTareaSystemd::textoDelUsuarioNoSeUneNiDivide()
{
  QFETCH(QString, descripcion);
  QFETCH(QString, argumentos);
  TTaskDefinitionData d = Definicion(ttDaily, Nada);
  if (!descripcion.isEmpty())
    d.Description = descripcion;
  d.Actions[0].Arguments = argumentos;
  TareaSystemd::TUnidades u;
  TTaskError e;
  QVERIFY2(TareaSystemd::UnidadesDeTarea(QStringLiteral("TolvarPdv Backup"), d, QString(), 3, kUsuario, u, e),
           qPrintable(e.Message));
  const QStringList lineas = (u.Service + u.Timer).split(QLatin1Char('\n'));
  for (const QString& l : lineas)
    QVERIFY2(!l.endsWith(QLatin1Char('\\')), qPrintable(l));
  QCOMPARE(lineas.filter(QRegularExpression(QStringLiteral("^ExecStart="))).size(), 1);
  // These two settings have no text from the user. If a line above had swallowed one of them, it
  // would no longer be found as a line of its own.
  QVERIFY(lineas.contains(QStringLiteral("TimeoutStartSec=5400s")));
  QVERIFY(lineas.contains(QStringLiteral("Nice=10")));
  const QString quejas = Quejas(u);
  QVERIFY2(quejas.isEmpty(), qPrintable(quejas + u.Service));
  // systemd takes one command only for a service of any other type: it must find one.
  TareaSystemd::TUnidades simple = u;
  // A oneshot service may hold several commands, so the check above would accept a command split
  // in two. The change is made on a copy, and u is still what a failure prints.
  simple.Service.replace(QStringLiteral("Type=oneshot"), QStringLiteral("Type=simple"));
  const QString comandos = Quejas(simple);
  QVERIFY2(comandos.isEmpty(), qPrintable(comandos + u.Service));
}

void TestTareaSystemd::contrasenaNuncaSeEscribe()
{
  QTemporaryDir dir;
  TSystemctl systemctl;
  TTareasSystemd tareas(dir.path(), systemctl.Ejecutor(), kUsuario);
  TTaskError e;
  // The session's own user by name and password: accepted, the password nowhere.
  QVERIFY2(tareas.Register(QStringLiteral("TolvarPdv Backup"), Definicion(ttDaily, Nada), kUsuario,
                           QStringLiteral("s3cr3t-clave"), 1, e), qPrintable(e.Message));
  const QStringList archivos = Archivos(dir.path());
  // The count comes first so that the loop below cannot pass by having nothing to read.
  QCOMPARE(archivos.size(), 3);
  for (const QString& a : archivos)
    QVERIFY(!Lee(a).contains(QStringLiteral("s3cr3t-clave")));
  QVERIFY(systemctl.Llamadas.filter(QStringLiteral("s3cr3t")).isEmpty());
}

// The runner fails at each call, as it does where no user service manager is running.
void TestTareaSystemd::sinAdministradorDeServicios()
{
  QTemporaryDir dir;
  TTareasSystemd tareas(dir.path(), [](const QString&, const QStringList&) {
    os::TSalidaComando r;
    r.codigo = 1;
    r.error = QStringLiteral("Failed to connect to bus: No medium found\n");
    return r;
  }, kUsuario);
  QString motivo;
  QVERIFY(!tareas.Available(&motivo));
  // The reason is systemctl's own text without the line break at its end.
  QCOMPARE(motivo, QStringLiteral("Failed to connect to bus: No medium found"));
  TTaskError e;
  QVERIFY(!tareas.Register(QStringLiteral("TolvarPdv Backup"), Definicion(ttDaily, Nada), QString(), QString(), 3, e));
  // Register finds this out for itself and gives the code that means the service is not running,
  // before it writes a file.
  QCOMPARE(e.Code, SCHED_E_SERVICE_NOT_RUNNING);
  QVERIFY(Archivos(dir.path()).isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp, so the output of moc has to be included after
// it for the slots to be found.
TOLVAR_QTEST_GUILESS_MAIN(TestTareaSystemd)
#include "tst_TareaSystemd.moc"
