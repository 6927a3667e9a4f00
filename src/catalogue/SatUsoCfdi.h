#pragma once
// The SAT uses-of-CFDI picker (C_USOCFDI), "Uso de CFDI". With ClaveRegimenFiscal set before
// showing it lists only the uses allowed for that tax regime of the receiver.
#include "catalogue/SAT.UsoCfdi.h"
#include "catalogue/SatBusqueda.h"

namespace SatUsoCfdi {

class TfrmUsoCfdiSat : public SatBusqueda::TfrmBusquedaSatLista<SAT::UsoCfdi::TPaisSatManager> {
public:
  explicit TfrmUsoCfdiSat(QWidget* owner = nullptr);

  const QString& ClaveRegimenFiscal() const { return FClaveRegimenFiscal; }
  void SetClaveRegimenFiscal(const QString& Value) { FClaveRegimenFiscal = Value; }

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(SAT::UsoCfdi::TUsoCfdiItem& item, db::TZQuery& q) override;
  QString TextoColumna(const SAT::UsoCfdi::TUsoCfdiItem& item, int columna) const override;

private:
  QString FClaveRegimenFiscal;
};

} // namespace SatUsoCfdi
