#pragma once
// TfrmPago: the payment dialog of a sale ("V") or a purchase ("C"). The cashier pays the
// document with one or more payments of the kinds of table tipopago; the dialog works out
// the change and, for an invoice, asks the invoice keys.
//
//   Pago::TfrmPago dlg(this);
//   dlg.sTipoOper = QStringLiteral("V");
//   dlg.rTotal = total;
//   dlg.iCliente = cliente;
//   dlg.cveCard = tarjeta;
//   dlg.rDescuentos = descuentos;
//   dlg.dteFecha = QDate::currentDate();
//   dlg.bLimiteCred = limite;
//   dlg.SetTipoComprobante(QStringLiteral("T"));
//   dlg.setTipoPago(pagodef);                 // optional
//   ui::ExecModal(dlg);
//   if (dlg.bAceptar) {
//     pagos.Clear(); pagos.Assign(dlg.PagosManager);
//     cambio = dlg.rCambio;  factura = dlg.clsFactura();
//   }
//
// The dialog writes nothing to the database and does not open the cash drawer: the save
// sequence stores the payments and the print dispatch opens the drawer once per sale.
#include "catalogue/sat/Cfdi.Classes.h"
#include "core/users/Vigencia.h"
#include "platform/money/Currency.h"
#include "sales/PagoTypes.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ui {
class TEditImporte;
}

namespace Pago {

// The plan of a credit payment: amount financed M, days between instalments P, number of
// instalments N, interest R in percent per month, B days of the year the interest divides by.
struct TPlanCredito {
  money::Currency Monto;         // amount financed
  money::Currency Intereses;
  money::Currency Total;         // amount financed plus interest
  money::Currency Parcialidad;   // each instalment, cents dropped
  money::Currency UltimoPago;    // the last instalment takes the remainder
  QDate FechaPrimerPago;
  QDate FechaUltimoPago;
};
// Simple interest when simple is set, else compound. An instalment count below 1 plans one
// instalment; a year of 0 days (B) or a rate of 0 carries no interest.
TPlanCredito CalculaPlanCredito(money::Currency M, int P, int N, money::Currency R, int B, bool simple,
                                const QDate& fecha);

// The balance rounded down to a multiple of 0.50.
money::Currency RedondeaMedio(money::Currency saldo);

class TfrmPago : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPago(QWidget* owner = nullptr);
  ~TfrmPago() override;

  // --- set by the caller before showing
  QString sTipoOper = QStringLiteral("V");   // "V" sale, "C" purchase
  money::Currency rTotal;
  int32_t iCliente = 0;
  int32_t cveCard = 0;                       // puntos.clave of the customer's card
  money::Currency rDescuentos;               // discounts contained in the total
  QDate dteFecha = QDate::currentDate();     // base date of the credit plan
  bool bLimiteCred = false;                  // a credit may not exceed the available credit
  int32_t iUsuario = 0;                      // user asking an authorization

  const QString& TipoComprobante() const { return FTipoComprobante; }
  void SetTipoComprobante(const QString& Value) { FTipoComprobante = Value; }
  bool Cancelable() const { return FCancelable; }
  void SetCancelable(bool Value);
  // Presets the kind (tipopago.clave) to select when the dialog shows.
  void setTipoPago(int32_t Clave);
  void ClearIDCard();

  // --- read by the caller after showing
  bool bAceptar = false;
  money::Currency rCambio;
  // A layaway accepted without its forced advance: the leave (V23) and the user who gave it,
  // which the sale's save confirms in its transaction. Empty when the advance was paid.
  std::optional<Autoriza::TAutorizacion> AutorizacionAnticipo;
  PagoTypes::TPagosManager PagosManager;
  Cfdi::Classes::TclsFactura* clsFactura() { return FclsFactura.get(); }

  // --- state
  PagoTypes::TTiposPagosManager TipoPagosManager;
  QStringList lstDescNoAcept;
  money::Currency rLimiteCredito;
  money::Currency FImporteVentaTotal;
  money::Currency Dolares;
  money::Currency ImporteReal;
  QString sNotaCred;
  QString sNotaCredGlobal;
  bool EnableCajon = false;
  double CantidadMaxima = 10000000;

  // --- controls
  QComboBox* cmbTipo = nullptr;
  QLabel* lblReferencia = nullptr;
  QLineEdit* txtReferencia = nullptr;
  ui::TEditImporte* txtTotal = nullptr;
  ui::TEditImporte* txtImporte = nullptr;
  QTreeWidget* lstPagos = nullptr;
  QGroupBox* grpNota = nullptr;
  QLineEdit* txtNumeroNota = nullptr;
  QLabel* lblCaja = nullptr;
  QLineEdit* txtCaja = nullptr;
  ui::TEditImporte* txtImporteNota = nullptr;
  QGroupBox* grpDE = nullptr;
  QLabel* lblTarjeta = nullptr;
  QLineEdit* txtIdCard = nullptr;
  QLabel* lblDE = nullptr;
  ui::TEditImporte* txtPuntos = nullptr;
  QGroupBox* grpDolar = nullptr;
  QLabel* lblTipoCambio = nullptr;
  QLabel* lblDolares = nullptr;
  QLabel* lblPesos = nullptr;
  QGroupBox* grpCredito = nullptr;
  QLineEdit* txtPagos = nullptr;
  QLineEdit* txtPlazo = nullptr;
  ui::TEditImporte* txtInteres = nullptr;
  ui::TEditImporte* txtIntMorat = nullptr;
  QGroupBox* grpPagos = nullptr;
  ui::TEditImporte* txtMonto = nullptr;
  ui::TEditImporte* txtIntereses = nullptr;
  ui::TEditImporte* txtParcialidades = nullptr;
  ui::TEditImporte* txtUltimoPago = nullptr;
  QLineEdit* txtFPrimerPago = nullptr;
  QLineEdit* txtFUltimoPago = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  // --- handlers
  void cmbTipoSelect();
  void txtImporteChange();
  void txtImporteExit();
  void txtNumeroNotaExit();
  void btnAceptarClick();

  void reject() override;
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RecuperaConfig();
  void FormShow();
  void FormClose();
  void CargaTiposPago();
  void LimpiaCampos();
  void FocoImporte();
  void SeleccionaTipoPago();
  void CalculaCredito();
  void ActualizaListaPagos();
  void AjustaTamano();
  bool ValidaPago();
  bool CalculaCambio();
  void Finaliza();
  PagoTypes::TPagoItem* Tipo() const { return TipoPagosManager.FocusedItem(); }
  bool EsVenta() const { return sTipoOper == QLatin1String("V"); }
  bool EsApartado() const { return FTipoComprobante == QLatin1String("R"); }
  bool EsFactura() const { return FTipoComprobante == QLatin1String("F"); }
  // What the payments listed already take of the balance of this mode (balance in favour,
  // electronic money).
  money::Currency UsadoDelSaldo(const QString& Modo) const;
  bool Falla(const QString& mensaje, QWidget* foco);

  QString FTipoComprobante;
  bool FCancelable = true;
  int32_t FTipoPago = 0;
  bool FSetTipoPago = false;
  // The document is paid in full and waits for its completion (the invoice keys).
  bool FPagado = false;
  money::Currency FAnticipo;
  TPlanCredito FPlan;
  std::unique_ptr<Cfdi::Classes::TclsFactura> FclsFactura;
};

} // namespace Pago
