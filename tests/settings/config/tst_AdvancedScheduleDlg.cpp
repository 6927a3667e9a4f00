// The advanced schedule options and the check combo box: the expiry proposed a year ahead
// (366 days in a leap year), the units a limit is shown in, a repetition whose interval is not
// below its duration, Cancel changing nothing; the combo's default item, its masks and the
// click that toggles a row and keeps the list open.
#include "support/TestEnv.h"

#include "platform/ui/Dialogs.h"
#include "settings/config/schedule/AdvancedScheduleDlg.h"
#include "settings/config/schedule/CheckBoxes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>

using AdvancedScheduleDlg::TAdvancedScheduleDialog;
using AdvancedScheduleDlg::TAdvancedSettings;
using CheckBoxes::TCheckComboBox;
using ui::DialogTester;

// The dialog tests share one pattern. Execute blocks while the dialog is open, so the handler that
// works its controls is queued first with queueModal; it ends with accept or reject, which decides
// what Execute returns. Only then are the settings passed to Execute compared. The combo tests
// drive the widget directly.
class TestAdvancedScheduleDlg : public QObject {
  Q_OBJECT
private slots:
  // Runs before every test function and every data row, so nothing queued or recorded by one
  // reaches the next.
  void init() { DialogTester::clear(); }
  void expiraPropuesta_data();
  void expiraPropuesta();
  void limiteMostrado_data();
  void limiteMostrado();
  void repeticionAceptada_data();
  void repeticionAceptada();
  void limiteAceptado_data();
  void limiteAceptado();
  void cancelarNoCambiaNada();
  void aceptarSinCambiosConserva_data();
  void aceptarSinCambiosConserva();
  void comboPorOmision();
  void comboMascaras_data();
  void comboMascaras();
  void comboClicAlternaYSigueAbierta();
};

void TestAdvancedScheduleDlg::expiraPropuesta_data()
{
  QTest::addColumn<QDate>("hoy");
  QTest::addColumn<QDateTime>("propuesta");
  // The year of today's date sets the length, not whether a 29 February lies ahead: 10 March 2028
  // plus 366 days is 11 March 2029, while 5 January 2028 plus 366 is again 5 January.
  QTest::newRow("leap year, 10 March") << QDate(2028, 3, 10) << QDateTime(QDate(2029, 3, 11), QTime(12, 0));
  QTest::newRow("common year, 10 March") << QDate(2026, 3, 10) << QDateTime(QDate(2027, 3, 10), QTime(12, 0));
  QTest::newRow("leap year, before February ends") << QDate(2028, 1, 5) << QDateTime(QDate(2029, 1, 5), QTime(12, 0));
}

void TestAdvancedScheduleDlg::expiraPropuesta()
{
  QFETCH(QDate, hoy);
  QFETCH(QDateTime, propuesta);
  QCOMPARE(AdvancedScheduleDlg::FechaExpiraPropuesta(hoy), propuesta);
}

void TestAdvancedScheduleDlg::limiteMostrado_data()
{
  QTest::addColumn<int>("minutos");
  QTest::addColumn<QString>("unidad");
  QTest::addColumn<int>("valor");
  QTest::addColumn<int>("maximo");
  // The unit is the largest that divides the minutes exactly: 4320 is 3 x 1440, so days; 1500 is
  // 25 x 60 but not whole days, so hours; 90 is neither, so minutes. The maximum goes with the
  // unit: 1439 minutes is one short of a day and 167 hours one short of a week.
  QTest::newRow("4320") << 4320 << "day(s)" << 3 << 365;
  QTest::newRow("90") << 90 << "minute(s)" << 90 << 1439;
  QTest::newRow("120") << 120 << "hour(s)" << 2 << 167;
  QTest::newRow("10080") << 10080 << "day(s)" << 7 << 365;
  QTest::newRow("1500") << 1500 << "hour(s)" << 25 << 167;
}

void TestAdvancedScheduleDlg::limiteMostrado()
{
  QFETCH(int, minutos);
  QFETCH(QString, unidad);
  QFETCH(int, valor);
  QFETCH(int, maximo);
  TAdvancedSettings s;
  s.UseLimit = true;
  s.MinutesLimit = minutos;
  s.MinutesInterval = 60;
  s.MinutesDuration = 1440;
  QString unidadVista;
  // These start at values no row expects, so the comparisons fail if the handler never runs.
  int valorVisto = -1, maximoVisto = -1;
  bool propuestaVista = false;
  DialogTester::queueModal([&](QDialog& d) {
    // The cast holds because the dialog opened by Execute below is the one this handler receives.
    auto& dlg = static_cast<TAdvancedScheduleDialog&>(d);
    unidadVista = dlg.cbLimitUnit->currentText();
    valorVisto = dlg.udLimit->value();
    maximoVisto = dlg.udLimit->maximum();
    // No expiry set: a year from today at 12:00, not editable until "Expira:" is checked.
    propuestaVista = QDateTime(dlg.dpExpire->date(), dlg.dtExpire->time())
                         == AdvancedScheduleDlg::FechaExpiraPropuesta(QDate::currentDate())
                     && !dlg.dpExpire->isEnabled();
    dlg.reject();
  });
  TAdvancedScheduleDialog dlg;
  QVERIFY(!dlg.Execute(s));
  QCOMPARE(unidadVista, unidad);
  QCOMPARE(valorVisto, valor);
  QCOMPARE(maximoVisto, maximo);
  QVERIFY(propuestaVista);
}

