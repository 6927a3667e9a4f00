#pragma once
// The SAT currencies picker (C_MONEDA), "Moneda". The invoice keys and the settings window
// take ID() (such as "MXN") and Descripcion().
#include "catalogue/sat/MonedaModelo.h"
#include "catalogue/sat/Busqueda.h"

namespace Sat::MonedaBusqueda {

class TfrmMonedaSat : public Sat::Busqueda::TfrmBusquedaSatLista<Sat::MonedaModelo::TMonedaSatManager> {
public:
  explicit TfrmMonedaSat(QWidget* owner = nullptr);

  // Kept for callers that name it; the picker never fills it.
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::MonedaModelo::TMonedaItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::MonedaModelo::TMonedaItem& item, int columna) const override;

private:
  QString FNombre;
};

} // namespace Sat::MonedaBusqueda
