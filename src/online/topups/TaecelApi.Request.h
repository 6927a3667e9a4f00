#pragma once
// One top-up or bill payment: the request step (RequestTXN) gives a transaction id; the
// status step (StatusTXN) asks for its outcome. Both run on TRequestThread with a pooled
// connection and a client of their own; the outcome reaches the caller's TResultRequest at
// the end of the thread, and the caller shows the notices and prints on the main thread.
//
// A top-up the service accepted is never lost: before RequestTXN goes out the worker commits
// a TAECELRECARGAS row with Status 'ENVIANDO' (number, product, amount, user, box); a plain
// refusal deletes it, a transID turns it 'PENDIENTE' (one row per TransID), and the final
// status answer updates it, whatever else that answer holds (its texts cut to their
// columns); a refusal of a row already paid waits until the cashier was told. An answer
// that says neither leaves the row 'ENVIANDO': the service may have taken the request.
// Without a final answer the row stays pending, the outcome says so (Pendiente), and the
// same transID is asked again later (Verificar, or ConciliaPendientes), never a new
// RequestTXN: while a row of the same number and product is 'ENVIANDO' or 'PENDIENTE' a new
// request is refused with a text that names it. That check and the
// 'ENVIANDO' row are one transaction under the lock of the number and product (their
// TAECELENVIOS row), so that two registers never send the same top-up at once.
#include "online/topups/TaecelApi.RequestTXN.h"
#include "online/topups/TaecelApi.StatusTXN.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class TZConnection;
}

namespace TaecelApi::Request {

inline constexpr int kIntentosStatus = 15;
inline constexpr auto kStatusPendiente = "PENDIENTE";
inline constexpr auto kStatusEnviando = "ENVIANDO";
// An 'ENVIANDO' row the cashier declared not made (the service never confirmed it).
inline constexpr auto kStatusDescartada = "DESCARTADA";

// A box the worker wants shown on the main thread, in order. An empty caption is the
// application's error box (its title, the error icon).
struct TAviso {
  QString Texto;
  QString Caption;
  unsigned Flags = 0;   // ui::MB_* (buttons and icon)
};

struct TResultRequest {
  QString Mensaje;
  bool Success = false;
  int ErrorCode = 0;
  int ClaveRecarga = 0;
  QString TransId;
  QDateTime Fecha;
  money::Currency Comision;
  QString Folio;
  // Accepted by the service, outcome still unknown: the row is pending.
  bool Pendiente = false;
};

// A top-up of the number and product whose outcome is not known yet ('ENVIANDO' or
// 'PENDIENTE'): a new request for them could charge twice.
struct TRecargaAbierta {
  int Clave = 0;
  QString TransID, Status, Producto, Referencia;
  QDateTime FechaLocal;
};

class TTaecelRequestManager {
public:
  TTaecelRequestManager();
  ~TTaecelRequestManager();
  TTaecelRequestManager(const TTaecelRequestManager&) = delete;
  TTaecelRequestManager& operator=(const TTaecelRequestManager&) = delete;

  QString Producto;
  QString Referencia;
  int Usuario = 0;
  int BolsaId = 0;
  QString Monto;
  bool RequireMonto = false;
  std::unique_ptr<RequestTXN::TResponseTXNClass> ResponseTXN;
  std::unique_ptr<StatusTXN::TStatusResponseTXNClass> StatusResponseTXN;
  std::unique_ptr<RequestTXN::TResponseErrorClass> ResponseErrorClass;
  QString Key, Nip;
  QString transID;
  QDateTime Fecha;
  int FCaja = 1;
  QString Mensaje;
  int ErrorCode = 0;
  int ClaveRecarga = 0;
  bool Pendiente = false;
  // The final answer refused a top-up whose payment is stored: the refusal is not written
  // (the row stays pending) until the cashier has been told to give the money back.
  bool RechazoCobrado = false;
  // The cashier was told of that refusal: SaveRecarga writes it.
  bool RechazoAvisado = false;
  QList<TAviso> Avisos;
  // The message of an error that escaped the steps (shown in the application's error box).
  QString ErrorEscapado;

  // Copies the sale's inputs, the three replies and where the transaction stands (transID,
  // ClaveRecarga, Fecha, Pendiente, the texts and notices), so that a copy can verify the
  // same transaction.
  void Assign(const TTaecelRequestManager& origen);

