/*
 * Runs SQL text with named parameters against a Firebird attachment and offers the rows through a
 * cursor with typed values. Setting the text parses the parameters; Open, ExecSQL and Recorre go
 * through run, which checks the preconditions, then runPrepared, which prepares the statement,
 * tests the values against their columns and picks a transaction, and execute, which sends the
 * message and decodes the rows. Prepared statements are shared through the connection's cache,
 * with their input layouts, so two queries with the same text work on the same object. Fields hold
 * pointers into the stored rows, so a change to the rows has to be followed by a new bind.
 */
#include "platform/db/ZQuery.h"
#include "platform/db/FbApi.h"
#include "platform/db/ZConnection.h"
#include "platform/log/SynLog.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

using namespace Firebird;

namespace db {

namespace {

// Powers from 10^0 to 10^18, the largest that fits a signed 64-bit integer. An index must
// therefore lie between 0 and 18.
constexpr int64_t kPow10[] = {1LL,        10LL,        100LL,        1000LL,        10000LL,        100000LL,
                              1000000LL,  10000000LL,  100000000LL,  1000000000LL, 10000000000LL,
                              100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
                              1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                              1000000000000000000LL};

// value * 10^scale rescaled to `toScale` decimals' worth (toScale negative), half away from zero.
int64_t rescale(int64_t value, int scale, int toScale) {
  // A scale is a power of ten, so 123.45 is held as value 12345 with scale -2. To four decimals it
  // becomes 1234500; to scale 0 it becomes 123.
  if (scale == toScale) return value;
  if (scale > toScale) {
    int d = scale - toScale;
    // The product is formed in 128 bits so that it can be compared with the 64-bit limits before
    // it is narrowed. An overflow throws instead of wrapping.
    __int128 r = __int128(value) * kPow10[d];
    if (r > INT64_MAX || r < INT64_MIN) throw EZDatabaseError(QStringLiteral("Desbordamiento numérico"));
    return int64_t(r);
  }
  int d = toScale - scale;
  if (d > 18) return 0;
  int64_t div = kPow10[d];
  int64_t q = value / div;
  int64_t rem = value % div;
  // The remainder carries the sign of the value, so each side has its own test. 123.50 gives q 123
  // and rem 50, and 100 >= 100 raises it to 124; -123.50 goes to -124 in the same way.
  if (rem * 2 >= div) ++q;
  else if (rem * 2 <= -div) --q;
  return q;
}

// Writes the decimal text with integer arithmetic only, so no digit is lost to a double. 12345
// with scale -2 gives 123.45, and 1200 with scale -2 gives 12, because trailing zeros of the
// fraction are cut.
QString scaledText(int64_t value, int scale) {
  if (scale >= 0) return QString::number(value * kPow10[scale]);
  bool neg = value < 0;
  // Unsigned magnitude so INT64_MIN prints too.
  uint64_t mag = neg ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
  uint64_t div = uint64_t(kPow10[-scale]);
  QString whole = QString::number(mag / div);
  // The padding keeps the zeros that follow the decimal point: -5 with scale -2 has the remainder
  // 5, which must become 05 to give -0.05.
  QString frac = QString::number(mag % div).rightJustified(-scale, QLatin1Char('0'));
  while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
  QString s = whole;
  if (!frac.isEmpty()) s += QLatin1Char('.') + frac;
  return neg && (mag != 0) ? QLatin1Char('-') + s : s;
}

// nearbyint follows the current rounding mode, by default to the nearest even number: 2.5 gives 2
// and 3.5 gives 4. Scaled values take the other route, rescale, which rounds halves away from
// zero.
int64_t roundHalfEven(double v) { return int64_t(std::nearbyint(v)); }

// Tries the formats in order and takes the first that matches the whole trimmed text. Day comes
// before month, so 05/03/2024 is the fifth of March; a text with no time gives midnight, and an
// empty text throws.
QDateTime parseDateTimeText(const QString& text) {
  QString t = text.trimmed();
  for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy H:mm:ss", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss.zzz",
                        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
    QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
    if (dt.isValid()) return dt;
  }
  throw EZDatabaseError(QStringLiteral("'%1' no es una fecha válida").arg(text));
}

// Day zero for dates read as numbers, and the date given to a time that has none. The first of
// January 1900 counts as 2.
const QDate kDelphiEpoch(1899, 12, 30);

// A caller that asks a money value for its text or a double gets it, rather than an empty
// QVariant conversion.
const bool kConversionesCurrency = [] {
  // Registration happens as a side effect of initialising the constant, before any code asks a
  // QVariant for the conversion after start-up. The raw amount counts ten-thousandths, hence the
  // scale of -4.
  QMetaType::registerConverter<money::Currency, QString>(
      [](const money::Currency& c) { return scaledText(c.raw(), -4); });
  QMetaType::registerConverter<money::Currency, double>(&money::Currency::toDouble);
  return true;
}();

}  // namespace

// ---- TZValue -------------------------------------------------------------

QString TZValue::asString() const {
  // The branches are chosen at compile time for each alternative of the variant, and the last else
  // is the boolean. Null gives an empty string, so the text alone does not tell a null from an
  // empty value. Doubles are written with 15 significant digits, which hides binary noise: 0.1 +
  // 0.2 reads 0.3.
  return std::visit(
      [](auto&& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return QString();
        else if constexpr (std::is_same_v<T, int64_t>) return QString::number(v);
        else if constexpr (std::is_same_v<T, Scaled>) return scaledText(v.value, v.scale);
        else if constexpr (std::is_same_v<T, double>) return QString::number(v, 'g', 15);
        else if constexpr (std::is_same_v<T, QString>) return v;
        else if constexpr (std::is_same_v<T, QByteArray>) return QString::fromUtf8(v);
        else if constexpr (std::is_same_v<T, QDate>) return v.toString(QStringLiteral("dd/MM/yyyy"));
        else if constexpr (std::is_same_v<T, QTime>) return v.toString(QStringLiteral("HH:mm:ss"));
        else if constexpr (std::is_same_v<T, QDateTime>) {
          // A timestamp at exactly midnight prints as a bare date, so its text is the same as that
          // of a date value.
          if (v.time() == QTime(0, 0)) return v.toString(QStringLiteral("dd/MM/yyyy"));
          return v.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        } else return v ? QStringLiteral("True") : QStringLiteral("False");
      },
      data);
}

// Null gives 0, decimals are rounded, and dates become their day count from kDelphiEpoch. A time
// alone has no whole days and gives 0.
int64_t TZValue::asInt64() const {
  return std::visit(
      [](auto&& v) -> int64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return 0;
        else if constexpr (std::is_same_v<T, int64_t>) return v;
        else if constexpr (std::is_same_v<T, Scaled>) return rescale(v.value, v.scale, 0);
        else if constexpr (std::is_same_v<T, double>) return roundHalfEven(v);
        else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>) {
          QString s = QString(v).trimmed();
          bool ok = false;
          qlonglong n = s.toLongLong(&ok);
          // An empty text also ends here, unlike in asCurrency and asFloat, where it counts as
          // zero.
          if (!ok) throw EZDatabaseError(QStringLiteral("'%1' no es un valor entero válido").arg(s));
          return n;
        } else if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, QDate>) return kDelphiEpoch.daysTo(v);
        else if constexpr (std::is_same_v<T, QDateTime>) return kDelphiEpoch.daysTo(v.date());
        else return 0;
      },
      data);
}

