#pragma once
// Messages of the status step of a top-up (StatusTXN). Every value of the transaction
// record is kept as the service wrote it, as text, except Fecha.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace TaecelApi::StatusTXN {

class TStatusDataClass {
public:
  QString Abono, Bolsa, Cargo, Carrier, Comision;
  QDateTime Fecha;
  QString Folio, IP, Monto, Nota, Region, SaldoFinal, Status, Telefono, Timeout, TransID, Via;
  void Assign(const TStatusDataClass& origen) { *this = origen; }
  QString ToJsonString() const;
  QJsonObject ToJson() const;
  void Lee(const QJsonObject& o);
};

class TStatusResponseTXNClass {
public:
  TStatusResponseTXNClass() : data(std::make_unique<TStatusDataClass>()) {}
  std::unique_ptr<TStatusDataClass> data;
  int error = 0;
  QString message;
  bool success = false;
  void Assign(const TStatusResponseTXNClass& origen);
  QString ToJsonString() const;
  static std::unique_ptr<TStatusResponseTXNClass> FromJsonString(const QString& texto);
  // FromJsonString, then "Saldo Final" and "Fecha" ("yyyy-mm-dd hh:nn:ss", local time)
  // of the object under "data" taken again from the raw text. Either missing, or a field
  // of the date that is no number, throws Json::ETaecelJson.
  static std::unique_ptr<TStatusResponseTXNClass> LeeRespuesta(const QString& texto);
};

// "2024-03-05 17:08:09" cut by position into a local date-time; throws when a field is no
// number or the date does not exist.
QDateTime FechaServicio(const QString& texto);

} // namespace TaecelApi::StatusTXN
