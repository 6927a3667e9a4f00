/*
 * Lets the user edit a TAdvancedSettings in a modal dialog built in code. The constructor creates
 * the widgets and the connections that grey out what an unticked box governs. Execute then copies
 * the settings into the widgets, waits for the user and, on OK, converts the widgets back. The
 * settings hold times as minutes, while the dialog shows a number with a unit beside it, so both
 * halves of Execute must agree on the order of the entries in the unit lists.
 */
#include "settings/config/schedule/AdvancedScheduleDlg.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace AdvancedScheduleDlg {

QDateTime FechaExpiraPropuesta(const QDate& hoy)
{
  // The length is that of hoy's own year: 10/01/2024 plus 366 days is 10/01/2025.
  return QDateTime(hoy.addDays(QDate::isLeapYear(hoy.year()) ? 366 : 365), QTime(12, 0));
}

namespace {
// The least repetition interval and run-time limit, in the unit shown: every 0 would be no
// repetition and a limit of 0 no limit at all, while the box says otherwise.
constexpr int kMinimo = 1;

QSpinBox* Numero(const QString& nombre, QWidget* padre)
{
  auto* s = new QSpinBox(padre);
  s->setObjectName(nombre);
  return s;
}
} // namespace

TAdvancedScheduleDialog::TAdvancedScheduleDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("AdvancedScheduleDialog"));
  setWindowTitle(QStringLiteral("Advanced Schedule Options"));
  auto* v = new QVBoxLayout(this);

  auto* expira = new QHBoxLayout;
  cbExpire = new QCheckBox(QStringLiteral("Expira:"), this);
  cbExpire->setObjectName(QStringLiteral("cbExpire"));
  dpExpire = new QDateEdit(this);
  dpExpire->setObjectName(QStringLiteral("dpExpire"));
  dpExpire->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  dpExpire->setCalendarPopup(true);
  dtExpire = new QTimeEdit(this);
  dtExpire->setObjectName(QStringLiteral("dtExpire"));
  dtExpire->setDisplayFormat(QStringLiteral("HH:mm"));
  expira->addWidget(cbExpire);
  expira->addWidget(dpExpire);
  expira->addWidget(dtExpire);
  expira->addStretch();
  v->addLayout(expira);

  cbRepeat = new QCheckBox(QStringLiteral("Repetir tarea:"), this);
  cbRepeat->setObjectName(QStringLiteral("cbRepeat"));
  v->addWidget(cbRepeat);
  pnRepeat = new QWidget(this);
  pnRepeat->setObjectName(QStringLiteral("pnRepeat"));
  auto* g = new QGridLayout(pnRepeat);
  udInterval = Numero(QStringLiteral("udInterval"), pnRepeat);
  cbRepUnit = new QComboBox(pnRepeat);
  cbRepUnit->setObjectName(QStringLiteral("cbRepUnit"));
  cbRepUnit->addItems({QStringLiteral("hour(s)"), QStringLiteral("minute(s)")});
  udHours = Numero(QStringLiteral("udHours"), pnRepeat);
  udHours->setRange(0, 168);
  udMinutes = Numero(QStringLiteral("udMinutes"), pnRepeat);
  udMinutes->setRange(0, 59);
  g->addWidget(new QLabel(QStringLiteral("cada:"), pnRepeat), 0, 0);
  g->addWidget(udInterval, 0, 1);
  g->addWidget(cbRepUnit, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("duración:"), pnRepeat), 1, 0);
  g->addWidget(udHours, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("hour(s)"), pnRepeat), 1, 2);
  g->addWidget(udMinutes, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("minutes"), pnRepeat), 1, 4);
  v->addWidget(pnRepeat);

  auto* limite = new QHBoxLayout;
  cbLimit = new QCheckBox(QStringLiteral("Detener la tarea si dura más de:"), this);
  cbLimit->setObjectName(QStringLiteral("cbLimit"));
  udLimit = Numero(QStringLiteral("udLimit"), this);
  cbLimitUnit = new QComboBox(this);
  cbLimitUnit->setObjectName(QStringLiteral("cbLimitUnit"));
  cbLimitUnit->addItems({QStringLiteral("day(s)"), QStringLiteral("hour(s)"), QStringLiteral("minute(s)")});
  limite->addWidget(cbLimit);
  limite->addWidget(udLimit);
  limite->addWidget(cbLimitUnit);
  limite->addStretch();
  v->addLayout(limite);

  cbReRun = new QCheckBox(
      QStringLiteral("Ejecute la tarea lo antes posible después de que se pierda un inicio programado"), this);
  cbReRun->setObjectName(QStringLiteral("cbReRun"));
  v->addWidget(cbReRun);

  auto* botones = new QDialogButtonBox(this);
  auto* ok = botones->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  auto* cancel = botones->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addWidget(botones);

  // Ties the enabled state of some widgets to a check box. The list is copied into a vector
  // because the array behind an initializer_list ends with the call, long before the slot runs.
  // toggled comes only when the state changes, so Execute also sets the enabled states itself.
  auto sigue = [](QCheckBox* c, std::initializer_list<QWidget*> ws) {
    QObject::connect(c, &QCheckBox::toggled, c, [ws = std::vector<QWidget*>(ws)](bool on) {
      for (QWidget* w : ws)
        w->setEnabled(on);
    });
  };
  sigue(cbExpire, {dpExpire, dtExpire});
  sigue(cbRepeat, {pnRepeat});
  sigue(cbLimit, {udLimit, cbLimitUnit});
  // activated is emitted for a choice by the user and not for setCurrentIndex, so the defaults
  // these slots fill in do not overwrite the values Execute loads.
  connect(cbRepUnit, &QComboBox::activated, this, &TAdvancedScheduleDialog::RepUnitChosen);
  connect(cbLimitUnit, &QComboBox::activated, this, &TAdvancedScheduleDialog::LimitUnitChosen);

  // On creation: today at 12:00, repetition in hours.
  dpExpire->setDate(QDate::currentDate());
  dtExpire->setTime(QTime(12, 0));
  cbRepUnit->setCurrentIndex(0);
}

