/*
 * Loads TKey and TNip, trimmed, from the first row of the query; without a row both stay empty and
 * Success stays false.
 */
#include "online/topups/TaecelApi.Key.h"

#include "platform/db/Sql.h"

namespace TaecelApi::Key {

TTaecelKeys::TTaecelKeys(db::TZConnection& conexion) {
  db::TSql sql(conexion, QStringLiteral("SELECT TKey, TNip FROM TAECELDATOSREGISTRO"));
  db::TZQuery& q = sql.Abre();
  if (q.Eof()) return;
  FKey = q.FieldByName(QStringLiteral("TKey")).AsString().trimmed();
  FNip = q.FieldByName(QStringLiteral("TNip")).AsString().trimmed();
  FSuccess = true;
}

} // namespace TaecelApi::Key
