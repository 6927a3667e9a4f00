/*
 * Keeps the article rows and does the article window's arithmetic and code checks without touching
 * widgets. Lists own their items through unique pointers and hand out plain pointers, which stay
 * good until the item is deleted. Money formulas work on raw amounts, whole ten-thousandths,
 * multiply them in 128 bits and divide once at the end, so no intermediate rounding creeps in.
 * TPreciosArticulo only picks which formula updates which field; the free functions hold the
 * formulas themselves.
 */
#include "catalogue/ArticulosTypes.h"

#include "platform/ui/Formats.h"

#include <algorithm>

namespace ArticulosTypes {

namespace {

const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");

}  // namespace

// --- TArticuloItem ---------------------------------------------------------------------------

TArticulosItemEq* TArticuloItem::AddItemEq() {
  // The returned pointer survives later additions, because the vector moves the unique pointers
  // and not the units. The new unit goes last; OrdenaItemsEq has to be called once CantidadBase is
  // filled.
  FItemsEq.push_back(std::make_unique<TArticulosItemEq>());
  return FItemsEq.back().get();
}

void TArticuloItem::OrdenaItemsEq() {
  std::stable_sort(FItemsEq.begin(), FItemsEq.end(),
                   [](const auto& a, const auto& b) { return a->CantidadBase > b->CantidadBase; });
}

// The copy is field by field, so a field added to the class is carried over only if it gets a line
// here.
void TArticuloItem::Assign(const TArticuloItem* Source) {
  if (!Source || Source == this)
    return;
  NombreUnidad = Source->NombreUnidad;
  Clave = Source->Clave;
  ControlInventario = Source->ControlInventario;
  NombreUbicacion = Source->NombreUbicacion;
  Costo = Source->Costo;
  DescCorta = Source->DescCorta;
  DescuentoUsuario = Source->DescuentoUsuario;
  Importe = Source->Importe;
  ClaveUnidad = Source->ClaveUnidad;
  Descuento = Source->Descuento;
  Codigo = Source->Codigo;
  Fecha = Source->Fecha;
  Precio = Source->Precio;
  Maximo = Source->Maximo;
  DescuentoAutomatico = Source->DescuentoAutomatico;
  Faltante = Source->Faltante;
  DescuentoFechas = Source->DescuentoFechas;
  Articulo = Source->Articulo;
  Categoria = Source->Categoria;
  Departamento = Source->Departamento;
  Minimo = Source->Minimo;
  DescLarga = Source->DescLarga;
  Cantidad = Source->Cantidad;
  Orden = Source->Orden;
  Existencia = Source->Existencia;
  Tipo = Source->Tipo;
  Posicion = Source->Posicion;
  ClaveSat = Source->ClaveSat;
  Tag = Source->Tag;
}

// --- TArticulosManager -----------------------------------------------------------------------

TArticulosManager::~TArticulosManager() {
  Clear();
}

TArticuloItem* TArticulosManager::Item(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

// A null item is ignored, which keeps the list free of nulls; Assign and ActualizaOrden
// dereference its entries without a test.
void TArticulosManager::Add(std::unique_ptr<TArticuloItem> Item) {
  if (Item)
    FItems.push_back(std::move(Item));
}

TArticuloItem* TArticulosManager::Add() {
  FItems.push_back(std::make_unique<TArticuloItem>());
  return FItems.back().get();
}

void TArticulosManager::Clear() {
  // Reset before the items are freed, so that CurrentItem() never answers a dangling pointer.
  FCurrentItem = nullptr;
  while (!FItems.empty())
    FItems.pop_back();
}

// Frees the item and forgets it if it was the current one. The Orden of the remaining rows is left
// alone; Remove is the call that renumbers.
void TArticulosManager::Delete(int Index) {
  if (Index < 0 || Index >= Count())
    throw EListaError(kIndiceIncorrecto);
  if (FItems[size_t(Index)].get() == FCurrentItem)
    FCurrentItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

// Item is freed here, so the caller's pointer is dead afterwards. Null or an item of another list
// is not found and throws.
void TArticulosManager::Remove(TArticuloItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0)
    throw EListaError(kNoEncontrado);
  Delete(index);
  ActualizaOrden();
}

// Compares addresses, not codes: a copy with equal fields is not found.
int TArticulosManager::IndexOf(const TArticuloItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item)
      return int(i);
  return -1;
}

// Existing rows stay, so call Clear first to get a plain copy. Copied rows bring the Orden they
// had in Source, and the current item is not taken over.
void TArticulosManager::Assign(const TArticulosManager* Source) {
  if (!Source || Source == this)
    return;
  for (const auto& item : Source->FItems)
    Add()->Assign(item.get());
}

void TArticulosManager::ActualizaOrden() {
  for (size_t i = 0; i < FItems.size(); ++i)
    FItems[i]->Orden = int(i);
}

// --- Kits ------------------------------------------------------------------------------------

void TJuegoItem::CalculaTotales() {
  TotalPrecio = Precio * Cantidad;
  TotalCosto = Costo * Cantidad;
}

namespace {

using i128 = __int128;

// Throws instead of wrapping round, so an amount too large never turns into a wrong price.
i128 Mul(i128 a, i128 b) {
  i128 r;
  if (__builtin_mul_overflow(a, b, &r))
    throw std::overflow_error("importe fuera de rango");
  return r;
}

// An exact quotient as money, rounded to four decimals like any conversion to money.
Currency Cur4(i128 n, i128 d) {
  return Currency::mulDiv(n, 1, d, money::threadRoundingMode());
}

// 100 % has the raw value 1000000, so kMillon plus a raw percentage is the factor 1 + P/100 in
// millionths: 25 % gives 1250000, that is 1.25.
constexpr i128 kMillon = 1000000;  // percent raw (×10⁴) over 100

// The two taxes are added, not applied one upon the other: 16 % and 8 % give 1240000, a factor of
// 1.24.
i128 UnoMasT(Currency iva, Currency ieps) {
  return kMillon + i128(iva.raw()) + i128(ieps.raw());
}

// The exact product of two amounts as a sum of ten-thousandths squared.
i128 Producto(Currency a, Currency b) {
  return Mul(a.raw(), b.raw());
}

}  // namespace

TTotalesJuego CalculaTotalesJuego(const TJuegoLineas& lineas) {
  i128 costo = 0;
  i128 precio = 0;
  for (const auto& linea : lineas) {
    costo += Producto(linea->Costo, linea->Cantidad);
    precio += Producto(linea->Precio, linea->Cantidad);
  }
  return {Currency::mulDiv(costo, 1, Currency::kScale, money::RoundingMode::Nearest),
          Currency::mulDiv(precio, 1, Currency::kScale, money::RoundingMode::Nearest)};
}

std::optional<Currency> CantidadJuego(const QString& texto, Currency maximo) {
  const std::optional<Currency> valor = ui::TryStrToCurr(texto);
  if (!valor || *valor <= Currency() || *valor > maximo)
    return std::nullopt;
  return valor;
}

// A line whose Tipo was never filled keeps 0 and is passed over.
int BuscaJuegoAnidado(const TJuegoLineas& lineas) {
  for (size_t i = 0; i < lineas.size(); ++i)
    if (lineas[i]->Tipo == 1)
      return int(i);
  return -1;
}

QString MensajeJuegoAnidado(const QString& descripcion) {
  return QStringLiteral("El artículo ") + descripcion +
         QStringLiteral(" es un juego. No es posible incluir un juego dentro de otro");
}

QString MensajeComponenteDeJuego(const QString& descripcion, const QString& juego) {
  return QStringLiteral("El artículo ") + descripcion + QStringLiteral(" forma parte del juego ") + juego +
         QStringLiteral(". No es posible incluir un juego dentro de otro");
}

// --- Codes -----------------------------------------------------------------------------------

bool CodigoInvalido(const QString& codigo) {
  // The first character outside the set decides. Letters such as "ñ" or "á" are refused, while an
  // empty code passes, so emptiness needs its own test.
  for (const QChar c : codigo) {
    const char16_t u = c.unicode();
    const bool valido = u == u'-' || u == u'.' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'a' && u <= u'z') || u == u'\u00B4';
    if (!valido)
      return true;
  }
  return false;
}

