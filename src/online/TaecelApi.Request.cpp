/*
 * Sends a top-up or service payment and follows it until the service gives a final answer, keeping
 * its row in TAECELRECARGAS in step. An accepted request yields a transID, which is committed as a
 * pending row before its status is asked; the final answer then updates that row. TRequestThread
 * runs this on a pooled connection, either in full or as a status check of an earlier transaction,
 * and copies the outcome into the caller's record. ConciliaPendientes asks again in the background
 * about rows still marked pending. Notices for the user are collected in Avisos, and no window is
 * opened here.
 */
#include "online/TaecelApi.Request.h"

#include "core/FixedConnPool.h"
#include "core/rezConsts.h"
#include "online/TaecelApi.DM.h"
#include "online/TaecelApi.Json.h"
#include "online/TaecelApi.Key.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZDbError.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Mensajes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <typeinfo>

namespace TaecelApi::Request {

namespace {

// Counts TRequestThread objects from construction to destruction, so a thread whose run has ended
// still counts until its deferred delete is carried out.
std::atomic<int> gVivos{0};
std::atomic<int> gConciliando{0};

const QString kRutaRequest = QStringLiteral("/app/api/RequestTXN");
const QString kRutaStatus = QStringLiteral("/app/api/StatusTXN");

QString TextoError(const QString& clase, const QString& mensaje) {
  return clase + QStringLiteral(" error raised, with message : ") + mensaje;
}

QString TextoServidor(int status) {
  return QStringLiteral("Error al contactar al servidor.") + QStringLiteral(" Código de Error: ") +
         QString::number(status);
}

// Falls back to register 1 when the entry is missing, not a number, or below 1: " 3 " gives 3,
// while "0" and "abc" give 1.
int LeeCaja() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  bool ok = false;
  const int caja =
      ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()).trimmed().toInt(&ok);
  return ok && caja > 0 ? caja : 1;
}

// Names the two known classes explicitly because typeid gives a compiler-dependent name, which is
// used just for the rest.
QString ClaseDe(const std::exception& e) {
  if (dynamic_cast<const Json::ETaecelJson*>(&e)) return QStringLiteral("ETaecelJson");
  if (dynamic_cast<const db::EZDatabaseError*>(&e)) return QStringLiteral("EZDatabaseError");
  return QString::fromLatin1(typeid(e).name());
}

QString MensajeDe(const std::exception& e) {
  if (auto* d = dynamic_cast<const db::EZDatabaseError*>(&e)) return d->Message();
  return QString::fromUtf8(e.what());
}

} // namespace

// Milliseconds between two status attempts, shared by all managers.
int TTaecelRequestManager::kPausaMs = 1000;

int CajaConfigurada() { return LeeCaja(); }

QString TextoPendiente(const QString& TransId) {
  return QStringLiteral("La recarga quedó pendiente de confirmar (TransID ") + TransId +
         QStringLiteral("). No la repita.");
}

TTaecelRequestManager::TTaecelRequestManager()
    : ResponseTXN(std::make_unique<RequestTXN::TResponseTXNClass>()),
      StatusResponseTXN(std::make_unique<StatusTXN::TStatusResponseTXNClass>()),
      ResponseErrorClass(std::make_unique<RequestTXN::TResponseErrorClass>()) {}

TTaecelRequestManager::~TTaecelRequestManager() = default;

// Key and Nip are not copied, so the copy has to read the credentials again before it can talk to
// the service. The three reply objects are assigned by content: each manager keeps its own
// instances.
void TTaecelRequestManager::Assign(const TTaecelRequestManager& o) {
  Usuario = o.Usuario;
  BolsaId = o.BolsaId;
  Producto = o.Producto;
  Referencia = o.Referencia;
  Monto = o.Monto;
  RequireMonto = o.RequireMonto;
  ResponseTXN->Assign(*o.ResponseTXN);
  StatusResponseTXN->Assign(*o.StatusResponseTXN);
  ResponseErrorClass->Assign(*o.ResponseErrorClass);
  transID = o.transID;
  ClaveRecarga = o.ClaveRecarga;
  Fecha = o.Fecha;
  FCaja = o.FCaja;
  Pendiente = o.Pendiente;
  Mensaje = o.Mensaje;
  ErrorCode = o.ErrorCode;
  Avisos = o.Avisos;
  ErrorEscapado = o.ErrorEscapado;
}

