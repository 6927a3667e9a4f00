#pragma once
// The shrinkage window ("Control de Mermas"): goods lost, spoiled or otherwise taken out of
// stock without a sale. Codes typed or scanned become lines (one per code, never merged) in
// the article's base unit; quantities are typed or weighed; "Guardar" writes one mermas row
// per line, lowers the stock of the working warehouse and records the stock history, in one
// transaction. The unsaved lines are mirrored row by row in MermasBackup (orden = the line's
// position, renglon = the line's own key), so they come back when the window opens again.
// MermasBackup is one list for every register: a quantity change or a removal finds its row by
// its key, under lock; a line another register saved or removed meanwhile is changed nowhere,
// and the window says so and shows the pending lines as they are. A save stores exactly the
// lines on screen, as their rows hold them under lock: lines other registers added meanwhile
// stay pending, and a line on screen saved, removed or changed elsewhere stops the save.
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"
#include "purchasing_stock/shrinkage/MermasTypes.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class QAction;

namespace Modulos {
class TRegistro;
}

namespace Mermas {

using money::Currency;
using MermasTypes::TArticuloItem;

class TModeloMermas;

class TfrmMermas : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT

public:
  explicit TfrmMermas(QWidget* owner = nullptr);
  ~TfrmMermas() override;

  void CodigoFoco() override;
  QString NombrePantalla() const override { return QStringLiteral("Mermas"); }

  void AgregaArticulo();           // the code box's code looked up and added as a line
  void VerificaExistencia(const TArticuloItem& Linea);
  void mnuArticulosClick();
  void mnuCantidadClick();
  void mnuEliminarClick();
  void mnuPagarClick();
  void SolicitarPeso1Click();
  // Opens a weight request for Linea: "P" to the scale's port. The reading goes to that line,
  // wherever the selection has moved when it arrives.
  void PidePeso(const TArticuloItem& Linea);
  void RS232ReceiveCallBack(const QString& Data);
  void cmbAlmacenChange();
  void MuestraTotal();

  // Tests only: called after each numbered step of a save's transaction.
  std::function<void(int Paso)> DespuesDePaso;

  MermasTypes::TArticulosManager ArticulosManager;
  MermasTypes::TArticulosManager ArticulosManagerLog;
  QString sAlmacenTrabajo;
  int cveAlmacenTrabajo = 0;
  bool bCantidadAuto = false;
  bool bLetras = false;
  bool PesoManual = false;
  bool EnableBascula = false;
  bool RQPeso = false;
  bool PesoRechazoAvisado = false;   // see BasculaUnit::PesoDelPedido
  int RenglonPeso = 0;               // the pending row of the line that asked for the weight
  QString PesoBascula;
  Currency rTotal;
  int iUsuario = 0;

  QPushButton* btnArticulos = nullptr;
  QPushButton* btnCantidad = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnGuardar = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  QTreeView* lstArticulos = nullptr;
  TModeloMermas* Modelo = nullptr;
  QLineEdit* txtCodigo = nullptr;
  QLabel* txtTotal = nullptr;
  QMenu* ppmMermas = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void CreaControles();
  void FormCreate();
  void FormClose();
  void Reconstruye();
  void Selecciona(int fila);
  void CargaLineas();
  bool EnLineaPendiente(const TArticuloItem& l, const std::function<void(int Orden)>& Cambio);
  void FijaCantidad(TArticuloItem* l, Currency Valor);
  bool FCerrado = false;
};

// Módulos > "Control de mermas" (mnuMermas): the shrinkage tab, with no lock and no first
// action.
void Registra(Modulos::TRegistro& registro);

} // namespace Mermas