// Brings numbers to ten-thousandths, the raw unit of the amount. Integers and decimals go through
// rescale, which throws when the amount does not fit: 12 becomes 120000, and 1.23456 rounds to
// 12346. Dates and times are refused.
money::Currency TZValue::asCurrency() const {
  using money::Currency;
  return std::visit(
      [](auto&& v) -> Currency {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return Currency();
        else if constexpr (std::is_same_v<T, int64_t>) return Currency::fromRaw(rescale(v, 0, -4));
        else if constexpr (std::is_same_v<T, Scaled>) return Currency::fromRaw(rescale(v.value, v.scale, -4));
        else if constexpr (std::is_same_v<T, double>) return Currency::fromDouble(v);
        else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>) {
          QString s = QString(v).trimmed();
          // A blank text is read as a zero amount; a text that is not blank has to parse, or it
          // throws.
          if (s.isEmpty()) return Currency();
          auto c = Currency::parse(s);
          if (!c) throw EZDatabaseError(QStringLiteral("'%1' no es un importe válido").arg(s));
          return *c;
        } else if constexpr (std::is_same_v<T, bool>) return Currency(v ? 1 : 0);
        else throw EZDatabaseError(QStringLiteral("El valor no se puede leer como importe"));
      },
      data);
}

// Dates and times become days from kDelphiEpoch with the time as a fraction of the day. Noon on
// the first of January 1900 gives 2 + 43200000 / 86400000 = 2.5.
double TZValue::asFloat() const {
  return std::visit(
      [](auto&& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return 0.0;
        else if constexpr (std::is_same_v<T, int64_t>) return double(v);
        else if constexpr (std::is_same_v<T, Scaled>) {
          // Dividing once by an exact power of ten gives the double closest to the decimal for
          // values of ordinary size; multiplying by 0.01 would add the error of 0.01 itself.
          return v.scale >= 0 ? double(v.value) * double(kPow10[v.scale]) : double(v.value) / double(kPow10[-v.scale]);
        } else if constexpr (std::is_same_v<T, double>) return v;
        else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>) {
          QString s = QString(v).trimmed();
          if (s.isEmpty()) return 0.0;
          bool ok = false;
          double d = s.toDouble(&ok);
          if (!ok) throw EZDatabaseError(QStringLiteral("'%1' no es un valor numérico válido").arg(s));
          return d;
        } else if constexpr (std::is_same_v<T, bool>) return v ? 1.0 : 0.0;
        else if constexpr (std::is_same_v<T, QDate>) return double(kDelphiEpoch.daysTo(v));
        else if constexpr (std::is_same_v<T, QTime>) return v.msecsSinceStartOfDay() / 86400000.0;
        else if constexpr (std::is_same_v<T, QDateTime>) {
          return double(kDelphiEpoch.daysTo(v.date())) + v.time().msecsSinceStartOfDay() / 86400000.0;
        } else return 0.0;
      },
      data);
}

// Widens a date to midnight and places a time on the epoch day. Null gives an invalid QDateTime,
// and numbers, booleans and byte arrays throw.
QDateTime TZValue::asDateTime() const {
  return std::visit(
      [](auto&& v) -> QDateTime {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return QDateTime();
        else if constexpr (std::is_same_v<T, QDate>) return QDateTime(v, QTime(0, 0));
        else if constexpr (std::is_same_v<T, QTime>) return QDateTime(kDelphiEpoch, v);
        else if constexpr (std::is_same_v<T, QDateTime>) return v;
        else if constexpr (std::is_same_v<T, QString>) return parseDateTimeText(v);
        else throw EZDatabaseError(QStringLiteral("El valor no se puede leer como fecha"));
      },
      data);
}

QDate TZValue::asDate() const { return isNull() ? QDate() : asDateTime().date(); }

QTime TZValue::asTime() const {
  if (isNull()) return QTime();
  // The stored time is returned as it is; other kinds go through asDateTime, so a bare date gives
  // midnight and a number throws.
  if (auto t = std::get_if<QTime>(&data)) return *t;
  return asDateTime().time();
}

// Text is true only for S, TRUE, T or 1, whatever the case and the surrounding blanks, and other
// text is false without an error. The remaining kinds are rounded by asInt64 first, so a decimal
// 0.4 is false and a decimal 0.5 is true.
bool TZValue::asBoolean() const {
  if (auto b = std::get_if<bool>(&data)) return *b;
  if (auto s = std::get_if<QString>(&data)) {
    QString t = s->trimmed().toUpper();
    return t == QLatin1String("S") || t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("1");
  }
  if (isNull()) return false;
  return asInt64() != 0;
}

// Stored bytes come back untouched. Other kinds give the UTF-8 form of the text that asString
// writes, and null gives an empty array.
QByteArray TZValue::asBytes() const {
  if (auto b = std::get_if<QByteArray>(&data)) return *b;
  return asString().toUtf8();
}

// Keeps the kind of the value, with one exception: decimals become a Currency, so that setValue
// can take them back without passing through a double.
QVariant TZValue::toVariant() const {
  return std::visit(
      [](auto&& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return QVariant();
        else if constexpr (std::is_same_v<T, int64_t>) return QVariant(qlonglong(v));
        else if constexpr (std::is_same_v<T, Scaled>) {
          // More than four decimals are rounded here: 1.234567, held as 1234567 with scale -6,
          // becomes the raw amount 12346, which is 1.2346.
          return QVariant::fromValue(money::Currency::fromRaw(rescale(v.value, v.scale, -4)));
        } else return QVariant::fromValue(v);
      },
      data);
}

void TZParam::setValue(const QVariant& v) {
  // Tested first, since a null QVariant can still carry a type and would otherwise be stored as
  // the default value of that type, such as 0 or an empty text.
  if (v.isNull() || !v.isValid()) { Clear(); return; }
  // Currency is a registered type whose id is not among the cases below. Without this test it
  // would reach the default branch and be stored as text.
  if (v.metaType() == QMetaType::fromType<money::Currency>()) { setAsCurrency(v.value<money::Currency>()); return; }
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
      set(int64_t(v.toLongLong())); break;
    case QMetaType::Double: case QMetaType::Float: set(v.toDouble()); break;
    case QMetaType::Bool: set(v.toBool()); break;
    case QMetaType::QDate: set(v.toDate()); break;
    case QMetaType::QTime: set(v.toTime()); break;
    case QMetaType::QDateTime: set(v.toDateTime()); break;
    case QMetaType::QByteArray: set(v.toByteArray()); break;
    // Types without a case of their own are stored as their text, which the engine then converts
    // to the type of the column.
    default: set(v.toString()); break;
  }
}

// ---- TZField -------------------------------------------------------------

const TZValue TZQuery::nullValue_{};

// A field bound to no row, as with an empty result, reads the shared null value, so callers need
// not test for a current row first.
const TZValue& TZField::value() const { return current_ ? *current_ : TZQuery::nullValue_; }

// ---- parameter parsing ---------------------------------------------------

ParsedSql ParseParams(const QString& sql) {
  // Walks the text once, turning each :name into a ? and noting the names in order, repeats
  // included. "a = :id or b = :id" gives "a = ? or b = ?" with the order id, id. Quoted text and
  // comments are copied whole, so a colon inside them is left alone.
  ParsedSql out;
  out.sql.reserve(sql.size());
  const int n = int(sql.size());
  int i = 0;
  while (i < n) {
    QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          // A doubled quote stands for one quote inside the literal and does not end it, as in
          // 'it''s'.
          if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
          break;
        }
        ++j;
      }
      // For a literal that is not closed, j stops at n and mid gives what is left of the text; i
      // then passes n and the loop ends.
      out.sql += sql.mid(i, j - i + 1);
      i = j + 1;
    } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
      int j = sql.indexOf(QLatin1Char('\n'), i);
      // The line break is not part of the copied piece. The next turn of the loop copies it, which
      // keeps the following line out of the comment.
      if (j < 0) j = n;
      out.sql += sql.mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      int j = sql.indexOf(QLatin1String("*/"), i + 2);
      j = j < 0 ? n : j + 2;
      out.sql += sql.mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
      // Both colons are consumed together; otherwise the second one, followed by a letter, would
      // be taken for the start of a parameter.
      out.sql += QLatin1String("::");
      i += 2;
    } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
      int j = i + 1;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$'))) ++j;
      // The name is stored without its colon and in the case it was written. A name may contain
      // digits and $, but it starts with a letter or an underscore.
      out.order << sql.mid(i + 1, j - i - 1);
      out.sql += QLatin1Char('?');
      i = j;
    } else {
      out.sql += c;
      ++i;
    }
  }
  return out;
}