bool TTaecelRequestManager::LeeCredenciales(db::TZConnection& conexion) {
  Key::TTaecelKeys llaves(conexion);
  Key = llaves.Key();
  Nip = llaves.Nip();
  return llaves.Success();
}

// BolsaId 1 is worded as a top-up; any other value is worded as a service payment.
void TTaecelRequestManager::TextoExito() {
  Mensaje = BolsaId == 1 ? QStringLiteral("La recarga se ha realizado con éxito.")
                         : QStringLiteral("El pago del servicio se ha realizado con éxito.");
}

// True means the service confirmed the transaction as successful. False covers both a refusal and
// an unknown outcome, so callers must look at Pendiente before treating it as not done. Database
// errors are not caught here; they reach TRequestThread::run.
bool TTaecelRequestManager::sendRequestTXN(db::TZConnection& conexion) {
  FCaja = LeeCaja();
  if (!LeeCredenciales(conexion)) return false;

  DM::TCampos campos{{QStringLiteral("key"), Key},
                     {QStringLiteral("nip"), Nip},
                     {QStringLiteral("producto"), Producto},
                     {QStringLiteral("referencia"), Referencia}};
  // The amount is sent just for products that require it, though GuardaPendiente records Monto in
  // either case.
  if (RequireMonto) campos.append({QStringLiteral("monto"), Monto});
  const DM::TRespuesta r = DM::Intercambia(kRutaRequest, campos, DM::kTimeoutRequestMs);
  // There is no return here: a transport failure has Status 0, so control goes on into the next
  // branch, which replaces Mensaje and adds a second notice.
  if (r.Fallo()) {
    Mensaje = TextoError(r.ErrorClase, r.ErrorMensaje);
    Avisos.append({Mensaje, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR});
  }
  if (r.Status != 200) {
    Mensaje = TextoServidor(r.Status);
    // Without a reply the service may still have taken the request.
    if (r.Status == 0)
      Mensaje += QStringLiteral(" Verifique en Recargas y Servicios en Linea antes de repetirla.");
    Avisos.append({Mensaje, QStringLiteral("Error al procesar la petición."), ui::MB_OK | ui::MB_ICONERROR});
    return false;
  }
  QJsonObject objeto;
  if (!r.Objeto(objeto)) {
    Mensaje = QStringLiteral("Error desconocido, llamar a soporte!");
    Avisos.append({Mensaje, QString(), ui::MB_OK | ui::MB_ICONERROR});
    return false;
  }
  // The verdict is read before the full parse because it chooses the class: a success reply and an
  // error reply have different layouts.
  const std::optional<bool> success = DM::LeeSuccess(objeto);
  if (!success) {
    Mensaje = QStringLiteral("Error desconocido, llamar a soporte!");
    Avisos.append({Mensaje, QString(), ui::MB_OK | ui::MB_ICONERROR});
    return false;
  }
  const QString texto = QString::fromUtf8(r.Cuerpo);
  if (*success) {
    try {
      ResponseTXN = RequestTXN::TResponseTXNClass::FromJsonString(texto);
      // Without a transID the transaction could be neither recorded nor asked about, so a blank
      // one is handled like an unreadable reply by the catch below.
      if (ResponseTXN->success && ResponseTXN->data->transID.trimmed().isEmpty())
        throw Json::ETaecelJson("Respuesta sin transID");
    } catch (const Json::ETaecelJson&) {
      Mensaje = QStringLiteral("Error desconocido, llamar a soporte!");
      Avisos.append({Mensaje, QString(), ui::MB_OK | ui::MB_ICONERROR});
      return false;
    }
    // The parsed object has its own success flag, which may disagree with the verdict read from
    // the raw JSON; a transaction is recorded when both say yes.
    if (!ResponseTXN->success) {
      Mensaje = ResponseTXN->message + QStringLiteral(" Código de Error: ") + QString::number(ResponseTXN->error) +
                QStringLiteral(".");
      ErrorCode = ResponseTXN->error;
      return false;
    }
    transID = ResponseTXN->data->transID;
    Fecha = QDateTime::currentDateTime();
    // The order matters: the row is committed before the status is asked, so if the program stops
    // during that wait, the transID is on disk and ConciliaPendientes can find it.
    GuardaPendiente(conexion);
    if (!sendStatusTXN(conexion)) return false;
    TextoExito();
    return true;
  }
  try {
    ResponseErrorClass = RequestTXN::TResponseErrorClass::FromJsonString(texto);
  } catch (const Json::ETaecelJson&) {
    Mensaje = QStringLiteral("Error desconocido, llamar a soporte!");
    Avisos.append({Mensaje, QString(), ui::MB_OK | ui::MB_ICONERROR});
    return false;
  }
  Mensaje = ResponseErrorClass->message + QStringLiteral(" Código de Error: ") + ResponseErrorClass->error +
            QStringLiteral(".");
  // In this layout the error code is text: " 12 " becomes 12, and anything that is not a number
  // becomes 0.
  ErrorCode = ResponseErrorClass->error.trimmed().toInt();
  return false;
}

