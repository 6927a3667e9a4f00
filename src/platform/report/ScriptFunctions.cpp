/*
 * Keeps the process-wide list of module factories and gives each report run its own table of
 * callable functions. Constructing a TfsScript runs the registered factories; module constructors
 * call AddMethod, which parses a Pascal heading into a TfsMethod and stores it with its handler.
 * CallMethod later looks the function up by name, converts the arguments to the declared types,
 * fills in defaults, runs the handler and converts the result. A module must be registered before
 * the script is built, because a script does not pick up later registrations. The factory list is
 * shared and guarded by a mutex; the method table belongs to one script and has no lock.
 */
#include "platform/report/ScriptFunctions.h"

#include "platform/report/Expression.h"

#include <QStringList>
#include <cstring>
#include <mutex>

namespace report {

namespace {

// The mutex and the list are function-local statics, created on first use, so a module can
// register from another file's static initialiser whatever the initialisation order.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::vector<TfsModuleFactory>& registry() {
  static std::vector<TfsModuleFactory> factories;
  return factories;
}

// An empty or unknown type name becomes Variant, which ConvertToType passes through unconverted,
// so a misspelt type does not raise an error.
TfsType typeFromName(const QString& name) {
  const QString t = name.trimmed().toLower();
  if (t.isEmpty()) return TfsType::Variant;
  static const QStringList ints = {QStringLiteral("integer"), QStringLiteral("int64"), QStringLiteral("cardinal"),
                                   QStringLiteral("longint"), QStringLiteral("smallint"), QStringLiteral("word"),
                                   QStringLiteral("byte"), QStringLiteral("shortint"), QStringLiteral("longword")};
  static const QStringList floats = {QStringLiteral("extended"), QStringLiteral("double"), QStringLiteral("real"),
                                     QStringLiteral("single")};
  static const QStringList strings = {QStringLiteral("string"), QStringLiteral("ansistring"),
                                      QStringLiteral("widestring"), QStringLiteral("char"), QStringLiteral("widechar")};
  if (ints.contains(t)) return TfsType::Integer;
  if (floats.contains(t)) return TfsType::Float;
  if (t == QLatin1String("currency")) return TfsType::Currency;
  if (t == QLatin1String("boolean")) return TfsType::Boolean;
  if (strings.contains(t)) return TfsType::String;
  if (t == QLatin1String("tdatetime") || t == QLatin1String("tdate") || t == QLatin1String("ttime"))
    return TfsType::DateTime;
  return TfsType::Variant;
}

// Splits on sep outside quoted texts.
QStringList splitTop(const QString& s, QChar sep) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (QChar c : s) {
    // A doubled quote inside a text flips the flag twice and leaves it as it was, so 'a'';b' stays
    // in one piece. The quotes are kept for the expression compiler.
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (c == sep && !quoted) {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  return out;
}

// Context for default values: a field reference throws and a name is reported as unknown, so a
// default cannot depend on report data.
class NoContext : public EvalContext {
public:
  Value Field(const QString& ds, const QString& f, FieldCache&) override {
    throw EEvalError(QStringLiteral("Campo no permitido aquí: %1.%2").arg(ds, f));
  }
  bool Name(const QString&, Value&) override { return false; }
};

[[noreturn]] void badSyntax(const QString& syntax) {
  throw EEvalError(QStringLiteral("Declaración de función inválida: %1").arg(syntax));
}

} // namespace

void RegisterRTTIModule(const TfsModuleFactory& factory) {
  std::lock_guard<std::mutex> lock(registryMutex());
  registry().push_back(factory);
}

void ClearRTTIModules() {
  std::lock_guard<std::mutex> lock(registryMutex());
  registry().clear();
}

// Cuts the heading at its first "(" and last ")". "function Doble(Value: Integer): Integer;" loses
// the semicolon and the keyword, then gives head "Doble", parameters "Value: Integer" and tail ":
// Integer". Using the last ")" lets a default contain parentheses. A function without a result
// type stays Variant, and a procedure gets None.
TfsMethod ParseDeclaration(const QString& syntax) {
  TfsMethod m;
  m.Syntax = syntax;
  QString s = syntax.trimmed();
  while (s.endsWith(QLatin1Char(';'))) s.chop(1);
  if (s.startsWith(QLatin1String("function "), Qt::CaseInsensitive)) s = s.mid(9).trimmed();
  else if (s.startsWith(QLatin1String("procedure "), Qt::CaseInsensitive)) {
    s = s.mid(10).trimmed();
    m.Result = TfsType::None;
  }
  const qsizetype open = s.indexOf(QLatin1Char('('));
  const qsizetype close = s.lastIndexOf(QLatin1Char(')'));
  QString head = open >= 0 ? s.left(open) : s;
  QString tail = close >= 0 ? s.mid(close + 1) : QString();
  // Without parentheses the first colon separates the name from the result type, as in "function
  // Hoy: TDateTime".
  if (open < 0) {
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    head = colon >= 0 ? s.left(colon) : s;
    tail = colon >= 0 ? s.mid(colon) : QString();
  } else if (close < open) {
    badSyntax(syntax);
  }
  m.Name = head.trimmed();
  if (m.Name.isEmpty()) badSyntax(syntax);
  tail = tail.trimmed();
  if (tail.startsWith(QLatin1Char(':'))) m.Result = typeFromName(tail.mid(1));

  if (open >= 0) {
    const QString params = s.mid(open + 1, close - open - 1).trimmed();
    if (!params.isEmpty()) {
      for (QString group : splitTop(params, QLatin1Char(';'))) {
        group = group.trimmed();
        // The passing modifiers are accepted and dropped; the handler gets a const list, so
        // nothing is written back to an argument.
        for (const char* kw : {"const ", "var ", "out "})
          if (group.startsWith(QLatin1String(kw), Qt::CaseInsensitive)) group = group.mid(int(strlen(kw))).trimmed();
        const qsizetype colon = group.indexOf(QLatin1Char(':'));
        // A type is required. An empty group left by a stray semicolon, as in "F(A: Integer;)",
        // also ends here.
        if (colon < 0) badSyntax(syntax);
        QString typePart = group.mid(colon + 1);
        QString defaultText;
        const qsizetype eq = typePart.indexOf(QLatin1Char('='));
        if (eq >= 0) {
          defaultText = typePart.mid(eq + 1).trimmed();
          typePart = typePart.left(eq);
        }
        const TfsType type = typeFromName(typePart);
        // Names in one group share type and default: "B, C: string = 'x'" yields two optional
        // parameters.
        for (const QString& name : group.left(colon).split(QLatin1Char(','))) {
          TfsParam p;
          p.Name = name.trimmed();
          if (p.Name.isEmpty()) badSyntax(syntax);
          p.Type = type;
          if (!defaultText.isEmpty()) {
            NoContext none;
            p.HasDefault = true;
            // The default is evaluated once, while the heading is parsed, and stored already
            // converted, so CallMethod can use it as it is.
            p.Default = ConvertToType(Expression::Compile(defaultText).Evaluate(none), type);
          }
          m.Params.push_back(std::move(p));
        }
      }
    }
  }
  return m;
}

Value ConvertToType(const Value& v, TfsType type) {
  switch (type) {
    case TfsType::Variant:
    case TfsType::None:
      return v;
    case TfsType::Integer: return Value::fromInt(v.toInt());
    case TfsType::Float: return Value::fromFloat(v.toDouble());
    case TfsType::Currency: return Value::fromMoney(v.toMoney());
    case TfsType::Boolean: return Value::fromBool(v.toBool());
    case TfsType::String: return Value::fromText(v.toText());
    case TfsType::DateTime:
      if (v.isDateTime()) return v;
      // toDateTime gives an invalid date-time for Null, which fromDateTime would store as Null
      // again; day zero gives the handler a real date. Blank text still ends as Null.
      if (v.isNull()) return Value::fromDateTime(FromDelphiDate(0));
      return Value::fromDateTime(v.toDateTime());
  }
  return v;
}

TfsScript::TfsScript() {
  std::vector<TfsModuleFactory> factories;
  {
    // The list is copied so that the factories run without the lock. A module constructor that
    // registers another module would otherwise lock the same non-recursive mutex twice.
    std::lock_guard<std::mutex> lock(registryMutex());
    factories = registry();
  }
  for (const TfsModuleFactory& f : factories) modules_.push_back(f(this));
}

// modules_ is declared after methods_ and so is destroyed first. A handler that captured its
// module must not be called once the script is gone.
TfsScript::~TfsScript() = default;

void TfsScript::AddMethod(const QString& Syntax, TfsCallMethod CallMethod, const QString& Category,
                          const QString& Description) {
  TfsMethod m = ParseDeclaration(Syntax);
  m.Category = Category;
  m.Description = Description;
  m.Handler = std::move(CallMethod);
  // Declaring a name again, in whatever case, replaces the earlier method in place, so the last
  // declaration wins. Pointers obtained from FindMethod should not be kept across this call, since
  // push_back can move the vector.
  for (TfsMethod& existing : methods_) {
    if (existing.Name.compare(m.Name, Qt::CaseInsensitive) == 0) {
      existing = std::move(m);
      return;
    }
  }
  methods_.push_back(std::move(m));
}

const TfsMethod* TfsScript::FindMethod(const QString& name) const {
  for (const TfsMethod& m : methods_)
    if (m.Name.compare(name, Qt::CaseInsensitive) == 0) return &m;
  return nullptr;
}

// With "Name(A: Integer; B, C: string = 'x')", the single argument "7" gives the handler 7, 'x',
// 'x'; no arguments throws because A has no default. When the name is unknown, out is left
// untouched.
bool TfsScript::CallMethod(const QString& name, const std::vector<Value>& args, Value& out) const {
  const TfsMethod* m = FindMethod(name);
  if (!m) return false;
  if (args.size() > m->Params.size())
    throw EEvalError(QStringLiteral("Demasiados parámetros en la llamada a %1").arg(m->Name));
  std::vector<Value> params;
  params.reserve(m->Params.size());
  for (size_t i = 0; i < m->Params.size(); ++i) {
    const TfsParam& p = m->Params[i];
    if (i < args.size()) params.push_back(ConvertToType(args[i], p.Type));
    else if (p.HasDefault) params.push_back(p.Default);
    else throw EEvalError(QStringLiteral("Faltan parámetros en la llamada a %1").arg(m->Name));
  }
  out = m->Handler ? m->Handler(m->Name.toUpper(), params) : Value();
  // A Null result stays Null instead of becoming 0 or an empty text through the conversion.
  // Procedures skip the conversion too.
  if (!out.isNull() && m->Result != TfsType::None) out = ConvertToType(out, m->Result);
  return true;
}

} // namespace report
