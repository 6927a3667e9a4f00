/*
 * Offers the two receivables reports over a date range, using the shared report window for its
 * controls and printing. The place and the chosen report are restored once, on construction, while
 * the dates go back to the current moment each time the window is shown by the program.
 */
#include "cash_reports/reports/ReportesxCobrar.h"

#include "core/Modulos.h"

#include <QShowEvent>

namespace ReportesxCobrar {

namespace {
const QString kSeccion = QStringLiteral("RepCompras");
}

void Registra(Modulos::TRegistro& registro) { registro.RegistraDialogo<TfrmReportesxCobrar>(kAccionMenu); }

// Same order as the option texts in the constructor; btnImprimirClick uses the checked index for
// this list.
const QStringList& TfrmReportesxCobrar::Claves() {
  static const QStringList k{QStringLiteral("XCobrarCobranzaGeneral"), QStringLiteral("XPagarPagosGenerales")};
  return k;
}

TfrmReportesxCobrar::TfrmReportesxCobrar(QWidget* owner)
    : TVentanaReporte(owner, QStringLiteral("frmReportesxCobrar"), QStringLiteral("Reporte de Cuentas por Cobrar"),
                      {QStringLiteral("Cuentas Pendientes por Cobrar"), QStringLiteral("Pagos Recibidos")}, true) {
  FormCreate();
}

// Runs after the base constructor has checked option 0, so a stored choice replaces that default.
void TfrmReportesxCobrar::FormCreate() { ReportesComun::RestauraVentana(this, kSeccion, grpOrden); }

void TfrmReportesxCobrar::FormShow() { FechasActuales(); }

void TfrmReportesxCobrar::showEvent(QShowEvent* e) {
  TVentanaReporte::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored; resetting the dates then would discard the range the user had entered.
  if (!e->spontaneous()) FormShow();
}

void TfrmReportesxCobrar::FormClose() { ReportesComun::GuardaVentana(this, kSeccion, Orden()); }

void TfrmReportesxCobrar::btnImprimirClick() {
  const int i = Orden();
  if (i < 0 || i >= Claves().size()) return;
  Produce(Claves().at(i), VariablesFechas());
}

} // namespace ReportesxCobrar
