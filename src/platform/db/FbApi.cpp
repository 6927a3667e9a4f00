/*
 * Gives access to Firebird's shared interfaces, each fetched once on first use, and turns a failed
 * status into an EZDatabaseError.
 */
#include "platform/db/FbApi.h"

namespace db::fb {

Firebird::IMaster* master() {
  static Firebird::IMaster* m = Firebird::fb_get_master_interface();
  return m;
}

Firebird::IUtil* util() {
  static Firebird::IUtil* u = master()->getUtilInterface();
  return u;
}

Firebird::IProvider* provider() {
  // Released with the process; the dispatcher lives as long as the client library.
  static Firebird::IProvider* p = master()->getDispatcher();
  return p;
}

// wrapper_ is built from status_, so status_ must stay declared first in the class.
Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

bool Status::failed() const {
  // Only the error bit counts: a status holding just warnings does not make check throw.
  return (const_cast<Firebird::CheckStatusWrapper&>(wrapper_).getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

QString Status::message() const {
  char buf[2048];
  util()->formatStatus(buf, sizeof(buf), const_cast<Firebird::CheckStatusWrapper*>(&wrapper_));
  return QString::fromUtf8(buf).trimmed();
}

void Status::check() {
  if (failed()) {
    raiseFromStatus(&wrapper_);
  }
}

void raiseFromStatus(Firebird::IStatus* status) {
  char buf[4096];
  util()->formatStatus(buf, sizeof(buf), status);
  const intptr_t* errors = status->getErrors();
  long code = 0;
  // A vector that starts with isc_arg_gds has the engine's code in its second element; otherwise
  // code stays 0.
  if (errors && errors[0] == isc_arg_gds) {
    code = long(errors[1]);
  }
  // isc_sqlcode takes the legacy vector; errors is one.
  int sqlCode = errors ? isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(errors)) : 0;
  QString text = QString::fromUtf8(buf).trimmed();
  // init clears the vector for the next call, so text and codes are taken out before it.
  status->init();
  throw EZDatabaseError(text, code, sqlCode);
}

} // namespace db::fb
