#pragma once
// Unit equivalences of articles in memory. An article is sold and bought in its base unit and
// in further units (a box of 12); table equivalencias keeps the factor of each.
//  - TArticuloItem / TArticuloEqItem: the rows of the equivalences window (an article and
//    each of its further units);
//  - TEquivalencia / TEquivalenciasManager: the units a purchase line can be bought in
//    (one per precios row of the article), looked up by unit key or by name.
// Namesake classes live in other units; outside this one name them with the unit:
// EquivalenciasTypes::TArticuloItem.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace EquivalenciasTypes {

// One article row of the equivalences window's search grid.
class TArticuloItem {
public:
  const QString& NombreUnidad() const { return FNombreUnidad; }
  void SetNombreUnidad(const QString& Value) { FNombreUnidad = Value; }
  int Clave() const { return FClave; }
  void SetClave(int Value) { FClave = Value; }
  bool ControlInventario() const { return FControlInventario; }
  void SetControlInventario(bool Value) { FControlInventario = Value; }
  money::Currency Costo() const { return FCosto; }
  void SetCosto(money::Currency Value) { FCosto = Value; }
  const QString& DescCorta() const { return FDescCorta; }
  void SetDescCorta(const QString& Value) { FDescCorta = Value; }
  money::Currency DescuentoUsuario() const { return FDescuentoUsuario; }
  void SetDescuentoUsuario(money::Currency Value) { FDescuentoUsuario = Value; }
  money::Currency Importe() const { return FImporte; }
  void SetImporte(money::Currency Value) { FImporte = Value; }
  int ClaveUnidad() const { return FClaveUnidad; }
  void SetClaveUnidad(int Value) { FClaveUnidad = Value; }
  money::Currency Descuento() const { return FDescuento; }
  void SetDescuento(money::Currency Value) { FDescuento = Value; }
  const QString& Codigo() const { return FCodigo; }
  void SetCodigo(const QString& Value) { FCodigo = Value; }
  const QDateTime& Fecha() const { return FFecha; }
  void SetFecha(const QDateTime& Value) { FFecha = Value; }
  // articulos.precio1
  money::Currency Precio() const { return FPrecio; }
  void SetPrecio(money::Currency Value) { FPrecio = Value; }
  bool DescuentoAutomatico() const { return FDescuentoAutomatico; }
  void SetDescuentoAutomatico(bool Value) { FDescuentoAutomatico = Value; }
  money::Currency DescuentoFechas() const { return FDescuentoFechas; }
  void SetDescuentoFechas(money::Currency Value) { FDescuentoFechas = Value; }
  const QString& Articulo() const { return FArticulo; }
  void SetArticulo(const QString& Value) { FArticulo = Value; }
  int Categoria() const { return FCategoria; }
  void SetCategoria(int Value) { FCategoria = Value; }
  int Departamento() const { return FDepartamento; }
  void SetDepartamento(int Value) { FDepartamento = Value; }
  const QString& DescLarga() const { return FDescLarga; }
  void SetDescLarga(const QString& Value) { FDescLarga = Value; }
  money::Currency Cantidad() const { return FCantidad; }
  void SetCantidad(money::Currency Value) { FCantidad = Value; }
  int Orden() const { return FOrden; }
  void SetOrden(int Value) { FOrden = Value; }
  // Stock in the chosen warehouse.
  money::Currency Existencia() const { return FExistencia; }
  void SetExistencia(money::Currency Value) { FExistencia = Value; }
  int Tipo() const { return FTipo; }
  void SetTipo(int Value) { FTipo = Value; }

private:
  QString FNombreUnidad;
  int FClave = 0;
  bool FControlInventario = false;
  money::Currency FCosto;
  QString FDescCorta;
  money::Currency FDescuentoUsuario;
  money::Currency FImporte;
  int FClaveUnidad = 0;
  money::Currency FDescuento;
  QString FCodigo;
  QDateTime FFecha;
  money::Currency FPrecio;
  bool FDescuentoAutomatico = false;
  money::Currency FDescuentoFechas;
  QString FArticulo;
  int FCategoria = 0;
  int FDepartamento = 0;
  QString FDescLarga;
  money::Currency FCantidad;
  int FOrden = 0;
  money::Currency FExistencia;
  int FTipo = 0;
};

