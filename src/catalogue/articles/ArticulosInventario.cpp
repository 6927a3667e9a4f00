// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Inventario" page: stock control, stock, minimum, maximum and what is
// missing to reach them.
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace Articulos {

// Builds the page without a parent, so whoever receives the returned widget has to place or own
// it. Everything else hangs from the page or from its group box and is destroyed with it.
QWidget* TfrmArticulos::CreaPaginaInventario() {
  tabInventario = new QWidget;
  tabInventario->setObjectName(QStringLiteral("tabInventario"));
  auto* l = new QVBoxLayout(tabInventario);
  chkCantidad = new QCheckBox(QStringLiteral("&Controlar existencia"), tabInventario);
  chkCantidad->setObjectName(QStringLiteral("chkCantidad"));
  l->addWidget(chkCantidad);
  grpExistencia = new QGroupBox(QStringLiteral("Existencia"), tabInventario);
  grpExistencia->setObjectName(QStringLiteral("grpExistencia"));
  auto* f = new QFormLayout(grpExistencia);
  txtExistencia = new TEditImporte(2, grpExistencia);
  txtExistencia->setObjectName(QStringLiteral("txtExistencia"));
  txtMaximo = new TEditImporte(2, grpExistencia);
  txtMaximo->setObjectName(QStringLiteral("txtMaximo"));
  txtMinimo = new TEditImporte(2, grpExistencia);
  txtMinimo->setObjectName(QStringLiteral("txtMinimo"));
  txtFaltanteMinimo = Edit(QStringLiteral("txtFaltanteMinimo"), 0, grpExistencia);
  txtFaltanteMaximo = Edit(QStringLiteral("txtFaltanteMaximo"), 0, grpExistencia);
  txtSobregirada = Edit(QStringLiteral("txtSobregirada"), 0, grpExistencia);
  // These three are results: the user can't type in them, and CalculaFaltantes writes them through
  // setText, which read-only boxes still accept.
  for (QLineEdit* e : {txtFaltanteMinimo, txtFaltanteMaximo, txtSobregirada}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  }
  f->addRow(QStringLiteral("Existencia:"), txtExistencia);
  f->addRow(QStringLiteral("Máximo:"), txtMaximo);
  f->addRow(QStringLiteral("Mínimo:"), txtMinimo);
  f->addRow(QStringLiteral("Faltante para el mínimo:"), txtFaltanteMinimo);
  f->addRow(QStringLiteral("Faltante para el máximo:"), txtFaltanteMaximo);
  f->addRow(QStringLiteral("Existencia sobregirada:"), txtSobregirada);
  l->addWidget(grpExistencia);
  chkUseSN = new QCheckBox(QStringLiteral("Controlar números de serie"), tabInventario);
  chkUseSN->setObjectName(QStringLiteral("chkUseSN"));
  l->addWidget(chkUseSN);
  l->addStretch();
  // Each result depends on the stock and on a limit, so a Salida from whichever of the three boxes
  // recalculates all three results.
  for (TEditImporte* t : {txtExistencia, txtMaximo, txtMinimo})
    connect(t, &TEditImporte::Salida, this, [this] { CalculaFaltantes(); });
  // Connected to clicked, not toggled: ActualizaPestanaKits calls setChecked on this same box, and
  // clicked is not emitted for changes made from code, so the handler does not run itself again.
  connect(chkCantidad, &QCheckBox::clicked, this, [this] { Protege([this] { ActualizaPestanaKits(); }); });
  return tabInventario;
}

// Reads the three boxes and passes them to the ArticulosTypes function of the same name; without
// the qualifier the call would find this method. The arguments go stock, minimum, maximum,
// although the page shows the maximum first.
void TfrmArticulos::CalculaFaltantes() {
  const ArticulosTypes::TFaltantes f =
      ArticulosTypes::CalculaFaltantes(txtExistencia->Valor(), txtMinimo->Valor(), txtMaximo->Valor());
  txtFaltanteMinimo->setText(Importe(f.ParaMinimo));
  txtFaltanteMaximo->setText(Importe(f.ParaMaximo));
  txtSobregirada->setText(Importe(f.Sobregirada));
}

}  // namespace Articulos
