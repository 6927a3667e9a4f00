/*
 * Converts report values from one kind to another and maps date-times to and from day counts. A
 * value enters through fromVariant or fromDateTime, is read as another kind by a method that
 * switches on kind(), and leaves through toText or toVariant. Because kind() is the variant's
 * index, the order of the Kind names must match the order of the variant's alternatives; the
 * pointers from asInt and its siblings are dereferenced on that basis. A reading that makes no
 * sense ends in EEvalError with a Spanish message.
 */
#include "platform/report/ReportValue.h"

#include "platform/ui/Formats.h"

#include <cmath>

namespace report {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Being noreturn lets a switch case end with this call without running into the next one. The
// message is built with toText, which must therefore not report its own failures through here.
[[noreturn]] void cannotConvert(const Value& v, const char* to) {
  throw EEvalError(QStringLiteral("No se puede convertir %1 \"%2\" a %3")
                       .arg(KindName(v.kind()), v.toText(), QString::fromUtf8(to)));
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN, infinities and sizes above
// 9.2e18 throw, because casting a double beyond the int64_t limit (about 9.223e18) is undefined.
int64_t roundHalfEven(double d) {
  if (!std::isfinite(d) || std::fabs(d) > 9.2e18) throw EEvalError(QStringLiteral("Número fuera de rango"));
  return int64_t(std::nearbyint(d));   // the default rounding mode is to nearest, ties to even
}

// "dd/mm/yyyy", "dd/mm/yyyy hh:nn[:ss]" or "hh:nn[:ss]".
QDateTime parseDateTime(const QString& text) {
  const QString t = text.trimmed();
  const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Day zero stays as the date when the text has a time alone, so "14:30" becomes 30/12/1899
  // 14:30; a date alone keeps midnight.
  QDate date = DelphiEpoch();
  QTime time(0, 0);
  for (const QString& p : parts) {
    if (p.contains(QLatin1Char('/'))) {
      const QStringList d = p.split(QLatin1Char('/'));
      if (d.size() != 3) return {};
      int year = d[2].toInt();
      // Two-digit years belong to the 2000s: "5/3/24" is 5 March 2024 and "5/3/99" falls in 2099.
      if (d[2].size() <= 2) year += 2000;
      date = QDate(year, d[1].toInt(), d[0].toInt());
      if (!date.isValid()) return {};
    } else if (p.contains(QLatin1Char(':'))) {
      const QStringList h = p.split(QLatin1Char(':'));
      if (h.size() < 2 || h.size() > 3) return {};
      time = QTime(h[0].toInt(), h[1].toInt(), h.size() == 3 ? h[2].toInt() : 0);
      if (!time.isValid()) return {};
    } else {
      return {};
    }
  }
  // Without this test a blank text would come out as day zero at midnight instead of an invalid
  // date-time.
  if (parts.isEmpty()) return {};
  return QDateTime(date, time);
}

} // namespace

QString KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return QStringLiteral("el valor nulo");
    case Value::Kind::Bool: return QStringLiteral("el valor lógico");
    case Value::Kind::Int: return QStringLiteral("el entero");
    case Value::Kind::Float: return QStringLiteral("el número");
    case Value::Kind::Money: return QStringLiteral("el importe");
    case Value::Kind::Text: return QStringLiteral("el texto");
    case Value::Kind::DateTime: return QStringLiteral("la fecha");
  }
  return {};
}

// An invalid date-time gives 0, the same number as day zero at midnight. 29/12/1899 06:00 is day
// -1 with fraction 0.25 and becomes -1.25.
double ToDelphiDate(const QDateTime& dt) {
  if (!dt.isValid()) return 0;
  const qint64 days = DelphiEpoch().daysTo(dt.date());
  const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
  // Before day zero the fraction still counts forward in the day, so it is subtracted.
  return days < 0 ? double(days) - frac : double(days) + frac;
}

