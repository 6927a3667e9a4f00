#pragma once
// The stock history of the purchase screen: every saved purchase (except an expense) and every
// cancelled purchase leaves one HistorialExistencia header and, per line, snapshot rows in
// HistorialExistenciaDet: the stock before the change (seBeforeChange), the quantity moved
// (seOnChange) and the stock after it (seAfterChange).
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
// event eCancelarCompra; its rows come from the stored lines (comprasdet).
//
// The stock rows read each line's receiving warehouse (the line's cveAlmacenToSave, the
// stored comprasdet.almacen; a line without one reads the header's warehouse), the warehouse
// whose stock the purchase moves. A kit's stock rows in a cancellation are its components'
// stock in that same warehouse. Orden is the line's position in a save; in a cancellation
// the quantity rows count the stored lines (a kit's components share their line's Orden) and
// the stock rows count every row written plus one per kit line.
//
// Every statement runs on the connection given, with bound values, and goes to the log at the
// info level first; a database error reaches the caller.
#include "sales/motor/VentasLogHistory.h"

namespace ComprasTypes {
class TCompra;
}

namespace ComprasLogHistory {

using rezConsts::TModuloEvent;
using rezConsts::TStatusEvent;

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
  void SaveCantidadesCancel();
  void SaveExistenciasCancel();

  const ComprasTypes::TCompra* FCompra = nullptr;
};

} // namespace ComprasLogHistory
