#pragma once
// The SAT payment forms picker (C_FORMAPAGO), "Forma de Pago". getDescripcion also serves a
// window that is created and never shown: the invoice keys name the form they propose.
#include "catalogue/sat/FormaPagoModelo.h"
#include "catalogue/sat/Busqueda.h"

namespace Sat::FormaPagoBusqueda {

class TfrmFormaPagoSat : public Sat::Busqueda::TfrmBusquedaSatLista<Sat::FormaPagoModelo::TFormaPagoSatManager> {
public:
  explicit TfrmFormaPagoSat(QWidget* owner = nullptr);

  // The description of a payment-form key, trimmed; empty for a key the catalogue lacks
  // (and, after the error box, when the catalogue cannot be read).
  QString getDescripcion(const QString& clave);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::FormaPagoModelo::TFormaPagoItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::FormaPagoModelo::TFormaPagoItem& item, int columna) const override;
};

} // namespace Sat::FormaPagoBusqueda
