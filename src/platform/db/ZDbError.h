#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// A database failure, carrying the engine's own message.
class EZDatabaseError : public std::runtime_error {
public:
  EZDatabaseError(const QString& message, long errorCode = 0, int sqlCode = 0)
      : std::runtime_error(message.toStdString()), message_(message), errorCode_(errorCode), sqlCode_(sqlCode) {}
  const QString& Message() const { return message_; }
  // The engine's first status code (isc_...), 0 when the error is ours.
  long ErrorCode() const { return errorCode_; }
  int SqlCode() const { return sqlCode_; }

private:
  QString message_;
  long errorCode_;
  int sqlCode_;
};

} // namespace db
