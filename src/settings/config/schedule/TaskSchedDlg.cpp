/*
 * Three-step wizard that creates or edits one scheduled backup task, plus the entry point that
 * opens it from the settings window. btbNewClick makes sure the scheduler answers, finds the task
 * by its fixed name or makes a new one, runs the dialog on it and registers the result. Execute
 * loads the task into the widgets, shows the dialog and, on acceptance, has WriteBack turn the
 * widgets into task, action and trigger values. LoadTrigger and WriteBack are mirror images, so a
 * change to a mask, unit or trigger kind in one needs its counterpart in the other. The step pages
 * share one start date and time, and one AdvSet for expiry, repetition and limits.
 */
#include "settings/config/schedule/TaskSchedDlg.h"

#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/os/TareasUsuario.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GrupoOpciones.h"
#include "settings/config/schedule/CheckBoxes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace TaskSchedDlg {

using namespace WinTask;
using AdvancedScheduleDlg::TAdvancedSettings;

// The name is also the key: btbNewClick looks the task up by it. Changing it would leave tasks
// already registered unfound, and a second one would be created beside them.
QString NombreTarea() { return QStringLiteral("TolvarPdv Backup"); }

// Given to new tasks as a starting text; a task that already exists keeps its own description,
// which the user can edit in leDesc.
QString DescripcionTarea()
{
  return QStringLiteral("Esta tarea crea respaldos de la base de datos del sistema Tolvar Punto de Venta.");
}

// WriteBack stores this text in the trigger and LoadTrigger recognises a wake-up trigger by
// comparing with it, ignoring case. Rewording the query would make wake-up tasks saved earlier
// load as unsupported.
QString ConsultaDespertar()
{
  return QStringLiteral("<QueryList><Query Id=\"0\" Path=\"System\"><Select Path=\"System\">"
                        "*[System[Provider[@Name='Microsoft-Windows-Power-Troubleshooter'] and EventID=1]]"
                        "</Select></Query></QueryList>");
}

// The name is appended with no separator in between, so this relies on programFolder() ending in
// one.
QString ProgramaRespaldo() { return os::programFolder() + QStringLiteral("TolvarBackup"); }

namespace {

// These values are the button ids of rgCycle, so their order must be that of the labels given to
// the group in the constructor.
enum { cDiario, cSemanal, cMensual, cUnaVez, cSesion, cDespertar };

QLabel* Etiqueta(const QString& texto, QWidget* padre, const QString& nombre = {})
{
  auto* l = new QLabel(texto, padre);
  if (!nombre.isEmpty())
    l->setObjectName(nombre);
  return l;
}

// Returns the pointer it was given, with its own type, so a widget can be created, named and
// assigned in one expression. The names matter at run time too: UpdateUserControls finds the
// password label by its name.
template <typename W> W* Nombrado(W* w, const QString& nombre)
{
  w->setObjectName(nombre);
  return w;
}

QPushButton* BotonAvanzado(QWidget* padre, const QString& nombre)
{
  return Nombrado(new QPushButton(QStringLiteral("Ajustes avanzados ..."), padre), nombre);
}

// A delay in the largest unit that fits: 0 hours, 1 minutes, 2 seconds; and its value.
std::pair<int, int> UnidadRetraso(int64_t s)
{
  // Whole hours stay hours, and so does anything from 12 hours up, because the minutes box ends at
  // 719 and 43200 s would be 720 minutes. Thus 7200 gives {0, 2}, while 5400 is no whole hour and
  // goes on to the minutes as {1, 90}. Zero gives {0, 0}.
  if (s % 3600 == 0 || s >= 43200)
    return {0, int(s / 3600)};
  // Whole minutes, and anything from half an hour up, are shown in minutes: 90 s is neither and
  // stays {2, 90}, 120 s becomes {1, 2}.
  if (s % 60 == 0 || s >= 1800)
    return {1, int(s / 60)};
  return {2, int(s)};
}

// Limits and step of the number box for a unit, with the tables indexed 0 hours, 1 minutes, 2
// seconds. With inicial the box also takes that unit's starting value, which is meant for a unit
// picked by the user; a loaded delay passes false and sets its own value.
void RangoRetraso(QSpinBox* ud, int unidad, bool inicial)
{
  static const int minimos[] = {1, 1, 0};
  static const int maximos[] = {24, 719, 599};
  static const int valores[] = {1, 1, 30};
  static const int pasos[] = {1, 10, 10};
  ud->setRange(minimos[unidad], maximos[unidad]);
  ud->setSingleStep(pasos[unidad]);
  if (inicial)
    ud->setValue(valores[unidad]);
}

// Shows a delay in seconds. The range has to be set before the value, since a spin box clamps to
// the range it has at that moment. A delay of 0 leaves the box unticked, with the number raised to
// the minimum of 1 hour and without effect, as LeeRetraso returns 0 for an unticked box.
void MuestraRetraso(QCheckBox* cb, QSpinBox* ud, QComboBox* unidad, int64_t s)
{
  const auto [u, v] = UnidadRetraso(s);
  unidad->setCurrentIndex(u);
  RangoRetraso(ud, u, false);
  ud->setValue(v);
  cb->setChecked(s != 0);
}

// Inverse of MuestraRetraso, in seconds: 90 with the minutes unit gives 5400. The index is bounded
// because a combo box without a selection reports -1, which would read before the table.
int64_t LeeRetraso(QCheckBox* cb, QSpinBox* ud, QComboBox* unidad)
{
  static const int factores[] = {3600, 60, 1};
  return cb->isChecked() ? int64_t(ud->value()) * factores[qBound(0, unidad->currentIndex(), 2)] : 0;
}

// Drops seconds and milliseconds, so 14:05:37 becomes 14:05:00, in step with the HH:mm the time
// boxes show.
QDateTime AlMinuto(const QDateTime& dt)
{
  return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

} // namespace

// Builds and wires the widgets but loads no task; Execute does that. pcMain holds the program page
// and the schedule page, and the schedule page holds rgCycle beside pcSteps, whose six pages are
// the five schedule forms and the user page. Widgets are owned by their Qt parents, so the member
// pointers need no deletion.
TTaskScheduleDialog::TTaskScheduleDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TaskScheduleDialog"));
  setWindowTitle(QStringLiteral("Asistente del Programador de Tareas"));
  // A replaceable hook: Avanzadas calls whatever function is stored here, so another one can take
  // the place of the standard dialog.
  AbreAvanzadas = AdvancedScheduleDlg::EjecutaOpcionesAvanzadas;
  auto* v = new QVBoxLayout(this);

  auto* cab = new QFormLayout;
  edJobName = Nombrado(new QLineEdit(this), QStringLiteral("edJobName"));
  edJobName->setReadOnly(true);
  cab->addRow(QStringLiteral("Nombre de la tarea programada:"), edJobName);
  v->addLayout(cab);

  pcMain = Nombrado(new QStackedWidget(this), QStringLiteral("pcMain"));
  v->addWidget(pcMain, 1);

