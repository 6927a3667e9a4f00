#pragma once
// The SAT tax objects picker (C_OBJETOIMPUESTO), "Objeto de Impuesto": the whole table, no
// search box; "Aceptar" is the default button. The article window takes Descripcion() and ID().
#include "catalogue/Sat.ObjetoImpuesto.h"
#include "catalogue/SatBusqueda.h"

namespace SatObjetoImpuesto {

class TfrmObjetoImpuesto : public SatBusqueda::TfrmBusquedaSatLista<Sat::ObjetoImpuesto::TObjetoImpuestoManager> {
public:
  explicit TfrmObjetoImpuesto(QWidget* owner = nullptr);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::ObjetoImpuesto::TObjetoImpuestoItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::ObjetoImpuesto::TObjetoImpuestoItem& item, int columna) const override;
};

} // namespace SatObjetoImpuesto
