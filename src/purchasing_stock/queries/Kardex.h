#pragma once
// The per-article purchase history ("Cardex"): a main-window tab listing the purchases of one
// article (by any of its codes) in a date range, one row per purchase with the quantity, the
// amount and the taxes of every line of the article in it, totals over the rows (cancelled
// purchases included), the whole purchase on demand and an export of the rows to .xlsx.
//
//   auto* frm = new Kardex::TfrmKardex(owner);   // added as a tab
//   frm->InicializaModulo();
//   frm->btnBuscarClick();
#include "core/VentanaAlojada.h"
#include "purchasing_stock/queries/ConsulCompra.h"
#include "purchasing_stock/queries/KardexTypes.h"

#include <QWidget>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace ConsultasComun {
class TModeloLista;
}

namespace Kardex {

class TfrmKardex : public QWidget, public VentanaAlojada::IVentanaAlojada, public ConsulCompra::TPanelCompra {
  Q_OBJECT
public:
  explicit TfrmKardex(QWidget* owner = nullptr);
  ~TfrmKardex() override;

  void InicializaModulo();
  void btnArticulosClick();
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  // "Exportar a Excel": the save dialog, then ExportaExcel.
  void btnReimprimirClick();
  void ExportaExcel(const QString& Archivo);
  void FormClose();

  const std::vector<std::unique_ptr<KardexTypes::TCompraItem>>& Filas() const { return FFilas; }

  int iClave = 0;
  QString sRdBuscar;
  struct {
    int Orden = 0;
  } SaveConfig;

  QTabWidget* pgeGeneral = nullptr;
  QWidget* tabBusqueda = nullptr;
  QWidget* tabDatos = nullptr;
  QGroupBox* grpBuscar = nullptr;
  QCheckBox* chkFecha = nullptr;
  QDateTimeEdit* dtInicio = nullptr;
  QDateTimeEdit* dtFinal = nullptr;
  QCheckBox* chkArticulo = nullptr;
  QLineEdit* txtArticulo = nullptr;
  QLineEdit* txtDescripcion = nullptr;
  QPushButton* btnArticulos = nullptr;
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnReimprimir = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QLineEdit* txtCantidadTotal = nullptr;
  QLineEdit* txtCostoTotal = nullptr;
  QLineEdit* txtIvaTotal = nullptr;
  QLineEdit* txtIepsTotal = nullptr;
  QTreeView* lstCompras = nullptr;
  // "Datos": the fields are TPanelCompra's.

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* CreaTabBusqueda();

  std::vector<std::unique_ptr<KardexTypes::TCompraItem>> FFilas;
  ConsultasComun::TModeloLista* modeloCompras_ = nullptr;
  bool FCerrado = false;
};

} // namespace Kardex
