#pragma once
// The scoped transaction of a save sequence:
//
//   db::TTransaccion tr(conn);
//   ... statements on conn ...
//   tr.Commit();
//
// The constructor starts a transaction on the connection; Commit() commits it; the destructor
// rolls it back when Commit() was not reached (an exception or an early return), so nothing of
// a half-done sequence stays written.
//
// A transaction already open on the connection is joined, never nested: the guard then neither
// commits nor rolls back. Its Commit() does nothing and its destructor leaves the transaction
// open; the code that opened it (the outer guard or caller) decides, and a failure inside reaches
// it as the exception. So a save routine can run alone or as one step of a larger save.
#include "platform/db/ZConnection.h"

namespace db {

class TTransaccion {
public:
  explicit TTransaccion(TZConnection& connection);
  ~TTransaccion();
  TTransaccion(const TTransaccion&) = delete;
  TTransaccion& operator=(const TTransaccion&) = delete;

  // Commits a transaction this guard started (once; later calls do nothing). A failed commit
  // throws with the transaction still open, and the destructor rolls it back.
  void Commit();
  // True when the guard started the transaction, false when it joined the caller's.
  bool Propia() const { return propia_; }

private:
  TZConnection& conn_;
  bool propia_;
  bool terminada_ = false;
};

} // namespace db
