#pragma once
// The rows of the article picker: one TArticuloItem per article found, in an owning list.
// Unrelated to the namesakes of other units; outside this one name them with the unit:
// ArticuloBusqTypes::TArticuloItem.
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ArticuloBusqTypes {

// Raised by the list operations given a bad position or a foreign item.
class EArticulosError : public std::runtime_error {
public:
  explicit EArticulosError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

class TArticuloItem {
public:
  // Copies every field, Tag included.
  void Assign(const TArticuloItem& Source);
  // Null changes nothing.
  void Assign(const TArticuloItem* Source);

  int Clave() const { return FClave; }
  void SetClave(int Value) { FClave = Value; }
  int CveCategoria() const { return FCveCategoria; }
  void SetCveCategoria(int Value) { FCveCategoria = Value; }
  const QString& DescCorta() const { return FDescCorta; }
  void SetDescCorta(const QString& Value) { FDescCorta = Value; }
  int CveDepartamento() const { return FCveDepartamento; }
  void SetCveDepartamento(int Value) { FCveDepartamento = Value; }
  money::Currency IVA() const { return FIVA; }
  void SetIVA(money::Currency Value) { FIVA = Value; }
  // The primary code.
  const QString& Codigo() const { return FCodigo; }
  void SetCodigo(const QString& Value) { FCodigo = Value; }
  // The price of the level the picker shows.
  money::Currency Precio() const { return FPrecio; }
  void SetPrecio(money::Currency Value) { FPrecio = Value; }
  const QString& Categoria() const { return FCategoria; }
  void SetCategoria(const QString& Value) { FCategoria = Value; }
  const QString& Departamento() const { return FDepartamento; }
  void SetDepartamento(const QString& Value) { FDepartamento = Value; }
  const QString& DescLarga() const { return FDescLarga; }
  void SetDescLarga(const QString& Value) { FDescLarga = Value; }
  money::Currency Existencia() const { return FExistencia; }
  void SetExistencia(money::Currency Value) { FExistencia = Value; }
  // Article type 0..4.
  int Tipo() const { return FTipo; }
  void SetTipo(int Value) { FTipo = Value; }
  int Ubicacion() const { return FUbicacion; }
  void SetUbicacion(int Value) { FUbicacion = Value; }
  const QString& NombreUbicacion() const { return FNombreUbicacion; }
  void SetNombreUbicacion(const QString& Value) { FNombreUbicacion = Value; }
  const QString& Color() const { return FColor; }
  void SetColor(const QString& Value) { FColor = Value; }
  const QString& Modelo() const { return FModelo; }
  void SetModelo(const QString& Value) { FModelo = Value; }
  const QString& Catalogo() const { return FCatalogo; }
  void SetCatalogo(const QString& Value) { FCatalogo = Value; }
  const QString& Marca() const { return FMarca; }
  void SetMarca(const QString& Value) { FMarca = Value; }
  const QString& Talla() const { return FTalla; }
  void SetTalla(const QString& Value) { FTalla = Value; }
  // The grid row that shows the item.
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  int FClave = 0;
  int FCveCategoria = 0;
  QString FDescCorta;
  int FCveDepartamento = 0;
  money::Currency FIVA;
  QString FCodigo;
  money::Currency FPrecio;
  QString FCategoria;
  QString FDepartamento;
  QString FDescLarga;
  money::Currency FExistencia;
  int FTipo = 0;
  int FUbicacion = 0;
  QString FNombreUbicacion;
  QString FColor;
  QString FModelo;
  QString FCatalogo;
  QString FMarca;
  QString FTalla;
  int FTag = 0;
};

class TArticulosManager {
public:
  TArticulosManager() = default;
  ~TArticulosManager() { Clear(); }
  TArticulosManager(const TArticulosManager&) = delete;
  TArticulosManager& operator=(const TArticulosManager&) = delete;

  // Creates an empty item, appends it and returns it (the list keeps it).
  TArticuloItem* Add();
  // Appends the item; the list owns it from now on. Returns it.
  TArticuloItem* Add(std::unique_ptr<TArticuloItem> Item);
  // Appends a copy of each item of Source. Null or the list itself changes nothing.
  void Assign(const TArticulosManager* Source);
  void Assign(const TArticulosManager& Source) { Assign(&Source); }
  // Frees every item, last to first, and forgets the focused item.
  void Clear();
  // Frees and removes the item at Index; a bad index raises "El Indice es incorrecto".
  void Delete(int Index);
  // -1 when the item is not in the list.
  int IndexOf(const TArticuloItem* Item) const;
  // Deletes the item; one not in the list raises "No se encontró el elemento".
  void Remove(const TArticuloItem* Item);

  int Count() const { return int(FItems.size()); }
  // Item at Index; a bad index raises "El Indice es incorrecto".
  TArticuloItem* Items(int Index) const;
  const std::vector<std::unique_ptr<TArticuloItem>>& List() const { return FItems; }

  // The row the user last moved to, or null.
  TArticuloItem* FocusedItem() const { return FFocusedItem; }
  void SetFocusedItem(TArticuloItem* Value) { FFocusedItem = Value; }

private:
  std::vector<std::unique_ptr<TArticuloItem>> FItems;
  TArticuloItem* FFocusedItem = nullptr;
};

// The remembered settings an article search window reads on opening (config.ini, under the
// window's own section): which filters were ticked and the order; closing writes what differs.
struct TBusquedaGuardada {
  bool CategBusq = false;
  bool CodigoBusq = false;
  bool DescripBusq = false;
  bool ProvBusq = false;
  bool DeptoBusq = false;
  int Orden = 0;
};

// What an article search filters by, as the search windows (the picker, the articles' search
// tab, the equivalences and the price list) gather it. An unset code, an empty name, an unset
// key or a false flag adds no condition.
// articulos.desc_larga holds this many characters: a longer word is in no description.
constexpr qsizetype kLargoDescLarga = 100;

struct TCriteriosBusqueda {
  std::optional<QString> Codigo;        // one of the article's codes starts with it (even empty)
  // The category and the department by name or by key, one of the two.
  QString Categoria;                    // the name of its category, among the articles' ones
  std::optional<int> CveCategoria;      // the key of its category
  QString Departamento;                 // the name of its department
  std::optional<int> CveDepartamento;   // the key of its department
  std::optional<int> Proveedor;         // the key of a supplier of it
  bool ConEquivalencias = false;        // it has units of equivalence
  QStringList Palabras;                 // each one somewhere in its long description
};

// The conditions of a search over the articles aliased "a": one "AND ..." line per criterion,
// in the order of the fields, and the value of each parameter the lines name (:codigo,
// :categoria, :departamento, :proveedor, :desc0, :desc1, ...; a word goes between "%").
// What the user typed or chose reaches the engine bound, never inside the statement.
struct TCondicionesBusqueda {
  QStringList Sql;
  QVariantMap Valores;
};
TCondicionesBusqueda CondicionesBusqueda(const TCriteriosBusqueda& Criterios);

} // namespace ArticuloBusqTypes
