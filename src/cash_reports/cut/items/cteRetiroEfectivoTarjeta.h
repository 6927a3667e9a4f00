#pragma once
// Cash-cut item: cash handed out against a card charge.
#include "cash_reports/CteThreadUnit.h"

namespace cteRetiroEfectivoTarjeta {

class TRetiroEfectivoTarjeta : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TRetiroEfectivoTarjeta"; }

protected:
  void ExecQuery() override;
};

} // namespace cteRetiroEfectivoTarjeta
