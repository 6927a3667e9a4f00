#pragma once
// The receivables reports: the pending instalments and the payments received in a date range.
// Position and choice are kept in [RepCompras], the purchase report window's section, so each
// of the two windows opens where the other was last closed.
#include "cash_reports/reports/VentanaReporte.h"

namespace Modulos {
class TRegistro;
}

namespace ReportesxCobrar {

inline const QString kAccionMenu = QStringLiteral("mnuRepxCobrar");
void Registra(Modulos::TRegistro& registro);

class TfrmReportesxCobrar : public VentanaReporte::TVentanaReporte {
  Q_OBJECT
public:
  explicit TfrmReportesxCobrar(QWidget* owner = nullptr);

  void FormCreate();
  void FormShow();
  void btnImprimirClick() override;

  static const QStringList& Claves();

protected:
  void showEvent(QShowEvent* e) override;
  void FormClose() override;
};

} // namespace ReportesxCobrar
