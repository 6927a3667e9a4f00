#pragma once
// Sale recovery look-up: the cashier names a saved document by its type, its number and, where
// the type is numbered per cash register, its register; the dialog finds the active sale and
// hands back its key and a few of its values. Loading, returning or cancelling the sale is the
// caller's work.
//
//   VentaRecupera::TfrmRecuperaVenta dlg(this);
//   dlg.sTitulo = QStringLiteral("Cancelar venta");
//   dlg.bCotizacion = false;                    // types offered: see the flags
//   if (dlg.ShowModal() == ui::mrOk) { dlg.sVenta; dlg.sTipoComp; ... }
//
// Only the modal result OK means a sale was found. The dialog keeps its position and the chosen
// type in config.ini [RecuperaVenta] (Comprobante: the type's place among all eight types, so
// the next caller, whatever rows it offers, starts at the same type); the register box starts
// at [Config] Caja.
#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTreeView;

namespace VentaRecupera {

class TfrmRecuperaVenta : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmRecuperaVenta(QWidget* owner = nullptr);

  int ShowModal();

  // --- Inputs, set before showing ------------------------------------------------------
  QString sTitulo;
  // Whether AJUSTE, COTIZACION, DEVOLUCION and PEDIDO are offered (defaults F, T, F, F).
  bool bAjuste = false;
  bool bCotizacion = true;
  bool bDevolucion = false;
  bool bPedido = false;

  // --- Results, valid after the modal result OK ----------------------------------------
  QString sVenta;     // ventas.clave
  QString sVentaRef;  // ventas.ventaref
  QString sNumero;    // the document number as typed
  QString sFecha;     // "dd/mm/yyyy"
  QString sHora;      // "hh:nn:ss"
  QString sTotal;     // "#,##0.00"
  QString sTipoComp;  // the type word, e.g. "TICKET"

  // --- Handlers ------------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormClose();
  void btnAceptarClick();
  void grdComprobanteClick();
  void mnuBuscarTicketClick();

  // The type word of the selected row; empty when none.
  QString TipoElegido() const;

  QTreeView* grdComprobante = nullptr;
  QLineEdit* txtNumero = nullptr;
  QLabel* lblCaja = nullptr;
  QLineEdit* txtCaja = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QPushButton* btnBuscarTicket = nullptr;
  QAction* mnuBuscarTicket = nullptr;

  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void RecuperaConfig();
  QStringListModel* tipos_ = nullptr;
  int iRenglon = 0;   // the remembered type's place among all types
};

} // namespace VentaRecupera
