#pragma once
// The stock history of a count's apply: one HistorialExistencia header (event eInventario) per
// apply that sets stock and, per applied article group, three rows in HistorialExistenciaDet:
// the stock before (seBeforeChange), the counted total in base units (seOnChange) and the
// stock after (seAfterChange). Orden is the group's position among the groups of that apply.
//
// An apply, all on the connection of its transaction:
//
//   InventariosLogHistory::TMonitorLog log(conn);
//   log.GenerateLogID(rezConsts::eInventario, cveAlmacen);
//   log.SaveHistoryData(&grupos, cveAlmacen, 0, rezConsts::seBeforeChange, rezConsts::eInventario, hora, fecha);
//   log.SaveHistoryData(&grupos, cveAlmacen, 0, rezConsts::seOnChange, rezConsts::eInventario, hora, fecha);
//   ... the stock of every group set ...
//   log.SaveHistoryData(&grupos, cveAlmacen, 0, rezConsts::seAfterChange, rezConsts::eInventario, hora, fecha);
//
// Every statement runs on the connection given, with bound values; a database error reaches
// the caller.
#include "sales/motor/VentasLogHistory.h"

namespace InventarioGroups {
class TGroupsManager;
}

namespace InventariosLogHistory {

using rezConsts::TModuloEvent;
using rezConsts::TStatusEvent;

class TMonitorLog : public VentasLogHistory::TMonitorLogBase {
public:
  explicit TMonitorLog(db::TZConnection& conn) : TMonitorLogBase(conn) {}

  // Stores its arguments and, for eInventario only, writes one row per group for the phase.
  // Grupos is not owned.
  void SaveHistoryData(InventarioGroups::TGroupsManager* ArticulosManager, int cveAlmacen, int Documento,
                       TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora, const QString& Fecha);

private:
  void SaveHistoryInventario();
  InventarioGroups::TGroupsManager* FArticulosManager = nullptr;
};

} // namespace InventariosLogHistory
