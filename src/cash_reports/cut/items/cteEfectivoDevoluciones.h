#pragma once
// Cash-cut item: returns of active sales.
#include "cash_reports/CteThreadUnit.h"

namespace cteEfectivoDevoluciones {

class TEfectivoDevoluciones : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TEfectivoDevoluciones"; }

protected:
  void ExecQuery() override;
};

} // namespace cteEfectivoDevoluciones
