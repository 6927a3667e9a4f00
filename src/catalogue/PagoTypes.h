#pragma once
// Payments in memory. TPagoItem is both a payment kind as table tipopago holds it (what the
// payment dialog offers) and one payment of a document (what the dialog hands back to the
// sales screen, the purchase window and the invoice keys). TPagosManager holds the payments
// of one document, TTiposPagosManager the kinds of one open payment dialog. Lists only
// append and clear; payments move between lists as copies (Clear, then Assign).
// The model sits in the catalogue layer because the invoice keys (Cfdi.Classes) hold the
// payments of a sale; the sales code includes it through sales/PagoTypes.h.
#include "platform/money/Currency.h"

#include <QString>
#include <memory>
#include <vector>

namespace PagoTypes {

// The modes of tipopago.modo; any other mode is a plain amount (cash, card, voucher).
inline const QString kModoContado = QStringLiteral("CONTADO");
inline const QString kModoTarjeta = QStringLiteral("TARJETA");
inline const QString kModoCredito = QStringLiteral("CREDITO");
inline const QString kModoDolares = QStringLiteral("DOLARES");
inline const QString kModoVales = QStringLiteral("VALES");
inline const QString kModoNotaCredito = QStringLiteral("NOTA DE CREDITO");
inline const QString kModoSaldoAFavor = QStringLiteral("SALDO A FAVOR");
inline const QString kModoMonedero = QStringLiteral("MONEDERO ELECTRONICO");

class TPagoItem {
public:
  // Copies every field but Tag. Null or the item itself changes nothing.
  void Assign(const TPagoItem* Source);
  void Assign(const TPagoItem& Source) { Assign(&Source); }

  // The item as a JSON object: field names without the leading F and with a lower-case
  // first letter, money as numbers.
  QString ToJsonString() const;
  // Throws std::invalid_argument when the text is not a JSON object.
  static std::unique_ptr<TPagoItem> FromJsonString(const QString& Text);