// A new unit replaces the numbers with its own defaults instead of converting them: 30 minutes
// during 6 hours, or 1 hour during 24. The range is set before the value, since setValue clamps to
// the range in force. 1439 minutes is one short of a day and 167 hours one short of a week.
void TAdvancedScheduleDialog::RepUnitChosen(int index)
{
  if (index == 1) {
    udInterval->setRange(kMinimo, 1439);
    udInterval->setValue(30);
    udInterval->setSingleStep(10);
    udHours->setValue(6);
  } else {
    udInterval->setRange(kMinimo, 167);
    udInterval->setValue(1);
    udInterval->setSingleStep(1);
    udHours->setValue(24);
  }
  udMinutes->setValue(0);
}

// The three tables run parallel to the entries of cbLimitUnit, so a change to that list needs the
// same change here and in factores in Execute. Choosing hours, for example, gives a range of 1 to
// 167, the value 6 and steps of 1.
void TAdvancedScheduleDialog::LimitUnitChosen(int index)
{
  static const int maximos[] = {3650, 167, 1439};
  static const int valores[] = {3, 6, 30};
  static const int pasos[] = {1, 1, 10};
  if (index < 0 || index > 2)
    return;
  udLimit->setRange(kMinimo, maximos[index]);
  udLimit->setValue(valores[index]);
  udLimit->setSingleStep(pasos[index]);
}

