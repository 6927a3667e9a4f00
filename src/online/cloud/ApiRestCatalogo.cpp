/*
 * Carries the article window's catalogue requests to the cloud client and copies the replies into
 * the window's own plain structures. Every operation builds a fresh manager, gives it the cancel
 * flag and, where needed, the token, fills the param, and makes the call inside Protege. Configura
 * installs Servicio, whose CreaCliente then makes the clients.
 */
#include "online/cloud/ApiRestCatalogo.h"

#include "online/cloud/ApiRestArticulosSync.h"
#include "online/cloud/ApiRestClienteToken.h"
#include "online/cloud/ApiRestTransporte.h"

#include <QRegularExpression>

namespace ApiRest::Catalogo {

namespace {

// What the window is told when the service answered nothing at all.
const QString kSinRespuesta = QStringLiteral("El servicio no envió respuesta");

// A code or description from the catalogue as one line: each run of control characters
// (line breaks, tabs, escapes) becomes one space, so nothing of the kind reaches an article.
QString UnaLinea(const QString& texto) {
  // Static, so the pattern is built once. "A\r\n\tB" becomes "A B": the three characters form one
  // run. A run at either end also leaves its space, as nothing is trimmed.
  static const QRegularExpression kControl(QStringLiteral("[\\x{0}-\\x{1F}\\x{7F}-\\x{9F}]+"));
  QString r = texto;
  return r.replace(kControl, QStringLiteral(" "));
}

// Runs the call and turns transport and conversion failures into ENube, keeping their text. Other
// exceptions pass through unchanged, so a new error type needs its own catch here.
template <class F>
void Protege(F llamada) {
  try {
    llamada();
  } catch (const Transporte::ERed& e) {
    throw ArticulosNube::ENube(QString::fromStdString(e.what()));
  } catch (const EConversion& e) {
    throw ArticulosNube::ENube(QString::fromStdString(e.what()));
  }
}

} // namespace

ArticulosNube::TRespuestaToken TClienteApiRest::GenerateToken() {
  Cliente::Token::TManagerToken token;
  token.Cancela = Cancela;
  Protege([&] { token.GenerateToken(); });
  ArticulosNube::TRespuestaToken r;
  // Fetched after the call, because the reply replaces the object held before it. Within a reply,
  // response() is never null: a missing "response" key leaves status 0 and an empty result.
  if (auto* respuesta = token.ResponseGenerateToken()) {
    r.status = respuesta->response()->status();
    r.result = respuesta->response()->result();
  } else {
    r.result = kSinRespuesta;
  }
  return r;
}

ArticulosNube::TProductoNube TClienteApiRest::GetProduct(const QString& Token, const QString& Codigo) {
  ArticulosSync::TManagerArticuloSync sync;
  sync.Token() = Token;
  sync.Cancela = Cancela;
  sync.RequestGet()->param()->codigo() = Codigo;
  Protege([&] { sync.GetProduct(); });
  ArticulosNube::TProductoNube p;
  // Null only after an empty reply, since a failed call has already left through Protege. The
  // nested response() and result() exist in every reply object, so they need no check.
  auto* respuesta = sync.ResponseGet();
  if (!respuesta) {
    p.message = kSinRespuesta;
    return p;
  }
  auto* r = respuesta->response();
  p.status = r->status();
  p.codigo = UnaLinea(r->result()->codigo());
  p.desc_corta = UnaLinea(r->result()->desc_corta());
  p.desc_larga = UnaLinea(r->result()->desc_larga());
  p.message = r->result()->message();
  return p;
}

void TClienteApiRest::AddSugerencia(const QString& Token, const ArticulosNube::TSugerencia& s) {
  ArticulosSync::TManagerArticuloSync sync;
  sync.Token() = Token;
  sync.Cancela = Cancela;
  // The pointer stays valid through the call setup: sync owns the request, and param is created
  // with it.
  auto* p = sync.RequestAddSugerencia()->param();
  p->codigo() = s.codigo;
  p->descCortaAnterior() = s.descCortaAnterior;
  p->descCortaSugerida() = s.descCortaSugerida;
  p->descLargaAnterior() = s.descLargaAnterior;
  p->descLargaSugerida() = s.descLargaSugerida;
  p->usuario() = s.usuario;
  Protege([&] { sync.AddSugerencia(); });
}

void TClienteApiRest::AddPendiente(const QString& Token, const ArticulosNube::TPendiente& s) {
  ArticulosSync::TManagerArticuloSync sync;
  sync.Token() = Token;
  sync.Cancela = Cancela;
  auto* p = sync.RequestAddPendiente()->param();
  p->codigo() = s.codigo;
  p->descCorta() = s.descCorta;
  p->descLarga() = s.descLarga;
  p->usuario() = s.usuario;
  Protege([&] { sync.AddPendiente(); });
}

ArticulosNube::TServicio Servicio() {
  ArticulosNube::TServicio s;
  // Each call makes a new client owned by the caller, so clients share no state through this hook.
  s.CreaCliente = [] { return std::make_unique<TClienteApiRest>(); };
  return s;
}

void Configura() { ArticulosNube::ConfiguraServicio(Servicio()); }

} // namespace ApiRest::Catalogo
