/*
 * Lets the user pick one catalogue list and sends its report key to the base window's Produce. The
 * captions given to the base constructor, the keys in Claves and kRecargasServicios share one
 * order, so the index from Orden leads straight to a key. The last choice also shows a filter,
 * whose text BolsaId turns into the one variable passed from here.
 */
#include "cash_reports/reports/ReportesCatalogos.h"

#include "core/Modulos.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ReportesCatalogos {

namespace {
const QString kRecargas = QStringLiteral("RECARGAS");
const QString kServicios = QStringLiteral("SERVICIOS");
constexpr int kRecargasServicios = 7;
}

void Registra(Modulos::TRegistro& registro) { registro.RegistraDialogo<TfrmReportesCatalogos>(kAccionMenu); }

// Index 7 must stay RecargasServicios, since kRecargasServicios picks the filter by that number; a
// key moved without its caption would print another catalogue.
const QStringList& TfrmReportesCatalogos::Claves() {
  static const QStringList k{QStringLiteral("Categorias"), QStringLiteral("Clientes"),  QStringLiteral("Departamentos"),
                             QStringLiteral("Equivalencias"), QStringLiteral("Proveedores"), QStringLiteral("Unidades"),
                             QStringLiteral("Usuarios"), QStringLiteral("RecargasServicios")};
  return k;
}

// The match is exact, case included: the combo is editable, so a typed "recargas" gives 0, not 1.
int TfrmReportesCatalogos::BolsaId(const QString& texto) {
  if (texto == kRecargas) return 1;
  if (texto == kServicios) return 2;
  return 0;
}

TfrmReportesCatalogos::TfrmReportesCatalogos(QWidget* owner)
    : TVentanaReporte(owner, QStringLiteral("frmReportesCatalogos"), QStringLiteral("Reporte de Catálogos"),
                      {QStringLiteral("Categorias"), QStringLiteral("Clientes"), QStringLiteral("Departamentos"),
                       QStringLiteral("Equivalencias"), QStringLiteral("Proveedores"), QStringLiteral("Unidades"),
                       QStringLiteral("Usuarios"), QStringLiteral("Recargas y Servicios")},
                      false) {
  grpFilterGroup = new QGroupBox(QStringLiteral("Filtro"), this);
  grpFilterGroup->setObjectName(QStringLiteral("grpFilterGroup"));
  cmbBolsaId = new QComboBox(grpFilterGroup);
  cmbBolsaId->setObjectName(QStringLiteral("cmbBolsaId"));
  cmbBolsaId->setEditable(true);
  cmbBolsaId->setInsertPolicy(QComboBox::NoInsert);
  cmbBolsaId->addItems({kRecargas, kServicios});
  cmbBolsaId->setCurrentIndex(0);
  auto* etiqueta = new QLabel(QStringLiteral("Tipo:"), grpFilterGroup);
  etiqueta->setBuddy(cmbBolsaId);
  auto* fila = new QHBoxLayout(grpFilterGroup);
  fila->addWidget(etiqueta);
  fila->addWidget(cmbBolsaId, 1);
  lateral()->insertWidget(0, grpFilterGroup);

  // A change of choice toggles two buttons, the old one off and the new one on; only the second is
  // acted on.
  connect(grpOrden, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
    if (marcado) rgpOrdenClick();
  });
  FormCreate();
}

void TfrmReportesCatalogos::FormCreate() { grpFilterGroup->setVisible(false); }

void TfrmReportesCatalogos::rgpOrdenClick() { grpFilterGroup->setVisible(Orden() == kRecargasServicios); }

void TfrmReportesCatalogos::btnImprimirClick() {
  const int i = Orden();
  // An index outside the list, such as -1, prints nothing.
  if (i < 0 || i >= Claves().size()) return;
  std::vector<ReportesComun::TVariable> variables;
  if (i == kRecargasServicios)
    variables.push_back({QStringLiteral("BolsaId"), BolsaId(cmbBolsaId->currentText())});
  Produce(Claves().at(i), variables);
}

} // namespace ReportesCatalogos