QString ValidaCodigoAlterno(const QString& codigo, const QStringList& lista, bool bLetras) {
  if (codigo.isEmpty())
    return {};
  if (codigo.contains(QLatin1Char(' ')))
    return QStringLiteral("El código no debe tener espacios.");
  // The comparison is case-sensitive: "ab1" may join a list that holds "AB1".
  if (lista.contains(codigo))
    return QStringLiteral("El código ya se encuentra en la lista de códigos alternos.");
  // Without bLetras the code must be digits throughout; with it no further character is refused.
  if (!bLetras)
    for (const QChar c : codigo)
      if (c.unicode() < u'0' || c.unicode() > u'9')
        return QStringLiteral("El código contiene caracteres no válidos.");
  return {};
}

// --- Prices and margin -----------------------------------------------------------------------

Currency NetoPorMargen(Currency costo, Currency porcentaje) {
  // A cost of 10.00 and a margin of 25 %: 100000 × 1250000 / 1000000 = 125000, that is 12.50.
  return Cur4(Mul(costo.raw(), kMillon + porcentaje.raw()), kMillon);
}

Currency PublicoPorMargen(Currency costo, Currency porcentaje, Currency iva, Currency ieps, bool aCentavos) {
  // Cost 9.99, margin 33 %, IVA 16 %: the exact value 15.412572 becomes 15.4126 under nearest
  // rounding, and 15.41 when cents are asked for. The divisor is a million squared because two
  // factors in millionths were multiplied.
  const Currency publico =
      Cur4(Mul(Mul(costo.raw(), kMillon + porcentaje.raw()), UnoMasT(iva, ieps)), Mul(kMillon, kMillon));
  return aCentavos ? publico.roundTo(2) : publico;
}