void TestAdvancedScheduleDlg::repeticionAceptada_data()
{
  QTest::addColumn<int>("intervalo");
  QTest::addColumn<int>("unidad");   // 0 hours, 1 minutes
  QTest::addColumn<int>("horas");
  QTest::addColumn<int>("minutos");
  QTest::addColumn<int>("intervaloGuardado");
  QTest::addColumn<int>("duracionGuardada");
  // An interval that is not below the duration pushes the duration to one minute more than the
  // interval: 120 against 60 stores 121, and 60 against 60 stores 61. Where the interval is
  // already shorter, the duration is stored as entered: 6 h is 360, and 168 h 59 min is 168 x 60 +
  // 59 = 10139.
  QTest::newRow("2 h over 1 h") << 2 << 0 << 1 << 0 << 120 << 121;
  QTest::newRow("60 min over 60 min") << 60 << 1 << 1 << 0 << 60 << 61;
  QTest::newRow("30 min over 6 h") << 30 << 1 << 6 << 0 << 30 << 360;
  QTest::newRow("1 h over 168 h 59 min") << 1 << 0 << 168 << 59 << 60 << 10139;
  // A repetition every 0 is none: the least the fields take is 1 of the unit.
  QTest::newRow("0 h over 6 h: every hour") << 0 << 0 << 6 << 0 << 60 << 360;
  QTest::newRow("0 min over 1 h: every minute") << 0 << 1 << 1 << 0 << 1 << 60;
}

void TestAdvancedScheduleDlg::repeticionAceptada()
{
  QFETCH(int, intervalo);
  QFETCH(int, unidad);
  QFETCH(int, horas);
  QFETCH(int, minutos);
  QFETCH(int, intervaloGuardado);
  QFETCH(int, duracionGuardada);
  TAdvancedSettings s;
  s.MinutesInterval = 60;
  s.MinutesDuration = 1440;
  s.MinutesLimit = 4320;
  DialogTester::queueModal([&](QDialog& d) {
    auto& dlg = static_cast<TAdvancedScheduleDialog&>(d);
    dlg.cbRepeat->setChecked(true);
    dlg.cbRepUnit->setCurrentIndex(unidad);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it to run what the dialog does when the unit changes.
    emit dlg.cbRepUnit->activated(unidad);
    dlg.udInterval->setValue(intervalo);
    dlg.udHours->setValue(horas);
    dlg.udMinutes->setValue(minutos);
    dlg.cbExpire->setChecked(true);
    dlg.dpExpire->setDate(QDate(2027, 1, 31));
    // The 45 seconds are there to be dropped: the end date is stored as 18:30 exactly.
    dlg.dtExpire->setTime(QTime(18, 30, 45));
    dlg.accept();
  });
  TAdvancedScheduleDialog dlg;
  QVERIFY(dlg.Execute(s));
  QVERIFY(s.RepeatTask);
  QCOMPARE(s.MinutesInterval, intervaloGuardado);
  QCOMPARE(s.MinutesDuration, duracionGuardada);
  QVERIFY(s.UseEndDate);
  QCOMPARE(s.EndDate, QDateTime(QDate(2027, 1, 31), QTime(18, 30)));
  // The limit's controls were not touched, so its minutes come back unchanged.
  QCOMPARE(s.MinutesLimit, 4320);
}

// "Detener la tarea si dura más de:" keeps a limit of at least 1 of its unit: a limit of 0
// would be stored as no limit at all.
void TestAdvancedScheduleDlg::limiteAceptado_data()
{
  QTest::addColumn<int>("unidad");   // 0 days, 1 hours, 2 minutes
  QTest::addColumn<int>("valor");
  QTest::addColumn<int>("minutosGuardados");
  // Stored minutes are the value times its unit, with 0 raised to 1 first: 3 days is 3 x 1440 =
  // 4320, and 0 days becomes 1440.
  QTest::newRow("3 days") << 0 << 3 << 4320;
  QTest::newRow("0 days: one day") << 0 << 0 << 1440;
  QTest::newRow("0 hours: one hour") << 1 << 0 << 60;
  QTest::newRow("0 minutes: one minute") << 2 << 0 << 1;
}

