// The backup task wizard behind "Configurar respaldos", offscreen over a recording task
// service (and, for the SYSTEM account, over the systemd service with systemctl recorded):
// a new task, an existing one left alone or edited, triggers it cannot edit, the weekly,
// monthly and log-on cycles, the advanced repetition, the user page and its password, a
// refused registration, and a scheduler that did not start.
#include "settings/TareasGrabadora.h"
#include "support/TestEnv.h"

#include "platform/os/Paths.h"
#include "platform/os/TareasUsuario.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "settings/config/schedule/CheckBoxes.h"
#include "settings/config/schedule/TareaSystemd.h"
#include "settings/config/schedule/TaskSchedDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

using namespace WinTask;
using TaskSchedDlg::TTaskScheduleDialog;
using ui::DialogKind;
using ui::DialogTester;

namespace {

// The cast is not checked, so it may be used only in an answer queued for the wizard. The advanced
// options dialog is handled through findChild instead.
TTaskScheduleDialog& Asistente(QDialog& d) { return static_cast<TTaskScheduleDialog&>(d); }

// The tester records dialogs and messages together; leaving out the modal ones gives the messages
// in the order they were shown.
QList<ui::DialogRecord> Mensajes()
{
  QList<ui::DialogRecord> r;
  for (const auto& x : DialogTester::records())
    if (x.kind != DialogKind::Modal)
      r << x;
  return r;
}

// Counts how many times the wizard was opened. Going by the object name keeps the advanced options
// dialog out of the count.
int Asistentes()
{
  int n = 0;
  for (const auto& x : DialogTester::records())
    n += x.kind == DialogKind::Modal && x.objectName == QLatin1String("TaskScheduleDialog");
  return n;
}

} // namespace

// Each case presses the button through Configura and then looks at what the recording service got.
// Since the wizard runs modally inside that call, its answers have to be queued beforehand, in the
// order the dialogs will open.
class TestTaskSchedDlg : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void nuevaTareaDiaria();
  void existenteNoSeModifica();
  void disparadoresNoEditables_data();
  void disparadoresNoEditables();
  void semanalSinDiasEsLunes();
  void mensual_data();
  void mensual();
  void repeticionAvanzada();
  void repeticionLeidaSeGuardaMasUnSegundo();
  void inicioSesionReabierto();
  void expira_data();
  void expira();
  void registroRechazado();
  void systemSinContrasena();
  void systemRechazadoPorSystemd();
  void otroUsuarioPideContrasena();
  void programaInvalido_data();
  void programaInvalido();
  void sinAdministradorDeServicios();

private:
  // Presses "Configurar respaldos".
  void Configura();
  // Puts a task straight into the recording service, so it exists without counting as a
  // registration.
  void Guarda(const TaskSchedApi::TTaskDefinitionData& d);

  std::unique_ptr<QTemporaryDir> carpeta_;
  // Shared with the scheduler through the factory, which lets a case set how the service behaves
  // and read what was registered.
  std::shared_ptr<TTareasGrabadora> servicio_;
  std::unique_ptr<TWinTaskScheduler> WinTasks_;
  // Result of the last start of the scheduler, 0 when it worked. The button's handler receives it
  // and can change it, as the case without a service manager shows.
  int32_t codigo_ = 0;
};

// Each case starts with an empty record of dialogs, a new program folder and a new service, and
// with the scheduler already started over it.
void TestTaskSchedDlg::init()
{
  DialogTester::clear();
  carpeta_ = std::make_unique<QTemporaryDir>();
  // Has to come before ProgramaRespaldo(), whose path is inside this folder.
  os::setProgramFolder(carpeta_->path());
  QFile f(TaskSchedDlg::ProgramaRespaldo());
  // The wizard refuses a program that is missing or cannot be run, so an empty file with
  // permission to run is enough to get past its first page.
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
  servicio_ = std::make_shared<TTareasGrabadora>();
  // The factory reads servicio_ when it is called, not now, and it holds this object; cleanup
  // takes it away.
  TaskSchedApi::CoTaskScheduler_::SetFactory([this] { return servicio_; });
  WinTasks_.reset();
  codigo_ = TaskSchedDlg::IniciaProgramadorTareas(WinTasks_);
  QCOMPARE(codigo_, 0);
}

