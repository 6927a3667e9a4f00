/*
 * Builds the common report dialog and carries a choice through to a produced report. A derived
 * window passes its option texts to the constructor, then implements btnImprimirClick, which reads
 * Orden(), gathers variables and calls Produce. Each way of closing ends in done, where FormClose
 * lets the derived window save its state. The date helpers work only in a window built with
 * conFechas true.
 */
#include "cash_reports/reports/VentanaReporte.h"

#include "core/rezFunc.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GrupoOpciones.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace VentanaReporte {

TVentanaReporte::TVentanaReporte(QWidget* owner, const QString& nombre, const QString& titulo,
                                 const QStringList& ordenes, bool conFechas)
    : QDialog(owner) {
  setObjectName(nombre);
  setWindowTitle(titulo);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  rgpOrden = ui::CreaGrupoOpciones(this, ui::TGrupoOpciones(QStringLiteral("rgpOrden"), QStringLiteral("Orden"), ordenes),
                                   grpOrden);

  // Created even without a date range, so that lateral() is usable in every derived window. It has
  // no parent until cuerpo takes it over below.
  lateral_ = new QVBoxLayout;
  if (conFechas) {
    grpFechas = new QGroupBox(QStringLiteral("Rango de fechas"), this);
    grpFechas->setObjectName(QStringLiteral("grpFechas"));
    dtInicio = ReportesComun::CreaFecha(grpFechas, QStringLiteral("dtInicio"));
    dtFin = ReportesComun::CreaFecha(grpFechas, QStringLiteral("dtFin"));
    filasFechas_ = new QFormLayout(grpFechas);
    auto fila = [this](const QString& texto, QWidget* campo) {
      auto* l = new QLabel(texto, grpFechas);
      // The buddy makes the label's & letter a shortcut to its picker: Alt+H goes to dtInicio and
      // Alt+N to dtFin.
      l->setBuddy(campo);
      filasFechas_->addRow(l, campo);
    };
    fila(QStringLiteral("Fec&ha de inicio:"), dtInicio);
    fila(QStringLiteral("Fecha de fi&n:"), dtFin);
    lateral_->addWidget(grpFechas);
  }

  btnImprimir = ui::Boton(this, QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"));
  btnCancelar = ui::Boton(this, QStringLiteral("Cancelar"), QStringLiteral("btnCancelar"));
  btnImprimir->setDefault(true);
  // The call is virtual and made only on a click, when the derived object is complete, so its own
  // btnImprimirClick runs.
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });

  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(btnImprimir);
  botones->addWidget(btnCancelar);

  auto* cuerpo = new QHBoxLayout;
  cuerpo->addWidget(rgpOrden, 1);
  lateral_->addStretch(1);
  cuerpo->addLayout(lateral_);

  auto* raiz = new QVBoxLayout(this);
  raiz->addLayout(cuerpo, 1);
  raiz->addLayout(botones);
  // Needs the button group created above. It gives Orden() a valid start of 0, which a derived
  // constructor may replace with a stored choice.
  PonOrden(0);
}

int TVentanaReporte::ShowModal() { return ui::ExecModal(*this); }

int TVentanaReporte::Orden() const { return grpOrden->checkedId(); }

void TVentanaReporte::PonOrden(int indice) {
  // An index with no button, such as a stale stored value, leaves the current choice as it is.
  if (QAbstractButton* b = grpOrden->button(indice)) b->setChecked(true);
}

void TVentanaReporte::btnCancelarClick() { reject(); }

void TVentanaReporte::FechasActuales() {
  // The clock is read once so that both pickers get exactly the same moment. Without conFechas
  // they are null and this must not be called.
  const QDateTime ahora = QDateTime::currentDateTime();
  dtInicio->setDateTime(ahora);
  dtFin->setDateTime(ahora);
}

std::vector<ReportesComun::TVariable> TVentanaReporte::VariablesFechas() const {
  // The times of day count as well as the dates, and both names must match the variables the
  // templates use. Requires the pickers, like FechasActuales.
  return {{QStringLiteral("FechaInicial"), dtInicio->dateTime()}, {QStringLiteral("FechaFinal"), dtFin->dateTime()}};
}

void TVentanaReporte::Produce(const QString& clave, const std::vector<ReportesComun::TVariable>& variables) {
  rezFunc::ProtegeAccion([&] {
    ReportesComun::ProduceReporte(clave, ReportesComun::TFormaBase::A, ReportesComun::TParche::ConfiguraPlantilla,
                                  variables);
  });
}

void TVentanaReporte::done(int r) {
  // QDialog sends accept, reject, Escape and the close box through done, so this one call covers
  // them all. It comes before the base call so that the window's position is read while it is
  // still on screen. An override that let an exception out would skip QDialog::done and leave the
  // dialog open.
  FormClose();
  QDialog::done(r);
}

} // namespace VentanaReporte
