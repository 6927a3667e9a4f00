/*
 * Keeps the open tickets in memory and does their money arithmetic. TVentasManager owns tickets, a
 * ticket owns its lines, and a line owns its taxes and unit equivalences; the lookups hand out
 * plain pointers that die with their owner. Pricing runs through AplicaPrecio: commission,
 * discount, amount, then CalculaImpuestosLinea, which keeps the price before taxes as an exact
 * fraction and cuts each tax amount from it once. Totales relies on SubTotal to recompute the
 * taxes and fill the ticket's cached totals, so those are current only after that call.
 */
#include "sales/motor/VentasTypes.h"

#include "core/rezFunc.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace VentasTypes {

namespace {

const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");

using i128 = __int128;
constexpr int64_t kEscala = Currency::kScale;      // ten-thousandths in a unit
// A percentage is a Currency too, so 16 % has raw 160 000, and 160 000 / 1 000 000 is the fraction
// 0.16.
constexpr int64_t kPorcentaje = 100 * kEscala;     // raw of 100 % as a fraction: 1 000 000

// Signed overflow is undefined in C++, so the product is checked and throws instead of yielding a
// wrong amount.
i128 mul(i128 a, i128 b) {
  i128 r;
  if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("Currency overflow");
  return r;
}

// n / d cut to a whole number by the mode; d > 0.
i128 corta(i128 n, i128 d, money::RoundingMode mode) {
  // Integer division cuts toward zero and the remainder takes the sign of n, so Down and Up need a
  // step on one side only. For -7 / 2, q is -3 and r is -1: Down gives -4, Up and Truncate give
  // -3.
  i128 q = n / d;
  const i128 r = n % d;
  if (r == 0) return q;
  switch (mode) {
  case money::RoundingMode::Down: return n < 0 ? q - 1 : q;
  case money::RoundingMode::Up: return n < 0 ? q : q + 1;
  case money::RoundingMode::Truncate: return q;
  case money::RoundingMode::Nearest: {
    // Compares twice the remainder with the divisor to stay in whole numbers. Ties go to the even
    // result: 5 / 2 gives 2 and 7 / 2 gives 4.
    const i128 dos = (r < 0 ? -r : r) * 2;
    const i128 paso = n < 0 ? -1 : 1;
    if (dos > d || (dos == d && (q % 2) != 0)) return q + paso;
    return q;
  }
  }
  return q;
}

// The intermediate results have 128 bits; one that does not fit the 64 bits of a Currency throws
// instead of being cut.
Currency aCurrency(i128 raw) {
  if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
    throw std::overflow_error("Currency overflow");
  return Currency::fromRaw(int64_t(raw));
}

bool esClave(const ImpuestosTypes::TImpuesto& t, const QString& clave) {
  return t.ClaveSat().compare(clave, Qt::CaseInsensitive) == 0;
}

} // namespace

// --- TEquivalencia / TEquivalenciasManager ------------------------------------------------

void TEquivalencia::Assign(const TEquivalencia* Source) {
  if (!Source || Source == this) return;
  Nombre = Source->Nombre;
  Unidad = Source->Unidad;
  Articulo = Source->Articulo;
}

