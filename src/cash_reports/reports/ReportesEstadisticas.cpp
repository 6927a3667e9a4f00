/*
 * Offers four sales-statistics reports over a date range, adding a record count to the shared
 * report window. The chosen option's index picks a [Reportes] key from Claves(), and
 * btnImprimirClick hands that key to the base class with the dates and, except for the unsold
 * articles, the count. The window's place is read when it is built and written back when it
 * closes.
 */
#include "cash_reports/reports/ReportesEstadisticas.h"

#include "core/Modulos.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Posicion.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

namespace ReportesEstadisticas {

namespace {
const QString kSeccion = QStringLiteral("RepEstadisticas");
// Index of "Artículos No vendidos." in both the option list and Claves(); it must move with them
// if the order changes, because btnImprimirClick uses it to leave out Registros.
constexpr int kNoVendidos = 3;
}

void Registra(Modulos::TRegistro& registro) { registro.RegistraDialogo<TfrmReportesEstadisticas>(kAccionMenu); }

// Keys in the same order as the option texts given to the base constructor: option 1, "Los
// artículos más vendidos con mayor utilidad.", produces MayorUtilidad. Adding or moving an option
// means changing both lists.
const QStringList& TfrmReportesEstadisticas::Claves() {
  static const QStringList k{QStringLiteral("MasVendidos"), QStringLiteral("MayorUtilidad"),
                             QStringLiteral("MenosVendidos"), QStringLiteral("NoVendidos")};
  return k;
}

TfrmReportesEstadisticas::TfrmReportesEstadisticas(QWidget* owner)
    : TVentanaReporte(owner, QStringLiteral("frmReportesEstadisticas"), QStringLiteral("Reportes de Estadísticas"),
                      {QStringLiteral("Los artículos más vendidos."),
                       QStringLiteral("Los artículos más vendidos con mayor utilidad."),
                       QStringLiteral("Los artículos menos vendidos."), QStringLiteral("Artículos No vendidos.")},
                      true) {
  txtRegistros = new QSpinBox(grpFechas);
  txtRegistros->setObjectName(QStringLiteral("txtRegistros"));
  // QSpinBox stops at 99 by default, so the wider range is set explicitly.
  txtRegistros->setRange(0, 99999);
  txtRegistros->setValue(10);
  auto* etiqueta = new QLabel(QStringLiteral("Registros:"), grpFechas);
  etiqueta->setBuddy(txtRegistros);
  // filasFechas() exists only because the base was built with conFechas true; with false it would
  // be null, as would grpFechas.
  filasFechas()->addRow(etiqueta, txtRegistros);
  FormCreate();
}

void TfrmReportesEstadisticas::FormCreate() {
  FechasActuales();
  // Always placed from the stored values; a window never closed before opens at 0, 0.
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  ui::MueveAPosicionGuardada(this, ini.ReadInteger(kSeccion, QStringLiteral("Posx"), 0), ini.ReadInteger(kSeccion, QStringLiteral("Posy"), 0));
}

// Posy and Posx as whole numbers; a config.ini that cannot be written keeps no place and
// does not keep the window from closing.
void TfrmReportesEstadisticas::FormClose() { ReportesComun::GuardaVentana(this, kSeccion, -1); }

void TfrmReportesEstadisticas::btnImprimirClick() {
  const int i = Orden();
  // Orden() is -1 when no option is checked, and at() must not be given an index outside the list.
  if (i < 0 || i >= Claves().size()) return;
  std::vector<ReportesComun::TVariable> variables = VariablesFechas();
  if (i != kNoVendidos) variables.push_back({QStringLiteral("Registros"), txtRegistros->value()});
  Produce(Claves().at(i), variables);
}

} // namespace ReportesEstadisticas
