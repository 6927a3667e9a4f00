/*
 * Computes the money figures of purchase lines and whole purchases, and keeps the owning lists in
 * which open purchases and their lines live. A line's tax list is first folded into two rates,
 * which the line recalculation reads together with quantity, cost and discount. For the document,
 * SubTotal writes an amount into each tax and IVA and IEPS add those stored amounts up, so the
 * order matters; CalculaTotales keeps it. The overflow check repeats the arithmetic into local
 * sums instead.
 */
#include "purchasing_stock/purchases/ComprasTypes.h"

#include <algorithm>

namespace ComprasTypes {

namespace {

const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");
const Currency kCien(100);

bool EsClave(const ImpuestosTypes::TImpuesto& t, const QString& clave) {
  return t.ClaveSat().compare(clave, Qt::CaseInsensitive) == 0;
}

// The sum of the tax amounts of one SAT key over every line.
Currency SumaImpuestos(const TCompra& Compra, const QString& clave) {
  Currency suma;
  for (const auto& renglon : Compra.List())
    for (const auto& t : renglon->ImpuestosManager().List())
      if (EsClave(*t, clave)) suma += t->ImporteImpuesto();
  return suma;
}

} // namespace

// The match is exact, so a lower-case "a" comes back as "a".
QString NombreComprobante(const QString& Letra) {
  if (Letra == QLatin1String("A")) return kAjuste;
  if (Letra == QLatin1String("G")) return kGasto;
  if (Letra == QLatin1String("M")) return kMercancia;
  return Letra;
}

// --- TArticuloItem ---------------------------------------------------------------------

TArticuloItem::TArticuloItem()
    : FEqManager(std::make_unique<TEquivalenciasManager>()),
      FImpuestosManager(std::make_unique<ImpuestosTypes::TImpuestosManager>()) {}

TArticuloItem::~TArticuloItem() = default;

Currency DescuentoLinea(const Currency& Cantidad, const Currency& Costo, const Currency& Descuento) {
  // Multiplying before dividing keeps the digits of the percentage: 10.6667 / 100 would first
  // round to 0.1067. For 2 units at 50 with 10 percent off, 1000 / 100 gives 10.
  return Cantidad * Costo * Descuento / kCien;
}

Currency NetoLinea(const Currency& Cantidad, const Currency& Costo, const Currency& Descuento) {
  return Cantidad * Costo - DescuentoLinea(Cantidad, Costo, Descuento);
}

Currency NetoRenglon(const TArticuloItem& Renglon) {
  return NetoLinea(Renglon.Cantidad, Renglon.Costo, Renglon.Descuento);
}

Currency UtilidadRenglon(const TArticuloItem& Renglon) {
  if (Renglon.Costo.isZero()) return Currency(-1);
  // The ratio is rounded to four decimals before it is scaled: cost 3 and price 4 give 0.3333,
  // then 33.33.
  return (Renglon.Precio - Renglon.Costo) / Renglon.Costo * kCien;
}

// Reads the rates IVA and IEPS, so after a change in the tax list CalculaImpuestos has to run
// first. The fields are assigned one by one; an overflow exception leaves the earlier ones already
// updated.
void RecalculaRenglon(TArticuloItem& Renglon) {
  // CantidadEqui is 0 on a newly constructed line, hence the guard against dividing by zero.
  Renglon.CostoUnitario =
      Renglon.CantidadEqui.isZero() ? Renglon.Costo : Renglon.Costo / Renglon.CantidadEqui;
  Renglon.Importe = NetoRenglon(Renglon);
  Renglon.Utilidad = UtilidadRenglon(Renglon);
  const Currency costo = Renglon.Costo * Renglon.Cantidad;
  // Based on the cost before discount, while SubTotal taxes the net: 2 units at 50, 10 percent
  // off, rate 16 give 16 here and 14.4 there.
  Renglon.IVATotal = Renglon.IVA / kCien * costo;
  Renglon.IEPSTotal = Renglon.IEPS / kCien * costo;
}

void CalculaImpuestos(TArticuloItem& Renglon) {
  // Start from zero so that a repeated call does not add the rates twice. Taxes with other keys
  // count in neither rate.
  Renglon.IVA = Currency();
  Renglon.IEPS = Currency();
  for (const auto& t : Renglon.ImpuestosManager().List()) {
    if (EsClave(*t, ImpuestosTypes::kClaveSatIva))
      Renglon.IVA += t->Impuesto();
    else if (EsClave(*t, ImpuestosTypes::kClaveSatIeps))
      Renglon.IEPS += t->Impuesto();
  }
}

// --- TCompra ---------------------------------------------------------------------------

TCompra::TCompra()
    : Hora(QDateTime::currentDateTime()), TipoDocumento(QStringLiteral("M")), Fecha(Hora), FechaCaptura(Hora) {}

TCompra::~TCompra() { Clear(); }

TArticuloItem* TCompra::Add() { return Add(std::make_unique<TArticuloItem>()); }

TArticuloItem* TCompra::Add(std::unique_ptr<TArticuloItem> Item) {
  FItems.push_back(std::move(Item));
  // The pointer stays valid when the vector grows, because only the owning pointers move, not the
  // line itself.
  return FItems.back().get();
}

// Leaves the Index of the later lines as it was; Remove is the variant that renumbers them.
std::unique_ptr<TArticuloItem> TCompra::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  // Ownership is moved out first, otherwise erase would destroy the line that is to be returned.
  std::unique_ptr<TArticuloItem> r = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
  if (FocusedItem == r.get()) FocusedItem = nullptr;
  return r;
}

