/*
 * Keeps the promotion sets of a ticket in nested owning lists and works out which discount each
 * line gets. Searches run over the lists in order and match by key, by pointer identity or by the
 * restriction rule. The arithmetic is meant to run in a fixed order: CalculaPromocion fills a
 * set's discount and price from its lines, SeleccionaPromocion compares those results for one line
 * and sets IsActive, PromocionActiva finds the flagged set, and AplicaPromocionActiva writes it to
 * the lines. The sets share the ticket's lines through raw pointers, so a price written through
 * one set is seen by every other set holding that line.
 */
#include "sales/motor/PromotionGroups.h"

#include <algorithm>

namespace PromotionGroups {

namespace {

const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");

// Compares addresses, not contents: two entries with equal fields are still different, and an
// object held elsewhere gives −1.
template <typename T>
int indice(const std::vector<std::unique_ptr<T>>& v, const T* p) {
  const auto it = std::find_if(v.begin(), v.end(), [p](const auto& e) { return e.get() == p; });
  return it == v.end() ? -1 : int(it - v.begin());
}

template <typename T>
void valida(const std::vector<T>& v, int Index) {
  // The size is cast to int so that the comparison stays signed. Index equal to the size is
  // refused here, while the insert methods accept it as an append and so make their own check.
  if (Index < 0 || Index >= int(v.size())) throw EListaError(kIndiceIncorrecto);
}

} // namespace

// --- TPromotionItem ---------------------------------------------------------------------------------

bool TPromotionItem::ItemExists(const TArticuloItem* Line) const {
  return std::find(FItems.begin(), FItems.end(), Line) != FItems.end();
}

TArticuloItem* TPromotionItem::GetItem(int Index) const {
  valida(FItems, Index);
  return FItems[size_t(Index)];
}

void TPromotionItem::RemoveNode(const TArticuloItem* Line) {
  const auto it = std::find(FItems.begin(), FItems.end(), Line);
  if (it == FItems.end()) throw EListaError(kIndiceIncorrecto);
  FItems.erase(it);
}

// Restriction 0 compares article and unit and ignores price and key. Restrictions 1 and 2 compare
// key and exact price, and differ only when PromocionUnidad is −1: 1 then holds the line to the
// unit in UnidadArticulo, 2 takes it in whatever unit. With another PromocionUnidad both compare
// the line's unit with Item.Unidad, not with the argument. An unknown restriction matches nothing.
bool CoincideRestriccion(const TPromotionItem& Item, int Articulo, Currency Precio, int Restriccion,
                         int UnidadLinea, int PromocionUnidad, int Clave) {
  switch (Restriccion) {
  case 0: return Item.ClaveArticulo == Articulo && Item.UnidadArticulo == UnidadLinea;
  case 1:
    if (PromocionUnidad == -1)
      return Item.Clave == Clave && Item.Precio == Precio && Item.UnidadArticulo == UnidadLinea;
    return Item.Clave == Clave && Item.Precio == Precio && Item.Unidad == UnidadLinea;
  case 2:
    if (PromocionUnidad == -1) return Item.Clave == Clave && Item.Precio == Precio;
    return Item.Clave == Clave && Item.Precio == Precio && Item.Unidad == UnidadLinea;
  default: return false;
  }
}

// --- TPromotionGroup --------------------------------------------------------------------------------

TPromotionItem* TPromotionGroup::AddPromotionItem() {
  // The returned pointer stays good while the list grows, because the vector moves only the owning
  // pointers; it ends when the item is deleted or the group cleared.
  FGroups.push_back(std::make_unique<TPromotionItem>());
  return FGroups.back().get();
}

// Takes ownership. Item must not be null, since the searches dereference each entry without a
// check.
int TPromotionGroup::AddGroup(std::unique_ptr<TPromotionItem> Item) {
  FGroups.push_back(std::move(Item));
  return Count() - 1;
}

void TPromotionGroup::InsertGroup(int Index, std::unique_ptr<TPromotionItem> Item) {
  if (Index < 0 || Index > Count()) throw EListaError(kIndiceIncorrecto);
  FGroups.insert(FGroups.begin() + Index, std::move(Item));
}

int TPromotionGroup::BuscarPromocion(int Key) const {
  for (int i = 0; i < Count(); ++i)
    if (FGroups[size_t(i)]->Promocion == Key) return i;
  return -1;
}

// The grouping argument is not used. IsAvailable is not looked at either, so the index found may
// be that of a set that is already complete.
int TPromotionGroup::BuscarPromocion(unsigned char, int Articulo, Currency Precio, int Restriccion, int UnidadLinea,
                                     int PromocionUnidad, int Clave) const {
  for (int i = 0; i < Count(); ++i)
    if (CoincideRestriccion(*FGroups[size_t(i)], Articulo, Precio, Restriccion, UnidadLinea, PromocionUnidad, Clave))
      return i;
  return -1;
}

// Lista is not cleared first, which lets the container gather the sets of all its groups in one
// list.
void TPromotionGroup::GetGroupsFromNode(const TArticuloItem* Line, std::vector<TPromotionItem*>& Lista) const {
  for (const auto& it : FGroups)
    if (it->ItemExists(Line)) Lista.push_back(it.get());
}

int TPromotionGroup::BuscarItem(const TArticuloItem* Line) const {
  for (int i = 0; i < Count(); ++i)
    if (FGroups[size_t(i)]->ItemExists(Line)) return i;
  return -1;
}

// Destroys the set and moves later indexes down by one; the ticket lines it pointed at are
// untouched.
void TPromotionGroup::DeleteGroup(int Index) {
  valida(FGroups, Index);
  FGroups.erase(FGroups.begin() + Index);
}

void TPromotionGroup::RemoveGroup(const TPromotionItem* Item) {
  const int i = indice(FGroups, Item);
  if (i < 0) throw EListaError(kNoEncontrado);
  DeleteGroup(i);
}

// Relies on IsAvailable as CalculaPromocion last left it: a set that has received lines since then
// still counts as incomplete until it is calculated again.
TPromotionItem* TPromotionGroup::GetAvailable() const {
  for (const auto& it : FGroups)
    if (it->IsAvailable) return it.get();
  return nullptr;
}

TPromotionItem* TPromotionGroup::GetItem(int Index) const {
  valida(FGroups, Index);
  return FGroups[size_t(Index)].get();
}

int TPromotionGroup::IndexOf(const TPromotionItem* Item) const { return indice(FGroups, Item); }

// --- TPromotionCache ----------------------------------------------------------------------------------

TItemCache* TPromotionCache::Add() {
  FItems.push_back(std::make_unique<TItemCache>());
  return FItems.back().get();
}

void TPromotionCache::DeleteItem(int Index) {
  valida(FItems, Index);
  FItems.erase(FItems.begin() + Index);
}

TItemCache* TPromotionCache::FindItem(int Clave) const {
  for (const auto& it : FItems)
    if (it->Clave == Clave) return it.get();
  return nullptr;
}

TItemCache* TPromotionCache::GetItem(int Index) const {
  valida(FItems, Index);
  return FItems[size_t(Index)].get();
}

int TPromotionCache::IndexOf(const TItemCache* Item) const { return indice(FItems, Item); }

void TPromotionCache::InsertItem(int Index, std::unique_ptr<TItemCache> Item) {
  if (Index < 0 || Index > Count()) throw EListaError(kIndiceIncorrecto);
  FItems.insert(FItems.begin() + Index, std::move(Item));
}

void TPromotionCache::RemoveItem(const TItemCache* Item) {
  const int i = indice(FItems, Item);
  if (i < 0) throw EListaError(kNoEncontrado);
  DeleteItem(i);
}

// --- TPromotionContainer ------------------------------------------------------------------------------

TPromotionGroup* TPromotionContainer::AddGroup() {
  FGroups.push_back(std::make_unique<TPromotionGroup>());
  return FGroups.back().get();
}

int TPromotionContainer::AddGroup(std::unique_ptr<TPromotionGroup> Group) {
  FGroups.push_back(std::move(Group));
  return Count() - 1;
}

void TPromotionContainer::InsertGroup(int Index, std::unique_ptr<TPromotionGroup> Group) {
  if (Index < 0 || Index > Count()) throw EListaError(kIndiceIncorrecto);
  FGroups.insert(FGroups.begin() + Index, std::move(Group));
}

TPromotionGroup* TPromotionContainer::FindGroup(int Key) const {
  for (const auto& g : FGroups)
    if (g->ID == Key) return g.get();
  return nullptr;
}

TPromotionGroup* TPromotionContainer::FindGroup(unsigned char Agrupacion, int Articulo, Currency Precio,
                                                int Restriccion, int UnidadLinea, int PromocionUnidad,
                                                int Clave) const {
  // There is no early exit, so a later match replaces an earlier one: with group IDs 5, 7, 5 and
  // both 5s matching, the third group is returned. The overload taking only a key returns the
  // first.
  TPromotionGroup* encontrado = nullptr;
  for (const auto& g : FGroups)
    if (g->ID == Clave &&
        g->BuscarPromocion(Agrupacion, Articulo, Precio, Restriccion, UnidadLinea, PromocionUnidad, Clave) >= 0)
      encontrado = g.get();
  return encontrado;
}

// Every group or set pointer handed out before this call, including one from PromocionActiva, is
// invalid afterwards.
void TPromotionContainer::Clear() {
  FGroups.clear();
  FCache.Clear();
}

void TPromotionContainer::GetGroupsFromNode(const TArticuloItem* Line, std::vector<TPromotionItem*>& Lista) const {
  for (const auto& g : FGroups) g->GetGroupsFromNode(Line, Lista);
}

TPromotionGroup* TPromotionContainer::GetItem(int Index) const {
  valida(FGroups, Index);
  return FGroups[size_t(Index)].get();
}

int TPromotionContainer::IndexOf(const TPromotionGroup* Group) const { return indice(FGroups, Group); }

void TPromotionContainer::DeleteGroup(int Index) {
  valida(FGroups, Index);
  FGroups.erase(FGroups.begin() + Index);
}

void TPromotionContainer::RemoveGroup(const TPromotionGroup* Group) {
  const int i = indice(FGroups, Group);
  if (i < 0) throw EListaError(kNoEncontrado);
  DeleteGroup(i);
}

// --- Arithmetic -------------------------------------------------------------------------------------

namespace {

// (1 − Pagado / Total) × 100, exact and cut once: 20 of 30 is 33.3333.
Currency descuentoDe(Currency Total, Currency Pagado, money::RoundingMode modo) {
  // Total must not be zero; CalculaPromocion returns before calling this when it is.
  return ((Total - Pagado) * int64_t(100)).divide(Total, modo);
}

// Follows the same steps as AplicaPromocionActiva: discount off the unit price, then the quantity,
// then ImporteDeLinea. Keep the two alike, or sets would be chosen by amounts other than those
// applied. A price of 10 less 20 % for 3 units gives 8 × 3 = 24 before ImporteDeLinea.
Currency importeLinea(const TArticuloItem& l, Currency precio, Currency descuento, bool bRedondeo) {
  const money::RoundingMode modo = money::threadRoundingMode();
  const Currency neto = VentasTypes::QuitaPorcentaje(precio, descuento, modo);
  return VentasTypes::ImporteDeLinea(neto.multiply(l.Cantidad, modo), l.Tipo, bRedondeo);
}

} // namespace

// Compares what the lines cost at one common price with what the promotion charges for them. With
// N = 3, seven units and a lowest price of 10, the total is 70. Kind 0 with M = 2 charges 2 × 2 +
// 1 = 5 units, 50, a discount of 20 or about 28.57 %. Another kind with M = 25 charges 2 × 25 + 10
// = 60, a discount of 10.
void CalculaPromocion(TPromotionItem& Item) {
  const money::RoundingMode modo = money::threadRoundingMode();
  const Currency N = Item.CantidadPromocion;
  const Currency M = Item.CantidadVendida;
  Currency Q;
  Currency L;
  // L starts at zero, so without this flag no positive price would ever be taken as the lowest.
  bool primero = true;
  for (const TArticuloItem* l : Item.Items()) {
    Q += l->Cantidad;
    if (primero || l->Precio < L) L = l->Precio;
    primero = false;
  }
  Item.IsAvailable = Q < N;
  if (N <= Currency()) {
    // A set of no units never completes a discount.
    Item.Descuento = Currency();
    Item.DescuentoEfectivo = Currency();
    return;
  }
  Currency B;
  if (Q >= N) {
    Item.PrecioPromocion = L;
    // The lines themselves change here, before a set is chosen: prices 10, 12 and 15 all become
    // 10, and each former price goes to PrecioBackup.
    for (TArticuloItem* l : Item.Items()) {
      l->PrecioBackup = l->Precio;
      l->Precio = L;
    }
    B = L;
  } else {
    // Below N units there are no whole sets, so the amount charged equals the total and the
    // discount comes out as zero. PrecioPromocion is left as it was.
    B = Item.Precio;
  }
  // Both raw values have the same scale, so their integer quotient is a plain count: 7.5 units
  // over 3 gives 2 sets, with 1.5 units left to pay at full price.
  const int64_t n = Q.raw() / N.raw();  // whole sets
  const Currency resto = Q - N * n;
  const Currency U = Q.multiply(B, modo);
  Currency pagado;
  if (Item.Tipo == 0)
    pagado = (resto + M * n).multiply(B, modo);
  else
    pagado = M * n + resto.multiply(B, modo);
  // No lines or a zero price leave nothing to discount, and the percentage would divide by zero.
  if (U.isZero()) {
    Item.Descuento = Currency();
    Item.DescuentoEfectivo = Currency();
    return;
  }
  Item.Descuento = descuentoDe(U, pagado, modo);
  Item.DescuentoEfectivo = U - pagado;
}

Currency SimulaPromocion(const TPromotionItem& Item, bool bRedondeo) {
  Currency total;
  for (const TArticuloItem* l : Item.Items()) total += importeLinea(*l, Item.PrecioPromocion, Item.Descuento, bRedondeo);
  return total;
}

// Needs CalculaPromocion to have run on the sets, as it reads their Descuento. Only sets holding
// the line have their flag cleared; the others keep theirs.
void SeleccionaPromocion(const TPromotionContainer& Container, const TArticuloItem* Line, bool bRedondeo) {
  std::vector<TPromotionItem*> items;
  Container.GetGroupsFromNode(Line, items);
  std::vector<TPromotionItem*> candidatos;
  bool porGrupo = false;
  for (TPromotionItem* it : items) {
    it->IsActive = false;
    // Drops incomplete sets and also those that would cost more: a fixed 35 for three units priced
    // at 10 gives a negative discount.
    if (it->Descuento > Currency()) {
      candidatos.push_back(it);
      if (it->Agrupacion == taCategoria || it->Agrupacion == taDepartamento) porGrupo = true;
    }
  }
  // No set holding the line is active now, so PromocionActiva returns null for it.
  if (candidatos.empty()) return;
  TPromotionItem* elegido = candidatos.front();
  if (candidatos.size() > 1) {
    if (porGrupo) {
      // The set that leaves the customer the lowest amount.
      Currency menor = SimulaPromocion(*elegido, bRedondeo);
      for (size_t i = 1; i < candidatos.size(); ++i) {
        const Currency t = SimulaPromocion(*candidatos[i], bRedondeo);
        if (t < menor) {
          menor = t;
          elegido = candidatos[i];
        }
      }
    } else {
      // With article sets only, the one needing the most units wins, whatever its discount. The
      // strict comparison keeps the earlier set on a tie, as in the branch above.
      for (size_t i = 1; i < candidatos.size(); ++i)
        if (candidatos[i]->CantidadPromocion > elegido->CantidadPromocion) elegido = candidatos[i];
    }
  }
  elegido->IsActive = true;
}

TPromotionItem* PromocionActiva(const TPromotionContainer& Container, const TArticuloItem* Line) {
  std::vector<TPromotionItem*> items;
  Container.GetGroupsFromNode(Line, items);
  for (TPromotionItem* it : items)
    if (it->IsActive) return it;
  return nullptr;
}

void AplicaPromocionActiva(TPromotionItem* Item, bool bRedondeo) {
  // Accepts null so that the result of PromocionActiva can be passed straight in.
  if (!Item) return;
  const money::RoundingMode modo = money::threadRoundingMode();
  for (TArticuloItem* l : Item->Items()) {
    l->Descuento = Item->Descuento;
    l->DescuentoEfectivo = Item->DescuentoEfectivo;
    l->DescuentoUsuario = Item->Descuento;
    l->Precio = Item->PrecioPromocion;
    // Uses the price and discount just written to the line; the amount then builds on this net
    // price, and taxes come last, once all of these are in place.
    l->PrecioNeto = VentasTypes::QuitaPorcentaje(l->Precio, l->Descuento, modo);
    l->Importe = VentasTypes::ImporteDeLinea(l->PrecioNeto.multiply(l->Cantidad, modo), l->Tipo, bRedondeo);
    VentasTypes::CalculaImpuestosLinea(*l);
  }
}

} // namespace PromotionGroups
