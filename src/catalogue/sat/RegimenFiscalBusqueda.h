#pragma once
// The SAT tax regimes picker (C_REGIMENFISCAL), "Régimen Fiscal". Its search runs from
// "Buscar" only; "Aceptar" is the default button, so Enter takes the focused row.
#include "catalogue/sat/RegimenFiscalModelo.h"
#include "catalogue/sat/Busqueda.h"

namespace Sat::RegimenFiscalBusqueda {

class TfrmRegimenFiscal : public Sat::Busqueda::TfrmBusquedaSatLista<Sat::RegimenFiscalModelo::TRegimenFiscalManager> {
public:
  explicit TfrmRegimenFiscal(QWidget* owner = nullptr);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::RegimenFiscalModelo::TRegimenItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::RegimenFiscalModelo::TRegimenItem& item, int columna) const override;
};

} // namespace Sat::RegimenFiscalBusqueda