// ---- TZQuery -------------------------------------------------------------

// Named, not anonymous: the prepared statement below holds these, and the unity build
// sees that holder as if it came from a header.
namespace consulta {

// One column of an engine message. The offsets are counted from the start of the raw message
// buffer: decode reads rows with them and InputMessage writes parameters with them. The length is
// in bytes, and a negative scale means decimals.
struct Column {
  unsigned type, subType, length, offset, nullOffset, charSet;
  int scale;
  QString name;
};

// Copies the layout out of the engine's metadata once, so rows can be decoded without asking the
// interface again for each value.
std::vector<Column> describe(IMessageMetadata* meta) {
  fb::Status st;
  std::vector<Column> cols;
  unsigned n = meta->getCount(st.get());
  st.check();
  for (unsigned i = 0; i < n; ++i) {
    Column c;
    // The low bit of a Firebird type code marks a nullable column. It is cleared so that the type
    // can be compared directly with the SQL_ constants.
    c.type = meta->getType(st.get(), i) & ~1u;
    c.subType = unsigned(meta->getSubType(st.get(), i));
    c.length = meta->getLength(st.get(), i);
    c.offset = meta->getOffset(st.get(), i);
    c.nullOffset = meta->getNullOffset(st.get(), i);
    c.charSet = meta->getCharSet(st.get(), i);
    c.scale = meta->getScale(st.get(), i);
    const char* alias = meta->getAlias(st.get(), i);
    const char* field = meta->getField(st.get(), i);
    // The alias wins, so a column selected as "a AS b" is found under b; the field name serves
    // when there is no alias.
    c.name = QString::fromUtf8(alias && *alias ? alias : field);
    st.check();
    cols.push_back(c);
  }
  return cols;
}

// The layout of an input message for values of given types and sizes ("firma": four numbers a
// parameter). A statement runs again and again with values of the same kinds, so its layouts
// are built once and kept with the prepared statement.
struct EntradaPreparada {
  std::vector<uint32_t> firma;
  // One reference is owned here, but the struct has no destructor. It is given back by ~Prepared,
  // or by Entrada when it drops a layout, so removing an entry in another way would leak it.
  IMessageMetadata* meta = nullptr;
  // The columns of this layout, whose types follow the values given. They can differ from the
  // statement's own inCols, for instance a 64-bit integer sent to a SMALLINT column.
  std::vector<Column> cols;
  unsigned length = 0;
};

// The parsed form of every SQL text seen, shared by all queries: a statement is built from its
// text each time it runs, and the text of a routine never changes.
ParsedSql ParseParamsGuardado(const QString& sql) {
  static std::mutex mutex;
  static QHash<QString, ParsedSql> guardados;
  // The table is shared by queries on different threads, so both the search and the insertion run
  // under the lock. The result is returned by value because another thread may empty the table
  // afterwards.
  std::lock_guard lock(mutex);
  auto it = guardados.constFind(sql);
  if (it != guardados.constEnd()) return it.value();
  // Bounds the memory when texts are built with ever new contents. Dropping the whole table costs
  // no more than parsing the texts in use once again.
  if (guardados.size() >= 8192) guardados.clear();
  return guardados.insert(sql, ParseParams(sql)).value();
}

}  // namespace consulta
using namespace consulta;

// A statement with what is needed to run it again: its type, its input and output columns and the
// input layouts built so far. It is held through shared pointers by the queries and the
// connection's cache, and the last holder destroys it.
struct TZQuery::Prepared {
  IStatement* stmt = nullptr;
  // Expires together with the attachment, which tells whether the engine still knows the
  // statement.
  std::weak_ptr<void> token;
  unsigned type = 0;
  IMessageMetadata* inMeta = nullptr;
  IMessageMetadata* outMeta = nullptr;
  // A select that must run in a writing transaction of its own: it writes (a selectable
  // procedure that stores rows).
  bool escritura = false;
  // A select of the monitoring tables, whose snapshot lasts as long as the transaction that
  // first reads them: outside an explicit transaction it runs in a read-only transaction of
  // its own, whose commit writes nothing.
  bool monitor = false;
  // The types of the statement itself. Values are tested against inCols before they are sent, and
  // rows are decoded with outCols.
  std::vector<Column> inCols, outCols;
  unsigned outLength = 0;
  std::vector<EntradaPreparada> entradas;

  // Returns the layouts and metadata first and then ends the statement, in a way that depends on
  // whether its attachment still lives.
  ~Prepared() {
    for (EntradaPreparada& e : entradas)
      if (e.meta) e.meta->release();
    if (inMeta) inMeta->release();
    if (outMeta) outMeta->release();
    if (!stmt) return;
    if (!token.expired()) {
      fb::Status st;
      stmt->free(st.get());
      // A successful free has already given up the interface, so releasing it as well would drop
      // it twice.
      if (!st.failed()) return;
    }
    // With the attachment gone, or after a free that failed, there is nothing to end on the
    // engine's side and only the local object is let go.
    stmt->release();
  }
};

// The callback keeps the address of this query, so the object must stay where it was built.
TZQuery::TZQuery(TZConnection* connection) : Connection(connection), SQL([this] { sqlChanged(); }) {}

TZQuery::~TZQuery() = default;

// Closes the result, lets go of the statement and rebuilds the parameter tables. params_ has one
// entry for each distinct name, without regard to case, and paramOrder_ has one index for each ?
// in the engine text: ":id, :ID, :n" gives the parameters id and n and the order 0, 0, 1.
void TZQuery::sqlChanged() {
  Close();
  prepared_.reset();
  const ParsedSql parsed = ParseParamsGuardado(SQL.Text());
  engineSql_ = parsed.sql;
  // Keep the values of parameters that survive the change, as the windows expect.
  std::vector<std::unique_ptr<TZParam>> old;
  old.swap(params_);
  paramOrder_.clear();
  for (const QString& name : parsed.order) {
    int idx = -1;
    for (size_t k = 0; k < params_.size(); ++k) {
      if (params_[k]->Name().compare(name, Qt::CaseInsensitive) == 0) { idx = int(k); break; }
    }
    if (idx < 0) {
      std::unique_ptr<TZParam> p;
      // A parameter taken over leaves a null pointer in old, hence the test of o. It keeps its
      // address along with its value, while those no longer named are destroyed when this method
      // ends, together with the references callers held to them.
      for (auto& o : old) {
        if (o && o->Name().compare(name, Qt::CaseInsensitive) == 0) { p = std::move(o); break; }
      }
      if (!p) p = std::make_unique<TZParam>(name);
      params_.push_back(std::move(p));
      idx = int(params_.size()) - 1;
    }
    paramOrder_.push_back(idx);
  }
}

// Drops rows and fields, so references to fields obtained earlier stop being valid. The prepared
// statement stays, which lets the next Open skip the preparation.
void TZQuery::Close() {
  active_ = false;
  rows_.clear();
  for (auto& f : fields_) f->bind(nullptr);
  fields_.clear();
  current_ = -1;
  eof_ = bof_ = true;
}

