#pragma once
// The count check ("Consultas de Inventarios"): a main-window tab with three questions, one per
// tab: which active articles of a warehouse were not counted in a date range (with a printable
// report), which counted articles differed from the system stock and by how much in cost and
// price, and which stock, cost and price adjustments were recorded in a date range. It only
// reads; every criterion is bound.
#include "core/VentanaAlojada.h"
#include "purchasing_stock/queries/ConsultaInventariosTypes.h"

#include <QWidget>

#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace ConsultasComun {
class TModeloLista;
}

namespace ConsultaInventarios {

inline const QString kPlantilla = QStringLiteral("InventarioFaltantesInventariar.fr3");

class TfrmConsultaInventarios : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmConsultaInventarios(QWidget* owner = nullptr);
  ~TfrmConsultaInventarios() override;

  void cmbAlmacenChange();
  void btnBuscarInventarioClick();
  void btnBuscarClick();
  void btnBuscarActualizacionesClick();
  void btnImprimirFaltantesClick();

  const std::vector<std::unique_ptr<ConsultaInventariosTypes::TArticuloInventarioItem>>& NoInventariados() const { return FNoInv; }
  const std::vector<std::unique_ptr<ConsultaInventariosTypes::TArticuloErrorItem>>& Diferencias() const { return FErrores; }
  const std::vector<std::unique_ptr<ConsultaInventariosTypes::TArticuloAjusteItem>>& Ajustes() const { return FAjustes; }

  QString sAlmacenTrabajo;
  int cveAlmacenTrabajo = 0;
  int cveAlmacen = 0;
  bool isShowing = false;

  QTabWidget* pgeGeneral = nullptr;
  QWidget* tabArticulosNoInventariados = nullptr;
  QWidget* tabReportesFaltantes = nullptr;
  QWidget* tabReporteActualizaciones = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  QGroupBox* rgTipoInventario = nullptr;
  QButtonGroup* rgTipoInventarioItems = nullptr;
  QLabel* lblUbicacion = nullptr;
  QComboBox* cmbubicacion = nullptr;
  QDateTimeEdit* dtInventarioIni = nullptr;
  QDateTimeEdit* dtInventarioFin = nullptr;
  QPushButton* btnBuscarInventario = nullptr;
  QPushButton* btnImprimirFaltantes = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QTreeView* lstArticulosNoInventariados = nullptr;
  QDateTimeEdit* dtInicio = nullptr;
  QDateTimeEdit* dtFinal = nullptr;
  QPushButton* btnBuscar = nullptr;
  QLineEdit* txtRegistrosError = nullptr;
  QLineEdit* txtFaltanteCosto = nullptr;
  QLineEdit* txtSobranteCosto = nullptr;
  QLineEdit* txtDiferenciaCosto = nullptr;
  QLineEdit* txtFaltantePrecio = nullptr;
  QLineEdit* txtSobrantePrecio = nullptr;
  QLineEdit* txtDiferenciaPrecio = nullptr;
  QTreeView* lstArticulos = nullptr;
  QDateTimeEdit* dtActInicio = nullptr;
  QDateTimeEdit* dtActFinal = nullptr;
  QPushButton* btnBuscarActualizaciones = nullptr;
  QLineEdit* txtRegistrosAjustes = nullptr;
  QTreeView* lstAjustes = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QWidget* CreaNoInventariados();
  QWidget* CreaFaltantes();
  QWidget* CreaActualizaciones();
  void Activa(QWidget* tab);

  std::vector<std::unique_ptr<ConsultaInventariosTypes::TArticuloInventarioItem>> FNoInv;
  std::vector<std::unique_ptr<ConsultaInventariosTypes::TArticuloErrorItem>> FErrores;
  std::vector<std::unique_ptr<ConsultaInventariosTypes::TArticuloAjusteItem>> FAjustes;
  ConsultasComun::TModeloLista* modeloNoInv_ = nullptr;
  ConsultasComun::TModeloLista* modeloErrores_ = nullptr;
  ConsultasComun::TModeloLista* modeloAjustes_ = nullptr;
};

} // namespace ConsultaInventarios
