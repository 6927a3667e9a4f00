#pragma once
// Cash-cut item: opening cash.
#include "cash_reports/CteThreadUnit.h"

namespace cteEfectivoInicial {

class TEfectivoInicial : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TEfectivoInicial"; }

protected:
  void ExecQuery() override;
};

} // namespace cteEfectivoInicial