namespace {

// A read-only read-committed transaction of its own, as the connection's shared read
// transaction: its commit writes nothing.
ITransaction* TransaccionDeLectura(IAttachment* att) {
  // With rec_version a read takes the last committed version of a row, and with nowait it does not
  // stop for a row that another transaction holds.
  static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_nowait};
  fb::Status st;
  ITransaction* tra = att->startTransaction(st.get(), sizeof(tpb), tpb);
  st.check();
  return tra;
}

// Reads until the engine reports the end of the blob. RESULT_SEGMENT means that the segment was
// longer than the buffer; its remainder arrives with the next call, so both results are simply
// appended.
QByteArray readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD* id) {
  fb::Status st;
  IBlob* blob = att->openBlob(st.get(), tra, id, 0, nullptr);
  st.check();
  QByteArray data;
  char buf[32768];
  for (;;) {
    unsigned got = 0;
    int rc = blob->getSegment(st.get(), sizeof(buf), buf, &got);
    if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
      data.append(buf, int(got));
      continue;
    }
    if (rc == IStatus::RESULT_NO_DATA) break;
    blob->release();
    fb::raiseFromStatus(st.get());
  }
  blob->close(st.get());
  // A successful close gives up the interface by itself. A failure here is not raised, since the
  // contents have been read to the end.
  if (st.failed()) blob->release();
  return data;
}

// Stores the bytes in pieces of at most 32768: 70000 bytes go as 32768, 32768 and 4464. Empty
// input makes an empty blob, not a null. The id must be stored by a statement of the same
// transaction.
ISC_QUAD writeBlob(IAttachment* att, ITransaction* tra, const QByteArray& bytes) {
  fb::Status st;
  ISC_QUAD id;
  IBlob* blob = att->createBlob(st.get(), tra, &id, 0, nullptr);
  st.check();
  const int chunk = 32768;
  for (int pos = 0; pos < bytes.size(); pos += chunk) {
    int len = std::min(chunk, int(bytes.size()) - pos);
    blob->putSegment(st.get(), unsigned(len), bytes.constData() + pos);
    if (st.failed()) {
      blob->release();
      fb::raiseFromStatus(st.get());
    }
  }
  blob->close(st.get());
  if (st.failed()) {
    blob->release();
    fb::raiseFromStatus(st.get());
  }
  return id;
}

// Turns one column of a raw row into a value that owns its data, because the next fetch overwrites
// the buffer. A blob is read whole at this point, so the transaction must still be open.
TZValue decode(const Column& c, const unsigned char* buf, IAttachment* att, ITransaction* tra) {
  TZValue v;
  // The indicator is a short that differs from zero for a null. The data area has no meaning then,
  // so it is not looked at.
  if (*reinterpret_cast<const short*>(buf + c.nullOffset)) return v;
  const unsigned char* p = buf + c.offset;
  switch (c.type) {
    case SQL_TEXT: {
      QByteArray raw(reinterpret_cast<const char*>(p), int(c.length));
      // Binary columns stay as bytes with their full length; cutting blanks as for text would
      // remove bytes that may be data.
      if (c.charSet == 1) { v.data = raw; break; }  // OCTETS
      QString s = QString::fromUtf8(raw);
      int end = int(s.size());
      while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;  // CHAR is blank-padded
      v.data = s.left(end);
      break;
    }
    case SQL_VARYING: {
      // A VARYING starts with its length in two bytes, and only that many of the bytes after it
      // belong to the value.
      unsigned short len = *reinterpret_cast<const unsigned short*>(p);
      QByteArray raw(reinterpret_cast<const char*>(p + 2), len);
      if (c.charSet == 1) v.data = raw;
      else v.data = QString::fromUtf8(raw);
      break;
    }
    case SQL_SHORT: {
      int64_t n = *reinterpret_cast<const int16_t*>(p);
      // Decimals arrive as integers with a negative scale. 12.50 in a column with two decimals is
      // the integer 1250 with scale -2, kept exact as Scaled.
      if (c.scale < 0) v.data = TZValue::Scaled{n, c.scale}; else v.data = n;
      break;
    }
    case SQL_LONG: {
      int64_t n = *reinterpret_cast<const int32_t*>(p);
      if (c.scale < 0) v.data = TZValue::Scaled{n, c.scale}; else v.data = n;
      break;
    }
    case SQL_INT64: {
      int64_t n;
      std::memcpy(&n, p, 8);
      if (c.scale < 0) v.data = TZValue::Scaled{n, c.scale}; else v.data = n;
      break;
    }
    case SQL_FLOAT: v.data = double(*reinterpret_cast<const float*>(p)); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double d;
      std::memcpy(&d, p, 8);
      v.data = d;
      break;
    }
    case SQL_TYPE_DATE: {
      unsigned y, m, d;
      fb::util()->decodeDate(*reinterpret_cast<const ISC_DATE*>(p), &y, &m, &d);
      v.data = QDate(int(y), int(m), int(d));
      break;
    }
    case SQL_TYPE_TIME: {
      unsigned h, mi, s, frac;
      fb::util()->decodeTime(*reinterpret_cast<const ISC_TIME*>(p), &h, &mi, &s, &frac);
      // The engine counts fractions of a second in ten-thousandths, so 1234 becomes 123
      // milliseconds and the last digit is dropped.
      v.data = QTime(int(h), int(mi), int(s), int(frac / 10));
      break;
    }
    case SQL_TIMESTAMP: {
      const ISC_TIMESTAMP* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
      unsigned y, m, d, h, mi, s, frac;
      fb::util()->decodeDate(ts->timestamp_date, &y, &m, &d);
      fb::util()->decodeTime(ts->timestamp_time, &h, &mi, &s, &frac);
      v.data = QDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10)));
      break;
    }
    case SQL_BOOLEAN: v.data = bool(*p); break;
    case SQL_BLOB: {
      ISC_QUAD id;
      std::memcpy(&id, p, sizeof id);
      QByteArray bytes = readBlob(att, tra, &id);
      // Subtype 1 is a text blob and is read as UTF-8; other subtypes are kept as bytes.
      if (c.subType == 1) v.data = QString::fromUtf8(bytes); else v.data = bytes;
      break;
    }
    case SQL_NULL: break;
    default: throw EZDatabaseError(QStringLiteral("Tipo de columna no soportado: %1").arg(c.type));
  }
  return v;
}

// The length given to a text parameter: the column's own when the text fits it, so the same
// statement keeps one message layout whatever the texts, otherwise the text's, rounded up.
unsigned LargoTexto(const Column& c, qsizetype bytes) {
  // An empty text still counts as one byte, so the declared length does not fall to zero.
  const unsigned largo = unsigned(std::max<qsizetype>(1, bytes));
  if ((c.type == SQL_VARYING || c.type == SQL_TEXT) && largo <= c.length) return c.length;
  constexpr unsigned kMaximo = 32765;
  // A text above the largest VARYING keeps its real length here and is not rounded.
  if (largo > kMaximo) return largo;
  // Steps of 64 bytes keep the number of different layouts low: 10 bytes give 64, and 70 bytes for
  // a column that holds fewer give 128.
  return std::min(kMaximo, (largo + 63u) / 64u * 64u);
}

