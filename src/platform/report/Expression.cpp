/*
 * Turns expression text into a tree of nodes and evaluates that tree against a context that
 * supplies fields, names, functions and totals. Compiling runs a recursive descent parser once,
 * while the optional hooks say which names are datasets and hand out a slot per aggregate.
 * Evaluation walks the tree again at every call and picks integer, money, date or floating
 * arithmetic from the kinds of the operands. The text side uses the same values: a memo is split
 * into literals and expressions with their own formats, and results are then printed by format
 * kind. Errors detected here are thrown as EEvalError.
 */
#include "platform/report/Expression.h"

#include "platform/ui/Formats.h"

#include <cmath>
#include <limits>

namespace report {

using Kind = Value::Kind;
using BuiltinFn = Value (*)(const std::vector<Value>& args, EvalContext& ctx);

// The op decides which members count: a Literal uses value, a Field name, name2 and cache, a Call
// name and builtin, an Aggregate name and slot. Operands sit in args in source order, so an Iif
// holds condition, true branch and false branch. After parsing, nothing in the node changes except
// cache.
struct Node {
  enum class Op : quint8 {
    Literal, Field, Name, Call, Iif, Aggregate,
    Neg, Not, Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Eq, Ne, Lt, Gt, Le, Ge
  };
  Op op = Op::Literal;
  Value value;
  QString name;      // Field: dataset; Name, Call: the name as written
  QString name2;     // Field: field
  std::vector<NodePtr> args;
  // Resolved while parsing. Null means the call is put to EvalContext::Call at evaluation time.
  BuiltinFn builtin = nullptr;
  // The number AddAggregate returned, passed back to EvalContext::Aggregate; -1 in other nodes.
  int slot = -1;
  // Handed to EvalContext::Field by reference at every evaluation, so a context can keep its
  // lookup from one row to the next.
  FieldCache cache;
};

namespace {

// Being noreturn, it can end a function that returns a Value without a dummy return after it.
[[noreturn]] void fail(const QString& message) { throw EEvalError(message); }

// --- Arithmetic ------------------------------------------------------------

bool isIntLike(const Value& v) { return v.kind() == Kind::Int || v.kind() == Kind::Null || v.kind() == Kind::Bool; }
// Kinds that add, compare and multiply without going through a double. Null and Bool count as
// integers here, so they do not push a money sum into floating point.
bool isExact(const Value& v) { return isIntLike(v) || v.kind() == Kind::Money; }

Value moneyResult(const money::Currency& c) { return Value::fromMoney(c); }

// The order of the tests sets the result kind: text wins for +, then dates, then integers, then
// money, and floating point takes the rest. Text under - is not joined but converted to a number.
Value addSub(const Value& a, const Value& b, bool add) {
  if (add && (a.isText() || b.isText())) return Value::fromText(a.toText() + b.toText());
  if (a.isDateTime() || b.isDateTime()) {
    // Two dates subtract to a number of days: noon of the 10th less midnight of the 9th is 1.5.
    // Other mixes with a date, such as a date plus 30, give a date again.
    if (!add && a.isDateTime() && b.isDateTime()) return Value::fromFloat(a.toDouble() - b.toDouble());
    const double r = add ? a.toDouble() + b.toDouble() : a.toDouble() - b.toDouble();
    return Value::fromDateTime(FromDelphiDate(r));
  }
  if (isIntLike(a) && isIntLike(b)) {
    int64_t r;
    const bool over = add ? __builtin_add_overflow(a.toInt(), b.toInt(), &r) : __builtin_sub_overflow(a.toInt(), b.toInt(), &r);
    // On overflow nothing is returned here and control drops to the floating point line at the
    // end, so 9223372036854775807 + 1 gives about 9.22E18 instead of wrapping.
    if (!over) return Value::fromInt(r);
  } else if (isExact(a) && isExact(b)) {
    const money::Currency x = a.toMoney(), y = b.toMoney();
    return moneyResult(add ? x + y : x - y);
  }
  return Value::fromFloat(add ? a.toDouble() + b.toDouble() : a.toDouble() - b.toDouble());
}

// Integers stay integers unless the product overflows, and money with an exact factor stays money.
// A Float operand makes the result Float.
Value mul(const Value& a, const Value& b) {
  if (isIntLike(a) && isIntLike(b)) {
    int64_t r;
    if (!__builtin_mul_overflow(a.toInt(), b.toInt(), &r)) return Value::fromInt(r);
  } else if (isExact(a) && isExact(b)) {
    try {
      // An integer factor is used as it is, not turned into money first, so a large count does not
      // have to fit the money range.
      if (isIntLike(b)) return moneyResult(a.toMoney() * b.toInt());
      if (isIntLike(a)) return moneyResult(b.toMoney() * a.toInt());
      return moneyResult(a.toMoney() * b.toMoney());
    } catch (const std::exception&) {
      // out of the money range: fall back to floating point below
    }
  }
  return Value::fromFloat(a.toDouble() * b.toDouble());
}

// This is the / operator, which does not return an integer: 7 / 2 is 3.5 and 6 / 2 is a Float 3.
// Money divided by an exact value stays money. The zero test comes first because both paths below
// divide.
Value divide(const Value& a, const Value& b) {
  if (b.toDouble() == 0) fail(QStringLiteral("División entre cero"));
  if (a.kind() == Kind::Money && isExact(b)) {
    // A quotient the money type rejects is computed in floating point below, as in mul.
    try {
      return moneyResult(a.toMoney() / b.toMoney());
    } catch (const std::exception&) {
    }
  }
  return Value::fromFloat(a.toDouble() / b.toDouble());
}

// Gives -1, 0 or 1 and serves all six comparison operators. The tests run from the most specific
// pair of kinds to the general one, so a new kind has to be placed with that order in mind.
int compareValues(const Value& a, const Value& b) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  // Two nulls are equal here, unlike in SQL, so a null field compared with NULL by = gives true.
  if (a.isNull() && b.isNull()) return 0;
  if ((a.isText() || a.isNull()) && (b.isText() || b.isNull())) return sign(a.toText().compare(b.toText()), 0);
  if (a.isText() || b.isText()) {
    const Value& t = a.isText() ? a : b;
    const Value& o = a.isText() ? b : a;
    // Text that is neither blank nor a number is compared with a number as text. Numeric text
    // falls through to the numeric comparison at the end, so '12' is greater than 5, although as
    // text it would sort before it.
    if (o.isNumber() && !ui::TryStrToFloat(*t.asText()) && !t.asText()->trimmed().isEmpty())
      return sign(a.toText().compare(b.toText()), 0);
    if (o.isDateTime()) return sign(a.toDateTime(), b.toDateTime());
    if (o.kind() == Kind::Bool) return sign(int(a.toBool()), int(b.toBool()));
  }
  if (a.isDateTime() && b.isDateTime()) return sign(*a.asDateTimePtr(), *b.asDateTimePtr());
  // Compared as 64-bit integers, since a double cannot tell neighbouring values apart above 2^53.
  if (isIntLike(a) && isIntLike(b)) return sign(a.toInt(), b.toInt());
  // Raw amounts share one scale, so comparing them compares the money exactly.
  if (isExact(a) && isExact(b)) return sign(a.toMoney().raw(), b.toMoney().raw());
  return sign(a.toDouble(), b.toDouble());
}

// Two integers combine bit by bit, so 6 and 3 gives 2. If either side is of another kind, both are
// read as booleans and the result is a Bool.
Value logic(Node::Op op, const Value& a, const Value& b) {
  if (a.kind() == Kind::Int && b.kind() == Kind::Int) {
    const int64_t x = *a.asInt(), y = *b.asInt();
    return Value::fromInt(op == Node::Op::And ? (x & y) : op == Node::Op::Or ? (x | y) : (x ^ y));
  }
  const bool x = a.toBool(), y = b.toBool();
  return Value::fromBool(op == Node::Op::And ? (x && y) : op == Node::Op::Or ? (x || y) : (x != y));
}

// --- Built-in functions ------------------------------------------------------

QString numberPattern(int decimals, bool grouping) {
  // Two decimals with grouping give #,##0.00; zero or negative decimals leave out the point.
  QString p = grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (decimals > 0) p += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  return p;
}

// Money and ordinary integers are formatted as Currency, so their digits do not pass through a
// double.
QString formatNumber(const QString& pattern, const Value& v) {
  if (v.kind() == Kind::Money) return ui::FormatCurr(pattern, *v.asMoney());
  if (isIntLike(v)) {
    const int64_t n = v.toInt();
    // The number is multiplied by kScale next, so integers of this size or beyond go to
    // FormatFloat rather than risk overflowing the scaled value.
    if (n > -900000000000000LL && n < 900000000000000LL)
      return ui::FormatCurr(pattern, money::Currency::fromRaw(n * money::Currency::kScale));
  }
  return ui::FormatFloat(pattern, v.toDouble());
}

// The parser has already checked the argument count against the table, so this function and those
// below index their arguments without testing the size.
Value fnFormatFloat(const std::vector<Value>& a, EvalContext&) { return Value::fromText(formatNumber(a[0].toText(), a[1])); }
Value fnFormatDateTime(const std::vector<Value>& a, EvalContext&) {
  return Value::fromText(ui::FormatDateTime(a[0].toText(), a[1].toDateTime()));
}
Value fnDate(const std::vector<Value>&, EvalContext&) {
  // Midnight is set explicitly so the value carries no time of day and can equal a plain date.
  return Value::fromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}
Value fnTime(const std::vector<Value>&, EvalContext&) {
  // The time of day is placed on the epoch day, so its day number holds just the fraction.
  return Value::fromDateTime(QDateTime(DelphiEpoch(), QTime::currentTime()));
}
Value fnNow(const std::vector<Value>&, EvalContext&) { return Value::fromDateTime(QDateTime::currentDateTime()); }
// Positions count from 1. A start below 1 becomes 1 without shortening the count, and a start past
// the end or a count of zero or less gives an empty text. Copy('ABCDE', 2, 3) takes mid(1, 3),
// which is BCD.
Value fnCopy(const std::vector<Value>& a, EvalContext&) {
  const QString s = a[0].toText();
  int64_t index = a[1].toInt();
  const int64_t count = a[2].toInt();
  if (index < 1) index = 1;
  if (count <= 0 || index > s.size()) return Value::fromText(QString());
  // Capping the count at the text length keeps a huge count within qsizetype; mid itself stops at
  // the end of the text.
  return Value::fromText(s.mid(qsizetype(index - 1), qsizetype(std::min<int64_t>(count, s.size()))));
}
Value fnLength(const std::vector<Value>& a, EvalContext&) { return Value::fromInt(a[0].toText().size()); }
Value fnPos(const std::vector<Value>& a, EvalContext&) {
  // The text sought is the first argument. indexOf counts from 0 and gives -1 when nothing is
  // found, so adding 1 gives a position from 1, or 0 for not found.
  return Value::fromInt(a[1].toText().indexOf(a[0].toText()) + 1);
}
Value fnUpper(const std::vector<Value>& a, EvalContext&) { return Value::fromText(a[0].toText().toUpper()); }
Value fnLower(const std::vector<Value>& a, EvalContext&) { return Value::fromText(a[0].toText().toLower()); }
Value fnTrim(const std::vector<Value>& a, EvalContext&) { return Value::fromText(a[0].toText().trimmed()); }
Value fnTrimLeft(const std::vector<Value>& a, EvalContext&) {
  QString s = a[0].toText();
  qsizetype i = 0;
  while (i < s.size() && s[i].isSpace()) ++i;
  return Value::fromText(s.mid(i));
}
Value fnTrimRight(const std::vector<Value>& a, EvalContext&) {
  QString s = a[0].toText();
  qsizetype n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return Value::fromText(s.left(n));
}
// No rounding is done here: the result is whatever Value::toInt makes of a fraction.
Value fnRound(const std::vector<Value>& a, EvalContext&) { return Value::fromInt(a[0].toInt()); }
// Cuts toward zero for every kind. Integer division does so for money, so -2.75 becomes -2, not
// -3.
Value fnTrunc(const std::vector<Value>& a, EvalContext&) {
  if (a[0].kind() == Kind::Money) return Value::fromInt(a[0].asMoney()->raw() / money::Currency::kScale);
  if (isIntLike(a[0])) return Value::fromInt(a[0].toInt());
  const double d = std::trunc(a[0].toDouble());
  // Converting a double outside the 64-bit range to an integer is undefined in C++, so the limit
  // sits just below 2^63, about 9.223E18.
  if (std::fabs(d) > 9.2e18) fail(QStringLiteral("Número fuera de rango"));
  return Value::fromInt(int64_t(d));
}
// Cuts like fnTrunc but keeps the kind: money stays money and a Float stays a Float, which also
// spares it the integer range limit.
Value fnInt(const std::vector<Value>& a, EvalContext&) {
  if (a[0].kind() == Kind::Money) {
    // The remainder takes the sign of the amount, so subtracting it moves toward zero: -2.75 less
    // -0.75 is -2.00.
    const int64_t raw = a[0].asMoney()->raw();
    return Value::fromMoney(money::Currency::fromRaw(raw - raw % money::Currency::kScale));
  }
  if (isIntLike(a[0])) return Value::fromInt(a[0].toInt());
  return Value::fromFloat(std::trunc(a[0].toDouble()));
}
// Keeps the sign of its argument, so Frac(-2.75) is -0.75 and Int plus Frac gives the number back.
Value fnFrac(const std::vector<Value>& a, EvalContext&) {
  if (a[0].kind() == Kind::Money) return Value::fromMoney(money::Currency::fromRaw(a[0].asMoney()->raw() % money::Currency::kScale));
  if (isIntLike(a[0])) return Value::fromInt(0);
  const double d = a[0].toDouble();
  return Value::fromFloat(d - std::trunc(d));
}
Value fnAbs(const std::vector<Value>& a, EvalContext&) {
  if (a[0].kind() == Kind::Money) return Value::fromMoney(a[0].asMoney()->raw() < 0 ? -*a[0].asMoney() : *a[0].asMoney());
  if (isIntLike(a[0])) return Value::fromInt(std::llabs(a[0].toInt()));
  return Value::fromFloat(std::fabs(a[0].toDouble()));
}
Value fnStr(const std::vector<Value>& a, EvalContext&) { return Value::fromText(a[0].toText()); }
Value fnIntToStr(const std::vector<Value>& a, EvalContext&) { return Value::fromText(QString::number(a[0].toInt())); }
// Also serves CURRTOSTR. Money is printed from its own type, so its decimals do not go through a
// double.
Value fnFloatToStr(const std::vector<Value>& a, EvalContext&) {
  if (a[0].kind() == Kind::Money) return Value::fromText(ui::CurrToStr(*a[0].asMoney()));
  return Value::fromText(ui::FloatToStr(a[0].toDouble()));
}
// The whole text, apart from surrounding blanks, must be an integer: an empty text or 12.5 raises
// an error instead of giving 0.
Value fnStrToInt(const std::vector<Value>& a, EvalContext&) {
  bool ok = false;
  const QString t = a[0].toText().trimmed();
  const qlonglong n = t.toLongLong(&ok);
  if (!ok) fail(QStringLiteral("\"%1\" no es un número entero válido").arg(t));
  return Value::fromInt(n);
}
Value fnStrToFloat(const std::vector<Value>& a, EvalContext&) {
  const QString t = a[0].toText();
  auto d = ui::TryStrToFloat(t);
  if (!d) fail(QStringLiteral("\"%1\" no es un número válido").arg(t));
  return Value::fromFloat(*d);
}
Value fnStrToCurr(const std::vector<Value>& a, EvalContext&) {
  const QString t = a[0].toText();
  auto c = money::Currency::parse(t.trimmed());
  if (!c) fail(QStringLiteral("\"%1\" no es un importe válido").arg(t));
  return Value::fromMoney(*c);
}
Value fnDateToStr(const std::vector<Value>& a, EvalContext&) {
  return Value::fromText(ui::FormatDateTime(ui::ShortDateFormat(), a[0].toDateTime()));
}
Value fnTimeToStr(const std::vector<Value>& a, EvalContext&) {
  return Value::fromText(ui::FormatDateTime(ui::LongTimeFormat(), a[0].toDateTime()));
}
Value fnDateTimeToStr(const std::vector<Value>& a, EvalContext&) {
  // Wrapping the date in a Value makes the result match what a date-time prints when it has no
  // format.
  return Value::fromText(Value::fromDateTime(a[0].toDateTime()).toText());
}
// Reuses the text-to-date conversion of Value; a time part that conversion yields is not cut off
// here.
Value fnStrToDate(const std::vector<Value>& a, EvalContext&) {
  return Value::fromDateTime(Value::fromText(a[0].toText()).toDateTime());
}
Value fnChr(const std::vector<Value>& a, EvalContext&) { return Value::fromText(QString(QChar(char16_t(a[0].toInt())))); }
// Gives the first UTF-16 unit, or 0 for an empty text.
Value fnOrd(const std::vector<Value>& a, EvalContext&) {
  const QString s = a[0].toText();
  return Value::fromInt(s.isEmpty() ? 0 : s[0].unicode());
}
// Unlike fnFormatFloat, this converts to money before formatting, so decimals finer than the money
// scale do not reach the pattern.
Value fnFormatCurr(const std::vector<Value>& a, EvalContext&) {
  return Value::fromText(ui::FormatCurr(a[0].toText(), a[1].toMoney()));
}

// Both limits are inclusive. A minimum of 0 also lets evalName run the function when it is written
// without parentheses.
struct BuiltinInfo {
  BuiltinFn fn;
  int minArgs;
  int maxArgs;
};

// Keys are upper case, so callers must convert a name before looking it up. The table is built at
// the first call and shared afterwards.
const QHash<QString, BuiltinInfo>& builtins() {
  static const QHash<QString, BuiltinInfo> table = {
      {QStringLiteral("FORMATFLOAT"), {fnFormatFloat, 2, 2}},
      {QStringLiteral("FORMATCURR"), {fnFormatCurr, 2, 2}},
      {QStringLiteral("FORMATDATETIME"), {fnFormatDateTime, 2, 2}},
      {QStringLiteral("DATE"), {fnDate, 0, 0}},
      {QStringLiteral("TIME"), {fnTime, 0, 0}},
      {QStringLiteral("NOW"), {fnNow, 0, 0}},
      {QStringLiteral("COPY"), {fnCopy, 3, 3}},
      {QStringLiteral("LENGTH"), {fnLength, 1, 1}},
      {QStringLiteral("POS"), {fnPos, 2, 2}},
      {QStringLiteral("UPPERCASE"), {fnUpper, 1, 1}},
      {QStringLiteral("LOWERCASE"), {fnLower, 1, 1}},
      {QStringLiteral("TRIM"), {fnTrim, 1, 1}},
      {QStringLiteral("TRIMLEFT"), {fnTrimLeft, 1, 1}},
      {QStringLiteral("TRIMRIGHT"), {fnTrimRight, 1, 1}},
      {QStringLiteral("ROUND"), {fnRound, 1, 1}},
      {QStringLiteral("TRUNC"), {fnTrunc, 1, 1}},
      {QStringLiteral("INT"), {fnInt, 1, 1}},
      {QStringLiteral("FRAC"), {fnFrac, 1, 1}},
      {QStringLiteral("ABS"), {fnAbs, 1, 1}},
      {QStringLiteral("STR"), {fnStr, 1, 1}},
      {QStringLiteral("VARTOSTR"), {fnStr, 1, 1}},
      {QStringLiteral("INTTOSTR"), {fnIntToStr, 1, 1}},
      {QStringLiteral("FLOATTOSTR"), {fnFloatToStr, 1, 1}},
      {QStringLiteral("CURRTOSTR"), {fnFloatToStr, 1, 1}},
      {QStringLiteral("STRTOINT"), {fnStrToInt, 1, 1}},
      {QStringLiteral("STRTOFLOAT"), {fnStrToFloat, 1, 1}},
      {QStringLiteral("STRTOCURR"), {fnStrToCurr, 1, 1}},
      {QStringLiteral("DATETOSTR"), {fnDateToStr, 1, 1}},
      {QStringLiteral("TIMETOSTR"), {fnTimeToStr, 1, 1}},
      {QStringLiteral("DATETIMETOSTR"), {fnDateTimeToStr, 1, 1}},
      {QStringLiteral("STRTODATE"), {fnStrToDate, 1, 1}},
      {QStringLiteral("CHR"), {fnChr, 1, 1}},
      {QStringLiteral("ORD"), {fnOrd, 1, 1}},
  };
  return table;
}

// --- Parser ------------------------------------------------------------------

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// One method per precedence level, from loosest to tightest: or and xor, and, not, comparisons, +
// and -, then * / div mod, then signs. Since and binds looser than =, A = 1 and B = 2 needs no
// parentheses, unlike in Pascal. The methods share pos_, which moves forward only, so an
// alternative has to be recognised before it is consumed.
class Parser {
public:
  Parser(const QString& text, CompileHooks* hooks) : s_(text), hooks_(hooks) {}

