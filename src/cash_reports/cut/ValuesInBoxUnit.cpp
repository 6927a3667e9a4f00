#include "cash_reports/cut/ValuesInBoxUnit.h"

#include "cash_reports/cut/CorteItems.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <atomic>
#include <stdexcept>

using money::Currency;

namespace ValuesInBoxUnit {

namespace {

std::atomic<int> gVivos{0};

} // namespace

QTime HoraUltimoCorte(db::TZConnection& conexion, int iCaja, const QDate& Fecha)
{
  const QVariant v = db::TSql(conexion, QStringLiteral("SELECT MAX(hora) AS hora FROM cortes WHERE caja = :caja AND fecha = :fecha"))
                         .p(QStringLiteral("caja"), iCaja)
                         .p(QStringLiteral("fecha"), Fecha)
                         .Escalar();
  return v.isValid() ? v.toTime() : QTime(0, 0, 0);
}

QDateTime InicioVentana(const QDate& Fecha, const QTime& HoraIni)
{
  // Stamps are whole milliseconds: after the millisecond before midnight is from midnight on.
  return HoraIni == QTime(0, 0, 0) ? QDateTime(Fecha, QTime(0, 0, 0)).addMSecs(-1) : QDateTime(Fecha, HoraIni);
}

Currency CalculaEfectivoCaja(db::TZConnection& c, int iCaja, const QDateTime& Inicio, const QDateTime& Fin,
                             Currency* Inicial)
{
  // The drawer is what the cash cut counts as in it, over the window a cut taken now would
  // cover: the cut's own items and drawer total, so the watcher and the cut never differ on
  // what went in or out.
  CorteItems::TResultadosCorte r{};
  CorteItems::CalculaItems(c, Inicio, Fin, iCaja, r);
  if (Inicial)
    *Inicial = r[CorteItems::icEfectivoInicial].Total;
  return CorteRegistros::TMontosCorte::DeResultados(r).CalculaTotalEnCaja();
}

Currency CalculaEfectivoCaja(db::TZConnection& c, int iCaja, const QDate& Fecha, const QTime& HoraIni, const QTime& HoraFin)
{
  // The cut counts (start, end]; a cut's end is that cut's, so the window starts after it (the
  // whole day, from its first instant, when HoraIni is 00:00:00) and ends before HoraFin: what
  // was stamped in that second waits for the next computation. Stamps are whole milliseconds:
  // up to the millisecond before HoraFin is before HoraFin.
  return CalculaEfectivoCaja(c, iCaja, InicioVentana(Fecha, HoraIni), QDateTime(Fecha, HoraFin).addMSecs(-1));
}

TCajaThread::TCajaThread(QObject* receptor)
{
  ++gVivos;
  // Empty is 0, every register. A number that names no register is told by OnError: the
  // total of every register, or of none, is not this drawer's.
  try {
    iCaja = rezConsts::CajaDeEstacion(0);
  } catch (const std::exception& e) {
    ErrorCaja = QString::fromUtf8(e.what());
  }
  // The result is delivered by the end notification, queued to the receiver's thread: this
  // thread never touches the receiver, and a receiver freed meanwhile gets nothing. The
  // thread object is freed after the notification has run.
  if (receptor)
    connect(this, &QThread::finished, receptor, [this] {
      if (Exito) {
        if (OnNotifyData)
          OnNotifyData(Total);
      } else if (OnError) {
        OnError(Error);
      }
    });
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TCajaThread::~TCajaThread() { --gVivos; }

int TCajaThread::Vivos() { return gVivos.load(); }

void TCajaThread::run()
{
  try {
    if (!ErrorCaja.isEmpty())
      throw std::runtime_error(ErrorCaja.toStdString());
    if (!rezConsts::PoolConexiones)
      throw std::runtime_error("No hay conexiones para calcular el efectivo en caja");
    FixedConnPool::TConnectionRef Connections = rezConsts::PoolConexiones->GetConnection();
    if (!Connections || !Connections->Connection())
      throw std::runtime_error("No hay conexiones para calcular el efectivo en caja");
    db::TZConnection& c = *Connections->Connection();
    // The server's clock, which stamps the box's movements: now as they were stamped.
    const QDateTime ahora = db::AhoraServidor(c);
    const QTime t = ahora.time();
    // From where the box's next cut starts, whatever its day: what came in after a cut of an
    // earlier day that no cut closed is in the drawer still (from the first movement when the
    // box has no cut). Up to the second before now: what was stamped in the current second
    // waits for the next computation.
    const QDateTime inicio = CorteRegistros::FinUltimoCorte(c, iCaja);
    const QDateTime fin = QDateTime(ahora.date(), QTime(t.hour(), t.minute(), t.second())).addMSecs(-1);
    Total = CalculaEfectivoCaja(c, iCaja, inicio, fin, &Inicial);
    Exito = true;
  } catch (const std::exception& e) {
    Error = QString::fromUtf8(e.what());
  } catch (...) {
    Error = QStringLiteral("Error desconocido");
  }
  // No result: the receiver keeps its estimate until the next computation (OnError says why).
  if (!Exito)
    qWarning("Efectivo en caja: %s", qUtf8Printable(Error));
}

} // namespace ValuesInBoxUnit
