#include "purchasing_stock/counts/InventariosLogHistory.h"

#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "purchasing_stock/counts/InventarioGroups.h"

namespace InventariosLogHistory {

using db::TSql;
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
  if (!FArticulosManager)
    return;
  for (int i = 0; i < FArticulosManager->Count(); ++i) {
    InventarioGroups::TGroup* g = FArticulosManager->Items(i);
    if (FStatusEvent == rezConsts::seOnChange) {
      const QVariant unidad = Sentencia(QStringLiteral("SELECT unidade as Unidad\nFROM Articulos\nWHERE clave = :clave"))
                                  .p(QStringLiteral("clave"), g->Clave)
                                  .Escalar();
      InsertaDetalle(g->Clave, unidad.isValid() && !unidad.isNull() ? unidad.toInt() : 0, g->CantidadTotal(),
                     Currency(1), i);
      continue;
    }
    if (FExistencias) {
      const auto e = FExistencias->find(g->Clave);
      if (e != FExistencias->end()) {
        const QVariant unidad = Sentencia(QStringLiteral("SELECT unidade FROM Articulos WHERE clave = :clave"))
                                    .p(QStringLiteral("clave"), g->Clave)
                                    .Escalar();
        InsertaDetalle(g->Clave, unidad.isValid() && !unidad.isNull() ? unidad.toInt() : 0, e->second, Currency(1), i);
        continue;
      }
    }
    TSql s = Sentencia(QStringLiteral("SELECT ae.Existencia, a.unidade\nFROM Almacen_Existencia ae\n"
                                      "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
                                      "WHERE ae.cveAlmacen = :almacen\nAND ae.cveArticulo = :articulo"));
    s.p(QStringLiteral("almacen"), FCveAlmacen).p(QStringLiteral("articulo"), g->Clave);
    db::TZQuery& q = s.Abre();
    const bool hay = !q.Eof();
    InsertaDetalle(g->Clave, hay && !q.Fields(1).IsNull() ? q.Fields(1).AsInteger() : 0,
                   hay ? q.Fields(0).AsCurrency() : Currency(), Currency(1), i);
  }
}

} // namespace InventariosLogHistory
