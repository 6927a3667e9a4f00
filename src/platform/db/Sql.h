#pragma once
// A local statement: a fresh TZQuery on a connection with its SQL and parameters set in one
// expression, owned by the routine that runs it. A look-up or save helper uses one of these
// instead of a shared query object, so it never disturbs a query its caller is still reading.
//
//   int n = db::TSql(conn, "SELECT COUNT(*) FROM codigos WHERE codigo = :codigo")
//               .p("codigo", codigo).Escalar().toInt();
//   db::TSql(conn, "DELETE FROM juegos WHERE clave = :clave").p("clave", clave).Ejecuta();
//   db::TSql ins(conn, "INSERT INTO ... RETURNING clave");
//   ... ins.Ejecuta(); ins.q.FieldByName("clave").AsInteger();
//
// It runs in the connection's transaction when one is started (see TTransaccion).
#include "platform/db/ZQuery.h"

#include <QHash>
#include <QString>

#include <algorithm>

#include <initializer_list>

namespace db {

class TSql {
public:
  TSql(TZConnection& connection, const QString& sql) : q(&connection) { q.SQL.setText(sql); }

  // A parameter by name: null (an invalid or null QVariant is an explicit NULL), int,
  // qlonglong, double, money::Currency, QString, QByteArray, QDate, QTime, QDateTime, bool.
  TSql& p(const QString& nombre, const QVariant& valor) {
    q.ParamByName(nombre).setValue(valor);
    return *this;
  }
  TSql& c(const QString& nombre, money::Currency valor) {
    q.ParamByName(nombre).setAsCurrency(valor);
    return *this;
  }
  // Runs a statement that gives rows and hands back the query, on its first row.
  TZQuery& Abre() {
    q.Open();
    return q;
  }
  // Runs a statement; the number of rows it changed.
  int Ejecuta() {
    q.ExecSQL();
    return q.RowsAffected();
  }
  // The first column of the first row, or an invalid QVariant when there is no row or it is NULL.
  QVariant Escalar() {
    Abre();
    if (q.Eof() || q.Fields(0).IsNull()) return {};
    return q.Fields(0).Value();
  }

  TZQuery q;
};

inline QVariant Escalar(TSql& sql) { return sql.Escalar(); }
inline QVariant Escalar(TSql&& sql) { return sql.Escalar(); }

// A stored row as read, column name (upper case) -> value; empty when there is none. A save
// that writes what a window changed reads the row with it under lock (SELECT ... WITH LOCK).
using TFila = QHash<QString, QVariant>;

inline TFila LeeFila(TSql& sql) {
  TFila fila;
  TZQuery& q = sql.Abre();
  if (!q.Eof())
    for (int i = 0; i < q.FieldCount(); ++i) fila.insert(q.Fields(i).FieldName().toUpper(), q.Fields(i).Value());
  return fila;
}
inline TFila LeeFila(TSql&& sql) { return LeeFila(sql); }

// A parameter of a save and the stored column it writes; `cambiado` when the window changed
// the field since it showed the row.
struct TCampoGuardado {
  const char* parametro;
  const char* columna;  // upper case, as LeeFila keys it
  bool cambiado;
};

// The fields left as the window showed them take the value stored now (`fila`, re-read under
// lock): another workstation may have saved them since.
inline void Conserva(TSql& s, const TFila& fila, std::initializer_list<TCampoGuardado> campos) {
  for (const TCampoGuardado& c : campos)
    if (!c.cambiado) s.p(QString::fromLatin1(c.parametro), fila.value(QString::fromLatin1(c.columna)));
}

// A LIKE pattern that finds the text anywhere, every character of it as itself: the wildcards
// % and _ and the escape character \ are escaped. For a condition of CondicionComo.
inline QString PatronContiene(const QString& texto) {
  QString patron = QStringLiteral("%");
  for (const QChar c : texto) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) patron += QLatin1Char('\\');
    patron += c;
  }
  return patron + QLatin1Char('%');
}

// The condition "expresion LIKE :parametro" for a pattern of PatronContiene: with its escape
// character, and the parameter as long as the pattern (escaping makes it up to twice the text,
// longer than the column compared).
inline QString CondicionComo(const QString& expresion, const QString& parametro, const QString& patron) {
  return QStringLiteral("%1 LIKE CAST(:%2 AS VARCHAR(%3)) ESCAPE '\\'")
      .arg(expresion, parametro)
      .arg(std::max<qsizetype>(patron.size(), 1));
}

} // namespace db
