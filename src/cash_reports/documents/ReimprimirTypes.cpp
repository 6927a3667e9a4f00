/*
 * Answers the reprint window's questions about document types from one fixed table that ties each
 * type name to its letter and privilege, and splits a sale line's price into base and taxes. The
 * type lookups scan the table and give an empty string when nothing matches. The tax split fills
 * in a sale line and lets that line do the arithmetic.
 */
#include "cash_reports/documents/ReimprimirTypes.h"

#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentasTypes.h"

#include <array>
#include <utility>

namespace ReimprimirTypes {

using money::Currency;

namespace {

struct TTipo {
  const char* Nombre;
  const char* Letra;
  const char* Privilegio;
};
constexpr std::array<TTipo, 8> kTipos{{{"AJUSTE", "A", "R01"},
                                       {"COTIZACION", "C", "R03"},
                                       {"DEVOLUCION", "D", "R08"},
                                       {"FACTURA", "F", "R04"},
                                       {"NOTA", "N", "R05"},
                                       {"PEDIDO", "P", "R06"},
                                       {"APARTADO", "R", "R09"},
                                       {"TICKET", "T", "R07"}}};

// The match is exact, case included and without trimming; null means no such type.
const TTipo* PorNombre(const QString& Nombre) {
  for (const TTipo& t : kTipos)
    if (Nombre == QLatin1String(t.Nombre)) return &t;
  return nullptr;
}

} // namespace

const QStringList& TiposComprobante() {
  // AJUSTE and PEDIDO have rows in the table but are not offered here.
  static const QStringList tipos{QStringLiteral("APARTADO"), QStringLiteral("COTIZACION"), QStringLiteral("DEVOLUCION"),
                                 QStringLiteral("FACTURA"),  QStringLiteral("NOTA"),       QStringLiteral("TICKET")};
  return tipos;
}

QString NombreTipo(const QString& Letra) {
  for (const TTipo& t : kTipos)
    if (Letra == QLatin1String(t.Letra)) return QLatin1String(t.Nombre);
  return {};
}

QString LetraTipo(const QString& Nombre) {
  const TTipo* t = PorNombre(Nombre);
  return t ? QLatin1String(t->Letra) : QString();
}

QString PrivilegioTipo(const QString& Nombre) {
  const TTipo* t = PorNombre(Nombre);
  return t ? QLatin1String(t->Privilegio) : QString();
}

TImpuestosLinea CalculaImpuestosLinea(Currency Precio, Currency Cantidad, Currency TasaIva, Currency TasaIeps,
                                      std::optional<Currency> Importe) {
  const money::RoundingMode modo = VentasTypes::kRedondeoVentas;
  TImpuestosLinea r;
  // The amounts as the sale computed them: from the exact base of the whole line (the net
  // price times the quantity over 1 + the rates), not from the rounded base of one unit.
  VentasTypes::TArticuloItem linea;
  linea.Cantidad = Cantidad;
  linea.SetPrecioBase(Precio, TasaIva + TasaIeps);
  // An Importe equal to the rounded product is not set, so an ordinary line stays on the
  // price-times-quantity path.
  if (Importe && *Importe != Precio.multiply(Cantidad, modo)) linea.SetImporteCobrado(*Importe);
  r.Base = VentaDetalle::PrecioBaseGuardado(linea, modo);
  r.Iva = linea.ImporteBase(TasaIva, modo);
  r.Ieps = linea.ImporteBase(TasaIeps, modo);
  // A rate of 100 yields the whole base: 2 units at 116 with 16 percent IVA give 232 × 100 / 116 =
  // 200 here and 232 × 16 / 116 = 32 as Iva.
  r.Subtotal = linea.ImporteBase(Currency(100), modo);
  return r;
}

} // namespace ReimprimirTypes
