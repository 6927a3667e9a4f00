/*
 * Edits the stored lines of open documents with SQL built around the table name given at
 * construction. The register and user are bound from Caja and Usuario as they stand at each call,
 * and both start at 0, so the owner sets them first. Removing a line also renumbers the lines
 * after it; the other two writes act on a whole document in a single statement.
 */
#include "sales/AreasAbiertas.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZConnection.h"

namespace AreasAbiertas {

TAreasAbiertas::TAreasAbiertas(db::TZConnection& Conexion, const QString& Tabla) : FConexion(Conexion), FTabla(Tabla) {}

QString TAreasAbiertas::CondicionDocumento() {
  return QStringLiteral(" WHERE ticket = :ticket AND caja = :caja AND usuario = :usuario");
}

void TAreasAbiertas::ParametrosDocumento(db::TSql& Sql, int Ticket) const {
  Sql.p(QStringLiteral("ticket"), Ticket).p(QStringLiteral("caja"), Caja).p(QStringLiteral("usuario"), Usuario);
}

QList<int> TAreasAbiertas::TicketsGuardados() {
  QList<int> r;
  db::TSql q(FConexion, QStringLiteral("SELECT ticket FROM ") + FTabla +
                            QStringLiteral(" WHERE caja = :caja AND usuario = :usuario GROUP BY ticket ORDER BY ticket"));
  auto& rs = q.p(QStringLiteral("caja"), Caja).p(QStringLiteral("usuario"), Usuario).Abre();
  // Rows without a ticket form one null group, left out because it names no document.
  for (; !rs.Eof(); rs.Next())
    if (!rs.Fields(0).IsNull()) r << rs.Fields(0).AsInteger();
  return r;
}

bool TAreasAbiertas::EliminaRenglon(int Ticket, int Orden, const QString& Mismo,
                                    const std::function<void(db::TSql&)>& Valores) {
  db::TTransaccion tr(FConexion);
  db::TSql del(FConexion, QStringLiteral("DELETE FROM ") + FTabla + CondicionDocumento() +
                              QStringLiteral(" AND orden = :orden") + Mismo);
  ParametrosDocumento(del, Ticket);
  if (Valores) Valores(del);
  // A count of 0 means no row has this position and meets Mismo; leaving here keeps the later rows
  // from moving over a line that is still stored.
  if (del.p(QStringLiteral("orden"), Orden).Ejecuta() == 0) return false;
  // With rows 0, 1, 2, 3 and Orden 1, rows 2 and 3 become 1 and 2.
  db::TSql upd(FConexion, QStringLiteral("UPDATE ") + FTabla + QStringLiteral(" SET orden = orden - 1") +
                              CondicionDocumento() + QStringLiteral(" AND orden > :orden"));
  ParametrosDocumento(upd, Ticket);
  upd.p(QStringLiteral("orden"), Orden).Ejecuta();
  tr.Commit();
  return true;
}

void TAreasAbiertas::EliminaDocumento(int Ticket) {
  db::TSql del(FConexion, QStringLiteral("DELETE FROM ") + FTabla + CondicionDocumento());
  ParametrosDocumento(del, Ticket);
  del.Ejecuta();
}

void TAreasAbiertas::ActualizaColumnas(int Ticket, const QString& Asignaciones,
                                       const std::function<void(db::TSql&)>& Valores) {
  db::TSql upd(FConexion, QStringLiteral("UPDATE ") + FTabla + QStringLiteral(" SET ") + Asignaciones +
                              CondicionDocumento());
  // Valores must hold a function here: calling an empty std::function throws.
  Valores(upd);
  ParametrosDocumento(upd, Ticket);
  upd.Ejecuta();
}

} // namespace AreasAbiertas
