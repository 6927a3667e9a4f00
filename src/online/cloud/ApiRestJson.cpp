#include "online/cloud/ApiRestJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ApiRest {

QString ClaveJson(const QString& campo) {
  QString clave = campo.startsWith(QLatin1Char('F')) ? campo.mid(1) : campo;
  if (!clave.isEmpty())
    clave[0] = clave[0].toLower();
  return clave;
}

namespace {

// One JSON value as text, escaped as the JSON writer does.
QString Valor(const QJsonValue& valor) {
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

void TMensaje::LeeJson(const QJsonObject& objeto) {
  Campos([&](const char* campo, TCampo valor) {
    const QString clave = ClaveJson(QString::fromLatin1(campo));
    if (!objeto.contains(clave))
      return;
    const QJsonValue v = objeto.value(clave);
    std::visit(
        [&](auto* p) {
          using P = std::decay_t<decltype(*p)>;
          if constexpr (std::is_same_v<P, TMensaje>)
            p->LeeJson(v.toObject());
          else if constexpr (std::is_same_v<P, QStringList>) {
            p->clear();
            for (const QJsonValue& e : v.toArray())
              p->append(e.toString());
          } else if constexpr (std::is_same_v<P, QString>)
            *p = v.toString();
          else if constexpr (std::is_same_v<P, qint32>)
            *p = v.toInt();
          else
            *p = v.toDouble();
        },
        valor);
  });
}

std::optional<QJsonObject> ObjetoDeTexto(const QString& texto) {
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
