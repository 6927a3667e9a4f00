/*
 * Cuts a script into statements in one pass over its characters, then runs them in order through
 * ExecuteDirect. A statement's first word decides whether it joins the open run of data statements
 * or ends it. When the caller has no transaction open, a failure undoes only the current run of
 * data statements; whatever was committed before it stays.
 */
#include "platform/db/SqlScript.h"
#include "platform/db/ZConnection.h"

#include <QFile>
#include <QRegularExpression>

namespace db {

QStringList SplitScript(const QString& script) {
  QStringList out;
  QString term = QStringLiteral(";");
  QString current;
  const int n = int(script.size());
  int i = 0;
  auto flush = [&] {
    QString stmt = current.trimmed();
    current.clear();
    if (stmt.isEmpty()) return;
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // With ; in force, "SET TERM ^ ;" arrives here as "SET TERM ^", and ^ ends statements until
    // "SET TERM ; ^" brings ; back.
    auto m = setTerm.match(stmt);
    if (m.hasMatch()) {
      term = m.captured(1);
      return;
    }
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"), QRegularExpression::CaseInsensitiveOption);
    if (commit.match(stmt).hasMatch()) return;
    out << stmt;
  };
  while (i < n) {
    QChar c = script[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int j = i + 1;
      while (j < n) {
        if (script[j] == c) {
          // A doubled quote stands for one inside the text: 'a''b' is copied whole, not ended at
          // its second quote.
          if (j + 1 < n && script[j + 1] == c) { j += 2; continue; }
          break;
        }
        ++j;
      }
      current += script.mid(i, j - i + 1);
      i = j + 1;
      continue;
    }
    if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
      int j = script.indexOf(QLatin1Char('\n'), i);
      if (j < 0) j = n;
      // Stops on the newline, which is copied next and keeps the words around the comment apart.
      i = j;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
      int j = script.indexOf(QLatin1String("*/"), i + 2);
      i = j < 0 ? n : j + 2;
      continue;
    }
    // Tested after quotes and comments, so a terminator inside either ends nothing.
    if (script.mid(i, term.size()) == term) {
      i += int(term.size());
      flush();
      continue;
    }
    current += c;
    ++i;
  }
  // The last statement may come without a terminator.
  flush();
  return out;
}

namespace {
bool isData(const QString& stmt) {
  static const QRegularExpression re(QStringLiteral("^(INSERT|UPDATE|DELETE|MERGE|UPDATE\\s+OR\\s+INSERT)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(stmt).hasMatch();
}
}  // namespace

void RunScript(TZConnection& connection, const QString& script) {
  const QStringList statements = SplitScript(script);
  bool inData = false;
  try {
    for (const QString& stmt : statements) {
      const bool data = isData(stmt);
      if (data && !inData) {
        connection.StartTransaction();
        inData = true;
      } else if (!data && inData) {
        // Left open, the transaction would take in this statement too, and ExecuteDirect would not
        // commit it.
        connection.Commit();
        inData = false;
      }
      try {
        connection.ExecuteDirect(stmt);
      } catch (const EZDatabaseError& e) {
        // Both codes are carried over, so a caller can still tell the error by them.
        throw EZDatabaseError(e.Message() + QStringLiteral("\nEn la sentencia:\n") + stmt.left(400), e.ErrorCode(),
                              e.SqlCode());
      }
    }
    if (inData) connection.Commit();
  } catch (...) {
    // A failed Commit also lands here with its transaction still open.
    if (connection.InTransaction()) connection.Rollback();
    throw;
  }
}

void RunScriptFile(TZConnection& connection, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    throw EZDatabaseError(QStringLiteral("No se pudo leer el archivo ") + path);
  }
  RunScript(connection, QString::fromUtf8(f.readAll()));
}

} // namespace db
