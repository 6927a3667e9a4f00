/*
 * Reads typed fields out of a JSON object. Each Lee finds its key through Valor, leaves the field
 * alone when the value is absent or null, and otherwise converts it or throws through Tipo, so the
 * caller's defaults must be in place beforehand.
 */
#include "online/topups/TaecelApi.Json.h"

#include <QLocale>

#include <cmath>

namespace TaecelApi::Json {

namespace {
[[noreturn]] void Tipo(const QString& clave) {
  throw ETaecelJson(("Valor de tipo incorrecto en \"" + clave + "\"").toStdString());
}
} // namespace

QJsonValue Valor(const QJsonObject& o, const QString& clave) {
  const auto exacto = o.constFind(clave);
  // The exact spelling wins over a match that differs only in case.
  if (exacto != o.constEnd()) return *exacto;
  for (auto it = o.begin(); it != o.end(); ++it)
    if (it.key().compare(clave, Qt::CaseInsensitive) == 0) return it.value();
  return QJsonValue(QJsonValue::Undefined);
}

void Lee(const QJsonObject& o, const QString& clave, QString& campo) {
  const QJsonValue v = Valor(o, clave);
  if (v.isUndefined() || v.isNull()) return;
  // Numbers become plain decimals with the fewest digits that read back the same: 1250.50 gives
  // "1250.5", without an exponent.
  if (v.isString()) campo = v.toString();
  else if (v.isDouble()) campo = QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
  else Tipo(clave);
}

void Lee(const QJsonObject& o, const QString& clave, int& campo) {
  const QJsonValue v = Valor(o, clave);
  if (v.isUndefined() || v.isNull()) return;
  if (!v.isDouble()) Tipo(clave);
  const double d = v.toDouble();
  // Checked before the cast, which is undefined for a double out of int's range: 3.0 gives 3, 3.5
  // throws.
  if (d != std::floor(d) || std::abs(d) > 2147483647.0) Tipo(clave);
  campo = int(d);
}

void Lee(const QJsonObject& o, const QString& clave, bool& campo) {
  const QJsonValue v = Valor(o, clave);
  if (v.isUndefined() || v.isNull()) return;
  if (v.isBool()) campo = v.toBool();
  else if (v.isString() && v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) campo = true;
  else if (v.isString() && v.toString().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) campo = false;
  else Tipo(clave);
}

void Lee(const QJsonObject& o, const QString& clave, QDateTime& campo) {
  const QJsonValue v = Valor(o, clave);
  if (v.isUndefined() || v.isNull()) return;
  if (!v.isString()) Tipo(clave);
  QDateTime f = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
  if (!f.isValid()) f = QDateTime::fromString(v.toString(), Qt::ISODate);
  if (!f.isValid()) Tipo(clave);
  // Text without an offset parses as local time; it is relabelled, not converted, so 10:00 stays
  // 10:00 in UTC.
  if (f.timeSpec() == Qt::LocalTime) f.setTimeSpec(Qt::UTC);
  campo = f;
}

QJsonObject Objeto(const QJsonObject& o, const QString& clave) {
  const QJsonValue v = Valor(o, clave);
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isObject()) Tipo(clave);
  return v.toObject();
}

QString IsoUtc(const QDateTime& fecha) {
  return fecha.isValid() ? fecha.toUTC().toString(Qt::ISODateWithMs) : QString();
}

} // namespace TaecelApi::Json
