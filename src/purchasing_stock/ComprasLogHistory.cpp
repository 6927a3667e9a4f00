/*
 * Records the history rows of a purchase and of its cancellation. SaveHistoryData notes the event
 * through Anota and then branches on it; the status decides what is stored: seOnChange gives the
 * quantities that move, any other status the stock as it stands at that moment. A purchase is read
 * from the lines in memory, a cancellation from the lines stored in comprasdet, where kits are
 * broken down into their components. Every path ends in InsertaDetalle, one call per article
 * recorded.
 */
#include "purchasing_stock/ComprasLogHistory.h"

#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "purchasing_stock/ComprasTypes.h"

#include <vector>

namespace ComprasLogHistory {

using db::TSql;
using money::Currency;

void TMonitorLog::SaveHistoryData(const ComprasTypes::TCompra* Compra, int cveAlmacen, int Documento,
                                  TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
                                  const QString& Fecha) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("procedure TMonitorLog.SaveHistoryData;"));
  // Only the pointer is kept, so the purchase must outlive this call. A cancellation never reads
  // it and works from the document number.
  FCompra = Compra;
  // Comes before the branch because the methods below take the status, document and warehouse from
  // members, not from parameters.
  Anota(cveAlmacen, Documento, StatusEvent, Evento, Hora, Fecha);
  if (Evento == rezConsts::eCompra)
    SaveHistoryCompra();
  else if (Evento == rezConsts::eCancelarCompra)
    SaveHistoryCancelCompra();
}

void TMonitorLog::SaveHistoryCompra() {
  // Without a purchase in memory there are no lines to record, and the call ends without a row.
  if (!FCompra) return;
  synlog::Log(synlog::sllInfo, QStringLiteral("Guardamos el historial de los artículos antes de modificarlos"));
  for (const auto& l : FCompra->List()) {
    if (FStatusEvent == rezConsts::seOnChange) {
      synlog::Log(synlog::sllInfo, QStringLiteral("seOnChange"));
      // The factor stays 1 unless the line is in an equivalent unit. InsertaDetalle gets the
      // quantity as entered with the factor beside it, not their product.
      Currency equi(1);
      if (l->IsEquivalencia) {
        synlog::Log(synlog::sllInfo,
                    QStringLiteral("Obtenemos la cantidad de equivalencia si el articulo es equivalencia"));
        equi = CantidadEqui(l->Clave, l->Unidad, true);
      }
      InsertaDetalle(l->Clave, l->Unidad, l->Cantidad, equi, l->Index);
      continue;
    }
    // Before and after the change, the row holds stock instead of the line's quantity. A line with
    // a warehouse of its own goes before the event's: a line for warehouse 3 in a purchase for
    // warehouse 1 reads the stock of 3, and a line with 0 reads that of 1.
    synlog::Log(synlog::sllInfo, QStringLiteral("seBeforeChange, seAfterChange"));
    // The stock of the warehouse that receives the line.
    const int almacen = l->cveAlmacenToSave > 0 ? l->cveAlmacenToSave : FCveAlmacen;
    TSql s = Sentencia(QStringLiteral("SELECT ae.Existencia, a.unidade\nFROM Almacen_Existencia ae\n"
                                      "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
                                      "WHERE ae.cveAlmacen = :almacen\nAND ae.cveArticulo = :articulo"));
    s.p(QStringLiteral("almacen"), almacen).p(QStringLiteral("articulo"), l->Clave);
    db::TZQuery& q = s.Abre();
    // An article with no stock row in that warehouse still gets its history row, with unit 0 and
    // stock zero. The factor is 1 because no equivalent unit is involved: the unit is the
    // article's own.
    const bool hay = !q.Eof();
    InsertaDetalle(l->Clave, hay ? q.Fields(1).AsInteger() : 0, hay ? q.Fields(0).AsCurrency() : Currency(),
                   Currency(1), l->Index);
  }
}

void TMonitorLog::SaveHistoryCancelCompra() {
  // Both statuses around the change, before and after, take the second branch.
  if (FStatusEvent == rezConsts::seOnChange)
    SaveCantidadesCancel();
  else
    SaveExistenciasCancel();
}

namespace {

// One stored line of the purchase being cancelled.
struct TLineaGuardada {
  // Shared by the two cancellation queries, each filling its own part: SaveCantidadesCancel sets
  // cantidad and unidad, SaveExistenciasCancel sets stock, unidadBase and almacen. The other
  // fields keep their defaults.
  int articulo = 0;
  QVariant unidad;      // null when the stored line has none
  Currency cantidad;
  int tipo = 0;
  int almacen = 0;
  bool existencia = false;  // a stock row of the article in the line's warehouse
  Currency stock;
  QVariant unidadBase;
};

// A kit's components: article, quantity per kit, base unit and (when asked for a warehouse)
// the stock there; a component without a stock row in that warehouse is left out then.
struct TComponente {
  // stock stays zero when SaveCantidadesCancel fills this, since its query names no warehouse.
  int articulo = 0;
  Currency cantidad;
  QVariant unidad;
  Currency stock;
};

} // namespace

