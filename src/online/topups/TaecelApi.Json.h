#pragma once
// How the top-up service's message classes read and write their JSON: keys are matched to
// fields without regard to letter case, a missing key leaves the field's default, unknown
// keys are ignored, and a value of the wrong JSON type is an error (ETaecelJson).
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <stdexcept>

namespace TaecelApi::Json {

class ETaecelJson : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The value under the key, compared ignoring case; Undefined when absent.
QJsonValue Valor(const QJsonObject& o, const QString& clave);

// Each reads the key into the field when present (null leaves the default).
void Lee(const QJsonObject& o, const QString& clave, QString& campo);     // string or number
void Lee(const QJsonObject& o, const QString& clave, int& campo);         // whole number
void Lee(const QJsonObject& o, const QString& clave, bool& campo);        // true/false
void Lee(const QJsonObject& o, const QString& clave, QDateTime& campo);   // ISO 8601, UTC
// The nested object, or an empty one when the key is absent or null.
QJsonObject Objeto(const QJsonObject& o, const QString& clave);
// The text of a JSON value as it is written to a message ("" for null).
QString IsoUtc(const QDateTime& fecha);

} // namespace TaecelApi::Json
