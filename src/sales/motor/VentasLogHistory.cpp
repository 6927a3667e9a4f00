/*
 * Writes the stock history of sales: one header row per operation and detail rows for each phase.
 * GenerateLogID inserts the header and keeps its key in FCveHistorial, which the detail and update
 * statements bind, so it has to run first. SaveHistoryData then stores the phase, event, warehouse
 * and document in fields and picks the row builder for a sale or a cancellation. Both builders end
 * in InsertaDetalle: a sale opens a batch and writes its rows together, a cancellation sends them
 * one at a time.
 */
#include "sales/motor/VentasLogHistory.h"

#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentasTypes.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <chrono>

namespace VentasLogHistory {

using db::TSql;
using money::Currency;

namespace {

// A statement on the connection, logged at the info level before it runs.
TSql SentenciaEn(db::TZConnection& conn, const QString& sql) {
  // The text goes to the log before the statement object exists, so a statement that fails has
  // already been logged. It shows parameter names, not the bound values.
  synlog::Log(synlog::sllInfo, sql);
  return TSql(conn, sql);
}

// The monotonic high-resolution counter: two headers of the same second differ here.
int64_t Contador() {
  // The epoch of steady_clock is unspecified, so this number cannot be read as a date; Fecha and
  // Hora carry the real time.
  return int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

// The invalid QVariant leaves the header without a document; UpdateHistoryMovto can link it later.
void TMonitorLogBase::GenerateLogID(TModuloEvent Evento, int cveAlmacen) { Cabecera(Evento, cveAlmacen, QVariant()); }

void TMonitorLogBase::GenerateLogID(TModuloEvent Evento, int cveAlmacen, int Documento) {
  Cabecera(Evento, cveAlmacen, Documento);
}

void TMonitorLogBase::Cabecera(TModuloEvent Evento, int cveAlmacen, const QVariant& Documento) {
  // One reading of the clock serves both columns, so a header made at midnight cannot pair the old
  // date with the new time.
  const QDateTime ahora = QDateTime::currentDateTime();
  // Rebuilt from hour, minute and second to drop the milliseconds: 14:05:09.873 is stored as
  // 14:05:09.
  const QTime hora(ahora.time().hour(), ahora.time().minute(), ahora.time().second());
  X = Contador();
  TSql ins = Sentencia(QStringLiteral("INSERT INTO HistorialExistencia (ID, Fecha, Hora, Almacen, Evento, cveMovto)\n"
                                             "VALUES(:id, :fecha, :hora, :almacen, :evento, :movto)\nRETURNING clave"));
  ins.p(QStringLiteral("id"), qlonglong(X))
      .p(QStringLiteral("fecha"), ahora.date())
      .p(QStringLiteral("hora"), hora)
      .p(QStringLiteral("almacen"), cveAlmacen)
      .p(QStringLiteral("evento"), int(Evento))
      .p(QStringLiteral("movto"), Documento);
  ins.Ejecuta();
  // RETURNING makes the insert hand back the generated key. It replaces the previous header's key,
  // so rows written from here on belong to this header.
  FCveHistorial = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
}

void TMonitorLog::SaveHistoryData(const VentasTypes::TVenta* Venta, int cveAlmacen, int Documento,
                                  TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
                                  const QString& Fecha) {
  // The pointer outlives the call, but SaveHistoryVenta reads it only within a call that has just
  // replaced it.
  FVenta = Venta;
  // Must precede the row builders: they take the phase, the warehouse and the sale key from the
  // fields set here.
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

// Changes the header row only. FEvento, which goes into the detail rows, stays as the last Anota
// left it, so header and details may carry different events.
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

// Without a row Escalar gives an invalid value and the factor is 1. A stored 0 depends on the
// caller: the sale rows ask for 1 instead, the cancellation rows keep the 0.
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
  static const QString kSql = QStringLiteral("INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad,\n"
                                             "Existencia, CantidadEqui, Modulo, Evento, Orden) VALUES(\n"
                                             ":historial, :articulo, :unidad, :existencia, :equi, :modulo, :evento, :orden)");
  // A queued row holds neither phase nor event: EscribeLote binds FStatusEvent and FEvento as they
  // are when it runs. Anota must therefore not be called between AbreLote and EscribeLote.
  if (FEnLote) {
    FLote.push_back({Articulo, Unidad, Existencia, CantidadEqui, Orden});
    return;
  }
  synlog::Log(synlog::sllInfo, kSql);
  if (!FDetalle) FDetalle = std::make_unique<TSql>(FConn, kSql);
  // The phase goes to the Modulo column and the event to Evento. All eight parameters are bound
  // again for each row, the header key included, so the prepared statement can serve several
  // headers.
  FDetalle->p(QStringLiteral("historial"), FCveHistorial)
      .p(QStringLiteral("articulo"), Articulo)
      .p(QStringLiteral("unidad"), Unidad)
      .c(QStringLiteral("existencia"), Existencia)
      .c(QStringLiteral("equi"), CantidadEqui)
      .p(QStringLiteral("modulo"), int(FStatusEvent))
      .p(QStringLiteral("evento"), int(FEvento))
      .p(QStringLiteral("orden"), Orden)
      .Ejecuta();
}

// Clearing first drops rows left behind by a batch that an exception cut short.
void TMonitorLogBase::AbreLote() {
  FLote.clear();
  FEnLote = true;
}

void TMonitorLogBase::EscribeLote() {
  // Closed before any statement runs, so InsertaDetalle writes directly again even if an insert
  // below throws.
  FEnLote = false;
  constexpr size_t kPorSentencia = 50;
  // 120 queued rows go out as 50, 50 and 20, with desde at 0, 50 and 100. An empty batch runs no
  // statement.
  for (size_t desde = 0; desde < FLote.size(); desde += kPorSentencia) {
    const size_t n = std::min(kPorSentencia, FLote.size() - desde);
    // The statement text depends only on the number of rows, so it is cached by that number: 120
    // rows need two statements, for 50 and for 20, and a later batch reuses them.
    std::unique_ptr<TSql>& lote = FLotes[n];
    if (!lote) {
      // Each row is a SELECT from Firebird's one-row table, joined with UNION ALL. The casts give
      // the parameters a type, which a bare parameter in a select list lacks. The row index
      // replaces every %1, so row 3 uses a3, u3, e3, q3 and o3; historial, modulo and evento keep
      // one name across rows and are bound once.
      QStringList filas;
      for (size_t i = 0; i < n; ++i)
        filas << QStringLiteral("SELECT CAST(:historial AS INTEGER), CAST(:a%1 AS INTEGER), CAST(:u%1 AS INTEGER), "
                                "CAST(:e%1 AS NUMERIC(18,4)), CAST(:q%1 AS NUMERIC(18,4)), CAST(:modulo AS INTEGER), "
                                "CAST(:evento AS INTEGER), CAST(:o%1 AS INTEGER) FROM RDB$DATABASE")
                     .arg(i);
      const QString sql = QStringLiteral("INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad,\n"
                                         "Existencia, CantidadEqui, Modulo, Evento, Orden)\n") +
                          filas.join(QStringLiteral("\nUNION ALL "));
      lote = std::make_unique<TSql>(FConn, sql);
    }
    TSql& ins = *lote;
    synlog::Log(synlog::sllInfo, ins.q.SQL.Text());
    ins.p(QStringLiteral("historial"), FCveHistorial)
        .p(QStringLiteral("modulo"), int(FStatusEvent))
        .p(QStringLiteral("evento"), int(FEvento));
    for (size_t i = 0; i < n; ++i) {
      // Parameter numbers restart in each chunk while the queue index goes on: in the second chunk
      // a0 belongs to queued row 50.
      const TFilaDetalle& f = FLote[desde + i];
      ins.p(QStringLiteral("a%1").arg(i), f.Articulo)
          .p(QStringLiteral("u%1").arg(i), f.Unidad)
          .c(QStringLiteral("e%1").arg(i), f.Existencia)
          .c(QStringLiteral("q%1").arg(i), f.CantidadEqui)
          .p(QStringLiteral("o%1").arg(i), f.Orden);
    }
    ins.Ejecuta();
  }
  FLote.clear();
}

// Looks for the stock in three places, in this order: the map of locked stock, the set of articles
// without a stock row, then the table. The stored quantity is in base units, hence the factor 1 in
// each case.
void TMonitorLogBase::Instantanea(int Articulo, int UnidadBase, int Orden) {
  if (FExistencias) {
    const auto e = FExistencias->find(Articulo);
    if (e != FExistencias->end()) {
      // Kit components arrive with UnidadBase 0, so their unit is looked up in the catalogue.
      const QVariant unidad =
          UnidadBase > 0 ? QVariant(UnidadBase)
                         : Sentencia(QStringLiteral("SELECT a.unidade FROM articulos a WHERE a.clave = :articulo"))
                               .p(QStringLiteral("articulo"), Articulo)
                               .Escalar();
      InsertaDetalle(Articulo, unidad.isValid() && !unidad.isNull() ? unidad.toInt() : 0, e->second, Currency(1), Orden);
      return;
    }
  }
  // Written as stock 0 and unit 0 without reading the table, where the movement may already have
  // created the row and would show a stock that did not exist before.
  if (FSinFila && FSinFila->count(Articulo)) {
    InsertaDetalle(Articulo, 0, Currency(), Currency(1), Orden);
    return;
  }
  // On this path the unit comes from the catalogue even when UnidadBase is given. The left join
  // keeps the stock row of an article the catalogue lacks; its unit is then null and written as 0.
  TSql s = Sentencia(QStringLiteral("SELECT ae.Existencia, a.unidade\nFROM Almacen_Existencia ae\n"
                                    "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)\n"
                                    "WHERE ae.cveAlmacen = :almacen\nAND ae.cveArticulo = :articulo"));
  s.p(QStringLiteral("almacen"), FCveAlmacen).p(QStringLiteral("articulo"), Articulo);
  db::TZQuery& q = s.Abre();
  const bool hay = !q.Eof();
  InsertaDetalle(Articulo, hay && !q.Fields(1).IsNull() ? q.Fields(1).AsInteger() : 0,
                 hay ? q.Fields(0).AsCurrency() : Currency(), Currency(1), Orden);
}

void TMonitorLog::SaveHistoryVenta() {
  if (!FVenta) return;
  // The phase's rows go in one statement (per 50 articles).
  AbreLote();
  const auto& lineas = FVenta->List();
  // The vectors in FLeidas run parallel to the ticket lines, so position i must mean the same line
  // in both. A line past their end is read from the database instead.
  for (size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    if (l->Tipo == 1) {
      // A kit moves no stock of its own: its components do, each with its rows under the kit's
      // position (for a return, the make-up the kit was sold with).
      const std::vector<VentaDetalle::TComponente> componentes =
          FLeidas && i < FLeidas->Componentes.size() ? FLeidas->Componentes[i]
                                                     : VentaDetalle::ComponentesLinea(FConn, *FVenta, *l);
      // Components share the Orden of their kit: a kit at position 2 with three components leaves
      // three rows with Orden 2 in each phase.
      for (const VentaDetalle::TComponente& c : componentes) {
        if (FStatusEvent == rezConsts::seOnChange) {
          const QVariant unidad = Sentencia(QStringLiteral("SELECT a.unidade FROM articulos a WHERE a.clave = :articulo"))
                                      .p(QStringLiteral("articulo"), c.Articulo)
                                      .Escalar();
          InsertaDetalle(c.Articulo, unidad.isValid() ? unidad.toInt() : 0, c.Cantidad, Currency(1), l->Orden);
        } else {
          Instantanea(c.Articulo, 0, l->Orden);
        }
      }
      continue;
    }
    if (FStatusEvent == rezConsts::seOnChange) {
      // The quantity moved, in the unit of the line, with the base units of that unit: for a
      // return line, those its sold line took. Sold in its base unit, one unit is one base
      // unit: nothing to look up.
      if (FLeidas && i < FLeidas->Factores.size()) {
        // Quantity and factor are stored apart, not multiplied: 3 units of 12 base units each are
        // written as 3 and 12, not as 36.
        InsertaDetalle(l->Clave, l->ClaveUnidad, l->Cantidad, FLeidas->Factores[i], l->Orden);
        continue;
      }
      // UnidadBase must be known (above 0), otherwise a line whose two unit keys are both 0 would
      // pass as sold in its base unit.
      const bool unidadBase = !l->IsEquivalencia && l->UnidadBase > 0 && l->ClaveUnidad == l->UnidadBase;
      const std::optional<Currency> vendido = VentaDetalle::FactorVendido(FConn, *FVenta, *l);
      // The factor recorded with the sold line wins, then 1 for the base unit, and only then the
      // equivalencias table as it stands now.
      InsertaDetalle(l->Clave, l->ClaveUnidad, l->Cantidad,
                     vendido ? *vendido : unidadBase ? Currency(1) : CantidadEqui(l->Clave, l->ClaveUnidad, true),
                     l->Orden);
      continue;
    }
    Instantanea(l->Clave, l->UnidadBase, l->Orden);
  }
  // Until this call the rows exist only in memory; an exception in the loop leaves none of this
  // phase in the table.
  EscribeLote();
}

// Collects the rows first and numbers them afterwards. Which rows qualify depends on the stored
// quantities and returns, so these must stay unchanged between the three phase calls or the
// positions stop matching.
void TMonitorLog::SaveHistoryCancelVenta() {
  // Every phase lists the same stored rows in the same order (the stock row of the warehouse
  // is joined, not required), so the n-th before, on-change and after rows are one row. A kit
  // moves no stock of its own: its component rows stand for it, each in the share of the kits
  // the customer still holds.
  const bool movimiento = FStatusEvent == rezConsts::seOnChange;
  // Alias k is the kit's own line, at the same orden with juego 0, and is joined only to component
  // rows. Lines with juego 0 get null in kits and kitsdevueltos.
  TSql s = Sentencia(QStringLiteral(
      "SELECT v.articulo, v.unidad, v.juego, v.cantidad, v.devolucion, v.cantidadequi, %1 AS tipo,\n"
      "COALESCE(ae.existencia, 0) AS existencia, k.cantidad AS kits, k.devolucion AS kitsdevueltos,\n"
      "CASE WHEN s.pedido IS NULL THEN 0 ELSE 1 END AS entregapedido\n"
      "FROM ventasdet v\nJOIN ventas s ON (s.clave = v.venta)\n"
      "LEFT JOIN articulos a ON (a.clave = v.articulo)\n"
      "LEFT JOIN ventasdet k ON (k.venta = v.venta AND k.orden = v.orden AND k.juego = 0 AND v.juego > 0)\n"
      "LEFT JOIN Almacen_Existencia ae ON (ae.cveArticulo = v.articulo\nAND ae.CveAlmacen = :almacen)\n"
      "WHERE v.venta = :venta\nORDER BY v.orden, v.juego").arg(VentaDetalle::SqlTipoVendido(QStringLiteral("v"), QStringLiteral("a"))));
  s.p(QStringLiteral("venta"), FDocumento).p(QStringLiteral("almacen"), FCveAlmacen);
  struct Fila {
    int articulo;
    QVariant unidad;
    Currency cantidad;
    Currency equi;   // the base units per unit the sale took; 0: not stored
  };
  std::vector<Fila> filas;
  struct TKit {
    int articulo;
    Currency devueltos;
  };
  std::vector<TKit> kitsSinComponentes;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    // A null amount counts as 0. For cantidadequi that 0 later means the factor was not stored and
    // has to be looked up.
    auto dinero = [&q](const char* campo) {
      const db::TZField& f = q.FieldByName(QLatin1String(campo));
      return f.IsNull() ? Currency() : f.AsCurrency();
    };
    const int juego = q.FieldByName(QStringLiteral("juego")).IsNull() ? 0 : q.FieldByName(QStringLiteral("juego")).AsInteger();
    // A sale that delivered an order moved no stock: its cancellation takes back off the shelf
    // what the sale's returns put there (the order holds it again), and moves nothing else.
    const bool pedido = q.FieldByName(QStringLiteral("entregapedido")).AsInteger() == 1;
    Currency resto;
    if (juego > 0) {
      const Currency kits = dinero("kits");
      const Currency quedan = kits - dinero("kitsdevueltos");
      // Covers a component whose kit line was not found, and keeps a zero divisor out of the share
      // computed below.
      if (kits <= Currency()) continue;
      // With 6 pieces stored for 3 kits and 1 kit returned, quedan is 2 and resto is 6 * 2 / 3 =
      // 4. When no kit is left resto stays 0.
      if (quedan > Currency())
        resto = Currency::mulDiv(__int128(dinero("cantidad").raw()), quedan.raw(), kits.raw(), money::RoundingMode::Nearest);
      // Leaves minus the pieces already returned: 4 - 6 = -2 in that example, and -6 when all the
      // kits came back.
      if (pedido) resto = resto - dinero("cantidad");
    } else if (q.FieldByName(QStringLiteral("tipo")).AsInteger() == 1) {
      if (pedido && dinero("devolucion") > Currency())
        kitsSinComponentes.push_back({q.FieldByName(QStringLiteral("articulo")).AsInteger(), dinero("devolucion")});
      continue;
    } else {
      // Of 10 sold and 4 returned, a plain sale moves 6 back to stock, while a sale that delivered
      // an order moves -4.
      resto = pedido ? Currency() - dinero("devolucion") : dinero("cantidad") - dinero("devolucion");
    }
    // For a delivered order a negative resto is the expected movement, so only zero is skipped;
    // otherwise nothing is left to cancel at zero or below.
    if (pedido ? resto.isZero() : resto <= Currency()) continue;
    // The on-change phase stores the quantity moved, the other two the stock. A component row gets
    // factor 0 so that the final loop looks it up.
    filas.push_back({q.FieldByName(QStringLiteral("articulo")).AsInteger(),
                     q.FieldByName(QStringLiteral("unidad")).IsNull()
                         ? QVariant()
                         : QVariant(q.FieldByName(QStringLiteral("unidad")).AsInteger()),
                     movimiento ? resto : dinero("existencia"),
                     juego == 0 ? dinero("cantidadequi") : Currency()});
  }
  // The kit lines of a delivery, stored without component rows: their returns moved the kit's
  // make-up, which comes off the shelf again.
  for (const TKit& k : kitsSinComponentes) {
    TSql c = Sentencia(QStringLiteral("SELECT j.articulo, a.unidade, j.cantidad, COALESCE(ae.existencia, 0)\n"
                                      "FROM juegos j JOIN articulos a ON (a.clave = j.articulo)\n"
                                      "LEFT JOIN Almacen_Existencia ae ON (ae.cveArticulo = j.articulo "
                                      "AND ae.CveAlmacen = :almacen)\nWHERE j.clave = :kit"));
    c.p(QStringLiteral("kit"), k.articulo).p(QStringLiteral("almacen"), FCveAlmacen);
    for (db::TZQuery& q = c.Abre(); !q.Eof(); q.Next()) {
      // Two returned kits with 3 pieces of an article each give 6, written as -6 in the on-change
      // phase. The make-up used is the one juegos holds now.
      const Currency devuelto = k.devueltos.multiply(q.Fields(2).AsCurrency(), money::threadRoundingMode());
      if (devuelto.isZero()) continue;
      filas.push_back({q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? QVariant() : QVariant(q.Fields(1).AsInteger()),
                       movimiento ? Currency() - devuelto : q.Fields(3).AsCurrency(), Currency(1)});
    }
  }
  // Counts the rows written, not the stored v.orden, so the numbering has no gaps where lines were
  // skipped.
  int orden = 0;
  for (const Fila& f : filas) {
    // A line's quantity with the base units its sale took per unit, as the stock moves back;
    // a component row or a row stored without its factor, the unit's now.
    const Currency equi = f.equi > Currency() ? f.equi
                          : f.unidad.isValid() ? CantidadEqui(f.articulo, f.unidad.toInt(), false)
                                               : Currency(1);
    InsertaDetalle(f.articulo, f.unidad, f.cantidad, equi, orden++);
  }
}

} // namespace VentasLogHistory