// One further unit of the article chosen in the equivalences window (a row of equivalencias).
class TArticuloEqItem {
public:
  // cantidad_equi: always 1.
  money::Currency CantidadEqui() const { return FCantidadEqui; }
  void SetCantidadEqui(money::Currency Value) { FCantidadEqui = Value; }
  int Clave() const { return FClave; }
  void SetClave(int Value) { FClave = Value; }
  // costo_equi: cost of one unit when the price follows a percentage, else 0.
  money::Currency Costo_Equi() const { return FCosto_Equi; }
  void SetCosto_Equi(money::Currency Value) { FCosto_Equi = Value; }
  // porcentaje: margin in percent over Costo_Equi.
  money::Currency Porcentaje() const { return FPorcentaje; }
  void SetPorcentaje(money::Currency Value) { FPorcentaje = Value; }
  // Unit key as loaded, to find the row again after the unit is changed.
  int UnidadEquiOld() const { return FUnidadEquiOld; }
  void SetUnidadEquiOld(int Value) { FUnidadEquiOld = Value; }
  const QString& NombreUnidadEqui() const { return FNombreUnidadEqui; }
  void SetNombreUnidadEqui(const QString& Value) { FNombreUnidadEqui = Value; }
  const QString& NombreArticulo() const { return FNombreArticulo; }
  void SetNombreArticulo(const QString& Value) { FNombreArticulo = Value; }
  const QString& Codigo() const { return FCodigo; }
  void SetCodigo(const QString& Value) { FCodigo = Value; }
  // precios.precio of this unit.
  money::Currency Precio() const { return FPrecio; }
  void SetPrecio(money::Currency Value) { FPrecio = Value; }
  // cantidad_base: base units in one of this unit.
  money::Currency CantidadBase() const { return FCantidadBase; }
  void SetCantidadBase(money::Currency Value) { FCantidadBase = Value; }
  int UnidadEqui() const { return FUnidadEqui; }
  void SetUnidadEqui(int Value) { FUnidadEqui = Value; }
  const QString& CodigoEqui() const { return FCodigoEqui; }
  void SetCodigoEqui(const QString& Value) { FCodigoEqui = Value; }
  // "1" price from the percentage, "0" typed price.
  const QString& Use_Porc() const { return FUse_Porc; }
  void SetUse_Porc(const QString& Value) { FUse_Porc = Value; }
  const QString& NombreUnidadBase() const { return FNombreUnidadBase; }
  void SetNombreUnidadBase(const QString& Value) { FNombreUnidadBase = Value; }
  int UnidadBase() const { return FUnidadBase; }
  void SetUnidadBase(int Value) { FUnidadBase = Value; }
  const QString& Guid() const { return FGuid; }
  void SetGuid(const QString& Value) { FGuid = Value; }

private:
  money::Currency FCantidadEqui;
  int FClave = 0;
  money::Currency FCosto_Equi;
  money::Currency FPorcentaje;
  int FUnidadEquiOld = 0;
  QString FNombreUnidadEqui;
  QString FNombreArticulo;
  QString FCodigo;
  money::Currency FPrecio;
  money::Currency FCantidadBase;
  int FUnidadEqui = 0;
  QString FCodigoEqui;
  QString FUse_Porc;
  QString FNombreUnidadBase;
  int FUnidadBase = 0;
  QString FGuid;
};

// One unit an article can be bought in.
class TEquivalencia {
public:
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }
  int Unidad() const { return FUnidad; }
  void SetUnidad(int Value) { FUnidad = Value; }
  // The article key as text.
  const QString& Articulo() const { return FArticulo; }
  void SetArticulo(const QString& Value) { FArticulo = Value; }

private:
  QString FNombre;
  int FUnidad = 0;
  QString FArticulo;
};

// Owns its items.
class TEquivalenciasManager {
public:
  TEquivalenciasManager() = default;
  ~TEquivalenciasManager() { Clear(); }
  TEquivalenciasManager(const TEquivalenciasManager&) = delete;
  TEquivalenciasManager& operator=(const TEquivalenciasManager&) = delete;

  // Creates an empty unit, appends it and returns it; the caller fills it.
  TEquivalencia* Add();
  // Appends the item; the list owns it from now on. Returns it.
  TEquivalencia* Add(std::unique_ptr<TEquivalencia> Equivalencia);
  // Frees every item, last to first.
  void Clear();
  // The first item of that unit key, or null.
  TEquivalencia* FindEqFromUnit(int Unidad) const;
  // The first item whose name is exactly Nombre (case and accents count), or null.
  TEquivalencia* FindEqFromName(const QString& Nombre) const;
  int Count() const { return int(FItems.size()); }
  // Copying a unit list is never needed: a line builds its own from the database.
  void Assign(const TEquivalenciasManager&) {}

  const std::vector<std::unique_ptr<TEquivalencia>>& Items() const { return FItems; }
  // Stored only; the list does not own it.
  TEquivalencia* FocusedEq() const { return FFocusedEq; }
  void SetFocusedEq(TEquivalencia* Value) { FFocusedEq = Value; }

private:
  std::vector<std::unique_ptr<TEquivalencia>> FItems;
  TEquivalencia* FFocusedEq = nullptr;
};

} // namespace EquivalenciasTypes