bool TAdvancedScheduleDialog::Execute(TAdvancedSettings& s)
{
  cbExpire->setChecked(s.UseEndDate);
  dpExpire->setEnabled(s.UseEndDate);
  dtExpire->setEnabled(s.UseEndDate);
  // An unticked expiry gets the proposal too, so the fields already hold a usable date when the
  // user ticks the box.
  const QDateTime fin = s.UseEndDate && s.EndDate.isValid() ? s.EndDate : FechaExpiraPropuesta(QDate::currentDate());
  dpExpire->setDate(fin.date());
  dtExpire->setTime(fin.time());

  cbRepeat->setChecked(s.RepeatTask);
  pnRepeat->setEnabled(s.RepeatTask);
  // Whole hours are shown as hours and the rest as minutes: 120 gives 2 hour(s), 90 gives 90
  // minute(s). An interval of 0 takes the hours branch and the range raises it to 1.
  if (s.MinutesInterval % 60 != 0) {
    cbRepUnit->setCurrentIndex(1);
    udInterval->setRange(kMinimo, 1439);
    udInterval->setValue(s.MinutesInterval);
  } else {
    cbRepUnit->setCurrentIndex(0);
    udInterval->setRange(kMinimo, 167);
    udInterval->setValue(s.MinutesInterval / 60);
  }
  udHours->setValue(s.MinutesDuration / 60);
  udMinutes->setValue(s.MinutesDuration % 60);

  cbLimit->setChecked(s.UseLimit);
  udLimit->setEnabled(s.UseLimit);
  cbLimitUnit->setEnabled(s.UseLimit);
  cbReRun->setChecked(s.ReRun);
  // 4320 minutes show as 3 days, 1500 as 25 hours and 90 as 90 minutes. From 10080 (7 days) on,
  // days are used, because the hour box ends at 167. A limit of 0 counts as days and is raised to
  // 1.
  if (s.MinutesLimit % 1440 == 0 || s.MinutesLimit >= 10080) {
    cbLimitUnit->setCurrentIndex(0);
    // Up to a year; a longer limit, chosen here in day(s) (up to 3650), shows as it is, so that
    // OK gives it back unchanged.
    udLimit->setRange(kMinimo, s.MinutesLimit / 1440 > 365 ? 3650 : 365);
    udLimit->setValue(s.MinutesLimit / 1440);
  } else if (s.MinutesLimit % 60 != 0 && s.MinutesLimit < 1440) {
    cbLimitUnit->setCurrentIndex(2);
    udLimit->setRange(kMinimo, 1439);
    udLimit->setValue(s.MinutesLimit);
  } else {
    cbLimitUnit->setCurrentIndex(1);
    udLimit->setRange(kMinimo, 167);
    udLimit->setValue(s.MinutesLimit / 60);
  }

  if (ui::ExecModal(*this) != QDialog::Accepted)
    return false;

  s.UseEndDate = cbExpire->isChecked();
  // An unticked expiry leaves the old EndDate in place; a ticked one is stored without seconds,
  // which the field does not show.
  if (s.UseEndDate) {
    const QTime t = dtExpire->time();
    s.EndDate = QDateTime(dpExpire->date(), QTime(t.hour(), t.minute()));
  }
  s.MinutesInterval = udInterval->value() * (cbRepUnit->currentIndex() == 0 ? 60 : 1);
  s.RepeatTask = cbRepeat->isChecked();
  s.MinutesDuration = udHours->value() * 60 + udMinutes->value();
  // A duration no longer than the interval would leave no room for a second run: with an interval
  // of 60, a duration of 30 is stored as 61.
  if (s.MinutesInterval >= s.MinutesDuration)
    s.MinutesDuration = s.MinutesInterval + 1;
  static const int factores[] = {1440, 60, 1};
  s.MinutesLimit = udLimit->value() * factores[qBound(0, cbLimitUnit->currentIndex(), 2)];
  s.UseLimit = cbLimit->isChecked();
  s.ReRun = cbReRun->isChecked();
  return true;
}

bool EjecutaOpcionesAvanzadas(TAdvancedSettings& s)
{
  TAdvancedScheduleDialog dlg(QApplication::activeWindow());
  return dlg.Execute(s);
}

} // namespace AdvancedScheduleDlg
