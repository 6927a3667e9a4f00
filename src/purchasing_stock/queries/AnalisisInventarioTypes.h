#pragma once
// The rows of the stock-movement history viewer: a history header (THistorialItem, in
// THistorialManager) and a snapshot row of one phase (TDetalleItem, in TDetalleManager), and
// the check that marks every after-row whose stored stock does not follow from its before-row
// and the quantity moved.
//
// The history loggers store one header per document event (HistorialExistencia) and, per
// article line, a before row (Modulo 0: stock in base units), an on-change row (Modulo 1: the
// quantity moved in the line's unit, CantidadEqui its factor) and an after row (Modulo 2).
// The viewer reads each phase ordered by Orden then Articulo and pairs the rows by line and
// article. The stock rows of a purchase's line are those of the warehouse that receives it,
// which may differ from line to line; every other document moves one warehouse.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace AnalisisInventarioTypes {

using money::Currency;

// Event kinds the viewer names, offers and checks (0 to 11); other values have no name.
inline constexpr int kUltimoEvento = 11;
// The name in the header list ("Compra", ..., "Modificación en Inventarios Físicos"); empty
// outside 0..11.
QString NombreEvento(int Evento);
// The text of the label "Tipo Movimiento:" (the name, but "Devolucion" for 4).
QString EtiquetaEvento(int Evento);
// The filter items, in value order, upper case.
QStringList EventosFiltro();

class EListaError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
inline const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
inline const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");

class THistorialItem {
public:
  int Clave = 0;              // HistorialExistencia.clave
  QDateTime Hora;
  QDateTime Fecha;
  qint64 ID = 0;
  int CveMovimiento = 0;      // the document's key (0 for counts and shrinkage)
  int Tag = -1;               // the list row that shows it
  int Evento = 0;
  QString NombreEvento;
};

class TDetalleItem {
public:
  int Clave = 0;              // the article
  QString Articulo;           // its description
  int Tag = -1;
  int Orden = 0;
  Currency Existencia;        // before/after: stock; on change: the quantity in the row's unit
  QString NombreUnidad;
  bool ErrorFound = false;
  int Evento = 0;
  bool IsMultidata = false;   // the article has more than one on-change row in the header
  Currency CantidadMultidata; // the article's moved quantity in base units over all its rows
  Currency CantidadEqui = Currency(1);
  Currency ExistenciaTotal;   // the row's moved quantity in base units
  int Almacen = 0;            // the warehouse whose stock the row's line moves
  // False for an article that keeps no stock of its own (a kit or a service): documents
  // move none of it, though a sale lists its lines.
  bool MueveExistencia = true;
  // A count's on-change row (event 11): the stock the article was counted against, when the
  // count's stored lines tell it. The apply moves the stock it finds by what the count
  // corrected (counted less this), so a sale between capture and apply stays on the shelf.
  std::optional<Currency> ExistenciaContada;
};

// The item-and-list pattern of the viewer's lists: the list owns its items.
template <class T>
class TListaItems {
public:
  T* Add() { return Add(std::make_unique<T>()); }
  T* Add(std::unique_ptr<T> Item) {
    FItems.push_back(std::move(Item));
    return FItems.back().get();
  }
  void Clear() {
    FItems.clear();
    FFocused = nullptr;
  }
  void Delete(int Index) {
    Valida(Index);
    if (FItems[size_t(Index)].get() == FFocused) FFocused = nullptr;
    FItems.erase(FItems.begin() + Index);
  }
  void Remove(const T* Item) {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == Item) {
        Delete(int(i));
        return;
      }
    throw EListaError(kNoEncontrado.toStdString());
  }
  int Count() const { return int(FItems.size()); }
  T* Items(int Index) const {
    Valida(Index);
    return FItems[size_t(Index)].get();
  }
  T* FocusedItem() const { return FFocused; }
  void SetFocusedItem(T* Item) { FFocused = Item; }

private:
  void Valida(int Index) const {
    if (Index < 0 || Index >= int(FItems.size())) throw EListaError(kIndiceIncorrecto.toStdString());
  }
  std::vector<std::unique_ptr<T>> FItems;
  T* FFocused = nullptr;
};

using THistorialManager = TListaItems<THistorialItem>;
using TDetalleManager = TListaItems<TDetalleItem>;

// Checks the after rows against the before rows and the moved quantities and sets their
// ErrorFound; fills the on-change rows' base-unit quantities. The rows of one article in one
// warehouse (Almacen) move its stock together: each of its after rows is checked against all
// its moved quantities, and never against a line of another warehouse. Rows pair by line and article
// (Orden, Clave), the n-th of each phase with the n-th of the others, so they pair by position
// as long as the phases hold the same rows. An after row without a before or on-change partner
// is marked. Events above 11 are not checked. A count's after row (event 11) is right when it
// is the quantity counted, or, when the stock counted against is known, the before row moved
// by what the count corrected (what moved between capture and apply stays). The after row of an
// article that keeps no stock is right when documents that add or take stock left it as before.
// The label text of the last after row's event, or nothing when no after row set one.
std::optional<QString> VerificaExistencias(TDetalleManager& Antes, TDetalleManager& Cambio, TDetalleManager& Despues);

} // namespace AnalisisInventarioTypes
