#pragma once
// The catalogue lists: one report per catalogue, and the top-ups and services of one kind.
// Nothing of the window is remembered between openings.
#include "cash_reports/reports/VentanaReporte.h"

class QComboBox;
namespace Modulos {
class TRegistro;
}

namespace ReportesCatalogos {

// The main window's "Reportes > Catálogos" command.
inline const QString kAccionMenu = QStringLiteral("mnuRepCatalogos");
void Registra(Modulos::TRegistro& registro);

class TfrmReportesCatalogos : public VentanaReporte::TVentanaReporte {
  Q_OBJECT
public:
  explicit TfrmReportesCatalogos(QWidget* owner = nullptr);

  QGroupBox* grpFilterGroup = nullptr;
  QComboBox* cmbBolsaId = nullptr;

  void FormCreate();
  void rgpOrdenClick();
  void btnImprimirClick() override;

  // The [Reportes] key of each choice, in order.
  static const QStringList& Claves();
  // BolsaId of the filter text: 1 "RECARGAS", 2 "SERVICIOS", 0 anything else.
  static int BolsaId(const QString& texto);
};

} // namespace ReportesCatalogos