void TMonitorLog::SaveCantidadesCancel() {
  TSql s = Sentencia(QStringLiteral("SELECT c.compra, c.articulo, c.cantidad, a.tipo, c.cantidad_cnt, c.unidad, "
                                    "c.almacen\nFROM comprasdet c LEFT JOIN articulos a ON c.articulo = a.clave\n"
                                    "WHERE c.compra = :compra\nORDER BY c.orden"));
  s.p(QStringLiteral("compra"), FDocumento);
  // The lines are gathered first, so the kit queries and the inserts run once this result has been
  // read to its end.
  std::vector<TLineaGuardada> lineas;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    // A stored line without an article is left out and uses up no order number.
    if (q.Fields(1).IsNull()) continue;
    TLineaGuardada l;
    l.articulo = q.Fields(1).AsInteger();
    l.cantidad = q.Fields(2).AsCurrency();
    l.tipo = q.Fields(3).AsInteger();
    l.unidad = q.Fields(5).IsNull() ? QVariant() : QVariant(q.Fields(5).AsInteger());
    lineas.push_back(l);
  }
  // Counts the lines gathered, from 0; the column c.orden only sorts them.
  int orden = 0;
  for (const TLineaGuardada& l : lineas) {
    // Type 1 is a kit: juegos lists its components, and they are recorded in place of the kit
    // itself.
    if (l.tipo == 1) {
      TSql j = Sentencia(QStringLiteral("SELECT j.articulo, j.cantidad, a.cantidad_cnt, a.unidade\nFROM juegos j\n"
                                        "LEFT JOIN articulos a ON j.articulo = a.clave\nWHERE j.clave = :kit"));
      j.p(QStringLiteral("kit"), l.articulo);
      std::vector<TComponente> componentes;
      for (db::TZQuery& q = j.Abre(); !q.Eof(); q.Next())
        componentes.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsCurrency(),
                               q.Fields(3).IsNull() ? QVariant() : QVariant(q.Fields(3).AsInteger()), Currency()});
      for (const TComponente& c : componentes) {
        // A component without a unit has nothing to convert and takes factor 1.
        const Currency equi = c.unidad.isValid() ? CantidadEqui(c.articulo, c.unidad.toInt(), false) : Currency(1);
        // Here the product is stored: 3 kits with 2 of a component each, in a unit of factor 12,
        // give 2 * 3 * 12 = 72. All the components carry the order number of their kit's line.
        InsertaDetalle(c.articulo, c.unidad, c.cantidad * l.cantidad * equi, equi, orden);
      }
    } else {
      // Unlike a component, a plain line keeps its quantity as stored: 5 in a unit of factor 12
      // goes in as 5 with 12 beside it, not as 60.
      const Currency equi = l.unidad.isValid() ? CantidadEqui(l.articulo, l.unidad.toInt(), false) : Currency(1);
      InsertaDetalle(l.articulo, l.unidad, l.cantidad, equi, orden);
    }
    ++orden;
  }
}

void TMonitorLog::SaveExistenciasCancel() {
  // The stock of each stored line's article in the line's own warehouse; a line whose article
  // has no stock row there gives no row.
  TSql s = Sentencia(QStringLiteral("SELECT c.compra, c.articulo, c.Unidad, a.Tipo, ae.Existencia, a.Unidade, "
                                    "c.almacen\nFROM comprasdet c\nLEFT JOIN articulos a ON c.articulo = a.clave\n"
                                    "JOIN Almacen_Existencia ae ON (ae.cveArticulo = c.articulo AND "
                                    "ae.CveAlmacen = c.Almacen)\nWHERE c.compra = :compra\nORDER BY c.orden"));
  s.p(QStringLiteral("compra"), FDocumento);
  std::vector<TLineaGuardada> lineas;
  // No test for a null article is needed here, because the inner join on cveArticulo already drops
  // such lines.
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    TLineaGuardada l;
    l.articulo = q.Fields(1).AsInteger();
    l.tipo = q.Fields(3).AsInteger();
    l.stock = q.Fields(4).AsCurrency();
    l.unidadBase = q.Fields(5).IsNull() ? QVariant() : QVariant(q.Fields(5).AsInteger());
    // Kept for the kit query below, which looks for the components' stock in this same warehouse.
    l.almacen = q.Fields(6).AsInteger();
    lineas.push_back(l);
  }
  int orden = 0;
  for (const TLineaGuardada& l : lineas) {
    synlog::Log(synlog::sllInfo, QStringLiteral("Obtenemos un articulo a cancelar"));
    if (l.tipo == 1) {
      // The components' stock in the kit line's warehouse.
      TSql j = Sentencia(QStringLiteral("SELECT j.articulo, j.cantidad, a.cantidad_cnt, ae.Existencia, a.Unidade\n"
                                        "FROM juegos j\nLEFT JOIN articulos a ON j.articulo = a.clave\n"
                                        "JOIN Almacen_Existencia ae ON (ae.cveArticulo = j.articulo AND "
                                        "ae.CveAlmacen = :almacen)\nWHERE j.clave = :kit"));
      j.p(QStringLiteral("kit"), l.articulo).p(QStringLiteral("almacen"), l.almacen);
      std::vector<TComponente> componentes;
      for (db::TZQuery& q = j.Abre(); !q.Eof(); q.Next())
        componentes.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsCurrency(),
                               q.Fields(4).IsNull() ? QVariant() : QVariant(q.Fields(4).AsInteger()),
                               q.Fields(3).AsCurrency()});
      for (const TComponente& c : componentes) {
        const Currency equi = c.unidad.isValid() ? CantidadEqui(c.articulo, c.unidad.toInt(), false) : Currency(1);
        // The stock goes in as read, multiplied neither by the quantity per kit nor by the factor:
        // the row tells what the warehouse holds, not what the cancellation moves.
        InsertaDetalle(c.articulo, c.unidad, c.stock, equi, orden);
        ++orden;
      }
    } else {
      // The factor goes by the article's base unit, not by the unit of the purchase line, which
      // this method does not keep.
      const Currency equi =
          l.unidadBase.isValid() ? CantidadEqui(l.articulo, l.unidadBase.toInt(), false) : Currency(1);
      InsertaDetalle(l.articulo, l.unidadBase, l.stock, equi, orden);
    }
    ++orden;
  }
}

} // namespace ComprasLogHistory