void TestAdvancedScheduleDlg::limiteAceptado()
{
  QFETCH(int, unidad);
  QFETCH(int, valor);
  QFETCH(int, minutosGuardados);
  TAdvancedSettings s;
  s.MinutesInterval = 60;
  s.MinutesDuration = 1440;
  s.MinutesLimit = 4320;
  DialogTester::queueModal([&](QDialog& d) {
    auto& dlg = static_cast<TAdvancedScheduleDialog&>(d);
    dlg.cbLimit->setChecked(true);
    // The unit goes before the value because the range of udLimit depends on it; a value set first
    // would be held to the previous unit's range.
    dlg.cbLimitUnit->setCurrentIndex(unidad);
    emit dlg.cbLimitUnit->activated(unidad);
    dlg.udLimit->setValue(valor);
    dlg.accept();
  });
  TAdvancedScheduleDialog dlg;
  QVERIFY(dlg.Execute(s));
  QVERIFY(s.UseLimit);
  QCOMPARE(s.MinutesLimit, minutosGuardados);
}

void TestAdvancedScheduleDlg::aceptarSinCambiosConserva_data()
{
  QTest::addColumn<int>("limite");
  QTest::addColumn<int>("intervalo");
  QTest::addColumn<int>("duracion");
  QTest::newRow("limit of 3 days") << 4320 << 60 << 1440;
  // Chosen in this dialog in day(s) (up to 3650): shown again as it is, not cut to a year.
  QTest::newRow("limit of 1000 days") << 1000 * 1440 << 60 << 1440;
  // Smaller limits in days show a maximum of 365, so here the maximum has to grow with the stored
  // value; a QSpinBox would otherwise cut 3650 down without notice.
  QTest::newRow("limit of 3650 days") << 3650 * 1440 << 60 << 1440;
  // The limit of 90 minutes and the odd 59 minutes of duration would both change if anything were
  // rounded to whole hours.
  QTest::newRow("every 30 min over 168 h 59 min") << 90 << 30 << 10139;
}

// Opened on stored options and accepted untouched, the dialog gives back what it was given.
void TestAdvancedScheduleDlg::aceptarSinCambiosConserva()
{
  QFETCH(int, limite);
  QFETCH(int, intervalo);
  QFETCH(int, duracion);
  TAdvancedSettings s;
  // Both options are on, so their values pass through the controls as ones in use and the flags
  // must survive too.
  s.UseLimit = true;
  s.RepeatTask = true;
  s.MinutesLimit = limite;
  s.MinutesInterval = intervalo;
  s.MinutesDuration = duracion;
  DialogTester::queueModal([](QDialog& d) { d.accept(); });
  TAdvancedScheduleDialog dlg;
  QVERIFY(dlg.Execute(s));
  QCOMPARE(s.MinutesLimit, limite);
  QCOMPARE(s.MinutesInterval, intervalo);
  QCOMPARE(s.MinutesDuration, duracion);
  QVERIFY(s.UseLimit);
  QVERIFY(s.RepeatTask);
}

void TestAdvancedScheduleDlg::cancelarNoCambiaNada()
{
  TAdvancedSettings s;
  s.MinutesInterval = 90;
  s.MinutesDuration = 600;
  s.MinutesLimit = 90;
  DialogTester::queueModal([](QDialog& d) {
    auto& dlg = static_cast<TAdvancedScheduleDialog&>(d);
    // A 90-minute interval shows in minutes, the duration as 10 h 0 min.
    QCOMPARE(dlg.cbRepUnit->currentText(), QStringLiteral("minute(s)"));
    QCOMPARE(dlg.udInterval->value(), 90);
    QCOMPARE(dlg.udHours->value(), 10);
    QCOMPARE(dlg.udMinutes->value(), 0);
    // Changes made just before reject must stay in the controls: both flags are still false in the
    // settings afterwards.
    dlg.cbRepeat->setChecked(true);
    dlg.cbReRun->setChecked(true);
    dlg.reject();
  });
  TAdvancedScheduleDialog dlg;
  QVERIFY(!dlg.Execute(s));
  QVERIFY(!s.RepeatTask && !s.ReRun);
  QCOMPARE(s.MinutesInterval, 90);
}

