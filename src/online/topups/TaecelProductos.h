#pragma once
// Consultas > "Productos Taecel": the downloaded top-up products with their pocket, carrier,
// code, amount, the service's charge and the commission the store charges its customer,
// which can be set here for the commissions of the selected products.
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace Modulos {
class TRegistro;
}

namespace TaecelProductos {

struct TConsultaItem {
  QString NombreBolsa, NombreCarrier, Codigo, Monto;
  money::Currency CargoTrans, ComisionCliente;
  int ComisionID = 0;
};

class TfrmTaecelProductos : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmTaecelProductos(QWidget* parent = nullptr);
  ~TfrmTaecelProductos() override;

  void InicializaModulo();
  void btnBuscarClick();
  void btnMultiSelectClick();
  void btnComisionClick();

  const QList<TConsultaItem>& Items() const { return FItems; }

  QTabWidget* pgcPrincipal;
  QTreeWidget* lstProductos;
  QCheckBox* chkCodigo;
  QLineEdit* txtCodigo;
  QCheckBox* chkTipoServicio;
  QComboBox* cmbTipoServicio;
  QCheckBox* chkCategoria;
  QComboBox* cmbCategoria;
  QPushButton* btnBuscar;
  QPushButton* btnMultiSelect;
  QPushButton* btnComision;

private:
  QList<TConsultaItem> FItems;
};

// The menu command (a tab, then InicializaModulo).
void Registra(Modulos::TRegistro& registro);

} // namespace TaecelProductos
