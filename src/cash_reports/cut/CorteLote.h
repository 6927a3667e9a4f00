#pragma once
// One batch of the fifteen cash-cut items as the cut windows run it: the threads are started
// in order, each posts its end back to the main thread, the progress window counts them
// down, and when the last one has ended the window's end routine runs once. The main thread
// never waits: the batch is driven by those end notifications alone.
//
//   lote.Inicia(ini, fin, caja, listas, [this] { ShowCorteValues(); });
//   ... later, in ShowCorteValues: lote.Resultados, lote.Fallidos
#include "cash_reports/cut/CorteItems.h"
#include "cash_reports/cut/CorteRegistros.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <mutex>
#include <set>

class QWidget;

namespace db {
class TZConnection;
}
namespace CteThreadUnit {
class TCorteComun;
}
namespace InvProgress {
class TfrmInvProgress;
}

namespace CorteLote {

// The current moment of the cut windows (tests fix it); empty: the database server's clock,
// which stamps the documents (db::AhoraServidor).
extern std::function<QDateTime()> Ahora;
// The date the cut windows show and start their lists at: Ahora when set, else this
// machine's clock (a cut's end never comes from here: FinCorteNuevo).
QDateTime AhoraPantalla();

// The cashier's name of each item, in start order (the failure message names them).
QString NombreItem(int item);

// The message of a batch some of whose items ended without a result. Guardado false: the
// cut was not stored and may be run again.
QString MensajeFallidos(const QStringList& Fallidos, bool SeGuardaria);
inline const QString kTituloCorte = QStringLiteral("Corte de Caja");

// Tells the cashier of the completed top-ups of the cut whose payment was never stored
// (caption kTituloCorte); nothing when there are none.
void AvisaRecargasSinPago(const CorteItems::TResultadosCorte& Resultados);

// The moment to the second (deposits and withdrawals are stamped so).
QDateTime AlSegundo(const QDateTime& t);

// The end of a new cut: now (Ahora), to the millisecond, as sales are stamped: a sale made
// before the cut is asked for is in it, one made after is in the next. Never at or before the
// end of the latest stored cut of any box: past the second after it, so that the documents
// stamped after that cut (SelloCaja::MomentoCaja) fall into this one. Deposits and
// withdrawals are stamped to the second, so one made in the cut's second just after it has a
// stamp before the end and belongs to this cut (the next one starts after the end): the cut is
// computed only once that second is over. This returns when the server's clock, which stamps
// the movements, has left it (and a moment more for a save stamped at its very end to commit),
// at most a second and a little. A clock fixed away from the server's (a test's) is not
// waited for.
// Then the box's sales and purchases being saved (every box's for Caja 0) are waited for,
// through the box's lock (VentaGuardado::BloqueaCaja, taken and let go at once): a sale or a
// purchase takes that lock before it is stamped and keeps it to its commit, so every one
// stamped up to the end has committed before the cut reads its figures, and one stamped after
// it is the next cut's. When the lock is not granted within the program's lock wait,
// CorteRegistros::ECajaOcupada: nothing computed or stored.
// A box that is none of the shop's (CorteRegistros::VerificaCaja) is refused first with
// CorteRegistros::ECajaInexistente: nothing waited for, locked or created.
QDateTime FinCorteNuevo(db::TZConnection& conn, int Caja);

// What both cut windows read of config.ini: [Config] Caja (0 when absent) and EnableCajon
// ("S"); a window that is not hosted in a tab is also put at its [Corte] position. A [Config]
// Caja that names no register leaves Caja 0 and CajaNoValida the message to refuse a cut of
// this workstation's register with (rezConsts::MensajeCajaNoValida).
struct TConfigCorte {
  int Caja = 0;
  QString CajaNoValida;
  bool EnableCajon = false;
};
TConfigCorte LeeConfig(QWidget* ventana);

// The cut printed or previewed with the amounts and totals the windows show. A template that
// does not load or prepare, or a print that fails, is told (caption kTituloCorte).
inline const QString kSinImpresionCorte =
    QStringLiteral("No se pudo imprimir el corte: revise la plantilla de Corte y la impresora.");
inline const QString kSinVistaCorte = QStringLiteral("No se pudo mostrar el corte: revise la plantilla de Corte.");
void ImprimeCorte(const QDateTime& FechaInicial, const QDateTime& FechaFinal, const QString& Usuario,
                  const CorteRegistros::TMontosCorte& m, money::Currency Dolares, bool Preview, int Caja);

class TLoteCorte : public QObject {
public:
  // The progress window is owned by owner.
  explicit TLoteCorte(QWidget* owner);
  ~TLoteCorte() override;

  // Clears the fifteen results, shows the progress window ("Corte de Caja", "Recuperando la
  // Información", 15 steps) and starts the items; alTerminar runs in the main thread once
  // all fifteen have ended. Does nothing while a batch runs.
  void Inicia(const QDateTime& FechaInicial, const QDateTime& FechaFinal, int Caja,
              const CorteItems::TListasCorte& Listas, std::function<void()> alTerminar);
  bool Corriendo() const { return ThreadsRunning > 0; }

  // Blocks until the running items have ended, handling their hand-backs meanwhile, and
  // drops the end routine: for a window that goes away during a batch.
  void Abandona();

  // The end notification of every item thread.
  void ThreadDone(CteThreadUnit::TCorteComun* hilo);

  CorteItems::TResultadosCorte Resultados{};
  // The cashier's names of the items that ended without a result in the last batch.
  QStringList Fallidos;
  int ThreadsRunning = 0;
  QPointer<InvProgress::TfrmInvProgress> ProgressForm;

private:
  // Re-entrant: the progress bar's step handles pending events, where another end
  // notification may arrive.
  std::recursive_mutex FLock;
  QHash<CteThreadUnit::TCorteComun*, int> FIndices;
  std::set<int> FFallidos;   // in start order
  std::function<void()> FAlTerminar;
  bool FTerminado = true;
};

} // namespace CorteLote
