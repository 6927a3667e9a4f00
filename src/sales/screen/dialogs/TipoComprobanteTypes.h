#pragma once
// The entries of the document-type chooser: a name and the list row showing it.
#include <QString>

#include <memory>
#include <vector>

namespace TipoComprobanteTypes {

class TTipoComprobante {
public:
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }
  int Tag = 0;

private:
  QString FNombre;
};

// Owns its entries. Delete and Remove raise std::runtime_error with the texts
// "El Indice es incorrecto" / "No se encontró el elemento".
class TTipoComprobanteManager {
public:
  void Add(std::unique_ptr<TTipoComprobante> Item);
  TTipoComprobante* Add();
  void Clear();
  void Delete(int Index);
  void Remove(const TTipoComprobante* Item);
  TTipoComprobante* FindItem(const QString& Nombre) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TTipoComprobante* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  TTipoComprobante* FocusedItem = nullptr;

private:
  std::vector<std::unique_ptr<TTipoComprobante>> FItems;
};

} // namespace TipoComprobanteTypes
