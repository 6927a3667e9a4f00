/*
 * Keeps the headers and lines of stock counts in memory and words their quantities. Both managers
 * own their items through unique_ptr and hand out raw pointers, which die with Delete, Remove or
 * Clear. An item's Orden is set when it is added at the end, but Insert and Delete leave it alone,
 * so it matches the position again only after renumbering. A line is filled with its units and
 * base quantities first; Recalcula then derives its texts and difference, using the quantity text
 * functions at the end.
 */
#include "purchasing_stock/counts/InventarioTypes.h"

#include "platform/ui/Formats.h"

#include <algorithm>
#include <atomic>

namespace InventarioTypes {

namespace {

const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");

// Compares addresses, not contents: an equal copy of an item is not found and gives -1.
template <class T>
int Posicion(const std::vector<std::unique_ptr<T>>& v, const T* item)
{
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == item)
      return int(i);
  return -1;
}

template <class T>
void RevisaIndice(const std::vector<std::unique_ptr<T>>& v, int Index)
{
  if (Index < 0 || Index >= int(v.size()))
    throw EListaError(kIndiceIncorrecto);
}

// Atomic, so two lines created at once on different threads still get different numbers. The first
// is 1.
quint64 SiguienteId()
{
  static std::atomic<quint64> n{0};
  return ++n;
}

constexpr int64_t kEscala = Currency::kScale;

} // namespace

// --- Headers -----------------------------------------------------------------------------------

void TInventarioItem::Assign(const TInventarioItem* Source)
{
  if (!Source)
    return;
  Clave = Source->Clave;
  CveAlmacen = Source->CveAlmacen;
  Fecha = Source->Fecha;
  Aplicado = Source->Aplicado;
  NombreAlmacen = Source->NombreAlmacen;
  Descripcion = Source->Descripcion;
  Orden = Source->Orden;
}

TInventarioItem* TInventariosManager::Add() { return Add(std::make_unique<TInventarioItem>()); }