// Reverses ToDelphiDate: -1.25 splits into day -1 and 0.25, which is 29/12/1899 06:00. NaN,
// infinities and sizes above 3e6 days give an invalid date-time, which fromDateTime turns into
// Null.
QDateTime FromDelphiDate(double days) {
  if (!std::isfinite(days) || std::fabs(days) > 3e6) return {};
  // trunc goes towards zero, so 0.25 and -0.25 both mean 06:00 on day zero.
  const double whole = std::trunc(days);
  const double frac = std::fabs(days - whole);
  qint64 ms = qint64(std::llround(frac * kMsPerDay));
  qint64 dayCount = qint64(whole);
  // Rounding to milliseconds can reach a full day, which is no valid time of day: 1.9999999999
  // rounds to 86400000 ms and becomes day 2 at midnight.
  if (ms >= qint64(kMsPerDay)) {
    ms -= qint64(kMsPerDay);
    dayCount += days < 0 ? -1 : 1;
  }
  return QDateTime(DelphiEpoch().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

Value Value::fromDateTime(const QDateTime& d) {
  if (!d.isValid()) return Value();
  Value v;
  v.data_ = d;
  return v;
}

Value Value::fromVariant(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return Value();
  // Tested before the switch because this custom type has no case there and would end as text.
  if (v.metaType() == QMetaType::fromType<money::Currency>()) return fromMoney(v.value<money::Currency>());
  switch (v.typeId()) {
    case QMetaType::Bool: return fromBool(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return fromInt(v.toLongLong());
    case QMetaType::ULongLong: return fromInt(int64_t(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return fromFloat(v.toDouble());
    case QMetaType::QDate: return fromDateTime(QDateTime(v.toDate(), QTime(0, 0)));
    // A time alone is put on day zero, which toText recognises and shows without a date.
    case QMetaType::QTime: return fromDateTime(QDateTime(DelphiEpoch(), v.toTime()));
    case QMetaType::QDateTime: return fromDateTime(v.toDateTime());
    default: return fromText(v.toString());
  }
}

double Value::toDouble() const {
  switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Bool: return *asBool() ? 1 : 0;
    case Kind::Int: return double(*asInt());
    case Kind::Float: return *asFloat();
    case Kind::Money: return asMoney()->toDouble();
    case Kind::DateTime: return ToDelphiDate(*asDateTimePtr());
    case Kind::Text: {
      const QString t = asText()->trimmed();
      if (t.isEmpty()) return 0;
      if (auto d = ui::TryStrToFloat(t)) return *d;
      cannotConvert(*this, "número");
    }
  }
  return 0;
}

int64_t Value::toInt() const {
  switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Bool: return *asBool() ? 1 : 0;
    case Kind::Int: return *asInt();
    case Kind::Money: {
      // Rounds half to even on the raw integer, without a detour through double. 2.5 has q = 2 and
      // r = half, and since q is even it stays 2; 3.5 goes to 4; -3.5 has q = -3 and r = -half,
      // and goes to -4.
      const int64_t raw = asMoney()->raw();
      int64_t q = raw / money::Currency::kScale;
      const int64_t r = raw % money::Currency::kScale;
      const int64_t half = money::Currency::kScale / 2;
      if (r > half || (r == half && (q & 1))) ++q;
      else if (r < -half || (r == -half && (q & 1))) --q;
      return q;
    }
    case Kind::Text: {
      bool ok = false;
      const qlonglong n = asText()->trimmed().toLongLong(&ok);
      if (ok) return n;
      return roundHalfEven(toDouble());
    }
    case Kind::Float:
    case Kind::DateTime:
      return roundHalfEven(toDouble());
  }
  return 0;
}

money::Currency Value::toMoney() const {
  switch (kind()) {
    case Kind::Null: return {};
    case Kind::Bool: return money::Currency(*asBool() ? 1 : 0);
    case Kind::Int: return money::Currency::fromRaw(*asInt() * money::Currency::kScale);
    case Kind::Money: return *asMoney();
    case Kind::Text: {
      const QString t = asText()->trimmed();
      if (t.isEmpty()) return {};
      if (auto c = money::Currency::parse(t)) return *c;
      [[fallthrough]];
    }
    case Kind::Float:
    case Kind::DateTime:
      try {
        return money::Currency::fromDouble(toDouble());
      } catch (const std::overflow_error&) {
        throw EEvalError(QStringLiteral("Importe fuera de rango: %1").arg(toText()));
      }
  }
  return {};
}

bool Value::toBool() const {
  switch (kind()) {
    case Kind::Null: return false;
    case Kind::Bool: return *asBool();
    case Kind::Int: return *asInt() != 0;
    case Kind::Float: return *asFloat() != 0;
    case Kind::Money: return !asMoney()->isZero();
    case Kind::Text: {
      // Text is stricter than numbers: "2" throws here, although the integer 2 reads as true.
      const QString t = asText()->trimmed().toLower();
      if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
      if (t == QLatin1String("false") || t == QLatin1String("0") || t.isEmpty()) return false;
      cannotConvert(*this, "valor lógico");
    }
    case Kind::DateTime: cannotConvert(*this, "valor lógico");
  }
  return false;
}

// Null and blank text give an invalid date-time without an error, so callers must check isValid.
// Numbers are read as day counts, while a Bool throws.
QDateTime Value::toDateTime() const {
  switch (kind()) {
    case Kind::Null: return {};
    case Kind::DateTime: return *asDateTimePtr();
    case Kind::Text: {
      if (asText()->trimmed().isEmpty()) return {};
      QDateTime d = parseDateTime(*asText());
      if (!d.isValid()) cannotConvert(*this, "fecha");
      return d;
    }
    case Kind::Bool: cannotConvert(*this, "fecha");
    default: return FromDelphiDate(toDouble());
  }
}

QString Value::toText() const {
  switch (kind()) {
    case Kind::Null: return {};
    case Kind::Bool: return *asBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int: return QString::number(*asInt());
    case Kind::Float: return ui::FloatToStr(*asFloat());
    case Kind::Money: return ui::CurrToStr(*asMoney());
    case Kind::Text: return *asText();
    case Kind::DateTime: {
      const QDateTime& d = *asDateTimePtr();
      const bool midnight = d.time().msecsSinceStartOfDay() == 0;
      // Leaves out the date for a time alone. Day zero at midnight fails this test and prints as
      // 30/12/1899.
      if (d.date() == DelphiEpoch() && !midnight) return ui::FormatDateTime(QStringLiteral("hh:nn:ss"), d);
      if (midnight) return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d);
      return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), d);
    }
  }
  return {};
}

QVariant Value::toVariant() const {
  switch (kind()) {
    case Kind::Null: return {};
    case Kind::Bool: return *asBool();
    case Kind::Int: return qlonglong(*asInt());
    case Kind::Float: return *asFloat();
    // Money leaves as a plain double, so passing the result back through fromVariant gives Float,
    // not Money.
    case Kind::Money: return asMoney()->toDouble();
    case Kind::Text: return *asText();
    case Kind::DateTime: return *asDateTimePtr();
  }
  return {};
}

} // namespace report
