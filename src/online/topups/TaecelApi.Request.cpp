#include "online/topups/TaecelApi.Request.h"

#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Json.h"
#include "online/topups/TaecelApi.Key.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZDbError.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Espera.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mensajes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace TaecelApi::Request {

namespace {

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

// Empty is register 1. A text that names no register stops the top-up before the service is
// asked: read as register 1 it would be counted in another register's cut.
int LeeCaja() { return rezConsts::CajaDeEstacion(1); }

QString MensajeDe(const std::exception& e) {
  if (auto* d = dynamic_cast<const db::EZDatabaseError*>(&e)) return d->Message();
  return QString::fromUtf8(e.what());
}

// The widths of the record's text columns: a value the service sends is cut to them.
constexpr int kLargoTransID = 50;
constexpr int kLargoCorto = 30;     // Status, Monto, Cargo, Abono, Timeout, Comision, SaldoFinal
constexpr int kLargoMedio = 50;     // Telefono, Folio, Via, Region, IP, Bolsa, Codigo
constexpr int kLargoCarrier = 100;
constexpr int kLargoNota = 255;

QString Corta(const QString& texto, int largo) { return texto.left(largo); }

// Any JSON value as the text the record keeps: strings as they are, numbers in their
// shortest form, anything else as its JSON text.
QString TextoDe(const QJsonValue& v) {
  if (v.isUndefined() || v.isNull()) return {};
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return QString::fromUtf8(QJsonDocument(v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
                               .toJson(QJsonDocument::Compact));
}

// A final status answer whose values do not all fit the message class (a value of another
// JSON type, a date not in its form): every value taken as text, the date when readable, so
// that the outcome is recorded all the same.
std::unique_ptr<StatusTXN::TStatusResponseTXNClass> LeeRespuestaTolerante(const QJsonObject& o, bool success) {
  auto r = std::make_unique<StatusTXN::TStatusResponseTXNClass>();
  r->success = success;
  r->message = TextoDe(Json::Valor(o, QStringLiteral("message")));
  const QJsonValue error = Json::Valor(o, QStringLiteral("error"));
  const double e = error.isDouble() ? error.toDouble() : TextoDe(error).trimmed().toDouble();
  r->error = std::abs(e) < 2147483647.0 ? int(e) : 0;
  const QJsonValue data = Json::Valor(o, QStringLiteral("data"));
  if (!data.isObject()) return r;
  const QJsonObject d = data.toObject();
  StatusTXN::TStatusDataClass& x = *r->data;
  auto lee = [&d](const char* clave) { return TextoDe(Json::Valor(d, QString::fromUtf8(clave))); };
  x.Abono = lee("Abono");
  x.Bolsa = lee("Bolsa");
  x.Cargo = lee("Cargo");
  x.Carrier = lee("Carrier");
  x.Comision = lee("Comision");
  x.Folio = lee("Folio");
  x.IP = lee("IP");
  x.Monto = lee("Monto");
  x.Nota = lee("Nota");
  x.Region = lee("Región");
  x.Status = lee("Status");
  x.Telefono = lee("Telefono");
  x.Timeout = lee("Timeout");
  x.TransID = lee("TransID");
  x.Via = lee("Via");
  x.SaldoFinal = TextoDe(d.value(QStringLiteral("Saldo Final")));
  if (x.SaldoFinal.isEmpty()) x.SaldoFinal = lee("SaldoFinal");
  try {
    x.Fecha = StatusTXN::FechaServicio(TextoDe(d.value(QStringLiteral("Fecha"))));
  } catch (const Json::ETaecelJson&) {
    x.Fecha = QDateTime();
  }
  return r;
}

// An accepted request (success true) whose other values do not all fit the message class:
// the transID and the texts taken as text, so that the acceptance is followed to its outcome.
std::unique_ptr<RequestTXN::TResponseTXNClass> LeeAceptacionTolerante(const QJsonObject& o) {
  auto r = std::make_unique<RequestTXN::TResponseTXNClass>();
  r->success = true;
  r->message = TextoDe(Json::Valor(o, QStringLiteral("message")));
  const QJsonValue error = Json::Valor(o, QStringLiteral("error"));
  const double e = error.isDouble() ? error.toDouble() : TextoDe(error).trimmed().toDouble();
  r->error = std::abs(e) < 2147483647.0 ? int(e) : 0;
  const QJsonValue data = Json::Valor(o, QStringLiteral("data"));
  if (data.isObject()) r->data->transID = TextoDe(Json::Valor(data.toObject(), QStringLiteral("transID")));
  return r;
}

// The TransID a status reply names (its "data" object's), trimmed; empty when it names none.
QString TransIDDeRespuesta(const QJsonObject& o) {
  const QJsonValue data = Json::Valor(o, QStringLiteral("data"));
  return data.isObject() ? TextoDe(Json::Valor(data.toObject(), QStringLiteral("TransID"))).trimmed() : QString();
}

const QString kEnviando = QString::fromLatin1(kStatusEnviando);
const QString kPendiente = QString::fromLatin1(kStatusPendiente);

} // namespace

int TTaecelRequestManager::kPausaMs = 1000;
std::function<void()> TTaecelRequestManager::TrasRevisarAbierta;

int CajaConfigurada() { return LeeCaja(); }

std::optional<TRecargaAbierta> RecargaAbierta(db::TZConnection& conexion, const QString& Referencia,
                                              const QString& Producto) {
  db::TSql sql(conexion, QStringLiteral("SELECT FIRST 1 Clave, TransID, Status, FechaLocal FROM TAECELRECARGAS "
                                        "WHERE Telefono = :tel AND Codigo = :c AND Status IN (:e, :p) ORDER BY Clave"));
  sql.p("tel", Corta(Referencia, kLargoMedio)).p("c", Corta(Producto, kLargoMedio)).p("e", kEnviando).p("p", kPendiente);
  db::TZQuery& q = sql.Abre();
  if (q.Eof()) return std::nullopt;
  TRecargaAbierta a;
  a.Clave = q.FieldByName(QStringLiteral("Clave")).AsInteger();
  a.TransID = q.FieldByName(QStringLiteral("TransID")).AsString().trimmed();
  a.Status = q.FieldByName(QStringLiteral("Status")).AsString().trimmed();
  a.FechaLocal = q.FieldByName(QStringLiteral("FechaLocal")).AsDateTime();
  a.Producto = Producto;
  a.Referencia = Referencia;
  return a;
}

QString TextoRecargaAbierta(const TRecargaAbierta& a) {
  const QString cual = a.TransID.isEmpty()
                           ? QStringLiteral("sin TransID, enviada el ") + a.FechaLocal.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                           : QStringLiteral("TransID ") + a.TransID;
  return QStringLiteral("La recarga %1 al %2 está pendiente de confirmar (%3). No la repita: verifíquela primero.")
      .arg(a.Producto, a.Referencia, cual);
}

void DescartaRecarga(db::TZConnection& conexion, int Clave) {
  db::TTransaccion tr(conexion);
  db::TSql(conexion, QStringLiteral("UPDATE TAECELRECARGAS SET Status = :d WHERE Clave = :c AND Status = :e"))
      .p("d", QString::fromLatin1(kStatusDescartada))
      .p("c", Clave)
      .p("e", kEnviando)
      .Ejecuta();
  tr.Commit();
}

QString TextoPendiente(const QString& TransId) {
  return QStringLiteral("La recarga quedó pendiente de confirmar (TransID ") + TransId +
         QStringLiteral("). No la repita.");
}

TTaecelRequestManager::TTaecelRequestManager()
    : ResponseTXN(std::make_unique<RequestTXN::TResponseTXNClass>()),
      StatusResponseTXN(std::make_unique<StatusTXN::TStatusResponseTXNClass>()),
      ResponseErrorClass(std::make_unique<RequestTXN::TResponseErrorClass>()) {}

TTaecelRequestManager::~TTaecelRequestManager() = default;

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
  RechazoCobrado = o.RechazoCobrado;
  RechazoAvisado = o.RechazoAvisado;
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

void TTaecelRequestManager::TextoExito() {
  Mensaje = BolsaId == 1 ? QStringLiteral("La recarga se ha realizado con éxito.")
                         : QStringLiteral("El pago del servicio se ha realizado con éxito.");
}

bool TTaecelRequestManager::sendRequestTXN(db::TZConnection& conexion) {
  FCaja = LeeCaja();
  if (!LeeCredenciales(conexion)) return false;
  Fecha = QDateTime::currentDateTime();
  // One open top-up per number and product: a second request could charge twice.
  if (const auto abierta = GuardaEnviando(conexion)) {
    Mensaje = TextoRecargaAbierta(*abierta);
    Avisos.append({Mensaje, QStringLiteral("Recargas"), ui::MB_OK | ui::MB_ICONWARNING});
    return false;
  }

  DM::TCampos campos{{QStringLiteral("key"), Key},
                     {QStringLiteral("nip"), Nip},
                     {QStringLiteral("producto"), Producto},
                     {QStringLiteral("referencia"), Referencia}};
  if (RequireMonto) campos.append({QStringLiteral("monto"), Monto});
  const DM::TRespuesta r = DM::Intercambia(kRutaRequest, campos, DM::kTimeoutRequestMs);
  // From here on, an answer that does not say plainly that the request was refused leaves
  // the row 'ENVIANDO': the service may have taken the request.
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
  const std::optional<bool> success = DM::LeeSuccess(objeto);
  if (!success) {
    Mensaje = QStringLiteral("Error desconocido, llamar a soporte!");
    Avisos.append({Mensaje, QString(), ui::MB_OK | ui::MB_ICONERROR});
    return false;
  }
  const QString texto = QString::fromUtf8(r.Cuerpo);
  if (*success) {
    try {
      try {
        ResponseTXN = RequestTXN::TResponseTXNClass::FromJsonString(texto);
      } catch (const Json::ETaecelJson& e) {
        // The service said it took the request: whatever else the reply holds, its transID
        // is asked about, never dropped (the top-up may be made).
        synlog::Log(synlog::sllError, QStringLiteral("RequestTXN: ") + QString::fromUtf8(e.what()) + QStringLiteral(": ") +
                                          Corta(texto, 1000));
        ResponseTXN = LeeAceptacionTolerante(objeto);
      }
      if (ResponseTXN->success && ResponseTXN->data->transID.trimmed().isEmpty())
        throw Json::ETaecelJson("Respuesta sin transID");
      if (ResponseTXN->success && ResponseTXN->data->transID.size() > kLargoTransID)
        throw Json::ETaecelJson("TransID más largo que su columna");
    } catch (const Json::ETaecelJson& e) {
      synlog::Log(synlog::sllError, QStringLiteral("RequestTXN: ") + QString::fromUtf8(e.what()) + QStringLiteral(": ") +
                                        Corta(texto, 1000));
      Mensaje = QStringLiteral("Error desconocido, llamar a soporte!");
      Avisos.append({Mensaje, QString(), ui::MB_OK | ui::MB_ICONERROR});
      return false;
    }
    if (!ResponseTXN->success) {
      Mensaje = ResponseTXN->message + QStringLiteral(" Código de Error: ") + QString::number(ResponseTXN->error) +
                QStringLiteral(".");
      ErrorCode = ResponseTXN->error;
      BorraEnviando(conexion);
      return false;
    }
    transID = ResponseTXN->data->transID;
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
  ErrorCode = ResponseErrorClass->error.trimmed().toInt();
  // A refused request leaves no record.
  BorraEnviando(conexion);
  return false;
}

std::optional<TRecargaAbierta> TTaecelRequestManager::GuardaEnviando(db::TZConnection& conexion) {
  const QString telefono = Corta(Referencia, kLargoMedio);
  const QString codigo = Corta(Producto, kLargoMedio);
  std::optional<TRecargaAbierta> abierta;
  db::TReintentos r;
  // Two registers that write the lock row of a new number and product at once: the second
  // finds it written and runs again.
  r.EsReintentable = [](const std::exception& e) {
    const auto* bd = dynamic_cast<const db::EZDatabaseError*>(&e);
    return bd && db::EsDuplicado(*bd) &&
           bd->Message().contains(QLatin1String("PK_TAECELENVIOS"), Qt::CaseInsensitive);
  };
  r.AlFallar = [&] {
    abierta.reset();
    ClaveRecarga = 0;
  };
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("RequestTXN: ") + QString::fromStdString(causa));
    throw db::EZDatabaseError(QStringLiteral("Otra caja está enviando una recarga al mismo número. Intente de nuevo."));
  };
  db::ConReintentos(conexion, r, [&] {
    // The lock of the number and product, held until this transaction ends: another register
    // that sends the same waits here, then finds this one's row.
    db::TSql(conexion, QStringLiteral("UPDATE OR INSERT INTO TAECELENVIOS (TELEFONO, CODIGO, FECHA) "
                                      "VALUES (:tel, :c, :f) MATCHING (TELEFONO, CODIGO)"))
        .p("tel", telefono)
        .p("c", codigo)
        .p("f", Fecha)
        .Ejecuta();
    abierta = RecargaAbierta(conexion, Referencia, Producto);
    if (TrasRevisarAbierta) TrasRevisarAbierta();
    if (abierta) return;
    db::TSql ins(conexion, QStringLiteral("INSERT INTO TAECELRECARGAS (FechaLocal, Usuario, BolsaId, Status, Codigo, "
                                          "Caja, Telefono, Monto) VALUES (:fl, :u, :b, :s, :c, :caja, :tel, :m) "
                                          "RETURNING Clave"));
    ins.p("fl", Fecha).p("u", Usuario).p("b", BolsaId).p("s", kEnviando);
    ins.p("c", codigo).p("caja", FCaja).p("tel", telefono);
    ins.p("m", Corta(Monto, kLargoCorto));
    ins.Ejecuta();
    ClaveRecarga = ins.q.FieldByName(QStringLiteral("Clave")).AsInteger();
  });
  return abierta;
}