void TestTaskSchedDlg::cleanup()
{
  // A queued dialog that was never opened fails the case here, so a wizard that did not appear
  // cannot go unnoticed.
  QCOMPARE(DialogTester::pendingModals(), 0);
  TaskSchedApi::CoTaskScheduler_::SetFactory({});
  WinTasks_.reset();
}

void TestTaskSchedDlg::Configura() { TaskSchedDlg::btbNewClick(nullptr, WinTasks_, codigo_); }

// Stored under the same name the wizard looks for; with another key the button would start a new
// task.
void TestTaskSchedDlg::Guarda(const TaskSchedApi::TTaskDefinitionData& d) { servicio_->Tareas[TaskSchedDlg::NombreTarea()] = d; }

// Goes through the wizard with its initial values, so it pins the defaults of each page as well as
// the task they produce.
void TestTaskSchedDlg::nuevaTareaDiaria()
{
  // Taken before the wizard opens, as the reference for the start time it proposes.
  const QDateTime antes = QDateTime::currentDateTime();
  // Runs later, while Configura is showing the dialog, so the captured locals are still alive.
  DialogTester::queueModal([&](QDialog& d) {
    auto& w = Asistente(d);
    QCOMPARE(w.windowTitle(), QStringLiteral("Asistente del Programador de Tareas"));
    QCOMPARE(w.edJobName->text(), QStringLiteral("TolvarPdv Backup"));
    QCOMPARE(w.edProg->text(), os::programFolder() + QStringLiteral("TolvarBackup"));
    QVERIFY(!w.btnBack->isEnabled());
    QCOMPARE(w.rgCycle->checkedId(), 0);
    QVERIFY(w.rbEveryDay->isChecked());
    // The number of days can be changed only after leaving "every day".
    QVERIFY(!w.udDays->isEnabled());
    // The proposed time has its seconds cut, up to 59 of difference, and the rest of the 90 allows
    // for a slow run.
    QVERIFY(qAbs(w.tpStartDaily->time().secsTo(antes.time())) < 90);
    QVERIFY(w.rbLoggedUser->isChecked());
    QCOMPARE(w.edUser->text(), os::NombreUsuarioSesion());
    QVERIFY(!w.edUser->isEnabled());
    w.btnNext->click();
    QCOMPARE(w.pcSteps->currentWidget(), w.tsDaily);
    QVERIFY(w.btnBack->isEnabled());
    w.btnNext->click();
    QCOMPARE(w.pcSteps->currentWidget(), w.tsUser);
    // The last page changes the text of the same button, so the click that follows finishes the
    // wizard and registers the task.
    QCOMPARE(w.btnNext->text(), QStringLiteral("Done"));
    QVERIFY(!w.edPwd->isVisible());
    w.btnNext->click();
  });
  Configura();
  QCOMPARE(Asistentes(), 1);
  QVERIFY(Mensajes().isEmpty());
  QCOMPARE(servicio_->Registros.size(), 1);
  const TRegistroTarea& r = servicio_->Registros[0];
  QCOMPARE(r.Name, QStringLiteral("TolvarPdv Backup"));
  // For the session's own user neither a name nor a password is handed over with the registration;
  // the name appears only inside the definition, checked below.
  QCOMPARE(r.User, QString());
  QCOMPARE(r.Password, QString());
  QCOMPARE(r.LogonType, 3);
  const TWinTask tarea(r.Definition);
  QCOMPARE(tarea.Description(), TaskSchedDlg::DescripcionTarea());
  QCOMPARE(tarea.UserId(), os::NombreUsuarioSesion());
  QCOMPARE(tarea.Author(), os::NombreUsuarioSesion());
  QCOMPARE(tarea.ActionCount(), 1);
  QCOMPARE(tarea.Action(0)->Path(), TaskSchedDlg::ProgramaRespaldo());
  QCOMPARE(tarea.TriggerCount(), 1);
  TWinTaskTrigger* t = tarea.Trigger(0);
  QCOMPARE(t->TriggerType(), ttDaily);
  QCOMPARE(t->DaysInterval(), 1);
  QVERIFY(t->Enabled());
  QCOMPARE(t->StartTime().time().second(), 0);
  QVERIFY(qAbs(t->StartTime().secsTo(antes)) < 90);
  // An invalid date means that the task does not expire.
  QVERIFY(!t->EndTime().isValid());
  QCOMPARE(t->Duration(), 0);
}

