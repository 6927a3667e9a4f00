#include "platform/db/Transaccion.h"

namespace db {

TTransaccion::TTransaccion(TZConnection& connection) : conn_(connection), propia_(!connection.InTransaction()) {
  if (propia_) conn_.StartTransaction();
}

TTransaccion::~TTransaccion() {
  if (!propia_ || terminada_) return;
  try {
    if (conn_.InTransaction()) conn_.Rollback();
  } catch (...) {
    // A destructor must not throw; the error that brought us here is the one that matters.
  }
}

void TTransaccion::Commit() {
  if (!propia_ || terminada_) return;
  conn_.Commit();
  terminada_ = true;
}

} // namespace db
