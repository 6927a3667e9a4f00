/*
 * Turns a report template and its data into finished pages. PrepareReport runs one Engine: it sets
 * up variables and datasets, compiles each template page into a tree of bands, ties aggregates to
 * the bands they sum over, and then walks the master data bands and their details. Texts,
 * conditions, filters and parameters are expressions that call back into the Engine, so their
 * results depend on shared state: the current row of each dataset, the page and line numbers and
 * the running totals. The order of moving, counting and laying out therefore matters.
 */
#include "platform/report/Engine.h"

#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"
#include "platform/report/Barcode.h"
#include "platform/report/ObjectItems.h"
#include "platform/report/ScriptFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QHostInfo>
#include <QSet>
#include <QImage>
#include <cmath>
#include <ibase.h>
#include <map>

namespace report {

// --- Variables -----------------------------------------------------------------

int TfrxVariables::find(const QString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].first.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// An unknown name is added with an empty value, so reading through this operator can grow the
// list; Value looks up without adding.
QVariant& TfrxVariables::operator[](const QString& name) {
  const int i = find(name);
  if (i >= 0) return items_[size_t(i)].second;
  items_.emplace_back(name, QVariant());
  return items_.back().second;
}

QVariant TfrxVariables::Value(const QString& name) const {
  const int i = find(name);
  return i >= 0 ? items_[size_t(i)].second : QVariant();
}

void TfrxVariables::Remove(const QString& name) {
  const int i = find(name);
  if (i >= 0) items_.erase(items_.begin() + i);
}

// Doubles inner quotes, so O'Brien becomes 'O''Brien'. String variables are compiled as
// expressions by variableValue, so plain text has to be quoted like this to come out as itself.
QString QuotedStr(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Bytes 0A FF become the quoted text '0aff', which evaluates to 0aff and which bindParam turns
// back into bytes for a parameter of type ftBytes.
QString VariableClaveFila(const QByteArray& clave) { return QuotedStr(QString::fromLatin1(clave.toHex())); }

namespace {

constexpr double kNoLimit = 1e18;

// A template query and its cursor. The row field mirrors the position of the query, since moves
// are relative, so every move has to go through moveTo or openDataset.
struct DataSet {
  const TfrxQuery* def = nullptr;
  std::unique_ptr<db::TZQuery> query;
  std::vector<Expression> params;
  std::vector<std::pair<QString, Expression>> sqlParts;   // literal SQL or an [expression]
  bool open = false;
  // Goes up each time the query is opened, so a FieldCache filled before can tell that its field
  // index is stale.
  quint64 serial = 0;
  int row = 0;
  int count = 0;
  std::vector<Value> lastParams;
  QString lastSql;
};

struct CPart {
  QString literal;
  Expression expr;
  bool isExpr = false;
  bool ownFormat = false;
  FormatKind kind = FormatKind::Text;
  QString format;
};

// The address of a CObject is the key of fieldCaches_, so the vector that holds it must not change
// once its page is compiled.
struct CObject {
  const TfrxObject* o = nullptr;
  std::vector<CPart> parts;       // memo text, barcode text
  std::vector<CPart> fileLink;    // picture file
  Expression code;                // barcode expression
};

// A template band with its links. The raw pointers refer to bands owned by CPage::bands and
// datasets owned by the Engine, both held by unique_ptr, so they stay valid while those vectors
// grow.
struct CBand {
  const TfrxBand* b = nullptr;
  std::vector<CObject> objects;
  Expression condition;
  Expression filter;                  // data bands: rows for which it is false do not print
  DataSet* ds = nullptr;
  CBand* header = nullptr;
  CBand* footer = nullptr;
  std::vector<CBand*> groupHeaders;   // outer to inner
  std::vector<CBand*> groupFooters;   // aligned with groupHeaders, null when missing
  int footersAssigned = 0;
  std::vector<CBand*> details;
  CBand* child = nullptr;
  CBand* closes = nullptr;            // footers: the data band they close
  std::vector<int> accumulates;       // aggregates summed over this band's rows
  std::vector<int> resets;            // aggregates restarted after this band prints
  bool showsAggregates = false;       // some object of the band shows a total
};

struct CPage {
  const TfrxPage* p = nullptr;
  std::vector<std::unique_ptr<CBand>> bands;
  CBand* title = nullptr;
  CBand* summary = nullptr;
  CBand* pageHeader = nullptr;
  CBand* pageFooter = nullptr;
  CBand* columnHeader = nullptr;
  CBand* columnFooter = nullptr;
  std::vector<CBand*> masters;
};

// State of one SUM, COUNT, AVG, MIN or MAX in the template. Its index in aggs_ is the slot number
// that accumulates, resets and Aggregate use.
struct Agg {
  QString fn;
  NodePtr expr;
  QString bandName;
  QString objectName;
  CBand* container = nullptr;
  // With the bit of value 2 set, resolveAggregates leaves out the restart after printing, so the
  // total runs on.
  int flags = 0;
  Value sum;
  int64_t count = 0;
  Value min, max;
  bool has = false;
};

struct ObjLayout : TObjectContent {
  const CObject* co = nullptr;
  QRectF rect;
};

struct BandLayout {
  double height = 0;
  std::vector<ObjLayout> objs;
};

bool isLocalHost(const QString& host) {
  const QString h = host.trimmed().toLower();
  return h.isEmpty() || h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1") ||
         h == QHostInfo::localHostName().toLower();
}

} // namespace

TDatabaseLocation ParseDatabaseName(const QString& databaseName) {
  const QString text = databaseName.trimmed();
  TDatabaseLocation where;
  where.Path = text;
  // The first colon parts host and file, and a slash in the host parts off the port:
  // srv/3051:/datos/ventas.fdb gives host srv, port 3051 and path /datos/ventas.fdb. A port that
  // is not a number becomes 0.
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  // C:\ventas.fdb has its colon at index 1 followed by a slash, so it is a drive and not a host
  // named C.
  const bool drive = colon == 1 && text.size() > 2 && (text[2] == QLatin1Char('\\') || text[2] == QLatin1Char('/'));
  if (colon >= 0 && !drive) {
    where.Host = text.left(colon).trimmed();
    where.Path = text.mid(colon + 1).trimmed();
  }
  if (where.Host.contains(QLatin1Char('/'))) {
    where.Port = where.Host.section(QLatin1Char('/'), 1).toInt();
    where.Host = where.Host.section(QLatin1Char('/'), 0, 0);
  }
  where.Local = isLocalHost(where.Host);
  // A file of this machine named relative to the program ("localhost:base/ventas.fdb", as the
  // templates ship) is the program folder's, wherever the program was started from. A name
  // that is no file there stays as written: a local server may know it as an alias.
  if (where.Local && !where.Path.isEmpty()) {
    // Slashes are unified in a copy for the lookup, so a name that is not found keeps its original
    // backslashes.
    QString file = where.Path;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool windowsDrive = file.size() > 2 && file[1] == QLatin1Char(':') && file[2] == QLatin1Char('/');
    if (QDir::isRelativePath(file) && !windowsDrive && QFileInfo::exists(os::programPath(file)))
      where.Path = os::programPath(file);
  }
  return where;
}

namespace {

Value fieldValue(db::TZField& f) {
  if (f.IsNull()) return {};
  // The lowest bit of a Firebird type code says whether the column may be null; it is masked off
  // so that both variants reach the same case.
  switch (f.SqlType() & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
      return Value::fromText(f.AsString());
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // The scale is the negated number of decimals. NUMERIC(9,2) has scale -2 and becomes money,
      // while five decimals or more become floating point.
      if (f.Scale() == 0) return Value::fromInt(f.AsInt64());
      if (f.Scale() >= -4) return Value::fromMoney(f.AsCurrency());
      return Value::fromFloat(f.AsFloat());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Value::fromFloat(f.AsFloat());
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
      return Value::fromDateTime(f.AsDateTime());
    case SQL_BOOLEAN: return Value::fromBool(f.AsBoolean());
    // Subtype 1 is text. Other blobs become text with one character per byte, so the bytes survive
    // as Latin-1.
    case SQL_BLOB: return Value::fromText(f.SubType() == 1 ? f.AsString() : QString::fromLatin1(f.AsBytes()));
    default: return Value::fromText(f.AsString());
  }
}

// The type declared in the template decides how the value is converted, whatever kind the
// expression gave. A null clears the parameter before any conversion.
void bindParam(db::TZParam& p, const QString& dataType, const Value& v) {
  if (v.isNull()) {
    p.Clear();
    return;
  }
  const QString t = dataType.trimmed().toLower();
  if (t == QLatin1String("ftinteger") || t == QLatin1String("ftsmallint") || t == QLatin1String("ftword") ||
      t == QLatin1String("ftlargeint") || t == QLatin1String("ftautoinc"))
    p.setAsInt64(v.toInt());
  else if (t == QLatin1String("ftstring") || t == QLatin1String("ftwidestring") || t == QLatin1String("ftfixedchar") ||
           t == QLatin1String("ftmemo") || t == QLatin1String("ftwidememo"))
    p.setAsString(v.toText());
  else if (t == QLatin1String("ftdate")) p.setAsDate(v.toDateTime().date());
  else if (t == QLatin1String("fttime")) p.setAsTime(v.toDateTime().time());
  else if (t == QLatin1String("ftdatetime") || t == QLatin1String("fttimestamp")) p.setAsDateTime(v.toDateTime());
  else if (t == QLatin1String("ftfloat")) p.setAsFloat(v.toDouble());
  else if (t == QLatin1String("ftcurrency") || t == QLatin1String("ftbcd") || t == QLatin1String("ftfmtbcd"))
    p.setAsCurrency(v.toMoney());
  else if (t == QLatin1String("ftboolean")) p.setAsBoolean(v.toBool());
  // Bytes (a row's RDB$DB_KEY) travel through expressions as their hexadecimal text
  // (VariableClaveFila).
  else if (t == QLatin1String("ftbytes") || t == QLatin1String("ftvarbytes"))
    p.setAsBlob(QByteArray::fromHex(v.toText().toLatin1()));
  else {
    switch (v.kind()) {
      case Value::Kind::Int: p.setAsInt64(*v.asInt()); break;
      case Value::Kind::Float: p.setAsFloat(*v.asFloat()); break;
      case Value::Kind::Money: p.setAsCurrency(*v.asMoney()); break;
      case Value::Kind::Bool: p.setAsBoolean(*v.asBool()); break;
      case Value::Kind::DateTime: p.setAsDateTime(*v.asDateTimePtr()); break;
      default: p.setAsString(v.toText()); break;
    }
  }
}

// Serves both as the compile hooks and as the evaluation context, so the slot handed out by
// AddAggregate while compiling can be read by Aggregate while printing. It keeps references to the
// options and the output, which must outlive it.
class Engine final : public EvalContext, public CompileHooks {
public:
  Engine(const TPrepareOptions& opt, TfrxPreviewPages& out)
      : opt_(opt), t_(*opt.Template), name_(opt.TemplateName), out_(out) {}

  ~Engine() override {
    datasets_.clear();   // queries before their connections
    // A connection given in the options is not in connections_, so it stays open for its owner.
    for (auto& c : connections_)
      if (c.second && c.second->Connected()) c.second->Disconnect();
  }

  // Datasets come before pages because bands look them up by name and IsDataset answers from them;
  // aggregates come after, when each band's place in the tree is known. The page total exists only
  // once a pass has ended, so a report that uses it is printed again with totalPages_ set.
  void Run() {
    loadVariables();
    createDatasets();
    for (const auto& page : t_.Pages) pages_.push_back(compilePage(*page));
    resolveAggregates();
    runPass();
    // Read after the pass because a variable is compiled at its first use, and that may be where
    // TOTALPAGES turns up.
    if (usesTotalPages_) {
      totalPages_ = out_.Count();
      resetForPass();
      runPass();
    }
  }

  // --- EvalContext ---
  Value Field(const QString& dataset, const QString& field, FieldCache& cache) override {
    db::TZField* f = findField(dataset, field, cache);
    // findField sets the cache owner, so this line has to follow it. The dataset may have been
    // opened by that call.
    DataSet* ds = static_cast<DataSet*>(const_cast<void*>(cache.owner));
    if (ds->count == 0) return {};
    return fieldValue(*f);
  }

  bool Name(const QString& name, Value& out) override {
    const QString upper = name.toUpper();
    // Variables are looked up first, so one named PAGE hides the built-in page number.
    const auto it = vars_.find(upper);
    if (it != vars_.end()) {
      out = variableValue(it->second);
      return true;
    }
    if (upper == QLatin1String("PAGE#") || upper == QLatin1String("PAGE")) {
      out = Value::fromInt(pageNo_);
      return true;
    }
    if (upper == QLatin1String("TOTALPAGES#") || upper == QLatin1String("TOTALPAGES")) {
      // In the first pass the total is still 0 and the current page number takes its place; those
      // pages are dropped when the second pass begins.
      out = Value::fromInt(totalPages_ > 0 ? totalPages_ : pageNo_);
      return true;
    }
    if (upper == QLatin1String("LINE#") || upper == QLatin1String("LINE")) {
      out = Value::fromInt(line_);
      return true;
    }
    if (upper == QLatin1String("COPYNAME#")) {
      out = Value::fromText(QString());
      return true;
    }
    return false;
  }

  bool Call(const QString& name, const std::vector<Value>& args, Value& out) override {
    return script_.CallMethod(name, args, out);
  }

  Value Aggregate(int slot) override {
    const Agg& a = aggs_.at(size_t(slot));
    const QString fn = a.fn;
    if (fn == QLatin1String("COUNT")) return Value::fromInt(a.count);
    if (fn == QLatin1String("SUM")) return a.has ? a.sum : Value::fromInt(0);
    if (fn == QLatin1String("AVG")) {
      if (a.count == 0) return Value::fromInt(0);
      if (a.sum.kind() == Value::Kind::Money) return Value::fromMoney(*a.sum.asMoney() / money::Currency(int(a.count)));
      return Value::fromFloat(a.sum.toDouble() / double(a.count));
    }
    if (fn == QLatin1String("MIN")) return a.min;
    return a.max;
  }

  // --- CompileHooks ---
  bool IsDataset(const QString& name) const override { return dsByName_.contains(name.toUpper()); }

  int AddAggregate(const QString& function, NodePtr expr, const QString& band, int flags) override {
    Agg a;
    a.fn = function;
    a.expr = std::move(expr);
    a.bandName = band;
    a.flags = flags;
    // Set by compilePage while it works on a band. Outside that time it is null, so an aggregate
    // in a query or a variable is refused.
    a.container = compilingBand_;
    a.objectName = compilingObject_;
    if (!a.container) throw EEvalError(QStringLiteral("%1 sólo se usa en los objetos de una banda").arg(function));
    aggs_.push_back(std::move(a));
    return int(aggs_.size() - 1);
  }

  void NoteName(const QString& name) override {
    const QString u = name.toUpper();
    if (u == QLatin1String("TOTALPAGES#") || u == QLatin1String("TOTALPAGES")) usesTotalPages_ = true;
  }

private:
  struct Var {
    QString name;
    QVariant value;
    Expression expr;
    bool compiled = false;
    bool busy = false;
  };

  const TPrepareOptions& opt_;
  const TfrxTemplate& t_;
  QString name_;
  TfrxPreviewPages& out_;
  TfsScript script_;

  std::map<QString, Var> vars_;
  std::vector<std::unique_ptr<DataSet>> datasets_;
  QHash<QString, DataSet*> dsByName_;
  std::map<QString, std::unique_ptr<db::TZConnection>> connections_;
  std::vector<std::unique_ptr<CPage>> pages_;
  std::vector<Agg> aggs_;
  CBand* compilingBand_ = nullptr;
  QString compilingObject_;
  bool usesTotalPages_ = false;

  // Pass state.
  const CPage* page_ = nullptr;
  TPreparedPage* outPage_ = nullptr;
  int pageNo_ = 0;
  int totalPages_ = 0;
  int line_ = 0;
  double y_ = 0;
  double limit_ = kNoLimit;
  // True until a band that may break has printed on the page. It stops a band taller than the page
  // from starting new pages without end, and StartNewPage from leaving an empty page.
  bool pageFresh_ = true;
  bool firstOfPage_ = true;
  std::vector<CBand*> reprint_;
  TObjectItems items_{out_};
  // Image index in out_ by file path, so a picture repeated on each row is read once. The indexes
  // lose their meaning with out_.Clear.
  QHash<QString, int> fileImages_;

  [[noreturn]] void failObject(const QString& object, const QString& message) const {
    throw EReportError(name_, object, message);
  }

  // --- Set-up -----------------------------------------------------------------

  void loadVariables() {
    for (const TfrxVariable& v : t_.Variables) {
      Var& var = vars_[v.Name.toUpper()];
      var.name = v.Name;
      var.value = v.Value;
    }
    if (opt_.Variables) {
      for (int i = 0; i < opt_.Variables->Count(); ++i) {
        Var& var = vars_[opt_.Variables->Name(i).toUpper()];
        var.name = opt_.Variables->Name(i);
        var.value = opt_.Variables->ValueAt(i);
        var.compiled = false;
      }
    }
  }

  Value variableValue(Var& var) {
    if (var.value.typeId() != QMetaType::QString) return Value::fromVariant(var.value);
    if (var.busy) throw EEvalError(QStringLiteral("la variable \"%1\" se refiere a sí misma").arg(var.name));
    try {
      if (!var.compiled) {
        var.expr = Expression::Compile(var.value.toString(), this);
        var.compiled = true;
      }
      var.busy = true;
      Value v = var.expr.Evaluate(*this);
      var.busy = false;
      return v;
    } catch (const EEvalError& e) {
      var.busy = false;
      // A failure inside a nested variable already names it. If A uses B and B fails, the message
      // keeps B's name and is not wrapped again for A.
      if (e.Message().startsWith(QLatin1String("Variable \""))) throw;
      throw EEvalError(QStringLiteral("Variable \"%1\": %2").arg(var.name, e.Message()));
    }
  }

  void createDatasets() {
    for (const TfrxQuery& q : t_.Queries) {
      auto ds = std::make_unique<DataSet>();
      ds->def = &q;
      dsByName_.insert(q.Name.toUpper(), ds.get());
      datasets_.push_back(std::move(ds));
    }
    // Parameters and [expressions] inside the SQL may name any dataset, so compile after all exist.
    for (auto& ds : datasets_) {
      try {
        for (const TfrxParam& p : ds->def->Params)
          ds->params.push_back(Expression::Compile(p.Expression, this));
        for (const TextPart& part : SplitText(ds->def->SQL)) {
          if (part.expression.isEmpty()) ds->sqlParts.emplace_back(part.literal, Expression());
          else ds->sqlParts.emplace_back(QString(), Expression::Compile(part.expression, this));
        }
      } catch (const EEvalError& e) {
        failObject(ds->def->Name, e.Message());
      }
    }
  }

  db::TZConnection* connectionFor(const TfrxQuery& q) {
    // A connection from the options serves every query. Otherwise a query without a known database
    // takes the template's database if there is just one.
    if (opt_.Connection) return opt_.Connection;
    const TfrxDatabase* def = t_.FindDatabase(q.Database);
    if (!def && t_.Databases.size() == 1) def = &t_.Databases.front();
    if (!def) failObject(q.Name, QStringLiteral("la consulta no tiene base de datos"));
    auto& slot = connections_[def->Name.toUpper()];
    if (slot) return slot.get();

    const QString text = def->DatabaseName.trimmed();
    if (text.isEmpty()) failObject(def->Name, QStringLiteral("no se indicó la base de datos (DatabaseName)"));
    const TDatabaseLocation where = ParseDatabaseName(text);
    const QString& host = where.Host;
    const QString& path = where.Path;
    auto attempt = [&](bool embedded) -> std::unique_ptr<db::TZConnection> {
      auto c = std::make_unique<db::TZConnection>();
      c->Database = path;
      if (!embedded) {
        c->HostName = host;
        c->Port = where.Port;
      }
      c->User = def->User.isEmpty() ? QStringLiteral("SYSDBA") : def->User;
      c->Password = def->Password;
      c->Connect();
      return c;
    };
    // The program works embedded on its own folder; a local server name with a file that is
    // here opens the same file in-process, and only then goes to the server.
    const bool local = where.Local && QFileInfo::exists(path);
    try {
      if (local) {
        try {
          slot = attempt(true);
        } catch (const db::EZDatabaseError&) {
          if (host.isEmpty()) throw;
          slot = attempt(false);
        }
      } else {
        slot = attempt(host.isEmpty());
      }
    } catch (const db::EZDatabaseError& e) {
      failObject(def->Name, QStringLiteral("no se pudo conectar con la base de datos \"%1\": %2").arg(text, e.Message()));
    }
    return slot.get();
  }

  // --- Compilation --------------------------------------------------------------

  std::vector<CPart> compileText(const QString& text, const QString& open, const QString& close, bool expressions) {
    std::vector<CPart> parts;
    if (!expressions) {
      CPart p;
      p.literal = text;
      parts.push_back(std::move(p));
      return parts;
    }
    for (const TextPart& tp : SplitText(text, open, close)) {
      CPart p;
      if (tp.expression.isEmpty()) {
        p.literal = tp.literal;
      } else {
        p.isExpr = true;
        p.expr = Expression::Compile(tp.expression, this);
        // A format written inside the brackets wins over the object's own: n is numeric, d is date
        // and time, and any other letter is read as boolean.
        if (!tp.formatKind.isNull()) {
          p.ownFormat = true;
          p.kind = tp.formatKind == QLatin1Char('n') ? FormatKind::Numeric
                   : tp.formatKind == QLatin1Char('d') ? FormatKind::DateTime
                                                       : FormatKind::Boolean;
          p.format = tp.format;
        }
      }
      parts.push_back(std::move(p));
    }
    return parts;
  }

  std::unique_ptr<CPage> compilePage(const TfrxPage& page) {
    auto cp = std::make_unique<CPage>();
    cp->p = &page;
    // Children are linked by name, and a child may come later on the page than its parent, so all
    // bands are registered before any is compiled.
    QHash<QString, CBand*> byName;
    for (const auto& b : page.Bands) {
      auto cb = std::make_unique<CBand>();
      cb->b = b.get();
      byName.insert(b->Name.toUpper(), cb.get());
      cp->bands.push_back(std::move(cb));
    }
    for (auto& cb : cp->bands) {
      const TfrxBand& b = *cb->b;
      // AddAggregate reads this and compilingObject_, so both must be current before anything is
      // compiled.
      compilingBand_ = cb.get();
      if (!b.DataSet.isEmpty()) {
        cb->ds = dsByName_.value(b.DataSet.toUpper());
        if (!cb->ds) failObject(b.Name, QStringLiteral("la banda usa el conjunto de datos \"%1\", que la plantilla no tiene").arg(b.DataSet));
      }
      try {
        compilingObject_ = b.Name;
        // A field condition comes as qry."CAMPO", without angle brackets; both forms parse.
        if (b.Kind == TBandKind::GroupHeader) cb->condition = Expression::Compile(b.Condition.trimmed(), this);
        if (b.IsData()) cb->filter = Expression::Compile(b.Filter.trimmed(), this);
        for (const auto& o : b.Objects) {
          compilingObject_ = o->Name;
          CObject co;
          co.o = o.get();
          if (o->Kind == TObjectKind::Memo || o->Kind == TObjectKind::Barcode)
            co.parts = compileText(o->Text, o->OpenDelimiter, o->CloseDelimiter, o->AllowExpressions);
          if (o->Kind == TObjectKind::Barcode) co.code = Expression::Compile(o->Expression, this);
          if (o->Kind == TObjectKind::Picture && !o->FileLink.isEmpty())
            co.fileLink = compileText(o->FileLink, QStringLiteral("["), QStringLiteral("]"), true);
          cb->objects.push_back(std::move(co));
        }
      } catch (const EEvalError& e) {
        failObject(compilingObject_, e.Message());
      }
      if (!b.Child.isEmpty()) cb->child = byName.value(b.Child.toUpper());
    }
    compilingBand_ = nullptr;
    buildTree(*cp);
    return cp;
  }

  // Links the bands by their order on the page. Headers and group headers wait for the next data
  // band, data bands nest by level, and footers attach to the innermost open data band that still
  // has a place for them.
  void buildTree(CPage& cp) {
    CBand* pendingHeader = nullptr;
    std::vector<CBand*> pendingGroups;
    std::vector<CBand*> stack;   // open data bands, outer to inner
    QSet<CBand*> children;
    // A child band is printed by its parent in printBand; linking it here too would print it
    // twice.
    for (auto& cb : cp.bands)
      if (cb->child) children.insert(cb->child);
    for (auto& owned : cp.bands) {
      CBand* cb = owned.get();
      if (children.contains(cb)) continue;
      switch (cb->b->Kind) {
        case TBandKind::ReportTitle: cp.title = cb; break;
        case TBandKind::ReportSummary: cp.summary = cb; break;
        case TBandKind::PageHeader: cp.pageHeader = cb; break;
        case TBandKind::PageFooter: cp.pageFooter = cb; break;
        case TBandKind::ColumnHeader: cp.columnHeader = cb; break;
        case TBandKind::ColumnFooter: cp.columnFooter = cb; break;
        case TBandKind::Header: pendingHeader = cb; break;
        case TBandKind::GroupHeader: pendingGroups.push_back(cb); break;
        case TBandKind::MasterData:
        case TBandKind::DetailData:
        case TBandKind::SubdetailData: {
          // An open band of the same or a deeper level ends here, so a second detail becomes the
          // sibling of the first and not its child.
          const int level = cb->b->Level();
          while (!stack.empty() && stack.back()->b->Level() >= level) stack.pop_back();
          if (stack.empty()) cp.masters.push_back(cb);
          else stack.back()->details.push_back(cb);
          cb->header = pendingHeader;
          cb->groupHeaders = pendingGroups;
          cb->groupFooters.assign(pendingGroups.size(), nullptr);
          pendingHeader = nullptr;
          pendingGroups.clear();
          stack.push_back(cb);
          break;
        }
        case TBandKind::GroupFooter:
          for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            CBand* d = *it;
            if (d->footersAssigned < int(d->groupHeaders.size())) {
              // Group footers come innermost first. With two groups the first footer goes to index
              // 2 - 1 - 0 = 1 and the second to index 0.
              d->groupFooters[d->groupHeaders.size() - 1 - size_t(d->footersAssigned)] = cb;
              ++d->footersAssigned;
              cb->closes = d;
              break;
            }
          }
          break;
        case TBandKind::Footer:
          for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (!(*it)->footer) {
              (*it)->footer = cb;
              cb->closes = *it;
              break;
            }
          }
          break;
        case TBandKind::Child:
        case TBandKind::Overlay:
          break;
      }
    }
  }

  void resolveAggregates() {
    for (size_t i = 0; i < aggs_.size(); ++i) {
      Agg& a = aggs_[i];
      const CPage* owner = nullptr;
      for (const auto& p : pages_)
        for (const auto& b : p->bands)
          if (b.get() == a.container) owner = p.get();
      // An aggregate sums over the band it names on its own page; without a name, over its own
      // data band, then the band its footer closes, then the first master.
      CBand* band = nullptr;
      if (!a.bandName.isEmpty()) {
        for (const auto& b : owner->bands)
          if (b->b->Name.compare(a.bandName, Qt::CaseInsensitive) == 0) band = b.get();
        if (!band || !band->b->IsData())
          failObject(a.objectName, QStringLiteral("%1 se refiere a la banda de datos \"%2\", que no existe").arg(a.fn, a.bandName));
      } else if (a.container->b->IsData()) {
        band = a.container;
      } else if (a.container->closes) {
        band = a.container->closes;
      } else if (!owner->masters.empty()) {
        band = owner->masters.front();
      } else {
        failObject(a.objectName, QStringLiteral("%1 necesita el nombre de una banda de datos").arg(a.fn));
      }
      band->accumulates.push_back(int(i));
      a.container->showsAggregates = true;
      // Restarting after the container prints is what makes a group footer's total begin again for
      // each group and a page footer's for each page.
      if (!(a.flags & 2)) a.container->resets.push_back(int(i));
    }
  }

  // --- Data ---------------------------------------------------------------------------

  void openDataset(DataSet& ds) {
    std::vector<Value> values;
    QString sql;
    try {
      for (size_t i = 0; i < ds.params.size(); ++i) {
        const TfrxParam& p = ds.def->Params[i];
        // A parameter takes its expression, else its fixed text, else null. Evaluating it may open
        // other datasets, as findField does so on demand.
        values.push_back(ds.params[i].IsEmpty() ? (p.Value.isEmpty() ? Value() : Value::fromText(p.Value))
                                                : ds.params[i].Evaluate(*this));
      }
      for (const auto& part : ds.sqlParts) sql += part.second.IsEmpty() ? part.first : part.second.Evaluate(*this).toText();
    } catch (const EEvalError& e) {
      failObject(ds.def->Name, e.Message());
    }
    // Same values and same SQL mean the same rows, so the cursor only goes back to the start.
    // Details gain from it: detailsHaveRows and printDataBand both open them for a master row.
    if (ds.open && values == ds.lastParams && sql == ds.lastSql) {
      moveTo(ds, 0);
      return;
    }
    if (!ds.query) ds.query = std::make_unique<db::TZQuery>(connectionFor(*ds.def));
    try {
      ds.query->Close();
      ds.query->SQL.setText(sql);
      for (size_t i = 0; i < ds.params.size(); ++i) {
        const TfrxParam& p = ds.def->Params[i];
        if (db::TZParam* zp = ds.query->FindParam(p.Name)) bindParam(*zp, p.DataType, values[i]);
      }
      ds.query->Open();
    } catch (const db::EZDatabaseError& e) {
      failObject(ds.def->Name, QStringLiteral("la consulta falló: %1").arg(e.Message()));
    }
    ds.open = true;
    ++ds.serial;
    ds.count = ds.query->RecordCount();
    ds.row = 0;
    ds.query->First();
    ds.lastParams = std::move(values);
    ds.lastSql = sql;
  }

  void moveTo(DataSet& ds, int row) {
    // Moves are relative to the tracked row: going from row 5 to row 2 is MoveBy(-3).
    if (ds.count == 0 || row == ds.row) return;
    ds.query->MoveBy(row - ds.row);
    ds.row = row;
  }

  // Opens the dataset at first use and finds the field by name once per opening; later calls go by
  // the cached index until the serial changes.
  db::TZField* findField(const QString& dataset, const QString& field, FieldCache& cache) {
    DataSet* ds = dsByName_.value(dataset.toUpper());
    if (!ds) throw EEvalError(QStringLiteral("Conjunto de datos desconocido: %1").arg(dataset));
    if (!ds->open) openDataset(*ds);
    if (cache.owner != ds || cache.serial != ds->serial) {
      db::TZQuery& q = *ds->query;
      cache.index = -1;
      for (int i = 0; i < q.FieldCount(); ++i)
        if (q.Fields(i).FieldName().compare(field, Qt::CaseInsensitive) == 0) {
          cache.index = i;
          break;
        }
      if (cache.index < 0)
        throw EEvalError(QStringLiteral("la consulta \"%1\" no tiene el campo \"%2\"").arg(ds->def->Name, field));
      cache.owner = ds;
      cache.serial = ds->serial;
    }
    return &ds->query->Fields(cache.index);
  }

  // --- Evaluation of objects --------------------------------------------------------

  QString partsText(const std::vector<CPart>& parts, const TfrxObject& o) {
    QString s;
    for (const CPart& p : parts) {
      if (!p.isExpr) {
        s += p.literal;
        continue;
      }
      const Value v = p.expr.Evaluate(*this);
      s += display(v, o, p.ownFormat ? p.kind : o.DisplayKind, p.ownFormat ? p.format : o.DisplayFormat);
    }
    return s;
  }

  static QString display(const Value& v, const TfrxObject& o, FormatKind kind, const QString& format) {
    if (o.HideZeros && v.isNumber() && v.toDouble() == 0) return {};
    return FormatValue(v, kind, format);
  }

  QString memoText(const CObject& co) {
    const TfrxObject& o = *co.o;
    // A bound field counts when the memo has no text of its own; otherwise the text wins.
    if (o.Text.isEmpty() && !o.DataField.isEmpty() && !o.DataSet.isEmpty()) {
      FieldCache& cache = fieldCaches_[&co];
      db::TZField* f = findField(o.DataSet, o.DataField, cache);
      const DataSet* ds = static_cast<const DataSet*>(cache.owner);
      return display(ds->count ? fieldValue(*f) : Value(), o, o.DisplayKind, o.DisplayFormat);
    }
    return partsText(co.parts, o);
  }
  QHash<const CObject*, FieldCache> fieldCaches_;

  QString resolveFile(const QString& link) const {
    if (link.isEmpty()) return {};
    QString path = link;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isAbsolute()) return path;
    for (const QString& base : {opt_.TemplateFolder, os::programFolder(), os::programPath(QStringLiteral("Reportes"))}) {
      if (base.isEmpty()) continue;
      const QString candidate = QDir(base).filePath(path);
      if (QFileInfo::exists(candidate)) return candidate;
    }
    return path;
  }