  NodePtr parse() {
    NodePtr n = parseOr();
    skipWs();
    // Without this check 1 2 would compile as 1 and the rest would be dropped silently. The
    // message quotes up to 20 characters of what is left.
    if (pos_ < s_.size()) error(QStringLiteral("sobra \"%1\"").arg(s_.mid(pos_, 20)));
    return n;
  }

private:
  // Held by reference, so the text must outlive the parser; Compile passes the copy stored in the
  // expression.
  const QString& s_;
  // May be null. Then no name counts as a dataset and aggregates are refused.
  CompileHooks* hooks_;
  qsizetype pos_ = 0;

  [[noreturn]] void error(const QString& detail) const {
    fail(QStringLiteral("Error de sintaxis en la expresión \"%1\": %2").arg(s_, detail));
  }

  void skipWs() {
    while (pos_ < s_.size()) {
      if (s_[pos_].isSpace()) {
        ++pos_;
      } else if (s_[pos_] == QLatin1Char('{')) {   // Pascal comment
        const qsizetype end = s_.indexOf(QLatin1Char('}'), pos_);
        // A comment without its closing brace runs to the end of the text.
        pos_ = end < 0 ? s_.size() : end + 1;
      } else {
        break;
      }
    }
  }
  // Past the end it gives a null QChar, which matches none of the characters tested, so callers
  // can look ahead without checking the length.
  QChar peek(qsizetype ahead = 0) const {
    return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : QChar();
  }
  bool matchWord(QLatin1String word) {
    skipWs();
    const qsizetype n = word.size();
    if (pos_ + n > s_.size()) return false;
    if (QStringView(s_).mid(pos_, n).compare(word, Qt::CaseInsensitive) != 0) return false;
    // The word must end here: in order the letters or are the start of a name, not an operator.
    // Nothing but the blanks before it is consumed on failure.
    if (pos_ + n < s_.size() && isIdentChar(s_[pos_ + n])) return false;
    pos_ += n;
    return true;
  }
  // A plain prefix test, so callers must try <= before <.
  bool matchOp(QLatin1String op) {
    skipWs();
    if (QStringView(s_).mid(pos_).startsWith(op)) {
      pos_ += op.size();
      return true;
    }
    return false;
  }
  void expect(QLatin1String op) {
    if (!matchOp(op)) error(QStringLiteral("se esperaba \"%1\"").arg(op));
  }