// Builds the input message from the parameter values, letting the engine convert each to its
// column type. The layout for the kinds of values given comes from the statement's kept ones,
// or is built and kept.
class InputMessage {
public:
  // Works in two passes: the first derives the signature from the values and the column types, and
  // the second fills the buffer by the offsets of the layout found. Both index cols by parameter,
  // so execute compares the counts before building this object. Blobs are written through tra on
  // the way.
  InputMessage(IMessageMetadata* prepared, const std::vector<Column>& cols, std::vector<EntradaPreparada>& kept,
               const std::vector<const TZValue*>& values, IAttachment* att, ITransaction* tra) {
    // Encoded once in the first pass, which needs the byte length for the signature, and copied
    // from here in the second.
    std::vector<QByteArray> texts(values.size());
    std::vector<uint32_t> firma;
    firma.reserve(values.size() * 4);
    auto tipo = [&](uint32_t type, uint32_t len, int scale, int charSet) {
      // The character set is shifted by one so that 0 can mean "leave it as it is", since 0 is
      // itself a character set number. Entrada takes the one off again.
      firma.insert(firma.end(), {type, len, uint32_t(scale), uint32_t(charSet + 1)});
    };
    for (unsigned i = 0; i < values.size(); ++i) {
      const TZValue& v = *values[i];
      const Column& c = cols[i];
      if (v.isNull() || c.type == SQL_BLOB) {
        // Type 0 tells Entrada to leave this parameter as the statement describes it. Nulls need
        // no type of their own, and a blob is passed as an id.
        tipo(0, 0, 0, -1);  // the statement's own type
        continue;
      }
      std::visit(
          [&](auto&& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int64_t>) tipo(SQL_INT64, 8, 0, -1);
            else if constexpr (std::is_same_v<T, TZValue::Scaled>) tipo(SQL_INT64, 8, x.scale, -1);
            else if constexpr (std::is_same_v<T, double>) tipo(SQL_DOUBLE, 8, 0, -1);
            else if constexpr (std::is_same_v<T, QString>) {
              texts[i] = x.toUtf8();
              tipo(SQL_VARYING, LargoTexto(c, texts[i].size()), 0, 4);
            } else if constexpr (std::is_same_v<T, QByteArray>) {
              texts[i] = x;
              tipo(SQL_VARYING, LargoTexto(c, texts[i].size()), 0, 0);
            } else if constexpr (std::is_same_v<T, QDate>) tipo(SQL_TYPE_DATE, 4, 0, -1);
            else if constexpr (std::is_same_v<T, QTime>) tipo(SQL_TYPE_TIME, 4, 0, -1);
            else if constexpr (std::is_same_v<T, QDateTime>) tipo(SQL_TIMESTAMP, 8, 0, -1);
            else if constexpr (std::is_same_v<T, bool>) {
              // A boolean for a column of another type, such as a SMALLINT flag, is sent as the
              // integer 0 or 1.
              if (c.type == SQL_BOOLEAN) tipo(SQL_BOOLEAN, 1, 0, -1);
              else tipo(SQL_INT64, 8, 0, -1);
            } else tipo(0, 0, 0, -1);
          },
          v.data);
    }
    // The reference points into the kept vector and is good only until that vector changes, so
    // nothing but the metadata pointer is held beyond the constructor.
    const EntradaPreparada& e = Entrada(prepared, kept, std::move(firma));
    meta_ = e.meta;
    buffer_.assign(e.length, 0);
    for (unsigned i = 0; i < values.size(); ++i) {
      const TZValue& v = *values[i];
      const Column& c = e.cols[i];
      unsigned char* p = buffer_.data() + c.offset;
      short* nullFlag = reinterpret_cast<short*>(buffer_.data() + c.nullOffset);
      if (v.isNull()) { *nullFlag = -1; continue; }
      *nullFlag = 0;
      if (c.type == SQL_BLOB) {
        // The contents go to the engine first, and the message carries only the id that comes
        // back.
        const ISC_QUAD id = writeBlob(att, tra, v.asBytes());
        std::memcpy(p, &id, sizeof(ISC_QUAD));
        continue;
      }
      std::visit(
          [&](auto&& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int64_t>) std::memcpy(p, &x, 8);
            else if constexpr (std::is_same_v<T, TZValue::Scaled>) std::memcpy(p, &x.value, 8);
            else if constexpr (std::is_same_v<T, double>) std::memcpy(p, &x, 8);
            else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>) {
              unsigned short len = static_cast<unsigned short>(texts[i].size());
              // Same form as in decode: a length in two bytes, then the text. The rest of the
              // declared length stays zero and is not part of the value.
              std::memcpy(p, &len, 2);
              std::memcpy(p + 2, texts[i].constData(), len);
            } else if constexpr (std::is_same_v<T, QDate>) {
              ISC_DATE d = fb::util()->encodeDate(unsigned(x.year()), unsigned(x.month()), unsigned(x.day()));
              std::memcpy(p, &d, 4);
            } else if constexpr (std::is_same_v<T, QTime>) {
              ISC_TIME t = fb::util()->encodeTime(unsigned(x.hour()), unsigned(x.minute()), unsigned(x.second()),
                                                  unsigned(x.msec()) * 10);
              std::memcpy(p, &t, 4);
            } else if constexpr (std::is_same_v<T, QDateTime>) {
              ISC_TIMESTAMP ts;
              QDate d = x.date();
              QTime t = x.time();
              ts.timestamp_date = fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
              ts.timestamp_time = fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()),
                                                         unsigned(t.second()), unsigned(t.msec()) * 10);
              std::memcpy(p, &ts, 8);
            } else if constexpr (std::is_same_v<T, bool>) {
              // Here c comes from the layout chosen in the first pass, so the width written agrees
              // with the type that was declared there.
              if (c.type == SQL_BOOLEAN) *p = x ? 1 : 0;
              else { int64_t n = x ? 1 : 0; std::memcpy(p, &n, 8); }
            }
          },
          v.data);
    }
  }
  IMessageMetadata* meta() const { return meta_; }
  void* buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

private:
  // The kept layout for firma, built (and kept) when there is none yet.
  static const EntradaPreparada& Entrada(IMessageMetadata* prepared, std::vector<EntradaPreparada>& kept,
                                         std::vector<uint32_t>&& firma) {
    for (const EntradaPreparada& e : kept)
      if (e.firma == firma) return e;
    fb::Status st;
    // The builder starts from the statement's own metadata, which is why parameters of type 0 can
    // be skipped below.
    IMetadataBuilder* b = prepared->getBuilder(st.get());
    st.check();
    EntradaPreparada e;
    try {
      for (unsigned i = 0; i * 4 < firma.size(); ++i) {
        const uint32_t* f = &firma[i * 4];
        if (f[0] == 0) continue;
        // The low bit declares the parameter nullable.
        b->setType(st.get(), i, f[0] | 1);
        st.check();
        b->setLength(st.get(), i, f[1]);
        st.check();
        // The scale was stored as unsigned; converting it back restores the sign, so -2 comes out
        // as -2.
        b->setScale(st.get(), i, int(f[2]));
        st.check();
        if (f[3] > 0) {
          b->setCharSet(st.get(), i, f[3] - 1);
          st.check();
        }
      }
      e.meta = b->getMetadata(st.get());
      st.check();
    } catch (...) {
      // The builder is released on both paths. When the layout was obtained but its check failed,
      // control also passes through here.
      b->release();
      throw;
    }
    b->release();
    try {
      e.length = e.meta->getMessageLength(st.get());
      st.check();
      e.cols = describe(e.meta);
    } catch (...) {
      e.meta->release();
      throw;
    }
    // Set last, once the layout is complete, so a failure on the way leaves nothing half built in
    // the kept list.
    e.firma = std::move(firma);
    // A statement run with ever new kinds of values keeps only the latest layouts.
    constexpr size_t kGuardadas = 16;
    // The oldest layout built is dropped, not the least recently used, and its metadata is
    // released by hand because the struct does not do it.
    if (kept.size() >= kGuardadas) {
      kept.front().meta->release();
      kept.erase(kept.begin());
    }
    kept.push_back(std::move(e));
    return kept.back();
  }

  IMessageMetadata* meta_ = nullptr;  // kept by the statement
  std::vector<unsigned char> buffer_;
};