void TestTaskSchedDlg::existenteNoSeModifica()
{
  TWinTask tarea;
  tarea.NewTrigger(ttDaily);
  Guarda(tarea.Definition());
  // The answer to the question whether to change the existing task; answering no must end there,
  // without a wizard or a registration.
  DialogTester::queueAnswer(ui::mrNo);
  Configura();
  QCOMPARE(Mensajes().size(), 1);
  QCOMPARE(Mensajes()[0].text, QStringLiteral("La tarea ya existe - Modificar?"));
  QCOMPARE(Asistentes(), 0);
  QVERIFY(servicio_->Registros.isEmpty());
}

void TestTaskSchedDlg::disparadoresNoEditables_data()
{
  QTest::addColumn<int>("tipo");
  QTest::addColumn<QString>("nombre");
  QTest::newRow("boot") << int(ttBoot) << "At startup";
  QTest::newRow("idle") << int(ttIdle) << "On idle";
  QTest::newRow("another event") << int(ttEvent) << "On an event";
  // With no user the trigger means a log-on by anybody; the case clears the user before storing
  // the task.
  QTest::newRow("logon of anybody") << int(ttLogon) << "At log on";
  QTest::newRow("session state") << int(ttSessionStateChange) << "On session state change";
}

void TestTaskSchedDlg::disparadoresNoEditables()
{
  QFETCH(int, tipo);
  QFETCH(QString, nombre);
  TWinTask tarea;
  tarea.SetDescription(QStringLiteral("como estaba"));
  // Set for each row's type, though it matters only to the log-on one.
  tarea.NewTrigger(TWinTaskTriggerType(tipo))->SetLogonUserId(QString());
  Guarda(tarea.Definition());
  DialogTester::queueAnswer(ui::mrYes);
  Configura();
  QCOMPARE(Asistentes(), 0);
  // The last message is looked at because the first is the question about the existing task,
  // answered yes above.
  QCOMPARE(Mensajes().last().text, QStringLiteral("The trigger mode \"") + nombre
                                       + QStringLiteral("\" is not supported.\r\nPlease use the Windows Task Scheduler for editing!"));
  QCOMPARE(Mensajes().last().dlgType, ui::mtError);
  QVERIFY(servicio_->Registros.isEmpty());
}

void TestTaskSchedDlg::semanalSinDiasEsLunes()
{
  DialogTester::queueModal([](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.rgCycle->button(1)->click();
    QCOMPARE(w.pcSteps->currentWidget(), w.tsWeekly);
    // The boxes start with Monday at index 0.
    QVERIFY(w.cbDays[0]->isChecked());
    w.cbDays[0]->setChecked(false);   // the last day unchecked: Monday again
    QVERIFY(w.cbDays[0]->isChecked());
    w.udWeeks->setValue(2);
    w.btnNext->click();
    w.btnNext->click();
  });
  Configura();
  QCOMPARE(servicio_->Registros.size(), 1);
  const TWinTask tarea(servicio_->Registros[0].Definition);
  QCOMPARE(tarea.Trigger(0)->TriggerType(), ttWeekly);
  // In the trigger Sunday is bit 0, so the first box, Monday, is stored as 2 and not as 1.
  QCOMPARE(tarea.Trigger(0)->DaysOfWeek(), 2);
  QCOMPARE(tarea.Trigger(0)->WeeksInterval(), 2);
}

