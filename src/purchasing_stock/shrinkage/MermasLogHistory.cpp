#include "purchasing_stock/shrinkage/MermasLogHistory.h"

#include "platform/db/Sql.h"
#include "purchasing_stock/shrinkage/MermasTypes.h"

namespace MermasLogHistory {

using db::TSql;
using money::Currency;

void TMonitorLog::SaveHistoryData(const MermasTypes::TArticulosManager* ArticulosManager, int cveAlmacen,
                                  int Documento, TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
                                  const QString& Fecha)
{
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
    if (FExistencias) {
      const auto e = FExistencias->find(l->Clave);
      if (e != FExistencias->end()) {
        const QVariant unidad = Sentencia(QStringLiteral("SELECT unidade FROM Articulos WHERE clave = :clave"))
                                    .p(QStringLiteral("clave"), l->Clave)
                                    .Escalar();
        InsertaDetalle(l->Clave, unidad.isValid() && !unidad.isNull() ? unidad.toInt() : 0, e->second, Currency(1),
                       l->Orden);
        continue;
      }
    }
    TSql s = Sentencia(QStringLiteral("SELECT ae.Existencia, a.unidade\nFROM Almacen_Existencia ae\n"
                                      "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
                                      "WHERE ae.cveAlmacen = :almacen\nAND ae.cveArticulo = :articulo"));
    s.p(QStringLiteral("almacen"), FCveAlmacen).p(QStringLiteral("articulo"), l->Clave);
    db::TZQuery& q = s.Abre();
    const bool hay = !q.Eof();
    InsertaDetalle(l->Clave, hay && !q.Fields(1).IsNull() ? q.Fields(1).AsInteger() : 0,
                   hay ? q.Fields(0).AsCurrency() : Currency(), Currency(1), l->Orden);
  }
}

} // namespace MermasLogHistory
