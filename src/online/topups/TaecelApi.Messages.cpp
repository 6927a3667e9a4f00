// The message classes of the request and status steps.
#include "online/topups/TaecelApi.Json.h"
#include "online/topups/TaecelApi.RequestTXN.h"
#include "online/topups/TaecelApi.StatusTXN.h"

#include <QJsonDocument>
#include <QLocale>

namespace TaecelApi {

namespace {

// Common entry of the FromJsonString functions below: text that does not parse, or whose root is
// not an object, throws here, so they start from a real object.
QJsonObject ObjetoDe(const QString& texto) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw Json::ETaecelJson("El texto no es un objeto JSON");
  return doc.object();
}

QString Texto(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

} // namespace

namespace RequestTXN {

QString TResponseDataClass::ToJsonString() const { return Texto(QJsonObject{{QStringLiteral("transID"), transID}}); }

// A missing transID leaves the field's default and a value that is neither text nor number throws;
// the unique_ptr then frees the half-read object.
std::unique_ptr<TResponseDataClass> TResponseDataClass::FromJsonString(const QString& texto) {
  auto r = std::make_unique<TResponseDataClass>();
  Json::Lee(ObjetoDe(texto), QStringLiteral("transID"), r->transID);
  return r;
}

// The contents of data are assigned, not the pointer, so the two objects keep separate parts. Both
// data pointers must be set.
void TResponseTXNClass::Assign(const TResponseTXNClass& origen) {
  data->Assign(*origen.data);
  error = origen.error;
  message = origen.message;
  success = origen.success;
}

QString TResponseTXNClass::ToJsonString() const {
  return Texto(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("transID"), data->transID}}},
                           {QStringLiteral("error"), error},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("success"), success}});
}

std::unique_ptr<TResponseTXNClass> TResponseTXNClass::FromJsonString(const QString& texto) {
  const QJsonObject o = ObjetoDe(texto);
  auto r = std::make_unique<TResponseTXNClass>();
  // Objeto turns an absent or null "data" into an empty object, so a refusal without a transaction
  // still gives its error and message, and transID keeps its default. A "data" that is a list or a
  // text throws.
  Json::Lee(Json::Objeto(o, QStringLiteral("data")), QStringLiteral("transID"), r->data->transID);
  Json::Lee(o, QStringLiteral("error"), r->error);
  Json::Lee(o, QStringLiteral("message"), r->message);
  Json::Lee(o, QStringLiteral("success"), r->success);
  return r;
}

QString TResponseErrorClass::ToJsonString() const {
  return Texto(QJsonObject{{QStringLiteral("error"), error},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("success"), success}});
}

// Looks at three keys and ignores "data" whatever its type, so it can read a reply whose "data"
// TResponseTXNClass would reject.
std::unique_ptr<TResponseErrorClass> TResponseErrorClass::FromJsonString(const QString& texto) {
  const QJsonObject o = ObjetoDe(texto);
  auto r = std::make_unique<TResponseErrorClass>();
  Json::Lee(o, QStringLiteral("error"), r->error);
  Json::Lee(o, QStringLiteral("message"), r->message);
  Json::Lee(o, QStringLiteral("success"), r->success);
  return r;
}

} // namespace RequestTXN

namespace StatusTXN {

// Fecha is written in UTC, or as empty text when invalid. The balance goes out as "saldoFinal",
// without the space that LeeRespuesta expects in the service's own key.
QJsonObject TStatusDataClass::ToJson() const {
  return QJsonObject{{QStringLiteral("abono"), Abono},       {QStringLiteral("bolsa"), Bolsa},
                     {QStringLiteral("cargo"), Cargo},       {QStringLiteral("carrier"), Carrier},
                     {QStringLiteral("comision"), Comision}, {QStringLiteral("fecha"), Json::IsoUtc(Fecha)},
                     {QStringLiteral("folio"), Folio},       {QStringLiteral("iP"), IP},
                     {QStringLiteral("monto"), Monto},       {QStringLiteral("nota"), Nota},
                     {QStringLiteral("región"), Region},     {QStringLiteral("saldoFinal"), SaldoFinal},
                     {QStringLiteral("status"), Status},     {QStringLiteral("telefono"), Telefono},
                     {QStringLiteral("timeout"), Timeout},   {QStringLiteral("transID"), TransID},
                     {QStringLiteral("via"), Via}};
}

QString TStatusDataClass::ToJsonString() const { return Texto(ToJson()); }

// Fecha is not read here: the service sends it in a layout of its own, which LeeRespuesta passes
// to FechaServicio. An object filled by this method alone keeps the Fecha it had.
void TStatusDataClass::Lee(const QJsonObject& o) {
  Json::Lee(o, QStringLiteral("Abono"), Abono);
  Json::Lee(o, QStringLiteral("Bolsa"), Bolsa);
  Json::Lee(o, QStringLiteral("Cargo"), Cargo);
  Json::Lee(o, QStringLiteral("Carrier"), Carrier);
  Json::Lee(o, QStringLiteral("Comision"), Comision);
  Json::Lee(o, QStringLiteral("Folio"), Folio);
  Json::Lee(o, QStringLiteral("IP"), IP);
  Json::Lee(o, QStringLiteral("Monto"), Monto);
  Json::Lee(o, QStringLiteral("Nota"), Nota);
  Json::Lee(o, QStringLiteral("Región"), Region);
  Json::Lee(o, QStringLiteral("SaldoFinal"), SaldoFinal);
  Json::Lee(o, QStringLiteral("Status"), Status);
  Json::Lee(o, QStringLiteral("Telefono"), Telefono);
  Json::Lee(o, QStringLiteral("Timeout"), Timeout);
  Json::Lee(o, QStringLiteral("TransID"), TransID);
  Json::Lee(o, QStringLiteral("Via"), Via);
}

// As in the request class, the contents of data are assigned and the pointers stay apart.
void TStatusResponseTXNClass::Assign(const TStatusResponseTXNClass& origen) {
  data->Assign(*origen.data);
  error = origen.error;
  message = origen.message;
  success = origen.success;
}

QString TStatusResponseTXNClass::ToJsonString() const {
  return Texto(QJsonObject{{QStringLiteral("data"), data->ToJson()},
                           {QStringLiteral("error"), error},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("success"), success}});
}

