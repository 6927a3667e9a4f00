#pragma once
// The SAT tax regimes picker (C_REGIMENFISCAL), "Régimen Fiscal". Its search runs from
// "Buscar" only; "Aceptar" is the default button, so Enter takes the focused row.
#include "catalogue/Sat.RegimenFiscal.h"
#include "catalogue/SatBusqueda.h"

namespace SatRegimenFiscal {

class TfrmRegimenFiscal : public SatBusqueda::TfrmBusquedaSatLista<Sat::RegimenFiscal::TRegimenFiscalManager> {
public:
  explicit TfrmRegimenFiscal(QWidget* owner = nullptr);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::RegimenFiscal::TRegimenItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::RegimenFiscal::TRegimenItem& item, int columna) const override;
};

} // namespace SatRegimenFiscal
