#pragma once
// The SAT uses-of-CFDI picker (C_USOCFDI), "Uso de CFDI". With ClaveRegimenFiscal set before
// showing it lists only the uses allowed for that tax regime of the receiver.
#include "catalogue/sat/UsoCfdiModelo.h"
#include "catalogue/sat/Busqueda.h"

namespace Sat::UsoCfdiBusqueda {

class TfrmUsoCfdiSat : public Sat::Busqueda::TfrmBusquedaSatLista<Sat::UsoCfdiModelo::TPaisSatManager> {
public:
  explicit TfrmUsoCfdiSat(QWidget* owner = nullptr);

  const QString& ClaveRegimenFiscal() const { return FClaveRegimenFiscal; }
  void SetClaveRegimenFiscal(const QString& Value) { FClaveRegimenFiscal = Value; }

protected:
  void ArmaConsulta(db::TZQuery& q, const QString& T) override;
  void LlenaItem(Sat::UsoCfdiModelo::TUsoCfdiItem& item, db::TZQuery& q) override;
  QString TextoColumna(const Sat::UsoCfdiModelo::TUsoCfdiItem& item, int columna) const override;

private:
  QString FClaveRegimenFiscal;
};

} // namespace Sat::UsoCfdiBusqueda
