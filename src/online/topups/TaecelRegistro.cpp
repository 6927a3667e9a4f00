/*
 * Opens an account at the top-up service and stores the result. RegistrarCliente deciphers the
 * partner's key and NIP, sends them with the customer's texts and parses a successful reply into
 * Response; setJson fills the same Response from a saved text. Both go through FromJsonString, so
 * an imported file and a live reply end in one structure, which ToJsonString turns back into text.
 * The database is touched only by GuardaRegistro, which the caller runs afterwards with the filled
 * reply.
 */
#include "online/topups/TaecelRegistro.h"

#include "core/dm.h"
#include "core/rezFunc.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Json.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"

#include <QJsonArray>
#include <QJsonDocument>

#if __has_include("online/TaecelSocio.local.h")
#include "online/TaecelSocio.local.h"   // defines TAECEL_SOCIO_KEY, TAECEL_SOCIO_NIP, TAECEL_SOCIO_LLAVE
#endif

namespace TaecelApi::RegistrarCliente {

const QString TTaecelRequestManager::kRuta = QStringLiteral("/app/api/RegistroCuenta");

// Hands out one shared, writable instance, made on the first call, so a value set through the
// reference holds for later calls of RegistrarCliente. Without the build's macros its three texts
// are empty, and RegistrarCliente then refuses before sending anything.
TCredencialesSocio& CredencialesSocio() {
#ifdef TAECEL_SOCIO_KEY
  static TCredencialesSocio c{QStringLiteral(TAECEL_SOCIO_KEY), QStringLiteral(TAECEL_SOCIO_NIP), QStringLiteral(TAECEL_SOCIO_LLAVE)};
#else
  static TCredencialesSocio c;
#endif
  return c;
}

namespace {

QJsonObject Objeto(const QByteArray& texto) {
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(texto, &e);
  // A text that parses but holds an array, such as [1], is refused here too; e then reports no
  // error, so the first half of the message carries the reason.
  if (!doc.isObject()) throw Json::ETaecelJson("la respuesta no es un objeto JSON: " + e.errorString().toStdString());
  return doc.object();
}

QString Par(const QString& clave, const QJsonValue& v) {
  // QJsonDocument writes whole arrays or objects, so the value is wrapped in an array and the two
  // brackets are cut off: 7 becomes [7], then 7, and a text keeps its quotes and escapes. clave
  // itself is not escaped, so it must be a plain name.
  const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QLatin1Char('"') + clave + QStringLiteral("\":") + QString::fromUtf8(a.mid(1, a.size() - 2));
}

// The error code as the service writes it (number or text).
QString Codigo(const QJsonObject& o) {
  QString t;
  Json::Lee(o, QStringLiteral("error"), t);
  return t;
}

} // namespace

TResponseRegisterClienteClass TResponseRegisterClienteClass::FromJsonString(const QByteArray& texto) {
  const QJsonObject o = Objeto(texto);
  TResponseRegisterClienteClass r;
  Json::Lee(o, QStringLiteral("error"), r.error);
  Json::Lee(o, QStringLiteral("message"), r.message);
  Json::Lee(o, QStringLiteral("success"), r.success);
  const QJsonObject d = Json::Objeto(o, QStringLiteral("data"));
  TResponseDataClass& x = r.data;
  // Each pair ties a reply key to the field it fills, through pointers into r.data. A new text
  // field needs its pair here and its Par in ToJsonString, or it is lost in one of the two
  // directions.
  const QList<QPair<const char*, QString*>> textos = {
      {"Email", &x.Email}, {"Nombre", &x.Nombre}, {"NombreCompleto", &x.NombreCompleto}, {"NumeroCuenta", &x.NumeroCuenta},
      {"Password", &x.Password}, {"ReferenciaPagos", &x.ReferenciaPagos}, {"ReportarCompraKEY", &x.ReportarCompraKEY},
      {"ReportarCompraURL", &x.ReportarCompraURL}, {"Status", &x.Status}, {"UID", &x.UID}, {"Usuario", &x.Usuario},
      {"cuentaID", &x.cuentaID}, {"dominio", &x.dominio}, {"via", &x.via}};
  for (const auto& [k, campo] : textos) Json::Lee(d, QString::fromLatin1(k), *campo);
  Json::Lee(d, QStringLiteral("envioEmail"), x.envioEmail);
  Json::Lee(d, QStringLiteral("perfilID"), x.perfilID);
  Json::Lee(d, QStringLiteral("usuarioID"), x.usuarioID);
  const QJsonObject ws = Json::Objeto(d, QStringLiteral("ws"));
  Json::Lee(ws, QStringLiteral("key"), x.ws.key);
  Json::Lee(ws, QStringLiteral("nip"), x.ws.nip);
  return r;
}

QString TResponseRegisterClienteClass::ToJsonString() const {
  const TResponseDataClass& x = data;
  // Joined by hand because QJsonObject sorts its keys and would lose this order; ws is nested as
  // an object of its own within data.
  const QStringList d = {
      Par("email", x.Email), Par("nombre", x.Nombre), Par("nombreCompleto", x.NombreCompleto),
      Par("numeroCuenta", x.NumeroCuenta), Par("password", x.Password), Par("referenciaPagos", x.ReferenciaPagos),
      Par("reportarCompraKEY", x.ReportarCompraKEY), Par("reportarCompraURL", x.ReportarCompraURL),
      Par("status", x.Status), Par("uID", x.UID), Par("usuario", x.Usuario), Par("cuentaID", x.cuentaID),
      Par("dominio", x.dominio), Par("envioEmail", x.envioEmail), Par("perfilID", x.perfilID),
      Par("usuarioID", x.usuarioID), Par("via", x.via),
      QStringLiteral("\"ws\":{") + Par("key", x.ws.key) + QLatin1Char(',') + Par("nip", x.ws.nip) + QLatin1Char('}')};
  return QStringLiteral("{\"data\":{") + d.join(QLatin1Char(',')) + QStringLiteral("},") + Par("error", error) +
         QLatin1Char(',') + Par("message", message) + QLatin1Char(',') + Par("success", success) + QLatin1Char('}');
}

void TTaecelRequestManager::setJson(const QString& texto) {
  if (texto == FJson) return;
  // FJson is set only after the parse has worked: when FromJsonString throws, Response and FJson
  // both keep their earlier state.
  Response = TResponseRegisterClienteClass::FromJsonString(texto.toUtf8());
  FJson = texto;
}

bool TTaecelRequestManager::RegistrarCliente() {
  const TCredencialesSocio& socio = CredencialesSocio();
  QString key, nip;
  try {
    // The hexadecimal digits become raw bytes, 64 digits giving 32; fromLatin1 turns each byte
    // into the one character with the same code, so no byte value is lost in the QString.
    const QString llave = QString::fromLatin1(rezFunc::HexATexto(socio.LlaveHex.trimmed().toLatin1()));
    if (!llave.isEmpty() && !socio.KeyCifrada.trimmed().isEmpty() && !socio.NipCifrado.trimmed().isEmpty()) {
      key = rezFunc::DescifraTexto(socio.KeyCifrada.trimmed(), llave).trimmed();
      nip = rezFunc::DescifraTexto(socio.NipCifrado.trimmed(), llave).trimmed();
    }
  } catch (const std::exception&) {
    // key may already be deciphered when the NIP fails; clearing it is enough, as the test below
    // needs both.
    key.clear();
  }
  if (key.isEmpty() || nip.isEmpty()) {
    Mensaje = QStringLiteral("El registro de cuentas no está disponible en esta instalación.");
    return false;
  }
  const DM::TRespuesta r = DM::Intercambia(kRuta,
                                           {{QStringLiteral("key"), key},
                                            {QStringLiteral("nip"), nip},
                                            {QStringLiteral("nombre"), Nombre},
                                            {QStringLiteral("apellidos"), Apellidos},
                                            {QStringLiteral("correo"), Correo},
                                            {QStringLiteral("telefono"), Telefono},
                                            {QStringLiteral("nomComercial"), NombreComercial},
                                            {QStringLiteral("forzarActivacion"), QStringLiteral("1")}},
                                           DM::kTimeoutRequestMs);
  if (r.Fallo()) Mensaje = r.ErrorClase + " error raised, with message : " + r.ErrorMensaje;
  if (r.Status != 200) {
    Mensaje = QStringLiteral("No se pudo establecer conexión con el servidor");
    return false;
  }
  // A reply that is no registration reply (a proxy's page, a body without "success") is
  // said as such: an empty box would leave the user guessing whether the account was made.
  QJsonObject o;
  const std::optional<bool> success = r.Objeto(o) ? DM::LeeSuccess(o) : std::nullopt;
  if (!success) {
    Mensaje = QStringLiteral("La respuesta del servicio no es válida; no se guardó ningún registro.");
    return false;
  }
  if (*success) {
    // The body is parsed again, now into the full structure, and true is returned only if its own
    // success field agrees.
    Response = TResponseRegisterClienteClass::FromJsonString(r.Cuerpo);
    if (Response.success) return true;
    Mensaje = Response.message + ". Código de Error: " + QString::number(Response.error) + ".";
    return false;
  }
  // On a refusal Response stays as it was and only the user's text is built: message "Correo
  // inválido" with error 12 gives "Correo inválido. Código de Error: 12."
  QString mensaje;
  bool exito = false;
  Json::Lee(o, QStringLiteral("message"), mensaje);
  Json::Lee(o, QStringLiteral("success"), exito);
  Mensaje = exito ? QStringLiteral("Error Desconocido.") : mensaje + ". Código de Error: " + Codigo(o) + ".";
  return false;
}

void GuardaRegistro(const TResponseRegisterClienteClass& r, const QStringList& cliente) {
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  const TResponseDataClass& x = r.data;
  // Both tables are emptied and refilled under this one transaction, and Commit is the last step:
  // an exception in any statement skips it, so the old rows are not given up for half a new set.
  db::TTransaccion t(conn);
  db::TSql(conn, QStringLiteral("DELETE FROM TAECELDATOSREGISTRO")).Ejecuta();
  db::TSql ins(conn, QStringLiteral(
                         "INSERT INTO TAECELDATOSREGISTRO (CUENTAID, USUARIOID, PERFILID, STATUS, REFERENCIAPAGOS, "
                         "REPORTARCOMPRAKEY, REPORTARCOMPRAURL, DOMINIO, VIA, NUMEROCUENTA, USUARIO, NOMBRE, TKEY, TNIP, "
                         "NOMBRECOMPLETO, UID, TPASSWORD, EMAIL, ENVIOEMAIL) VALUES(:CUENTAID, :USUARIOID, :PERFILID, "
                         ":STATUS, :REFERENCIAPAGOS, :REPORTARCOMPRAKEY, :REPORTARCOMPRAURL, :DOMINIO, :VIA, "
                         ":NUMEROCUENTA, :USUARIO, :NOMBRE, :TKEY, :TNIP, :NOMBRECOMPLETO, :UID, :TPASSWORD, :EMAIL, "
                         ":ENVIOEMAIL)"));
  // The account is already made at the service: every text of its reply (or of the imported
  // file) is cut to its column, so that the key and NIP are stored; those two go whole.
  auto cabe = [](const QString& t, int largo) { return t.left(largo); };
  // Each limit must stay within the width of its column: a cuentaID of 60 characters is stored as
  // its first 50, a shorter one unchanged.
  ins.p("CUENTAID", cabe(x.cuentaID, 50)).p("USUARIOID", x.usuarioID).p("PERFILID", x.perfilID);
  ins.p("STATUS", cabe(x.Status, 50)).p("REFERENCIAPAGOS", cabe(x.ReferenciaPagos, 100));
  ins.p("REPORTARCOMPRAKEY", cabe(x.ReportarCompraKEY, 255)).p("REPORTARCOMPRAURL", cabe(x.ReportarCompraURL, 255));
  ins.p("DOMINIO", cabe(x.dominio, 100)).p("VIA", cabe(x.via, 50)).p("NUMEROCUENTA", cabe(x.NumeroCuenta, 50));
  ins.p("USUARIO", cabe(x.Usuario, 100)).p("NOMBRE", cabe(x.Nombre, 100)).p("TKEY", x.ws.key).p("TNIP", x.ws.nip);
  ins.p("NOMBRECOMPLETO", cabe(x.NombreCompleto, 255)).p("UID", cabe(x.UID, 100));
  ins.p("TPASSWORD", cabe(x.Password, 100)).p("EMAIL", cabe(x.Email, 100)).p("ENVIOEMAIL", x.envioEmail);
  ins.Ejecuta();
  db::TSql(conn, QStringLiteral("DELETE FROM TAECELDATOSCLIENTE")).Ejecuta();
  db::TSql cli(conn, QStringLiteral("INSERT INTO TAECELDATOSCLIENTE (NOMBRE, APELLIDOS, TELEFONO, EMAIL, NOMBRECOMERCIO) "
                                    "VALUES(:NOMBRE, :APELLIDOS, :TELEFONO, :EMAIL, :NOMBRECOMERCIO)"));
  // value() gives an empty text for an index past the end, so a short list does not fail here; the
  // list's order decides which column gets which text.
  cli.p("NOMBRE", cliente.value(0)).p("APELLIDOS", cliente.value(1)).p("TELEFONO", cliente.value(2));
  cli.p("EMAIL", cliente.value(3)).p("NOMBRECOMERCIO", cliente.value(4));
  cli.Ejecuta();
  t.Commit();
}

} // namespace TaecelApi::RegistrarCliente