  void layoutPicture(const CObject& co, ObjLayout& l) {
    const TfrxObject& o = *co.o;
    // Sources in order: the bound field, the linked file, the picture stored in the template. A
    // bound field that is null leaves no picture and does not fall through to the others.
    if (!o.DataField.isEmpty() && !o.DataSet.isEmpty()) {
      FieldCache& cache = fieldCaches_[&co];
      db::TZField* f = findField(o.DataSet, o.DataField, cache);
      const DataSet* ds = static_cast<const DataSet*>(cache.owner);
      if (ds->count && !f->IsNull()) l.image = items_.ImageFromBytes(f->AsBytes());
    } else if (!co.fileLink.empty()) {
      const QString file = resolveFile(partsText(co.fileLink, o).trimmed());
      const auto it = fileImages_.constFind(file);
      if (it != fileImages_.constEnd()) {
        l.image = *it;
      } else {
        QFile fh(file);
        if (fh.open(QIODevice::ReadOnly)) l.image = items_.ImageFromBytes(fh.readAll());
        fileImages_.insert(file, l.image);   // a missing file draws nothing, as an empty picture
      }
    } else if (!o.PictureData.isEmpty()) {
      l.image = items_.ImageFromBytes(o.PictureData);
    }
    if (l.image >= 0) l.imageSize = out_.Image(l.image).size();
  }

