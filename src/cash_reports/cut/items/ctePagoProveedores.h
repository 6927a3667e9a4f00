#pragma once
// Cash-cut item: cash purchases and payments on supplier accounts.
#include "cash_reports/CteThreadUnit.h"

namespace ctePagoProveedores {

class TPagoProveedores : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TPagoProveedores"; }

protected:
  void ExecQuery() override;
};

} // namespace ctePagoProveedores