// Can be repeated for the same transID: an existing row is reused through its Clave instead of a
// second one being inserted. Pendiente turns true after the commit, so it never announces a row
// that was not stored.
void TTaecelRequestManager::GuardaPendiente(db::TZConnection& conexion) {
  db::TTransaccion tr(conexion);
  const QVariant existe =
      db::TSql(conexion, QStringLiteral("SELECT Clave FROM TAECELRECARGAS WHERE TransID = :t")).p("t", transID).Escalar();
  if (existe.isValid()) {
    ClaveRecarga = existe.toInt();
  } else {
    db::TSql ins(conexion, QStringLiteral("INSERT INTO TAECELRECARGAS (FechaLocal, Usuario, BolsaId, TransID, Status, "
                                          "Codigo, Caja, Telefono, Monto) VALUES (:fl, :u, :b, :t, :s, :c, :caja, "
                                          ":tel, :m) RETURNING Clave"));
    ins.p("fl", Fecha).p("u", Usuario).p("b", BolsaId).p("t", transID).p("s", QString::fromLatin1(kStatusPendiente));
    ins.p("c", Producto).p("caja", FCaja).p("tel", Referencia).p("m", Monto);
    ins.Ejecuta();
    ClaveRecarga = ins.q.FieldByName(QStringLiteral("Clave")).AsInteger();
  }
  tr.Commit();
  Pendiente = true;
}

