#pragma once
// Cash-cut item: cash advances of customers.
#include "cash_reports/CteThreadUnit.h"

namespace cteAnticipoContado {

class TAnticipoContado : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TAnticipoContado"; }

protected:
  void ExecQuery() override;
};

} // namespace cteAnticipoContado
