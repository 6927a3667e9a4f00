/*
 * Reads the server's clock by selecting from RDB$DATABASE, a system table with one row.
 */
#include "platform/db/Reloj.h"

#include "platform/db/Sql.h"

namespace db {

QDateTime AhoraServidor(TZConnection& conn)
{
  return TSql(conn, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")).Escalar().toDateTime();
}

} // namespace db
