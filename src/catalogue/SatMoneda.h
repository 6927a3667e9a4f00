#pragma once
// The SAT currencies picker (C_MONEDA), "Moneda". The invoice keys and the settings window
// take ID() (such as "MXN") and Descripcion().
#include "catalogue/SAT.Moneda.h"
#include "catalogue/SatBusqueda.h"

namespace SatMoneda {

class TfrmMonedaSat : public SatBusqueda::TfrmBusquedaSatLista<SAT::Moneda::TMonedaSatManager> {
public:
  explicit TfrmMonedaSat(QWidget* owner = nullptr);

  // Kept for callers that name it; the picker never fills it.
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(SAT::Moneda::TMonedaItem& item, db::TZQuery& q) override;
  QString TextoColumna(const SAT::Moneda::TMonedaItem& item, int columna) const override;

private:
  QString FNombre;
};

} // namespace SatMoneda
