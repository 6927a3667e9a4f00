/*
 * Declares the cut item whose query shares each expense's cash among its lines and adds it up.
 */
#pragma once
// Cash-cut item: expense purchases.
#include "cash_reports/CteThreadUnit.h"

namespace ctePagoGastos {

class TPagoGastos : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TPagoGastos"; }

protected:
  void ExecQuery() override;
};

} // namespace ctePagoGastos
