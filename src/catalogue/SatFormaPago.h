#pragma once
// The SAT payment forms picker (C_FORMAPAGO), "Forma de Pago". getDescripcion also serves a
// window that is created and never shown: the invoice keys name the form they propose.
#include "catalogue/SAT.FormaPago.h"
#include "catalogue/SatBusqueda.h"

namespace SatFormaPago {

class TfrmFormaPagoSat : public SatBusqueda::TfrmBusquedaSatLista<SAT::FormaPago::TFormaPagoSatManager> {
public:
  explicit TfrmFormaPagoSat(QWidget* owner = nullptr);

  // The description of a payment-form key, trimmed; empty for a key the catalogue lacks
  // (and, after the error box, when the catalogue cannot be read).
  QString getDescripcion(const QString& clave);

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(SAT::FormaPago::TFormaPagoItem& item, db::TZQuery& q) override;
  QString TextoColumna(const SAT::FormaPago::TFormaPagoItem& item, int columna) const override;
};

} // namespace SatFormaPago
