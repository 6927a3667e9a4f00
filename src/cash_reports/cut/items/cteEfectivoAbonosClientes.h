#pragma once
// Cash-cut item: payments on customer credit accounts, cash and card apart.
#include "cash_reports/CteThreadUnit.h"

namespace cteEfectivoAbonosClientes {

class TEfectivoAbonosClientes : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TEfectivoAbonosClientes"; }

protected:
  void ExecQuery() override;
};

} // namespace cteEfectivoAbonosClientes
