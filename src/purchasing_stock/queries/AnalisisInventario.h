#pragma once
// The stock-movement history viewer: a main-window tab that lists the stock-history headers
// from a date on (optionally of one event kind and of one article), shows the before, moved
// and after rows of the chosen header side by side and marks in light red each after row
// whose stored stock does not follow from its before row and the quantity moved. It only
// reads. F2 shows the document name of a purchase's header, F3 the folio of a sale's.
//
//   auto* frm = new AnalisisInventario::TfrmAnalisisInventario(owner);   // added as a tab
#include "core/VentanaAlojada.h"
#include "purchasing_stock/queries/AnalisisInventarioTypes.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace ConsultasComun {
class TModeloLista;
}

namespace AnalisisInventario {

class TfrmAnalisisInventario : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmAnalisisInventario(QWidget* owner = nullptr);
  ~TfrmAnalisisInventario() override;

  void btnBuscarClick();
  // Loads and checks the snapshots of the header at row (none: nothing happens).
  void lstHistorialChange(int row);
  void btnArticulosClick();
  void mnuGetDocumentoClick();
  void mnuFolioVentaClick();

  AnalisisInventarioTypes::THistorialManager HistorialManager;
  AnalisisInventarioTypes::TDetalleManager BeforeChangeManager;
  AnalisisInventarioTypes::TDetalleManager OnChangeManager;
  AnalisisInventarioTypes::TDetalleManager AfterChangeManager;
  int FEvento = 0;
  int iClave = 0;
  bool FChanging = false;

  QTabWidget* pgeGeneral = nullptr;
  QDateTimeEdit* dtInicio = nullptr;
  QLabel* lblTipomovimiento = nullptr;
  QCheckBox* chkMovimiento = nullptr;
  QComboBox* cmbMovimiento = nullptr;
  QCheckBox* chkArticulo = nullptr;
  QLineEdit* txtArticulo = nullptr;
  QPushButton* btnArticulos = nullptr;
  QPushButton* btnBuscar = nullptr;
  QTreeView* lstHistorial = nullptr;
  QTreeView* lstBeforeChange = nullptr;
  QTreeView* lstOnChange = nullptr;
  QTreeView* lstAfterChange = nullptr;
  QAction* mnuGetDocumento = nullptr;
  QAction* mnuFolioVenta = nullptr;

private:
  void CargaFase(AnalisisInventarioTypes::TDetalleManager& Lista, int Historial, int Modulo);
  void Refresca();
  void SigueSeleccion(QTreeView* vista, AnalisisInventarioTypes::TDetalleManager& lista);
  // The document key and event of the focused header.
  const AnalisisInventarioTypes::THistorialItem* HeaderEnfocado() const;

  ConsultasComun::TModeloLista* modeloHistorial_ = nullptr;
  ConsultasComun::TModeloLista* modeloAntes_ = nullptr;
  ConsultasComun::TModeloLista* modeloCambio_ = nullptr;
  ConsultasComun::TModeloLista* modeloDespues_ = nullptr;
};

} // namespace AnalisisInventario
