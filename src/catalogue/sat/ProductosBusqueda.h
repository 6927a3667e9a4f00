#pragma once
// The SAT product-and-service keys picker (C_CLAVEPRODSERV), "Claves de Productos y
// Servicios". The article window takes ID() into its SAT key box.
#include "catalogue/sat/ProductosModelo.h"
#include "catalogue/sat/Busqueda.h"

namespace Sat::ProductosBusqueda {

class TfrmProductosSat : public Sat::Busqueda::TfrmBusquedaSatLista<Sat::ProductosModelo::TProductosSatManager> {
public:
  explicit TfrmProductosSat(QWidget* owner = nullptr);

  // Kept for callers that name it; the picker never fills it.
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::ProductosModelo::TProductoItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::ProductosModelo::TProductoItem& item, int columna) const override;

private:
  QString FNombre;
};

} // namespace Sat::ProductosBusqueda
