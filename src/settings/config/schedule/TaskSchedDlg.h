#pragma once
// The scheduled backup: the task wizard over the task "TolvarPdv Backup" (program, schedule
// and user pages; one execute action and one trigger edited) and the two entry points the
// settings window calls: IniciaProgramadorTareas when it is created and btbNewClick for its
// button "Configurar respaldos". A scheduler that could not start never ends the program: the
// button then says why.
#include "settings/config/schedule/AdvancedScheduleDlg.h"
#include "settings/config/schedule/WinTask.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace CheckBoxes { class TCheckComboBox; }

namespace TaskSchedDlg {

QString NombreTarea();            // "TolvarPdv Backup"
QString DescripcionTarea();       // the description a new task gets
QString ConsultaDespertar();      // the wake-up event query
QString ProgramaRespaldo();       // the program folder + "TolvarBackup"

class TTaskScheduleDialog : public QDialog {
  Q_OBJECT
public:
  explicit TTaskScheduleDialog(QWidget* parent = nullptr);
  // Loads the task, shows the wizard and, when accepted, writes it back into the task with the
  // user name and password to register with. Registers nothing itself.
  bool Execute(const QString& taskName, WinTask::TWinTask& task, QString& userName, QString& password);

  void done(int r) override;

  // The advanced options opener (tests may drive the dialog through the dialog service).
  std::function<bool(AdvancedScheduleDlg::TAdvancedSettings&)> AbreAvanzadas;
  AdvancedScheduleDlg::TAdvancedSettings AdvSet;

  QStackedWidget* pcMain;
  QWidget* tsProgram;
  QWidget* tsSchedule;
  QStackedWidget* pcSteps;
  QWidget *tsDaily, *tsWeekly, *tsMonthly, *tsOneTime, *tsEvent, *tsUser;
  QLineEdit* edJobName;
  QLineEdit *edProg, *edWorkDir, *edOptions;
  QPushButton *btnProg, *btWorkDir;
  QButtonGroup* rgPriority;
  QButtonGroup* rgCycle;
  QCheckBox* cbEnabled;
  QPushButton *btnBack, *btnNext, *btnCancel;
  // Daily
  QDateEdit* dpStartDaily; QTimeEdit* tpStartDaily;
  QRadioButton *rbEveryDay, *rbSkipDays; QSpinBox* udDays; QLabel* laDays; QPushButton* btAdvDaily;
  // Weekly: cbDays[0] Monday ... cbDays[6] Sunday
  QDateEdit* dpStartWeekly; QTimeEdit* tpStartWeekly; QSpinBox* udWeeks; QCheckBox* cbDays[7];
  QPushButton* btExtWeek;
  // Monthly: cbMonths[0] January ... cbMonths[11] December
  QDateEdit* dpStartMonthly; QTimeEdit* tpStartMonthly;
  QRadioButton *rbDayOfMonth, *rbSpecialday;
  CheckBoxes::TCheckComboBox *ccMonthDays, *ccMonthStart, *ccWeekdays;
  QCheckBox* cbMonths[12]; QPushButton* btExtMon;
  // One time
  QDateEdit* dpStartOneTime; QTimeEdit* tpStartOneTime;
  QCheckBox* cbRandom; QSpinBox* udRandom; QComboBox* cbRndUnit; QPushButton* btAdvOneTime;
  // Log-on and wake-up
  QLabel *laEvent, *laUser; QCheckBox* cbActivate; QDateEdit* dpEventTime; QTimeEdit* tpEventTime;
  QCheckBox* cbDelay; QSpinBox* udDelay; QComboBox* cbDelUnit; QPushButton* btEvAdv;
  // User
  QLineEdit* leDesc; QRadioButton *rbLoggedUser, *rbAnyUser; QLineEdit *edUser, *edPwd;

private:
  void NextClick();
  void BackClick();
  void ShowStepOfCycle();
  QWidget* StepOfCycle() const;
  void UpdateUserControls();
  void SetAllDates(const QDate& d);
  void SetAllTimes(const QTime& t);
  void Defaults();
  bool LoadTrigger(WinTask::TWinTaskTrigger& t, const WinTask::TWinTask& task);
  void WriteBack(WinTask::TWinTask& task, QString& userName, QString& password);
  QDateTime StartOfSteps() const;
  void Avanzadas();

  QDateEdit* fechas_[5];
  QTimeEdit* horas_[5];
  bool sincronizando_ = false;
  int accion_ = -1;
};

// Starts the task scheduler of this user into WinTasks; the code (0 on success) is kept by the
// settings window for btbNewClick.
// What the owner is told when the scheduler cannot be used: the user's service manager is
// missing (SCHED_E_SERVICE_NOT_RUNNING), or another start failure. The code and the system's
// own text go to the log only.
inline const QString kSinAdministradorServicios = QStringLiteral(
    "No se pueden programar respaldos en este equipo: falta el administrador de servicios de su "
    "usuario (systemd), que es quien inicia las tareas programadas.\n\n"
    "Qué hacer: entre al equipo con la sesión de escritorio normal de su usuario, o pida a soporte "
    "técnico que active los servicios de su usuario (loginctl enable-linger). Mientras tanto puede "
    "activar el respaldo automático al salir del programa.");
QString TextoSinProgramador(int32_t codigo);

int32_t IniciaProgramadorTareas(std::unique_ptr<WinTask::TWinTaskScheduler>& WinTasks);

// "Configurar respaldos": with a scheduler that did not start, starts it again and, when it
// still fails, says in Spanish what is missing and what to do (the code and the reason go to
// the log); else opens the wizard on the task, new or
// as registered, and registers what was accepted.
void btbNewClick(QWidget* owner, std::unique_ptr<WinTask::TWinTaskScheduler>& WinTasks, int32_t& codigoInicio);

// The system's text of a code's low 16 bits, as the registration failure shows it.
QString TextoCodigo(uint32_t code);

} // namespace TaskSchedDlg