std::unique_ptr<TStatusResponseTXNClass> TStatusResponseTXNClass::FromJsonString(const QString& texto) {
  const QJsonObject o = ObjetoDe(texto);
  auto r = std::make_unique<TStatusResponseTXNClass>();
  // With "data" absent or null, Lee receives an empty object and each field keeps its default.
  r->data->Lee(Json::Objeto(o, QStringLiteral("data")));
  Json::Lee(o, QStringLiteral("error"), r->error);
  Json::Lee(o, QStringLiteral("message"), r->message);
  Json::Lee(o, QStringLiteral("success"), r->success);
  return r;
}

// Reads the service's reply in two passes: FromJsonString takes the common fields, then the
// balance and the date are read under the names and layout the service uses for them.
std::unique_ptr<TStatusResponseTXNClass> TStatusResponseTXNClass::LeeRespuesta(const QString& texto) {
  auto r = FromJsonString(texto);
  // From here on keys must match in exact spelling, unlike in Json::Lee. When "data" is null or
  // absent the required keys are not asked for, so a reply without a transaction still passes.
  const QJsonValue data = ObjetoDe(texto).value(QStringLiteral("data"));
  if (data.isObject()) {
    const QJsonObject d = data.toObject();
    // These tests look at presence only. A null "Saldo Final" passes and leaves SaldoFinal as it
    // was, while a null "Fecha" becomes empty text, which FechaServicio refuses.
    if (!d.contains(QStringLiteral("Saldo Final"))) throw Json::ETaecelJson("Falta \"Saldo Final\" en la respuesta");
    if (!d.contains(QStringLiteral("Fecha"))) throw Json::ETaecelJson("Falta \"Fecha\" en la respuesta");
    const QJsonValue saldo = d.value(QStringLiteral("Saldo Final"));
    if (saldo.isString()) r->data->SaldoFinal = saldo.toString();
    else if (saldo.isDouble()) r->data->SaldoFinal = QString::number(saldo.toDouble(), 'f', QLocale::FloatingPointShortest);
    else if (!saldo.isNull()) throw Json::ETaecelJson("Valor de tipo incorrecto en \"Saldo Final\"");
    r->data->Fecha = FechaServicio(d.value(QStringLiteral("Fecha")).toString());
  }
  return r;
}

// Cuts the date by fixed positions counted from 1: year at 1, month at 6, day at 9, hour at 12,
// minute at 15, second at 18. So "2024-03-05 14:07:09" gives 2024, 3, 5, 14, 7, 9. The separators
// are not looked at, and neither is anything after position 19.
QDateTime FechaServicio(const QString& texto) {
  auto pieza = [&texto](int desde, int largo) {
    bool ok = false;
    const int n = texto.mid(desde - 1, largo).toInt(&ok, 10);
    // mid shortens its result at the end of the text without complaint, so the length is tested
    // too: in "2024-03-05 14:07:9" the last piece "9" is a number, but the text has 18 characters
    // where 19 are needed.
    if (!ok || texto.size() < desde - 1 + largo)
      throw Json::ETaecelJson(("Fecha no válida: " + texto).toStdString());
    return n;
  };
  const QDate dia(pieza(1, 4), pieza(6, 2), pieza(9, 2));
  const QTime hora(pieza(12, 2), pieza(15, 2), pieza(18, 2), 0);
  // Catches pieces that are numbers but make no real date or time, such as February 30 or hour 25.
  if (!dia.isValid() || !hora.isValid()) throw Json::ETaecelJson(("Fecha no válida: " + texto).toStdString());
  // The result is in this machine's local time; Json::IsoUtc converts it when it is written.
  return QDateTime(dia, hora, Qt::LocalTime);
}

} // namespace StatusTXN

} // namespace TaecelApi
