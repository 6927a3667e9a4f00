#pragma once
// One sum of the cash cut, computed on a worker thread with a pooled connection. The window
// owns one TResults per item and a detail list for some; the thread writes only its own
// record, and hands rows to the list through a blocking call into the main thread.
//
//   auto* t = new cteRetiroEfectivo::TRetiroEfectivo(ini, fin, caja, &fRetiroEfectivo, lstRetiros);
//   connect(t, &QThread::finished, ventana, [=] { ThreadDone(t); });   // before deleteLater
//   t->start();
//
// The thread frees itself after its end notification (finished → deleteLater), which gives
// the connection back to the pool. A failure (no connection within the pool's wait, a
// query error) ends the thread without writing the result; Error() tells why.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace CorteCajaTypes {
class TListaDetalle;
class TRenglonCorte;
}
namespace db {
class TZConnection;
class TZQuery;
}
namespace FixedConnPool {
class TConnectionRef;
}

namespace CteThreadUnit {

struct TResults {
  money::Currency Total;    // the cash part or the only sum
  money::Currency Tarjeta;  // the card part, 0 for items without one
  // The dollars item only: the pesos its dollars (Total) were taken for, each at the rate of
  // its sale, and the rate of the DOLARES kind at the cut (what dollars the cut did not
  // receive are worth).
  money::Currency Pesos;
  money::Currency TipoCambio;
  // What the cut tells the cashier beside its sums: the top-ups item's completed top-ups
  // whose payment was never stored. Empty for the other items.
  QStringList Avisos;
};
using PResults = TResults*;

// The box number a computation takes for the rows stored at box 0 alone (a workstation without
// a box of its own), where 0 itself means every box. The value bound for it is 0 (CajaSql).
inline constexpr int kSoloCajaCero = -1;
inline int CajaSql(int Caja) { return Caja == kSoloCajaCero ? 0 : Caja; }

// One box's part of a computation of every box: the box (kSoloCajaCero for the rows of box 0)
// counted from its own start.
struct TTramo {
  int Caja = 0;
  QDateTime Inicio;
};

// A cut of every box closes every box: a box's next cut starts at the latest cut of that box
// or of every box (SelloCaja::FinUltimoCorte). A computation of every box that starts at
// Inicio splits by box when Inicio is the end of a cut of one box alone (the latest cut of
// any box, where a cut of every box starts): each box then counts from its own start, its
// latest cut of its own or of every box ending at or before Inicio (the zero date-time when
// it has none), so the movements a box took before another box's cut are counted once, in
// this cut. Empty when Inicio is the end of a cut of every box or of no cut: every box starts
// at Inicio. The boxes are those of the cajas rows, of the cuts and of the movements the cut
// counts.
std::vector<TTramo> TramosTodas(db::TZConnection& conn, const QDateTime& Inicio);

// The payments of one mode in the sales of the cut: the query's SELECT line (Seleccion), then
// the sales of box Caja (every box for 0) stamped after Inicio and up to Fin (before Fin when
// FinAbierto), documents F, N, T and, with Apartados, R, active sale and active document (or
// a sale cancelled after Fin: the window counted it when it was taken; or, for one box,
// cancelled at another box: that box's drawer handed it back), with
// their payments (vp) of payment kinds (tp) of mode Modo; then the lines of Resto (further
// conditions, grouping). The values are bound; the caller opens the query. The cut's sales
// figures (cash, card, vouchers, the change given against vouchers) and what the withdrawal
// watcher takes from the cut read their sales through here.
//
// Canceladas: instead, the sales cancelled at box Caja within that window that were sold
// before it (at or before Inicio) or at another box, with a document of those letters: an
// earlier cut or another box's cut counted their money, which the cancellation handed back out
// of this box's drawer.
void VentasDeModo(db::TZQuery& q, const QString& Seleccion, const QString& Modo, bool Apartados, bool Canceladas,
                  int Caja, const QDateTime& Inicio, const QDateTime& Fin, bool FinAbierto,
                  const QStringList& Resto = {});

// The change handed out of the drawer against vouchers: the change of the active sales of box
// Caja (every box for 0), documents F, N, T and R active, stamped after Inicio and up to Fin
// (before Fin when FinAbierto), whose completing payment, the last one, is a voucher. The
// drawer gave it in cash and holds the whole voucher instead. The cash cut and the withdrawal
// watcher both take it from here. Canceladas: the same of the sales an earlier cut counted
// and that were cancelled in the window (VentasDeModo): the customer gave that change back.
money::Currency CambioEnVales(db::TZConnection& conn, int Caja, const QDateTime& Inicio, const QDateTime& Fin,
                              bool FinAbierto = false, bool Canceladas = false);

// The sales with documents of the letters given (as "('F', 'N', 'T')") cancelled at box Caja
// (every box for 0) in the window, sold before it or within it, whose returns had already paid
// out part of their cash and vouchers, with that part (CancelaVenta::EfectivoPagadoEnDevoluciones):
// the cancellation did not hand it back a second time, and took back in cash what the returns
// paid out of a voucher handed back whole.
std::vector<std::pair<int, money::Currency>> PagadoEnDevoluciones(db::TZConnection& conn, int Caja,
                                                                  const QDateTime& Inicio, const QDateTime& Fin,
                                                                  bool FinAbierto, const QString& Letras);

// The cash the cancellations of box Caja in the window handed back for sales an earlier cut
// counted: their cash payments (documents F, N and T, as the cash sales count them; with
// Apartados also layaways, R, for a caller that counts a layaway's cash among its sales) less
// the change they had given against vouchers, which came back, and less what their returns
// had already paid out (PagadoEnDevoluciones); with the cash received on the account of each
// cancelled sale's credit (CancelaVenta::AbonosEnEfectivo), which the customer-account item
// counted in the windows of the payments. A sale sold and cancelled within the window is
// neither counted nor handed back, but the cash its returns paid out (taken off by the returns)
// had come in with it: that part is taken off here too, with a negative sign. The cash cut
// takes it off the cash sales (its layaway item hands back a cancelled layaway's payments and
// takes off its returns' part itself); the withdrawal watcher off its drawer amount.
money::Currency EfectivoDevuelto(db::TZConnection& conn, int Caja, const QDateTime& Inicio, const QDateTime& Fin,
                                 bool FinAbierto = false, bool Apartados = false);

// The condition (on the unprefixed columns of saldosclientes) of a customer's advance left in
// the drawer: every payment mode but the card's ("TARJETA", blanks around it ignored), a row
// without a mode included. The cash cut's advances item and the withdrawal watcher both count
// these rows, so the cut's drawer and the watcher's agree.
QString SqlAnticipoEnEfectivo();

// The cash a purchase (of compras, alias c) took out of the drawer: its total, taxes included,
// less what its payments of other modes (a credit, a card) paid of it, never below 0 (a cash
// payment above the total got its change back). A purchase whose total is negative (goods
// handed back to the supplier for more than was bought) brought that cash into the drawer: its
// cash is negative, never above 0. The cut counts it once per purchase: for merchandise among
// the supplier payments, for expenses among the expenses.
QString SqlEfectivoDeCompra(const QString& c);
// The condition that a purchase (alias c) was paid at least in part in cash: the purchases the
// cut lists as paid from the drawer.
QString SqlCompraConEfectivo(const QString& c);
// The purchases (alias c) whose cash a cut of the window (:ini, :fin] counts, of box :caja when
// ConCaja (every box otherwise): stored in the window (COALESCE(c.FechaHoraGuarda, c.FechaHora):
// a modification keeps the capture moment of the purchase it replaces, but is stored now) and
// not cancelled within it (cancelled after the window, or, for one box, at another box, whose
// cut hands it back); and cancelled in the window (at box :caja) when an earlier window counted
// them (or, for one box, another box stored them). Stored and cancelled within one window, a
// purchase counts nothing. The same text for the cut's items, the drawer amount and the watcher.
QString SqlCompraEnVentana(const QString& c, bool ConCaja);
// The cash such a purchase counts in that window: SqlEfectivoDeCompra when it was stored in the
// window, that cash handed back (the opposite sign) when it was cancelled in it.
QString SqlEfectivoDeCompraEnVentana(const QString& c, bool ConCaja);

class TCorteComun : public QThread {
public:
  // Rows count when their time stamp is after FechaInicial and not after FechaFinal; Caja 0
  // means every cash box. Tree may be nullptr (no rows are handed back). Not started.
  TCorteComun(const QDateTime& FechaInicial, const QDateTime& FechaFinal, int Caja, PResults Results,
              CorteCajaTypes::TListaDetalle* Tree = nullptr);
  ~TCorteComun() override;

