#pragma once
// Taxes in memory: one tax (TImpuesto) and its owning list (TImpuestosManager). The same two
// classes carry the rows of the taxes window and the tax picker, the tax list of an article,
// and the taxes of a sales or purchase line.
#include "platform/money/Currency.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ImpuestosTypes {

// Raised by the list operations given a bad position or a foreign item.
class EImpuestosError : public std::runtime_error {
public:
  explicit EImpuestosError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// SAT keys of the taxes the shop applies.
inline const QString kClaveSatIva = QStringLiteral("002");
inline const QString kClaveSatIeps = QStringLiteral("003");
// ClaveSat of the tax picker's "no tax" entry.
inline const QString kClaveSatSinImpuesto = QStringLiteral("000");

// "IVA" for ClaveSat "002", "IEPS" for "003", otherwise "INDEFINIDO" (as the grids show it).
QString NombreTipoImpuesto(const QString& claveSat);

class TImpuesto {
public:
  // Clave -1 (not stored yet), everything else empty or zero.
  TImpuesto() = default;

  // Copies every field but Guid: a tax picked for an article or a line is the same tax,
  // while the Guid belongs to the row being edited.
  void Assign(const TImpuesto& Source);
  // Null changes nothing.
  void Assign(const TImpuesto* Source);

  int Clave() const { return FClave; }
  void SetClave(int Value) { FClave = Value; }
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }
  const QString& ClaveSat() const { return FClaveSat; }
  void SetClaveSat(const QString& Value) { FClaveSat = Value; }
  // Rate in percent (16 for 16 %).
  money::Currency Impuesto() const { return FImpuesto; }
  void SetImpuesto(money::Currency Value) { FImpuesto = Value; }
  // "Tasa", "Cuota" or "Exento".
  const QString& TipoFactor() const { return FTipoFactor; }
  void SetTipoFactor(const QString& Value) { FTipoFactor = Value; }
  // Tax amount of a document line, set by the sales and purchase totals.
  money::Currency ImporteImpuesto() const { return FImporteImpuesto; }
  void SetImporteImpuesto(money::Currency Value) { FImporteImpuesto = Value; }
  const QString& Guid() const { return FGuid; }
  void SetGuid(const QString& Value) { FGuid = Value; }

  // Free for the owning window: the grid row that shows the item.
  int Tag = 0;

private:
  int FClave = -1;
  QString FNombre;
  QString FClaveSat;
  money::Currency FImpuesto;
  QString FTipoFactor;
  money::Currency FImporteImpuesto;
  QString FGuid;
};

class TImpuestosManager {
public:
  TImpuestosManager() = default;
  ~TImpuestosManager() { Clear(); }
  TImpuestosManager(const TImpuestosManager&) = delete;
  TImpuestosManager& operator=(const TImpuestosManager&) = delete;

  // Creates an empty tax, appends it and returns it (the list keeps it).
  TImpuesto* Add();
  // Appends the item; the list owns it from now on. Returns it.
  TImpuesto* Add(std::unique_ptr<TImpuesto> Item);

  // Appends a copy of each item of Source, keeping the items already here. Null or the
  // list itself changes nothing.
  void Assign(const TImpuestosManager* Source);
  void Assign(const TImpuestosManager& Source) { Assign(&Source); }

  // Frees every item, last to first, and forgets the focused item.
  void Clear();
  // Frees and removes the item at Index; a bad index raises "El Indice es incorrecto".
  void Delete(int Index);
  // -1 when the item is not in the list.
  int IndexOf(const TImpuesto* Item) const;
  // Deletes the item; one not in the list raises "No se encontró el elemento".
  void Remove(const TImpuesto* Item);

  // The first item with this key, or null. Lets a caller keep a tax from being listed twice.
  TImpuesto* FindByClave(int Clave) const;

  int Count() const { return int(FItems.size()); }
  // Item at Index; a bad index raises "El Indice es incorrecto".
  TImpuesto* Items(int Index) const;
  const std::vector<std::unique_ptr<TImpuesto>>& List() const { return FItems; }

  // The item last moved to in a grid, or null.
  TImpuesto* FocusedItem() const { return FFocusedItem; }
  void SetFocusedItem(TImpuesto* Value) { FFocusedItem = Value; }

private:
  std::vector<std::unique_ptr<TImpuesto>> FItems;
  TImpuesto* FFocusedItem = nullptr;
};

} // namespace ImpuestosTypes
