#pragma once
// Cash-cut item: layaway payments, cash and card apart.
#include "cash_reports/CteThreadUnit.h"

namespace cteAbonosApartados {

class TAbonosApartados : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TAbonosApartados"; }

protected:
  void ExecQuery() override;
};

} // namespace cteAbonosApartados