  static NodePtr make(Node::Op op, std::vector<NodePtr> args = {}) {
    auto n = std::make_shared<Node>();
    n->op = op;
    n->args = std::move(args);
    return n;
  }

  // The loop makes equal operators group from the left: A or B xor C is (A or B) xor C. The other
  // binary levels work in the same way.
  NodePtr parseOr() {
    NodePtr left = parseAnd();
    for (;;) {
      if (matchWord(QLatin1String("or"))) left = make(Node::Op::Or, {left, parseAnd()});
      else if (matchWord(QLatin1String("xor"))) left = make(Node::Op::Xor, {left, parseAnd()});
      else return left;
    }
  }
  NodePtr parseAnd() {
    NodePtr left = parseNot();
    while (matchWord(QLatin1String("and"))) left = make(Node::Op::And, {left, parseNot()});
    return left;
  }
  NodePtr parseNot() {
    // Applies to the whole comparison that follows, so not A = B means not (A = B).
    if (matchWord(QLatin1String("not"))) return make(Node::Op::Not, {parseNot()});
    return parseCompare();
  }
  NodePtr parseCompare() {
    NodePtr left = parseAdd();
    for (;;) {
      // A < found here follows a complete operand and so means less than. At the start of an
      // operand parsePrimary takes the same character as the opening of a reference, which is how
      // <A> < <B> parses.
      Node::Op op;
      if (matchOp(QLatin1String("<>"))) op = Node::Op::Ne;
      else if (matchOp(QLatin1String("<="))) op = Node::Op::Le;
      else if (matchOp(QLatin1String(">="))) op = Node::Op::Ge;
      else if (matchOp(QLatin1String("="))) op = Node::Op::Eq;
      else if (matchOp(QLatin1String("<"))) op = Node::Op::Lt;
      else if (matchOp(QLatin1String(">"))) op = Node::Op::Gt;
      else return left;
      left = make(op, {left, parseAdd()});
    }
  }
  NodePtr parseAdd() {
    // Left grouping matters for subtraction: 10 - 3 - 2 is (10 - 3) - 2, which is 5.
    NodePtr left = parseMul();
    for (;;) {
      if (matchOp(QLatin1String("+"))) left = make(Node::Op::Add, {left, parseMul()});
      else if (matchOp(QLatin1String("-"))) left = make(Node::Op::Sub, {left, parseMul()});
      else return left;
    }
  }
  NodePtr parseMul() {
    NodePtr left = parseUnary();
    for (;;) {
      if (matchOp(QLatin1String("*"))) left = make(Node::Op::Mul, {left, parseUnary()});
      else if (matchOp(QLatin1String("/"))) left = make(Node::Op::Div, {left, parseUnary()});
      else if (matchWord(QLatin1String("div"))) left = make(Node::Op::IntDiv, {left, parseUnary()});
      else if (matchWord(QLatin1String("mod"))) left = make(Node::Op::Mod, {left, parseUnary()});
      else return left;
    }
  }
  NodePtr parseUnary() {
    if (matchOp(QLatin1String("-"))) return make(Node::Op::Neg, {parseUnary()});
    if (matchOp(QLatin1String("+"))) return parseUnary();
    // Reached when not follows another operator, as in A = not B. It then covers just the next
    // operand, while a leading not is taken by parseNot.
    if (matchWord(QLatin1String("not"))) return make(Node::Op::Not, {parseUnary()});
    return parsePrimary();
  }

