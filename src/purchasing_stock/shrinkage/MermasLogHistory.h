#pragma once
// The stock history of a shrinkage save: one HistorialExistencia header (event eMerma) and,
// per line, three rows in HistorialExistenciaDet: the stock before (seBeforeChange), the
// quantity taken out with the base units of one of its unit as CantidadEqui (seOnChange; the
// stock moved by Existencia x CantidadEqui) and the stock after (seAfterChange).
//
// Every statement runs on the connection given (the save's transaction), with bound values; a
// database error reaches the caller.
#include "sales/motor/VentasLogHistory.h"

namespace MermasTypes {
class TArticulosManager;
}

namespace MermasLogHistory {

using rezConsts::TModuloEvent;
using rezConsts::TStatusEvent;

class TMonitorLog : public VentasLogHistory::TMonitorLogBase {
public:
  explicit TMonitorLog(db::TZConnection& conn) : TMonitorLogBase(conn) {}

  // Stores its arguments and, for eMerma only, writes one row per line for the phase. The
  // list is not owned.
  void SaveHistoryData(const MermasTypes::TArticulosManager* ArticulosManager, int cveAlmacen, int Documento,
                       TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora, const QString& Fecha);
  // Base units in one of the line's unit (1 without an equivalence row, or with a stored 0).
  money::Currency Factor(int Articulo, int Unidad) { return CantidadEqui(Articulo, Unidad, true); }

private:
  void SaveHistoryMerma();
  const MermasTypes::TArticulosManager* FArticulosManager = nullptr;
};

} // namespace MermasLogHistory
