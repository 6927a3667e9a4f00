#pragma once
// Consultas > "Recargas y Servicios Local": the top-ups and bill payments recorded in this
// store, filtered by date, service kind, carrier, status and number; the payments of one of
// them; and its ticket printed again. Opening it asks the service once more about the
// top-ups still pending.
#include "core/VentanaAlojada.h"
#include "online/topups/TaecelConsultasTypes.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace Modulos {
class TRegistro;
}

namespace TaecelConsultas {

class TfrmTaecelConsulta : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmTaecelConsulta(QWidget* parent = nullptr);
  ~TfrmTaecelConsulta() override;

  void InicializaModulo();
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void btnReimprimirClick();
  void CargaPagos(int clave);

  const QList<TaecelConsultasTypes::TConsultaItem>& Items() const { return FItems; }

  QTabWidget* pgcPrincipal;
  QTabWidget* pgcPagos;
  QTreeWidget* lstVentas;
  QTreeWidget* lstTipoPago;
  QCheckBox* chkFecha;
  QDateEdit* dtInicio;
  QDateEdit* dtFinal;
  QCheckBox* chkTipoServicio;
  QComboBox* cmbTipoServicio;
  QCheckBox* chkCarrier;
  QComboBox* cmbCarrier;
  QCheckBox* chkEstatus;
  QComboBox* cmbEstatus;
  QCheckBox* chkReferencia;
  QLineEdit* txtReferencia;
  QPushButton* btnBuscar;
  QPushButton* btnSeleccionar;
  QPushButton* btnLimpiar;
  QPushButton* btnReimprimir;

private:
  QList<TaecelConsultasTypes::TConsultaItem> FItems;
  const TaecelConsultasTypes::TConsultaItem* Enfocado() const;
};

// The menu command (a tab, then InicializaModulo).
void Registra(Modulos::TRegistro& registro);

} // namespace TaecelConsultas