void TestTaskSchedDlg::mensual_data()
{
  QTest::addColumn<bool>("porDias");
  QTest::addColumn<uint>("lista1");    // ccMonthDays, or ccMonthStart
  QTest::addColumn<uint>("lista2");    // ccWeekdays
  QTest::addColumn<int>("tipo");
  QTest::addColumn<uint>("dias");      // DaysOfMonth or DaysOfWeek
  QTest::addColumn<bool>("ultimo");    // RunOnLastDayOfMonth or RunOnLastWeekOfMonth
  QTest::addColumn<int>("semanas");
  // What the list must show when the task is opened again; it can differ from what was chosen.
  QTest::addColumn<uint>("relectura1");
  // Entry 31 of the list is "Last". It is taken out of the day mask and stored as its own flag,
  // then shown again as bit 31.
  QTest::newRow("1, 15 and Last") << true << uint(1u | 1u << 14 | 1u << 31) << 0u << int(ttMonthly)
                                  << uint(1u | 1u << 14) << true << 0 << uint(1u | 1u << 14 | 1u << 31);
  // With only "Last" the day mask stays at 0 and the flag alone carries the choice.
  QTest::newRow("only Last") << true << uint(1u << 31) << 0u << int(ttMonthly) << 0u << true << 0 << uint(1u << 31);
  // Bit 4 is the fifth week and bit 6 of the Monday-first list is Sunday, stored as 1. Choosing
  // the fifth week sets both its bit (16) and the last-week flag, and on reading it shows as the
  // separate entry "Last", bit 5.
  QTest::newRow("fifth Sunday: the last week") << false << uint(1u << 4) << uint(1u << 6) << int(ttMonthlyDow)
                                               << 1u << true << 16 << uint(1u << 5);
  // Bits 0 and 4 of the Monday-first list are Monday and Friday; shifted to the Sunday-first mask
  // they become 2 and 32. Weeks 1 and 2 keep their bits, 3.
  QTest::newRow("first and second Monday and Friday") << false << 3u << uint(1u | 1u << 4) << int(ttMonthlyDow)
                                                      << uint(2u | 32u) << false << 3 << 3u;
}

// Chooses by days or by weeks, checks the trigger that was registered and then opens the task
// again to see that the choice survives the round trip.
void TestTaskSchedDlg::mensual()
{
  QFETCH(bool, porDias);
  QFETCH(uint, lista1);
  QFETCH(uint, lista2);
  QFETCH(int, tipo);
  QFETCH(uint, dias);
  QFETCH(bool, ultimo);
  QFETCH(int, semanas);
  QFETCH(uint, relectura1);
  DialogTester::queueModal([&](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.rgCycle->button(2)->click();
    QCOMPARE(w.pcSteps->currentWidget(), w.tsMonthly);
    (porDias ? w.rbDayOfMonth : w.rbSpecialday)->click();
    // Only the lists of the chosen way can be used; the other side is disabled.
    QCOMPARE(w.ccMonthDays->isEnabled(), porDias);
    QCOMPARE(w.ccWeekdays->isEnabled(), !porDias);
    if (porDias) {
      w.ccMonthDays->SetSelected(lista1);
    } else {
      w.ccMonthStart->SetSelected(lista1);
      w.ccWeekdays->SetSelected(lista2);
    }
    // February to December go first, so that January is the only one left when its box is cleared.
    for (int i = 1; i < 12; ++i)
      w.cbMonths[i]->setChecked(false);
    w.cbMonths[0]->setChecked(false);   // the last month unchecked: January again
    QVERIFY(w.cbMonths[0]->isChecked());
    w.btnNext->click();
    w.btnNext->click();
  });
  Configura();
  QCOMPARE(servicio_->Registros.size(), 1);
  const TWinTask tarea(servicio_->Registros[0].Definition);
  TWinTaskTrigger* t = tarea.Trigger(0);
  QCOMPARE(int(t->TriggerType()), tipo);
  // Bit 0 alone: January, the month that could not be cleared.
  QCOMPARE(t->MonthsOfYear(), 1);
  if (tipo == ttMonthly) {
    QCOMPARE(uint(t->DaysOfMonth()), dias);
    QCOMPARE(t->RunOnLastDayOfMonth(), ultimo);
  } else {
    QCOMPARE(uint(t->DaysOfWeek()), dias);
    QCOMPARE(t->RunOnLastWeekOfMonth(), ultimo);
    QCOMPARE(t->WeeksOfMonth(), semanas);
  }
  // Opened again, the lists show what was chosen.
  uint visto = 0;
  // The task registered above now exists, so the question comes before the wizard and is answered
  // yes.
  DialogTester::queueAnswer(ui::mrYes);
  DialogTester::queueModal([&](QDialog& d) {
    auto& w = Asistente(d);
    QCOMPARE(w.rgCycle->checkedId(), 2);
    visto = porDias ? w.ccMonthDays->Selected() : w.ccMonthStart->Selected();
    if (!porDias)
      QCOMPARE(uint(w.ccWeekdays->Selected()), lista2);
    // Leaves without finishing, and the count of registrations at the end must still be 1.
    d.reject();
  });
  Configura();
  QCOMPARE(visto, relectura1);
  QCOMPARE(servicio_->Registros.size(), 1);
}

