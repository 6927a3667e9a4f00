#pragma once
// The SAT tax objects picker (C_OBJETOIMPUESTO), "Objeto de Impuesto": the whole table, no
// search box; "Aceptar" is the default button. The article window takes Descripcion() and ID().
#include "catalogue/sat/ObjetoImpuestoModelo.h"
#include "catalogue/sat/Busqueda.h"

namespace Sat::ObjetoImpuestoBusqueda {

class TfrmObjetoImpuesto : public Sat::Busqueda::TfrmBusquedaSatLista<Sat::ObjetoImpuestoModelo::TObjetoImpuestoManager> {
public:
  explicit TfrmObjetoImpuesto(QWidget* owner = nullptr);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::ObjetoImpuestoModelo::TObjetoImpuestoItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::ObjetoImpuestoModelo::TObjetoImpuestoItem& item, int columna) const override;
};

} // namespace Sat::ObjetoImpuestoBusqueda