  NodePtr literal(const Value& v) {
    auto n = make(Node::Op::Literal);
    n->value = v;
    return n;
  }

  NodePtr parseNumber() {
    const qsizetype start = pos_;
    if (peek() == QLatin1Char('$')) {
      ++pos_;
      while (pos_ < s_.size() && isxdigit(s_[pos_].toLatin1())) ++pos_;
      bool ok = false;
      // A $ without digits and a value too large for a signed 64-bit integer both fail the
      // conversion. $FF gives 255.
      const qlonglong n = s_.mid(start + 1, pos_ - start - 1).toLongLong(&ok, 16);
      if (!ok) error(QStringLiteral("número hexadecimal inválido"));
      return literal(Value::fromInt(n));
    }
    bool isFloat = false;
    while (pos_ < s_.size() && s_[pos_].isDigit()) ++pos_;
    // The point belongs to the number only if a digit follows. A number such as .5 arrives here
    // with no digits read yet.
    if (peek() == QLatin1Char('.') && peek(1).isDigit()) {
      isFloat = true;
      ++pos_;
      while (pos_ < s_.size() && s_[pos_].isDigit()) ++pos_;
    }
    // An e counts as an exponent only with digits after it, so a letter that merely follows a
    // number is not swallowed.
    if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) &&
        (peek(1).isDigit() || ((peek(1) == QLatin1Char('-') || peek(1) == QLatin1Char('+')) && peek(2).isDigit()))) {
      isFloat = true;
      // Skips the e together with the sign or first digit that the condition has just checked; the
      // loop below reads the rest.
      pos_ += 2;
      while (pos_ < s_.size() && s_[pos_].isDigit()) ++pos_;
    }
    const QString text = s_.mid(start, pos_ - start);
    if (!isFloat) {
      bool ok = false;
      const qlonglong n = text.toLongLong(&ok);
      // An integer too long for 64 bits is not an error: it falls through and becomes a Float.
      if (ok) return literal(Value::fromInt(n));
    }
    return literal(Value::fromFloat(text.toDouble()));
  }

  // 'abc''d'#13#10'e' is one text.
  NodePtr parseString() {
    QString out;
    // Pieces join only when they touch. No blanks are skipped between them, so a space ends the
    // text.
    for (;;) {
      const QChar c = peek();
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        ++pos_;
        for (;;) {
          if (pos_ >= s_.size()) error(QStringLiteral("falta cerrar el texto"));
          if (s_[pos_] == c) {
            // A doubled quote stands for one, and this holds only for the kind that opened the
            // text. The other kind is an ordinary character inside it.
            if (peek(1) == c) {
              out += c;
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += s_[pos_++];
        }
      } else if (c == QLatin1Char('#') && peek(1).isDigit()) {
        ++pos_;
        const qsizetype start = pos_;
        while (pos_ < s_.size() && s_[pos_].isDigit()) ++pos_;
        out += QChar(char16_t(s_.mid(start, pos_ - start).toInt()));
      } else {
        break;
      }
    }
    return literal(Value::fromText(out));
  }

  QString readIdent() {
    const qsizetype start = pos_;
    while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
    // A # before a digit is left in place, because there it starts a character code such as #13.
    if (peek() == QLatin1Char('#') && !peek(1).isDigit()) ++pos_;   // Page#, Line#, TotalPages#
    return s_.mid(start, pos_ - start);
  }

  // Strips one outer pair of double quotes. The length test keeps a lone quote from being taken as
  // both ends.
  static QString unquote(QString t) {
    t = t.trimmed();
    if (t.size() >= 2 && t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"')) return t.mid(1, t.size() - 2);
    return t;
  }

  NodePtr fieldNode(const QString& ds, const QString& field) {
    auto n = make(Node::Op::Field);
    n->name = ds;
    n->name2 = field;
    return n;
  }
  NodePtr nameNode(const QString& name) {
    // Reports each plain name to the hooks while compiling, before it is known whether it can be
    // resolved.
    if (hooks_) hooks_->NoteName(name);
    auto n = make(Node::Op::Name);
    n->name = name;
    return n;
  }

  // <Variable>, <Page#>, <ds."Campo">
  NodePtr parseReference() {
    ++pos_;   // '<'
    const qsizetype start = pos_;
    QChar quote;
    while (pos_ < s_.size()) {
      const QChar c = s_[pos_];
      // Inside quotes a > is part of the name, so <ds."A>B"> is read whole.
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
      } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        quote = c;
      } else if (c == QLatin1Char('>')) {
        break;
      }
      ++pos_;
    }
    if (pos_ >= s_.size()) error(QStringLiteral("falta \">\""));
    const QString content = s_.mid(start, pos_ - start).trimmed();
    ++pos_;
    if (content.isEmpty()) error(QStringLiteral("referencia vacía \"<>\""));
    const qsizetype dot = content.indexOf(QLatin1Char('.'));
    if (dot > 0) {
      const QString ds = content.left(dot).trimmed();
      // For <Clientes."Nombre"> with Clientes a known dataset, the field becomes Nombre without
      // its quotes. If the left part is not a dataset and the right part is unquoted, the whole
      // content, dot included, is taken as a variable name.
      if (hooks_ && hooks_->IsDataset(ds)) return fieldNode(ds, unquote(content.mid(dot + 1)));
      if (content.mid(dot + 1).trimmed().startsWith(QLatin1Char('"')))
        fail(QStringLiteral("Conjunto de datos desconocido: %1").arg(ds));
    }
    return nameNode(content);
  }

  std::vector<NodePtr> parseArgs() {
    std::vector<NodePtr> args;
    skipWs();
    // The opening parenthesis is already consumed, so this handles a call with no arguments. After
    // a comma a value is required.
    if (matchOp(QLatin1String(")"))) return args;
    for (;;) {
      args.push_back(parseOr());
      if (matchOp(QLatin1String(")"))) return args;
      expect(QLatin1String(","));
    }
  }

  // Accepts SUM(expr), SUM(expr, band) and SUM(expr, band, flags), while COUNT takes no expression
  // and starts at the band. The opening parenthesis is already consumed.
  NodePtr parseAggregate(const QString& upper) {
    NodePtr expr;
    QString band;
    int flags = 0;
    skipWs();
    if (upper != QLatin1String("COUNT")) {
      expr = parseOr();
      skipWs();
      // With no band written, the name goes to AddAggregate empty.
      if (!matchOp(QLatin1String(","))) {
        expect(QLatin1String(")"));
        return aggregateNode(upper, expr, band, flags);
      }
    }
    skipWs();
    if (!isIdentStart(peek())) error(QStringLiteral("se esperaba el nombre de una banda en %1").arg(upper));
    band = readIdent();
    if (matchOp(QLatin1String(","))) {
      NodePtr f = parseOr();
      // The options go to AddAggregate during compilation, when nothing can be evaluated yet, so
      // they must be a literal. Even -1 is refused, since it parses as a negation.
      if (f->op != Node::Op::Literal) error(QStringLiteral("las opciones de %1 deben ser un número").arg(upper));
      flags = int(f->value.toInt());
    }
    expect(QLatin1String(")"));
    return aggregateNode(upper, expr, band, flags);
  }
  // The inner expression goes to the hooks and is not kept in args, so evaluating this node does
  // not evaluate it: it just asks the context for the total in the slot.
  NodePtr aggregateNode(const QString& fn, const NodePtr& expr, const QString& band, int flags) {
    if (!hooks_) fail(QStringLiteral("Las funciones de totales sólo se usan dentro de un reporte"));
    auto n = make(Node::Op::Aggregate);
    n->name = fn;
    n->slot = hooks_->AddAggregate(fn, expr, band, flags);
    return n;
  }

  NodePtr parsePrimary() {
    skipWs();
    if (pos_ >= s_.size()) error(QStringLiteral("falta un valor al final"));
    const QChar c = s_[pos_];
    if (c == QLatin1Char('(')) {
      ++pos_;
      NodePtr n = parseOr();
      expect(QLatin1String(")"));
      return n;
    }
    if (c == QLatin1Char('<')) return parseReference();
    if (c.isDigit() || c == QLatin1Char('$') || (c == QLatin1Char('.') && peek(1).isDigit())) return parseNumber();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (c == QLatin1Char('#') && peek(1).isDigit()))
      return parseString();
    if (!isIdentStart(c)) error(QStringLiteral("no se esperaba \"%1\"").arg(c));

    const QString ident = readIdent();
    const QString upper = ident.toUpper();
    // These words are tested before datasets, calls and variables, so they cannot be used as bare
    // names. A variable called True is still reachable as <True>.
    if (upper == QLatin1String("TRUE")) return literal(Value::fromBool(true));
    if (upper == QLatin1String("FALSE")) return literal(Value::fromBool(false));
    if (upper == QLatin1String("NULL") || upper == QLatin1String("NIL")) return literal(Value());

    skipWs();
    if (peek() == QLatin1Char('.')) {
      const bool quoted = peek(1) == QLatin1Char('"');
      // A quote after the dot shows that a field was meant, so an unknown dataset gets its own
      // message. Without a quote the name is taken alone and the dot ends up as leftover text.
      if ((hooks_ && hooks_->IsDataset(ident)) || quoted) {
        if (!hooks_ || !hooks_->IsDataset(ident)) fail(QStringLiteral("Conjunto de datos desconocido: %1").arg(ident));
        ++pos_;
        skipWs();
        QString field;
        if (peek() == QLatin1Char('"')) {
          const qsizetype end = s_.indexOf(QLatin1Char('"'), pos_ + 1);
          if (end < 0) error(QStringLiteral("falta cerrar el nombre del campo"));
          field = s_.mid(pos_ + 1, end - pos_ - 1);
          pos_ = end + 1;
        } else {
          field = readIdent();
        }
        return fieldNode(ident, field);
      }
    }
    if (peek() == QLatin1Char('(')) {
      ++pos_;
      // Handled before parseArgs because a band is a bare name, not an expression to evaluate.
      if (upper == QLatin1String("SUM") || upper == QLatin1String("AVG") || upper == QLatin1String("MIN") ||
          upper == QLatin1String("MAX") || upper == QLatin1String("COUNT"))
        return parseAggregate(upper);
      std::vector<NodePtr> args = parseArgs();
      // A node of its own instead of a builtin, because call arguments are all evaluated first
      // while Iif must evaluate just the chosen branch.
      if (upper == QLatin1String("IIF")) {
        if (args.size() != 3) error(QStringLiteral("IIF lleva tres parámetros"));
        return make(Node::Op::Iif, std::move(args));
      }
      auto n = make(Node::Op::Call, std::move(args));
      n->name = ident;
      // An unknown function is not an error yet: builtin stays null and the context is asked
      // during evaluation.
      const auto it = builtins().constFind(upper);
      if (it != builtins().constEnd()) {
        const int count = int(n->args.size());
        if (count < it->minArgs || count > it->maxArgs)
          fail(QStringLiteral("Número de parámetros incorrecto en %1").arg(ident));
        n->builtin = it->fn;
      }
      return n;
    }
    return nameNode(ident);
  }
};

