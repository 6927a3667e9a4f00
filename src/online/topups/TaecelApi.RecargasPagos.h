#pragma once
// TTaecelRecargasForm ("Recargas Telefónicas y Pago de Servicios"): the cashier picks a
// category tab, a carrier, types the phone number or reference twice, picks (or types) the
// amount, optionally switches to card payment (Ctrl+T) and charges (F1). Charging opens the
// payment dialog, which runs the transaction; after a successful one this window stores the
// payments (TaecelPagos) and the commission (Comisiones) in one transaction, shows the change
// and closes; the payment of a top-up left pending is stored the same way with its pending
// row. While a top-up of the same number and product has no known outcome, charging is
// refused with a text that names it. When that save fails the window stays open and "Cobrar" stores the same lines
// for the same top-up again, never starting a new transaction.
#include "online/topups/TaecelApi.PagoTypes.h"
#include "online/topups/TaecelApi.Request.h"
#include "platform/money/Currency.h"

#include <QDialog>
#include <memory>
#include <stdexcept>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace db {
class TZConnection;
}

namespace TaecelApi::RecargasPagos {

class TCarrier {
public:
  QString ID, BolsaID, Nombre, LogoLocal, NombreCampo, FormatoCampo;
  int ImagenID = 0;
  int Tipo = 0;   // 0: amount from the product list; otherwise typed
  int Min = 0, Max = 0;
  bool Obligatorio = false;
  money::Currency Comision;
  QString Categoria, CategoriaID, Logotipo;
};

class TProduct {
public:
  int BolsaId = 0;
  int CarrierId = 0;
  QString Codigo;
  money::Currency Monto;
  money::Currency Comision;
};

// The total charged, in whole cents: amount + the carrier's commission rounded to the cent
// (the commission may hold four decimals), plus with card payment the card commission
// (ComisionTarjeta percent of that value, rounded to 0.50 steps). The total shown, the one
// the payment dialog takes and the payment stored are this one figure.
struct TTotal {
  money::Currency ComisionTarjeta;
  money::Currency Total;
};
TTotal CalculaTotal(money::Currency Monto, money::Currency Comision, bool Tarjeta, money::Currency PorcentajeTarjeta);

class TTaecelRecargasForm : public QDialog {
  Q_OBJECT
public:
  explicit TTaecelRecargasForm(QWidget* owner = nullptr);
  ~TTaecelRecargasForm() override;

  void setUsuario(int Usuario) { FUsuario = Usuario; }
  int CategoriaID() const { return FCategoriaID; }
  void SetCategoriaID(int Value);
  const QString& Codigo() const { return FCodigo; }
  void SetCodigo(const QString& Value) { FCodigo = Value; }
  int CarrierId() const { return FCarrierId; }
  void SetCarrierId(int Value);
  bool PagoTarjeta() const { return FPagoTarjeta; }
  void SetPagoTarjeta(bool Value);

  TCarrier* Carrier() const { return FCarrier; }
  TProduct* Product() const { return FProduct; }
  money::Currency Total() const { return FTotal; }

  void CobraRecarga();
  bool ValidaRecarga();

  QLabel* imgLogo = nullptr;
  QTabBar* tabCategorias = nullptr;
  QComboBox* cmbCarrier = nullptr;
  QLabel* lblReferencia = nullptr;
  QLineEdit* txtReferencia = nullptr;
  QLabel* lblConfirmar = nullptr;
  QLineEdit* txtConfirmar = nullptr;
  QComboBox* cmbMonto = nullptr;
  QLineEdit* txtMonto = nullptr;   // typed amount
  QLabel* lblComision = nullptr;
  QLineEdit* txtComision = nullptr;
  QLabel* lblPagoTarjeta = nullptr;
  QLabel* lblTotal = nullptr;
  QPushButton* btnCobrar = nullptr;
  QPushButton* btnCancelar = nullptr;

protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void CargaProveedores();
  void SeleccionaProveedor();
  void CambiaCampoMonto();
  void CargaProductos();
  void SeleccionaMonto();
  void CalculaTotal();
  bool GuardaPagos();
  // False, after telling the cashier, while a top-up of the same number and product has no
  // known outcome (a new request could charge twice).
  bool SinRecargaAbierta();
  // The number or reference as checked, sent and stored: without the blanks around it.
  QString ReferenciaTecleada() const;

  std::vector<std::unique_ptr<TCarrier>> FCarriers;
  std::vector<std::unique_ptr<TProduct>> FProducts;
  TCarrier* FCarrier = nullptr;
  TProduct* FProduct = nullptr;
  int FUsuario = 0;
  int FCategoriaID = 1;
  QString FCodigo;
  int FCarrierId = 0;
  bool FPagoTarjeta = false;
  money::Currency FComisionTarjeta;   // percent
  money::Currency FImporteComisionTarjeta;
  money::Currency FTotal;
  double FCantidadMaxima = 10000000;
  bool FMostrado = false;
  // The outcome of a successful transaction whose payments are still to be stored.
  bool FPorGuardar = false;
  money::Currency FCambio;
  PagoTypes::TPagosManager FPagos;
  Request::TResultRequest FResultado;
  Request::TTaecelRequestManager FTaecelRequestManager;
};

// Stores the payments of a completed top-up (TaecelPagos, one row per line with its position)
// and its commission (Comisiones, when above 0) in one transaction on the connection: all or
// nothing. Throws the database error.
//
// The cash cut counts a top-up's payments by the top-up's local time stamp (FechaLocal), and
// the row is stored before the service is asked, long before its payments. So the payment
// takes the top-up's box lock (as a sale does before its stamp) and stamps the row with the
// payment's own moment, holding the lock to the commit: a cut of the box that fixed its end
// meanwhile waits for this payment, or the payment falls after that end, into the next cut. A
// cut taken while the payment was missing told the cashier so, and the payment is counted once,
// by the next cut. The box held beyond the lock wait: ECajaOcupada, with nothing stored.
// A top-up taken as pending (Resultado.Pendiente) whose refusal a check of pending top-ups
// wrote meanwhile goes back to pending with its payment, so that the next check tells the
// cashier to give the money back.
struct ECajaOcupada : std::runtime_error {
  explicit ECajaOcupada(int Caja);
};
void GuardaPagos(db::TZConnection& conn, const Request::TResultRequest& Resultado, const PagoTypes::TPagosManager& Pagos,
                 int Usuario);

// The sales screen's entry: the window for the user, with the presets of a scanned top-up
// code (a category and carrier of 0 and an empty code preset nothing), shown modally.
void AbreRecargas(QWidget* owner, int32_t Usuario, const QString& Codigo, int CategoriaID, int CarrierId);

} // namespace TaecelApi::RecargasPagos
