#pragma once
// The printouts of a sale's documents: procedures that print on the calling thread and print
// threads that print one document on a worker thread. Every one runs the common print job
// (ImpresionComun::TTrabajo) with its own report object.
//
// Procedures (main thread; the data module's connection, values bound):
//   Reportes::ImprimeTicketDirecto("TICKET", "1", "25", 0);
// A database error of a lookup goes to the caller (the sales screen runs them under
// rezFunc::ProtegeAccion); the job's copy and report object are released all the same.
//
// Threads (values copied when created; an own pooled connection taken on the thread, given
// back as soon as the document is prepared, so a slow printer holds none):
//   auto* h = new Reportes::TNotaThread("NOTA", "1", "7", 0);
//   h->start();   // frees itself when it ends; keep no reference
// A thread that is created must be started: only its end frees it. An error inside a thread
// ends that one document, and like a printer that refuses the printed document it is told
// (AvisaSiNoSeImprimio), also from a thread.
//
// A missing pool leaves the thread without a connection: it prints nothing. A pool that times
// out does too, and the cashier is told the document did not print (it can be reprinted).
// Messages a thread raises go through the dialog service, which shows them on the main
// thread.
#include "cash_reports/ImpresionComun.h"
#include "core/data/FixedConnPool.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace db {
class TZConnection;
class TZQuery;
}

namespace Reportes {

// --- Lookups (on the query given: a local one on the main thread, the thread's own) ----------

// True when the documents of the kind named by Comprobante's first letter are numbered per
// cash box ("N" in config's <TIPO>GLOBAL column). An unknown kind reads the ticket's column.
bool NumeracionPorCaja(db::TZQuery& q, const QString& Comprobante);
// Ends a lookup of an active document by number across the cash boxes (alias c, parameter
// :caja the box asked): the numbering may have been per box before it was shared, so two
// boxes may hold the number; the document of the box asked comes first.
inline const QString kPrimeroDeLaCaja = QStringLiteral(" ORDER BY CASE WHEN c.caja = :caja THEN 0 ELSE 1 END");
// The sale key of an active ticket, 0 when there is none (or Numero is no number). PorCaja
// adds the cash-box condition; without it the ticket of the box Caja is preferred.
int BuscaTicket(db::TZQuery& q, const QString& Numero, const QString& Caja, bool PorCaja);
// The sale key of an active return of the cash box, 0 when there is none.
int BuscaDevolucion(db::TZQuery& q, const QString& Numero, const QString& Caja);

// The variables of a return's printout: Numero and Caja as texts, and what the active return
// of that number and cash box (the one its template prints) handed back in cash
// (EfectivoDevuelto) and credited to what the customer owed on the sale returned
// (AbonadoACuenta), as money; both 0 when there is none.
void VariablesDevolucion(ImpresionComun::TVariables& v, db::TZQuery& q, const QString& Caja, const QString& Numero);

// The amount of a sale document: total − redondeo.
struct TImporte {
  bool Encontrado = false;
  int Venta = 0;
  money::Currency Total;
  money::Currency Redondeo;
  money::Currency Neto() const { return Total - Redondeo; }
  int Articulos = 0;   // the ticket's article count (ArticulosVenta)
  bool RedondeoLineas = false;   // its bulk lines rounded to halves (VentaDetalle::RedondeoDeVenta)
};
// The active document of the letter, number and cash box (with RedondeoLineas of its sale).
TImporte ImporteDocumento(db::TZQuery& q, const QString& Letra, const QString& Numero, const QString& Caja);
// The sale of the key.
TImporte ImporteVenta(db::TZQuery& q, int Venta);
// The article count of a stored sale, counted as the sales screen counts its ticket (one
// formula, VentasTypes::TCuentaArticulos) over the sold lines; the component rows of a kit
// are not lines of the ticket.
int ArticulosVenta(db::TZQuery& q, int Venta);

// What a sale's printout takes from the stored sale Venta: its amount (ImporteVenta), its
// article count (ArticulosVenta) and whether it rounded its bulk lines.
TImporte DatosVenta(db::TZQuery& q, int Venta);
// Its variables: Venta, Articulos and RedondeoLineas (1 when the template rounds the amounts
// of the bulk lines to halves, as the sale priced them, else 0).
void VariablesVenta(ImpresionComun::TVariables& v, const TImporte& Datos);
// Whether the stored sale Venta rounded its bulk lines (VentaDetalle::RedondeoDeVenta); false
// without a sale.
bool RedondeoLineas(db::TZQuery& q, int Venta);
// The variable RedondeoLineas.
void VariableRedondeo(ImpresionComun::TVariables& v, bool Redondeo);

// An active layaway found by its document number and cash box.
struct TApartado {
  int Venta = 0;                 // the sale key (the template's Venta)
  int Numero = 0;
  int Caja = 0;
  money::Currency Total;         // apartados.total
  money::Currency Anticipo;      // paid in cash
  money::Currency Saldo;         // Total − Anticipo
  bool RedondeoLineas = false;   // RedondeoLineas of the sale
  bool Encontrado() const { return Venta > 0; }
};
TApartado BuscaApartado(db::TZQuery& q, const QString& Caja, const QString& Numero);

// The cash payments of a sale (payment kinds whose modo is CONTADO); 0 when there are none.
money::Currency ImporteContadoVenta(db::TZConnection& Conexion, int Venta);

// The amount in words as the documents print it: capitals, " PESOS NN/100 M.N.".
QString NumLetra(money::Currency Importe);

// --- Procedures ---------------------------------------------------------------------------------

using ImpresionComun::TResultado;

// A document the printer refused (TResultado::SinSalida: switched off, not installed, the
// spooler failing), or whose template did not load or could not be prepared (a query of it
// failed), is told, caption "Error": "No se pudo imprimir el TICKET 25 de la caja 1; el
// documento quedó guardado y puede reimprimirse." Any other result shows nothing here (a
// missing template was told by the job), nor a refusal of the "PDF" printer, which tells its
// own. From any thread.
void AvisaSiNoSeImprimio(TResultado Resultado, const QString& Comprobante, const QString& Caja, const QString& Numero);

TResultado ImprimeTicketDirecto(const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard);
TResultado ImprimeCotizacionDirecto(const QString& Comprobante, const QString& Caja, const QString& Numero);
TResultado ImprimeDevolucionDirecto(const QString& Comprobante, const QString& Caja, const QString& Numero);
TResultado ImprimeApartadoDirecto(const QString& Caja, const QString& Numero);
// The quotation as a PDF file (opened once written), then one print on the ticket printer. A
// file that could not be written is told ("No se pudo guardar la cotización 5 de la caja 1 en
// el archivo ...", with the engine's reason) and nothing is printed; a print that fails after
// it, as AvisaSiNoSeImprimio tells.
TResultado ExportaCotizacionPDF(const QString& Comprobante, const QString& Caja, const QString& Numero,
                                const QString& FileName);
TResultado ImprimeNumerosSerie(int Venta);
// Any thread: off the main thread it uses a pooled connection (or the template's own
// database when there is no pool).
TResultado PrintRecargaTicket(const QString& TransId);

// --- Print threads --------------------------------------------------------------------------

class TPrintThread : public QThread {
  Q_OBJECT

public:
  // Copies the values; the caller starts the thread, which takes its pooled connection,
  // prints, and frees itself when it ends.
  TPrintThread(const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard);
  ~TPrintThread() override;

