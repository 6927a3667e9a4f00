/*
 * Turns an amount into a count of notes and coins, and takes a cut by typing those counts and
 * answering the dialogs that follow.
 */
#include "support/CorteContado.h"

#include "support/ComandosVentas.h"
#include "support/Ventanas.h"

#include "cash_reports/cut/ConteoBilletes.h"
#include "sales/FechaUnit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace testenv {

QList<int> Billetes(money::Currency pesos)
{
  // Raw amounts hold 10000 per peso, so the list runs from 1000 pesos to 0.50. For 1786.50 the
  // counts are 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1. A remainder under 0.50 is dropped.
  static const int64_t valores[] = {10000000, 5000000, 2000000, 1000000, 500000, 200000,
                                    100000,   50000,   20000,   10000,   5000};
  QList<int> conteo;
  int64_t resto = qMax(pesos, money::Currency()).raw();
  for (int64_t v : valores) {
    conteo << int(resto / v);
    resto %= v;
  }
  return conteo;
}

void CortaContado(CorteCaja::TfrmCorteCaja& w, const QList<int>& conteo, const QString& dolares)
{
  muestra(&w);
  for (int i = 0; i < conteo.size(); ++i) {
    // The count boxes are numbered from 1, the list from 0.
    QLineEdit* e = w.grpBilletes->Caja(i + 1);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::number(conteo[i]));
  }
  if (!dolares.isEmpty()) {
    w.grpBilletes->txtDolares->setFocus();
    w.grpBilletes->txtDolares->selectAll();
    QTest::keyClicks(w.grpBilletes->txtDolares, dolares);
  }
  ui::DialogTester::queueAnswer(ui::IDYES);   // the coins are loaded
  AutorizaSupervisor();
  ui::DialogTester::queueModal([](QDialog& d) {
    auto& f = static_cast<FechaUnit::TfrmFecha&>(d);
    fakes::Teclea(f.cmbCajas->lineEdit(), QStringLiteral("1"));
    f.btnAceptar->click();
  });
  clic(w.btnDoCorteZ);
  // Keeps events running until the cut ends. On timeout the macro fails the test and returns from
  // this function only.
  QTRY_VERIFY_WITH_TIMEOUT(!w.Ocupado(), 30000);
}

} // namespace testenv
