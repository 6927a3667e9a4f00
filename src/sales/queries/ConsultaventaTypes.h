#pragma once
// The rows of the sales query: one listed document (TConsultaItem), and the parts of the sale
// loaded in full: its payments, documents, electronic invoices, serial numbers and lines
// (ticket lines of VentasTypes). The three owning lists free their items; the pure rules the
// window follows (type names and letters, the status texts, the sums of the active rows, a
// line's amount) live here, tested without widgets.
#include "platform/money/Currency.h"
#include "sales/motor/VentasTypes.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace ConsultaventaTypes {

using money::Currency;

// One listed document with its sale's header.
struct TConsultaItem {
  QString Estatus;           // the document's status letter
  int Clave = 0;             // ventas.clave (0 when the document has no sale header)
  Currency IEPS;
  QString NombreCliente;
  QDateTime Hora;
  Currency IVA;
  Currency Subtotal;
  QString RFC;
  int ClaveCliente = 0;
  QDateTime Fecha;
  Currency Total;
  int Numero = 0;            // the document number
  QString NombreUsuario;     // not filled
  int ClaveUsuario = 0;
  int Caja = 0;
  QString Tipo;              // the document's type letter
  QString FacturaUUID;
  int ClaveFactura = 0;
  QString FacturaFileName;
  int Venta = 0;             // comprobantes.venta
  int Comprobante = 0;       // comprobantes.clave: the document the row shows
};

// The node record of the result list.
struct TVentasData {
  TConsultaItem* ConsultaItem = nullptr;
};

struct TTipoPagoItem {
  Currency Importe;
  QString Factura;           // the payment's referencia
  QString Nombre;            // the payment kind's name
};

struct TComprobanteItem {
  QString Estatus;
  int Numero = 0;
  QString Tipo;              // the type's name
};

struct TFolioFiscalItem {
  QDateTime Hora;
  QDateTime Fecha;
  void* Tag = nullptr;
  QString RutaFactura;
  int ClaveFactura = 0;
  QString FolioFical;        // the UUID
};

struct TNumeroSerieItem {
  int Venta = 0;
  void* Tag = nullptr;
  QString NumeroSerie;
  int Articulo = 0;
  QString Descripcion;
};

// An owning list: Add(Item), Add(), Clear (last first), Delete ("El Indice es incorrecto"),
// IndexOf, Remove ("No se encontró el elemento"), Count, Items, FocusedItem.
template <class T>
class TListaPropia {
public:
  TListaPropia() = default;
  ~TListaPropia() { Clear(); }
  TListaPropia(const TListaPropia&) = delete;
  TListaPropia& operator=(const TListaPropia&) = delete;

  T* Add(std::unique_ptr<T> Item) {
    FItems.push_back(std::move(Item));
    return FItems.back().get();
  }
  T* Add() { return Add(std::make_unique<T>()); }
  void Clear() {
    FFocusedItem = nullptr;
    while (!FItems.empty()) FItems.pop_back();
  }
  void Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw VentasTypes::EListaError(QStringLiteral("El Indice es incorrecto"));
    if (FItems[size_t(Index)].get() == FFocusedItem) FFocusedItem = nullptr;
    FItems.erase(FItems.begin() + Index);
  }
  int IndexOf(const T* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == Item) return int(i);
    return -1;
  }
  void Remove(const T* Item) {
    const int i = IndexOf(Item);
    if (i < 0) throw VentasTypes::EListaError(QStringLiteral("No se encontró el elemento"));
    Delete(i);
  }
  int Count() const { return int(FItems.size()); }
  T* Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw VentasTypes::EListaError(QStringLiteral("El Indice es incorrecto"));
    return FItems[size_t(Index)].get();
  }
  const std::vector<std::unique_ptr<T>>& List() const { return FItems; }
  T* FocusedItem() const { return FFocusedItem; }
  void SetFocusedItem(T* Value) { FFocusedItem = Value; }

protected:
  std::vector<std::unique_ptr<T>> FItems;
  T* FFocusedItem = nullptr;
};

class TFoliosManager : public TListaPropia<TFolioFiscalItem> {};
class TNumerosSerieManager : public TListaPropia<TNumeroSerieItem> {};

// The lines of the loaded sale.
class TArticulosManager : public TListaPropia<VentasTypes::TArticuloItem> {
public:
  // Appends a copy of each of Source's lines (the line's own Assign); null or itself: nothing.
  void Assign(const TArticulosManager* Source);
};

// --- Rules --------------------------------------------------------------------------------

// The type name of a document letter: N NOTA, F FACTURA, C COTIZACION, A AJUSTE, T TICKET,
// D DEVOLUCION, P PEDIDO, R APARTADO; any other letter comes back unchanged.
QString NombreComprobante(const QString& Letra);
// The letter of a type name (TICKET "T", ... AJUSTE "A"); empty for any other name.
QString LetraComprobante(const QString& Nombre);
// The default type of the config column comprobantedef: N, F, C, A by name, anything else TICKET.
QString NombreComprobanteDefault(const QString& Letra);

// A row counts as active when its status begins with "A".
bool EsActiva(const QString& Estatus);
// The status as the result list shows it: "ACTIVA", "CANCELADA" or the status itself.
QString TextoEstatusLista(const QString& Estatus);
// The status as the document list of a loaded sale shows it: "Activa", "Cancelada" or empty.
QString TextoEstatusComprobante(const QString& Estatus);

struct TSumas {
  Currency SubTotal, Iva, Ieps, Total;
};
// The sums of the rows whose status begins with "A"; every other row, and one with an empty
// status, is left out. A row given twice (the same node) counts once.
TSumas SumaTotales(const std::vector<const TConsultaItem*>& Filas);

} // namespace ConsultaventaTypes
