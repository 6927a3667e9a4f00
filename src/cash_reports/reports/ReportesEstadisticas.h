#pragma once
// The sales statistics: the best and worst selling articles of a date range, the best sellers
// by profit (each the first n of its ranking) and the articles not sold in the range.
// The window comes back where it was closed ([RepEstadisticas] Posx, Posy).
#include "cash_reports/reports/VentanaReporte.h"

class QSpinBox;
namespace Modulos {
class TRegistro;
}

namespace ReportesEstadisticas {

inline const QString kAccionMenu = QStringLiteral("mnuRepEstadisticas");
void Registra(Modulos::TRegistro& registro);

class TfrmReportesEstadisticas : public VentanaReporte::TVentanaReporte {
  Q_OBJECT
public:
  explicit TfrmReportesEstadisticas(QWidget* owner = nullptr);

  QSpinBox* txtRegistros = nullptr;

  void FormCreate();
  void btnImprimirClick() override;

  static const QStringList& Claves();

protected:
  void FormClose() override;
};

} // namespace ReportesEstadisticas
