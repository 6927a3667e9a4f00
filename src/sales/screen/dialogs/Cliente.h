#pragma once
// The customer editor: a small dialog in which the cashier creates a customer or corrects the
// address and phone data of one without leaving the sale.
//
//   Cliente::TfrmCliente dlg(this);
//   dlg.iCliente = clienteDelTicket;      // 0 or less: a new customer
//   dlg.ShowModal();
//   if (dlg.bAceptar) { dlg.iCliente; dlg.iPrecio; dlg.sCliente; dlg.rDescuento; ... }
//
// The dialog updates the customer it shows, by its key (the one it was opened with, or the one
// chosen with F9 or found by its R.F.C.), and creates one when it shows none. A name or R.F.C.
// that belongs to another customer is refused with a warning. Discount, price level,
// credential, credit limit and e-mail are never written here; after a save the dialog hands
// back those of the saved customer as stored.
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace Cliente {

// The window position as it opened; closing writes only what moved.
struct TSaveConfig {
  int Posy = 0;
  int Posx = 0;
};

class TfrmCliente : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmCliente(QWidget* owner = nullptr);
  ~TfrmCliente() override;

  int ShowModal();

  // On entry the key of the customer to show (0 or less: none); after a save the saved one's.
  int iCliente = 0;
  // True only after a successful save.
  bool bAceptar = false;
  // Of the customer last loaded, and after a save of the saved one.
  int iPrecio = 0;             // price level
  QString sCliente;            // the name as saved
  QString sCreden;
  double rDescuento = 0;       // a percentage
  double rLimiteCredito = 0;
  QDate dteFechaVencim;        // null when none is stored

  // --- Handlers --------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormClose();
  void btnAceptarClick();
  void txtRfcExit();
  void mnuClientesClick();

  // --- Controls (object names as the fields) ----------------------------------------
  QGroupBox* grpCliente = nullptr;
  QLineEdit* txtRfc = nullptr;
  QLineEdit* txtNombre = nullptr;
  QLineEdit* txtCalle = nullptr;
  QLineEdit* txtColonia = nullptr;
  QLineEdit* txtCp = nullptr;
  QLineEdit* txtLocalidad = nullptr;
  QLineEdit* txtEstado = nullptr;
  QLineEdit* txtTelefono = nullptr;
  QLineEdit* txtCelular = nullptr;
  // Shows the stored e-mail of the customer; this dialog does not write it.
  QLineEdit* txtCorreo = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;
  // "F9 - Clientes": the panel's button and the popup item "Clientes" (F9).
  QPushButton* pnlClientes = nullptr;
  QAction* mnuClientes = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RecuperaConfig();
  void LimpiaCampos();
  void CargaCliente();
  // Fills the dialog from the customer with this key; false when there is none.
  bool LeeCliente(int Clave);
  // The customer's boxes as a save writes them, by column.
  QHash<QString, QString> Cajas() const;
  void QuitaComillasGrupo();
  bool ValidaCliente();
  // Creates or updates the customer in one transaction; false when a clash was refused (told
  // once the transaction has ended).
  bool GuardaCliente();
  // The transaction of GuardaCliente: false, with the warning and the box to correct, when the
  // name or the R.F.C. is another customer's.
  bool GuardaEnTransaccion(QString& Aviso, QLineEdit*& Foco);

  TSaveConfig SaveConfig;
  // The R.F.C. of the customer loaded, so leaving its box unchanged looks nothing up.
  QString sRfcCargado;
  // The customer's boxes as LeeCliente showed them (column -> text), of customer iMostrado: a save
  // writes the boxes changed since and keeps what another register stored in the rest.
  QHash<QString, QString> Mostrados;
  int iMostrado = 0;
};

} // namespace Cliente
