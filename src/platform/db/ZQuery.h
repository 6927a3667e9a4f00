#pragma once
// A query in the shape the windows use it: SQL text with :named parameters, Open to read
// rows (held in memory, so RecordCount, First and Next are cheap), ExecSQL to change data.
// Statements commit on their own unless the connection has a transaction started.
#include "platform/db/ZDbError.h"
#include "platform/money/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace Firebird {
class IStatement;
}

namespace db {

class TZConnection;

// One stored value: what a field holds in a row or what a parameter carries.
struct TZValue {
  struct Scaled {  // exact decimal: value * 10^scale
    int64_t value;
    int scale;
  };
  std::variant<std::monostate, int64_t, Scaled, double, QString, QByteArray, QDate, QTime, QDateTime, bool> data;

  bool isNull() const { return std::holds_alternative<std::monostate>(data); }
  QString asString() const;
  int64_t asInt64() const;
  money::Currency asCurrency() const;
  double asFloat() const;
  QDateTime asDateTime() const;
  QDate asDate() const;
  QTime asTime() const;
  bool asBoolean() const;
  QByteArray asBytes() const;
  // Null, qlonglong, money::Currency for an exact decimal (NUMERIC/DECIMAL; more than four
  // decimals round half away from zero), double, QString, QByteArray, QDate, QTime, QDateTime, bool.
  QVariant toVariant() const;
};

class TZField {
public:
  TZField(QString name, int sqlType, int subType, int scale) : name_(std::move(name)), sqlType_(sqlType),
      subType_(subType), scale_(scale) {}
  const QString& FieldName() const { return name_; }
  bool IsNull() const { return value().isNull(); }
  QString AsString() const { return value().asString(); }
  int AsInteger() const { return int(value().asInt64()); }
  int64_t AsInt64() const { return value().asInt64(); }
  money::Currency AsCurrency() const { return value().asCurrency(); }
  double AsFloat() const { return value().asFloat(); }
  QDateTime AsDateTime() const { return value().asDateTime(); }
  QDate AsDate() const { return value().asDate(); }
  QTime AsTime() const { return value().asTime(); }
  bool AsBoolean() const { return value().asBoolean(); }
  // Blob contents (or any value's bytes); AsString of a text blob is its text.
  QByteArray AsBytes() const { return value().asBytes(); }
  // The value as a QVariant (see TZValue::toVariant): a NUMERIC/DECIMAL column gives money::Currency.
  QVariant Value() const { return value().toVariant(); }
  int SqlType() const { return sqlType_; }
  int SubType() const { return subType_; }
  int Scale() const { return scale_; }

  // Set by the query when the cursor moves.
  void bind(const TZValue* v) { current_ = v; }

private:
  const TZValue& value() const;
  QString name_;
  int sqlType_;
  int subType_;
  int scale_;
  const TZValue* current_ = nullptr;
};

class TZParam {
public:
  explicit TZParam(QString name) : name_(std::move(name)) {}
  const QString& Name() const { return name_; }
  void setAsString(const QString& v) { set(v); }
  void setAsInteger(int v) { set(int64_t(v)); }
  void setAsInt64(int64_t v) { set(v); }
  void setAsCurrency(money::Currency v) { set(TZValue::Scaled{v.raw(), -4}); }
  void setAsFloat(double v) { set(v); }
  void setAsDateTime(const QDateTime& v) { set(v); }
  void setAsDate(const QDate& v) { set(v); }
  void setAsTime(const QTime& v) { set(v); }
  void setAsBoolean(bool v) { set(v); }
  // Blob parameters: bytes as they are, or text stored as UTF-8.
  void setAsBlob(const QByteArray& v) { set(v); }
  void setAsMemo(const QString& v) { set(v); }
  // Null, int, qlonglong, double, money::Currency, QString, QByteArray, QDate, QTime, QDateTime, bool.
  void setValue(const QVariant& v);
  // An explicit NULL.
  void Clear() { set(std::monostate{}); }
  // False until one of the setters or Clear() gives the parameter a value (NULL included);
  // a statement with an unassigned parameter does not run.
  bool Assigned() const { return assigned_; }
  bool IsNull() const { return v_.isNull(); }
  QString AsString() const { return v_.asString(); }
  int AsInteger() const { return int(v_.asInt64()); }
  money::Currency AsCurrency() const { return v_.asCurrency(); }
  const TZValue& value() const { return v_; }

private:
  template <class T>
  void set(T&& v) {
    v_.data = std::forward<T>(v);
    assigned_ = true;
  }
  QString name_;
  TZValue v_;
  bool assigned_ = false;
};

// The SQL property: a list of lines, as the windows build it (Clear, Add, Text).
class TZSqlStrings {
public:
  explicit TZSqlStrings(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
  void Clear() { lines_.clear(); onChange_(); }
  void Add(const QString& line) { lines_.append(line); onChange_(); }
  void setText(const QString& text) { lines_ = QStringList{text}; onChange_(); }
  TZSqlStrings& operator=(const QString& text) { setText(text); return *this; }
  QString Text() const { return lines_.join(QLatin1Char('\n')); }
  int Count() const { return int(lines_.size()); }

private:
  QStringList lines_;
  std::function<void()> onChange_;
};

class TZQuery {
public:
  explicit TZQuery(TZConnection* connection = nullptr);
  ~TZQuery();
  TZQuery(const TZQuery&) = delete;
  TZQuery& operator=(const TZQuery&) = delete;

