/*
 * Binds the shared SAT list search to the country manager; the three overrides are the
 * country-specific steps: building the query, filling an item from a row and giving a column's
 * text.
 */
#pragma once
// The SAT countries picker (C_PAIS), "País".
#include "catalogue/SAT.Pais.h"
#include "catalogue/SatBusqueda.h"

namespace SatPais {

class TfrmPaisSat : public SatBusqueda::TfrmBusquedaSatLista<SAT::Pais::TPaisSatManager> {
public:
  explicit TfrmPaisSat(QWidget* owner = nullptr);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(SAT::Pais::TPaisItem& item, db::TZQuery& q) override;
  QString TextoColumna(const SAT::Pais::TPaisItem& item, int columna) const override;
};

} // namespace SatPais
