#pragma once
// The expression language of the templates: what goes between [ ] in a text object,
// in a group condition, a barcode, a query parameter and in every report variable.
//
//   literals      12  1.5  'texto' ('' for a quote)  #13  True  False  Null
//   fields        <qry."CAMPO">  qry."CAMPO"  qry.CAMPO
//   variables     <Nombre>  Nombre        system values Page#, TotalPages#, Line#, Date, Time
//   operators     + - * /  div mod  = <> < > <= >=  and or xor not  ( )
//   functions     IIF, FormatFloat, FormatDateTime, Copy, Length, UpperCase, Trim, Round...
//                 SUM/COUNT/AVG/MIN/MAX(expr, Banda) over a band, and the functions the
//                 program registers (ScriptFunctions.h).
//
// Money values stay exact: sums and products of NUMERIC fields never go through a double.
#include "platform/report/ReportValue.h"

#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace report {

struct Node;
using NodePtr = std::shared_ptr<Node>;

// Where the engine keeps the position of a field in its dataset between rows.
struct FieldCache {
  const void* owner = nullptr;
  quint64 serial = 0;
  int index = -1;
};

// What an expression reads while it runs.
class EvalContext {
public:
  virtual ~EvalContext() = default;
  // <ds."field">; throws EEvalError when there is no such field.
  virtual Value Field(const QString& dataset, const QString& field, FieldCache& cache) = 0;
  // A variable or a system value; false when the name is none of them.
  virtual bool Name(const QString& name, Value& out) = 0;
  // A registered function; false when there is none by that name.
  virtual bool Call(const QString& name, const std::vector<Value>& args, Value& out) {
    Q_UNUSED(name) Q_UNUSED(args) Q_UNUSED(out) return false;
  }
  // The running value of an aggregate (slot as given by CompileHooks::AddAggregate).
  virtual Value Aggregate(int slot) {
    Q_UNUSED(slot) throw EEvalError(QStringLiteral("Las funciones de totales sólo se usan dentro de un reporte"));
  }
};

// What the compiler asks while it parses.
class CompileHooks {
public:
  virtual ~CompileHooks() = default;
  virtual bool IsDataset(const QString& name) const = 0;
  // SUM/COUNT/AVG/MIN/MAX: returns the slot the evaluation will ask for. expr is null for COUNT.
  virtual int AddAggregate(const QString& function, NodePtr expr, const QString& band, int flags) {
    Q_UNUSED(function) Q_UNUSED(expr) Q_UNUSED(band) Q_UNUSED(flags)
    throw EEvalError(QStringLiteral("Las funciones de totales sólo se usan dentro de un reporte"));
  }
  // Every plain name the expression uses (for the engine's two-pass TotalPages#).
  virtual void NoteName(const QString& name) { Q_UNUSED(name) }
};

class Expression {
public:
  Expression() = default;
  // Throws EEvalError with a Spanish message when the text does not parse.
  static Expression Compile(const QString& text, CompileHooks* hooks = nullptr);
  // An empty text evaluates to Null.
  Value Evaluate(EvalContext& ctx) const;
  bool IsEmpty() const { return !root_; }
  const QString& Text() const { return text_; }
  // Evaluates a node handed out through CompileHooks::AddAggregate.
  static Value EvaluateNode(const Node& node, EvalContext& ctx);

private:
  QString text_;
  NodePtr root_;
};

// A test and tool context: variables (values or expression texts) and in-memory rows.
class TMapContext : public EvalContext, public CompileHooks {
public:
  // A text variable is an expression, evaluated where it is used; any other value is itself.
  void SetVariable(const QString& name, const QVariant& value) { variables_[name.toUpper()] = value; }
  void SetField(const QString& dataset, const QString& field, const Value& v) {
    datasets_[dataset.toUpper()][field.toUpper()] = v;
  }
  Value Eval(const QString& text) { return Expression::Compile(text, this).Evaluate(*this); }

  Value Field(const QString& dataset, const QString& field, FieldCache& cache) override;
  bool Name(const QString& name, Value& out) override;
  bool IsDataset(const QString& name) const override { return datasets_.count(name.toUpper()) > 0; }

private:
  std::map<QString, QVariant> variables_;
  std::map<QString, std::map<QString, Value>> datasets_;
  int depth_ = 0;
};

// The language's + and its ordering, for the engine's totals.
Value AddValues(const Value& a, const Value& b);
int CompareValues(const Value& a, const Value& b);

// --- Text objects ----------------------------------------------------------

// A memo text cut into literal runs and [expressions]; an expression may carry its own
// display format after " #n", " #d" or " #b" ("[<Total> #n#,##0.00]").
struct TextPart {
  QString literal;       // when expression is empty
  QString expression;
  QChar formatKind;      // 'n', 'd', 'b' or null
  QString format;
};
std::vector<TextPart> SplitText(const QString& text, const QString& open = QStringLiteral("["),
                                const QString& close = QStringLiteral("]"));

// Display formats of a text object.
enum class FormatKind { Text, Numeric, DateTime, Boolean };
FormatKind FormatKindFromName(const QString& name);    // "fkNumeric" ...
// Formats a value: numbers with FormatFloat patterns ("#,##0.00") or printf forms ("%2.2f",
// "%2.2n", "%2.2m", "%d", "%g"), date-times with FormatDateTime patterns, booleans with
// "No,Sí" pairs. A value that is not of the format's kind is shown as it is.
QString FormatValue(const Value& v, FormatKind kind, const QString& format);
// The templates' Format for one number: "%[-][width][.prec](d|f|n|m|e|g|s|x)" within other text.
QString FormatNumberPrintf(const QString& format, const Value& v);

} // namespace report