// Takes ownership; a null item is ignored and gives null. The list holds pointers, so the address
// returned stays valid as the list grows.
TEquivalencia* TEquivalenciasManager::Add(std::unique_ptr<TEquivalencia> Item) {
  if (!Item) return nullptr;
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

TEquivalencia* TEquivalenciasManager::Add() { return Add(std::make_unique<TEquivalencia>()); }

void TEquivalenciasManager::Clear() {
  // Reset first, so the focus never points at an item being destroyed.
  FFocusedEq = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

// The match is exact, case and blanks included, and the first of several equal names wins.
TEquivalencia* TEquivalenciasManager::FindEqFromName(const QString& Nombre) const {
  for (const auto& e : FItems)
    if (e->Nombre == Nombre) return e.get();
  return nullptr;
}

TEquivalencia* TEquivalenciasManager::FindEqFromUnit(int Unidad) const {
  for (const auto& e : FItems)
    if (e->Unidad == Unidad) return e.get();
  return nullptr;
}

TEquivalencia* TEquivalenciasManager::Items(int Index) const {
  // The negative test has to come before the cast to size_t, which would turn -1 into a huge
  // index.
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

// --- TArticuloItem ----------------------------------------------------------------------------

TArticuloItem::TArticuloItem()
    : FEqManager(std::make_unique<TEquivalenciasManager>()),
      FImpuestosManager(std::make_unique<ImpuestosTypes::TImpuestosManager>()) {}

TArticuloItem::~TArticuloItem() = default;

// An approximate value in units. With a net price of 116 and 16 % tax the fraction is 1 160 000 *
// 1 000 000 / 1 160 000 = 1 000 000 ten-thousandths, that is 100. Amounts are taken from
// ImporteBase, which works on the exact fraction.
double TArticuloItem::PrecioBase() const {
  return double(static_cast<long double>(FBaseNum) / static_cast<long double>(FBaseDen) / kEscala);
}

void TArticuloItem::SetPrecioBase(Currency Value) {
  FBaseNum = Value.raw();
  FBaseDen = 1;
  FParte = 1;
  // Setting the price discards the adjustment of an earlier charged amount, so SetImporteCobrado
  // has to be called after SetPrecioBase.
  FAjuste = 0;
}

void TArticuloItem::SetPrecioBase(Currency Neto, Currency SumaTasas) {
  // The price before taxes is net / (1 + rates). With rates adding up to 24, den is 1 240 000
  // against kPorcentaje's 1 000 000.
  const int64_t den = kPorcentaje + SumaTasas.raw();
  if (SumaTasas.isZero() || den <= 0) {
    // No taxes (or a nonsensical rate sum of −100 % or less): the net price is the base.
    SetPrecioBase(Neto);
    return;
  }
  FBaseNum = mul(Neto.raw(), kPorcentaje);
  FBaseDen = den;
  // Remembers the factor multiplied into FBaseNum, so that SetImporteCobrado can divide it out and
  // get the net price back without loss.
  FParte = kPorcentaje;
  FAjuste = 0;
}

void TArticuloItem::SetImporteCobrado(Currency Importe) {
  // FBaseNum / FParte is the net price in ten-thousandths, exactly.
  const i128 neto = FBaseNum / FParte;
  // The gap between the amount charged and net price times quantity, with eight decimals. Charging
  // 15.50 for 1.5 at 10.33 gives 1 550 000 000 - 1 549 500 000 = 500 000, which is 0.005. It uses
  // the present Cantidad, so a later change of quantity needs a new calculation.
  FAjuste = mul(i128(Importe.raw()), kEscala) - mul(neto, Cantidad.raw());
}

Currency TArticuloItem::ImporteBase(Currency Factor, money::RoundingMode Mode) const {
  // Factor is a percentage of the line's amount before taxes; 100 gives that whole amount. The
  // adjustment is multiplied by FParte to bring it to the scale of FBaseNum. For 2 units at net
  // 116 with 16 % tax and Factor 16, the result is 2 * 100 * 0.16 = 32.
  const i128 n = mul(mul(FBaseNum, Cantidad.raw()) + mul(FAjuste, FParte), Factor.raw());
  const i128 d = mul(mul(FBaseDen, kEscala), kPorcentaje);
  // The only rounding of the whole calculation; rounding the unit price first would multiply its
  // error by the quantity.
  return aCurrency(corta(n, d, Mode));
}

// Adds amounts already stored in the taxes and computes none, so CalculaImpuestos or SubTotal must
// have run since the last change of the line.
Currency TArticuloItem::ImporteIVA() const {
  Currency r;
  for (const auto& t : FImpuestosManager->List())
    if (esClave(*t, ImpuestosTypes::kClaveSatIva)) r += t->ImporteImpuesto();
  return r;
}

Currency TArticuloItem::ImporteIEPS() const {
  Currency r;
  for (const auto& t : FImpuestosManager->List())
    if (esClave(*t, ImpuestosTypes::kClaveSatIeps)) r += t->ImporteImpuesto();
  return r;
}

void TArticuloItem::Assign(const TArticuloItem* Source) {
  if (!Source || Source == this) return;
  const TArticuloItem& s = *Source;
  CostoPromedio = s.CostoPromedio;
  NombreUnidad = s.NombreUnidad;
  Clave = s.Clave;
  ControlInventario = s.ControlInventario;
  IEPS = s.IEPS;
  Costo = s.Costo;
  DescuentoUsuario = s.DescuentoUsuario;
  DescuentoManual = s.DescuentoManual;
  Notas = s.Notas;
  IVA = s.IVA;
  CantidadPromocion = s.CantidadPromocion;
  Importe = s.Importe;
  Comentario = s.Comentario;
  ClaveUnidad = s.ClaveUnidad;
  ComisionProveedor = s.ComisionProveedor;
  CantidadVendida = s.CantidadVendida;
  Descuento = s.Descuento;
  Codigo = s.Codigo;
  Fecha = s.Fecha;
  Precio = s.Precio;
  cveCuenta = s.cveCuenta;
  DescuentoAutomatico = s.DescuentoAutomatico;
  DescuentoFechas = s.DescuentoFechas;
  Articulo = s.Articulo;
  Promocion = s.Promocion;
  PrecioSinIva = s.PrecioSinIva;
  Categoria = s.Categoria;
  IsEquivalencia = s.IsEquivalencia;
  Departamento = s.Departamento;
  ComisionLocal = s.ComisionLocal;
  IsExcluido = s.IsExcluido;
  DescuentoEfectivo = s.DescuentoEfectivo;
  Cantidad = s.Cantidad;
  Orden = s.Orden;
  OrdenVentaRef = s.OrdenVentaRef;
  Existencia = s.Existencia;
  Tipo = s.Tipo;
  PrecioNeto = s.PrecioNeto;
  UseSN = s.UseSN;
  Parent = s.Parent;
  Tag = s.Tag;
  SerialNumber = s.SerialNumber;
  IsSerialNumber = s.IsSerialNumber;
  PrecioPromocion = s.PrecioPromocion;
  PrecioBackup = s.PrecioBackup;
  PrecioOriginal = s.PrecioOriginal;
  ComisionTarjeta = s.ComisionTarjeta;
  PrecioComisionTarjeta = s.PrecioComisionTarjeta;
  UseBascula = s.UseBascula;
  IsMultiPrecio = s.IsMultiPrecio;
  CodigoEq = s.CodigoEq;
  UnidadBase = s.UnidadBase;
  NombreUnidadBase = s.NombreUnidadBase;
  MultiPrecio = s.MultiPrecio;
  PrecioMultiPrecio = s.PrecioMultiPrecio;
  IsExcluidoMultiPrecio = s.IsExcluidoMultiPrecio;
  IsExcluidoPromocion = s.IsExcluidoPromocion;
  // The four parts of the fraction only make sense together; copied as a set, they let the copy
  // compute the same taxes without being priced again.
  FBaseNum = s.FBaseNum;
  FBaseDen = s.FBaseDen;
  FParte = s.FParte;
  FAjuste = s.FAjuste;
  // Taxes and equivalences are deep copies appended to the lists the target already has, so the
  // target is expected to be a new line, as in TVenta::Assign.
  for (const auto& t : s.FImpuestosManager->List()) FImpuestosManager->Add()->Assign(*t);
  for (const auto& e : s.FEqManager->List()) FEqManager->Add()->Assign(e.get());
}

// --- TVenta -------------------------------------------------------------------------------------

TVenta::TVenta(int aTipoPrecio, double aLimiteCredito, double aDescuento, const QString& aClavePedido,
               const QString& aComprobante, int aCliente)
    : Ticket(-1), Number(-1), Cliente(aCliente), TipoComprobante(aComprobante.left(1)),
      ClavePedido(aClavePedido), Descuento(aDescuento), LimiteCredito(aLimiteCredito),
      Comprobante(aComprobante), VentaRef(QStringLiteral("null")), TipoPrecio(aTipoPrecio),
      ImporteDevolucionAccion(-1), IsNewIDCard(true) {}

TVenta::~TVenta() { Clear(); }

TArticuloItem* TVenta::Add() { return Add(std::make_unique<TArticuloItem>()); }

TArticuloItem* TVenta::Add(std::unique_ptr<TArticuloItem> Item) {
  if (!Item) return nullptr;
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

void TVenta::Assign(const TVenta* Source) {
  if (!Source || Source == this) return;
  // The cached totals are not among the fields copied; call SubTotal on the copy before reading
  // them.
  const TVenta& s = *Source;
  Ticket = s.Ticket;
  Number = s.Number;
  Cliente = s.Cliente;
  LimiteCredito = s.LimiteCredito;
  Descuento = s.Descuento;
  Factura = s.Factura;
  Comprobante = s.Comprobante;
  VentaRef = s.VentaRef;
  PorDevolver = s.PorDevolver;
  CveApartado = s.CveApartado;
  Venta = s.Venta;
  ClavePedido = s.ClavePedido;
  TipoComprobante = s.TipoComprobante;
  NombreCliente = s.NombreCliente;
  TipoPrecio = s.TipoPrecio;
  PrecioCliente = s.PrecioCliente;
  ImporteDevolucionAccion = s.ImporteDevolucionAccion;
  CveIDCard = s.CveIDCard;
  IDCard = s.IDCard;
  Tag = s.Tag;
  Parent = s.Parent;
  Loaded = s.Loaded;
  Vendedor = s.Vendedor;
  NombreVendedor = s.NombreVendedor;
  // The copy's focus is on its own copy of the focused line: a pointer into the source would
  // dangle once the source is cleared for the next sale.
  FocusedItem = nullptr;
  for (const auto& linea : s.FItems) {
    TArticuloItem* copia = Add();
    copia->Assign(linea.get());
    if (linea.get() == s.FocusedItem) FocusedItem = copia;
  }
}

void TVenta::Clear() {
  FocusedItem = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

// Hands the line to the caller, who may drop it or add it elsewhere. An index out of range throws
// and leaves the ticket as it was.
std::unique_ptr<TArticuloItem> TVenta::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  // Moved out before the erase, so the line is still alive when its address is compared with the
  // focus.
  std::unique_ptr<TArticuloItem> linea = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
  if (FocusedItem == linea.get()) FocusedItem = nullptr;
  return linea;
}

std::unique_ptr<TArticuloItem> TVenta::Remove(const TArticuloItem* Item) {
  // A null pointer and a line of another ticket both end as -1 and throw.
  const int i = Item ? IndexOf(Item) : -1;
  if (i < 0) throw EListaError(kNoEncontrado);
  return Delete(i);
}

TArticuloItem* TVenta::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

int TVenta::IndexOf(const TArticuloItem* Item) const {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [Item](const auto& p) { return p.get() == Item; });
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// Resets the customer, card and seller data but keeps the lines, the numbers and the receipt type;
// Clear is what empties the ticket.
void TVenta::Initialize() {
  Cliente = 0;
  LimiteCredito = 0;
  Descuento = 0;
  VentaRef = QStringLiteral("null");
  PorDevolver = {};
  ClavePedido.clear();
  IDCard.clear();
  CveIDCard = 0;
  MonederoElectronico = Currency();
  IsNewIDCard = true;
  IsPagoTarjeta = false;
  Vendedor = 0;
  NombreVendedor.clear();
  FocusedItem = nullptr;
}

// Yields text such as A1-Pan;B2-Leche; in line order, and an empty string for a ticket without
// lines.
QString TVenta::GetContent() const {
  QString r;
  for (const auto& l : FItems) r += l->Codigo.trimmed() + QLatin1Char('-') + l->Articulo.trimmed() + QLatin1Char(';');
  return r;
}

// Either mark is enough. The constructor takes TipoComprobante from the first letter of the
// receipt name, so the second test also catches a Comprobante changed afterwards.
bool TVenta::EsDevolucion() const {
  return TipoComprobante == QStringLiteral("D") || Comprobante.trimmed() == QStringLiteral("DEVOLUCION");
}

// Not a plain getter: it rewrites the tax amounts of every line with the calling thread's rounding
// mode and refreshes the cached totals.
Currency TVenta::SubTotal() {
  const money::RoundingMode modo = money::threadRoundingMode();
  Currency subtotal, iva, ieps, total;
  TCuentaArticulos cuenta;
  for (const auto& l : FItems) {
    for (const auto& t : l->ImpuestosManager().List()) {
      if (esClave(*t, ImpuestosTypes::kClaveSatIva)) {
        t->SetImporteImpuesto(l->ImporteBase(t->Impuesto(), modo));
        iva += t->ImporteImpuesto();
      } else if (esClave(*t, ImpuestosTypes::kClaveSatIeps)) {
        // Adds the line's IEPS field to the computed amount. CalculaImpuestos leaves that field at
        // zero, and then the computed amount stands alone.
        t->SetImporteImpuesto(l->IEPS + l->ImporteBase(t->Impuesto(), modo));
        ieps += t->ImporteImpuesto();
      }
    }
    total += l->Importe;
    // Each line is rounded before it is added, so the subtotal is the sum of rounded line amounts.
    subtotal += l->ImporteBase(Currency(100), modo);
    cuenta.Suma(l->Tipo, l->Cantidad);
  }
  FIVA = iva;
  FIEPS = ieps;
  FTotal = total;
  FCountArticulos = cuenta.Total();
  return subtotal;
}

// --- TCuentaArticulos --------------------------------------------------------------------------

void TCuentaArticulos::Suma(int Tipo, Currency Cantidad) {
  // Type 0 counts as one article whatever its quantity, types 1 and 3 count their quantity, other
  // types nothing. Lines of type 0 with 2.35, type 1 with 3 and type 2 with 4 make 1 + 3 + 0 = 4.
  if (Tipo == 0)
    FSuma += Currency(1);
  else if (Tipo == 1 || Tipo == 3)
    FSuma += Cantidad;
}

// Fractions are cut only from the final sum: two quantities of 1.5 count as 3, not as 2.
int TCuentaArticulos::Total() const { return int(FSuma.roundTo(0, money::RoundingMode::Down).raw() / kEscala); }

// --- TVentasManager ----------------------------------------------------------------------------

TVenta* TVentasManager::Add(std::unique_ptr<TVenta> Venta) {
  if (!Venta) return nullptr;
  FItems.push_back(std::move(Venta));
  return FItems.back().get();
}

void TVentasManager::Clear() {
  FCurrentVenta = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

void TVentasManager::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  // Unlike TVenta::Delete, this destroys the item, so the current-ticket pointer is dropped first.
  // No other ticket is made current in its place.
  if (FItems[size_t(Index)].get() == FCurrentVenta) FCurrentVenta = nullptr;
  FItems.erase(FItems.begin() + Index);
}

void TVentasManager::Remove(const TVenta* Venta) {
  const int i = Venta ? IndexOf(Venta) : -1;
  if (i < 0) throw EListaError(kNoEncontrado);
  Delete(i);
}

int TVentasManager::IndexOf(const TVenta* Venta) const {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [Venta](const auto& p) { return p.get() == Venta; });
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TVenta* TVentasManager::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

// --- Arithmetic ------------------------------------------------------------------------------------

Currency RedondeaTotal(Currency Importe) { return rezFunc::RedondeaAMedio(Importe); }

Currency RedondeaImporte(Currency Importe) { return rezFunc::RedondeaAMedio(Importe); }

// Price 100 plus 3.5 % is 1 000 000 * 1 035 000 / 1 000 000 = 1 035 000 raw, that is 103.50. The
// product is exact and cut once.
Currency AumentaPorcentaje(Currency Precio, Currency Porcentaje, money::RoundingMode Mode) {
  return aCurrency(corta(mul(Precio.raw(), kPorcentaje + Porcentaje.raw()), kPorcentaje, Mode));
}

Currency QuitaPorcentaje(Currency Precio, Currency Porcentaje, money::RoundingMode Mode) {
  return aCurrency(corta(mul(Precio.raw(), kPorcentaje - Porcentaje.raw()), kPorcentaje, Mode));
}

// The net price is rounded to four decimals before it is multiplied, and that order shows in the
// amount: 9.99 less 33.33 % is 6.6603, and three of them make 19.9809, where the unrounded price
// would give 19.9810 to the nearest.
TNetoEImporte NetoEImporte(Currency Precio, Currency Descuento, Currency Cantidad, money::RoundingMode Mode) {
  TNetoEImporte r;
  r.PrecioNeto = QuitaPorcentaje(Precio, Descuento, Mode);
  r.Importe = r.PrecioNeto.multiply(Cantidad, Mode);
  return r;
}

// Only lines of type 0 are rounded to halves, and only with the option on.
Currency ImporteDeLinea(Currency Importe, int Tipo, bool bRedondeo) {
  return bRedondeo && Tipo == 0 ? RedondeaImporte(Importe) : Importe;
}

// Uses the fixed sales rounding mode rather than the thread's, so a stored line gives the same
// amount whichever thread recomputes it.
Currency ImporteGuardado(const TLineaGuardada& Linea, bool bRedondeo) {
  return ImporteDeLinea(NetoEImporte(Linea.Precio, Linea.Descuento, Linea.Cantidad, kRedondeoVentas).Importe,
                        Linea.Tipo, bRedondeo);
}

// Finds out whether a stored sale was rounded by recomputing its lines both ways and comparing
// with the stored sum. If the two ways give 15.50 and 15.495, a stored 15.50 means rounded and
// 15.495 means not.
bool RedondeoGuardado(const std::vector<TLineaGuardada>& Lineas, Currency SumaLineas, bool bRedondeoActual) {
  Currency conRedondeo, sinRedondeo;
  for (const TLineaGuardada& l : Lineas) {
    conRedondeo += ImporteGuardado(l, true);
    sinRedondeo += ImporteGuardado(l, false);
  }
  const bool con = conRedondeo == SumaLineas, sin = sinRedondeo == SumaLineas;
  // Equal answers mean that both sums match or neither does; the stored sale then decides nothing
  // and the present setting is used.
  return con == sin ? bRedondeoActual : con;
}

void AplicaPrecio(TArticuloItem& Item, bool bRedondeo) {
  const money::RoundingMode modo = money::threadRoundingMode();
  // Starts from the price without commission, not from Item.Precio, so repeated calls do not pile
  // up: 100 with a 3 % commission stays at 103 however often this runs.
  const Currency base = PrecioSinComision(Item);
  Item.PrecioComisionTarjeta = AumentaPorcentaje(base, Item.ComisionTarjeta, modo);
  Item.Precio = Item.PrecioComisionTarjeta;
  const TNetoEImporte neto = NetoEImporte(Item.Precio, Item.Descuento, Item.Cantidad, modo);
  Item.PrecioNeto = neto.PrecioNeto;
  Item.Importe = ImporteDeLinea(neto.Importe, Item.Tipo, bRedondeo);
  // Has to come last, since it reads the net price, the quantity and the charged amount set above.
  CalculaImpuestosLinea(Item);
}

Currency PrecioSinComision(const TArticuloItem& Item) {
  return Item.IsMultiPrecio ? Item.PrecioMultiPrecio : Item.PrecioOriginal;
}

// Also replaces the price AplicaPrecio starts from, or the next call would bring the old one back.
// Net price, amount and taxes are left untouched until AplicaPrecio runs.
void FijaPrecio(TArticuloItem& Item, Currency Precio) {
  Item.Precio = Precio;
  Item.PrecioOriginal = Precio;
  if (Item.IsMultiPrecio) Item.PrecioMultiPrecio = Precio;
}

void CalculaImpuestosLinea(TArticuloItem& Item) {
  CalculaPrecioBase(Item);
  CalculaImpuestos(Item);
}

void CalculaPrecioBase(TArticuloItem& Item) {
  // Rates are added, not compounded: 16 and 8 become one divisor of 1.24, so a net price of 124
  // has a base of 100.
  Currency tasas;
  for (const auto& t : Item.ImpuestosManager().List()) tasas += t->Impuesto();
  Item.SetPrecioBase(Item.PrecioNeto, tasas);
  // A line charged other than its net price times its quantity (a bulk line rounded to
  // halves) has its taxes in what is charged.
  if (Item.Importe != Item.PrecioNeto.multiply(Item.Cantidad, money::threadRoundingMode()))
    Item.SetImporteCobrado(Item.Importe);
}

void CalculaImpuestos(TArticuloItem& Item) {
  const money::RoundingMode modo = money::threadRoundingMode();
  // Clearing IEPS matters for the sum further down, which would otherwise add an old amount again.
  // The results go into the tax objects; these two fields stay at zero.
  Item.IVA = Currency();
  Item.IEPS = Currency();
  for (const auto& t : Item.ImpuestosManager().List()) {
    if (esClave(*t, ImpuestosTypes::kClaveSatIva))
      t->SetImporteImpuesto(Item.ImporteBase(t->Impuesto(), modo));
    else if (esClave(*t, ImpuestosTypes::kClaveSatIeps))
      t->SetImporteImpuesto(Item.IEPS + Item.ImporteBase(t->Impuesto(), modo));
  }
}

TTotalesVenta Totales(TVenta& Venta, bool bRedondeoTotal) {
  TTotalesVenta r;
  // Must run first: it fills the cached values that the following lines read.
  r.rSubtotal = Venta.SubTotal();
  r.rIva = Venta.IVA();
  r.rIeps = Venta.IEPS();
  r.rTotal = Venta.Total();
  r.CountArticulos = Venta.CountArticulos();
  const Currency lineas = r.rTotal;
  if (bRedondeoTotal) r.rTotal = RedondeaTotal(lineas);
  // The limit of a return applies after rounding, so rounding cannot lift the refund above what is
  // left to give back.
  if (Venta.EsDevolucion()) r.rTotal = TotalDevolucion(Venta, Venta.PorDevolver, r.rTotal);
  // Holds the whole difference from the line sum, including that made by the return limit: lines
  // of 99.70 charged as 99.50 give -0.20.
  r.rRedondeo = r.rTotal - lineas;
  return r;
}

Currency TotalDevolucion(const TVenta& Venta, const TPorDevolver& Resto, Currency Calculado) {
  if (!Resto.Leido || Calculado <= Currency()) return Calculado;
  const Currency queda = std::max(Resto.Importe, Currency());
  // What the return takes back of each sold line, against what the customer holds of it.
  std::map<int, Currency> devueltas;
  // Several return lines may refer to the same sold line, so their quantities are added up. A
  // negative OrdenVentaRef refers to none and is left out.
  for (const auto& l : Venta.List())
    if (l->OrdenVentaRef >= 0) devueltas[l->OrdenVentaRef] += l->Cantidad;
  bool todo = true;
  // A sold line absent from the return reads as 0 from the map and so makes the return partial.
  // Returning more than the customer holds also differs and counts as partial.
  for (const auto& [orden, tiene] : Resto.Cantidades)
    if (tiene > Currency() && devueltas[orden] != tiene) todo = false;
  // With 99.50 left, a full return pays exactly 99.50 even if its lines add up to 99.70, which
  // leaves no cents behind. A partial return pays its own amount, 40 for instance, but never above
  // 99.50.
  return todo ? queda : std::min(Calculado, queda);
}

// A trial run of the sums with Nuevo in place of Reemplazado, without touching the ticket; a null
// Reemplazado means the line is added. An overflow in the Currency arithmetic is the answer no.
bool CabeEnTicket(const TVenta& Venta, const TArticuloItem* Reemplazado, const TArticuloItem& Nuevo) {
  const money::RoundingMode modo = money::threadRoundingMode();
  // Magnitudes are added so that negative lines cannot offset positive ones and hide a sum that
  // would overflow in another order.
  auto magnitud = [](Currency c) { return c < Currency() ? -c : c; };
  try {
    // The two money sums start at 1, which keeps one unit of room below the limit.
    Currency bruto(1), importes(1), cantidades;
    auto suma = [&](const TArticuloItem& l) {
      bruto += magnitud(l.Cantidad.multiply(l.Precio, modo));
      importes += magnitud(l.Importe);
      cantidades += magnitud(l.Cantidad);
    };
    for (const auto& l : Venta.List())
      if (l.get() != Reemplazado) suma(*l);
    suma(Nuevo);
    return true;
  } catch (const std::overflow_error&) {
    return false;
  }
}

} // namespace VentasTypes