// Item must not be null. Orden is taken before the push, when Count is still the index the header
// will get.
TInventarioItem* TInventariosManager::Add(std::unique_ptr<TInventarioItem> Item)
{
  Item->Orden = Count();
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

// Assign overwrites the Orden that Add has just given, so each copy carries its source's number.
void TInventariosManager::Assign(const TInventariosManager& Source)
{
  for (const auto& i : Source.FItems)
    Add()->Assign(i.get());
}

// FocusedItem points into the list, so it is dropped before the headers are freed.
void TInventariosManager::Clear()
{
  FocusedItem = nullptr;
  FItems.clear();
}

// Later headers keep their old Orden; Remove is the variant that closes the gap.
void TInventariosManager::Delete(int Index)
{
  RevisaIndice(FItems, Index);
  if (FocusedItem == FItems[size_t(Index)].get())
    FocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

int TInventariosManager::IndexOf(const TInventarioItem* Item) const { return Posicion(FItems, Item); }

void TInventariosManager::Remove(TInventarioItem* Item)
{
  const int i = IndexOf(Item);
  if (i < 0)
    throw EListaError(kNoEncontrado);
  Delete(i);
  for (size_t k = 0; k < FItems.size(); ++k)
    FItems[k]->Orden = int(k);
}

TInventarioItem* TInventariosManager::Items(int Index) const
{
  RevisaIndice(FItems, Index);
  return FItems[size_t(Index)].get();
}

TInventarioItem* TInventariosManager::Busca(int Clave) const
{
  for (const auto& i : FItems)
    if (i->Clave == Clave)
      return i.get();
  return nullptr;
}

// --- Lines -------------------------------------------------------------------------------------

TArticuloItem::TArticuloItem() : Id(SiguienteId()) {}
TArticuloItem::~TArticuloItem() = default;

// The copy keeps its own Id. Its base quantities and equivalence units are not filled here, so
// they must be set before Recalcula is called on it; until then Diferencia is the source's value.
void TArticuloItem::Assign(const TArticuloItem* Source)
{
  if (!Source)
    return;
  CveArticulo = Source->CveArticulo;
  CveUnidad = Source->CveUnidad;
  Tipo = Source->Tipo;
  Orden = Source->Orden;
  Codigo = Source->Codigo;
  Articulo = Source->Articulo;
  NombreUnidad = Source->NombreUnidad;
  ExistenciaSys = Source->ExistenciaSys;
  ExistenciaReal = Source->ExistenciaReal;
  Precio = Source->Precio;
  Diferencia = Source->Diferencia;
  ValueType = Source->ValueType;
  Changed = Source->Changed;
  Stored = Source->Stored;
  Pass = Source->Pass;
  Renglon = Source->Renglon;
  CantidadGuardada = Source->CantidadGuardada;
}

// Does not refresh the texts: call Recalcula once the units are in. The order of the calls
// matters, as the breakdown tries units in the order they were added.
TArticulosItemEq* TArticuloItem::AgregaEquivalencia(int UnidadEqui, const QString& Nombre, Currency CantidadBase)
{
  auto e = std::make_unique<TArticulosItemEq>();
  e->UnidadEqui = UnidadEqui;
  e->NombreUnidadEqui = Nombre.trimmed();
  e->CantidadBase = CantidadBase;
  ItemsEq.push_back(std::move(e));
  return ItemsEq.back().get();
}

// The system text comes from ExistenciaSys but the difference from ExistenciaSysBase, so both must
// be current. With 30 counted against a base stock of 36, Diferencia is -6: negative means less
// was found than expected.
void TArticuloItem::Recalcula()
{
  ExistenciaSysEqu = TextoCantidad(ExistenciaSys, *this);
  ExistenciaRealEqu = TextoCantidad(ExistenciaRealBase, *this);
  Diferencia = ExistenciaRealBase - ExistenciaSysBase;
}

TArticuloItem* TArticulosManager::Add() { return Add(std::make_unique<TArticuloItem>()); }

TArticuloItem* TArticulosManager::Add(std::unique_ptr<TArticuloItem> Item)
{
  Item->Orden = Count();
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

void TArticulosManager::Assign(const TArticulosManager& Source)
{
  for (const auto& i : Source.FItems)
    Add()->Assign(i.get());
}

void TArticulosManager::Clear()
{
  FocusedItem = nullptr;
  FItems.clear();
}

void TArticulosManager::Delete(int Index)
{
  RevisaIndice(FItems, Index);
  if (FocusedItem == FItems[size_t(Index)].get())
    FocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

// Orden is only a hint, believed when that slot really holds this line. After an Insert or Delete
// it may be stale, and the search then finds the true place.
int TArticulosManager::IndexOf(const TArticuloItem* Item) const
{
  // A line usually knows its place; the search is the fallback.
  if (Item && Item->Orden >= 0 && Item->Orden < Count() && FItems[size_t(Item->Orden)].get() == Item)
    return Item->Orden;
  return Posicion(FItems, Item);
}

// Index equal to Count appends. The line's Orden is not touched, nor that of the lines pushed
// down; Renumera sets them.
void TArticulosManager::Insert(int Index, std::unique_ptr<TArticuloItem> Item)
{
  if (Index < 0 || Index > Count())
    throw EListaError(kIndiceIncorrecto);
  FItems.insert(FItems.begin() + Index, std::move(Item));
}

TArticuloItem* TArticulosManager::InsertItem(TArticuloItem* Item, TInvItemAttachMode Mode)
{
  auto nueva = std::make_unique<TArticuloItem>();
  TArticuloItem* r = nueva.get();
  // With no line to refer to, "before" becomes the start of the list and "after" the end.
  if (!Item) {
    if (Mode == amInsertBefore)
      Mode = amAddChildFirst;
    else if (Mode == amInsertAfter)
      Mode = amAddChildLast;
  }
  int donde = -1;
  switch (Mode) {
  case amNoWhere:
    // Only one loose line is held: a second amNoWhere call frees the previous one unless Suelto
    // has taken it.
    FSuelto = std::move(nueva);
    return r;
  case amInsertBefore:
  case amInsertAfter: {
    const int i = IndexOf(Item);
    if (i < 0)
      throw EListaError(kNoEncontrado);
    donde = Mode == amInsertBefore ? i : i + 1;
    break;
  }
  case amAddChildFirst:
    donde = 0;
    break;
  case amAddChildLast:
    donde = Count();
    break;
  }
  Insert(donde, std::move(nueva));
  return r;
}

// Leaves FSuelto empty, so a second call returns null.
std::unique_ptr<TArticuloItem> TArticulosManager::Suelto() { return std::move(FSuelto); }

void TArticulosManager::Remove(TArticuloItem* Item)
{
  const int i = IndexOf(Item);
  if (i < 0)
    throw EListaError(kNoEncontrado);
  Delete(i);
  Renumera();
}

TArticuloItem* TArticulosManager::Items(int Index) const
{
  RevisaIndice(FItems, Index);
  return FItems[size_t(Index)].get();
}

void TArticulosManager::Renumera()
{
  for (size_t k = 0; k < FItems.size(); ++k)
    FItems[k]->Orden = int(k);
}

// --- Quantity text -----------------------------------------------------------------------------

QString NumeroCorto(Currency Q)
{
  QString t = Q.toSqlText();   // "-1234.5000"
  // The decimal point stops the stripping, so "30.0000" becomes "30." and then "30", never "3".
  while (t.endsWith(QLatin1Char('0')))
    t.chop(1);
  if (t.endsWith(QLatin1Char('.')))
    t.chop(1);
  return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

namespace {

// An equivalence takes part when at least one whole base unit fits in it.
bool Cuenta(const TArticulosItemEq& e) { return e.CantidadBase >= Currency(1); }

// The breakdown of a whole number of base units a, F being the fraction of the quantity.
QString Desglose(int64_t a, Currency F, const TArticuloItem& Linea)
{
  // Takes the first unit that fits, then starts over with the remainder. For 30 with a box of 12:
  // 30 / 12 gives 2 boxes, and the remaining 6 is too small for a box, so it is written in base
  // units. The remainder is always smaller than a, which ends the recursion.
  for (const auto& e : Linea.ItemsEq) {
    if (!Cuenta(*e) || e->CantidadBase > Currency::fromRaw(a * kEscala))
      continue;
    const int64_t n = e->CantidadBase.raw() / kEscala;   // truncated, at least 1
    const QString resto = Desglose(a % n, F, Linea);
    QString r = QString::number(a / n) + QLatin1Char(' ') + e->NombreUnidadEqui;
    if (!resto.isEmpty())
      r += QLatin1Char(' ') + resto;
    return r;
  }
  // A remainder of 0 adds no text, so 24 reads "2 CAJA (24)". A fraction is joined to the base
  // units left over: 30.5 leaves 6 and 0.5, shown as one figure with two decimals.
  if (a > 0) {
    const QString cifra = F.isZero() ? QString::number(a)
                                     : ui::FormatCurr(QStringLiteral("#,##0.00"), Currency::fromRaw(a * kEscala) + F);
    return cifra + QLatin1Char(' ') + Linea.NombreUnidadBase;
  }
  return {};
}

} // namespace

// The breakdown is used only when some unit fits in Q. Negative quantities and those below 1
// therefore take the plain form, such as "-3.5 PIEZA", and Desglose is never started with a
// negative number.
QString TextoCantidad(Currency Q, const TArticuloItem& Linea)
{
  const bool alguna = std::any_of(Linea.ItemsEq.begin(), Linea.ItemsEq.end(),
                                  [Q](const auto& e) { return Cuenta(*e) && e->CantidadBase <= Q; });
  if (!alguna)
    return NumeroCorto(Q) + QLatin1Char(' ') + Linea.NombreUnidadBase;
  const int64_t W = Q.raw() / kEscala;   // Q >= 1 here, so truncation is the whole part
  const Currency F = Q - Currency::fromRaw(W * kEscala);
  return Desglose(W, F, Linea) + QStringLiteral(" (") + NumeroCorto(Q) + QLatin1Char(')');
}

} // namespace InventarioTypes