void TTaecelRequestManager::BorraEnviando(db::TZConnection& conexion) {
  if (ClaveRecarga == 0) return;
  db::TTransaccion tr(conexion);
  db::TSql(conexion, QStringLiteral("DELETE FROM TAECELRECARGAS WHERE Clave = :c AND Status = :e"))
      .p("c", ClaveRecarga)
      .p("e", kEnviando)
      .Ejecuta();
  tr.Commit();
  ClaveRecarga = 0;
}

void TTaecelRequestManager::GuardaPendiente(db::TZConnection& conexion) {
  db::TTransaccion tr(conexion);
  db::TSql(conexion, QStringLiteral("UPDATE TAECELRECARGAS SET TransID = :t, Status = :s WHERE Clave = :c"))
      .p("t", transID)
      .p("s", kPendiente)
      .p("c", ClaveRecarga)
      .Ejecuta();
  tr.Commit();
  Pendiente = true;
}

bool TTaecelRequestManager::sendStatusTXN(db::TZConnection& conexion, int Intentos) {
  if (!Fecha.isValid()) Fecha = QDateTime::currentDateTime();
  if (Key.isEmpty() && !LeeCredenciales(conexion)) return false;
  const DM::TCampos campos{{QStringLiteral("key"), Key}, {QStringLiteral("nip"), Nip}, {QStringLiteral("transID"), transID}};
  DM::TRespuesta r;
  std::optional<bool> success;
  QJsonObject objeto;
  for (int intento = 1; intento <= Intentos; ++intento) {
    r = DM::Intercambia(kRutaStatus, campos, DM::kTimeoutStatusMs);
    success.reset();
    if (r.Objeto(objeto)) success = DM::LeeSuccess(objeto);
    if (success) {
      // A reply about another transaction says nothing of this one: recording it would store
      // that one's outcome (made or refused) as this one's.
      const QString otra = TransIDDeRespuesta(objeto);
      if (otra.isEmpty() || otra == transID.trimmed()) break;
      synlog::Log(synlog::sllWarning, QStringLiteral("StatusTXN %1: la respuesta es de la transacción %2; se pregunta de nuevo")
                                          .arg(transID, otra));
      success.reset();
    }
    // Every attempt without a final answer waits before the next one.
    if (intento < Intentos) QThread::msleep(kPausaMs);
  }
  if (!success) {
    if (r.Status != 200)
      Avisos.append({TextoServidor(r.Status), QStringLiteral("Error al procesar la petición"), ui::MB_OK});
    Mensaje = TextoPendiente(transID);
    return false;
  }
  try {
    StatusResponseTXN = StatusTXN::TStatusResponseTXNClass::LeeRespuesta(QString::fromUtf8(r.Cuerpo));
  } catch (const Json::ETaecelJson& e) {
    // A final answer is recorded whatever its other values hold: they are kept as text.
    synlog::Log(synlog::sllError, QStringLiteral("StatusTXN %1: %2: %3")
                                      .arg(transID, QString::fromUtf8(e.what()), Corta(QString::fromUtf8(r.Cuerpo), 1000)));
    StatusResponseTXN = LeeRespuestaTolerante(objeto, *success);
  }
  StatusResponseTXN->success = *success;
  SaveRecarga(conexion);
  Pendiente = RechazoCobrado;
  if (*success && StatusResponseTXN->success) return true;
  Mensaje = StatusResponseTXN->message;
  ErrorCode = StatusResponseTXN->error;
  return false;
}

