#include "sales/motor/VentasLogHistory.h"

#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "sales/motor/VentasTypes.h"

#include <QDate>
#include <QTime>
#include <chrono>

namespace VentasLogHistory {

using db::TSql;
using money::Currency;

namespace {

// A statement on the connection, logged at the info level before it runs.
TSql SentenciaEn(db::TZConnection& conn, const QString& sql) {
  synlog::Log(synlog::sllInfo, sql);
  return TSql(conn, sql);
}

// The monotonic high-resolution counter: two headers of the same second differ here.
int64_t Contador() {
  return int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

void TMonitorLogBase::GenerateLogID(TModuloEvent Evento, int cveAlmacen) {
  const QDateTime ahora = QDateTime::currentDateTime();
  const QTime hora(ahora.time().hour(), ahora.time().minute(), ahora.time().second());
  X = Contador();
  TSql ins = Sentencia(QStringLiteral("INSERT INTO HistorialExistencia (ID, Fecha, Hora, Almacen, Evento)\n"
                                             "VALUES(:id, :fecha, :hora, :almacen, :evento)\nRETURNING clave"));
  ins.p(QStringLiteral("id"), qlonglong(X))
      .p(QStringLiteral("fecha"), ahora.date())
      .p(QStringLiteral("hora"), hora)
      .p(QStringLiteral("almacen"), cveAlmacen)
      .p(QStringLiteral("evento"), int(Evento));
  ins.Ejecuta();
  FCveHistorial = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
}

void TMonitorLog::SaveHistoryData(const VentasTypes::TVenta* Venta, int cveAlmacen, int Documento,
                                  TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
                                  const QString& Fecha) {
  FVenta = Venta;
  Anota(cveAlmacen, Documento, StatusEvent, Evento, Hora, Fecha);
  if (Evento == rezConsts::eVenta)
    SaveHistoryVenta();
  else if (Evento == rezConsts::eCancelarVenta)
    SaveHistoryCancelVenta();
}

TSql TMonitorLogBase::Sentencia(const QString& sql) { return SentenciaEn(FConn, sql); }

void TMonitorLogBase::Anota(int cveAlmacen, int Documento, TStatusEvent StatusEvent, TModuloEvent Evento,
                            const QString& Hora, const QString& Fecha) {
  FCveAlmacen = cveAlmacen;
  FFecha = Fecha;
  FHora = Hora;
  FEvento = Evento;
  FStatusEvent = StatusEvent;
  FDocumento = Documento;
}

void TMonitorLogBase::UpdateEvent(TModuloEvent Evento) {
  Sentencia(QStringLiteral("UPDATE HistorialExistencia SET Evento = :evento\nWHERE clave = :clave"))
      .p(QStringLiteral("evento"), int(Evento))
      .p(QStringLiteral("clave"), FCveHistorial)
      .Ejecuta();
}

void TMonitorLogBase::UpdateHistoryMovto(int Documento) {
  Sentencia(QStringLiteral("UPDATE HistorialExistencia SET cveMovto = :movto\nWHERE clave = :clave"))
      .p(QStringLiteral("movto"), Documento)
      .p(QStringLiteral("clave"), FCveHistorial)
      .Ejecuta();
}

Currency TMonitorLogBase::CantidadEqui(int Articulo, int Unidad, bool CeroEsUno) {
  const QVariant v = Sentencia(QStringLiteral("SELECT cantidad_base as cantidad\nFROM equivalencias\n"
                                                     "WHERE articulo = :articulo and unidad_equi = :unidad"))
                         .p(QStringLiteral("articulo"), Articulo)
                         .p(QStringLiteral("unidad"), Unidad)
                         .Escalar();
  if (!v.isValid()) return Currency(1);
  const Currency c = v.value<Currency>();
  return (CeroEsUno && c.isZero()) ? Currency(1) : c;
}

void TMonitorLogBase::InsertaDetalle(int Articulo, const QVariant& Unidad, Currency Existencia, Currency CantidadEqui,
                                 int Orden) {
  Sentencia(QStringLiteral("INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad,\n"
                                  "Existencia, CantidadEqui, Modulo, Evento, Orden) VALUES(\n"
                                  ":historial, :articulo, :unidad, :existencia, :equi, :modulo, :evento, :orden)"))
      .p(QStringLiteral("historial"), FCveHistorial)
      .p(QStringLiteral("articulo"), Articulo)
      .p(QStringLiteral("unidad"), Unidad)
      .c(QStringLiteral("existencia"), Existencia)
      .c(QStringLiteral("equi"), CantidadEqui)
      .p(QStringLiteral("modulo"), int(FStatusEvent))
      .p(QStringLiteral("evento"), int(FEvento))
      .p(QStringLiteral("orden"), Orden)
      .Ejecuta();
}

void TMonitorLog::SaveHistoryVenta() {
  if (!FVenta) return;
  for (const auto& l : FVenta->List()) {
    if (FStatusEvent == rezConsts::seOnChange) {
      // The quantity moved, in the unit of the line, with the base units of that unit.
      // Sold in its base unit, one unit is one base unit: nothing to look up.
      const bool unidadBase = !l->IsEquivalencia && l->UnidadBase > 0 && l->ClaveUnidad == l->UnidadBase;
      InsertaDetalle(l->Clave, l->ClaveUnidad, l->Cantidad,
                     unidadBase ? Currency(1) : CantidadEqui(l->Clave, l->ClaveUnidad, true), l->Orden);
      continue;
    }
    if (FExistencias) {
      const auto e = FExistencias->find(l->Clave);
      if (e != FExistencias->end()) {
        // The line carries its article's base unit; a line without one asks the catalogue.
        const QVariant unidad =
            l->UnidadBase > 0 ? QVariant(l->UnidadBase)
                              : Sentencia(QStringLiteral("SELECT a.unidade FROM articulos a WHERE a.clave = :articulo"))
                                    .p(QStringLiteral("articulo"), l->Clave)
                                    .Escalar();
        InsertaDetalle(l->Clave, unidad.isValid() ? unidad.toInt() : 0, e->second, Currency(1), l->Orden);
        continue;
      }
    }
    if (FSinFila && FSinFila->count(l->Clave)) {
      InsertaDetalle(l->Clave, 0, Currency(), Currency(1), l->Orden);
      continue;
    }
    // The stock of the article in the warehouse, in its base unit; none without a stock row.
    TSql s = Sentencia(QStringLiteral("SELECT ae.Existencia, a.unidade\nFROM Almacen_Existencia ae\n"
                                             "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
                                             "WHERE ae.cveAlmacen = :almacen\nAND ae.cveArticulo = :articulo"));
    s.p(QStringLiteral("almacen"), FCveAlmacen).p(QStringLiteral("articulo"), l->Clave);
    db::TZQuery& q = s.Abre();
    const bool hay = !q.Eof();
    InsertaDetalle(l->Clave, hay ? q.Fields(1).AsInteger() : 0, hay ? q.Fields(0).AsCurrency() : Currency(),
                   Currency(1), l->Orden);
  }
}

void TMonitorLog::SaveHistoryCancelVenta() {
  // Every phase lists the same stored lines in the same order (the stock row of the warehouse
  // is joined, not required), so the n-th before, on-change and after rows are one line.
  const bool movimiento = FStatusEvent == rezConsts::seOnChange;
  TSql s = Sentencia(movimiento
                                // A sale that delivered an order moved no stock, so its
                                // cancellation moves none either.
                                ? QStringLiteral("SELECT v.articulo, CASE WHEN s.pedido IS NULL THEN v.cantidad - "
                                                 "v.devolucion ELSE 0 END as cantidad,\n"
                                                 "v.unidad\nFROM ventasdet v\nJOIN ventas s ON (s.clave = v.venta)\n"
                                                 "WHERE v.venta = :venta\n"
                                                 "AND v.cantidad - v.devolucion > 0\nORDER BY v.orden, v.juego")
                                : QStringLiteral("SELECT v.articulo, COALESCE(ae.existencia, 0) as cantidad, v.unidad\n"
                                                 "FROM ventasdet v\n"
                                                 "LEFT JOIN Almacen_Existencia ae ON (ae.cveArticulo = v.articulo\n"
                                                 "AND ae.CveAlmacen = :almacen)\nWHERE v.venta = :venta\n"
                                                 "AND v.cantidad - v.devolucion > 0\nORDER BY v.orden, v.juego"));
  s.p(QStringLiteral("venta"), FDocumento);
  if (!movimiento) s.p(QStringLiteral("almacen"), FCveAlmacen);
  struct Fila {
    int articulo;
    QVariant unidad;
    Currency cantidad;
  };
  std::vector<Fila> filas;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    filas.push_back({q.Fields(0).AsInteger(), q.Fields(2).IsNull() ? QVariant() : QVariant(q.Fields(2).AsInteger()),
                     q.Fields(1).AsCurrency()});
  int orden = 0;
  for (const Fila& f : filas) {
    const Currency equi = f.unidad.isValid() ? CantidadEqui(f.articulo, f.unidad.toInt(), false) : Currency(1);
    InsertaDetalle(f.articulo, f.unidad, f.cantidad, equi, orden++);
  }
}

} // namespace VentasLogHistory
