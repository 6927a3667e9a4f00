#pragma once
// The shape the catalogue, statistics and receivables report windows share: the report choice
// "Orden" on the left, an optional date range (and whatever a window adds) on the right, and
// "Imprimir" / "Cancelar" at the foot. "Imprimir" produces the chosen report through
// ReportesComun with the configured database and the window's own template patch; the window
// stays open for the next one. Escape closes it like "Cancelar".
#include "cash_reports/reports/ReportesComun.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QDateTimeEdit;
class QFormLayout;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace VentanaReporte {

class TVentanaReporte : public QDialog {
  Q_OBJECT
public:
  int ShowModal();

  // The chosen report, from 0; -1 when none.
  int Orden() const;
  void PonOrden(int indice);

  QGroupBox* rgpOrden = nullptr;
  QButtonGroup* grpOrden = nullptr;   // rgpOrden's buttons, numbered from 0
  QGroupBox* grpFechas = nullptr;     // null without a date range
  QDateTimeEdit* dtInicio = nullptr;
  QDateTimeEdit* dtFin = nullptr;
  QPushButton* btnImprimir = nullptr;
  QPushButton* btnCancelar = nullptr;

  virtual void btnImprimirClick() = 0;
  void btnCancelarClick();

protected:
  // The window is built whole here; conFechas adds grpFechas with both pickers.
  TVentanaReporte(QWidget* owner, const QString& nombre, const QString& titulo, const QStringList& ordenes,
                  bool conFechas);

  // Where a window adds its own groups (under the date range).
  QVBoxLayout* lateral() const { return lateral_; }
  // The date range's rows, for a window that adds one (the record count).
  QFormLayout* filasFechas() const { return filasFechas_; }

  // Both pickers at the current date and time.
  void FechasActuales();
  // FechaInicial and FechaFinal from the pickers.
  std::vector<ReportesComun::TVariable> VariablesFechas() const;
  // Produces a report; an error ends in the application's error box and the window stays.
  void Produce(const QString& clave, const std::vector<ReportesComun::TVariable>& variables);

  // Runs on every close (button, Escape, window manager).
  virtual void FormClose() {}
  void done(int r) override;

private:
  QVBoxLayout* lateral_ = nullptr;
  QFormLayout* filasFechas_ = nullptr;
};

} // namespace VentanaReporte