// --- Values that do not fit their columns ------------------------------------------------
//
// A text longer than its column, a number outside its column's range or a text that is no
// number for a numeric column is refused with one Spanish message naming the field (the
// parameter's name, which the statements give the column's); the engine's own text, when the
// engine found it, goes to the log only.

const QString kCampoLargo = QStringLiteral("El campo %1 admite a lo más %2 caracteres.");
const QString kCampoRango = QStringLiteral("El valor del campo %1 está fuera del rango permitido.");
const QString kCampoInvalido = QStringLiteral("El valor del campo %1 no es válido.");
// Used when the engine refuses a value and no parameter can be singled out as the cause.
const QString kValorInvalido = QStringLiteral("Un valor no es válido o no cabe en su campo de la base de datos.");

// Characters a text column of `bytes` bytes holds in its character set.
unsigned CaracteresDe(const Column& c) {
  // The low byte holds the character set and the bits above it the collation. Lengths are in
  // bytes: a UTF8 VARCHAR(20) reports 80, and 80 / 4 gives 20 characters.
  switch (c.charSet & 0xFFu) {
    case 4: return c.length / 4;   // UTF8
    case 3: return c.length / 3;   // UNICODE_FSS
    default: return c.length;      // one byte a character (NONE, OCTETS, WIN1252, ...)
  }
}

bool EsTexto(const Column& c) { return c.type == SQL_VARYING || c.type == SQL_TEXT; }
bool EsEntero(const Column& c) { return c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64; }

// The largest magnitude a whole-number column holds.
__int128 LimiteEntero(const Column& c) {
  // Gives the positive limit; the negative one is a unit further, so callers test against -limit -
  // 1. The 128-bit result lets them add or subtract that unit without overflow.
  if (c.type == SQL_SHORT) return 32767;
  if (c.type == SQL_LONG) return 2147483647;
  return INT64_MAX;
}

// v * 10^scale expressed in the column's scale fits the column.
bool CabeEntero(const Column& c, __int128 v, int scale) {
  const int t = c.scale;
  if (scale > t) {
    // Testing after each multiplication stops the growth long before 128 bits are full. The value
    // 1234 for a SMALLINT with two decimals becomes 12340 and then 123400, which exceeds 32767.
    for (int k = 0; k < scale - t; ++k) {
      v *= 10;
      if (v > LimiteEntero(c) || v < -LimiteEntero(c) - 1) return false;
    }
  } else if (scale < t) {
    const int d = t - scale;
    // Dividing a 64-bit value by 10^19 or more leaves less than one unit, which fits.
    if (d > 18) return true;
    // Decimals beyond those of the column do not affect the range: 1239 with scale -3 is compared
    // as 123 in a column with two decimals.
    v /= kPow10[d];
  }
  return v <= LimiteEntero(c) && v >= -LimiteEntero(c) - 1;
}

// Why the value cannot go into the column the statement puts it in, or nothing when it can.
// Texts count without their trailing blanks, as the engine cuts those silently.
std::optional<QString> NoCabe(const Column& c, const TZValue& v, const QString& campo) {
  // Nulls pass, since only the size or range of a value is judged here.
  if (v.isNull()) return std::nullopt;
  if (EsTexto(c)) {
    if (auto s = std::get_if<QString>(&v.data)) {
      qsizetype fin = s->size();
      while (fin > 0 && s->at(fin - 1) == QLatin1Char(' ')) --fin;
      const QStringView texto = QStringView(*s).left(fin);
      // QString counts UTF-16 units, and a character outside the basic plane takes two. Leaving
      // out the low surrogates counts it once, as the column does.
      const qsizetype caracteres = texto.size() - std::count_if(texto.begin(), texto.end(), [](QChar ch) { return ch.isLowSurrogate(); });
      if (caracteres > qsizetype(CaracteresDe(c))) return kCampoLargo.arg(campo).arg(CaracteresDe(c));
    } else if (auto b = std::get_if<QByteArray>(&v.data)) {
      if (b->size() > qsizetype(c.length)) return kCampoLargo.arg(campo).arg(c.length);
    }
    // Numbers, dates and booleans given to a text column are not measured; the engine converts
    // them and complains if they do not fit.
    return std::nullopt;
  }
  if (EsEntero(c)) {
    if (auto n = std::get_if<int64_t>(&v.data)) {
      if (!CabeEntero(c, *n, 0)) return kCampoRango.arg(campo);
    } else if (auto x = std::get_if<TZValue::Scaled>(&v.data)) {
      if (!CabeEntero(c, x->value, x->scale)) return kCampoRango.arg(campo);
    } else if (auto d = std::get_if<double>(&v.data)) {
      // Dividing by 10^scale expresses the number in units of the column: 327.67 with scale -2
      // gives 32767, the largest a SMALLINT holds. Infinities and NaN are refused as well.
      const long double escalado = static_cast<long double>(*d) / static_cast<long double>(std::pow(10.0L, c.scale));
      if (!std::isfinite(*d) || std::fabs(escalado) >= static_cast<long double>(LimiteEntero(c)) + 1) return kCampoRango.arg(campo);
    }
  }
  // A text for a numeric column passes this test. If the engine then refuses it, CampoSospechoso
  // looks for the field.
  return std::nullopt;
}

// The name under which a parameter is shown to the user.
QString NombreCampo(const QString& parametro, size_t posicion) {
  // A parameter without a name is shown by its position, counted from one.
  return parametro.isEmpty() ? QString::number(posicion + 1) : parametro.toUpper();
}

// The first value that does not fit its column, as the message that refuses it.
std::optional<QString> PrimeroQueNoCabe(const std::vector<Column>& cols, const std::vector<const TZValue*>& values,
                                        const QStringList& nombres) {
  // Stops at the shorter list, because a wrong number of parameters is reported later by execute
  // with a message of its own.
  for (size_t i = 0; i < values.size() && i < cols.size(); ++i)
    if (auto m = NoCabe(cols[i], *values[i], NombreCampo(nombres.value(qsizetype(i)), i))) return m;
  return std::nullopt;
}

// The engine's complaints about a value: overflow, truncation, conversion (by themselves, or
// as the statement's "Dynamic SQL Error" with their SQL code).
bool EsErrorDeValor(const EZDatabaseError& e) {
  const long code = e.ErrorCode();
  const int sql = e.SqlCode();
  return code == isc_arith_except || code == isc_convert_error || code == isc_string_truncation || sql == -303 ||
         sql == -413 || sql == -802;
}

// For an engine complaint about a value, the field most likely meant: a text given to a
// numeric or date column that is no number or date.
QString CampoSospechoso(const std::vector<Column>& cols, const std::vector<const TZValue*>& values,
                        const QStringList& nombres) {
  // Looks only at texts given to columns that are not text, and returns the first that cannot be
  // read as the kind the column needs. An empty result means that no field could be blamed.
  for (size_t i = 0; i < values.size() && i < cols.size(); ++i) {
    const Column& c = cols[i];
    const QString* s = std::get_if<QString>(&values[i]->data);
    if (!s || EsTexto(c)) continue;
    const QString t = s->trimmed();
    bool ok = false;
    if (EsEntero(c) || c.type == SQL_DOUBLE || c.type == SQL_FLOAT) {
      t.toDouble(&ok);
    } else if (c.type == SQL_TYPE_DATE || c.type == SQL_TIMESTAMP || c.type == SQL_TYPE_TIME) {
      // The parser reports failure by throwing, so the exception is turned into the answer here
      // and goes no further.
      try {
        parseDateTimeText(t);
        ok = true;
      } catch (const EZDatabaseError&) {
      }
    } else {
      // Other column kinds, such as blobs, have no test, so they are not named as the culprit.
      ok = true;
    }
    if (!ok) return NombreCampo(nombres.value(qsizetype(i)), i);
  }
  return QString();
}

}  // namespace