Value evalNode(const Node& n, EvalContext& ctx);

// Arguments are evaluated from left to right before the call. A builtin wins over a context
// function of the same name, so the context cannot replace one.
Value evalCall(const Node& n, EvalContext& ctx) {
  std::vector<Value> args;
  args.reserve(n.args.size());
  for (const NodePtr& a : n.args) args.push_back(evalNode(*a, ctx));
  if (n.builtin) return n.builtin(args, ctx);
  Value out;
  if (ctx.Call(n.name, args, out)) return out;
  fail(QStringLiteral("Función desconocida: %1").arg(n.name));
}

// The context's variables come first here, then builtins that need no arguments, such as Date or
// Now, then context functions called without arguments. A variable named Date therefore hides the
// builtin when written without parentheses.
Value evalName(const Node& n, EvalContext& ctx) {
  Value out;
  if (ctx.Name(n.name, out)) return out;
  const auto it = builtins().constFind(n.name.toUpper());
  if (it != builtins().constEnd() && it->minArgs == 0) return it->fn({}, ctx);
  if (ctx.Call(n.name, {}, out)) return out;
  fail(QStringLiteral("Variable desconocida: %1").arg(n.name));
}

Value evalNode(const Node& n, EvalContext& ctx) {
  using Op = Node::Op;
  // Handles the nodes that control their own evaluation. The remaining binary operators leave
  // through default and have both operands evaluated below.
  switch (n.op) {
    case Op::Literal: return n.value;
    // The cache is written through a const tree, so evaluating is not read-only: everyone sharing
    // the compiled node shares its cache.
    case Op::Field: return ctx.Field(n.name, n.name2, const_cast<FieldCache&>(n.cache));
    case Op::Name: return evalName(n, ctx);
    case Op::Call: return evalCall(n, ctx);
    case Op::Iif: return evalNode(*n.args[0], ctx).toBool() ? evalNode(*n.args[1], ctx) : evalNode(*n.args[2], ctx);
    case Op::Aggregate: return ctx.Aggregate(n.slot);
    case Op::Neg: {
      const Value v = evalNode(*n.args[0], ctx);
      if (v.kind() == Kind::Money) return Value::fromMoney(-*v.asMoney());
      if (v.kind() == Kind::Int) return Value::fromInt(-*v.asInt());
      // A negated null stays null instead of becoming a Float.
      if (v.isNull()) return v;
      return Value::fromFloat(-v.toDouble());
    }
    case Op::Not: {
      const Value v = evalNode(*n.args[0], ctx);
      // Integers flip their bits, matching the bitwise and and or: not 5 is -6.
      if (v.kind() == Kind::Int) return Value::fromInt(~*v.asInt());
      return Value::fromBool(!v.toBool());
    }
    case Op::And:
    case Op::Or: {
      const Value a = evalNode(*n.args[0], ctx);
      // With a false left side, X <> 0 and 10 / X > 1 does not reach the division. An integer on
      // the left cannot stop early, since the right operand's bits are needed.
      if (a.kind() == Kind::Bool) {   // short circuit for conditions
        if (n.op == Op::And && !*a.asBool()) return a;
        if (n.op == Op::Or && *a.asBool()) return a;
      }
      return logic(n.op, a, evalNode(*n.args[1], ctx));
    }
    default: break;
  }
  const Value a = evalNode(*n.args[0], ctx);
  const Value b = evalNode(*n.args[1], ctx);
  switch (n.op) {
    case Op::Add: return addSub(a, b, true);
    case Op::Sub: return addSub(a, b, false);
    case Op::Mul: return mul(a, b);
    case Op::Div: return divide(a, b);
    case Op::IntDiv:
    case Op::Mod: {
      // Both operands become integers first, so the zero test looks at the converted divisor.
      // Results follow C++ signs: -7 div 2 is -3 and -7 mod 2 is -1.
      const int64_t y = b.toInt();
      if (y == 0) fail(QStringLiteral("División entre cero"));
      const int64_t x = a.toInt();
      return Value::fromInt(n.op == Op::IntDiv ? x / y : x % y);
    }
    case Op::Xor: return logic(n.op, a, b);
    case Op::Eq: return Value::fromBool(compareValues(a, b) == 0);
    case Op::Ne: return Value::fromBool(compareValues(a, b) != 0);
    case Op::Lt: return Value::fromBool(compareValues(a, b) < 0);
    case Op::Gt: return Value::fromBool(compareValues(a, b) > 0);
    case Op::Le: return Value::fromBool(compareValues(a, b) <= 0);
    case Op::Ge: return Value::fromBool(compareValues(a, b) >= 0);
    default: break;
  }
  fail(QStringLiteral("Operación no válida"));
}

} // namespace

