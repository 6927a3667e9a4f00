/*
 * Turns message objects into JSON text and fills them from JSON through one mechanism: Campos
 * hands a visitor each field's name and typed pointer, and std::visit picks the treatment by type.
 * Both directions take their keys from ClaveJson, so they agree, and nested messages recurse.
 * ObjetoDeTexto parses a reply before LeeJson reads it.
 */
#include "online/cloud/ApiRestJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace ApiRest {

QString ClaveJson(const QString& campo) {
  // Only one F is dropped: "FFilename" gives "filename". A bare "F" leaves an empty text, hence
  // the check before the first letter is touched.
  QString clave = campo.startsWith(QLatin1Char('F')) ? campo.mid(1) : campo;
  if (!clave.isEmpty())
    clave[0] = clave[0].toLower();
  return clave;
}

namespace {

// One JSON value as text, escaped as the JSON writer does.
QString Valor(const QJsonValue& valor) {
  // The value is wrapped in an array because a QJsonDocument holds only an array or an object;
  // cutting the first and last character removes the brackets, so ["a"] yields "a" with its
  // quotes.
  const QString arreglo = QString::fromUtf8(QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact));
  return arreglo.mid(1, arreglo.size() - 2);
}

} // namespace

QString TMensaje::ToJsonString() const {
  QString texto;
  Escribe(texto);
  return texto;
}

void TMensaje::Escribe(QString& texto) const {
  // Put together by hand because a QJsonObject would sort the keys and lose the declared order.
  texto += QLatin1Char('{');
  bool primero = true;
  // Listing the fields does not change them.
  const_cast<TMensaje*>(this)->Campos([&](const char* campo, TCampo valor) {
    if (!primero)
      texto += QLatin1Char(',');
    primero = false;
    texto += Valor(ClaveJson(QString::fromLatin1(campo))) + QLatin1Char(':');
    std::visit(
        [&](auto* p) {
          using P = std::decay_t<decltype(*p)>;
          // Nested messages arrive as the base pointer TMensaje*, so this exact type test catches
          // them all. The pointer must not be null.
          if constexpr (std::is_same_v<P, TMensaje>)
            p->Escribe(texto);
          else if constexpr (std::is_same_v<P, QStringList>)
            texto += QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*p)).toJson(QJsonDocument::Compact));
          else
            texto += Valor(QJsonValue(*p));
        },
        valor);
  });
  texto += QLatin1Char('}');
}

// Fields visited before a refused value are already filled when this throws; FromJsonString
// discards that half-filled object.
void TMensaje::LeeJson(const QJsonObject& objeto) {
  Campos([&](const char* campo, TCampo valor) {
    const QString clave = ClaveJson(QString::fromLatin1(campo));
    if (!objeto.contains(clave))
      return;
    const QJsonValue v = objeto.value(clave);
    // null is the service's way of leaving a value out.
    if (v.isNull())
      return;
    // A value of another kind is no reply of this call: refused whole, never read as empty or 0.
    const auto exige = [&](bool es, const char* tipo) {
      if (!es)
        throw EConversion(
            QStringLiteral("La respuesta del servicio no es válida: \"%1\" no es %2").arg(clave, QString::fromUtf8(tipo)));
    };
    std::visit(
        [&](auto* p) {
          using P = std::decay_t<decltype(*p)>;
          if constexpr (std::is_same_v<P, TMensaje>) {
            exige(v.isObject(), "un objeto");
            p->LeeJson(v.toObject());
          } else if constexpr (std::is_same_v<P, QStringList>) {
            exige(v.isArray(), "una lista de textos");
            // Gathered aside first, so a bad element leaves the field's list as it was.
            QStringList textos;
            for (const QJsonValue& e : v.toArray()) {
              exige(e.isString(), "una lista de textos");
              textos.append(e.toString());
            }
            *p = textos;
          } else if constexpr (std::is_same_v<P, QString>) {
            exige(v.isString(), "un texto");
            *p = v.toString();
          } else if constexpr (std::is_same_v<P, qint32>) {
            const double d = v.toDouble();
            exige(v.isDouble() && d == std::trunc(d) && d >= std::numeric_limits<qint32>::min() &&
                      d <= std::numeric_limits<qint32>::max(),
                  "un número entero");
            *p = qint32(d);
          } else {
            exige(v.isDouble(), "un número");
            *p = v.toDouble();
          }
        },
        valor);
  });
}

std::optional<QJsonObject> ObjetoDeTexto(const QString& texto) {
  // Tested before parsing, since an empty text would otherwise be a parse error and throw.
  const QString limpio = texto.trimmed();
  if (limpio.isEmpty() || limpio == QLatin1String("null"))
    return std::nullopt;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    throw EConversion(QStringLiteral("La respuesta no es JSON: %1").arg(error.errorString()));
  if (doc.isNull())
    return std::nullopt;   // the text null
  if (!doc.isObject())
    throw EConversion(QStringLiteral("La respuesta no es un objeto JSON"));
  return doc.object();
}

} // namespace ApiRest
