#pragma once
// The weekly sales of an article, asked on a worker thread so the till never waits for it.
//
//   auto* hilo = new VentasThreads::TQrySemanal(renglon.Clave, renglon.Id, pantalla,
//       [pantalla](quint64 id, const QString& texto) { pantalla->MuestraVentaSemanal(id, texto); });
//   hilo->start();   // frees itself when it ends; keep no reference
//
// The thread borrows a connection of the process pool (rezConsts::PoolConexiones), sums the
// quantities sold on active tickets of the last nine calendar days (today and the eight
// before) per unit, and hands "2.00 PZA, 1.50 KG" (or "0 PZA") to the main thread. The
// answer names the ticket line only by its Id: the receiver finds the line again (it may be
// gone by then). The callback runs queued on the main thread, and only while the receiver
// lives. A missing pool, a pool that times out or a failed query end the thread quietly.
//
// At most kConsultasALaVez look-ups hold a pooled connection at once; the others wait their
// turn (each at most the pool's wait, rezConsts::kPoolTimeoutMs, then it ends quietly). A
// ticket of many lines loaded at once so never takes every connection of the pool from the
// print threads and the cash-cut windows that share it.
#include "platform/money/Currency.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <vector>

namespace db {
class TZConnection;
}

namespace VentasThreads {

// A worker thread that frees itself when it ends, for one article of one ticket line.
class TQryComun : public QThread {
  Q_OBJECT

public:
  TQryComun(int Articulo, quint64 IdRenglon);
  ~TQryComun() override;

  int Articulo() const { return FArticulo; }
  quint64 IdRenglon() const { return FIdRenglon; }

  // Threads of this kind not yet freed (for shutdown and tests).
  static int Vivos();
  // Runs the main thread's events until every one is freed or ms have passed; true when none
  // is left. The program's closing waits here before the pool they borrow from goes.
  static bool EsperaHilos(int ms);

protected:
  int FArticulo;
  quint64 FIdRenglon;
};

class TQrySemanal : public TQryComun {
  Q_OBJECT

public:
  using TMuestra = std::function<void(quint64 IdRenglon, const QString& Texto)>;

  TQrySemanal(int Articulo, quint64 IdRenglon, QObject* Receptor, TMuestra Muestra);
  ~TQrySemanal() override;

  // One group of the query: the quantity summed and the unit's name.
  struct TGrupo {
    money::Currency Total;
    QString NombreUnidad;
  };
  // The text shown for the groups: "0 PZA" when there is none, else each total as
  // "#,##0.00", a blank and the unit name trimmed, joined by ", " in the order given.
  static QString Texto(const std::vector<TGrupo>& Grupos);
  static QStringList Entradas(const std::vector<TGrupo>& Grupos);
  // The groups of an article sold on active tickets from Hoy minus eight days to Hoy.
  static std::vector<TGrupo> Consulta(db::TZConnection& Conexion, int Articulo, const QDate& Hoy);

  // Look-ups that may hold a pooled connection at the same time.
  static constexpr int kConsultasALaVez = 2;
  // For tests: called on the worker with the connection in hand, before the query.
  static std::function<void()> AntesDeConsulta;

Q_SIGNALS:
  // Emitted from the worker; delivered queued on the receiver's (main) thread.
  void Resultado(quint64 IdRenglon, const QString& Texto);

protected:
  void run() override;

private:
  void PrepareData();
  void DoShowData();

  QPointer<QObject> FReceptor;
  QStringList lstResults;
  QString FData;
};

} // namespace VentasThreads