std::unique_ptr<TArticuloItem> TCompra::Remove(const TArticuloItem* Item) {
  const int i = IndexOf(Item);
  if (i < 0) throw EListaError(kNoEncontrado);
  std::unique_ptr<TArticuloItem> r = Delete(i);
  ReBuildIndex(i);
  return r;
}

void TCompra::ReBuildIndex(int aIndex) {
  for (int i = std::max(aIndex, 0); i < Count(); ++i) FItems[size_t(i)]->Index = i;
}

TArticuloItem* TCompra::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

int TCompra::IndexOf(const TArticuloItem* Item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == Item) return i;
  return -1;
}

void TCompra::Clear() {
  FocusedItem = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

void TCompra::Initialize() {
  Clear();
  Clave = 0;
  Descuento = Currency();
  CveProveedor = 0;
  TipoDocumento = QStringLiteral("M");
  NombreProveedor.clear();
  NombreDocumento.clear();
  FocusedItem = nullptr;
  AutorizacionModifica.reset();
  AutorizacionFecha.reset();
}

TTotal TCompra::SubTotal() {
  TTotal r;
  for (const auto& renglon : FItems) {
    const Currency neto = NetoRenglon(*renglon);
    r.SubTotal += neto;
    // This write is why SubTotal is not const. A net of 90 at rate 16 stores 14.4.
    for (const auto& t : renglon->ImpuestosManager().List()) t->SetImporteImpuesto(neto * t->Impuesto() / kCien);
  }
  r.Total = r.SubTotal;
  return r;
}

Currency TCompra::IVA() const { return SumaImpuestos(*this, ImpuestosTypes::kClaveSatIva); }

Currency TCompra::IEPS() const { return SumaImpuestos(*this, ImpuestosTypes::kClaveSatIeps); }

// --- TComprasManager -------------------------------------------------------------------

TCompra* TComprasManager::Add() { return Add(std::make_unique<TCompra>()); }

TCompra* TComprasManager::Add(std::unique_ptr<TCompra> Compra) {
  FItems.push_back(std::move(Compra));
  return FItems.back().get();
}

void TComprasManager::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  // Compared before the erase, which frees the purchase and would leave the current pointer
  // dangling.
  if (FCurrentCompra == FItems[size_t(Index)].get()) FCurrentCompra = nullptr;
  FItems.erase(FItems.begin() + Index);
}

void TComprasManager::Remove(const TCompra* Compra) {
  const int i = IndexOf(Compra);
  if (i < 0) throw EListaError(kNoEncontrado);
  Delete(i);
}

void TComprasManager::Clear() {
  FCurrentCompra = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

int TComprasManager::IndexOf(const TCompra* Compra) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == Compra) return i;
  return -1;
}

TCompra* TComprasManager::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

// --- Totals and counters ---------------------------------------------------------------

