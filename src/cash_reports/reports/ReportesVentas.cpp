/*
 * Runs the sales report window on top of TfrmReporteFechas, which supplies the report choice, the
 * date pickers and the buttons. Opening restores the place and choice from config.ini and sets
 * both dates to now. Printing turns the chosen index into a [Reportes] key, and closing saves the
 * place, the choice and the range.
 */
#include "cash_reports/reports/ReportesVentas.h"

#include "core/Modulos.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"

#include <QDateTimeEdit>

namespace ReportesVentas {

using namespace ReportesComun;

TfrmReportesVentas::TfrmReportesVentas(QWidget* owner)
    : TfrmReporteFechas(owner, QStringLiteral("Reporte de Ventas"), QStringLiteral("Agrupación"), kOpciones) {
  setObjectName(QStringLiteral("frmReportesVentas"));
  // Has to come after the base constructor, which creates the button group that FormCreate passes
  // on to have its stored choice checked.
  FormCreate();
}

TfrmReportesVentas::~TfrmReportesVentas() = default;

void TfrmReportesVentas::FormCreate() {
  RestauraVentana(this, kSeccion, rgpOrdenBotones);
  // The stored range is not restored: the window opens on today.
  FechasAhora();
}

void TfrmReportesVentas::FormClose() {
  GuardaVentana(this, kSeccion, Orden());
  // A config.ini that cannot be written loses the dates but does not stop the window from closing.
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(kSeccion, QStringLiteral("FechaIni"), dtInicio->date().toString(QStringLiteral("dd/MM/yyyy")));
    f.WriteString(kSeccion, QStringLiteral("FechaFin"), dtFin->date().toString(QStringLiteral("dd/MM/yyyy")));
  } catch (const ini::EIniFileException&) {
  }
}

void TfrmReportesVentas::btnImprimirClick() {
  // kLlaves runs parallel to kOpciones, so choice 2, "Artículos eliminados", gives
  // VentasArtEliminados. An index outside the list falls back to the first key, VentasFecha.
  Produce(kLlaves.value(Orden(), kLlaves.front()), TFormaBase::B, TParche::ConfiguraPlantilla);
}

void Registra(Modulos::TRegistro& registro) { registro.RegistraDialogo<TfrmReportesVentas>(kAccionMenu); }

} // namespace ReportesVentas
