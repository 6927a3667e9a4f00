/*
 * Writes the stock history rows for one phase of a purchase or of its cancellation.
 * SaveHistoryData keeps the call's arguments in fields and picks the path: a purchase walks its
 * lines in memory, a cancellation reads them back through RenglonesGuardados, and both end in
 * InsertaDetalle. The change phase records the quantity with its factor; the other phases record
 * the stock found at that moment, so the caller must place those calls before and after it moves
 * the stock.
 */
#include "purchasing_stock/purchases/ComprasLogHistory.h"

#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "purchasing_stock/purchases/ComprasTypes.h"

#include <vector>

namespace ComprasLogHistory {

using db::TSql;
using money::Currency;

void TMonitorLog::SaveHistoryData(const ComprasTypes::TCompra* Compra, int cveAlmacen, int Documento,
                                  TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
                                  const QString& Fecha) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("procedure TMonitorLog.SaveHistoryData;"));
  // The two writers take no parameters and work from fields, so the purchase and the other
  // arguments must be stored before the dispatch.
  FCompra = Compra;
  Anota(cveAlmacen, Documento, StatusEvent, Evento, Hora, Fecha);
  if (Evento == rezConsts::eCompra)
    SaveHistoryCompra();
  else if (Evento == rezConsts::eCancelarCompra)
    SaveHistoryCancelCompra();
}

void TMonitorLog::SaveHistoryCompra() {
  if (!FCompra) return;
  synlog::Log(synlog::sllInfo, QStringLiteral("Guardamos el historial de los artículos antes de modificarlos"));
  for (const auto& l : FCompra->List()) {
    // A kit or an article without stock takes no stock when it is bought: the history has
    // nothing of it to record, as its cancellation has nothing to give back.
    if (!MueveExistencia(l->Tipo)) continue;
    if (FStatusEvent == rezConsts::seOnChange) {
      synlog::Log(synlog::sllInfo, QStringLiteral("seOnChange"));
      // The factor the save moves the stock by (a box size of 0 counts as 1).
      const Currency equi = l->CantidadEqui.isZero() ? Currency(1) : l->CantidadEqui;
      // Quantity and factor go in separately, not multiplied: 3 boxes of 12 are passed as 3 and
      // 12, not as 36.
      InsertaDetalle(l->Clave, l->Unidad, l->Cantidad, equi, l->Index);
      continue;
    }
    synlog::Log(synlog::sllInfo, QStringLiteral("seBeforeChange, seAfterChange"));
    // The stock of the warehouse that receives the line.
    const int almacen = l->cveAlmacenToSave > 0 ? l->cveAlmacenToSave : FCveAlmacen;
    // The before and after phases share this query; only the moment of the call makes their
    // figures differ.
    TSql s = Sentencia(QStringLiteral("SELECT ae.Existencia, a.unidade\nFROM Almacen_Existencia ae\n"
                                      "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
                                      "WHERE ae.cveAlmacen = :almacen\nAND ae.cveArticulo = :articulo"));
    s.p(QStringLiteral("almacen"), almacen).p(QStringLiteral("articulo"), l->Clave);
    db::TZQuery& q = s.Abre();
    // An article without a stock row in this warehouse still gets a history row, with unit 0 and a
    // default amount.
    const bool hay = !q.Eof();
    InsertaDetalle(l->Clave, hay ? q.Fields(1).AsInteger() : 0, hay ? q.Fields(0).AsCurrency() : Currency(),
                   Currency(1), l->Index);
  }
}

std::vector<TRenglonGuardado> RenglonesGuardados(db::TZConnection& conn, int Compra, int AlmacenPorOmision) {
  // The box size comes from a subquery limited to one row: a join could return a line twice and
  // shift the positions counted below.
  const QString sql = QStringLiteral("SELECT c.articulo, c.cantidad, c.unidad, c.almacen, c.factorexistencia, a.tipo,\n"
                                     "(SELECT FIRST 1 e.cantidad_base FROM equivalencias e\n"
                                     " WHERE e.articulo = c.articulo AND e.unidad_equi = c.unidad) AS cantidad_base\n"
                                     "FROM comprasdet c LEFT JOIN articulos a ON c.articulo = a.clave\n"
                                     "WHERE c.compra = :compra\nORDER BY c.orden");
  synlog::Log(synlog::sllInfo, sql);
  TSql s(conn, sql);
  s.p(QStringLiteral("compra"), Compra);
  std::vector<TRenglonGuardado> lineas;
  int orden = 0;
  // The position advances in the loop header, so a skipped line still uses its number: if the
  // second of three has no unit, the result holds positions 0 and 2.
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next(), ++orden) {
    if (q.Fields(0).IsNull() || q.Fields(1).IsNull() || q.Fields(2).IsNull()) continue;
    TRenglonGuardado l;
    l.Articulo = q.Fields(0).AsInteger();
    l.Cantidad = q.Fields(1).AsCurrency();
    l.Unidad = q.Fields(2).AsInteger();
    l.Almacen = q.Fields(3).IsNull() ? 0 : q.Fields(3).AsInteger();
    if (l.Almacen <= 0) l.Almacen = AlmacenPorOmision;
    l.Orden = orden;
    // A stored factor wins over the article's present type and box size, so later catalogue
    // changes don't alter what is taken back. Null and 0 differ here: null falls to the branch
    // below.
    if (!q.Fields(4).IsNull()) {
      l.Factor = q.Fields(4).AsCurrency();
      l.Mueve = !l.Factor.isZero();
    } else {
      l.Mueve = MueveExistencia(q.Fields(5).AsInteger());
      l.Factor = q.Fields(6).IsNull() || q.Fields(6).AsCurrency().isZero() ? Currency(1) : q.Fields(6).AsCurrency();
    }
    lineas.push_back(l);
  }
  return lineas;
}

void TMonitorLog::SaveHistoryCancelCompra() {
  // The lines are read again in each phase, so the stored rows must stay the same between the
  // calls for the phases to match.
  const std::vector<TRenglonGuardado> lineas = RenglonesGuardados(FConn, FDocumento, FCveAlmacen);
  for (const TRenglonGuardado& l : lineas) {
    if (!l.Mueve) continue;
    if (FStatusEvent == rezConsts::seOnChange) {
      InsertaDetalle(l.Articulo, l.Unidad, l.Cantidad, l.Factor, l.Orden);
      continue;
    }
    synlog::Log(synlog::sllInfo, QStringLiteral("Obtenemos un articulo a cancelar"));
    // The stock of the line's article in the line's own warehouse; none without a stock row.
    TSql s = Sentencia(QStringLiteral("SELECT ae.Existencia, a.unidade\nFROM Almacen_Existencia ae\n"
                                      "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
                                      "WHERE ae.cveAlmacen = :almacen\nAND ae.cveArticulo = :articulo"));
    s.p(QStringLiteral("almacen"), l.Almacen).p(QStringLiteral("articulo"), l.Articulo);
    db::TZQuery& q = s.Abre();
    // Only the stock phases skip such a line; its change row is still written above.
    if (q.Eof()) continue;
    // A null unit is passed on as an empty value, not turned into 0.
    InsertaDetalle(l.Articulo, q.Fields(1).IsNull() ? QVariant() : QVariant(q.Fields(1).AsInteger()),
                   q.Fields(0).AsCurrency(), Currency(1), l.Orden);
  }
}

} // namespace ComprasLogHistory
