#pragma once
// The stock history of the sales screen: every sale, return or cancellation of a stored sale
// leaves one HistorialExistencia header and, per article involved, snapshot rows in
// HistorialExistenciaDet: the stock before the change (seBeforeChange), the quantity moved
// (seOnChange) and the stock after it (seAfterChange).
//
// The save sequence of a sale, all on the connection of its transaction:
//
//   VentasLogHistory::TMonitorLog log(conn);
//   ... the sale header: copia.Venta is set ...
//   log.GenerateLogID(devolucion ? rezConsts::eDevolucion : rezConsts::eVenta, cveAlmacen, venta);
//   log.SaveHistoryData(&copia, cveAlmacen, 0, rezConsts::seOnChange, rezConsts::eVenta, hora, fecha);
//   log.SaveHistoryData(&copia, cveAlmacen, 0, rezConsts::seBeforeChange, rezConsts::eVenta, hora, fecha);
//   ... the lines and the stock movement ...
//   log.SaveHistoryData(&copia, cveAlmacen, 0, rezConsts::seAfterChange, rezConsts::eVenta, hora, fecha);
//
// The save locks the stock rows it will move before the first snapshot and hands the logger
// the stock as the lock returned it (UsaExistencias), then the stock each movement returned: the
// "before" and "after" rows of those articles are then exactly the stock before and after this
// sale, whatever other registers sell meanwhile (before - moved = after per article, and the
// next sale of the article starts from this one's after). A return keeps eVenta in its
// detail rows while its header says eDevolucion (the header's event only).
//
// A cancellation (eCancelarVenta with the stored sale's key as Documento) builds its rows from
// the stored lines of that sale that still have a quantity not returned.
//
// Every statement runs on the connection given, with bound values, and goes to the log at the
// info level first; a database error reaches the caller.
#include "core/rezConsts.h"
#include "platform/db/ZConnection.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace VentasTypes {
class TVenta;
}
namespace db {
class TSql;
}
namespace VentaDetalle {
struct TLineasLeidas;
}

namespace VentasLogHistory {

using rezConsts::TModuloEvent;
using rezConsts::TStatusEvent;

// What every stock-history logger shares (the sales screen's below, the purchase screen's and
// the stock windows'): the header row, its link to the document and the detail-row writer.
// A logger derives from it and writes the rows of its own documents.
class TMonitorLogBase {
public:
  explicit TMonitorLogBase(db::TZConnection& conn) : FConn(conn) {}
  virtual ~TMonitorLogBase() = default;
  TMonitorLogBase(const TMonitorLogBase&) = delete;
  TMonitorLogBase& operator=(const TMonitorLogBase&) = delete;

  // Starts a new header for the warehouse: the date and time of now and a high-resolution
  // counter value as its ID. Its key comes back from the insert.
  void GenerateLogID(TModuloEvent Evento, int cveAlmacen);
  // The same header already linked to its document: one insert where GenerateLogID,
  // UpdateEvent and UpdateHistoryMovto take three statements.
  void GenerateLogID(TModuloEvent Evento, int cveAlmacen, int Documento);
  // The event of the current header.
  void UpdateEvent(TModuloEvent Evento);
  // Links the current header to the document (the sale or purchase key).
  void UpdateHistoryMovto(int Documento);

  int CveHistorial() const { return FCveHistorial; }
  int64_t ID() const { return X; }

  // The stock of the articles whose rows the caller holds locked (article → stock in base
  // units, as the lock or the movement returned it): the before and after rows of those
  // articles take it from here instead of reading the table. SinFila: articles that had no
  // stock row (their row was made by this movement), written as having none. Not owned; null
  // reads the table.
  void UsaExistencias(const std::map<int, money::Currency>* Existencias, const std::set<int>* SinFila = nullptr) {
    FExistencias = Existencias;
    FSinFila = SinFila;
  }

protected:
  // The before or after row of an article: its stock in the warehouse in base units with its
  // base unit (UnidadBase, or the catalogue's when 0); unit 0 and stock 0 when it has no stock
  // row there.
  void Instantanea(int Articulo, int UnidadBase, int Orden);
  // The header row, linked to Documento when it is valid.
  void Cabecera(TModuloEvent Evento, int cveAlmacen, const QVariant& Documento);
  // One detail row of the current header, with the phase and event of the last snapshot;
  // while a batch is open it is kept for EscribeLote.
  void InsertaDetalle(int Articulo, const QVariant& Unidad, money::Currency Existencia, money::Currency CantidadEqui,
                      int Orden);
  // A batch of detail rows: the rows InsertaDetalle is handed from AbreLote on are written by
  // EscribeLote, up to 50 of them per statement.
  void AbreLote();
  void EscribeLote();
  // equivalencias.cantidad_base of the unit; no row gives 1 (and so does a stored 0 when
  // CeroEsUno).
  money::Currency CantidadEqui(int Articulo, int Unidad, bool CeroEsUno);
  // A statement on the logger's connection, logged at the info level before it runs.
  db::TSql Sentencia(const QString& sql);
  // Keeps the arguments every snapshot call hands in.
  void Anota(int cveAlmacen, int Documento, TStatusEvent StatusEvent, TModuloEvent Evento, const QString& Hora,
             const QString& Fecha);

  db::TZConnection& FConn;
  // The detail-row insert, prepared with the first row and run for every row after it.
  std::unique_ptr<db::TSql> FDetalle;
  struct TFilaDetalle {
    int Articulo;
    QVariant Unidad;
    money::Currency Existencia, CantidadEqui;
    int Orden;
  };
  std::vector<TFilaDetalle> FLote;
  bool FEnLote = false;
  // The batch inserts by their number of rows, each prepared with its first use.
  std::map<size_t, std::unique_ptr<db::TSql>> FLotes;
  int FCveHistorial = 0;
  int64_t X = 0;
  int FCveAlmacen = 0;
  QString FFecha;
  QString FHora;
  TModuloEvent FEvento = rezConsts::eVenta;
  TStatusEvent FStatusEvent = rezConsts::seBeforeChange;
  int FDocumento = 0;
  const std::map<int, money::Currency>* FExistencias = nullptr;
  const std::set<int>* FSinFila = nullptr;
};

// The sales screen's logger.
class TMonitorLog : public TMonitorLogBase {
public:
  explicit TMonitorLog(db::TZConnection& conn) : TMonitorLogBase(conn) {}

  // Stores its arguments and writes the snapshot rows of the phase for the current header:
  // from the ticket's lines for eVenta, from the stored lines of sale Documento for
  // eCancelarVenta; any other event writes no row. Hora and Fecha are kept, written nowhere.
  // Venta is not owned; it may be null for eCancelarVenta.
  void SaveHistoryData(const VentasTypes::TVenta* Venta, int cveAlmacen, int Documento, TStatusEvent StatusEvent,
                       TModuloEvent Evento, const QString& Hora, const QString& Fecha);

  // What each line of the ticket moves (the base units per unit, a kit's components), as the
  // save read it for its stock movement and its rows: the rows of eVenta take it from here
  // instead of reading it again. Not owned; null reads it.
  void UsaLineas(const VentaDetalle::TLineasLeidas* Leidas) { FLeidas = Leidas; }

private:
  void SaveHistoryVenta();
  void SaveHistoryCancelVenta();

  const VentasTypes::TVenta* FVenta = nullptr;
  const VentaDetalle::TLineasLeidas* FLeidas = nullptr;
};

} // namespace VentasLogHistory
