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
  for (int i = 0; i < Criterios.Palabras.size(); ++i)
    condicion(QStringLiteral("AND a.desc_larga LIKE :desc%1").arg(i), QStringLiteral("desc%1").arg(i),
              QString(QLatin1Char('%') + Criterios.Palabras[i] + QLatin1Char('%')));
  return c;
}

} // namespace ArticuloBusqTypes