  // The item's class name ("TAnticipoContado").
  virtual const char* Clase() const = 0;
  // Empty when the item wrote its result; the failure's message otherwise. Read it after
  // the thread has finished.
  QString Error() const { return FError; }
  bool Exito() const { return FExito; }

  // Runs the item on the calling thread (what run() does), for callers that already are on
  // a worker thread.
  void Ejecuta();
  // Runs the item on the calling thread over a connection the caller holds (no pooled one is
  // taken); a failure is thrown to the caller, the result record then keeps what it held.
  void EjecutaCon(db::TZConnection& conexion);

  // Called with the item's class name before each item runs its queries, on the worker
  // thread; a throw there fails that item as a query error would. Tests inject failures.
  static std::function<void(const QString& clase)> AntesDeConsulta;
  // Item threads not yet freed.
  static int Vivos();

  QDateTime FechaInicial;
  QDateTime FechaFinal;
  int Caja = 0;
  PResults Results = nullptr;
  CorteCajaTypes::TListaDetalle* Tree = nullptr;

protected:
  void run() override;
  // The item's queries; writes Results at the end. Throws on any failure.
  virtual void ExecQuery() = 0;

  // The pooled connection held since the thread started.
  db::TZConnection& Conexion();
  // ExecQuery over the window; for every box (Caja 0), once per box from the box's own start
  // when the boxes start at different cuts (TramosTodas), the parts added into Results.
  void EjecutaVentana();
  // True when the cash-box condition applies.
  bool ConCaja() const { return Caja != 0; }
  // "AND <columna> = :caja" when the cash-box condition applies, else nothing.
  void AgregaCaja(db::TZQuery& q, const QString& columna) const;
  // Binds :ini and :fin to the window and :caja to the box when the condition applies.
  void AsignaVentana(db::TZQuery& q) const;
  // A money column of the current row; NULL or no row read as 0.
  static money::Currency Dinero(db::TZQuery& q, const QString& campo);
  // A number column as a floating value; NULL or no row read as 0.
  static double Flotante(db::TZQuery& q, const QString& campo);
  // The sales of one payment mode in documents F, N, T and, with apartados, R of the window,
  // paid with any payment kind of that mode (items of card, cash and voucher sales). Only active sales and
  // active documents count: a ticket renumbered or converted to an invoice keeps its old
  // document, cancelled, beside the new one, and a cancelled sale keeps its payments.
  // canceladas: the same of the sales an earlier cut counted and that were cancelled at the
  // box in the window (VentasDeModo): what the cancellations handed back.
  money::Currency VentasPorModo(const QString& modo, bool apartados, bool canceladas = false);
  // The change handed out of the drawer against vouchers (CteThreadUnit::CambioEnVales over
  // the window); canceladas: the change the cancellations took back.
  money::Currency CambioEnVales(bool canceladas = false);
  // The withdrawals of a table (seleccion and desde are its SELECT and FROM lines) in the
  // window, ordered by time, each handed back as a TRetiroItem; their sum. anota, when set,
  // gets the query text before it runs.
  money::Currency SumaRetiros(const QString& seleccion, const QString& desde,
                              const std::function<void(const QString&)>& anota = {});
  // Hands one row to the detail list: crea runs in the main thread while this thread waits,
  // and its row is appended. Nothing happens without a list.
  void EntregaRenglon(const std::function<std::unique_ptr<CorteCajaTypes::TRenglonCorte>()>& crea);

private:
  std::unique_ptr<FixedConnPool::TConnectionRef> Connections;
  db::TZConnection* FConexionDada = nullptr;
  QString FError;
  bool FExito = false;
};

} // namespace CteThreadUnit
