/*
 * Writes the stock history of a shrinkage save, one phase per call: the phase is noted first, then
 * each line adds either the quantity taken out with its unit's factor or a snapshot of the
 * article's stock.
 */
#include "purchasing_stock/shrinkage/MermasLogHistory.h"

#include "purchasing_stock/shrinkage/MermasTypes.h"

namespace MermasLogHistory {

void TMonitorLog::SaveHistoryData(const MermasTypes::TArticulosManager* ArticulosManager, int cveAlmacen,
                                  int Documento, TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
                                  const QString& Fecha)
{
  // Set before SaveHistoryMerma runs, which reads the lines through it and writes nothing when it
  // is null.
  FArticulosManager = ArticulosManager;
  Anota(cveAlmacen, Documento, StatusEvent, Evento, Hora, Fecha);
  if (Evento == rezConsts::eMerma)
    SaveHistoryMerma();
}

void TMonitorLog::SaveHistoryMerma()
{
  if (!FArticulosManager)
    return;
  for (int i = 0; i < FArticulosManager->Count(); ++i) {
    const MermasTypes::TArticuloItem* l = FArticulosManager->Items(i);
    if (FStatusEvent == rezConsts::seOnChange) {
      InsertaDetalle(l->Clave, l->ClaveUnidad, l->Cantidad, Factor(l->Clave, l->ClaveUnidad), l->Orden);
      continue;
    }
    Instantanea(l->Clave, 0, l->Orden);
  }
}

} // namespace MermasLogHistory