// Blank text is not an error: it leaves the root empty. Invalid text throws, so an Expression that
// is returned is complete.
Expression Expression::Compile(const QString& text, CompileHooks* hooks) {
  Expression e;
  e.text_ = text;
  if (text.trimmed().isEmpty()) return e;
  Parser p(e.text_, hooks);
  e.root_ = p.parse();
  return e;
}

Value Expression::Evaluate(EvalContext& ctx) const {
  // An expression compiled from blank text gives null.
  if (!root_) return Value();
  return evalNode(*root_, ctx);
}

// Lets a caller that holds a bare node evaluate it, such as the expression passed to AddAggregate.
Value Expression::EvaluateNode(const Node& node, EvalContext& ctx) { return evalNode(node, ctx); }

// Null is neutral here, so a running total can start as null and takes the kind of the first value
// added, and it stays null if nothing but nulls arrive. Two texts are joined, as with +.
Value AddValues(const Value& a, const Value& b) {
  if (a.isNull()) return b;
  if (b.isNull()) return a;
  return addSub(a, b, true);
}

int CompareValues(const Value& a, const Value& b) { return compareValues(a, b); }

// --- TMapContext -----------------------------------------------------------

Value TMapContext::Field(const QString& dataset, const QString& field, FieldCache&) {
  // Lookups use upper case, so entries must be stored under upper-case names. A missing dataset or
  // field throws instead of giving null.
  const auto ds = datasets_.find(dataset.toUpper());
  if (ds == datasets_.end()) fail(QStringLiteral("Conjunto de datos desconocido: %1").arg(dataset));
  const auto f = ds->second.find(field.toUpper());
  if (f == ds->second.end()) fail(QStringLiteral("El conjunto de datos %1 no tiene el campo %2").arg(dataset, field));
  return f->second;
}