// One hour of repetition every 60 minutes is kept as 61 minutes, 3660 seconds, so that the
// repetition due exactly at the end of the hour still falls inside.
void TestTaskSchedDlg::repeticionAvanzada()
{
  int duracionVista = 0;
  // Queued first because the wizard opens first. Its click on the advanced button opens the second
  // dialog, and the next line of this answer runs only after that one has closed.
  DialogTester::queueModal([&](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.btAdvDaily->click();   // the advanced options, answered below
    duracionVista = w.AdvSet.MinutesDuration;
    w.btnNext->click();
    w.btnNext->click();
  });
  DialogTester::queueModal([](QDialog& d) {
    QCOMPARE(d.windowTitle(), QStringLiteral("Advanced Schedule Options"));
    auto* repite = d.findChild<QCheckBox*>(QStringLiteral("cbRepeat"));
    auto* unidad = d.findChild<QComboBox*>(QStringLiteral("cbRepUnit"));
    repite->setChecked(true);
    unidad->setCurrentIndex(1);
    // Changing the index from code does not send activated, which Qt sends only for a choice by
    // the user, so it is sent by hand.
    emit unidad->activated(1);
    d.findChild<QSpinBox*>(QStringLiteral("udInterval"))->setValue(60);
    d.findChild<QSpinBox*>(QStringLiteral("udHours"))->setValue(1);
    d.findChild<QSpinBox*>(QStringLiteral("udMinutes"))->setValue(0);
    d.accept();
  });
  Configura();
  QCOMPARE(duracionVista, 61);
  QCOMPARE(servicio_->Registros.size(), 1);
  const TaskSchedApi::TTriggerData& t = servicio_->Registros[0].Definition.Triggers[0];
  QCOMPARE(DurationToSeconds(t.Repetition.Duration), 3660);
  QCOMPARE(DurationToSeconds(t.Repetition.Interval), 3600);
}

// A duration read from an existing task is saved with one second more, 3600 becoming 3601, while
// one entered in the advanced dialog gets a whole minute.
void TestTaskSchedDlg::repeticionLeidaSeGuardaMasUnSegundo()
{
  TWinTask tarea;
  tarea.SetLogonType(ltToken);
  tarea.NewAction(taExec)->SetPath(TaskSchedDlg::ProgramaRespaldo());
  TWinTaskTrigger* t = tarea.NewTrigger(ttDaily);
  t->SetInterval(3600);
  t->SetDuration(3600);
  Guarda(tarea.Definition());
  DialogTester::queueAnswer(ui::mrYes);
  DialogTester::queueModal([](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.btnNext->click();
    w.btnNext->click();
  });
  Configura();
  QCOMPARE(servicio_->Registros.size(), 1);
  const TaskSchedApi::TTriggerData& escrito = servicio_->Registros[0].Definition.Triggers[0];
  QCOMPARE(DurationToSeconds(escrito.Repetition.Duration), 3601);
  // The edited task keeps a single action: its program is not added a second time.
  QCOMPARE(servicio_->Registros[0].Definition.Actions.size(), 1);
}

void TestTaskSchedDlg::expira_data()
{
  QTest::addColumn<int>("dias");   // the expiry chosen, days from today at 18:00
  QTest::addColumn<bool>("elegida");
  QTest::newRow("after the start: as chosen") << 30 << true;
  // Yesterday at 18:00 cannot be the end of a task that starts today, so the end is moved to one
  // minute after the start.
  QTest::newRow("before the start: the start plus a minute") << -1 << false;
}

