#pragma once
// The invoice-keys dialog ("Factura CFDI"): proposes the SAT keys of an invoiced sale (use of
// the CFDI from the customer, payment form from the payments, currency and exchange rate
// from config.ini) and lets the cashier change them with the SAT catalogue pickers. The
// payment dialog opens it once an invoice is paid in full:
//
//   Sat::Factura::TfrmPagoSat dlg(this);
//   dlg.SetCliente(iCliente);
//   dlg.clsFactura()->PagosManager()->Assign(PagosManager);
//   dlg.clsFactura()->SetImporteTotal(total);
//   if (ui::ExecModal(dlg) == ui::mrOk) clsFactura->Assign(dlg.clsFactura());
//
// Any other ending (close box, Escape) leaves the caller's keys as they were.
#include "catalogue/sat/Cfdi.Classes.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Sat::Factura {

class TfrmPagoSat : public QDialog {
  Q_OBJECT
public:
  // Position from config.ini [SatFactura]; currency and exchange rate from [Config].
  explicit TfrmPagoSat(QWidget* owner = nullptr);
  ~TfrmPagoSat() override;

  // Setting another customer shows the use of CFDI stored for it (empty when it has none).
  int32_t Cliente() const { return FCliente; }
  void SetCliente(int32_t Value);
  // The dialog's own invoice data: the caller fills payments and total before showing and
  // copies it out after OK.
  Cfdi::Classes::TclsFactura* clsFactura() { return &FclsFactura; }

  // Proposes the payment form from the payments (runs when the dialog shows).
  void FormShow();
  // Takes the keys when the payment form, the use of CFDI and a valid exchange rate are
  // there; otherwise does nothing.
  void btnAceptarClick();
  // The "..." buttons: the use-of-CFDI, payment-form and currency pickers.
  void txtUsoCFDISubEditButton0Click();
  void txtFormaPagoSubEditButton0Click();
  void txtMonedaSubEditButton0Click();
  void FormClose();

  // An exchange rate the invoice can carry: digits, optionally a point and more digits,
  // and more than zero.
  static bool TipoCambioValido(const QString& texto);

  QLineEdit* txtUsoCFDI = nullptr;
  QPushButton* btnUsoCFDI = nullptr;
  QLineEdit* txtClaveUsoCFDI = nullptr;
  QLineEdit* txtFormaPago = nullptr;
  QPushButton* btnFormaPago = nullptr;
  QLineEdit* txtClaveFormaPago = nullptr;
  QLineEdit* txtMoneda = nullptr;
  QPushButton* btnMoneda = nullptr;
  QLineEdit* txtClaveMoneda = nullptr;
  QLineEdit* txtTipoCambio = nullptr;
  QPushButton* btnAceptar = nullptr;

  // Escape and the close box end with the result Cancel (mrCancel).
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  Cfdi::Classes::TclsFactura FclsFactura;
  int32_t FCliente = 0;
};

} // namespace Sat::Factura
