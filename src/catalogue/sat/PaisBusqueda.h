/*
 * Specializes the shared list picker for countries by overriding its query, row-to-item and
 * cell-text steps. The items are kept in a TPaisSatManager, and the class adds no data of its own.
 */
#pragma once
// The SAT countries picker (C_PAIS), "País".
#include "catalogue/sat/PaisModelo.h"
#include "catalogue/sat/Busqueda.h"

namespace Sat::PaisBusqueda {

class TfrmPaisSat : public Sat::Busqueda::TfrmBusquedaSatLista<Sat::PaisModelo::TPaisSatManager> {
public:
  explicit TfrmPaisSat(QWidget* owner = nullptr);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::PaisModelo::TPaisItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::PaisModelo::TPaisItem& item, int columna) const override;
};

} // namespace Sat::PaisBusqueda
