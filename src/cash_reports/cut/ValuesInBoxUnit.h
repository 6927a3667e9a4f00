#pragma once
// The cash that should be in this workstation's drawer right now: what came in since the
// box's latest cash cut, whatever its day, minus what went out. TCajaThread computes it on a worker thread
// with a pooled connection and posts the single amount back to the main thread; it only reads.
#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QThread>
#include <QTime>
#include <functional>

namespace db {
class TZConnection;
}

namespace ValuesInBoxUnit {

using TNotifyData = std::function<void(money::Currency Value)>;
using TNotifyError = std::function<void(const QString& Mensaje)>;

// The latest cut hour of the box on that day, 00:00:00 without one: the start of a window of
// one day (CalculaEfectivoCaja of a day).
QTime HoraUltimoCorte(db::TZConnection& conexion, int iCaja, const QDate& Fecha);

// The instant a window of the day starting at HoraIni counts after (its movements are stamped
// after it): a cut's end is that cut's, so HoraIni itself is not counted; 00:00:00 (no cut
// today) takes the day from its first instant.
QDateTime InicioVentana(const QDate& Fecha, const QTime& HoraIni);

// The drawer amount: the cash cut's drawer total over the window after Inicio (a cut's end,
// which is that cut's) and up to Fin. The cut's items run one after the other on this
// connection. Any database error goes to the caller.
// Inicial, when given, receives the opening cash of that window (the cut's own item).
money::Currency CalculaEfectivoCaja(db::TZConnection& conexion, int iCaja, const QDateTime& Inicio,
                                    const QDateTime& Fin, money::Currency* Inicial = nullptr);
// The same over one day between two times: after HoraIni (InicioVentana) and before HoraFin.
money::Currency CalculaEfectivoCaja(db::TZConnection& conexion, int iCaja, const QDate& Fecha, const QTime& HoraIni,
                                    const QTime& HoraFin);

class TCajaThread : public QThread {
public:
  // Counts from the end of the box's latest cut, where the box's next cut starts, to the
  // second before now. Reads the cash box from config.ini ([Config] Caja, 0 when empty). The thread frees itself
  // when it ends. `receptor` is the main-thread object the result is posted to: while it is
  // alive OnNotifyData runs in its thread; once it is gone the result is dropped.
  explicit TCajaThread(QObject* receptor);
  ~TCajaThread() override;

  TNotifyData OnNotifyData;   // called once on success, never on failure
  // Called once, instead, when no amount was computed (no connection, a failed sum), with the
  // reason; a receiver that shows the amount on request tells the user with it.
  TNotifyError OnError;
  int Tag = 0;
  // The opening cash of the shift the amount counts (recorded in the same window), valid when
  // OnNotifyData is called.
  money::Currency EfectivoInicial() const { return Inicial; }

  // Threads not yet freed (tests wait for them).
  static int Vivos();

protected:
  void run() override;

private:
  int iCaja = 0;
  QString ErrorCaja;   // [Config] Caja names no register
  money::Currency Total;
  money::Currency Inicial;
  bool Exito = false;
  QString Error;
};

} // namespace ValuesInBoxUnit