Currency NetoDePublico(Currency publico, Currency iva, Currency ieps) {
  const i128 factor = UnoMasT(iva, ieps);
  // Taxes adding up to -100 % make the factor zero; the answer is then 0 instead of a division by
  // zero.
  if (factor == 0)
    return Currency();
  return Cur4(Mul(publico.raw(), kMillon), factor);
}

std::optional<Currency> PorcentajeDePublico(Currency publico, Currency costo, Currency iva, Currency ieps) {
  const i128 factor = UnoMasT(iva, ieps);
  if (costo.isZero() || factor == 0)
    return std::nullopt;
  // base is the cost with taxes, on the same scale as the price times a million. For a price of
  // 14.50, cost 10.00 and IVA 16 %, the difference 2.9×10¹⁰ over 1.16×10¹¹ gives 25 %.
  const i128 base = Mul(factor, costo.raw());
  return Cur4(Mul(kMillon, Mul(publico.raw(), kMillon) - base), base);
}

std::optional<Currency> PorcentajeSobreCosto(Currency publico, Currency costo) {
  if (costo.isZero())
    return std::nullopt;
  // Taxes are not taken out: the same 14.50 over 10.00 gives 45 % here, against 25 % from
  // PorcentajeDePublico.
  return Cur4(Mul(kMillon, i128(publico.raw()) - costo.raw()), costo.raw());
}

void TPreciosArticulo::CalculaPorMargen() {
  PrecioNeto = NetoPorMargen(Costo, Porcentaje);
  // Computed again from the cost and not from the PrecioNeto just rounded, so the two roundings do
  // not add up.
  PrecioPublico = PublicoPorMargen(Costo, Porcentaje, Iva, Ieps, true);
}

// The net price follows in any case; with no cost the old Porcentaje stays, since no margin can be
// derived.
void TPreciosArticulo::CambiaPrecioPublico() {
  PrecioNeto = NetoDePublico(PrecioPublico, Iva, Ieps);
  if (const auto p = PorcentajeDePublico(PrecioPublico, Costo, Iva, Ieps))
    Porcentaje = *p;
}

void TPreciosArticulo::CalculaPorcentajeDePrecio() {
  const auto p = PorcentajeDePublico(PrecioPublico, Costo, Iva, Ieps);
  // Unlike CambiaPrecioPublico, without a cost nothing changes here, not even the net price.
  if (!p)
    return;
  Porcentaje = *p;
  // C(1+P/100) with the unrounded P is exactly the public price without taxes.
  PrecioNeto = NetoDePublico(PrecioPublico, Iva, Ieps);
}

void TPreciosArticulo::CalculaPorMargenSinRedondeo() {
  PrecioNeto = NetoPorMargen(Costo, Porcentaje);
  PrecioPublico = PublicoPorMargen(Costo, Porcentaje, Iva, Ieps, false);
}

// Unchecking just clears the flag; prices and margin keep their values.
void TPreciosArticulo::MarcaMargen(bool marcado) {
  Margen = marcado;
  if (marcado)
    PrecioNeto = NetoPorMargen(Costo, Porcentaje);
}

void TPreciosArticulo::CalculaPorcentaje() {
  if (const auto p = PorcentajeSobreCosto(PrecioPublico, Costo))
    Porcentaje = *p;
}

void TPreciosArticulo::CalculaNetoCargado() {
  PrecioNeto = NetoDePublico(PrecioPublico, Iva, Ieps);
}

// --- Stock and colours -----------------------------------------------------------------------

TFaltantes CalculaFaltantes(Currency existencia, Currency minimo, Currency maximo) {
  // Stock 3 with minimum 5 and maximum 10 gives 2, 7 and 0; stock 12 gives 0, 0 and 2.
  const auto positivo = [](Currency v) { return v < Currency() ? Currency() : v; };
  return {positivo(minimo - existencia), positivo(maximo - existencia), positivo(existencia - maximo)};
}

int ColorTipo(int tipo) {
  switch (tipo) {
    case 0: return clGranel;
    case 1: return clJuego;
    case 2: return clNoInventariable;
    case 3: return clNormal;
    default: return -1;
  }
}

// The sign alone decides, without a tolerance: a stock of -0.0001 already counts as negative.
int ColorExistencia(Currency existencia) {
  if (existencia < Currency())
    return clJuego;
  if (existencia.isZero())
    return clNoInventariable;
  return clNormal;
}

}  // namespace ArticulosTypes
