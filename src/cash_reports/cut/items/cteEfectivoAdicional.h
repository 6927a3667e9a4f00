#pragma once
// Cash-cut item: additional cash put into the drawer.
#include "cash_reports/CteThreadUnit.h"

namespace cteEfectivoAdicional {

class TEfectivoAdicional : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TEfectivoAdicional"; }

protected:
  void ExecQuery() override;
};

} // namespace cteEfectivoAdicional
