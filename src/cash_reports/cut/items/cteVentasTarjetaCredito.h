#pragma once
// Cash-cut item: sales paid by card.
#include "cash_reports/CteThreadUnit.h"

namespace cteVentasTarjetaCredito {

class TVentasTarjetaCredito : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TVentasTarjetaCredito"; }

protected:
  void ExecQuery() override;
};

} // namespace cteVentasTarjetaCredito
