#pragma once
// A new cut of box 1 taken the way the cashier takes it, with the drawer counted first:
//
//   CorteCaja::TfrmCorteCaja w;
//   testenv::CortaContado(w, testenv::Billetes(pesos));
//   QCOMPARE(w.txtDiferencia->text(), QStringLiteral("0.00"));
#include "cash_reports/cut/CorteCaja.h"
#include "platform/money/Currency.h"

#include <QList>
#include <QString>

namespace testenv {

// The notes and coins of an amount of pesos, largest first, as the count boxes take them (a
// negative amount counts nothing).
QList<int> Billetes(money::Currency pesos);

// Shows w, types the counts into its count boxes (and, when given, the dollars), then "Hacer
// Corte" answered: the coins are loaded, the supervisor authorizes, box 1. Returns once the
// cut has ended.
void CortaContado(CorteCaja::TfrmCorteCaja& w, const QList<int>& conteo, const QString& dolares = {});

} // namespace testenv
