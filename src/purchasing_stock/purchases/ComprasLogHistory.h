#pragma once
// The stock history of the purchase screen: every saved purchase (except an expense) and every
// cancelled purchase leaves one HistorialExistencia header and, per line, snapshot rows in
// HistorialExistenciaDet: the stock before the change (seBeforeChange), the quantity moved
// (seOnChange) and the stock after it (seAfterChange). Only lines that move stock have rows: a
// kit or an article without stock (MueveExistencia false) moves none when it is bought or its
// purchase cancelled, so neither the save nor the cancellation records it.
//
// A save, all on the connection of its transaction:
//
//   ComprasLogHistory::TMonitorLog log(conn);
//   log.GenerateLogID(rezConsts::eCompra, cveAlmacenTrabajo);
//   log.SaveHistoryData(&compra, cveAlmacenTrabajo, 0, rezConsts::seBeforeChange, rezConsts::eCompra, hora, fecha);
//   log.SaveHistoryData(&compra, cveAlmacenTrabajo, 0, rezConsts::seOnChange, rezConsts::eCompra, hora, fecha);
//   ... the compras row ...
//   log.UpdateHistoryMovto(clave);
//   ... the lines and their stock ...
//   log.SaveHistoryData(&compra, cveAlmacenTrabajo, 0, rezConsts::seAfterChange, rezConsts::eCompra, hora, fecha);
//
// A cancellation passes no purchase and the stored purchase's key as Documento, with the
// event eCancelarCompra; its rows come from the stored lines that moved stock when they were
// saved (RenglonesGuardados), each with the factor the save used: a line that moved nothing
// (a kit, an article without stock) has nothing to take back and writes no rows.
//
// The stock rows read each line's receiving warehouse (the line's cveAlmacenToSave, the
// stored comprasdet.almacen; a line without one reads the header's warehouse), the warehouse
// whose stock the purchase moves. Orden is the line's position in a save and the stored
// line's position in a cancellation.
//
// Every statement runs on the connection given, with bound values, and goes to the log at the
// info level first; a database error reaches the caller.
#include "sales/motor/VentasLogHistory.h"

#include <vector>

namespace ComprasTypes {
class TCompra;
}

namespace ComprasLogHistory {

using rezConsts::TModuloEvent;
using rezConsts::TStatusEvent;

// Stock moves for every article type but kits (1) and articles without stock (2).
inline bool MueveExistencia(int Tipo) { return Tipo != 1 && Tipo != 2; }

// A stored purchase line as its save moved the stock: the cancellation and its history take
// back exactly this. A line stored with comprasdet.factorexistencia says itself (its factor in
// base units; 0: it moved nothing); a line stored before that column existed is read as the
// save then moved it: by the article's type and its unit's box size (a box size of 0 counts
// as 1). Lines without article, quantity or unit moved nothing and are left out. A line stored
// without its warehouse (null or 0) received in the warehouse of the screen, as a line that
// names none is saved: it reads AlmacenPorOmision, the work warehouse of whoever takes it back.
struct TRenglonGuardado {
  int Articulo = 0;
  int Unidad = 0;
  money::Currency Cantidad;
  int Almacen = 0;
  int Orden = 0;                // position among the purchase's stored lines
  bool Mueve = false;
  money::Currency Factor;       // base units per unit of the line (when Mueve)
  money::Currency Base() const { return Cantidad * Factor; }
};
std::vector<TRenglonGuardado> RenglonesGuardados(db::TZConnection& conn, int Compra, int AlmacenPorOmision = 0);

class TMonitorLog : public VentasLogHistory::TMonitorLogBase {
public:
  explicit TMonitorLog(db::TZConnection& conn) : TMonitorLogBase(conn) {}

  // Stores its arguments and writes the rows of one phase for the current header: from the
  // purchase's lines for eCompra, from the stored lines of purchase Documento for
  // eCancelarCompra; any other event writes nothing. Compra is not owned; null for a
  // cancellation. Hora and Fecha are kept, written nowhere.
  void SaveHistoryData(const ComprasTypes::TCompra* Compra, int cveAlmacen, int Documento, TStatusEvent StatusEvent,
                       TModuloEvent Evento, const QString& Hora, const QString& Fecha);

private:
  void SaveHistoryCompra();
  void SaveHistoryCancelCompra();

  const ComprasTypes::TCompra* FCompra = nullptr;
};

} // namespace ComprasLogHistory
