#pragma once
// One value of the report expression language: what a field, a variable, a literal
// or a function gives. Money stays exact (money::Currency) through sums and products;
// date-times are day counts from 30/12/1899, as templates and stored values count them.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>
#include <variant>

namespace report {

// An expression that cannot be evaluated (unknown name, bad conversion, division by zero...).
// The engine adds the template and the object to the message before it reaches anyone.
class EEvalError : public std::runtime_error {
public:
  explicit EEvalError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

private:
  QString message_;
};

class Value {
public:
  enum class Kind { Null, Bool, Int, Float, Money, Text, DateTime };

  Value() = default;
  static Value fromBool(bool b) { Value v; v.data_ = b; return v; }
  static Value fromInt(int64_t n) { Value v; v.data_ = n; return v; }
  static Value fromFloat(double d) { Value v; v.data_ = d; return v; }
  static Value fromMoney(money::Currency c) { Value v; v.data_ = c; return v; }
  static Value fromText(const QString& s) { Value v; v.data_ = s; return v; }
  static Value fromDateTime(const QDateTime& d);
  // Null, bool, the integer kinds, double, money::Currency (QVariant::fromValue), QString,
  // QDate, QTime, QDateTime; anything else as its text.
  static Value fromVariant(const QVariant& v);

  Kind kind() const { return Kind(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isText() const { return kind() == Kind::Text; }
  bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Float || kind() == Kind::Money; }
  bool isDateTime() const { return kind() == Kind::DateTime; }

  // Conversions throw EEvalError when the value has no such reading ("abc" as a number).
  double toDouble() const;
  int64_t toInt() const;                // floats round half to even
  money::Currency toMoney() const;
  bool toBool() const;
  QDateTime toDateTime() const;         // numbers are day counts from 30/12/1899
  // The text a memo shows when no display format applies.
  QString toText() const;
  QVariant toVariant() const;

  const bool* asBool() const { return std::get_if<bool>(&data_); }
  const int64_t* asInt() const { return std::get_if<int64_t>(&data_); }
  const double* asFloat() const { return std::get_if<double>(&data_); }
  const money::Currency* asMoney() const { return std::get_if<money::Currency>(&data_); }
  const QString* asText() const { return std::get_if<QString>(&data_); }
  const QDateTime* asDateTimePtr() const { return std::get_if<QDateTime>(&data_); }

  bool operator==(const Value& o) const { return data_ == o.data_; }

private:
  std::variant<std::monostate, bool, int64_t, double, money::Currency, QString, QDateTime> data_;
};

// The day-count form of a date-time (30/12/1899 is 0, the time is the fraction).
double ToDelphiDate(const QDateTime& dt);
QDateTime FromDelphiDate(double days);
// Day zero: a time of day alone is a date-time on this day.
inline QDate DelphiEpoch() { return QDate(1899, 12, 30); }

// Number and text names of a kind, for messages.
QString KindName(Value::Kind kind);

} // namespace report