bool TMapContext::Name(const QString& name, Value& out) {
  const auto it = variables_.find(name.toUpper());
  // False is not an error: evalName goes on to try builtins and functions.
  if (it == variables_.end()) return false;
  if (it->second.typeId() != QMetaType::QString) {
    out = Value::fromVariant(it->second);
    return true;
  }
  // A variable defined through itself, such as A holding A + 1, would recurse until the stack ran
  // out. A legitimate chain of variables nested deeper than this is stopped as well.
  if (depth_ > 32) fail(QStringLiteral("La variable %1 se refiere a sí misma").arg(name));
  ++depth_;
  try {
    // Text is compiled again at each use, with this context as the hooks, so it can name other
    // variables and datasets.
    out = Expression::Compile(it->second.toString(), this).Evaluate(*this);
  } catch (...) {
    // The level is restored before the error goes on; otherwise repeated failures would use up the
    // limit for later evaluations.
    --depth_;
    throw;
  }
  --depth_;
  return true;
}

// --- Text objects ----------------------------------------------------------

std::vector<TextPart> SplitText(const QString& text, const QString& open, const QString& close) {
  // Parts come out in text order. With [ and ] as marks, Hola [Nombre]! gives the literal Hola
  // with its space, the expression Nombre and the literal !.
  std::vector<TextPart> parts;
  QString literal;
  qsizetype i = 0;
  const qsizetype n = text.size();
  // Literal text collects across several steps and is emitted just before an expression or at the
  // end, so neighbouring pieces form one part and no empty part appears.
  auto flushLiteral = [&] {
    if (!literal.isEmpty()) {
      TextPart p;
      p.literal = literal;
      parts.push_back(std::move(p));
      literal.clear();
    }
  };
  while (i < n) {
    // Every text starts with an empty mark, so without the first test an empty open would match
    // everywhere; with it, the whole text stays literal.
    if (open.isEmpty() || !QStringView(text).mid(i).startsWith(open)) {
      literal += text[i++];
      continue;
    }
    // Find the matching close, counting nested opens and skipping quoted texts.
    qsizetype j = i + open.size();
    int depth = 1;
    QChar quote;
    while (j < n) {
      const QChar c = text[j];
      if (!quote.isNull()) {
        // Marks inside quotes are ignored, so a ] within a quoted text does not end the
        // expression.
        if (c == quote) quote = QChar();
        ++j;
        continue;
      }
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        quote = c;
        ++j;
        continue;
      }
      // When both marks are the same, nesting cannot be told from closing, so the next mark
      // closes.
      if (open != close && QStringView(text).mid(j).startsWith(open)) {
        ++depth;
        j += open.size();
        continue;
      }
      if (QStringView(text).mid(j).startsWith(close)) {
        if (--depth == 0) break;
        j += close.size();
        continue;
      }
      ++j;
    }
    if (j >= n) {   // no close: the rest is plain text
      literal += text.mid(i);
      break;
    }
    QString expr = text.mid(i + open.size(), j - i - open.size());
    if (expr.trimmed().isEmpty()) {
      // Empty brackets are kept as text, marks included, instead of becoming an expression.
      literal += text.mid(i, j + close.size() - i);
      i = j + close.size();
      continue;
    }
    flushLiteral();
    TextPart p;
    // An own display format after " #n", " #d" or " #b", outside quoted texts.
    QChar q;
    qsizetype tag = -1;
    // The scan runs to the end, so the last tag outside quotes wins. The bound leaves room to read
    // the # and the letter after the blank.
    for (qsizetype k = 0; k + 2 < expr.size(); ++k) {
      const QChar c = expr[k];
      if (!q.isNull()) {
        if (c == q) q = QChar();
        continue;
      }
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        q = c;
        continue;
      }
      if (c == QLatin1Char(' ') && expr[k + 1] == QLatin1Char('#') &&
          QStringLiteral("nNdDbB").contains(expr[k + 2]))
        tag = k;
    }
    // For Total #n%2.2n the tag is at 5: the kind is n, the format %2.2n and the expression Total.
    if (tag >= 0) {
      p.formatKind = expr[tag + 2].toLower();
      p.format = expr.mid(tag + 3);
      expr = expr.left(tag);
    }
    p.expression = expr.trimmed();
    parts.push_back(std::move(p));
    i = j + close.size();
  }
  flushLiteral();
  return parts;
}

