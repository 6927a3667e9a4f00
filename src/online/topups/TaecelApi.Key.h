#pragma once
// The store's credentials for the top-up service: the one row of TAECELDATOSREGISTRO,
// read through the connection given (the main connection on the main thread, a pooled one
// on a worker thread).
#include <QString>

namespace db {
class TZConnection;
}

namespace TaecelApi::Key {

class TTaecelKeys {
public:
  explicit TTaecelKeys(db::TZConnection& conexion);
  const QString& Key() const { return FKey; }
  const QString& Nip() const { return FNip; }
  // False when there is no row: nothing may be sent.
  bool Success() const { return FSuccess; }

private:
  QString FKey, FNip;
  bool FSuccess = false;
};

} // namespace TaecelApi::Key