  // Evaluates and measures a band with the current rows, page number and totals, and changes none
  // of the totals. printBand therefore calls it again when the page or a shown total has changed.
  BandLayout layoutBand(CBand& cb) {
    BandLayout L;
    L.height = cb.b->Height;
    const bool stretched = cb.b->Stretched;
    std::vector<double> growth;
    for (const CObject& co : cb.objects) {
      const TfrxObject& o = *co.o;
      if (!o.Visible) continue;
      ObjLayout l;
      l.co = &co;
      l.rect = o.Rect;
      try {
        switch (o.Kind) {
          case TObjectKind::Memo: {
            items_.LayoutText(o, memoText(co), l);
            const double needed = items_.TextHeight(o, l);
            if (stretched && o.StretchMode != TStretchMode::DontStretch) {
              // ActualHeight fits the text both ways, the other stretching modes only grow. A memo
              // 20 high that needs 12 becomes 12 with ActualHeight and stays 20 otherwise.
              if (o.StretchMode == TStretchMode::ActualHeight || needed > l.rect.height()) l.rect.setHeight(needed);
            }
            l.clip = items_.Overflows(o, l, l.rect.height());
            break;
          }
          case TObjectKind::Barcode: {
            l.font = items_.FontFor(o.Font);
            QString code;
            if (!co.code.IsEmpty()) {
              code = co.code.Evaluate(*this).toText();
            } else if (!o.DataField.isEmpty() && !o.DataSet.isEmpty()) {
              FieldCache& cache = fieldCaches_[&co];
              db::TZField* f = findField(o.DataSet, o.DataField, cache);
              code = static_cast<const DataSet*>(cache.owner)->count ? fieldValue(*f).toText() : QString();
            } else {
              code = partsText(co.parts, o);
            }
            l.bar = EncodeBarcode(o.BarType, code.trimmed(), o.CalcCheckSum);
            if (!l.bar.Valid) l.bar.Text = code;
            break;
          }
          case TObjectKind::Picture: layoutPicture(co, l); break;
          case TObjectKind::Line:
          case TObjectKind::Shape:
            break;
        }
      } catch (const EEvalError& e) {
        failObject(o.Name, e.Message());
      }
      growth.push_back(l.rect.height() - o.Rect.height());
      L.objs.push_back(std::move(l));
    }
    if (stretched) {
      // Objects below one that grew move down with it, and with everything that pushed it.
      std::vector<size_t> order(L.objs.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      // Sorted by the designed top, so everything that can push an object is settled before the
      // object itself.
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return L.objs[a].co->o->Rect.top() < L.objs[b].co->o->Rect.top();
      });
      std::vector<double> push(L.objs.size(), 0);   // how far each object's bottom moved
      for (size_t oi = 0; oi < order.size(); ++oi) {
        const size_t i = order[oi];
        const QRectF& mine = L.objs[i].co->o->Rect;
        double shift = 0;
        for (size_t oj = 0; oj < oi; ++oj) {
          const size_t j = order[oj];
          // An object that shrank or did not move pulls nothing up.
          if (push[j] <= 0) continue;
          const QRectF& other = L.objs[j].co->o->Rect;
          // Position is judged by the design, not by what has moved. If A spans 0 to 20 and grows
          // by 15, B under it shifts 15; if B then grows by 5 its push is 20, and C under both
          // shifts by 20, the larger of the two.
          const bool below = mine.top() >= other.bottom() - 0.01;
          const bool overlaps = mine.left() < other.right() && other.left() < mine.right();
          if (below && overlaps) shift = std::max(shift, push[j]);
        }
        L.objs[i].rect.translate(0, shift);
        push[i] = shift + growth[i];
      }
      // The band grows to hold its lowest object but does not get smaller than designed.
      for (const ObjLayout& l : L.objs) L.height = std::max(L.height, l.rect.bottom());
      for (ObjLayout& l : L.objs)
        if (l.co->o->StretchMode == TStretchMode::MaxHeight) l.rect.setBottom(L.height);
    }
    return L;
  }

  // --- Output -----------------------------------------------------------------------

  void emitBand(const BandLayout& L, double top) {
    const double left = page_->p->LeftMargin * kUnitsPerMm;
    for (const ObjLayout& l : L.objs) items_.AddObject(*outPage_, *l.co->o, l.rect.translated(left, top), l);
  }

  // --- Pages and bands --------------------------------------------------------------

  double pageHeightUnits() const { return page_->p->PaperHeight * kUnitsPerMm; }

  void startPage(bool first) {
    const TfrxPage& p = *page_->p;
    outPage_ = &out_.AddPage(p.PaperWidth, p.PaperHeight);
    ++pageNo_;
    y_ = p.TopMargin * kUnitsPerMm;
    // The footer's designed height is kept free at the bottom, where finishPage places it.
    limit_ = p.EndlessHeight ? kNoLimit
                             : pageHeightUnits() - p.BottomMargin * kUnitsPerMm -
                                   (page_->pageFooter && page_->pageFooter->b->Visible ? page_->pageFooter->b->Height : 0);
    // These bands print with breaking off; otherwise a header that does not fit would call
    // newPage, which calls startPage again.
    if (first && p.TitleBeforeHeader) printBand(page_->title, false);
    if (page_->pageHeader && (!first || page_->pageHeader->b->PrintOnFirstPage)) printBand(page_->pageHeader, false);
    if (first && !p.TitleBeforeHeader) printBand(page_->title, false);
    printBand(page_->columnHeader, false);
    if (!first)
      for (CBand* h : std::vector<CBand*>(reprint_)) printBand(h, false);
    // Headers do not count as content, so the page is still fresh once they are printed.
    pageFresh_ = true;
  }

  void finishPage(bool last) {
    const TfrxPage& p = *page_->p;
    printBand(page_->columnFooter, false);
    CBand* footer = page_->pageFooter;
    if (footer && footer->b->Visible && (!last || footer->b->PrintOnLastPage)) {
      BandLayout L = layoutBand(*footer);
      // On paper the footer is placed from the bottom edge upwards; on an endless page it follows
      // the last band.
      const double top = p.EndlessHeight ? y_ : pageHeightUnits() - p.BottomMargin * kUnitsPerMm - L.height;
      emitBand(L, top);
      if (p.EndlessHeight) y_ += L.height;
      // The footer does not go through printBand, so its totals are restarted here.
      for (int slot : footer->resets) resetAggregate(slot);
    }
    // y_ began at the top margin, so adding the bottom margin gives the whole height.
    if (p.EndlessHeight) outPage_->HeightMm = (y_ + p.BottomMargin * kUnitsPerMm) / kUnitsPerMm;
  }

  void newPage() {
    finishPage(false);
    startPage(false);
  }

  // rowOf: the data band whose row this print counts in the totals; the row is counted once
  // its page is settled, so a page footer's total holds the rows of its own page.
  void printBand(CBand* cb, bool allowBreak = true, CBand* rowOf = nullptr) {
    if (!cb || !cb->b->Visible) {
      // A row of a hidden band is still counted, so totals elsewhere include it.
      if (rowOf) accumulate(*rowOf);
      return;
    }
    if (allowBreak && cb->b->StartNewPage && !pageFresh_) newPage();
    BandLayout L = layoutBand(*cb);
    // The 0.01 absorbs rounding, so a band that fills the page exactly stays on it.
    if (allowBreak && !pageFresh_ && y_ + L.height > limit_ + 0.01) {
      newPage();
      L = layoutBand(*cb);   // page numbers change with the page
    }
    if (rowOf) {
      // The row is counted after the page break. If 20 has been summed and a row of 10 moves to a
      // new page, the old page's footer shows 20 and the row's running total 30.
      accumulate(*rowOf);
      if (cb->showsAggregates) L = layoutBand(*cb);   // a running total includes this row
    }
    emitBand(L, y_);
    y_ += L.height;
    if (allowBreak) pageFresh_ = false;
    for (int slot : cb->resets) resetAggregate(slot);
    // The child gets no rowOf, or the row would be counted twice.
    if (cb->child) printBand(cb->child, allowBreak);
  }

  void resetAggregate(int slot) {
    Agg& a = aggs_[size_t(slot)];
    a.sum = Value();
    a.count = 0;
    a.min = a.max = Value();
    a.has = false;
  }

  void accumulate(CBand& cb) {
    for (int slot : cb.accumulates) {
      Agg& a = aggs_[size_t(slot)];
      // The row counts even when the expression is missing or null; a null leaves sum, minimum and
      // maximum alone. Values 5, null and 8 give count 3, sum 13, minimum 5 and maximum 8.
      ++a.count;
      if (!a.expr) continue;
      Value v;
      try {
        v = Expression::EvaluateNode(*a.expr, *this);
      } catch (const EEvalError& e) {
        failObject(a.objectName, e.Message());
      }
      if (v.isNull()) continue;
      try {
        a.sum = a.has ? AddValues(a.sum, v) : v;
        if (!a.has || CompareValues(v, a.min) < 0) a.min = v;
        if (!a.has || CompareValues(v, a.max) > 0) a.max = v;
      } catch (const EEvalError& e) {
        failObject(a.objectName, e.Message());
      }
      a.has = true;
    }
  }

  void dropReprint(CBand* b) { reprint_.erase(std::remove(reprint_.begin(), reprint_.end(), b), reprint_.end()); }
  void printHeaderBand(CBand* b) {
    if (!b) return;
    // Listed for reprinting after it has printed: if it were listed before, a page break inside
    // printBand would print it twice on the new page.
    printBand(b);
    if (b->b->ReprintOnNewPage) {
      dropReprint(b);
      reprint_.push_back(b);
    }
  }

  bool detailsHaveRows(CBand& cb) {
    for (CBand* d : cb.details) {
      if (!d->ds) {
        if (d->b->RowCount > 0) return true;
        continue;
      }
      // The detail query runs with the parameters of the master's current row, so the caller has
      // to move the master first.
      openDataset(*d->ds);
      if (d->ds->count > 0) return true;
    }
    return false;
  }

  Value groupKey(CBand* g) {
    try {
      return g->condition.Evaluate(*this);
    } catch (const EEvalError& e) {
      failObject(g->b->Name, e.Message());
    }
  }

  bool filterPasses(CBand& cb) {
    try {
      return cb.filter.Evaluate(*this).toBool();
    } catch (const EEvalError& e) {
      failObject(cb.b->Name, e.Message());
    }
  }

  // Prints a data band with its headers, groups, details and footers, calling itself for each
  // detail. It selects the rows first, because a band with no rows to print must leave out its
  // header and footer too.
  void printDataBand(CBand& cb) {
    int rows = cb.b->RowCount;
    if (cb.ds) {
      openDataset(*cb.ds);
      rows = cb.ds->count;
    }
    // The rows that print: those the band's filter lets through and, for a master with
    // details, those whose details have rows (unless it prints without them).
    std::vector<int> selected;
    selected.reserve(size_t(std::max(rows, 0)));
    const bool needDetails = !cb.details.empty() && !cb.b->PrintIfDetailEmpty;
    for (int i = 0; i < rows; ++i) {
      if (cb.ds) moveTo(*cb.ds, i);
      if (!cb.filter.IsEmpty() && !filterPasses(cb)) continue;
      if (needDetails && !detailsHaveRows(cb)) continue;
      selected.push_back(i);
    }
    if (selected.empty()) return;
    if (cb.ds && std::find(page_->masters.begin(), page_->masters.end(), &cb) != page_->masters.end())
      out_.AddMasterRecords(int(selected.size()));

    // A detail numbers its own rows from 1, so the outer line number is put back at the end.
    const int savedLine = line_;
    printHeaderBand(cb.header);
    const size_t groups = cb.groupHeaders.size();
    std::vector<Value> keys(groups);
    for (size_t n = 0; n < selected.size(); ++n) {
      if (cb.ds) moveTo(*cb.ds, selected[n]);
      if (groups) {
        std::vector<Value> now(groups);
        for (size_t k = 0; k < groups; ++k) now[k] = groupKey(cb.groupHeaders[k]);
        // The first row opens all groups, from index 0. Later, changed is the outermost group
        // whose key differs, and the groups inside it close as well: from (A, 1) to (B, 1) both
        // close, from (A, 1) to (A, 2) just the inner one.
        size_t changed = 0;
        if (n > 0) {
          changed = groups;
          for (size_t k = 0; k < groups; ++k)
            if (!(now[k] == keys[k]) && CompareValues(now[k], keys[k]) != 0) {
              changed = k;
              break;
            }
          if (changed < groups) {
            // The closing footers still see the last row of their group.
            if (cb.ds) moveTo(*cb.ds, selected[n - 1]);
            // Counts down from the innermost group to the changed one, so inner footers print
            // before outer ones. Dropping the header keeps a closed group from reappearing on the
            // next page.
            for (size_t k = groups; k-- > changed;) {
              printBand(cb.groupFooters[k]);
              dropReprint(cb.groupHeaders[k]);
            }
            if (cb.ds) moveTo(*cb.ds, selected[n]);
          }
        }
        for (size_t k = changed; k < groups; ++k) printHeaderBand(cb.groupHeaders[k]);
        keys = std::move(now);
      }
      line_ = int(n) + 1;
      // The band is its own rowOf, so its row enters the totals before the details print.
      printBand(&cb, true, &cb);
      for (CBand* d : cb.details) {
        printDataBand(*d);
        line_ = int(n) + 1;
      }
    }
    if (cb.ds) moveTo(*cb.ds, selected.back());
    // All groups are still open after the last row; they close from the inside out before the
    // band's footer.
    for (size_t k = groups; k-- > 0;) {
      printBand(cb.groupFooters[k]);
      dropReprint(cb.groupHeaders[k]);
    }
    printBand(cb.footer);
    dropReprint(cb.header);
    line_ = savedLine;
  }

  void runPass() {
    for (const auto& cp : pages_) {
      page_ = cp.get();
      reprint_.clear();
      startPage(true);
      for (CBand* m : cp->masters) printDataBand(*m);
      printBand(cp->summary);
      finishPage(true);
    }
  }

  void resetForPass() {
    out_.Clear();
    pageNo_ = 0;
    line_ = 0;
    items_.Reset();
    // The file indexes point into the output just cleared. Datasets stay open, and openDataset
    // rewinds them if nothing has changed.
    fileImages_.clear();
    for (size_t i = 0; i < aggs_.size(); ++i) resetAggregate(int(i));
  }
};

} // namespace

void PrepareReport(const TPrepareOptions& options, TfrxPreviewPages& out) {
  // The output is emptied before the start and again on these failures, so the caller does not get
  // half a report. Evaluation and database errors leave as EReportError with the template's name;
  // one that already names its object passes unchanged.
  out.Clear();
  if (!options.Template) throw EReportError(options.TemplateName, {}, QStringLiteral("no hay plantilla cargada"));
  try {
    Engine engine(options, out);
    engine.Run();
  } catch (const EReportError&) {
    out.Clear();
    throw;
  } catch (const EEvalError& e) {
    out.Clear();
    throw EReportError(options.TemplateName, {}, e.Message());
  } catch (const db::EZDatabaseError& e) {
    out.Clear();
    throw EReportError(options.TemplateName, {}, e.Message());
  }
}

} // namespace report
