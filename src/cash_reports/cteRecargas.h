#pragma once
// Cash-cut item: phone top-ups and bill payments, cash and card apart, and the completed
// top-ups of the window whose payment was never stored (Avisos).
#include "cash_reports/CteThreadUnit.h"

namespace cteRecargas {

class TRecargasTotales : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TRecargasTotales"; }

protected:
  void ExecQuery() override;
};

} // namespace cteRecargas
