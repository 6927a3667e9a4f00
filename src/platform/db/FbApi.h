#pragma once
// Thin access to Firebird's object interface, shared by the connection, query and service code.
#include "platform/db/ZDbError.h"
#include <firebird/Interface.h>

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
// The dispatcher: remote server for "host:path", the in-process engine for a plain path.
Firebird::IProvider* provider();

// A status vector that turns errors into EZDatabaseError.
class Status {
public:
  Status();
  ~Status();
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
  Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
  Firebird::CheckStatusWrapper* get() { return &wrapper_; }
  bool failed() const;
  // Throws when the last call failed; `what` prefixes nothing, the engine's text is kept whole.
  void check();
  QString message() const;

private:
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

[[noreturn]] void raiseFromStatus(Firebird::IStatus* status);

} // namespace db::fb
