/*
 * Writes the detail rows of a count's stock history, one per article group for the phase given.
 * SaveHistoryData hands its arguments to Anota before SaveHistoryInventario walks the groups,
 * which picks its branch by FStatusEvent: the counted total for seOnChange, a row through
 * Instantanea for the other phases.
 */
#include "purchasing_stock/counts/InventariosLogHistory.h"

#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "purchasing_stock/counts/InventarioGroups.h"

namespace InventariosLogHistory {

using money::Currency;

void TMonitorLog::SaveHistoryData(InventarioGroups::TGroupsManager* ArticulosManager, int cveAlmacen, int Documento,
                                  TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
                                  const QString& Fecha)
{
  FArticulosManager = ArticulosManager;
  Anota(cveAlmacen, Documento, StatusEvent, Evento, Hora, Fecha);
  if (Evento == rezConsts::eInventario)
    SaveHistoryInventario();
}

void TMonitorLog::SaveHistoryInventario()
{
  // Without a groups manager nothing is written and no error is raised.
  if (!FArticulosManager)
    return;
  for (int i = 0; i < FArticulosManager->Count(); ++i) {
    InventarioGroups::TGroup* g = FArticulosManager->Items(i);
    if (FStatusEvent == rezConsts::seOnChange) {
      // An article without a row, or with a NULL unit, is recorded with unit 0.
      const QVariant unidad = Sentencia(QStringLiteral("SELECT unidade as Unidad\nFROM Articulos\nWHERE clave = :clave"))
                                  .p(QStringLiteral("clave"), g->Clave)
                                  .Escalar();
      InsertaDetalle(g->Clave, unidad.isValid() && !unidad.isNull() ? unidad.toInt() : 0, g->CantidadTotal(),
                     Currency(1), i);
      continue;
    }
    Instantanea(g->Clave, 0, i);
  }
}

} // namespace InventariosLogHistory