void TestTaskSchedDlg::expira()
{
  QFETCH(int, dias);
  QFETCH(bool, elegida);
  const QDate hoy = QDate::currentDate();
  // The wizard's answer; its click on the advanced button opens the dialog answered by the next
  // one in the queue.
  DialogTester::queueModal([](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.btAdvDaily->click();
    w.btnNext->click();
    w.btnNext->click();
  });
  DialogTester::queueModal([&](QDialog& d) {
    d.findChild<QCheckBox*>(QStringLiteral("cbExpire"))->setChecked(true);
    d.findChild<QDateEdit*>(QStringLiteral("dpExpire"))->setDate(hoy.addDays(dias));
    d.findChild<QTimeEdit*>(QStringLiteral("dtExpire"))->setTime(QTime(18, 0));
    d.accept();
  });
  Configura();
  QCOMPARE(servicio_->Registros.size(), 1);
  const TWinTask tarea(servicio_->Registros[0].Definition);
  const TWinTaskTrigger* t = tarea.Trigger(0);
  if (elegida)
    QCOMPARE(t->EndTime(), QDateTime(hoy.addDays(dias), QTime(18, 0)));
  else
    QCOMPARE(t->EndTime(), t->StartTime().addSecs(60));

  // The second part is about how a chosen expiry is shown again, so the corrected one stops here.
  if (!elegida)
    return;
  // Opened again: the expiry shows as the last second of its day.
  TaskSchedDlg::TTaskScheduleDialog* visto = nullptr;
  // A copy made while the wizard is open. After Configura only the fact that the pointer was set
  // is used, and not what it points to.
  AdvancedScheduleDlg::TAdvancedSettings adv;
  DialogTester::queueAnswer(ui::mrYes);
  DialogTester::queueModal([&](QDialog& d) {
    visto = &Asistente(d);
    adv = visto->AdvSet;
    d.reject();
  });
  Configura();
  QVERIFY(visto);
  QVERIFY(adv.UseEndDate);
  // The date is kept but the time is not: an expiry at 18:00 is shown as 23:59:59 of the same day.
  QCOMPARE(adv.EndDate, QDateTime(t->EndTime().date(), QTime(23, 59, 59)));
}

void TestTaskSchedDlg::inicioSesionReabierto()
{
  DialogTester::queueModal([](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.rgCycle->button(4)->click();
    QCOMPARE(w.pcSteps->currentWidget(), w.tsEvent);
    QCOMPARE(w.laEvent->text(), QStringLiteral("Al iniciar sesión:"));
    w.cbDelay->setChecked(true);
    w.cbDelUnit->setCurrentIndex(1);
    // Sent by hand for the same reason as in the advanced dialog: setting the index does not send
    // it.
    emit w.cbDelUnit->activated(1);
    w.udDelay->setValue(5);
    w.btnNext->click();
    w.btnNext->click();
  });
  Configura();
  QCOMPARE(servicio_->Registros.size(), 1);
  const TWinTask tarea(servicio_->Registros[0].Definition);
  QCOMPARE(tarea.Trigger(0)->TriggerType(), ttLogon);
  QCOMPARE(tarea.Trigger(0)->LogonUserId(), QString());
  // Unit 1 is minutes, so 5 is stored as 300 seconds.
  QCOMPARE(tarea.Trigger(0)->Delay(), 300);
  // A log-on trigger carries no start date.
  QVERIFY(!tarea.Trigger(0)->StartTime().isValid());

  // The wizard made this task for a log-on by any user, and that is a trigger it does not edit:
  // opening it again ends in the message, with the wizard count still at 1.
  DialogTester::queueAnswer(ui::mrYes);
  Configura();
  QCOMPARE(Asistentes(), 1);
  QVERIFY(Mensajes().last().text.startsWith(QStringLiteral("The trigger mode \"At log on\" is not supported.")));
  QCOMPARE(servicio_->Registros.size(), 1);
}

void TestTaskSchedDlg::registroRechazado()
{
  // Makes the recording service refuse the registration with this code and text.
  servicio_->Rechazo = {TaskSchedApi::E_NOT_SUPPORTED, QStringLiteral("El disparador no se puede programar.")};
  DialogTester::queueModal([](QDialog& d) {
    auto& w = Asistente(d);
    for (int i = 0; i < 3; ++i)
      w.btnNext->click();
  });
  Configura();
  QCOMPARE(Mensajes().size(), 1);
  // The message has three parts: the wizard's own sentence, the text for the error code and, after
  // the dash, the reason the service gave.
  QCOMPARE(Mensajes()[0].text, QStringLiteral("No se pudo crear la tarea programada!\r\nNo se admite la solicitud. - "
                                               "El disparador no se puede programar."));
  QCOMPARE(Mensajes()[0].dlgType, ui::mtError);
  QVERIFY(servicio_->Tareas.isEmpty());
}

