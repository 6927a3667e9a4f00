#pragma once
// The sales report window (menu Reportes > Ventas): sales by date, profit, articles deleted
// from a sale and shrinkage over a date range. It remembers its place, the chosen report and
// the last range in config.ini [RepVentas]; the range itself starts at today every time.
#include "cash_reports/reports/ReportesComun.h"

namespace Modulos {
class TRegistro;
}

namespace ReportesVentas {

inline const QString kAccionMenu = QStringLiteral("mnuRepVentas");
inline const QString kSeccion = QStringLiteral("RepVentas");

// The report of each choice of rgpOrden, in order.
inline const QStringList kOpciones{QStringLiteral("Fecha"), QStringLiteral("Utilidad"),
                                   QStringLiteral("Artículos eliminados"), QStringLiteral("Mermas")};
inline const QStringList kLlaves{QStringLiteral("VentasFecha"), QStringLiteral("UtilidadesVentas"),
                                 QStringLiteral("VentasArtEliminados"), QStringLiteral("Mermas")};

class TfrmReportesVentas : public ReportesComun::TfrmReporteFechas {
  Q_OBJECT
public:
  explicit TfrmReportesVentas(QWidget* owner = nullptr);
  ~TfrmReportesVentas() override;

  void FormCreate();
  void FormClose() override;
  void btnImprimirClick() override;
};

// Registers the menu command: the window, shown modally, then freed.
void Registra(Modulos::TRegistro& registro);

} // namespace ReportesVentas
