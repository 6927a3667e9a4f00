#pragma once
// The store's two prepaid balances at the top-up service: entry 0 of the reply is airtime,
// entry 1 bill and service payments. getBalance asks the service on the main thread (the
// window stays painted and takes no input while it waits) and keeps the last reply read.
#include "online/topups/TaecelApi.DM.h"

#include <QList>
#include <QString>

namespace TaecelApi::Balance {

struct TDataClass {
  QString Bolsa;
  QString ID;
  QString Saldo;
};

struct TBalanceClass {
  QList<TDataClass> data;
  int error = 0;
  QString message;
  bool success = false;
  // Throws TaecelApi::Json::ETaecelJson when the text is no object of this shape.
  static TBalanceClass FromJsonString(const QByteArray& texto);
  QString ToJsonString() const;
};

class TTaecelBalanceManager {
public:
  // TimeoutMs bounds the one exchange (the settings window waits at most 10 s).
  explicit TTaecelBalanceManager(int TimeoutMs = DM::kTimeoutRequestMs) : FTimeoutMs(TimeoutMs) {}
  // True when the service answered with success true; failures are shown in a box.
  bool getBalance();
  // The Saldo of entry 0 / 1 of the last reply read; empty when the reply has no such entry.
  QString getSaldoRecargas() const;
  QString getSaldoServicios() const;

  static const QString kRuta;

private:
  TBalanceClass FBalance;
  int FTimeoutMs;
};

} // namespace TaecelApi::Balance
