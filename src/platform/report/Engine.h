#pragma once
// The report engine proper: runs a template's queries, walks its bands over the rows and
// lays the result out on pages.
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {
class TZConnection;
}

namespace report {

// The report variables as the program sets them: by name (any case), created when absent.
// A text value is an expression the engine evaluates where the variable is used, so a
// text that must print as text is passed quoted ("'JUAN PEREZ'"); numbers, dates and
// date-times are values as they are.
class TfrxVariables {
public:
  QVariant& operator[](const QString& name);
  bool Contains(const QString& name) const { return find(name) >= 0; }
  QVariant Value(const QString& name) const;
  void Remove(const QString& name);
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  const QString& Name(int index) const { return items_.at(size_t(index)).first; }
  const QVariant& ValueAt(int index) const { return items_.at(size_t(index)).second; }

private:
  int find(const QString& name) const;
  std::vector<std::pair<QString, QVariant>> items_;
};

// Quotes a text as a literal of the template language: ABC -> 'ABC', O'Brien -> 'O''Brien'.
QString QuotedStr(const QString& text);

// A stored row's key (its RDB$DB_KEY, as INSERT ... RETURNING RDB$DB_KEY gives it back) as a
// report variable: its hexadecimal digits, quoted. A query parameter of type ftBytes turns the
// text back into the key, so a template finds that one row by it ("WHERE t.RDB$DB_KEY = :Clave"),
// where rows of a table without a key column may share every other value.
QString VariableClaveFila(const QByteArray& clave);

// Where a template's database node (DatabaseName) points: "server:path", "server/port:path"
// or a bare path ("C:\..." is a path). A relative path of this machine that names a file of
// the program folder is that file, as every relative path of the program is.
struct TDatabaseLocation {
  QString Host;        // as written; empty when none is named
  int Port = 0;        // 0: the default
  QString Path;
  bool Local = true;   // no server, or one naming this machine
};
TDatabaseLocation ParseDatabaseName(const QString& databaseName);

struct TPrepareOptions {
  const TfrxTemplate* Template = nullptr;
  QString TemplateName;                   // how messages name the template
  QString TemplateFolder;                 // where relative picture files are looked up
  const TfrxVariables* Variables = nullptr;
  // When set, every query runs on this connection instead of the template's database;
  // otherwise each database node opens its own (ParseDatabaseName).
  db::TZConnection* Connection = nullptr;
};

// Builds the pages into out (cleared first). Throws EReportError naming the template and
// the object on a failing query, an expression that cannot be evaluated or a database
// that cannot be opened; out is then left empty.
void PrepareReport(const TPrepareOptions& options, TfrxPreviewPages& out);

} // namespace report
