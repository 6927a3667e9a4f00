/*
 * Declares the cut item that totals the rows of Retiros and leaves the card part at zero.
 */
#pragma once
// Cash-cut item: cash withdrawals.
#include "cash_reports/CteThreadUnit.h"

namespace cteRetiroEfectivo {

class TRetiroEfectivo : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TRetiroEfectivo"; }

protected:
  void ExecQuery() override;
};

} // namespace cteRetiroEfectivo
