#pragma once
// The invoice data of a sale: the SAT keys an electronic invoice needs (payment form, use of
// the CFDI, currency and exchange rate) with the sale's total and payments. The payment
// dialog fills one through the invoice-keys dialog (sat/Factura) and the sales screen keeps
// its own copy.
#include "platform/money/Currency.h"
#include "catalogue/PagoTypes.h"

#include <QString>

namespace Cfdi::Classes {

class TclsFactura {
public:
  // Not on credit, no payments, total 0, keys empty.
  TclsFactura() = default;
  TclsFactura(const TclsFactura&) = delete;
  TclsFactura& operator=(const TclsFactura&) = delete;

  // Copies the credit flag, the total and the five texts, and appends copies of Source's
  // payments after the ones already here (the list is not cleared first). Null or the
  // object itself changes nothing.
  void Assign(const TclsFactura* Source);
  void Assign(const TclsFactura& Source) { Assign(&Source); }

  // The sale is paid on credit.
  bool IsPagoCredito() const { return FIsPagoCredito; }
  void SetIsPagoCredito(bool Value) { FIsPagoCredito = Value; }
  money::Currency ImporteTotal() const { return FImporteTotal; }
  void SetImporteTotal(money::Currency Value) { FImporteTotal = Value; }
  // The payments of the sale, owned.
  PagoTypes::TPagosManager* PagosManager() { return &FPagosManager; }
  const PagoTypes::TPagosManager* PagosManager() const { return &FPagosManager; }
  // SAT payment-form key ("01", "04", ...).
  const QString& ClaveFormaPago() const { return FClaveFormaPago; }
  void SetClaveFormaPago(const QString& Value) { FClaveFormaPago = Value; }
  // SAT use-of-CFDI key ("G03", ...).
  const QString& ClaveUsoCFDI() const { return FClaveUsoCFDI; }
  void SetClaveUsoCFDI(const QString& Value) { FClaveUsoCFDI = Value; }
  // Exchange rate as typed ("1.00").
  const QString& TipoCambio() const { return FTipoCambio; }
  void SetTipoCambio(const QString& Value) { FTipoCambio = Value; }
  // SAT currency key ("MXN").
  const QString& ClaveMoneda() const { return FClaveMoneda; }
  void SetClaveMoneda(const QString& Value) { FClaveMoneda = Value; }
  // Currency name ("Peso Mexicano").
  const QString& Moneda() const { return FMoneda; }
  void SetMoneda(const QString& Value) { FMoneda = Value; }

private:
  bool FIsPagoCredito = false;
  money::Currency FImporteTotal;
  PagoTypes::TPagosManager FPagosManager;
  QString FClaveFormaPago;
  QString FClaveUsoCFDI;
  QString FTipoCambio;
  QString FClaveMoneda;
  QString FMoneda;
};

} // namespace Cfdi::Classes
