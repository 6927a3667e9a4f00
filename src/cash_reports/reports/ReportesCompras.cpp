/*
 * Prints purchases between two dates, by document or by supplier. The base window supplies the
 * choices, dates and buttons; this class restores and saves its settings, sets both dates to now
 * on showing, and passes a full text range to Produce.
 */
#include "cash_reports/reports/ReportesCompras.h"

#include "core/Modulos.h"

namespace ReportesCompras {

using namespace ReportesComun;

TfrmReportesCompras::TfrmReportesCompras(QWidget* owner)
    : TfrmReporteFechas(owner, QStringLiteral("Reporte de Compras"), QStringLiteral("Orden"), kOpciones) {
  setObjectName(QStringLiteral("frmReportesCompras"));
  FormCreate();
}

TfrmReportesCompras::~TfrmReportesCompras() = default;

void TfrmReportesCompras::FormCreate() { RestauraVentana(this, kSeccion, rgpOrdenBotones); }

// The base window also calls this when a choice is clicked, so both dates return to now.
void TfrmReportesCompras::FormShow() {
  FechasAhora();
  TfrmReporteFechas::FormShow();
}

void TfrmReportesCompras::FormClose() { GuardaVentana(this, kSeccion, Orden()); }

// Choice 1 gives ComprasProveedor with ProveedorIni and ProveedorFin; anything else gives
// ComprasDocumento with the Documento pair.
void TfrmReportesCompras::btnImprimirClick() {
  const bool porProveedor = Orden() == 1;
  const QString ini = porProveedor ? QStringLiteral("ProveedorIni") : QStringLiteral("DocumentoIni");
  const QString fin = porProveedor ? QStringLiteral("ProveedorFin") : QStringLiteral("DocumentoFin");
  Produce(kLlaves.at(porProveedor ? 1 : 0), TFormaBase::B, TParche::ConfiguraArchivoReporte,
          {{ini, TextoCitado(QString())}, {fin, TextoCitado(kUltimo)}});
}

void Registra(Modulos::TRegistro& registro) { registro.RegistraDialogo<TfrmReportesCompras>(kAccionMenu); }

} // namespace ReportesCompras