void TestTaskSchedDlg::systemSinContrasena()
{
  DialogTester::queueModal([](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.btnNext->click();
    w.rbAnyUser->click();
    QVERIFY(w.edUser->isEnabled());
    QVERIFY(w.edPwd->isVisible());
    w.edUser->setText(QStringLiteral("SYSTEM"));
    // The password is left empty on purpose: for SYSTEM the wizard finishes without asking for
    // one.
    w.btnNext->click();
  });
  Configura();
  QVERIFY(Mensajes().isEmpty());
  QCOMPARE(servicio_->Registros.size(), 1);
  // The short name typed by the user is registered in its full form.
  QCOMPARE(servicio_->Registros[0].User, QStringLiteral("NT AUTHORITY\\SYSTEM"));
  QCOMPARE(servicio_->Registros[0].LogonType, int(ltPassword));
  QCOMPARE(servicio_->Registros[0].Password, QString());
}

// The same steps as the case above, but over the systemd service, to see its refusal reach the
// user through the wizard with nothing written or enabled.
void TestTaskSchedDlg::systemRechazadoPorSystemd()
{
  QTemporaryDir config;
  QStringList llamadas;
  auto systemd = std::make_shared<TareaSystemd::TTareasSystemd>(
      config.path(),
      [&](const QString& p, const QStringList& a) {
        llamadas << (QStringList{p} + a).join(QLatin1Char(' '));
        os::TSalidaComando r;
        r.codigo = 0;
        return r;
      },
      QStringLiteral("cajero"));
  // Replaces the factory set by init. The scheduler already started still uses the recording
  // service, so it has to be dropped and started again.
  TaskSchedApi::CoTaskScheduler_::SetFactory([systemd] { return systemd; });
  WinTasks_.reset();
  QCOMPARE(TaskSchedDlg::IniciaProgramadorTareas(WinTasks_), 0);
  DialogTester::queueModal([](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.btnNext->click();
    w.rbAnyUser->click();
    w.edUser->setText(QStringLiteral("SYSTEM"));
    w.btnNext->click();
  });
  Configura();
  QCOMPARE(Mensajes().size(), 1);
  QCOMPARE(Mensajes()[0].text, QStringLiteral("No se pudo crear la tarea programada!\r\nAcceso denegado. - En este sistema la tarea "
                                               "solo puede ejecutarse como el usuario que inició la sesión (cajero), no "
                                               "como NT AUTHORITY\\SYSTEM."));
  QDirIterator it(config.path(), QDir::Files, QDirIterator::Subdirectories);
  QVERIFY(!it.hasNext());
  QVERIFY(llamadas.filter(QStringLiteral("enable")).isEmpty());
  QCOMPARE(WinTasks_->TaskFolder()->TaskCount(), 0);
}

void TestTaskSchedDlg::otroUsuarioPideContrasena()
{
  bool abiertoTrasAviso = false;
  DialogTester::queueModal([&](QDialog& d) {
    auto& w = Asistente(d);
    w.btnNext->click();
    w.btnNext->click();
    w.rbAnyUser->click();
    w.edUser->setText(QStringLiteral("juan"));
    w.btnNext->click();   // no password: told, and the wizard stays
    // Read inside the answer, while the wizard is still open: it must stay visible with the cursor
    // in the password field.
    abiertoTrasAviso = w.isVisible() && w.focusWidget() == w.edPwd;
    w.edPwd->setText(QStringLiteral("clave-secreta"));
    w.btnNext->click();
  });
  Configura();
  QVERIFY(abiertoTrasAviso);
  QCOMPARE(Mensajes().size(), 1);
  QCOMPARE(Mensajes()[0].text, QStringLiteral("Se requiere una contraseña!"));
  QCOMPARE(servicio_->Registros.size(), 1);
  QCOMPARE(servicio_->Registros[0].User, QStringLiteral("juan"));
  QCOMPARE(servicio_->Registros[0].Password, QStringLiteral("clave-secreta"));
  // A typed name and password are registered with the password logon, unlike the session's own
  // user, who goes with 3.
  QCOMPARE(servicio_->Registros[0].LogonType, int(ltPassword));
  // The definition the service keeps never holds it.
  QVERIFY(!QJsonDocument(TaskSchedApi::ToJson(servicio_->Registros[0].Definition)).toJson().contains("clave-secreta"));
}