  // The request step, which runs the status step itself; true when the service completed it.
  bool sendRequestTXN(db::TZConnection& conexion);
  // The status step for transID: up to Intentos attempts, kPausaMs apart while no final
  // answer comes; a final answer updates the pending row (a refusal of a paid one only once
  // told: RechazoCobrado).
  bool sendStatusTXN(db::TZConnection& conexion, int Intentos = kIntentosStatus);
  // Asks again for a pending transaction (transID and ClaveRecarga set).
  bool Verifica(db::TZConnection& conexion);
  // Writes the final answer into the transaction's row (ClaveRecarga); a row another
  // connection holds is waited for and written as committed. A refusal of a row whose
  // payment is stored, under the row's lock, writes nothing unless RechazoAvisado: it sets
  // RechazoCobrado instead.
  void SaveRecarga(db::TZConnection& conexion);

  // The pause between status attempts; tests shorten it.
  static int kPausaMs;
  // Runs on the request's thread right after it looked for an open top-up of its number and
  // product, while it holds their lock (tests start another register there).
  static std::function<void()> TrasRevisarAbierta;

private:
  bool LeeCredenciales(db::TZConnection& conexion);
  // In one transaction, under the lock of the number and product (TAECELENVIOS): the open
  // top-up of them, when there is one; else this request's 'ENVIANDO' row is written
  // (ClaveRecarga) and nothing comes back.
  std::optional<TRecargaAbierta> GuardaEnviando(db::TZConnection& conexion);
  void BorraEnviando(db::TZConnection& conexion);
  void GuardaPendiente(db::TZConnection& conexion);
  void TextoExito();
};

// The cash box of the top-up record and of its commission: config.ini [Config] Caja, 1 when
// missing or not a box number (no cash cut counts box 0).
int CajaConfigurada();

// The text of a transaction left pending.
QString TextoPendiente(const QString& TransId);

std::optional<TRecargaAbierta> RecargaAbierta(db::TZConnection& conexion, const QString& Referencia,
                                              const QString& Producto);
// "La recarga <producto> al <número> está pendiente de confirmar (TransID ...). ..."
QString TextoRecargaAbierta(const TRecargaAbierta& Abierta);
// Marks an 'ENVIANDO' row 'DESCARTADA' (the cashier found it was not made).
void DescartaRecarga(db::TZConnection& conexion, int Clave);

class TRequestThread : public QThread {
  Q_OBJECT
public:
  TRequestThread(const QString& Producto, bool RequireMonto, TResultRequest* Results, int BolsaId, int Usuario,
                 const QString& Referencia, const QString& Monto);
  // Verifies the pending transaction of Pendiente (its transID) instead of a new request.
  TRequestThread(const TTaecelRequestManager& Pendiente, TResultRequest* Results);
  ~TRequestThread() override;

  TTaecelRequestManager& TaecelRequestManager() { return *FManager; }
  const QString& ErrorEscapado() const { return FManager->ErrorEscapado; }
  // Where the thread copies its manager at the very end of its work (before finished), for
  // a caller that reads the outcome after the thread is gone.
  void SetSalida(TTaecelRequestManager* Salida) { FSalida = Salida; }
  // Threads of this class alive now.
  static int Vivos();

protected:
  void run() override;

private:
  std::unique_ptr<TTaecelRequestManager> FManager;
  TResultRequest* FResults;
  bool FVerifica = false;
  TTaecelRequestManager* FSalida = nullptr;
};

// Asks the service once more for every pending row, on a worker thread with its own
// connection and client; a final answer updates the row. Top-ups paid while pending that the
// service refused are then shown to the cashier in one box on the main thread (TransID,
// number, amount, what was taken), so that the money goes back; nothing else is shown. Their
// refusal is written only once the box was acknowledged: a program that stops before leaves
// them pending, and the next run asks and tells again.
void ConciliaPendientes();
// Waits (processing events) until no reconciliation runs; false on time-out.
bool EsperaConciliacion(int ms);
// The program closes: a running reconciliation stops after its current status call, tells
// nothing (the rows stay pending for the next run) and none starts again. Waits for it, at
// most one status call's time limit and a margin; false when it still runs.
bool DetieneConciliacion();

} // namespace TaecelApi::Request
