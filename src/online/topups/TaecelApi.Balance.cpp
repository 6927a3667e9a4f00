/*
 * Asks the top-up service for the store's balances and keeps the latest reply that could be read.
 * getBalance loads the credentials, posts them through DM::Intercambia, parses the body into a
 * TBalanceClass and then replaces FBalance in one assignment. The two getters look at that copy
 * alone, so they give empty text until a getBalance has read a reply with entries.
 */
#include "online/topups/TaecelApi.Balance.h"

#include "core/dm.h"
#include "online/topups/TaecelApi.Json.h"
#include "online/topups/TaecelApi.Key.h"
#include "platform/ui/Mensajes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace TaecelApi::Balance {

const QString TTaecelBalanceManager::kRuta = QStringLiteral("/app/api/getBalance");

TBalanceClass TBalanceClass::FromJsonString(const QByteArray& texto) {
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(texto, &e);
  // Malformed text gives a document that is no object, so this one test covers both a failed parse
  // and valid JSON whose root is a list.
  if (!doc.isObject())
    throw Json::ETaecelJson("La respuesta de saldos no es un objeto JSON: " + e.errorString().toStdString());
  const QJsonObject o = doc.object();
  TBalanceClass b;
  Json::Lee(o, QStringLiteral("error"), b.error);
  Json::Lee(o, QStringLiteral("message"), b.message);
  Json::Lee(o, QStringLiteral("success"), b.success);
  const QJsonValue datos = Json::Valor(o, QStringLiteral("data"));
  // With "data" absent or null the list stays empty, so a reply without balances still delivers
  // its error and message.
  if (!datos.isUndefined() && !datos.isNull()) {
    if (!datos.isArray()) throw Json::ETaecelJson("\"data\" de saldos no es una lista");
    for (const QJsonValue& v : datos.toArray()) {
      if (!v.isObject()) throw Json::ETaecelJson("un saldo no es un objeto");
      TDataClass d;
      Json::Lee(v.toObject(), QStringLiteral("Bolsa"), d.Bolsa);
      Json::Lee(v.toObject(), QStringLiteral("ID"), d.ID);
      Json::Lee(v.toObject(), QStringLiteral("Saldo"), d.Saldo);
      // The order of arrival matters: the getters pick entries by position, not by Bolsa or ID.
      b.data << d;
    }
  }
  return b;
}

QString TBalanceClass::ToJsonString() const {
  QJsonArray lista;
  // The keys differ in case from the ones read above, but Json::Valor ignores case, so
  // FromJsonString can read this text back.
  for (const TDataClass& d : data)
    lista.append(QJsonObject{{QStringLiteral("bolsa"), d.Bolsa}, {QStringLiteral("iD"), d.ID}, {QStringLiteral("saldo"), d.Saldo}});
  QJsonObject o{{QStringLiteral("data"), lista}, {QStringLiteral("error"), error},
                {QStringLiteral("message"), message}, {QStringLiteral("success"), success}};
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool TTaecelBalanceManager::getBalance() {
  const Key::TTaecelKeys llaves(dm::dmDatos->sqlBase);
  // Without stored credentials nothing is sent and no box appears; the caller just gets false.
  if (!llaves.Success()) return false;
  const DM::TRespuesta r = DM::Intercambia(
      kRuta, {{QStringLiteral("key"), llaves.Key()}, {QStringLiteral("nip"), llaves.Nip()}}, FTimeoutMs);
  if (r.Fallo())
    ui::MessageBox(r.ErrorClase + " Error al procesar la petición : " + r.ErrorMensaje,
                   QStringLiteral("Error al procesar la petición"), ui::MB_OK);
  if (r.Status != 200) {
    ui::MessageBox(QStringLiteral("Error al procesar la petición getBalance."), QStringLiteral("Obtener Saldos"), ui::MB_OK);
    return false;
  }
  // Parsed into a local first, so a throw half way leaves FBalance untouched.
  TBalanceClass leido;
  try {
    leido = TBalanceClass::FromJsonString(r.Cuerpo);
  } catch (const Json::ETaecelJson& e) {
    // A reply that is not a balance list keeps the balances shown and says why.
    ui::MessageBox(QStringLiteral("Respuesta no válida del servicio de saldos: ") + QString::fromStdString(e.what()),
                   QStringLiteral("Obtener Saldos"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  // A reply with success false replaces the balances too, so the getters may change even when the
  // result is false.
  FBalance = leido;
  if (FBalance.success) return true;
  ui::MessageBox(FBalance.message + " Codigo de error = " + QString::number(FBalance.error),
                 QStringLiteral("Obtener Saldos"), ui::MB_OK);
  return false;
}

// With a one-entry reply this gives its Saldo and getSaldoServicios gives empty text.
QString TTaecelBalanceManager::getSaldoRecargas() const { return FBalance.data.size() > 0 ? FBalance.data[0].Saldo : QString(); }
QString TTaecelBalanceManager::getSaldoServicios() const { return FBalance.data.size() > 1 ? FBalance.data[1].Saldo : QString(); }

} // namespace TaecelApi::Balance
