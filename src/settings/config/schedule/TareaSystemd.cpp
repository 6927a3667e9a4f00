/*
 * Runs scheduled tasks through the systemd manager of the logged-in user. UnidadesDeTarea checks a
 * definition and turns it into the texts of a .service and a .timer without touching the disk.
 * TTareasSystemd writes both, together with a JSON copy of the definition, and drives systemctl.
 * Read and List go by the JSON alone, and its presence marks a unit as belonging to this program,
 * so Register refuses units without one and Delete asks Read first. The three files share the name
 * NombreUnidad derives from the task's name.
 */
#include "settings/config/schedule/TareaSystemd.h"

#include "settings/config/schedule/WinTask.h"

#include "platform/os/Archivos.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QSet>

#include <algorithm>

namespace TareaSystemd {

using TaskSchedApi::TTaskDefinitionData;
using TaskSchedApi::TTaskError;
using TaskSchedApi::TTriggerData;
using namespace WinTask;

namespace {

// Specifiers (%) are expanded by systemd in every setting.
QString SinEspecificadores(QString s)
{
  s.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return s;
}

// Specifiers (%) and variables ($) are expanded by systemd in the arguments of a command.
QString Literal(QString s)
{
  s.replace(QLatin1Char('$'), QStringLiteral("$$"));
  return SinEspecificadores(s);
}

// A character systemd does not take in the name of the program it runs, even quoted.
bool NoEjecutable(QChar c)
{
  return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
         c.unicode() == 0x7f;
}

// One line, whatever the user typed: a line break would start a setting of its own.
QString UnaLinea(QString s)
{
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s.trimmed();
}

// A text only shown (a description, the comment): one line, and no backslash at its end,
// which would join the next line of the unit file to this setting.
QString Mostrado(const QString& s)
{
  QString r = UnaLinea(s);
  while (r.endsWith(QLatin1Char('\\')))
    r.chop(1);
  return r.trimmed();
}

// One argument of the program's command, written so that systemd reads it back as this one
// word: in double quotes (with its quotes and backslashes escaped) when it holds a blank, a
// quote or a backslash, or is a lone ";", which would start a second command.
QString Palabra(const QString& a)
{
  // An empty argument is not simple either: unquoted it would vanish from the command, so it is
  // written as a pair of quotes.
  const bool simple = !a.isEmpty() && a != QLatin1String(";") && std::none_of(a.cbegin(), a.cend(), [](QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\');
  });
  if (simple)
    return Literal(a);
  QString r;
  for (const QChar c : a) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
      r += QLatin1Char('\\');
    r += c;
  }
  return QLatin1Char('"') + Literal(r) + QLatin1Char('"');
}

// The arguments as the program gets them: split at blanks, double quotes grouping words.
QString Argumentos(const QString& argumentos)
{
  // The text is split and its words quoted afresh, so the user's quoting need not follow systemd's
  // rules: -m "uno dos" gives the words -m and uno dos, and the second gets quotes again for its
  // blank.
  QStringList palabras;
  for (const QString& a : QProcess::splitCommand(UnaLinea(argumentos)))
    palabras << Palabra(a);
  return palabras.join(QLatin1Char(' '));
}

// Returns false so that a check can fill in the error and leave in one statement.
bool Falla(TTaskError& e, uint32_t code, const QString& msg)
{
  e.Code = code;
  e.Message = msg;
  return false;
}

QString Dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Bit 0 is January: 5 gives "01,03", and all twelve bits give "*". An empty mask gives an empty
// text, so the caller rejects it beforehand.
QString Meses(int mask)
{
  if ((mask & 4095) == 4095)
    return QStringLiteral("*");
  QStringList l;
  for (int i = 0; i < 12; ++i)
    if (mask & (1 << i))
      l << Dos(i + 1);
  return l.join(QLatin1Char(','));
}

// Bit 0 is Sunday: 62 gives "Mon,Tue,Wed,Thu,Fri". The names stay in English whatever the user's
// language, as systemd expects them.
QString DiasSemana(int mask)
{
  static const char* nombres[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  QStringList l;
  for (int i = 0; i < 7; ++i)
    if (mask & (1 << i))
      l << QString::fromLatin1(nombres[i]);
  return l.join(QLatin1Char(','));
}

// Seconds as systemd reads a time span.
QString Segundos(int64_t s) { return QString::number(s) + QLatin1Char('s'); }

// DOMINIO\ana becomes ana, so that it can be compared with the session's user.
QString NombreSinDominio(const QString& u)
{
  const qsizetype i = u.lastIndexOf(QLatin1Char('\\'));
  return i >= 0 ? u.mid(i + 1) : u;
}

} // namespace

// Keeps ASCII letters and digits in lower case and turns each run of other characters into one
// hyphen, with none at either end: "Corte Z (Día)" becomes "corte-z-d-a". Different names can meet
// in one result ("Corte Z" and "corte_z"), which is why the JSON keeps the full name for Register
// and Read to compare. A name without such letters or digits gives an empty text, which
// UnidadesDeTarea refuses.
QString NombreUnidad(const QString& tarea)
{
  QString r;
  for (const QChar c : tarea.toLower()) {
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      r += c;
    else if (!r.isEmpty() && !r.endsWith(QLatin1Char('-')))
      r += QLatin1Char('-');
  }
  while (r.endsWith(QLatin1Char('-')))
    r.chop(1);
  return r;
}

// The checks come first and the texts last: u is assigned at the very end, so on false it is
// unchanged and e says why. ahora is the moment against which past dates are judged.
bool UnidadesDeTarea(const QString& tarea, const TTaskDefinitionData& d, const QString& usuario,
                     int logonType, const QString& usuarioSesion, TUnidades& u, TTaskError& e,
                     const QDateTime& ahora)
{
  const QString unidad = NombreUnidad(tarea);
  if (unidad.isEmpty())
    return Falla(e, TaskSchedApi::E_INVALIDARG, QStringLiteral("El nombre de la tarea no es válido."));

  // Who runs it: always the logged-in user, whose session starts the user's service manager.
  if (logonType != LogonTypeToService(ltToken)) {
    // usuario wins over the definition's UserId; if both are empty, the session's user is meant
    // and the test passes.
    const QString quien = NombreSinDominio(usuario.isEmpty() ? d.UserId : usuario);
    if (!quien.isEmpty() && quien.compare(usuarioSesion, Qt::CaseInsensitive) != 0)
      return Falla(e, TaskSchedApi::E_ACCESSDENIED,
                   QStringLiteral("En este sistema la tarea solo puede ejecutarse como el usuario que "
                                  "inició la sesión (%1), no como %2.").arg(usuarioSesion, usuario));
  }

  if (d.Actions.size() != 1 || ActionTypeFromService(d.Actions[0].Type) != taExec)
    return Falla(e, TaskSchedApi::E_NOT_SUPPORTED,
                 QStringLiteral("En este sistema la tarea debe iniciar exactamente un programa."));
  const TaskSchedApi::TActionData& accion = d.Actions[0];
  const QString programa = Dequote(accion.Path.trimmed());
  if (programa.isEmpty())
    return Falla(e, TaskSchedApi::E_INVALIDARG, QStringLiteral("La tarea no indica el programa a iniciar."));
  if (!QDir::isAbsolutePath(programa))
    return Falla(e, TaskSchedApi::E_INVALIDARG,
                 QStringLiteral("El programa debe indicarse con su ruta completa: %1").arg(programa));
  // The program's name is taken as it stands (no variables are expanded in it), in quotes for
  // its blanks; a name with a character systemd refuses there would make a task that never runs.
  if (std::any_of(programa.cbegin(), programa.cend(), NoEjecutable))
    return Falla(e, TaskSchedApi::E_INVALIDARG,
                 QStringLiteral("En este sistema la ruta del programa no puede llevar comillas, apóstrofos, "
                                "diagonales invertidas ni saltos de línea: %1").arg(programa));
  const QString carpeta = Dequote(accion.WorkingDirectory.trimmed());
  if (!carpeta.isEmpty() && !QDir::isAbsolutePath(carpeta))
    return Falla(e, TaskSchedApi::E_INVALIDARG,
                 QStringLiteral("La carpeta de inicio debe indicarse con su ruta completa: %1").arg(carpeta));
  // The folder is written as it stands: a backslash at its end would join the next line of
  // the unit (the command) to it, and the task would never run.
  if (UnaLinea(carpeta).endsWith(QLatin1Char('\\')))
    return Falla(e, TaskSchedApi::E_INVALIDARG,
                 QStringLiteral("En este sistema la carpeta de inicio no puede terminar en diagonal invertida: %1")
                     .arg(carpeta));

  if (d.Triggers.size() != 1)
    return Falla(e, TaskSchedApi::E_NOT_SUPPORTED,
                 d.Triggers.isEmpty()
                     ? QStringLiteral("La tarea no tiene disparador.")
                     : QStringLiteral("En este sistema la tarea solo puede tener un disparador."));
  const TTriggerData& t = d.Triggers[0];
  const TWinTaskTriggerType tipo = TriggerTypeFromService(t.Type);
  const QDateTime inicio = BoundaryToDateTime(t.StartBoundary);
  const QDateTime fin = BoundaryToDateTime(t.EndBoundary);
  // An end that has passed, or that comes before the start, leaves no run at all.
  const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
  // An invalid fin means no end. An end equal to the start is let through below, because the tests
  // written into the service include both limits.
  if (fin.isValid() && fin <= ahora)
    return Falla(e, TaskSchedApi::E_INVALIDARG,
                 QStringLiteral("La tarea expira el %1, que ya pasó: nunca se ejecutaría.").arg(fin.toString(formato)));
  if (fin.isValid() && inicio.isValid() && fin < inicio)
    return Falla(e, TaskSchedApi::E_INVALIDARG,
                 QStringLiteral("La tarea expira el %1, antes de su inicio (%2): nunca se ejecutaría.")
                     .arg(fin.toString(formato), inicio.toString(formato)));

  QStringList calendario;   // OnCalendar entries
  QString alIniciar;        // OnStartupSec
  QStringList condiciones;  // tests of the start condition, over d (now, seconds since the epoch)

  switch (tipo) {
  case ttTime: case ttDaily: case ttWeekly: case ttMonthly: case ttMonthlyDow: {
    if (!inicio.isValid())
      return Falla(e, TaskSchedApi::E_INVALIDARG, QStringLiteral("El disparador no tiene fecha de inicio."));
    // The run times: the start, and with a repetition every interval while the duration lasts.
    const int64_t intervalo = DurationToSeconds(t.Repetition.Interval);
    const int64_t duracion = DurationToSeconds(t.Repetition.Duration);
    // Offsets in seconds from the start, 0 being the first run. Every 30 minutes during 2 hours
    // gives 0, 1800, 3600 and 5400; 7200 is left out, as the end of the duration is not a run.
    QList<int64_t> desfases{0};
    if (intervalo > 0 && duracion > 0)
      for (int64_t k = intervalo; k < duracion; k += intervalo) {
        desfases << k;
        // 1440 times are one per minute for a whole day; the cap also bounds the loop and the
        // length of the timer.
        if (desfases.size() > 1440)
          return Falla(e, TaskSchedApi::E_NOT_SUPPORTED,
                       QStringLiteral("La repetición de la tarea tiene demasiadas ejecuciones para este sistema."));
      }
    if (tipo == ttTime) {
      bool pendiente = false;
      // Full dates are written, so this kind may repeat past midnight. One time still ahead is
      // enough, even if the start itself has passed.
      for (int64_t k : desfases) {
        calendario << inicio.addSecs(k).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        pendiente = pendiente || inicio.addSecs(k) > ahora;
      }
      // Its times are fixed: once they have all passed, the timer never elapses.
      if (!pendiente)
        return Falla(e, TaskSchedApi::E_INVALIDARG,
                     QStringLiteral("La fecha de inicio de la tarea de una sola vez (%1) ya pasó: nunca se ejecutaría.")
                         .arg(inicio.toString(formato)));
      break;
    }
    const int base = inicio.time().msecsSinceStartOfDay() / 1000;
    // Only a task that runs every day may pass midnight, since its late runs then fall on a run
    // day too. Hourly from 23:00 during 3 hours, the offsets 3600 and 7200 give 86400 and 90000,
    // which wrap to 00:00 and 01:00.
    const bool diarioSimple = tipo == ttDaily && t.DaysInterval <= 1;
    // minute and second -> hours
    QMap<int, QSet<int>> horas;
    // Grouping by minute and second lets one entry list several hours. 08:00, 08:30, 09:00 and
    // 09:30 fall under the keys 0 and 1800, both with the hours 8 and 9, and end as "08,09:00:00"
    // and "08,09:30:00".
    for (int64_t k : desfases) {
      int64_t s = base + k;
      if (s >= 86400 && !diarioSimple)
        return Falla(e, TaskSchedApi::E_NOT_SUPPORTED,
                     QStringLiteral("En este sistema la repetición de la tarea no puede pasar de la medianoche."));
      s %= 86400;
      horas[int(s % 3600)].insert(int(s / 3600));
    }
    QStringList tiempos;
    for (auto it = horas.cbegin(); it != horas.cend(); ++it) {
      QList<int> hs(it.value().cbegin(), it.value().cend());
      std::sort(hs.begin(), hs.end());
      QStringList h;
      for (int x : hs)
        h << Dos(x);
      tiempos << h.join(QLatin1Char(',')) + QLatin1Char(':') + Dos(it.key() / 60) + QLatin1Char(':') + Dos(it.key() % 60);
    }
    QStringList fechas;
    // The dates name every day or every chosen weekday; skipping days or weeks is left to the
    // conditions further down.
    if (tipo == ttDaily) {
      fechas << QStringLiteral("*-*-*");
    } else if (tipo == ttWeekly) {
      if ((t.DaysOfWeek & 127) == 0)
        return Falla(e, TaskSchedApi::E_INVALIDARG, QStringLiteral("El disparador semanal no tiene días."));
      fechas << DiasSemana(t.DaysOfWeek) + QStringLiteral(" *-*-*");
    } else {
      if ((t.MonthsOfYear & 4095) == 0)
        return Falla(e, TaskSchedApi::E_INVALIDARG, QStringLiteral("El disparador mensual no tiene meses."));
      const QString meses = Meses(t.MonthsOfYear);
      if (tipo == ttMonthly) {
        QStringList dias;
        // The longest of the chosen months (February has 29 days in leap years).
        static const int largo[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int mayor = 0;
        for (int m = 0; m < 12; ++m)
          if (t.MonthsOfYear & (1 << m))
            mayor = std::max(mayor, largo[m]);
        // One existing day is enough: 30 and 31 in April pass because of the 30, while 31 alone is
        // refused.
        bool existe = false;
        for (int i = 0; i < 31; ++i)
          if (t.DaysOfMonth & (1 << i)) {
            dias << Dos(i + 1);
            existe = existe || i + 1 <= mayor;
          }
        if (!dias.isEmpty() && !existe && !t.RunOnLastDayOfMonth)
          return Falla(e, TaskSchedApi::E_INVALIDARG,
                       QStringLiteral("Ninguno de los días del mes elegidos (%1) existe en los meses elegidos: la "
                                      "tarea nunca se ejecutaría.").arg(dias.join(QStringLiteral(", "))));
        if (!dias.isEmpty())
          fechas << QStringLiteral("*-%1-%2").arg(meses, dias.join(QLatin1Char(',')));
        // The ~ counts from the end of the month, so 01 is its last day whatever its length.
        if (t.RunOnLastDayOfMonth)
          fechas << QStringLiteral("*-%1~01").arg(meses);
        if (fechas.isEmpty())
          return Falla(e, TaskSchedApi::E_INVALIDARG, QStringLiteral("El disparador mensual no tiene días."));
      } else {
        if ((t.DaysOfWeek & 127) == 0 || ((t.WeeksOfMonth & 15) == 0 && !t.RunOnLastWeekOfMonth))
          return Falla(e, TaskSchedApi::E_INVALIDARG,
                       QStringLiteral("El disparador mensual no indica la semana o el día."));
        // The nth weekday of a month lies in the nth block of seven days: the second Tuesday is
        // the Tuesday within 08..14.
        static const char* rangos[] = {"01..07", "08..14", "15..21", "22..28"};
        QStringList semanas;
        for (int i = 0; i < 4; ++i)
          if (t.WeeksOfMonth & (1 << i))
            semanas << QString::fromLatin1(rangos[i]);
        const QString dias = DiasSemana(t.DaysOfWeek);
        if (!semanas.isEmpty())
          fechas << QStringLiteral("%1 *-%2-%3").arg(dias, meses, semanas.join(QLatin1Char(',')));
        // Counted from the end, ~07/1 covers the last seven days, in which a weekday occurs
        // exactly once.
        if (t.RunOnLastWeekOfMonth)
          fechas << QStringLiteral("%1 *-%2~07/1").arg(dias, meses);
      }
    }
    for (const QString& f : fechas)
      for (const QString& h : tiempos)
        calendario << f + QLatin1Char(' ') + h;
    // Every n days or weeks, counted from the start.
    const int64_t s0 = inicio.toSecsSinceEpoch();
    // Counts the days since the start and runs when the count is a multiple of the interval. The
    // 3600 absorbs a clock change: after the clocks go forward, the run of day 3 comes 3 * 86400 -
    // 3600 seconds after the start, and without the extra hour the division would give 2.
    if (tipo == ttDaily && t.DaysInterval > 1)
      condiciones << QStringLiteral("test $$(( (d - %1 + 3600) / 86400 %% %2 )) -eq 0").arg(s0).arg(t.DaysInterval);
    if (tipo == ttWeekly && t.WeeksInterval > 1) {
      // Weeks begin on Sunday: dayOfWeek() % 7 is 0 for Sunday and 3 for Wednesday, so a start on
      // Wednesday goes back 3 days. With an interval of 2, the weeks 0, 2 and 4 from that Sunday
      // run.
      const QDate domingo = inicio.date().addDays(-(inicio.date().dayOfWeek() % 7));
      const int64_t w0 = QDateTime(domingo, QTime(0, 0)).toSecsSinceEpoch();
      condiciones << QStringLiteral("test $$(( (d - %1) / 604800 %% %2 )) -eq 0").arg(w0).arg(t.WeeksInterval);
    }
    break;
  }
  case ttLogon: {
    const QString quien = NombreSinDominio(t.UserId);
    if (!quien.isEmpty() && quien.compare(usuarioSesion, Qt::CaseInsensitive) != 0)
      return Falla(e, TaskSchedApi::E_ACCESSDENIED,
                   QStringLiteral("En este sistema solo se puede iniciar la tarea al iniciar sesión el "
                                  "usuario actual (%1), no %2.").arg(usuarioSesion, t.UserId));
    // OnStartupSec counts from the start of the user's service manager, which comes with the
    // login. A delay of 0 gives "0s", not an empty text, so the timer still gets its line.
    alIniciar = Segundos(DurationToSeconds(t.Delay));
    break;
  }
  default:
    return Falla(e, TaskSchedApi::E_NOT_SUPPORTED,
                 QStringLiteral("El disparador \"%1\" no se puede programar en este sistema.")
                     .arg(TriggerTypeAsString(tipo)));
  }
  // The entries for repeating dates hold no first day, so the start becomes a condition; a
  // one-time task has full dates and needs none. It goes first because && stops there: shortly
  // before the start the day count could come out as 0 and pass the interval test.
  if (inicio.isValid() && tipo != ttTime)
    condiciones.prepend(QStringLiteral("test $$d -ge %1").arg(inicio.toSecsSinceEpoch()));
  if (fin.isValid())
    condiciones << QStringLiteral("test $$d -le %1").arg(fin.toSecsSinceEpoch());

  const QString titulo = Literal(Mostrado(d.Description.isEmpty() ? tarea : d.Description));
  QString sv;
  sv += QStringLiteral("# Tolvar Punto de Venta: tarea programada \"%1\"\n").arg(Mostrado(tarea));
  // A oneshot service counts as starting for as long as its program runs, which is what lets
  // TimeoutStartSec below limit the run.
  sv += QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nType=oneshot\n").arg(titulo);
  if (!carpeta.isEmpty())
    sv += QStringLiteral("WorkingDirectory=%1\n").arg(SinEspecificadores(UnaLinea(carpeta)));
  // systemd runs this shell test before the program and, when it ends with 1, skips the run
  // without marking it failed. It reduces $$ and %% to single characters, so the shell sees $(date
  // +%s). The conditions stand inside apostrophes and must not contain one; they are built above
  // from numbers and fixed text.
  if (!condiciones.isEmpty())
    sv += QStringLiteral("ExecCondition=/bin/sh -c 'd=$$(date +%%s); %1'\n")
              .arg(condiciones.join(QStringLiteral(" && ")));
  const QString args = Argumentos(accion.Arguments);
  sv += QStringLiteral("ExecStart=\"%1\"%2\n")
            .arg(SinEspecificadores(programa), args.isEmpty() ? QString() : QLatin1Char(' ') + args);
  // The priority: normal or lower (a user's unit is never raised above normal).
  const int p = d.Priority;
  // A higher Nice yields more to other programs: 5 and below give 0, 6 to 8 give 10, 9 gives 15
  // and higher values 19.
  sv += QStringLiteral("Nice=%1\n").arg(p <= 5 ? 0 : p <= 8 ? 10 : p == 9 ? 15 : 19);
  // Never a run without end: without a limit of its own the task gets kLimitePorOmision, and
  // systemd ends the whole unit (the program and what it started) when it is over.
  const int64_t limite = DurationToSeconds(t.ExecutionTimeLimit);
  sv += QStringLiteral("TimeoutStartSec=%1\n").arg(Segundos(limite > 0 ? limite : kLimitePorOmision));

  QString tm;
  tm += QStringLiteral("# Tolvar Punto de Venta: tarea programada \"%1\"\n").arg(Mostrado(tarea));
  tm += QStringLiteral("[Unit]\nDescription=%1\n\n[Timer]\n").arg(titulo);
  for (const QString& c : calendario)
    tm += QStringLiteral("OnCalendar=%1\n").arg(c);
  if (!alIniciar.isEmpty())
    tm += QStringLiteral("OnStartupSec=%1\n").arg(alIniciar);
  // The catch-up, the random delay and the waking go with calendar times, so a task started by the
  // login gets none of these lines.
  if (d.StartWhenAvailable && !calendario.isEmpty())
    tm += QStringLiteral("Persistent=true\n");
  if (const int64_t r = DurationToSeconds(t.RandomDelay); r > 0 && !calendario.isEmpty())
    tm += QStringLiteral("RandomizedDelaySec=%1\n").arg(Segundos(r));
  if (d.WakeToRun && !calendario.isEmpty())
    tm += QStringLiteral("WakeSystem=true\n");
  // enable links the timer to timers.target, which brings it up again at later logins. The service
  // has no install section, as the timer starts it.
  tm += QStringLiteral("Unit=%1.service\n\n[Install]\nWantedBy=timers.target\n").arg(unidad);
  u.Service = sv;
  u.Timer = tm;
  return true;
}

// --- The backend ----------------------------------------------------------

TTareasSystemd::TTareasSystemd(QString carpetaConfiguracion, os::TEjecutorComando ejecutor, QString usuarioSesion)
    : carpeta_(carpetaConfiguracion.isEmpty() ? os::CarpetaConfiguracionUsuario() : std::move(carpetaConfiguracion)),
      ejecutor_(ejecutor ? std::move(ejecutor)
                         : os::TEjecutorComando([](const QString& p, const QStringList& a) { return os::EjecutaComando(p, a); })),
      usuarioSesion_(usuarioSesion.isEmpty() ? os::NombreUsuarioSesion() : std::move(usuarioSesion))
{
}

QString TTareasSystemd::CarpetaUnidades() const { return carpeta_ + QStringLiteral("/systemd/user"); }
QString TTareasSystemd::CarpetaDefiniciones() const { return carpeta_ + QStringLiteral("/TolvarPDV/tareas"); }

// --user addresses the session's own manager, so no administrator rights are needed. The command
// goes through ejecutor_, which the constructor lets the caller replace.
os::TSalidaComando TTareasSystemd::Systemctl(const QStringList& argumentos)
{
  return ejecutor_(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + argumentos);
}

// Asks for a property without changing anything; exit code 0 means the manager answers. Otherwise
// reason, which may be null, gets the error text or, if that is blank, a message with the code.
bool TTareasSystemd::Available(QString* reason)
{
  const os::TSalidaComando r = Systemctl({QStringLiteral("show"), QStringLiteral("--property=Version")});
  if (r.codigo == 0)
    return true;
  if (reason) {
    *reason = r.error.trimmed();
    if (reason->isEmpty())
      *reason = QStringLiteral("El administrador de servicios del usuario no responde (código %1).").arg(r.codigo);
  }
  return false;
}

namespace {

std::optional<QJsonObject> LeeJson(const QString& ruta)
{
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  if (!doc.isObject())
    return std::nullopt;
  return doc.object();
}

} // namespace

// Names come from inside the files, since the file name is only the reduced form. Files that give
// no JSON object or no name are passed over.
QStringList TTareasSystemd::List()
{
  QStringList nombres;
  const QDir dir(CarpetaDefiniciones());
  for (const QString& f : dir.entryList({QStringLiteral("*.json")}, QDir::Files))
    if (auto o = LeeJson(dir.filePath(f)))
      if (const QString n = o->value(QStringLiteral("Name")).toString(); !n.isEmpty())
        nombres << n;
  nombres.sort(Qt::CaseInsensitive);
  return nombres;
}

std::optional<TTaskDefinitionData> TTareasSystemd::Read(const QString& name)
{
  const auto o = LeeJson(CarpetaDefiniciones() + QLatin1Char('/') + NombreUnidad(name) + QStringLiteral(".json"));
  // Two names can reduce to the same file: asking for "corte_z" finds the file of "Corte Z", and
  // this comparison turns it down.
  if (!o || o->value(QStringLiteral("Name")).toString().compare(name, Qt::CaseInsensitive) != 0)
    return std::nullopt;
  return TaskSchedApi::FromJson(o->value(QStringLiteral("Definition")).toObject());
}

// Nothing on disk changes until the definition is accepted, the manager answers and the unit name
// is found free or already this task's. Then the old contents are kept, the three files written,
// and systemd told to reload and to enable or disable the timer. A failure from the first write on
// goes through deshaz.
bool TTareasSystemd::Register(const QString& name, const TTaskDefinitionData& definition, const QString& user,
                              const QString& password, int logonType, TTaskError& error)
{
  Q_UNUSED(password);   // the session's user runs the task: no password is needed or kept
  TUnidades u;
  if (!UnidadesDeTarea(name, definition, user, logonType, usuarioSesion_, u, error))
    return false;
  QString motivo;
  if (!Available(&motivo))
    return Falla(error, TaskSchedApi::SCHED_E_SERVICE_NOT_RUNNING, motivo);

  const QString unidad = NombreUnidad(name);
  const QString rutaTimer = CarpetaUnidades() + QLatin1Char('/') + unidad + QStringLiteral(".timer");
  const QString rutaService = CarpetaUnidades() + QLatin1Char('/') + unidad + QStringLiteral(".service");
  const QString rutaJson = CarpetaDefiniciones() + QLatin1Char('/') + unidad + QStringLiteral(".json");

  const auto previo = LeeJson(rutaJson);
  // The same name in other capitals replaces the task; a different one that shares the unit name
  // is refused.
  if (previo && previo->value(QStringLiteral("Name")).toString().compare(name, Qt::CaseInsensitive) != 0)
    return Falla(error, TaskSchedApi::E_ACCESSDENIED,
                 QStringLiteral("La tarea \"%1\" usa ya la unidad %2.").arg(previo->value(QStringLiteral("Name")).toString(), unidad));
  if (!QFile::exists(rutaJson) && (QFile::exists(rutaTimer) || QFile::exists(rutaService)))
    return Falla(error, TaskSchedApi::E_ACCESSDENIED,
                 QStringLiteral("Ya existe la unidad %1 del usuario, que no es de este programa; no se reemplaza.").arg(unidad));

  // What was there, to put back when any step fails.
  struct TArchivo {
    QString ruta;
    QByteArray nuevo;
    bool existia = false;
    QByteArray antes;
  };
  const QJsonObject json{{QStringLiteral("Name"), name}, {QStringLiteral("Definition"), TaskSchedApi::ToJson(definition)}};
  QList<TArchivo> archivos{{rutaService, u.Service.toUtf8(), false, {}}, {rutaTimer, u.Timer.toUtf8(), false, {}},
                           {rutaJson, QJsonDocument(json).toJson(), false, {}}};
  for (TArchivo& a : archivos) {
    QFile f(a.ruta);
    if ((a.existia = f.exists()) && f.open(QIODevice::ReadOnly))
      a.antes = f.readAll();
  }
  // Rewrites the files that existed and removes the new ones, then has systemd reread them. Its
  // own results are not looked at, since the caller is already reporting the first error.
  auto deshaz = [&] {
    for (const TArchivo& a : archivos) {
      if (a.existia)
        os::EscribeArchivoCompleto(a.ruta, a.antes);
      else
        QFile::remove(a.ruta);
    }
    Systemctl({QStringLiteral("daemon-reload")});
  };
  for (const TArchivo& a : archivos) {
    QString e;
    if (!os::EscribeArchivoCompleto(a.ruta, a.nuevo, &e)) {
      deshaz();
      return Falla(error, TaskSchedApi::E_WRITE_FAULT, QStringLiteral("No se pudo escribir %1: %2").arg(a.ruta, e));
    }
  }
  // A disabled trigger still leaves the files in place, so the task can be listed and read while
  // its timer is stopped.
  const bool habilitado = definition.Triggers.isEmpty() || definition.Triggers[0].Enabled;
  // The reload must come first, or systemd would go on with the unit texts it had read before.
  // --now also starts or stops the timer at once instead of waiting for the next login.
  for (const QStringList& paso : {QStringList{QStringLiteral("daemon-reload")},
                                  QStringList{habilitado ? QStringLiteral("enable") : QStringLiteral("disable"),
                                              QStringLiteral("--now"), unidad + QStringLiteral(".timer")}}) {
    const os::TSalidaComando r = Systemctl(paso);
    if (r.codigo != 0) {
      deshaz();
      return Falla(error, TaskSchedApi::E_SERVICE_EXCEPTION,
                   QStringLiteral("systemctl --user %1: %2").arg(paso.join(QLatin1Char(' ')),
                                                                r.error.trimmed().isEmpty() ? QStringLiteral("código %1").arg(r.codigo) : r.error.trimmed()));
    }
  }
  return true;
}

bool TTareasSystemd::Delete(const QString& name, TTaskError& error)
{
  const QString unidad = NombreUnidad(name);
  const QString rutaJson = CarpetaDefiniciones() + QLatin1Char('/') + unidad + QStringLiteral(".json");
  if (!Read(name))
    return Falla(error, 0x80070002, QStringLiteral("La tarea \"%1\" no existe.").arg(name));
  // The timer is stopped and unlinked while its files still exist. If that fails nothing is
  // removed, so the deletion can be tried again.
  const os::TSalidaComando r = Systemctl({QStringLiteral("disable"), QStringLiteral("--now"), unidad + QStringLiteral(".timer")});
  if (r.codigo != 0)
    return Falla(error, TaskSchedApi::E_SERVICE_EXCEPTION,
                 QStringLiteral("systemctl --user disable --now %1.timer: %2").arg(unidad, r.error.trimmed()));
  QFile::remove(CarpetaUnidades() + QLatin1Char('/') + unidad + QStringLiteral(".timer"));
  QFile::remove(CarpetaUnidades() + QLatin1Char('/') + unidad + QStringLiteral(".service"));
  // The definition goes last: while it exists, the units count as this program's.
  QFile::remove(rutaJson);
  Systemctl({QStringLiteral("daemon-reload")});
  return true;
}

} // namespace TareaSystemd
