#pragma once
// Cash-cut item: sales paid in cash.
#include "cash_reports/CteThreadUnit.h"

namespace cteVentasTotales {

class TVentasTotales : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TVentasTotales"; }

protected:
  void ExecQuery() override;
};

} // namespace cteVentasTotales
