#pragma once
// The advanced options of the task wizard's trigger: expiry, repetition (interval and
// duration), run-time limit and the catch-up of a missed start.
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace AdvancedScheduleDlg {

struct TAdvancedSettings {
  bool UseEndDate = false;
  bool RepeatTask = false;
  bool UseLimit = false;
  bool ReRun = false;
  QDateTime EndDate;
  int32_t MinutesLimit = 0;
  int32_t MinutesInterval = 0;
  int32_t MinutesDuration = 0;
};

// The expiry offered when none is set: a year from today (366 days in a leap year) at 12:00.
QDateTime FechaExpiraPropuesta(const QDate& hoy);

class TAdvancedScheduleDialog : public QDialog {
  Q_OBJECT
public:
  explicit TAdvancedScheduleDialog(QWidget* parent = nullptr);
  // Shows the options; true when closed with OK, and only then is s changed.
  bool Execute(TAdvancedSettings& s);

  QCheckBox* cbExpire;
  QDateEdit* dpExpire;
  QTimeEdit* dtExpire;
  QCheckBox* cbRepeat;
  QWidget* pnRepeat;
  QSpinBox* udInterval;
  QComboBox* cbRepUnit;     // "hour(s)", "minute(s)"
  QSpinBox* udHours;
  QSpinBox* udMinutes;
  QCheckBox* cbLimit;
  QSpinBox* udLimit;
  QComboBox* cbLimitUnit;   // "day(s)", "hour(s)", "minute(s)"
  QCheckBox* cbReRun;

private:
  void RepUnitChosen(int index);
  void LimitUnitChosen(int index);
};

// Creates the dialog under the application's active window, runs Execute and frees it.
bool EjecutaOpcionesAvanzadas(TAdvancedSettings& s);

} // namespace AdvancedScheduleDlg