bool TTaecelRequestManager::Verifica(db::TZConnection& conexion) {
  FCaja = LeeCaja();
  Avisos.clear();
  if (!LeeCredenciales(conexion)) return false;
  if (!sendStatusTXN(conexion)) return false;
  TextoExito();
  return true;
}

void TTaecelRequestManager::SaveRecarga(db::TZConnection& conexion) {
  const StatusTXN::TStatusDataClass& d = *StatusResponseTXN->data;
  // Another connection may hold the row (its payment being stored, another register's check):
  // the write waits for it and runs again over the row as committed, never dropping the answer.
  const int clave = ClaveRecarga;
  db::TReintentos r;
  r.AlFallar = [&] {
    ClaveRecarga = clave;
    RechazoCobrado = false;
  };
  db::ConReintentos(conexion, r, [&] {
    RechazoCobrado = false;
    if (ClaveRecarga != 0 && !StatusResponseTXN->success && !RechazoAvisado) {
      // The row's lock first, as a payment being stored takes it: one committed meanwhile is
      // seen here.
      db::TSql(conexion, QStringLiteral("SELECT Clave FROM TAECELRECARGAS WHERE Clave = :c WITH LOCK"))
          .p("c", ClaveRecarga)
          .Escalar();
      RechazoCobrado = db::TSql(conexion, QStringLiteral("SELECT COUNT(*) FROM TaecelPagos WHERE venta = :c"))
                           .p("c", ClaveRecarga)
                           .Escalar()
                           .toInt() > 0;
      // Nothing is written: the row stays pending until the cashier was told.
      if (RechazoCobrado) return;
    }
    if (ClaveRecarga == 0) {
      // A final answer for a transaction without its row (it was never recorded as pending).
      db::TSql ins(conexion, QStringLiteral("INSERT INTO TAECELRECARGAS (FechaLocal, Usuario, BolsaId, TransID, Codigo, "
                                            "Caja, Status) VALUES (:fl, :u, :b, :t, :c, :caja, :s) RETURNING Clave"));
      ins.p("fl", Fecha).p("u", Usuario).p("b", BolsaId).p("t", Corta(transID, kLargoTransID));
      ins.p("c", Corta(Producto, kLargoMedio)).p("caja", FCaja).p("s", kPendiente);
      ins.Ejecuta();
      ClaveRecarga = ins.q.FieldByName(QStringLiteral("Clave")).AsInteger();
    }
    // The row keeps the TransID it was asked for; a status text the service left empty (or
    // that would read as a state of this program) becomes the outcome's own word.
    QString estado = Corta(d.Status.trimmed(), kLargoCorto);
    if (estado.isEmpty() || estado.compare(kPendiente, Qt::CaseInsensitive) == 0 ||
        estado.compare(kEnviando, Qt::CaseInsensitive) == 0)
      estado = StatusResponseTXN->success ? QStringLiteral("Exitosa") : QStringLiteral("Fracasada");
    db::TSql upd(conexion,
                 QStringLiteral("UPDATE TAECELRECARGAS SET TransID = :TransID, Fecha = :Fecha, Carrier = :Carrier, "
                                "Telefono = COALESCE(:Telefono, Telefono), Folio = :Folio, Status = :Status, "
                                "Monto = COALESCE(:Monto, Monto), Cargo = :Cargo, "
                                "Abono = :Abono, Via = :Via, Region = :Region, Timeout = :Timeout, IP = :IP, "
                                "Bolsa = :Bolsa, Comision = :Comision, Nota = :Nota, SaldoFinal = :SaldoFinal "
                                "WHERE Clave = :Clave"));
    upd.p("TransID", Corta(transID, kLargoTransID));
    upd.p("Fecha", d.Fecha.isValid() ? QVariant(d.Fecha) : QVariant());
    // The number and amount the request named stay when the answer leaves them out.
    auto oNulo = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    upd.p("Carrier", Corta(d.Carrier, kLargoCarrier)).p("Telefono", oNulo(Corta(d.Telefono, kLargoMedio)));
    upd.p("Folio", Corta(d.Folio, kLargoMedio)).p("Status", estado);
    upd.p("Monto", oNulo(Corta(d.Monto, kLargoCorto))).p("Cargo", Corta(d.Cargo, kLargoCorto)).p("Abono", Corta(d.Abono, kLargoCorto));
    upd.p("Via", Corta(d.Via, kLargoMedio)).p("Region", Corta(d.Region, kLargoMedio));
    upd.p("Timeout", Corta(d.Timeout, kLargoCorto)).p("IP", Corta(d.IP, kLargoMedio)).p("Bolsa", Corta(d.Bolsa, kLargoMedio));
    upd.p("Comision", Corta(d.Comision, kLargoCorto)).p("Nota", Corta(d.Nota, kLargoNota));
    upd.p("SaldoFinal", Corta(d.SaldoFinal, kLargoCorto)).p("Clave", ClaveRecarga);
    upd.Ejecuta();
  });
}