  template <class T>
  static T* Create(const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard) {
    return new T(Comprobante, Caja, Numero, CveCard);
  }

  // Print threads not yet freed.
  static int Vivos();
  // Runs the main thread's events until every print thread is freed or ms have passed; true
  // when none is left. For shutdown and tests; call it on the main thread.
  static bool EsperaHilos(int ms);
  // For the exit: EsperaHilos, and the threads still printing after ms (a printer that does
  // not answer) are left to end on their own. They no longer tell anything through the
  // dialog service, nor read the program's settings, once their printer answers: what they
  // would have told goes to the log. Logs how many were left; true when none was.
  static bool TerminaHilos(int ms);

  // Whether it holds a pooled connection: only while it reads its document.
  bool TieneConexion() const { return bool(Connections); }
  // The connection the thread's queries and template run on (null without one).
  db::TZConnection* Conexion() const;

  void CargaLetras();
  // The same text as rezUtils::cUtils::ConvNumero.
  QString ImporteEnLetra(bool bPesos, money::Currency Importe);

  // The result of the thread's print job (read after it ended, e.g. in a finished handler).
  TResultado Resultado() const { return FResultado; }

protected:
  void run() final;
  virtual void Execute() = 0;
  void CreaConsulta();
  // A job with the thread's engine options and connection; the connection goes back to the
  // pool once the document is prepared, before it is printed.
  ImpresionComun::TTrabajo Trabajo();
  void SueltaConexion();
  void Termina(ImpresionComun::TTrabajo& t);
  // NumLetra in this thread's own words, in capitals.
  std::function<QString(money::Currency)> LetraPropia();

  FixedConnPool::TConnectionRef Connections;
  QString FComprobante;
  QString FCaja;
  QString FNumero;
  int FCveCard = 0;
  QString FImpresoraTicket;   // the settings' ticket printer when the thread was created
  int FSalida = 0;            // TerminaHilos calls that had given up when it was created
  std::unique_ptr<db::TZQuery> qryConsulta;
  QString sUnidades[31];   // 1..29 (30 stays empty)
  QString sDecenas[10];    // 3..9
  QString sCentenas[10];   // 1..9
  TResultado FResultado = TResultado::NoEncontrado;

private:
  QString Letras(qint64 n);
};

class TTicketThread : public TPrintThread {
public:
  using TPrintThread::TPrintThread;
protected:
  void Execute() override;
};

class TNotaThread : public TPrintThread {
public:
  using TPrintThread::TPrintThread;
protected:
  void Execute() override;
};

class TCotizacionThread : public TPrintThread {
public:
  using TPrintThread::TPrintThread;
protected:
  void Execute() override;
};

class TDevolucionThread : public TPrintThread {
public:
  using TPrintThread::TPrintThread;
protected:
  void Execute() override;
};

class TApartadoThread : public TPrintThread {
public:
  using TPrintThread::TPrintThread;
protected:
  void Execute() override;
};

} // namespace Reportes