  int Clave() const { return FClave; }
  void SetClave(int Value) { FClave = Value; }
  money::Currency Enganche() const { return FEnganche; }
  void SetEnganche(money::Currency Value) { FEnganche = Value; }
  // CREDITO kind: the smallest amount it takes; DOLARES: the exchange rate.
  money::Currency MontoMinimo() const { return FMontoMinimo; }
  void SetMontoMinimo(money::Currency Value) { FMontoMinimo = Value; }
  const QString& TipoInteres() const { return FTipoInteres; }
  void SetTipoInteres(const QString& Value) { FTipoInteres = Value; }
  money::Currency IntMoratorio() const { return FIntMoratorio; }
  void SetIntMoratorio(money::Currency Value) { FIntMoratorio = Value; }
  int Pagos() const { return FPagos; }
  void SetPagos(int Value) { FPagos = Value; }
  money::Currency Interes() const { return FInteres; }
  void SetInteres(money::Currency Value) { FInteres = Value; }
  int TipoPlazo() const { return FTipoPlazo; }
  void SetTipoPlazo(int Value) { FTipoPlazo = Value; }
  bool AbrirCajon() const { return FAbrirCajon; }
  void SetAbrirCajon(bool Value) { FAbrirCajon = Value; }
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }
  const QString& Referencia() const { return FReferencia; }
  void SetReferencia(const QString& Value) { FReferencia = Value; }
  int Plazo() const { return FPlazo; }
  void SetPlazo(int Value) { FPlazo = Value; }
  const QString& Modo() const { return FModo; }
  void SetModo(const QString& Value) { FModo = Value; }
  money::Currency Importe() const { return FImporte; }
  void SetImporte(money::Currency Value) { FImporte = Value; }
  const QString& TipoPago() const { return FTipoPago; }
  void SetTipoPago(const QString& Value) { FTipoPago = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  const QString& FechaPrimerPago() const { return FFechaPrimerPago; }
  void SetFechaPrimerPago(const QString& Value) { FFechaPrimerPago = Value; }
  money::Currency MontoParcialidades() const { return FMontoParcialidades; }
  void SetMontoParcialidades(money::Currency Value) { FMontoParcialidades = Value; }
  money::Currency MontoConIntereses() const { return FMontoConIntereses; }
  void SetMontoConIntereses(money::Currency Value) { FMontoConIntereses = Value; }
  int CveNotaCredito() const { return FCveNotaCredito; }
  void SetCveNotaCredito(int Value) { FCveNotaCredito = Value; }
  int NumeroNotaCredito() const { return FNumeroNotaCredito; }
  void SetNumeroNotaCredito(int Value) { FNumeroNotaCredito = Value; }
  // The SAT payment-form key of the kind ("01" cash, "04" card, ...).
  const QString& ClaveSat() const { return FClaveSat; }
  void SetClaveSat(const QString& Value) { FClaveSat = Value; }
  money::Currency Dolares() const { return FDolares; }
  void SetDolares(money::Currency Value) { FDolares = Value; }
  money::Currency TipoCambio() const { return FTipoCambio; }
  void SetTipoCambio(money::Currency Value) { FTipoCambio = Value; }
  money::Currency ImporteReal() const { return FImporteReal; }
  void SetImporteReal(money::Currency Value) { FImporteReal = Value; }
  money::Currency Comision() const { return FComision; }
  void SetComision(money::Currency Value) { FComision = Value; }

private:
  int FClave = 0;
  money::Currency FEnganche;
  money::Currency FMontoMinimo;
  QString FTipoInteres;
  money::Currency FIntMoratorio;
  int FPagos = 0;
  money::Currency FInteres;
  int FTipoPlazo = 0;
  bool FAbrirCajon = false;
  QString FNombre;
  QString FReferencia;
  int FPlazo = 0;
  QString FModo;
  money::Currency FImporte;
  QString FTipoPago;
  int FTag = 0;
  QString FFechaPrimerPago;
  money::Currency FMontoParcialidades;
  money::Currency FMontoConIntereses;
  int FCveNotaCredito = 0;
  int FNumeroNotaCredito = 0;
  QString FClaveSat;
  money::Currency FDolares;
  money::Currency FTipoCambio;
  money::Currency FImporteReal;
  money::Currency FComision;
};

// The owning list shape both payment lists share.
class TListaPagos {
public:
  TListaPagos() = default;
  virtual ~TListaPagos() { Clear(); }
  TListaPagos(const TListaPagos&) = delete;
  TListaPagos& operator=(const TListaPagos&) = delete;

  // Appends an existing item; the list owns it from now on. Returns it.
  TPagoItem* Add(std::unique_ptr<TPagoItem> Item);
  // Creates an empty item, appends it and returns it.
  TPagoItem* Add();
  // Frees every item, last to first; the focused item goes with them (callers set it again).
  void Clear();

  int Count() const { return int(FItems.size()); }
  // Null for a position outside the list.
  TPagoItem* Items(int Index) const;
  const std::vector<std::unique_ptr<TPagoItem>>& List() const { return FItems; }

  TPagoItem* FocusedItem() const { return FFocusedItem; }
  void SetFocusedItem(TPagoItem* Value) { FFocusedItem = Value; }

protected:
  std::vector<std::unique_ptr<TPagoItem>> FItems;
  TPagoItem* FFocusedItem = nullptr;
};

// The pesos Dolares are worth at TipoCambio (pesos per dollar), exact and then to the cent
// (half away from zero): what a dollar payment covers, the change it leaves and the cash cut's
// value of the dollars all come from it, so the drawer holds what the cut counts.
money::Currency PesosDeDolares(money::Currency Dolares, money::Currency TipoCambio);

// The payments of one document.
class TPagosManager : public TListaPagos {
public:
  // Appends a copy of each payment of Source, in order, after the ones already here (callers
  // Clear first). A list of another class, null or the list itself changes nothing.
  void Assign(const TListaPagos* Source);
  void Assign(const TListaPagos& Source) { Assign(&Source); }
};

// The payment kinds of one open payment dialog; they are never copied between lists.
class TTiposPagosManager : public TListaPagos {
public:
  void Assign(const TListaPagos*) {}
  void Assign(const TListaPagos&) {}
};

} // namespace PagoTypes