  // --- Program page
  tsProgram = Nombrado(new QWidget(pcMain), QStringLiteral("tsProgram"));
  {
    auto* g = new QGridLayout(tsProgram);
    edProg = Nombrado(new QLineEdit(tsProgram), QStringLiteral("edProg"));
    btnProg = Nombrado(new QPushButton(QStringLiteral("..."), tsProgram), QStringLiteral("btnProg"));
    edWorkDir = Nombrado(new QLineEdit(tsProgram), QStringLiteral("edWorkDir"));
    btWorkDir = Nombrado(new QPushButton(QStringLiteral("..."), tsProgram), QStringLiteral("btWorkDir"));
    edOptions = Nombrado(new QLineEdit(tsProgram), QStringLiteral("edOptions"));
    edOptions->setReadOnly(true);
    g->addWidget(Etiqueta(QStringLiteral("Programa a iniciar:"), tsProgram), 0, 0);
    g->addWidget(edProg, 0, 1);
    g->addWidget(btnProg, 0, 2);
    g->addWidget(Etiqueta(QStringLiteral("Iniciar en (opcional):"), tsProgram), 1, 0);
    g->addWidget(edWorkDir, 1, 1);
    g->addWidget(btWorkDir, 1, 2);
    g->addWidget(Etiqueta(QStringLiteral("Parámetros de línea de comando:"), tsProgram), 2, 0);
    g->addWidget(edOptions, 2, 1, 1, 2);
    // The button ids serve directly as the task's priority: Execute checks the button whose id is
    // task.Priority() and WriteBack stores the checked id. Reordering the labels would change what
    // saved numbers mean.
    QGroupBox* prioridad = ui::CreaGrupoOpciones(
        tsProgram,
        ui::TGrupoOpciones(QStringLiteral("rgPriority"), QStringLiteral("Prioridad del proceso"),
                           {QStringLiteral("Idle"), QStringLiteral("Muy bajo"), QStringLiteral("Bajo"),
                            QStringLiteral("Normal"), QStringLiteral("Alto"), QStringLiteral("Muy alto"),
                            QStringLiteral("Tiempo crítico")},
                           4),
        rgPriority);
    g->addWidget(prioridad, 3, 0, 1, 3);
    g->setRowStretch(4, 1);
  }
  pcMain->addWidget(tsProgram);

  // --- Schedule page
  tsSchedule = Nombrado(new QWidget(pcMain), QStringLiteral("tsSchedule"));
  auto* hs = new QHBoxLayout(tsSchedule);
  {
    auto* izq = new QVBoxLayout;
    QGroupBox* ciclo = ui::CreaGrupoOpciones(
        tsSchedule,
        ui::TGrupoOpciones(QStringLiteral("rgCycle"), QStringLiteral("Realice esta tarea:"),
                           {QStringLiteral("Diario"), QStringLiteral("Semanal"), QStringLiteral("Mensual"),
                            QStringLiteral("Solo una vez"), QStringLiteral("Al iniciar sesión"),
                            QStringLiteral("Al despertar la computadora")}),
        rgCycle);
    izq->addWidget(ciclo);
    cbEnabled = Nombrado(new QCheckBox(QStringLiteral("Disparador habilitado"), tsSchedule), QStringLiteral("cbEnabled"));
    izq->addWidget(cbEnabled);
    izq->addStretch();
    hs->addLayout(izq);
  }
  pcSteps = Nombrado(new QStackedWidget(tsSchedule), QStringLiteral("pcSteps"));
  hs->addWidget(pcSteps, 1);
  pcMain->addWidget(tsSchedule);

  // Adds the start row to a step page. The two pointers come in by reference, so the call assigns
  // the page's own members, which are later gathered in fechas_ and horas_.
  auto fechaHora = [this](QWidget* pagina, QGridLayout* g, int fila, QDateEdit*& dp, QTimeEdit*& tp,
                          const QString& nDp, const QString& nTp) {
    dp = Nombrado(new QDateEdit(pagina), nDp);
    dp->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dp->setCalendarPopup(true);
    tp = Nombrado(new QTimeEdit(pagina), nTp);
    tp->setDisplayFormat(QStringLiteral("HH:mm"));
    g->addWidget(Etiqueta(QStringLiteral("Inicio:"), pagina), fila, 0);
    g->addWidget(dp, fila, 1);
    g->addWidget(tp, fila, 2);
  };

  // Daily
  tsDaily = Nombrado(new QWidget(pcSteps), QStringLiteral("tsDaily"));
  {
    auto* g = new QGridLayout(tsDaily);
    g->addWidget(Etiqueta(QStringLiteral("Configuración para el horario diario:"), tsDaily), 0, 0, 1, 4);
    fechaHora(tsDaily, g, 1, dpStartDaily, tpStartDaily, QStringLiteral("dpStartDaily"), QStringLiteral("tpStartDaily"));
    rbEveryDay = Nombrado(new QRadioButton(QStringLiteral("Todos los días"), tsDaily), QStringLiteral("rbEveryDay"));
    rbSkipDays = Nombrado(new QRadioButton(QStringLiteral("Cada"), tsDaily), QStringLiteral("rbSkipDays"));
    udDays = Nombrado(new QSpinBox(tsDaily), QStringLiteral("udDays"));
    // Starts at 2 because an interval of one day is what rbEveryDay stands for; LoadTrigger and
    // WriteBack make the same split.
    udDays->setRange(2, 99);
    laDays = Etiqueta(QStringLiteral("días"), tsDaily, QStringLiteral("laDays"));
    g->addWidget(rbEveryDay, 2, 0, 1, 3);
    g->addWidget(rbSkipDays, 3, 0);
    g->addWidget(udDays, 3, 1);
    g->addWidget(laDays, 3, 2);
    btAdvDaily = BotonAvanzado(tsDaily, QStringLiteral("btAdvDaily"));
    g->addWidget(btAdvDaily, 5, 0, 1, 2);
    g->setRowStretch(4, 1);
    // Connected to both radio buttons, so the number follows the choice whichever button reports
    // its change first.
    auto cada = [this] {
      const bool on = rbSkipDays->isChecked();
      udDays->setEnabled(on);
      laDays->setEnabled(on);
    };
    connect(rbEveryDay, &QRadioButton::toggled, this, cada);
    connect(rbSkipDays, &QRadioButton::toggled, this, cada);
  }
  pcSteps->addWidget(tsDaily);

  // Weekly
  tsWeekly = Nombrado(new QWidget(pcSteps), QStringLiteral("tsWeekly"));
  {
    auto* g = new QGridLayout(tsWeekly);
    g->addWidget(Etiqueta(QStringLiteral("Configuración para el horario semanal:"), tsWeekly), 0, 0, 1, 4);
    fechaHora(tsWeekly, g, 1, dpStartWeekly, tpStartWeekly, QStringLiteral("dpStartWeekly"), QStringLiteral("tpStartWeekly"));
    udWeeks = Nombrado(new QSpinBox(tsWeekly), QStringLiteral("udWeeks"));
    udWeeks->setRange(1, 24);
    g->addWidget(Etiqueta(QStringLiteral("Cada"), tsWeekly), 2, 0);
    g->addWidget(udWeeks, 2, 1);
    g->addWidget(Etiqueta(QStringLiteral("Semana(s)"), tsWeekly), 2, 2);
    g->addWidget(Etiqueta(QStringLiteral("Los siguientes días de la semana"), tsWeekly), 3, 0, 1, 4);
    static const char* nombres[] = {"cbMonday", "cbTuesday", "cbWednesday", "cbThursday", "cbFriday", "cbSaturday", "cbSunday"};
    const QStringList textos{QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                             QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                             QStringLiteral("Domingo")};
    for (int i = 0; i < 7; ++i) {
      cbDays[i] = Nombrado(new QCheckBox(textos[i], tsWeekly), QString::fromLatin1(nombres[i]));
      g->addWidget(cbDays[i], 4 + i / 4, i % 4);
      // The visibility test keeps this rule out of loading. Defaults leaves Monday alone ticked;
      // for a Wednesday-only trigger LoadTrigger first clears Monday, and without the test Monday
      // would come straight back and the task would end up with both days.
      connect(cbDays[i], &QCheckBox::toggled, this, [this](bool on) {
        if (on || !isVisible())
          return;
        for (QCheckBox* c : cbDays)
          if (c->isChecked())
            return;
        cbDays[0]->setChecked(true);   // never a week without days: Monday again
      });
    }
    btExtWeek = BotonAvanzado(tsWeekly, QStringLiteral("btExtWeek"));
    g->setRowStretch(6, 1);
    g->addWidget(btExtWeek, 7, 0, 1, 2);
  }
  pcSteps->addWidget(tsWeekly);