// Asks up to Intentos times and stops at the first reply with a readable verdict, whether true or
// false. With 3 attempts and kPausaMs at 1000, the pauses add at most 2 seconds to the exchanges
// themselves, since none follows the last attempt. Running out of attempts leaves the row pending
// and returns false.
bool TTaecelRequestManager::sendStatusTXN(db::TZConnection& conexion, int Intentos) {
  if (!Fecha.isValid()) Fecha = QDateTime::currentDateTime();
  // Key is empty when ConciliaPendientes calls with a fresh manager; sendRequestTXN and Verifica
  // have already loaded it.
  if (Key.isEmpty() && !LeeCredenciales(conexion)) return false;
  const DM::TCampos campos{{QStringLiteral("key"), Key}, {QStringLiteral("nip"), Nip}, {QStringLiteral("transID"), transID}};
  DM::TRespuesta r;
  std::optional<bool> success;
  QJsonObject objeto;
  for (int intento = 1; intento <= Intentos; ++intento) {
    r = DM::Intercambia(kRutaStatus, campos, DM::kTimeoutStatusMs);
    success.reset();
    if (r.Objeto(objeto)) success = DM::LeeSuccess(objeto);
    if (success) break;
    // Every attempt without a final answer waits before the next one.
    if (intento < Intentos) QThread::msleep(kPausaMs);
  }
  if (!success) {
    // A 200 whose body gave no verdict adds no notice; the user then learns of it through the
    // pending text in Mensaje.
    if (r.Status != 200)
      Avisos.append({TextoServidor(r.Status), QStringLiteral("Error al procesar la petición"), ui::MB_OK});
    Mensaje = TextoPendiente(transID);
    return false;
  }
  try {
    StatusResponseTXN = StatusTXN::TStatusResponseTXNClass::LeeRespuesta(QString::fromUtf8(r.Cuerpo));
  } catch (const std::exception& e) {
    // A final answer this program cannot read: the row stays pending for a later check.
    Avisos.append({TextoError(ClaseDe(e), MensajeDe(e)), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR});
    Mensaje = TextoPendiente(transID);
    return false;
  }
  // Saving comes before clearing Pendiente: if the database raises, the flag stays as it was and a
  // transaction marked pending is still reported so.
  SaveRecarga(conexion);
  Pendiente = false;
  // A refusal is final too: its row has been saved and is no longer flagged as pending, and the
  // service's message and code explain it.
  if (*success && StatusResponseTXN->success) return true;
  Mensaje = StatusResponseTXN->message;
  ErrorCode = StatusResponseTXN->error;
  return false;
}

// Asks again about a transaction that already has a transID, without sending the request anew, so
// checking cannot charge twice. Credentials are read afresh because Assign does not bring them.
bool TTaecelRequestManager::Verifica(db::TZConnection& conexion) {
  FCaja = LeeCaja();
  Avisos.clear();
  if (!LeeCredenciales(conexion)) return false;
  if (!sendStatusTXN(conexion)) return false;
  TextoExito();
  return true;
}

// Stores a final status answer. The insert, when needed, and the update share one transaction, so
// a failure between them leaves no half-filled row behind.
void TTaecelRequestManager::SaveRecarga(db::TZConnection& conexion) {
  const StatusTXN::TStatusDataClass& d = *StatusResponseTXN->data;
  db::TTransaccion tr(conexion);
  // Zero means that no row is known. The minimal row inserted here supplies the Clave that the
  // update below needs.
  if (ClaveRecarga == 0) {
    // A final answer for a transaction without its row (it was never recorded as pending).
    db::TSql ins(conexion, QStringLiteral("INSERT INTO TAECELRECARGAS (FechaLocal, Usuario, BolsaId, TransID, Codigo, "
                                          "Caja, Status) VALUES (:fl, :u, :b, :t, :c, :caja, :s) RETURNING Clave"));
    ins.p("fl", Fecha).p("u", Usuario).p("b", BolsaId).p("t", transID).p("c", Producto).p("caja", FCaja);
    ins.p("s", QString::fromLatin1(kStatusPendiente));
    ins.Ejecuta();
    ClaveRecarga = ins.q.FieldByName(QStringLiteral("Clave")).AsInteger();
  }
  db::TSql upd(conexion,
               QStringLiteral("UPDATE TAECELRECARGAS SET TransID = :TransID, Fecha = :Fecha, Carrier = :Carrier, "
                              "Telefono = :Telefono, Folio = :Folio, Status = :Status, Monto = :Monto, Cargo = :Cargo, "
                              "Abono = :Abono, Via = :Via, Region = :Region, Timeout = :Timeout, IP = :IP, "
                              "Bolsa = :Bolsa, Comision = :Comision, Nota = :Nota, SaldoFinal = :SaldoFinal "
                              "WHERE Clave = :Clave"));
  // The reply may omit its TransID; keeping the one asked about stops the update from blanking the
  // row's identifier.
  upd.p("TransID", d.TransID.isEmpty() ? transID : d.TransID);
  // An invalid date is stored as NULL; FechaLocal keeps the local time in either case.
  upd.p("Fecha", d.Fecha.isValid() ? QVariant(d.Fecha) : QVariant());
  upd.p("Carrier", d.Carrier).p("Telefono", d.Telefono).p("Folio", d.Folio).p("Status", d.Status);
  upd.p("Monto", d.Monto).p("Cargo", d.Cargo).p("Abono", d.Abono).p("Via", d.Via).p("Region", d.Region);
  upd.p("Timeout", d.Timeout).p("IP", d.IP).p("Bolsa", d.Bolsa).p("Comision", d.Comision).p("Nota", d.Nota);
  upd.p("SaldoFinal", d.SaldoFinal).p("Clave", ClaveRecarga);
  upd.Ejecuta();
  tr.Commit();
}