TTotalesCompra CalculaTotales(TCompra& Compra) {
  TTotalesCompra r;
  // Must come before IVA and IEPS, which would otherwise add up amounts from an earlier state of
  // the lines.
  r.SubTotal = Compra.SubTotal().SubTotal;
  // For information: SubTotal is already net of these discounts, so they are not subtracted again.
  for (const auto& l : Compra.List()) r.Descuento += DescuentoLinea(l->Cantidad, l->Costo, l->Descuento);
  r.Iva = Compra.IVA();
  r.Ieps = Compra.IEPS();
  // A subtotal of 90 with 14.4 of tax makes 104.4, rounded to 104.5, so Total can differ from the
  // sum of its parts.
  r.Total = VentasTypes::RedondeaImporte(r.SubTotal + r.Iva + r.Ieps);
  return r;
}

bool TotalesCaben(const TCompra& Compra, const TArticuloItem& Renglon) {
  try {
    Currency subTotal, descuento, iva, ieps;
    auto suma = [&](const TArticuloItem& r) {
      const Currency neto = NetoRenglon(r);
      subTotal += neto;
      descuento += DescuentoLinea(r.Cantidad, r.Costo, r.Descuento);
      // The two products below are discarded; they are evaluated so that an overflow in IVATotal
      // or IEPSTotal shows up here.
      const Currency costo = r.Costo * r.Cantidad;
      (void)(r.IVA / kCien * costo);
      (void)(r.IEPS / kCien * costo);
      for (const auto& t : r.ImpuestosManager().List()) {
        const Currency impuesto = neto * t->Impuesto() / kCien;
        if (EsClave(*t, ImpuestosTypes::kClaveSatIva))
          iva += impuesto;
        else if (EsClave(*t, ImpuestosTypes::kClaveSatIeps))
          ieps += impuesto;
      }
    };
    // The line is recognised by address, so an edited line is counted once, with its new values. A
    // copy of it would be counted beside the original.
    for (const auto& r : Compra.List())
      if (r.get() != &Renglon) suma(*r);
    suma(Renglon);
    // The total is rounded up to the next half unit at most.
    (void)(subTotal + iva + ieps + Currency(1));
    return true;
  } catch (const std::overflow_error&) {
    return false;
  }
}

// On false the line may already hold some or all of its recalculated values.
bool RecalculaSiCabe(const TCompra& Compra, TArticuloItem& Renglon) {
  try {
    RecalculaRenglon(Renglon);
  } catch (const std::overflow_error&) {
    return false;
  }
  return TotalesCaben(Compra, Renglon);
}

TCuentaArticulos CuentaArticulos(const TCompra& Compra) {
  Currency compra, devueltos;
  for (const auto& r : Compra.List()) {
    Currency cuenta;
    if (r->Tipo == 0)
      cuenta = Currency(1);
    else if (r->Tipo == 3)
      cuenta = r->Cantidad < Currency() ? -r->Cantidad : r->Cantidad;
    // The status picks the counter, not the sign of the quantity.
    if (r->Estatus == teDevolucion)
      devueltos += cuenta;
    else
      compra += cuenta;
  }
  // The sums are rounded, not the single lines: two lines of 2.4 make 4.8 and count as 5.
  return {int(compra.roundTo(0).raw() / Currency::kScale), int(devueltos.roundTo(0).raw() / Currency::kScale)};
}

int ObtieneTicket(const QList<int>& Guardados, const TComprasManager& Manager) {
  for (int t : Guardados) {
    const bool abierto = std::any_of(Manager.List().begin(), Manager.List().end(),
                                     [t](const auto& c) { return c->Ticket == t; });
    if (!abierto) return t;
  }
  // With no purchase open, the loop would have returned the first stored ticket, so 0 means there
  // was none.
  if (Manager.Count() == 0) return 0;
  int mayor = Manager.Items(0)->Ticket;
  for (const auto& c : Manager.List()) mayor = std::max(mayor, c->Ticket);
  return mayor + 1;
}

int SiguienteNumeroCompra(const TComprasManager& Manager) {
  if (Manager.Count() == 0) return 0;
  int mayor = Manager.Items(0)->TicketNumber;
  for (const auto& c : Manager.List()) mayor = std::max(mayor, c->TicketNumber);
  // Gaps are not reused: open numbers 0 and 2 give 3.
  return mayor + 1;
}

} // namespace ComprasTypes
