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

} // namespace db