  TZConnection* Connection = nullptr;
  TZSqlStrings SQL;

  // Runs a statement that returns rows (SELECT, selectable procedure, INSERT ... RETURNING)
  // and holds them all.
  void Open();
  void Close();
  bool Active() const { return active_; }
  // Runs a statement that returns rows and makes each in turn the current row for Fila, holding
  // one row at a time: for reads too long to hold whole (every row of a large table). Fila
  // reads the fields and may run other statements; it does not move through the rows. The
  // query is closed afterwards, also when Fila throws.
  void Recorre(const std::function<void()>& Fila);
  // Runs a statement; with RETURNING its one row can be read with FieldByName afterwards.
  void ExecSQL();
  int RowsAffected() const { return rowsAffected_; }

  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const;
  bool Bof() const;
  bool IsEmpty() const { return rows_.empty(); }
  int RecordCount() const { return int(rows_.size()); }
  // 1-based, 0 when there is no current row.
  int RecNo() const;
  void MoveBy(int distance);

  int FieldCount() const { return int(fields_.size()); }
  TZField& Fields(int index);
  // Case-insensitive; throws EZDatabaseError when the query has no such field.
  TZField& FieldByName(const QString& name);
  TZField* FindField(const QString& name);

  int ParamCount() const { return int(params_.size()); }
  TZParam& Params(int index) { return *params_.at(size_t(index)); }
  // Case-insensitive; throws EZDatabaseError when the SQL has no such parameter.
  // Open and ExecSQL throw EZDatabaseError naming a parameter of the SQL that was never assigned
  // (set or Clear()ed). A parameter keeps its value, and so its assignment, while the SQL text
  // changes and still names it.
  TZParam& ParamByName(const QString& name);
  TZParam* FindParam(const QString& name);

private:
  struct Prepared;
  void sqlChanged();
  void prepare();
  void run(bool wantRows);
  void runPrepared(bool wantRows);
  void execute(bool wantRows, bool lectura);
  void moveTo(int index);

  std::shared_ptr<Prepared> prepared_;  // shared with the connection's statement cache
  std::vector<std::unique_ptr<TZParam>> params_;
  std::vector<int> paramOrder_;  // parameter index for each '?' in the engine's SQL
  QString engineSql_;
  std::vector<std::unique_ptr<TZField>> fields_;
  std::vector<std::vector<TZValue>> rows_;
  int current_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  bool active_ = false;
  int rowsAffected_ = 0;
  // While Recorre runs: where each row goes instead of rows_, and how many went.
  const std::function<void()>* fila_ = nullptr;
  int entregadas_ = 0;
  static const TZValue nullValue_;
  friend class TZField;
};

// Splits SQL text with :name parameters into the engine's '?' form. Quoted texts,
// quoted identifiers and comments are left alone; "::" is not a parameter.
struct ParsedSql {
  QString sql;
  QStringList order;  // parameter name per '?', in order, as written
};
ParsedSql ParseParams(const QString& sql);

} // namespace db
