#pragma once
// TfrmTaecelPago ("Pago"): the payment of one top-up or bill payment. The cashier types the
// amount paid and picks the payment kind; "Aplicar-F1" sends the transaction on a
// TRequestThread while a marquee bar runs; "Aceptar" records payment lines and closes once
// they cover the total. A transaction left pending turns "Aplicar-F1" into "Verificar",
// which asks again for the same transaction.
//
// While the transaction runs nothing closes the dialog. After a successful transaction, or
// one left pending, it closes only through "Aceptar" once the lines cover the total: the
// top-up is made (or may be) and must be paid; the screen stores the payment with its row.
#include "online/topups/TaecelApi.PagoTypes.h"
#include "online/topups/TaecelApi.Request.h"
#include "platform/money/Currency.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace ui {
class TEditImporte;
}

namespace TaecelApi::Pago {

class TfrmTaecelPago : public QDialog {
  Q_OBJECT
public:
  explicit TfrmTaecelPago(QWidget* owner = nullptr);
  ~TfrmTaecelPago() override;

  // Inputs.
  money::Currency rTotal;
  QString sTipoOper = QStringLiteral("R");
  void setTipoPago(int Clave) {
    FTipoPago = Clave;
    FHayTipoPago = true;
  }
  bool Cancelable() const { return FCancelable; }
  void SetCancelable(bool Value);
  int Usuario = 0;
  int BolsaId = 0;
  QString Producto, Referencia, Monto;
  bool RequireMonto = false;

  // Outputs.
  money::Currency rCambio;
  PagoTypes::TPagosManager PagosManager;
  Request::TResultRequest ResultRequest;
  bool Success = false;
  int ClaveRecarga = 0;
  Request::TTaecelRequestManager TaecelRequestManager;
  money::Currency ComisionTotal() const { return FComisionTotal; }
  bool Corriendo() const { return FCorriendo; }

  // Prints the ticket of a completed transaction on the main thread; tests replace it.
  static std::function<void(const QString& TransId)>& ImprimeTicket();

  // Commands.
  void btnAplicarClick();
  void btnAceptarClick();
  void cmbTipoSelect();

  QLineEdit* txtTotal = nullptr;
  ui::TEditImporte* txtImporte = nullptr;
  QComboBox* cmbTipo = nullptr;
  QLabel* lblReferencia = nullptr;
  QLineEdit* txtReferencia = nullptr;
  QGroupBox* gbDinero = nullptr;
  QLineEdit* txtTarjeta = nullptr;
  QLineEdit* txtSaldo = nullptr;
  QGroupBox* gbComision = nullptr;
  QLabel* lblComision = nullptr;
  QTableWidget* lstPagos = nullptr;
  QGroupBox* gbProgreso = nullptr;
  QProgressBar* pbProgreso = nullptr;
  QLabel* lblMensaje = nullptr;
  QPushButton* btnAplicar = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int r) override;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void LeeConfiguracion();
  void FormShow();
  void CargaTiposPago();
  void SeleccionaTipoPago();
  bool ValidaPago();
  bool ValidaImporte();
  void ActualizaLista();
  void AjustaTamano();
  void MuestraComision();
  void FinRecarga();
  bool PuedeCerrar();
  // A top-up made or pending whose payment does not cover the total yet.
  bool PorPagar() const;
  money::Currency ComisionDeTipo(int Clave, money::Currency Importe);

  PagoTypes::TTiposPagosManager FTipos;
  money::Currency FComisionTotal;
  bool EnableCajon = false;
  double CantidadMaxima = 10000000;
  bool FCancelable = true;
  bool FCorriendo = false;
  bool FIniciada = false;
  bool FPendiente = false;
  bool FMostrado = false;
  int FTipoPago = 0;
  bool FHayTipoPago = false;
  Request::TTaecelRequestManager FSalida;
  QPointer<Request::TRequestThread> FHilo;
};

// Rounds a commission to 0.50 steps as RedondeaAMedio does.
money::Currency RedondeaComision(money::Currency Importe);

// Prints the ticket of the top-up with that TransID (on the ticket printer); a ticket that
// could not be printed is told ("No se pudo imprimir el ticket de la recarga ..."), a
// missing template by the printout itself.
void ImprimeTicketRecarga(const QString& TransId);

} // namespace TaecelApi::Pago
