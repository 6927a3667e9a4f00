#pragma once
// The rows of the reprint window's document list and the pure rules the window applies:
// document type names and letters, the reprint privilege of each type, and the tax amounts
// of a sale line recomputed from the article's current rates.
#include "platform/money/Currency.h"

#include <QString>
#include <optional>
#include <QStringList>

namespace ReimprimirTypes {

// One document found by the search: its row of comprobantes with its sale and customer.
class TDocumentoItem {
public:
  const QString& Estatus() const { return FEstatus; }
  const QString& NombreCliente() const { return FNombreCliente; }
  int CveVenta() const { return FCveVenta; }
  const QString& Hora() const { return FHora; }
  money::Currency Importe() const { return FImporte; }
  money::Currency Pagado() const { return FPagado; }
  const QString& TipoDocumento() const { return FTipoDocumento; }
  const QString& Fecha() const { return FFecha; }
  int Numero() const { return FNumero; }
  int CveComprobante() const { return FCveComprobante; }
  int Caja() const { return FCaja; }

  void SetEstatus(const QString& v) { FEstatus = v.trimmed(); }
  void SetNombreCliente(const QString& v) { FNombreCliente = v.trimmed(); }
  void SetCveVenta(int v) { FCveVenta = v; }
  void SetHora(const QString& v) { FHora = v.trimmed(); }
  void SetImporte(money::Currency v) { FImporte = v; }
  void SetPagado(money::Currency v) { FPagado = v; }
  void SetTipoDocumento(const QString& v) { FTipoDocumento = v.trimmed(); }
  void SetFecha(const QString& v) { FFecha = v.trimmed(); }
  void SetNumero(int v) { FNumero = v; }
  void SetCveComprobante(int v) { FCveComprobante = v; }
  void SetCaja(int v) { FCaja = v; }

private:
  QString FEstatus;          // "A" active, "C" cancelled
  QString FNombreCliente;
  int FCveVenta = 0;
  QString FHora;             // "hh:nn:ss"
  money::Currency FImporte;  // ventas.total
  money::Currency FPagado;   // not filled by the search
  QString FTipoDocumento;    // document letter
  QString FFecha;            // "dd/mm/yyyy"
  int FNumero = 0;
  int FCveComprobante = 0;
  int FCaja = 0;
};

// The types the window's two type boxes list, in their order.
const QStringList& TiposComprobante();
// The type name of a document letter (A AJUSTE, C COTIZACION, D DEVOLUCION, F FACTURA,
// N NOTA, P PEDIDO, R APARTADO, T TICKET); empty for any other.
QString NombreTipo(const QString& Letra);
// The letter of a type name; empty for an unknown name.
QString LetraTipo(const QString& Nombre);
// The reprint privilege of a document type (R01 AJUSTE ... R09 APARTADO); R02 converts to
// FACTURA. Empty for a type outside the list.
QString PrivilegioTipo(const QString& Nombre);
inline const QString kPrivilegioConvertir = QStringLiteral("R02");

// The tax amounts of one sale line from its price (taxes included), quantity and the
// article's rates in percent: base = precio / (1 + (iva + ieps) / 100), and each amount
// = cantidad × precio × rate / (100 + iva + ieps), as the sale line computes it; each value
// cut once to four decimals as the sales screen cuts the figures it stores
// (VentasTypes::kRedondeoVentas), whichever window set the calling thread's rounding.
struct TImpuestosLinea {
  money::Currency Base;       // the unit price without taxes, as a stored line keeps it
  money::Currency Iva;
  money::Currency Ieps;
  money::Currency Subtotal;   // cantidad × the exact base: the line's share of the sale's subtotal
};
// With Importe, the amount charged for the line: when it is not precio × cantidad (a bulk
// line rounded to halves) the amounts split it, as the sale line's do.
TImpuestosLinea CalculaImpuestosLinea(money::Currency Precio, money::Currency Cantidad, money::Currency TasaIva,
                                      money::Currency TasaIeps, std::optional<money::Currency> Importe = {});

} // namespace ReimprimirTypes