void TZQuery::prepare() {
  // Statements outlive transactions; one prepared per SQL text and attachment, shared through
  // the connection's cache by every query that runs the same text.
  auto vigente = [this](const std::shared_ptr<Prepared>& p) {
    // The statement must belong to the attachment the connection has now. Comparing the tokens
    // also rejects one prepared before a reconnect, or on another connection.
    return p && !p->token.expired() && p->token.lock() == Connection->attachmentToken().lock();
  };
  if (vigente(prepared_)) return;
  // The cache stores untyped pointers; the cast holds because the entries put in below are
  // Prepared objects.
  prepared_ = std::static_pointer_cast<Prepared>(Connection->CachedStatement(engineSql_));
  if (vigente(prepared_)) return;
  prepared_.reset();
  auto p = std::make_shared<Prepared>();
  fb::Status st;
  QByteArray text = engineSql_.toUtf8();
  // Preparing needs a transaction, but the statement is not tied to it. The shared read
  // transaction serves when no explicit one is open, so nothing has to be committed for it.
  ITransaction* tra = Connection->transaction();
  if (!tra) tra = Connection->readTransaction();
  p->stmt = Connection->attachment()->prepare(st.get(), tra, 0, text.constData(), SQL_DIALECT_V6,
                                              IStatement::PREPARE_PREFETCH_METADATA);
  st.check();
  // Set before the calls that follow, any of which may fail: the destructor then finds the
  // attachment alive and frees the statement on the engine too.
  p->token = Connection->attachmentToken();
  p->type = p->stmt->getType(st.get());
  st.check();
  p->inMeta = p->stmt->getInputMetadata(st.get());
  st.check();
  p->outMeta = p->stmt->getOutputMetadata(st.get());
  st.check();
  p->inCols = describe(p->inMeta);
  p->outCols = describe(p->outMeta);
  p->outLength = p->outMeta->getMessageLength(st.get());
  st.check();
  // A plain search of the text, which also matches inside a literal or a comment. Such a match
  // costs only a separate read transaction.
  p->monitor = engineSql_.contains(QLatin1String("MON$"), Qt::CaseInsensitive);
  prepared_ = std::move(p);
  if (prepared_->type == isc_info_sql_stmt_ddl) {
    // A schema change: statements prepared and reads made before it may hold what it changes.
    Connection->ClearStatementCache();
    if (!Connection->transaction()) Connection->EndReadTransaction();
  } else {
    // Schema changes stay out of the cache; other statements enter it once they are completely
    // described.
    Connection->CacheStatement(engineSql_, prepared_);
  }
}

// Checks what can be known without the engine, in an order that gives the most useful message:
// connection, thread, attachment, text and parameter values.
void TZQuery::run(bool wantRows) {
  if (!Connection) throw EZDatabaseError(QStringLiteral("La consulta no tiene conexión"));
  Connection->CheckThread();
  if (!Connection->Connected()) throw EZDatabaseError(QStringLiteral("No hay conexión con la base de datos"));
  if (engineSql_.trimmed().isEmpty()) throw EZDatabaseError(QStringLiteral("La consulta está vacía"));
  // A parameter never given a value is a mistake of the caller, not a NULL.
  for (int idx : paramOrder_) {
    const TZParam& p = *params_[size_t(idx)];
    if (!p.Assigned()) throw EZDatabaseError(QStringLiteral("No se asignó valor al parámetro '%1'").arg(p.Name()));
  }
  // Everything from here waits on the engine, and on a server may wait for an answer that
  // never comes: the connection's watch bounds it.
  Connection->EsperaServidor([&] { runPrepared(wantRows); });
}

void TZQuery::runPrepared(bool wantRows) {
  // The old result goes first, so a failure further on leaves the query closed and not showing
  // rows of the previous run.
  Close();
  rowsAffected_ = 0;
  prepare();

  std::vector<const TZValue*> values;
  QStringList nombres;
  for (int idx : paramOrder_) {
    // One pointer for each ?, so a parameter used twice appears twice. The values stay in params_,
    // which is not changed while the statement runs.
    values.push_back(&params_[size_t(idx)]->value());
    nombres << params_[size_t(idx)]->Name();
  }
  // Tested before a transaction is started or a blob written, so a refused value leaves nothing to
  // undo.
  if (const auto m = PrimeroQueNoCabe(prepared_->inCols, values, nombres)) {
    synlog::Log(synlog::sllError, QStringLiteral("%1 Sentencia: %2").arg(*m, engineSql_.simplified()));
    // Carries codes that EsErrorDeValor recognises, so callers can treat it like a refusal by the
    // engine. It is thrown outside the try below and keeps its own message.
    throw EZDatabaseError(*m, isc_arith_except, -303);
  }

  const unsigned type = prepared_->type;
  // A plain read outside an explicit transaction runs in the connection's read-only transaction
  // and commits nothing; everything else commits on its own as before.
  const bool lectura = !Connection->transaction() && type == isc_info_sql_stmt_select && !prepared_->escritura;
  try {
    if (!lectura) {
      execute(wantRows, false);
      return;
    }
    try {
      execute(wantRows, true);
    } catch (const EZDatabaseError& e) {
      // Rows already handed out one by one cannot be taken back and read again.
      if (e.ErrorCode() != isc_read_only_trans || entregadas_ > 0) throw;
      // The select writes after all (a procedure that stores rows): from now on it runs in a
      // writing transaction of its own.
      prepared_->escritura = true;
      // The failed attempt has cleared its rows and fields, so this one starts clean. The flag is
      // in the shared statement, so other queries with the same text go straight to a writing
      // transaction.
      execute(wantRows, false);
    }
  } catch (const EZDatabaseError& e) {
    // Errors that are not about a value, such as a lock conflict or a lost connection, pass on
    // unchanged.
    if (!EsErrorDeValor(e)) throw;
    // The user reads which field is wrong; the engine's words go to the log.
    synlog::Log(synlog::sllError, QStringLiteral("%1 Sentencia: %2").arg(e.Message(), engineSql_.simplified()));
    const QString campo = CampoSospechoso(prepared_->inCols, values, nombres);
    // The message is replaced but the engine's codes are kept for callers that decide by them.
    throw EZDatabaseError(campo.isEmpty() ? kValorInvalido : kCampoInvalido.arg(campo), e.ErrorCode(), e.SqlCode());
  }
}