// --- Thread -------------------------------------------------------------------------------

TRequestThread::TRequestThread(const QString& Producto, bool RequireMonto, TResultRequest* Results, int BolsaId,
                               int Usuario, const QString& Referencia, const QString& Monto)
    : FManager(std::make_unique<TTaecelRequestManager>()), FResults(Results) {
  ++gVivos;
  FManager->Producto = Producto;
  FManager->RequireMonto = RequireMonto;
  FManager->BolsaId = BolsaId;
  FManager->Usuario = Usuario;
  FManager->Referencia = Referencia;
  FManager->Monto = Monto;
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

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

void TRequestThread::run() {
  bool exito = false;
  QString FError;
  try {
    if (!rezConsts::PoolConexiones) throw std::runtime_error("No hay conexiones para la recarga");
    FixedConnPool::TConnectionRef ref = rezConsts::PoolConexiones->GetConnection();
    db::TZConnection& conexion = *ref->Connection();
    exito = FVerifica ? FManager->Verifica(conexion) : FManager->sendRequestTXN(conexion);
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
  if (FSalida) FSalida->Assign(*FManager);
}

// --- Reconciliation -----------------------------------------------------------------------

namespace {

// One reconciliation at a time: two would ask the service twice for one row and could
// tell one refusal twice. A call while one runs makes it go round once more, over the rows
// then pending, instead of starting another.
std::mutex gMutexConcilia;
bool gConciliaOtraVez = false;
// Set when the program closes: the running pass asks for no further row, tells nothing and
// starts no round again; what it left pending is asked at the next run.
std::atomic<bool> gConciliaDetenida{false};

class TConciliaThread : public QThread {
public:
  TConciliaThread() { connect(this, &QThread::finished, this, &QObject::deleteLater); }

protected:
  void run() override {
    for (;;) {
      Concilia();
      std::lock_guard<std::mutex> l(gMutexConcilia);
      if (!gConciliaOtraVez || gConciliaDetenida.load()) {
        --gConciliando;
        return;
      }
      gConciliaOtraVez = false;
    }
  }

private:
  void Concilia() {
    try {
      if (!rezConsts::PoolConexiones) return;
      FixedConnPool::TConnectionRef ref = rezConsts::PoolConexiones->GetConnection();
      db::TZConnection& conexion = *ref->Connection();
      struct TPendiente {
        int Clave, Usuario, BolsaId, Caja;
        QString TransID, Codigo;
        QDateTime FechaLocal;
      };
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
      if (conexion.InTransaction()) conexion.Commit();
      // The paid ones the service refused: their refusal waits for the cashier's box.
      QStringList rechazadas;
      std::vector<std::unique_ptr<TTaecelRequestManager>> porAvisar;
      for (const TPendiente& p : pendientes) {
        if (gConciliaDetenida.load()) return;
        auto m = std::make_unique<TTaecelRequestManager>();
        m->ClaveRecarga = p.Clave;
        m->transID = p.TransID;
        m->Usuario = p.Usuario;
        m->BolsaId = p.BolsaId;
        m->FCaja = p.Caja;
        m->Producto = p.Codigo;
        m->Fecha = p.FechaLocal;
        m->Pendiente = true;
        // Row by row: one that cannot be settled leaves the others to their answers.
        try {
          if (!m->sendStatusTXN(conexion, 1) && m->RechazoCobrado) {
            rechazadas << RecargaCobrada(conexion, p.Clave);
            porAvisar.push_back(std::move(m));
          }
        } catch (const std::exception& e) {
          if (conexion.InTransaction()) conexion.Rollback();
          synlog::Log(synlog::sllError,
                      QStringLiteral("ConciliaPendientes %1: %2").arg(p.TransID, MensajeDe(e)));
        }
      }
      // Not acknowledged (the program stops first): they stay pending for the next run.
      if (porAvisar.empty() || gConciliaDetenida.load() || !AvisaRechazadas(rechazadas)) return;
      for (const auto& m : porAvisar) {
        m->RechazoAvisado = true;
        try {
          m->SaveRecarga(conexion);
        } catch (const std::exception& e) {
          if (conexion.InTransaction()) conexion.Rollback();
          synlog::Log(synlog::sllError,
                      QStringLiteral("ConciliaPendientes %1: %2").arg(m->transID, MensajeDe(e)));
        }
      }
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, QStringLiteral("ConciliaPendientes: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      synlog::Log(synlog::sllError, QStringLiteral("ConciliaPendientes: error desconocido"));
    }
  }

private:
  // A top-up whose payment was stored (it was paid while pending): one line with its
  // TransID, number, amount, what was taken, box and local time; empty when nothing was paid.
  static QString RecargaCobrada(db::TZConnection& conexion, int Clave) {
    db::TSql sql(conexion, QStringLiteral("SELECT r.TransID, r.Telefono, r.Monto, r.Caja, r.FechaLocal, "
                                          "(SELECT SUM(p.importe) FROM TaecelPagos p WHERE p.venta = r.Clave) AS cobrado "
                                          "FROM TAECELRECARGAS r WHERE r.Clave = :c"));
    sql.p("c", Clave);
    db::TZQuery& q = sql.Abre();
    QString linea;
    if (!q.Eof() && !q.FieldByName(QStringLiteral("cobrado")).IsNull())
      linea = QStringLiteral("TransID %1, número %2, monto %3, cobrado %4, caja %5, %6")
                  .arg(q.FieldByName(QStringLiteral("TransID")).AsString().trimmed(),
                       q.FieldByName(QStringLiteral("Telefono")).AsString().trimmed(),
                       q.FieldByName(QStringLiteral("Monto")).AsString().trimmed(),
                       ui::FormatCurr(QStringLiteral("#,##0.00"), q.FieldByName(QStringLiteral("cobrado")).AsCurrency()),
                       QString::number(q.FieldByName(QStringLiteral("Caja")).AsInteger()),
                       q.FieldByName(QStringLiteral("FechaLocal")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    q.Close();
    if (conexion.InTransaction()) conexion.Commit();
    return linea;
  }

  // The cashier is told on the main thread; this thread waits for the box. True once it was
  // acknowledged; false when it never ran (the application went first). The customer's money
  // is still in the drawer and counted as a top-up's.
  static bool AvisaRechazadas(const QStringList& rechazadas) {
    const QString texto = QStringLiteral("El servicio rechazó recargas que ya se cobraron; devuelva al cliente lo cobrado:\r") +
                          rechazadas.join(QStringLiteral("\r"));
    synlog::Log(synlog::sllWarning, texto);
    if (!QCoreApplication::instance()) return false;
    return ui::MessageBox(texto, QStringLiteral("Recargas"), ui::MB_OK | ui::MB_ICONWARNING) == ui::IDOK;
  }
};

} // namespace

void ConciliaPendientes() {
  {
    std::lock_guard<std::mutex> l(gMutexConcilia);
    if (gConciliaDetenida.load()) return;
    if (gConciliando.load() > 0) {
      gConciliaOtraVez = true;
      return;
    }
    ++gConciliando;
  }
  (new TConciliaThread)->start();
}

bool DetieneConciliacion() {
  gConciliaDetenida = true;
  // At most the one status call under way is waited for, bounded by its own time limit.
  const bool terminada = EsperaConciliacion(DM::kTimeoutStatusMs + 5000);
  if (!terminada) {
    synlog::Log(synlog::sllError, QStringLiteral("ConciliaPendientes: sigue en curso al cerrar el programa"));
    return false;
  }
  // Ended: a program started again in this process (the tests' restarts) checks as usual.
  gConciliaDetenida = false;
  return true;
}

bool EsperaConciliacion(int ms) { return os::EsperaHasta([] { return gConciliando.load() == 0; }, ms); }

} // namespace TaecelApi::Request
