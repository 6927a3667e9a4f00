/*
 * Keeps the articles found by a search in an owning list and turns search criteria into SQL
 * conditions with bound values. The list holds its items through unique_ptr, so the raw pointers
 * it hands out survive later additions and die when their item is deleted or the list is cleared.
 * The focused pointer owns nothing, which is why the removing operations let go of it first.
 * CondicionesBusqueda does not touch the list: its lines begin with AND, so the caller's statement
 * must already have a WHERE and must alias the articles as "a".
 */
#include "catalogue/ArticuloBusqTypes.h"

namespace ArticuloBusqTypes {

namespace {
const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");
} // namespace

void TArticuloItem::Assign(const TArticuloItem& Source) {
  if (&Source == this) return;
  *this = Source;
}

void TArticuloItem::Assign(const TArticuloItem* Source) {
  if (Source) Assign(*Source);
}

TArticuloItem* TArticulosManager::Add() { return Add(std::make_unique<TArticuloItem>()); }

TArticuloItem* TArticulosManager::Add(std::unique_ptr<TArticuloItem> Item) {
  if (!Item) return nullptr;
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

// Items already in the list stay, so copying into a filled list adds to it. The test against
// itself matters because the loop would otherwise grow the vector it is walking.
void TArticulosManager::Assign(const TArticulosManager* Source) {
  if (!Source || Source == this) return;
  for (const auto& item : Source->FItems) Add()->Assign(*item);
}

void TArticulosManager::Clear() {
  FFocusedItem = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

void TArticulosManager::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EArticulosError(kIndiceIncorrecto);
  // Compared before the erase, while the pointer of the item is still in the list to compare with;
  // afterwards the focus would point to freed memory.
  if (FFocusedItem == FItems[size_t(Index)].get()) FFocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

int TArticulosManager::IndexOf(const TArticuloItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return int(i);
  return -1;
}

void TArticulosManager::Remove(const TArticuloItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) throw EArticulosError(kNoEncontrado);
  Delete(index);
}

TArticuloItem* TArticulosManager::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EArticulosError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

TCondicionesBusqueda CondicionesBusqueda(const TCriteriosBusqueda& Criterios) {
  TCondicionesBusqueda c;
  // Adds a line and its value together, so a parameter named in the text has its value. The
  // category by name and by key share the parameter :categoria, and so do the two forms of the
  // department; with both set, the second value would replace the first.
  const auto condicion = [&c](const QString& linea, const QString& parametro, const QVariant& valor) {
    c.Sql << linea;
    c.Valores[parametro] = valor;
  };
  if (Criterios.Codigo)
    condicion(QStringLiteral("AND a.clave IN (SELECT articulo FROM codigos WHERE codigo STARTING :codigo)"),
              QStringLiteral("codigo"), *Criterios.Codigo);
  if (!Criterios.Categoria.isEmpty())
    condicion(QStringLiteral("AND a.categoria IN (SELECT clave FROM categorias WHERE nombre = :categoria AND tipo = 'A')"),
              QStringLiteral("categoria"), Criterios.Categoria);
  if (Criterios.CveCategoria)
    condicion(QStringLiteral("AND a.categoria = :categoria"), QStringLiteral("categoria"), *Criterios.CveCategoria);
  if (!Criterios.Departamento.isEmpty())
    condicion(QStringLiteral("AND a.departamento IN (SELECT clave FROM departamentos WHERE nombre = :departamento)"),
              QStringLiteral("departamento"), Criterios.Departamento);
  if (Criterios.CveDepartamento)
    condicion(QStringLiteral("AND a.departamento = :departamento"), QStringLiteral("departamento"),
              *Criterios.CveDepartamento);
  if (Criterios.Proveedor)
    condicion(QStringLiteral("AND a.clave IN (SELECT ap.articulo FROM articulo_proveedores ap WHERE ap.proveedor = :proveedor)"),
              QStringLiteral("proveedor"), *Criterios.Proveedor);
  if (Criterios.ConEquivalencias)
    c.Sql << QStringLiteral("AND a.clave IN (SELECT DISTINCT articulo FROM equivalencias)");
  // A word is looked for anywhere in the long description: its pattern (the word between two
  // "%") goes as a text two characters longer than the column, since for a whole description
  // that fills its column it is longer than the column the engine would take it for. A word
  // longer than the column is in no description.
  for (int i = 0; i < Criterios.Palabras.size(); ++i) {
    if (Criterios.Palabras[i].size() > kLargoDescLarga) {
      c.Sql << QStringLiteral("AND 1 = 0");
      continue;
    }
    // For the first word "PAN" the line is "AND a.desc_larga LIKE CAST(:desc0 AS VARCHAR(102))"
    // and the value of desc0 is "%PAN%". The words are joined by AND, so an article must contain
    // them all, in whatever order.
    const QString patron = QLatin1Char('%') + Criterios.Palabras[i] + QLatin1Char('%');
    condicion(QStringLiteral("AND a.desc_larga LIKE CAST(:desc%1 AS VARCHAR(%2))").arg(i).arg(kLargoDescLarga + 2),
              QStringLiteral("desc%1").arg(i), patron);
  }
  return c;
}

} // namespace ArticuloBusqTypes
