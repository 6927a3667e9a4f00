#pragma once
// The SAT product-and-service keys picker (C_CLAVEPRODSERV), "Claves de Productos y
// Servicios". The article window takes ID() into its SAT key box.
#include "catalogue/SAT.Productos.h"
#include "catalogue/SatBusqueda.h"

namespace SatProductos {

class TfrmProductosSat : public SatBusqueda::TfrmBusquedaSatLista<SAT::Productos::TProductosSatManager> {
public:
  explicit TfrmProductosSat(QWidget* owner = nullptr);

  // Kept for callers that name it; the picker never fills it.
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(SAT::Productos::TProductoItem& item, db::TZQuery& q) override;
  QString TextoColumna(const SAT::Productos::TProductoItem& item, int columna) const override;

private:
  QString FNombre;
};

} // namespace SatProductos