void TestAdvancedScheduleDlg::comboPorOmision()
{
  TCheckComboBox cc;
  // The default may be set before the list has items. It is only remembered here; the check
  // appears when the combo is painted, which is why item 0 is still unchecked after the loop.
  cc.SetDefaultIndex(0);
  // The text before the bar is the long form, used in the tooltip, and the text after it the short
  // form, used in the closed combo. An item without a bar uses its one text for both.
  for (const char* t : {"Primero | 1er", "Segundo | 2o", "Último"})
    cc.AddChecked(QString::fromUtf8(t), false);
  QVERIFY(!cc.IsChecked(0));
  cc.show();
  QVERIFY(QTest::qWaitForWindowExposed(&cc));
  // repaint draws at once, without waiting for the event loop, so the default's check can be
  // tested on the next line.
  cc.repaint();
  QVERIFY(cc.IsChecked(0));
  QCOMPARE(cc.DisplayText(), QStringLiteral("1er"));
  QCOMPARE(cc.CheckedCount(), 1);
  // A new default takes the old one's check away; the next drawing checks the new one.
  cc.SetDefaultIndex(2);
  cc.repaint();
  QVERIFY(!cc.IsChecked(0));
  QVERIFY(cc.IsChecked(2));
  cc.SetChecked(1, true);
  // Checked items are joined in list order with a comma and no space, not in the order they were
  // checked.
  QCOMPARE(cc.DisplayText(), QStringLiteral("2o,Último"));
  cc.SetHintPrefix(QStringLiteral("Semanas: "));
  QCOMPARE(cc.toolTip(), QStringLiteral("Semanas: Segundo,Último"));
  cc.SetChecked(7, true);   // outside the list: nothing
  QCOMPARE(cc.CheckedCount(), 2);
  QVERIFY(!cc.IsChecked(-1));
}

void TestAdvancedScheduleDlg::comboMascaras_data()
{
  QTest::addColumn<QStringList>("marcados");
  QTest::addColumn<uint>("mascara");
  // Bit i stands for the item at index i, so day 15 is bit 14 and "Last", the 32nd item, is bit
  // 31. The shifts use 1u because bit 31 does not fit a positive signed int.
  QTest::newRow("1, 15 and Last") << QStringList{"1", "15", "Last"} << uint((1u << 0) | (1u << 14) | (1u << 31));
  QTest::newRow("31") << QStringList{"31"} << uint(1u << 30);
  QTest::newRow("none") << QStringList{} << uint(0);
}

void TestAdvancedScheduleDlg::comboMascaras()
{
  QFETCH(QStringList, marcados);
  QFETCH(uint, mascara);
  TCheckComboBox cc;
  for (int d = 1; d <= 31; ++d)
    cc.AddChecked(QString::number(d), false);
  cc.AddChecked(QStringLiteral("Last"), false);
  // findText matches the whole text by default, so "1" finds day 1 and not 15 or 31.
  for (const QString& m : marcados)
    cc.SetChecked(cc.findText(m), true);
  QCOMPARE(uint(cc.Selected()), mascara);
  // Written back, the same items and nothing else.
  TCheckComboBox otra;
  // Every item starts checked, so SetSelected must clear the bits missing from the mask as well as
  // set those present; with a mask of 0 nothing may stay checked.
  for (int i = 0; i < cc.count(); ++i)
    otra.AddChecked(cc.itemText(i), true);
  otra.SetSelected(mascara);
  QCOMPARE(uint(otra.Selected()), mascara);
  QCOMPARE(otra.SelectedIndexes(), cc.SelectedIndexes());
}

void TestAdvancedScheduleDlg::comboClicAlternaYSigueAbierta()
{
  QWidget ventana;
  // The window owns the combo and deletes it, so the test does not.
  auto* cc = new TCheckComboBox(&ventana);
  for (const char* t : {"Lunes | Lun", "Martes | Mar", "Miércoles | Mié"})
    cc->AddChecked(QString::fromUtf8(t), false);
  int avisos = 0;
  cc->OnCheckClick = [&](TCheckComboBox*) { ++avisos; };
  ventana.show();
  QVERIFY(QTest::qWaitForWindowExposed(&ventana));
  cc->showPopup();
  QAbstractItemView* lista = cc->view();
  QTRY_VERIFY(lista->isVisible());
  // visualRect is in viewport coordinates, so the clicks go to the viewport and not to the list
  // itself.
  const QRect fila = lista->visualRect(lista->model()->index(2, 0));
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, fila.center());
  QVERIFY(cc->IsChecked(2));
  QVERIFY(lista->isVisible());
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, fila.center());
  QVERIFY(!cc->IsChecked(2));
  // One notice for each click, whether it checks or unchecks the row.
  QCOMPARE(avisos, 2);
  // The space key toggles the current row, so row 1 is made current first. Row 2 was checked and
  // unchecked again, which leaves only "Mar" to show.
  lista->setCurrentIndex(lista->model()->index(1, 0));
  QTest::keyClick(lista, Qt::Key_Space);
  QVERIFY(cc->IsChecked(1));
  cc->hidePopup();
  QCOMPARE(cc->DisplayText(), QStringLiteral("Mar"));
}

TOLVAR_TEST_MAIN(TestAdvancedScheduleDlg)
#include "tst_AdvancedScheduleDlg.moc"