void TestTaskSchedDlg::programaInvalido_data()
{
  QTest::addColumn<QString>("programa");
  QTest::addColumn<QString>("mensaje");
  QTest::newRow("none") << QString() << QStringLiteral("Ningún programa especificado!");
  QTest::newRow("missing") << QStringLiteral("/no/existe/TolvarBackup") << QStringLiteral("Archivo no encontrado:\r\n/no/existe/TolvarBackup");
  // It exists, but a folder is not a file that can be run, so it gets the same message as a
  // missing one.
  QTest::newRow("a folder") << QStringLiteral("/tmp") << QStringLiteral("Archivo no encontrado:\r\n/tmp");
  // A file that cannot be run (no permission to run it) would make a task that fails at every start.
  QTest::newRow("not a program") << QStringLiteral("<carpeta>/respaldo.txt")
                                 << QStringLiteral("El archivo no se puede ejecutar como programa:\r\n<carpeta>/respaldo.txt");
}

void TestTaskSchedDlg::programaInvalido()
{
  QFETCH(QString, programa);
  QFETCH(QString, mensaje);
  programa.replace(QStringLiteral("<carpeta>"), carpeta_->path());
  mensaje.replace(QStringLiteral("<carpeta>"), carpeta_->path());
  // Only the last row points inside the temporary folder. Its file is created without permission
  // to run, which is what the row is about.
  if (programa.startsWith(carpeta_->path())) {
    QFile f(programa);
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  bool sigueEnPrograma = false;
  DialogTester::queueModal([&](QDialog& d) {
    auto& w = Asistente(d);
    w.edProg->setText(programa);
    w.btnNext->click();
    sigueEnPrograma = w.pcMain->currentWidget() == w.tsProgram;
    // The wizard is still open after the refusal, and Configura returns only when it closes.
    w.btnCancel->click();
  });
  Configura();
  QVERIFY(sigueEnPrograma);
  QCOMPARE(Mensajes().size(), 1);
  QCOMPARE(Mensajes()[0].text, mensaje);
  QVERIFY(servicio_->Registros.isEmpty());
}

// Goes through three states with the same scheduler: not available at the start, available at a
// later press, and lost again after having worked.
void TestTaskSchedDlg::sinAdministradorDeServicios()
{
  servicio_->Disponible = false;
  servicio_->Motivo = QStringLiteral("Failed to connect to bus: No medium found");
  // init already started the scheduler with the service available, so it is started again to get
  // the failure.
  WinTasks_.reset();
  codigo_ = TaskSchedDlg::IniciaProgramadorTareas(WinTasks_);
  // The code is kept as a signed number and this constant has its top bit set, so it is compared
  // as unsigned. In hexadecimal it is the 80041315 looked for in the log.
  QCOMPARE(uint32_t(codigo_), TaskSchedApi::SCHED_E_SERVICE_NOT_RUNNING);
  // The owner reads in Spanish what is missing and what to do; the code and the system's
  // text go to the log.
  QStringList log;
  synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
  // Collects the log lines of the press, so that the technical text can be looked for there and
  // not in the message.
  synlog::TSynLog::Family().SetEchoCustom([&log](synlog::TSynLog*, synlog::TSynLogInfo, const QString& t) {
    log << t;
    return true;
  });
  Configura();
  // Taken off before the checks: a check that fails leaves the function, and the log would keep a
  // function that points to a list already gone.
  synlog::TSynLog::Family().SetEchoCustom({});
  QCOMPARE(Asistentes(), 0);
  QCOMPARE(Mensajes().size(), 1);
  QCOMPARE(Mensajes()[0].text, TaskSchedDlg::kSinAdministradorServicios);
  QVERIFY(!Mensajes()[0].text.contains(QStringLiteral("Failed")));
  QVERIFY2(log.join('\n').contains(QStringLiteral("80041315 Failed to connect to bus: No medium found")),
           qPrintable(log.join('\n')));
  // Once the service answers, the button works.
  servicio_->Disponible = true;
  // Closing the wizard is enough; what matters is that it opened.
  DialogTester::queueModal([](QDialog& d) { d.reject(); });
  Configura();
  // The case does not start the scheduler again here: the press itself did, and set the code to 0.
  QCOMPARE(codigo_, 0);
  QCOMPARE(Asistentes(), 1);

  // It stops answering after the start: said again, no wizard.
  servicio_->Disponible = false;
  // The code is still 0 from the press before, so this one is stopped only if the service is asked
  // again each time the button is pressed.
  Configura();
  QCOMPARE(Asistentes(), 1);
  QCOMPARE(Mensajes().last().text, TaskSchedDlg::kSinAdministradorServicios);
}

TOLVAR_TEST_MAIN(TestTaskSchedDlg)
#include "tst_TaskSchedDlg.moc"