// Runs the prepared statement once: chooses the transaction, builds the message, collects the rows
// and, if it started the transaction, commits it. On failure it rolls back only a transaction of
// its own, so an explicit one stays open for the caller to end.
void TZQuery::execute(bool wantRows, bool lectura) {
  IAttachment* att = Connection->attachment();
  // A read of the monitoring tables takes a read-only transaction of its own.
  const bool lecturaPropia = lectura && prepared_->monitor;
  // Three cases: a monitoring read leaves this null to get a fresh transaction, another plain read
  // shares the connection's, and the rest use the explicit transaction or, if there is none, get
  // one of their own.
  ITransaction* tra = lecturaPropia ? nullptr : lectura ? Connection->readTransaction() : Connection->transaction();
  const bool own = !tra;
  if (own) tra = lecturaPropia ? TransaccionDeLectura(att) : Connection->beginTransaction();
  fb::Status st;
  try {
    const size_t inCount = prepared_->inCols.size();
    // Must come before InputMessage, which indexes the columns by parameter number.
    if (inCount != paramOrder_.size()) {
      throw EZDatabaseError(QStringLiteral("La consulta espera %1 parámetros y tiene %2").arg(inCount).arg(paramOrder_.size()));
    }
    std::vector<const TZValue*> values;
    for (int idx : paramOrder_) values.push_back(&params_[size_t(idx)]->value());
    InputMessage in(prepared_->inMeta, prepared_->inCols, prepared_->entradas, values, att, tra);

    const std::vector<Column>& cols = prepared_->outCols;
    // Fields are created for each run, before the first row, because moveTo binds them as soon as
    // there is something to show.
    for (const Column& c : cols) fields_.push_back(std::make_unique<TZField>(c.name, int(c.type), int(c.subType), c.scale));
    // At least one byte, so there is a valid address even for a statement that returns no columns.
    std::vector<unsigned char> outBuf(std::max(1u, prepared_->outLength));

    const unsigned type = prepared_->type;
    const bool isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    if (isSelect) {
      IResultSet* rs = prepared_->stmt->openCursor(st.get(), tra, in.meta(), in.buffer(), prepared_->outMeta, 0);
      st.check();
      try {
        if (wantRows) {
          // The loop ends both at the last row and on an error. The check after it tells the two
          // apart, so a broken read is not taken for a short result.
          while (rs->fetchNext(st.get(), outBuf.data()) == IStatus::RESULT_OK) {
            std::vector<TZValue> row;
            row.reserve(cols.size());
            for (const Column& c : cols) row.push_back(decode(c, outBuf.data(), att, tra));
            if (fila_) {
              // When Recorre is running, only the current row is kept, so memory does not grow
              // with the result. Clearing destroys what the fields point to, and moveTo binds them
              // to the new row before the caller sees it.
              rows_.clear();
              rows_.push_back(std::move(row));
              moveTo(0);
              // Counted before the call, so that a failure inside it already prevents runPrepared
              // from starting the select again.
              ++entregadas_;
              (*fila_)();
              continue;
            }
            rows_.push_back(std::move(row));
          }
          st.check();
        }
        // Closing gives up the cursor when it succeeds; when it fails, the check throws and the
        // handler below releases it.
        rs->close(st.get());
        st.check();
      } catch (...) {
        rs->release();
        throw;
      }
    } else {
      if (wantRows && cols.empty()) {
        throw EZDatabaseError(QStringLiteral("La sentencia no devuelve registros"));
      }
      // A statement that returns values without a cursor, such as INSERT with RETURNING, delivers
      // its single row in this same call.
      prepared_->stmt->execute(st.get(), tra, in.meta(), in.buffer(), cols.empty() ? nullptr : prepared_->outMeta,
                               cols.empty() ? nullptr : outBuf.data());
      st.check();
      rowsAffected_ = int(prepared_->stmt->getAffectedRecords(st.get()));
      st.check();
      if (!cols.empty()) {
        std::vector<TZValue> row;
        for (const Column& c : cols) row.push_back(decode(c, outBuf.data(), att, tra));
        rows_.push_back(std::move(row));
      }
    }
    if (own)
      Connection->EsperaServidor(
          [&] {
            // Comes after all rows are decoded, since reading their blobs needs the transaction.
            // Passing true marks the wait as a commit, for which a cut connection gives a
            // different message.
            tra->commit(st.get());
            st.check();
          },
          true);
  } catch (...) {
    if (own) {
      fb::Status st2;
      tra->rollback(st2.get());
      // Commit and rollback give up the interface when they succeed, so it is released by hand
      // only after a rollback that failed.
      if (st2.failed()) tra->release();
    }
    rows_.clear();
    fields_.clear();
    throw;
  }
  // A select counts as open even without rows, and so does a statement that returned columns. A
  // plain update has neither and leaves the query closed.
  if (isc_info_sql_stmt_select == prepared_->type || !rows_.empty() || !fields_.empty()) {
    active_ = true;
    moveTo(0);
  }
}

void TZQuery::Open() { run(true); }

void TZQuery::ExecSQL() { run(false); }

// Hands the rows to Fila one at a time and leaves the query closed. Fila must not close or run
// this query or change its SQL, because the loop in execute is still using its rows, fields and
// statement.
void TZQuery::Recorre(const std::function<void()>& Fila) {
  fila_ = &Fila;
  entregadas_ = 0;
  try {
    run(true);
  } catch (...) {
    // The pointer refers to the caller's function and must not outlive this call; left set, the
    // next Open would call it for its rows.
    fila_ = nullptr;
    Close();
    throw;
  }
  fila_ = nullptr;
  Close();
}

// Clamps the position and sets both end marks from the index asked for. With 3 rows, index 5 stays
// on the last row with eof_ set, and index -1 on the first with bof_ set. Without rows both marks
// are set.
void TZQuery::moveTo(int index) {
  const int n = int(rows_.size());
  bof_ = index <= 0;
  eof_ = index >= n || n == 0;
  if (n == 0) {
    current_ = -1;
  } else {
    current_ = std::clamp(index, 0, n - 1);
  }
  for (size_t k = 0; k < fields_.size(); ++k) {
    // Fields point straight at the stored values, so each move has to bind them all again.
    fields_[k]->bind(current_ >= 0 ? &rows_[size_t(current_)][k] : nullptr);
  }
}

void TZQuery::First() { moveTo(0); }

void TZQuery::Next() {
  if (rows_.empty() || current_ + 1 >= int(rows_.size())) {
    // On the last row the position stays and only the mark changes, so a loop that tests Eof
    // before each Next sees the last row once.
    eof_ = true;
    return;
  }
  moveTo(current_ + 1);
  bof_ = false;
}

void TZQuery::Prior() {
  // On the first row only the mark is set, and the fields keep showing that row.
  if (current_ <= 0) { bof_ = true; return; }
  moveTo(current_ - 1);
}

// Being on the last row is not the end: eof_ stays false until Next is called there, so the row
// can still be processed by a loop. It is true only when there are no rows.
void TZQuery::Last() {
  moveTo(int(rows_.size()) - 1);
  eof_ = rows_.empty();
  if (!rows_.empty()) eof_ = false;
}

void TZQuery::MoveBy(int distance) {
  if (rows_.empty()) return;
  int target = current_ + distance;
  // A move past either end stops on the outermost row and sets its mark: from the second of five
  // rows, a move by 10 ends on the fifth with eof_ set.
  if (target >= int(rows_.size())) { moveTo(int(rows_.size()) - 1); eof_ = true; return; }
  if (target < 0) { moveTo(0); bof_ = true; return; }
  moveTo(target);
}

bool TZQuery::Eof() const { return eof_; }
bool TZQuery::Bof() const { return bof_; }
// Counted from one; 0 means that there is no current row.
int TZQuery::RecNo() const { return current_ < 0 ? 0 : current_ + 1; }

// An index out of range throws std::out_of_range, not EZDatabaseError. The reference is good until
// the query is closed or run again.
TZField& TZQuery::Fields(int index) { return *fields_.at(size_t(index)); }

// Ignores case and returns the first match, so when a join gives two columns the same name, the
// second is reached only by index or by giving it an alias.
TZField* TZQuery::FindField(const QString& name) {
  for (auto& f : fields_) {
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
  }
  return nullptr;
}

TZField& TZQuery::FieldByName(const QString& name) {
  if (TZField* f = FindField(name)) return *f;
  throw EZDatabaseError(QStringLiteral("No se encontró el campo '%1'").arg(name));
}

// Names are unique in params_ without regard to case, so one value serves all the places where the
// name appears in the text.
TZParam* TZQuery::FindParam(const QString& name) {
  for (auto& p : params_) {
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  }
  return nullptr;
}

// The reference stays good while the name remains in the SQL, because sqlChanged carries the
// object over to the new text.
TZParam& TZQuery::ParamByName(const QString& name) {
  if (TZParam* p = FindParam(name)) return *p;
  throw EZDatabaseError(QStringLiteral("No se encontró el parámetro '%1'").arg(name));
}

} // namespace db