// --- Thread -------------------------------------------------------------------------------

TRequestThread::TRequestThread(const QString& Producto, bool RequireMonto, TResultRequest* Results, int BolsaId,
                               int Usuario, const QString& Referencia, const QString& Monto)
    : FManager(std::make_unique<TTaecelRequestManager>()), FResults(Results) {
  // The thread deletes itself through deleteLater once finished, so the caller must not delete it,
  // and Results has to stay alive until then.
  ++gVivos;
  FManager->Producto = Producto;
  FManager->RequireMonto = RequireMonto;
  FManager->BolsaId = BolsaId;
  FManager->Usuario = Usuario;
  FManager->Referencia = Referencia;
  FManager->Monto = Monto;
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

// Works on a copy of the pending manager, so the original may change or go away meanwhile. Old
// notices and the old escaped error are cleared so that they are not shown again as results of
// this check.
TRequestThread::TRequestThread(const TTaecelRequestManager& Pendiente, TResultRequest* Results)
    : FManager(std::make_unique<TTaecelRequestManager>()), FResults(Results), FVerifica(true) {
  ++gVivos;
  FManager->Assign(Pendiente);
  FManager->Avisos.clear();
  FManager->ErrorEscapado.clear();
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TRequestThread::~TRequestThread() { --gVivos; }

int TRequestThread::Vivos() { return gVivos.load(); }

// Exceptions must not leave run, as one that escaped a thread would end the program. They end up
// in the log and in ErrorEscapado, and the results are filled in even then, so a transID already
// obtained still reaches the caller.
void TRequestThread::run() {
  bool exito = false;
  QString FError;
  try {
    if (!rezConsts::PoolConexiones) throw std::runtime_error("No hay conexiones para la recarga");
    FixedConnPool::TConnectionRef ref = rezConsts::PoolConexiones->GetConnection();
    db::TZConnection& conexion = *ref->Connection();
    exito = FVerifica ? FManager->Verifica(conexion) : FManager->sendRequestTXN(conexion);
    // Closes a transaction left open before the connection is released. GuardaPendiente and
    // SaveRecarga commit their own work, so nothing they stored is undone.
    if (conexion.InTransaction()) conexion.Rollback();
  } catch (const FixedConnPool::EConnPoolException& e) {
    FError = e.Message();
  } catch (const std::exception& e) {
    FError = MensajeDe(e);
  }
  if (!FError.isEmpty()) synlog::Log(synlog::sllError, QStringLiteral("TRequestThread: ") + FError);
  FManager->ErrorEscapado = FError;
  // The caller reads the record only once the thread has finished.
  FResults->Success = exito;
  FResults->Mensaje = FManager->Mensaje;
  FResults->ErrorCode = FManager->ErrorCode;
  FResults->ClaveRecarga = FManager->ClaveRecarga;
  FResults->TransId = FManager->transID;
  FResults->Fecha = FManager->Fecha;
  FResults->Pendiente = FManager->Pendiente && !exito;
  // FSalida is optional; when set, it receives the whole manager, including the notices and the
  // parsed replies.
  if (FSalida) FSalida->Assign(*FManager);
}

// --- Reconciliation -----------------------------------------------------------------------

namespace {

// Asks once for each pending row. The exchanges run one after another on a single pooled
// connection; without a pool the thread ends at once.
class TConciliaThread : public QThread {
public:
  TConciliaThread() {
    ++gConciliando;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
  }
  ~TConciliaThread() override { --gConciliando; }

protected:
  void run() override {
    try {
      if (!rezConsts::PoolConexiones) return;
      FixedConnPool::TConnectionRef ref = rezConsts::PoolConexiones->GetConnection();
      db::TZConnection& conexion = *ref->Connection();
      struct TPendiente {
        int Clave, Usuario, BolsaId, Caja;
        QString TransID, Codigo;
        QDateTime FechaLocal;
      };
      // The rows are read into memory first so that the query is closed before the exchanges begin
      // and before SaveRecarga updates the same table.
      QList<TPendiente> pendientes;
      {
        db::TSql sql(conexion, QStringLiteral("SELECT Clave, TransID, Usuario, BolsaId, Caja, Codigo, FechaLocal "
                                              "FROM TAECELRECARGAS WHERE Status = :s ORDER BY Clave"));
        sql.p("s", QString::fromLatin1(kStatusPendiente));
        for (db::TZQuery& q = sql.Abre(); !q.Eof(); q.Next())
          pendientes.append({q.FieldByName(QStringLiteral("Clave")).AsInteger(),
                             q.FieldByName(QStringLiteral("Usuario")).AsInteger(),
                             q.FieldByName(QStringLiteral("BolsaId")).AsInteger(),
                             q.FieldByName(QStringLiteral("Caja")).AsInteger(),
                             q.FieldByName(QStringLiteral("TransID")).AsString(),
                             q.FieldByName(QStringLiteral("Codigo")).AsString(),
                             q.FieldByName(QStringLiteral("FechaLocal")).AsDateTime()});
      }
      // Ends the reading transaction here, as otherwise it would stay open through all the network
      // waits below.
      if (conexion.InTransaction()) conexion.Commit();
      for (const TPendiente& p : pendientes) {
        // A new manager for each row keeps one transaction's reply, error and notices from mixing
        // with the next.
        TTaecelRequestManager m;
        // With the key set, SaveRecarga updates this row instead of inserting another.
        m.ClaveRecarga = p.Clave;
        m.transID = p.TransID;
        m.Usuario = p.Usuario;
        m.BolsaId = p.BolsaId;
        m.FCaja = p.Caja;
        m.Producto = p.Codigo;
        m.Fecha = p.FechaLocal;
        // One attempt, hence no pause between tries. The return value is not needed: a final
        // answer has been saved by then, and a row without one stays pending for a later run. An
        // exception, by contrast, ends the whole pass.
        m.sendStatusTXN(conexion, 1);
      }
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, QStringLiteral("ConciliaPendientes: ") + QString::fromUtf8(e.what()));
    }
  }
};

} // namespace

// Returns at once. The thread object is freed by a deferred delete, which needs events to be
// processed in the calling thread.
void ConciliaPendientes() { (new TConciliaThread)->start(); }

// Waits until no reconciliation thread object is left, or answers false once ms have passed; with
// ms at 0 it makes one pass.
bool EsperaConciliacion(int ms) {
  QElapsedTimer reloj;
  reloj.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // gConciliando falls in the destructor, which runs through deleteLater. processEvents alone
    // may leave deferred deletes waiting, so they are delivered explicitly; otherwise the count
    // might not reach zero here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (gConciliando.load() == 0) return true;
    if (reloj.elapsed() >= ms) return false;
    QThread::msleep(5);
  }
}

} // namespace TaecelApi::Request