  // Monthly
  tsMonthly = Nombrado(new QWidget(pcSteps), QStringLiteral("tsMonthly"));
  {
    auto* g = new QGridLayout(tsMonthly);
    g->addWidget(Etiqueta(QStringLiteral("Configuración para el horario mensual:"), tsMonthly), 0, 0, 1, 6);
    fechaHora(tsMonthly, g, 1, dpStartMonthly, tpStartMonthly, QStringLiteral("dpStartMonthly"), QStringLiteral("tpStartMonthly"));
    rbDayOfMonth = Nombrado(new QRadioButton(QStringLiteral("Dias:"), tsMonthly), QStringLiteral("rbDayOfMonth"));
    ccMonthDays = Nombrado(new CheckBoxes::TCheckComboBox(tsMonthly), QStringLiteral("ccMonthDays"));
    // Positions become bits of the selection mask: day d is bit d-1, so day 31 is bit 30, and
    // "Last" added after them takes bit 31. LoadTrigger and WriteBack depend on this order.
    for (int d = 1; d <= 31; ++d)
      ccMonthDays->AddChecked(QString::number(d), false);
    ccMonthDays->AddChecked(QStringLiteral("Last"), false);
    rbSpecialday = Nombrado(new QRadioButton(QStringLiteral("En:"), tsMonthly), QStringLiteral("rbSpecialday"));
    ccMonthStart = Nombrado(new CheckBoxes::TCheckComboBox(tsMonthly), QStringLiteral("ccMonthStart"));
    // Bits 0 to 5 in this order. The trigger's week mask has five bits, with 16 for the last week,
    // so "Quinto" (16) and "Último" (32) need translating on load and save.
    for (const char* s : {"Primero | 1er", "Segundo | 2o", "Tercero | 3er", "Cuarto | 4o", "Quinto | 5o", "Último"})
      ccMonthStart->AddChecked(QString::fromUtf8(s), false);
    ccWeekdays = Nombrado(new CheckBoxes::TCheckComboBox(tsMonthly), QStringLiteral("ccWeekdays"));
    // Monday is bit 0 and Sunday bit 6, whereas the trigger's mask has Sunday at bit 0; both
    // directions rotate the mask by one.
    for (const char* s : {"Lunes | Lun", "Martes | Mar", "Miércoles | Mié", "Jueves | Jue", "Viernes | Vie",
                          "Sábado | Sáb", "Domingo | Dom"})
      ccWeekdays->AddChecked(QString::fromUtf8(s), false);
    g->addWidget(rbDayOfMonth, 2, 0);
    g->addWidget(ccMonthDays, 2, 1, 1, 3);
    g->addWidget(rbSpecialday, 3, 0);
    g->addWidget(ccMonthStart, 3, 1);
    g->addWidget(ccWeekdays, 3, 2, 1, 2);
    g->addWidget(Etiqueta(QStringLiteral("de los siguientes meses:"), tsMonthly), 4, 0, 1, 6);
    static const char* nombres[] = {"cbJan", "cbFeb", "cbMar", "cbApr", "cbMay", "cbJun",
                                    "cbJul", "cbAug", "cbSep", "cbOct", "cbNov", "cbDec"};
    static const char* textos[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    for (int i = 0; i < 12; ++i) {
      cbMonths[i] = Nombrado(new QCheckBox(QString::fromLatin1(textos[i]), tsMonthly), QString::fromLatin1(nombres[i]));
      g->addWidget(cbMonths[i], 5 + i / 6, i % 6);
      // As with the weekdays, skipped while the dialog is hidden so that loading a month mask box
      // by box is not disturbed.
      connect(cbMonths[i], &QCheckBox::toggled, this, [this](bool on) {
        if (on || !isVisible())
          return;
        for (QCheckBox* c : cbMonths)
          if (c->isChecked())
            return;
        cbMonths[0]->setChecked(true);   // never a year without months: January again
      });
    }
    btExtMon = BotonAvanzado(tsMonthly, QStringLiteral("btExtMon"));
    g->setRowStretch(7, 1);
    g->addWidget(btExtMon, 8, 0, 1, 3);
    // Days of the month and weeks with weekdays exclude each other, as they are saved as two
    // different trigger types. rbDayOfMonth decides between ttMonthly and ttMonthlyDow in
    // WriteBack.
    auto modo = [this] {
      const bool dias = rbDayOfMonth->isChecked();
      ccMonthDays->setEnabled(dias);
      ccMonthStart->setEnabled(!dias);
      ccWeekdays->setEnabled(!dias);
    };
    connect(rbDayOfMonth, &QRadioButton::toggled, this, modo);
    connect(rbSpecialday, &QRadioButton::toggled, this, modo);
  }
  pcSteps->addWidget(tsMonthly);

  const QStringList unidadesMay{QStringLiteral("Hora(s)"), QStringLiteral("Minuto(s)"), QStringLiteral("Segundo(s)")};
  const QStringList unidadesMin{QStringLiteral("hora(s)"), QStringLiteral("minuto(s)"), QStringLiteral("segundo(s)")};

  // One time
  tsOneTime = Nombrado(new QWidget(pcSteps), QStringLiteral("tsOneTime"));
  {
    auto* g = new QGridLayout(tsOneTime);
    g->addWidget(Etiqueta(QStringLiteral("Configuración del disparador de una sola vez:"), tsOneTime), 0, 0, 1, 4);
    fechaHora(tsOneTime, g, 1, dpStartOneTime, tpStartOneTime, QStringLiteral("dpStartOneTime"), QStringLiteral("tpStartOneTime"));
    cbRandom = Nombrado(new QCheckBox(QStringLiteral("Retrasar la tarea hasta (aleatorio):"), tsOneTime), QStringLiteral("cbRandom"));
    udRandom = Nombrado(new QSpinBox(tsOneTime), QStringLiteral("udRandom"));
    cbRndUnit = Nombrado(new QComboBox(tsOneTime), QStringLiteral("cbRndUnit"));
    cbRndUnit->addItems(unidadesMay);
    g->addWidget(cbRandom, 2, 0);
    g->addWidget(udRandom, 2, 1);
    g->addWidget(cbRndUnit, 2, 2);
    btAdvOneTime = BotonAvanzado(tsOneTime, QStringLiteral("btAdvOneTime"));
    g->setRowStretch(3, 1);
    g->addWidget(btAdvOneTime, 4, 0, 1, 2);
    // activated is emitted for a choice made by the user and not for setCurrentIndex, so
    // MuestraRetraso can show a loaded delay without it being reset to the unit's starting value.
    connect(cbRndUnit, &QComboBox::activated, this, [this](int u) { RangoRetraso(udRandom, u, true); });
  }
  pcSteps->addWidget(tsOneTime);

  // Log-on and wake-up
  tsEvent = Nombrado(new QWidget(pcSteps), QStringLiteral("tsEvent"));
  {
    auto* g = new QGridLayout(tsEvent);
    laEvent = Etiqueta(QString(), tsEvent, QStringLiteral("laEvent"));
    laUser = Etiqueta(QString(), tsEvent, QStringLiteral("laUser"));
    g->addWidget(laEvent, 0, 0, 1, 2);
    g->addWidget(laUser, 0, 2, 1, 2);
    cbActivate = Nombrado(new QCheckBox(QStringLiteral("Activar:"), tsEvent), QStringLiteral("cbActivate"));
    dpEventTime = Nombrado(new QDateEdit(tsEvent), QStringLiteral("dpEventTime"));
    dpEventTime->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dpEventTime->setCalendarPopup(true);
    tpEventTime = Nombrado(new QTimeEdit(tsEvent), QStringLiteral("tpEventTime"));
    tpEventTime->setDisplayFormat(QStringLiteral("HH:mm"));
    g->addWidget(cbActivate, 1, 0);
    g->addWidget(dpEventTime, 1, 1);
    g->addWidget(tpEventTime, 1, 2);
    cbDelay = Nombrado(new QCheckBox(QStringLiteral("Retrasar tarea para:"), tsEvent), QStringLiteral("cbDelay"));
    udDelay = Nombrado(new QSpinBox(tsEvent), QStringLiteral("udDelay"));
    cbDelUnit = Nombrado(new QComboBox(tsEvent), QStringLiteral("cbDelUnit"));
    cbDelUnit->addItems(unidadesMin);
    g->addWidget(cbDelay, 2, 0);
    g->addWidget(udDelay, 2, 1);
    g->addWidget(cbDelUnit, 2, 2);
    btEvAdv = BotonAvanzado(tsEvent, QStringLiteral("btEvAdv"));
    g->setRowStretch(3, 1);
    g->addWidget(btEvAdv, 4, 0, 1, 2);
    auto activa = [this](bool on) {
      dpEventTime->setEnabled(on);
      tpEventTime->setEnabled(on);
    };
    connect(cbActivate, &QCheckBox::toggled, this, activa);
    // A check box that starts unticked emits nothing, so the disabled state is set by hand here.
    activa(false);
    connect(cbDelUnit, &QComboBox::activated, this, [this](int u) { RangoRetraso(udDelay, u, true); });
  }
  pcSteps->addWidget(tsEvent);

  // User
  tsUser = Nombrado(new QWidget(pcSteps), QStringLiteral("tsUser"));
  {
    auto* g = new QGridLayout(tsUser);
    leDesc = Nombrado(new QLineEdit(tsUser), QStringLiteral("leDesc"));
    g->addWidget(Etiqueta(QStringLiteral("Descripción:"), tsUser), 0, 0);
    g->addWidget(leDesc, 0, 1);
    auto* grupo = new QGroupBox(QStringLiteral("Inicie esta tarea:"), tsUser);
    auto* gg = new QGridLayout(grupo);
    rbLoggedUser = Nombrado(new QRadioButton(QStringLiteral("Como el usuario actual"), grupo), QStringLiteral("rbLoggedUser"));
    rbAnyUser = Nombrado(new QRadioButton(QStringLiteral("Con el siguiente usuario"), grupo), QStringLiteral("rbAnyUser"));
    edUser = Nombrado(new QLineEdit(grupo), QStringLiteral("edUser"));
    edPwd = Nombrado(new QLineEdit(grupo), QStringLiteral("edPwd"));
    edPwd->setEchoMode(QLineEdit::Password);
    gg->addWidget(rbLoggedUser, 0, 0, 1, 2);
    gg->addWidget(rbAnyUser, 1, 0, 1, 2);
    gg->addWidget(Etiqueta(QStringLiteral("Nombre de usuario:"), grupo), 2, 0);
    gg->addWidget(edUser, 2, 1);
    gg->addWidget(Etiqueta(QStringLiteral("Contraseña:"), grupo, QStringLiteral("laPwd")), 3, 0);
    gg->addWidget(edPwd, 3, 1);
    g->addWidget(grupo, 1, 0, 1, 2);
    g->setRowStretch(2, 1);
    // The two radio buttons are exclusive within their group, so watching one covers a change of
    // either.
    connect(rbLoggedUser, &QRadioButton::toggled, this, [this] { UpdateUserControls(); });
  }
  pcSteps->addWidget(tsUser);

  // Buttons
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  btnBack = Nombrado(new QPushButton(QStringLiteral("Back"), this), QStringLiteral("btnBack"));
  btnNext = Nombrado(new QPushButton(QStringLiteral("Next"), this), QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = Nombrado(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("btnCancel"));
  botones->addWidget(btnBack);
  botones->addWidget(btnNext);
  botones->addWidget(btnCancel);
  v->addLayout(botones);
  connect(btnNext, &QPushButton::clicked, this, &TTaskScheduleDialog::NextClick);
  connect(btnBack, &QPushButton::clicked, this, &TTaskScheduleDialog::BackClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // idClicked reports clicks and not setChecked, so loading a task moves no page. Choosing another
  // cycle while the user page is open returns to the schedule form, and the button goes back from
  // "Done" to "Next".
  connect(rgCycle, &QButtonGroup::idClicked, this, [this] {
    if (pcMain->currentWidget() == tsSchedule) {
      ShowStepOfCycle();
      btnNext->setText(QStringLiteral("Next"));
    }
  });

  // One date and one time on every step page.
  QDateEdit* fs[] = {dpStartDaily, dpStartWeekly, dpStartMonthly, dpStartOneTime, dpEventTime};
  QTimeEdit* hs2[] = {tpStartDaily, tpStartWeekly, tpStartMonthly, tpStartOneTime, tpEventTime};
  // Pairs the boxes by position and links each to the shared setters, so a change on one page
  // reaches the other four. A new step page with a start must be added to both lists, to the count
  // and to the member arrays.
  for (int i = 0; i < 5; ++i) {
    fechas_[i] = fs[i];
    horas_[i] = hs2[i];
    connect(fs[i], &QDateEdit::dateChanged, this, [this](const QDate& d) { SetAllDates(d); });
    connect(hs2[i], &QTimeEdit::timeChanged, this, [this](const QTime& t) { SetAllTimes(t); });
  }
  for (QPushButton* b : {btAdvDaily, btExtWeek, btExtMon, btAdvOneTime, btEvAdv})
    connect(b, &QPushButton::clicked, this, &TTaskScheduleDialog::Avanzadas);

  connect(btnProg, &QPushButton::clicked, this, [this] {
    QString carpeta = QFileInfo(edProg->text()).absolutePath();
    // An empty path, or one whose folder is gone, would open the dialog in an unrelated place, so
    // it starts at the root instead.
    if (edProg->text().isEmpty() || !QDir(carpeta).exists())
      carpeta = QDir::rootPath();
    QFileDialog dlg(this, QStringLiteral("Select program to be started"), carpeta,
                    QStringLiteral("Programs (*.exe);;all (*)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("exe"));
    // Programs need not carry the .exe suffix here, so the dialog opens with all files listed.
    dlg.selectNameFilter(QStringLiteral("all (*)"));
    if (ui::ExecModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      edProg->setText(QDir::toNativeSeparators(dlg.selectedFiles().first()));
  });
  connect(btWorkDir, &QPushButton::clicked, this, [this] {
    QFileDialog dlg(this, QString(), edWorkDir->text().isEmpty() ? os::programFolder() : edWorkDir->text());
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (ui::ExecModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      edWorkDir->setText(dlg.selectedFiles().first());
  });
  resize(640, 420);
}

// Puts one date in the five boxes. Each setDate emits dateChanged, which leads back here; the flag
// makes those nested calls return at once instead of starting the round again for every box.
void TTaskScheduleDialog::SetAllDates(const QDate& d)
{
  if (sincronizando_)
    return;
  sincronizando_ = true;
  for (QDateEdit* f : fechas_)
    f->setDate(d);
  sincronizando_ = false;
}

// Same scheme as SetAllDates, and with the same flag.
void TTaskScheduleDialog::SetAllTimes(const QTime& t)
{
  if (sincronizando_)
    return;
  sincronizando_ = true;
  for (QTimeEdit* h : horas_)
    h->setTime(t);
  sincronizando_ = false;
}

// The pages hold equal values, so the daily one speaks for all. Seconds are cut because Defaults
// puts the current time in with its seconds, which the HH:mm format hides but the box keeps.
QDateTime TTaskScheduleDialog::StartOfSteps() const
{
  const QTime t = tpStartDaily->time();
  return QDateTime(dpStartDaily->date(), QTime(t.hour(), t.minute()));
}

// All five "Ajustes avanzados" buttons come here and work on the same AdvSet, so these settings
// survive a change of cycle. An empty hook makes the button do nothing.
void TTaskScheduleDialog::Avanzadas()
{
  if (AbreAvanzadas)
    AbreAvanzadas(AdvSet);
}

// For the current user the name is replaced by the session's and locked, and the password row is
// hidden. Since it overwrites edUser, a user name from the task has to be put in after this call,
// as Execute does.
void TTaskScheduleDialog::UpdateUserControls()
{
  const bool actual = rbLoggedUser->isChecked();
  if (actual)
    edUser->setText(os::NombreUsuarioSesion());
  edUser->setEnabled(!actual);
  edPwd->setVisible(!actual);
  if (QWidget* l = tsUser->findChild<QWidget*>(QStringLiteral("laPwd")))
    l->setVisible(!actual);
}

// The default also covers -1, which the group returns when no button is checked, so there is a
// page to show in any case.
QWidget* TTaskScheduleDialog::StepOfCycle() const
{
  switch (rgCycle->checkedId()) {
  case cSemanal: return tsWeekly;
  case cMensual: return tsMonthly;
  case cUnaVez: return tsOneTime;
  case cSesion: case cDespertar: return tsEvent;
  default: return tsDaily;
  }
}

// Called on entering the schedule page, on a click on a cycle and on coming back from the user
// page, which keeps form and caption matched to rgCycle even when the cycle was set from code.
void TTaskScheduleDialog::ShowStepOfCycle()
{
  const int ciclo = rgCycle->checkedId();
  if (ciclo == cSesion)
    laEvent->setText(QStringLiteral("Al iniciar sesión:"));
  else if (ciclo == cDespertar)
    laEvent->setText(QStringLiteral("Al despertar la computadora:"));
  laUser->setVisible(ciclo == cSesion);
  pcSteps->setCurrentWidget(StepOfCycle());
}

// Moves one step per click: program page, form of the cycle, user page, then accept(). The current
// pages of pcMain and pcSteps are the whole state; there is no separate step counter.
void TTaskScheduleDialog::NextClick()
{
  if (pcMain->currentWidget() == tsProgram) {
    const QString prog = edProg->text().trimmed();
    if (prog.isEmpty()) {
      ui::MessageDlg(QStringLiteral("Ningún programa especificado!"), ui::mtError, ui::mbOK);
      return;
    }
    // The quotes a path may carry are taken off for the file tests alone; the field keeps the text
    // as typed.
    if (!QFileInfo(Dequote(prog)).isFile()) {
      ui::MessageDlg(QStringLiteral("Archivo no encontrado:\r\n") + prog, ui::mtError, ui::mbOK);
      return;
    }
    // A file the system cannot run would make a task that fails at every start, unseen.
    if (!QFileInfo(Dequote(prog)).isExecutable()) {
      ui::MessageDlg(QStringLiteral("El archivo no se puede ejecutar como programa:\r\n") + prog, ui::mtError, ui::mbOK);
      return;
    }
    pcMain->setCurrentWidget(tsSchedule);
    ShowStepOfCycle();
    btnBack->setEnabled(true);
    btnNext->setText(QStringLiteral("Next"));
    return;
  }
  // Whichever schedule form is showing, the next step is the user page, where the button turns
  // into "Done".
  if (pcSteps->currentWidget() != tsUser) {
    pcSteps->setCurrentWidget(tsUser);
    btnNext->setText(QStringLiteral("Done"));
    // The page is switched first because isVisible() is false for a widget on a hidden page, even
    // if the widget itself is meant to show.
    if (edPwd->isVisible())
      edPwd->setFocus();
    return;
  }
  accept();
}

// From the user page it returns to the cycle's form, and from a form to the program page, where
// there is nothing further back and the button is disabled.
void TTaskScheduleDialog::BackClick()
{
  if (pcMain->currentWidget() == tsSchedule && pcSteps->currentWidget() == tsUser) {
    ShowStepOfCycle();
  } else {
    pcMain->setCurrentWidget(tsProgram);
    btnBack->setEnabled(false);
  }
  btnNext->setText(QStringLiteral("Next"));
}

// accept() and reject() both end here, so this is the last gate before closing. Returning without
// calling QDialog::done keeps the dialog open, which is how a missing password holds the user on
// the page; cancelling skips the check.
void TTaskScheduleDialog::done(int r)
{
  // The SYSTEM account needs no password here, so it is let through with the field empty. The
  // comparison is exact, upper case included.
  if (r == QDialog::Accepted && pcSteps->currentWidget() == tsUser && rbAnyUser->isChecked()
      && edUser->text() != QStringLiteral("SYSTEM") && edPwd->text().isEmpty()) {
    ui::MessageDlg(QStringLiteral("Se requiere una contraseña!"), ui::mtError, ui::mbOK);
    edPwd->setFocus();
    return;
  }
  // Expanded after the password check, which compares with the short form. WriteBack runs once the
  // dialog has closed and therefore hands on the full name.
  if (edUser->text() == QStringLiteral("SYSTEM"))
    edUser->setText(QStringLiteral("NT AUTHORITY\\SYSTEM"));
  QDialog::done(r);
}

// Resets the dialog before a task is loaded. LoadTrigger sets just the widgets of its own trigger
// kind, so the other forms keep these values and are ready if the user changes the cycle.
void TTaskScheduleDialog::Defaults()
{
  // Date and time are taken from a single reading of the clock, so they belong together even
  // around midnight.
  const QDateTime ahora = QDateTime::currentDateTime();
  SetAllDates(ahora.date());
  SetAllTimes(ahora.time());
  cbEnabled->setChecked(true);
  rbEveryDay->setChecked(true);
  udDays->setValue(2);
  udWeeks->setValue(1);
  for (int i = 0; i < 7; ++i)
    cbDays[i]->setChecked(i == 0);
  rbDayOfMonth->setChecked(true);
  ccMonthStart->SetSelected(1);
  ccWeekdays->SetSelected(1);
  for (QCheckBox* c : cbMonths)
    c->setChecked(true);
  // 30 seconds is a suggestion and not an active delay: MuestraRetraso ticks the box for any value
  // but 0, so the boxes must be unticked after these calls.
  MuestraRetraso(cbRandom, udRandom, cbRndUnit, 30);
  MuestraRetraso(cbDelay, udDelay, cbDelUnit, 30);
  cbRandom->setChecked(false);
  cbDelay->setChecked(false);
  cbActivate->setChecked(false);
  rbLoggedUser->setChecked(true);
  edPwd->clear();
  AdvSet.UseEndDate = false;
  AdvSet.EndDate = ahora;
  AdvSet.RepeatTask = false;
  AdvSet.UseLimit = false;
  AdvSet.ReRun = false;
  // Minutes: repeat hourly, for one day, and stop a run after three days. They stay unused until
  // the matching flag is switched on.
  AdvSet.MinutesInterval = 60;
  AdvSet.MinutesDuration = 1440;
  AdvSet.MinutesLimit = 4320;
  rgCycle->button(cDiario)->setChecked(true);
}

// Fills the widgets from a trigger. Returns false, after telling the user, when the wizard has no
// form for it: another trigger type, an event query other than the wake-up one, or a log-on
// trigger naming no user. Execute then does not open the dialog.
bool TTaskScheduleDialog::LoadTrigger(TWinTaskTrigger& t, const TWinTask& task)
{
  cbEnabled->setChecked(t.Enabled());
  const QDateTime inicio = t.StartTime().isValid() ? t.StartTime() : AlMinuto(QDateTime::currentDateTime());
  SetAllDates(inicio.date());
  SetAllTimes(inicio.time());

  const QDateTime fin = t.EndTime();
  // An end already past counts as no expiry, and the date offered is then a year or so after the
  // task's own date. A future end is moved to the last second of its day.
  AdvSet.UseEndDate = fin.isValid() && fin > QDateTime::currentDateTime();
  if (AdvSet.UseEndDate)
    AdvSet.EndDate = QDateTime(fin.date(), QTime(23, 59, 59));
  else
    AdvSet.EndDate = task.Date().addDays(366).addSecs(-1);
  // A duration of 0 means no repetition. Seconds are cut down to minutes, which also takes away
  // the extra second WriteBack may add: 3601 s reads as 60 minutes.
  AdvSet.RepeatTask = t.Duration() > 0;
  if (AdvSet.RepeatTask) {
    AdvSet.MinutesDuration = int32_t(t.Duration() / 60);
    AdvSet.MinutesInterval = int32_t(t.Interval() / 60);
  }
  AdvSet.UseLimit = t.ExecutionTimeLimit() > 0;
  if (AdvSet.UseLimit)
    AdvSet.MinutesLimit = int32_t(t.ExecutionTimeLimit() / 60);

  auto ciclo = [this](int c) { rgCycle->button(c)->setChecked(true); };
  // Bit 0 is January and bit 11 December; WriteBack builds the mask the same way.
  auto meses = [this](int mask) {
    for (int i = 0; i < 12; ++i)
      cbMonths[i]->setChecked(mask & (1 << i));
  };
  switch (t.TriggerType()) {
  case ttEvent:
    if (t.Subscription().compare(ConsultaDespertar(), Qt::CaseInsensitive) != 0)
      break;
    ciclo(cDespertar);
    laEvent->setText(QStringLiteral("On waking up the computer:"));
    // The start time of an event trigger is its optional activation, so a missing one unticks the
    // box even though the date boxes already show the present moment.
    cbActivate->setChecked(t.StartTime().isValid());
    MuestraRetraso(cbDelay, udDelay, cbDelUnit, t.Delay());
    return true;
  case ttTime:
    ciclo(cUnaVez);
    MuestraRetraso(cbRandom, udRandom, cbRndUnit, t.RandomDelay());
    return true;
  case ttDaily:
    ciclo(cDiario);
    if (t.DaysInterval() <= 1) {
      rbEveryDay->setChecked(true);
    } else {
      rbSkipDays->setChecked(true);
      udDays->setValue(t.DaysInterval());
    }
    return true;
  case ttWeekly: {
    ciclo(cSemanal);
    udWeeks->setValue(t.WeeksInterval());
    const int dias = t.DaysOfWeek();
    for (int i = 0; i < 7; ++i)   // cbDays Monday first, the trigger's mask Sunday first
      cbDays[i]->setChecked(dias & (1 << ((i + 1) % 7)));
    return true;
  }
  case ttMonthly:
    ciclo(cMensual);
    rbDayOfMonth->setChecked(true);
    ccMonthDays->SetSelected(t.DaysOfMonth() | (t.RunOnLastDayOfMonth() ? 0x80000000u : 0u));
    meses(t.MonthsOfYear());
    return true;
  case ttMonthlyDow: {
    ciclo(cMensual);
    rbSpecialday->setChecked(true);
    const int semanas = t.WeeksOfMonth();
    // The four low bits agree in both masks and the last week moves from 16 to 32: 18, second and
    // last week, becomes 34. A week saved from "Quinto" therefore comes back as "Último".
    ccMonthStart->SetSelected(uint32_t((semanas & 15) | ((semanas & 16) ? 32 : 0)));
    const int dias = t.DaysOfWeek();
    // Rotates from Sunday first to Monday first. Saturday and Sunday are 65 in the trigger: 65 >>
    // 1 gives 32, and the Sunday bit moves to 64, making 96.
    ccWeekdays->SetSelected(uint32_t(((dias >> 1) & 63) | ((dias & 1) << 6)));
    meses(t.MonthsOfYear());
    return true;
  }
  case ttLogon:
    if (t.LogonUserId().isEmpty())
      break;
    ciclo(cSesion);
    laEvent->setText(QStringLiteral("On logon of:"));
    laUser->setText(t.LogonUserId());
    cbActivate->setChecked(t.StartTime().isValid());
    MuestraRetraso(cbDelay, udDelay, cbDelUnit, t.Delay());
    return true;
  default:
    break;
  }
  // Reached by the unknown types and by the cases above that break instead of returning.
  ui::MessageDlg(QStringLiteral("The trigger mode \"") + t.TriggerTypeAsString()
                     + QStringLiteral("\" is not supported.\r\nPlease use the Windows Task Scheduler for editing!"),
                 ui::mtError, ui::mbOK);
  return false;
}

// Runs the wizard on task and returns true when the user accepted and the values were written
// back. User, author, action and compatibility may be filled in before the dialog opens, so a task
// can differ from what was passed even when the result is false. An empty userName is replaced by
// the session's user.
bool TTaskScheduleDialog::Execute(const QString& taskName, TWinTask& task, QString& userName, QString& password)
{
  // A fallback; the path of the task's own action replaces it further down if there is one.
  edProg->setText(ProgramaRespaldo());
  btnBack->setEnabled(false);
  btnNext->setText(QStringLiteral("Next"));
  rgCycle->button(cDiario)->setChecked(true);
  pcMain->setCurrentWidget(tsProgram);
  pcSteps->setCurrentIndex(0);
  Defaults();

  if (userName.isEmpty())
    userName = os::NombreUsuarioSesion();
  if (task.UserId().isEmpty())
    task.SetUserId(userName);
  if (task.Author().isEmpty())
    task.SetAuthor(task.UserId());

  edJobName->setText(taskName);
  // A priority without a button of its own gives null and leaves the group as it is.
  if (QAbstractButton* b = rgPriority->button(task.Priority()))
    b->setChecked(true);
  leDesc->setText(task.Description());
  (task.LogonType() == ltToken ? rbLoggedUser : rbAnyUser)->setChecked(true);
  // Called directly because Defaults has already checked rbLoggedUser: checking it again emits no
  // signal, and the signal would otherwise do this.
  UpdateUserControls();

  // The wizard edits a single program action, the first one found. The index is kept for
  // WriteBack; when there is none, a new action is appended and its index is the last.
  accion_ = task.IndexOfNextExecAction(0);
  if (accion_ < 0) {
    task.NewAction(taExec);
    accion_ = task.ActionCount() - 1;
  }
  TWinTaskAction* a = task.Action(accion_);
  if (!a->Path().isEmpty())
    edProg->setText(a->Path());
  edOptions->setText(a->Arguments());
  edWorkDir->setText(Dequote(a->WorkingDirectory()));
  // Must follow UpdateUserControls, which sets the session's name for the current-user choice.
  if (!rbLoggedUser->isChecked())
    edUser->setText(task.UserId());
  edPwd->clear();

  AdvSet.ReRun = task.RunIfMissed();
  // The two oldest compatibility levels are raised before editing.
  if (task.Compatibility() == tcAT || task.Compatibility() == tcXP)
    task.SetCompatibility(tcWin10);

  // Just the first trigger is shown and later rewritten; further triggers are left untouched. A
  // task without triggers opens with the values of Defaults.
  if (task.TriggerCount() > 0 && !LoadTrigger(*task.Trigger(0), task))
    return false;

  if (ui::ExecModal(*this) != QDialog::Accepted)
    return false;
  WriteBack(task, userName, password);
  return true;
}

// Carries the widgets into the task after acceptance. accion_ must still be the index Execute
// found, and the names come back through userName and password for the registration.
void TTaskScheduleDialog::WriteBack(TWinTask& task, QString& userName, QString& password)
{
  task.SetDescription(leDesc->text());
  task.SetLogonType(rbLoggedUser->isChecked() ? ltToken : ltPassword);
  task.SetRunIfMissed(AdvSet.ReRun);

  TWinTaskAction* a = task.Action(accion_);
  QString carpeta = edWorkDir->text();
  // A folder with a space or comma is stored in quotes; Execute takes them off again on loading,
  // so the field shows the plain path.
  if (carpeta.contains(QLatin1Char(' ')) || carpeta.contains(QLatin1Char(',')))
    carpeta = QLatin1Char('"') + carpeta + QLatin1Char('"');
  a->SetWorkingDirectory(carpeta);
  a->SetPath(edProg->text());
  a->SetArguments(edOptions->text());

  const int ciclo = rgCycle->checkedId();
  TWinTaskTriggerType tipo = ttDaily;
  switch (ciclo) {
  case cSemanal: tipo = ttWeekly; break;
  // One form yields two trigger types, according to the radio button chosen in it.
  case cMensual: tipo = rbDayOfMonth->isChecked() ? ttMonthly : ttMonthlyDow; break;
  case cUnaVez: tipo = ttTime; break;
  case cSesion: tipo = ttLogon; break;
  case cDespertar: tipo = ttEvent; break;
  default: break;
  }
  TWinTaskTrigger* t = task.Trigger(0);
  // A trigger is created for one type, so a change of cycle means deleting it and making another.
  // When the type stays the same the trigger is reused, and what is not set below is kept.
  if (t && t->TriggerType() != tipo) {
    if (task.DeleteTrigger(0)) {
      t = nullptr;
    } else {
      ui::MessageDlg(QStringLiteral("Could not delete trigger (%1)\r\nTask: ").arg(0u), ui::mtError, ui::mbOK);
    }
  }
  if (!t)
    t = task.NewTrigger(tipo);
  t->SetEnabled(cbEnabled->isChecked());

  // The start: the step pages' date and time, or for log-on and wake-up the activation.
  const bool evento = tipo == ttEvent || tipo == ttLogon;
  QDateTime inicio;
  if (!evento || cbActivate->isChecked())
    inicio = StartOfSteps();

  if (AdvSet.UseEndDate) {
    // The end lies after the start: the expiry chosen, else the start plus one minute.
    const QDateTime base = inicio.isValid() ? inicio : QDateTime::currentDateTime();
    // With a start at 10:00 and an expiry at 09:00 the same day, the end becomes 10:01.
    t->SetEndTime(AdvSet.EndDate > base ? AdvSet.EndDate : base.addSecs(60));
  } else {
    // An invalid time stands for no end, as LoadTrigger reads it.
    t->SetEndTime(QDateTime());
  }
  if (AdvSet.RepeatTask) {
    int64_t duracion = int64_t(AdvSet.MinutesDuration) * 60;
    const int64_t intervalo = int64_t(AdvSet.MinutesInterval) * 60;
    // The duration has to exceed the interval for the repetition to have room. With 60 minutes for
    // both, 3600 >= 3600 and the duration becomes 3601 s.
    if (intervalo >= duracion)
      duracion = intervalo + 1;
    t->SetDuration(duracion);
    t->SetInterval(intervalo);
  } else {
    t->SetDuration(0);
    t->SetInterval(0);
  }
  // Zero means no limit, matching the test in LoadTrigger.
  t->SetExecutionTimeLimit(AdvSet.UseLimit ? int64_t(AdvSet.MinutesLimit) * 60 : 0);

  switch (tipo) {
  case ttTime:
    t->SetRandomDelay(LeeRetraso(cbRandom, udRandom, cbRndUnit));
    break;
  case ttDaily:
    t->SetDaysInterval(rbEveryDay->isChecked() ? 1 : udDays->value());
    break;
  case ttWeekly: {
    t->SetWeeksInterval(udWeeks->value());
    int dias = 0;
    // Box i goes to bit (i + 1) % 7: Monday, box 0, to bit 1, and Sunday, box 6, to bit 0.
    // Saturday and Sunday together give 64 + 1 = 65.
    for (int i = 0; i < 7; ++i)
      if (cbDays[i]->isChecked())
        dias |= 1 << ((i + 1) % 7);
    t->SetDaysOfWeek(dias ? dias : 2);   // none: Monday
    break;
  }
  case ttMonthly: {
    uint32_t dias = ccMonthDays->Selected();
    if (dias == 0)
      dias = 1;   // none: the first
    // Bit 31 is the "Last" entry and travels as its own flag; the rest are the days. Days 1 and 15
    // with "Last" give 0x80004001, so the flag is set and the days are 0x4001. With "Last" alone
    // the day mask is cleared, so that no earlier day remains in a reused trigger.
    t->SetRunOnLastDayOfMonth(dias & 0x80000000u);
    if (dias & 0x7FFFFFFFu)
      t->SetDaysOfMonth(dias & 0x7FFFFFFFu);
    else
      t->ClearDaysOfMonth();
    break;
  }
  case ttMonthlyDow: {
    // The reverse of the load: "Segundo" and "Último" are 34 here, of which 2 stays and 32 turns
    // into 16, giving 18.
    const uint32_t sel = ccMonthStart->Selected();
    // "Quinto" and "Último" both mean the month's last week.
    int semanas = int(sel & 15) | ((sel & 48) ? 16 : 0);
    t->SetWeeksOfMonth(semanas ? semanas : 2);
    const uint32_t lista = ccWeekdays->Selected();
    // Rotates Monday first back to Sunday first: 96, Saturday and Sunday, gives 64 from the low
    // six bits and 1 from Sunday, that is 65.
    const int dias = int(((lista & 63) << 1) | ((lista >> 6) & 1));
    t->SetDaysOfWeek(dias ? dias : 1);
    break;
  }
  case ttEvent:
    t->SetSubscription(ConsultaDespertar());
    break;
  case ttLogon:
    t->SetLogonUserId(laUser->text());
    break;
  default:
    break;
  }
  if (tipo == ttMonthly || tipo == ttMonthlyDow) {
    int meses = 0;
    for (int i = 0; i < 12; ++i)
      if (cbMonths[i]->isChecked())
        meses |= 1 << i;
    // January stands in when no month is ticked, the same rule the check boxes follow while the
    // dialog is visible.
    t->SetMonthsOfYear(meses ? meses : 1);
  }
  if (evento)
    t->SetDelay(LeeRetraso(cbDelay, udDelay, cbDelUnit));
  t->SetStartTime(inicio);

  // With no button checked the task keeps the priority it had.
  if (QAbstractButton* b = rgPriority->checkedButton())
    task.SetPriority(rgPriority->id(b));
  userName = edUser->text();
  password = edPwd->text();
}

// --- The settings window's entry points -----------------------------------

QString TextoCodigo(uint32_t code)
{
  // The low 16 bits hold the error number of an HRESULT, whatever its facility: 0x8007001D gives
  // 29, 0x8007042A gives 1066 and 0x80041315 gives 0x1315. A number without a text is shown in
  // decimal.
  switch (code & 0xFFFF) {
  case 2: return QStringLiteral("El sistema no puede encontrar el archivo especificado.");
  case 5: return QStringLiteral("Acceso denegado.");
  case 29: return QStringLiteral("El sistema no puede escribir en el dispositivo especificado.");
  case 50: return QStringLiteral("No se admite la solicitud.");
  case 87: return QStringLiteral("El parámetro no es correcto.");
  case 1066: return QStringLiteral("El servicio ha devuelto un código de error específico del servicio.");
  case 0x1315: return QStringLiteral("El servicio del programador de tareas no se está ejecutando.");
  default: return QStringLiteral("Error %1.").arg(code & 0xFFFF);
  }
}

// A service that is not running has its own advice; other codes are shown for support as eight
// upper-case hex digits. The cast to unsigned matters: -2147024891 is printed as 80070005.
QString TextoSinProgramador(int32_t codigo)
{
  if (uint32_t(codigo) == TaskSchedApi::SCHED_E_SERVICE_NOT_RUNNING)
    return kSinAdministradorServicios;
  return QStringLiteral("No se pudo iniciar el programador de tareas de este equipo (código %1), así que no se "
                        "pueden programar respaldos. Pida ayuda a soporte técnico; el detalle quedó en el "
                        "registro del programa.")
      .arg(QStringLiteral("%1").arg(uint32_t(codigo), 8, 16, QLatin1Char('0')).toUpper());
}

int32_t IniciaProgramadorTareas(std::unique_ptr<TWinTaskScheduler>& WinTasks)
{
  return InitWinTaskScheduler(WinTasks);
}

// Creates or modifies the backup task from the settings window. WinTasks and codigoInicio belong
// to the caller and are updated here, so a scheduler started on this click is still there for the
// next one.
void btbNewClick(QWidget* owner, std::unique_ptr<TWinTaskScheduler>& WinTasks, int32_t& codigoInicio)
{
  // Failures have bit 31 set and are negative as int32_t. 0x20001322 is positive, so it has to be
  // named on its own.
  auto falla = [](int32_t c) { return c == 0x20001322 || c < 0; };
  // The scheduler that did not start, or stopped answering since: said, with its reason.
  auto avisa = [&] {
    if (codigoInicio == 0x20001322) {
      ui::MessageDlg(QStringLiteral("Windows Task Scheduler 2.0 requires at least Windows Vista"), ui::mtError, ui::mbOK);
      return;
    }
    // The code and the system's text for the log; the owner reads what is missing and what to do.
    synlog::Log(synlog::sllError,
                QStringLiteral("Error initializing TWinTaskSchedulerß: ")
                    + QStringLiteral("%1").arg(uint32_t(codigoInicio), 8, 16, QLatin1Char('0')).toUpper()
                    + (WinTasks && !WinTasks->Reason().isEmpty() ? QStringLiteral(" ") + WinTasks->Reason() : QString()));
    ui::MessageDlg(TextoSinProgramador(codigoInicio), ui::mtError, ui::mbOK);
  };
  // A start that failed earlier is tried again on each click, so a service that has come up since
  // is picked up without reopening the window.
  if (!WinTasks || falla(codigoInicio))
    codigoInicio = IniciaProgramadorTareas(WinTasks);
  if (!WinTasks || falla(codigoInicio) || !WinTasks->TaskFolder()) {
    avisa();
    return;
  }
  TWinTaskFolder* carpeta = WinTasks->TaskFolder();
  // Reads the list again before the name is looked up, which also shows whether the service still
  // answers. Its failure is kept in codigoInicio, so the next click starts the scheduler anew.
  if (const int32_t c = carpeta->Refresh(); falla(c)) {
    codigoInicio = c;
    WinTasks->IsRunning();   // its reason
    avisa();
    return;
  }
  TTaskScheduleDialog dlg(owner);
  QString usuario, contrasena;
  const QString nombre = NombreTarea();
  // nueva owns a task made here and lives until the function ends; tarea merely points, either to
  // it or to the task held by the folder.
  std::unique_ptr<TWinTask> nueva;
  TWinTask* tarea = nullptr;
  const int i = carpeta->IndexOf(nombre);
  if (i < 0) {
    nueva = WinTasks->NewTask();
    nueva->SetDescription(DescripcionTarea());
    nueva->SetLogonType(ltToken);
    nueva->SetDate(QDateTime::currentDateTime());
    tarea = nueva.get();
  } else {
    // Any answer but yes ends here, before the existing task has been touched.
    if (ui::MessageDlg(QStringLiteral("La tarea ya existe - Modificar?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
      return;
    tarea = carpeta->GetTask(i)->Definition();
  }
  if (!dlg.Execute(nombre, *tarea, usuario, contrasena))
    return;
  // The task object is read by RegisterTask before the folder lists again.
  const TaskSchedApi::TTaskDefinitionData definicion = tarea->Definition();
  // Registration works on a copy that shares nothing with the folder's list, which may be rebuilt
  // while RegisterTask runs and would take the object behind tarea with it.
  const TWinTask copia(definicion);
  if (carpeta->RegisterTask(nombre, copia, usuario, contrasena) < 0)
    ui::MessageDlg(QStringLiteral("No se pudo crear la tarea programada!\r\n") + TextoCodigo(carpeta->ErrorCode())
                       + QStringLiteral(" - ") + carpeta->ErrorMessage(),
                   ui::mtError, ui::mbOK);
  contrasena.fill(QLatin1Char(' '));
}

} // namespace TaskSchedDlg
