#pragma once
// Cash-cut item: sales paid with vouchers.
#include "cash_reports/CteThreadUnit.h"

namespace cteVentasVales {

class TVentasVales : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TVentasVales"; }

protected:
  void ExecQuery() override;
};

} // namespace cteVentasVales
