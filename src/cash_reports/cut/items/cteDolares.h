#pragma once
// Cash-cut item: US dollars received, for information.
#include "cash_reports/CteThreadUnit.h"

namespace cteDolares {

class TDolares : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TDolares"; }

protected:
  void ExecQuery() override;
};

} // namespace cteDolares