// Unrecognised and empty names fall back to Text, which prints the value without a format.
FormatKind FormatKindFromName(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QLatin1String("fknumeric")) return FormatKind::Numeric;
  if (n == QLatin1String("fkdatetime")) return FormatKind::DateTime;
  if (n == QLatin1String("fkboolean")) return FormatKind::Boolean;
  return FormatKind::Text;
}

// Reads the first % specifier as optional -, width, precision and type letter. A format without %
// is used as a number pattern such as #,##0.00.
QString FormatNumberPrintf(const QString& format, const Value& v) {
  const qsizetype pct = format.indexOf(QLatin1Char('%'));
  if (pct < 0) return formatNumber(format, v);
  qsizetype i = pct + 1;
  if (i < format.size() && format[i] == QLatin1Char('%')) {
    QString rest = format;
    rest.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return rest;
  }
  bool left = false;
  if (i < format.size() && format[i] == QLatin1Char('-')) {
    left = true;
    ++i;
  }
  int width = 0;
  while (i < format.size() && format[i].isDigit()) width = width * 10 + format[i++].digitValue();
  // -1 marks a precision that was not written: %f then prints 2 decimals, while %.f prints none.
  int prec = -1;
  if (i < format.size() && format[i] == QLatin1Char('.')) {
    prec = 0;
    ++i;
    while (i < format.size() && format[i].isDigit()) prec = prec * 10 + format[i++].digitValue();
  }
  if (i >= format.size()) return formatNumber(format, v);
  const QChar type = format[i].toLower();
  const QString prefix = format.left(pct);
  // Only the first specifier is filled in. Whatever follows it is copied as it is.
  const QString suffix = format.mid(i + 1);
  QString body;
  switch (type.unicode()) {
    case 'd': {
      const int64_t n = v.toInt();
      body = QString::number(std::llabs(n));
      // For integers the precision is a minimum number of digits. The zeros are added before the
      // sign, so %.4d of -42 gives -0042.
      if (prec > 0 && body.size() < prec) body = QString(prec - body.size(), QLatin1Char('0')) + body;
      if (n < 0) body.prepend(QLatin1Char('-'));
      break;
    }
    case 'f': body = formatNumber(numberPattern(prec < 0 ? 2 : prec, false), v); break;
    case 'n': body = formatNumber(numberPattern(prec < 0 ? 2 : prec, true), v); break;
    case 'm': {
      const QString digits = formatNumber(numberPattern(prec < 0 ? 2 : prec, true), v);
      // The minus sign goes before the currency text rather than between it and the digits.
      body = digits.startsWith(QLatin1Char('-')) ? QStringLiteral("-") + ui::CurrencyString() + digits.mid(1)
                                                  : ui::CurrencyString() + digits;
      break;
    }
    case 'e': body = QString::number(v.toDouble(), 'E', prec < 0 ? 15 : prec); break;
    case 'g': body = v.kind() == Kind::Money ? ui::CurrToStr(*v.asMoney()) : ui::FloatToStr(v.toDouble()); break;
    case 'x': body = QString::number(v.toInt(), 16).toUpper(); break;
    case 's': body = v.toText(); break;
    // An unknown type letter makes the whole format count as a number pattern.
    default: return formatNumber(format, v);
  }
  // Width pads with blanks but does not cut a longer number: %8.2f of 3.5 gets four blanks in
  // front, and with - they go behind.
  if (body.size() < width) {
    const QString pad(width - body.size(), QLatin1Char(' '));
    body = left ? body + pad : pad + body;
  }
  return prefix + body + suffix;
}

// A format that does not suit the value is not an error: the value prints as its plain text.
QString FormatValue(const Value& v, FormatKind kind, const QString& format) {
  switch (kind) {
    case FormatKind::Text: return v.toText();
    case FormatKind::Numeric:
      if (!v.isNumber() || format.isEmpty()) return v.toText();
      return FormatNumberPrintf(format, v);
    case FormatKind::DateTime:
      if (!v.isDateTime() || format.isEmpty()) return v.toText();
      return ui::FormatDateTime(format, *v.asDateTimePtr());
    case FormatKind::Boolean: {
      if (v.kind() != Kind::Bool && !v.isNumber()) return v.toText();
      // The format is a pair with the false text first, so No,Sí prints Sí for true. Anything but
      // exactly two pieces is ignored.
      const QStringList pair = format.split(QLatin1Char(','));
      if (pair.size() != 2) return v.toText();
      return v.toBool() ? pair[1] : pair[0];
    }
  }
  return v.toText();
}

} // namespace report
