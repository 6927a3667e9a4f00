#pragma once
// The cash-withdrawal watcher of this workstation's cash box. It keeps an estimate of the cash
// in the drawer, has it recomputed on a worker thread after every sale and withdrawal, reminds
// the cashier every few minutes once the cash reaches the limit ([Ventas] MaxVenta above the
// opening cash) and, with [Ventas] DisableVentas, locks the sales screen after
// [Ventas] CountAdvertencias reminders until the cash is back below the limit. The lock
// survives a restart through [Ventas] Locked. It never touches a window: it posts
// WM_MESSAGESVENTAS (1924) with a sub-code (1925 lock, 1926 unlock, 1927 hide the reminder,
// 1928 reminder), which the main window relays to the sales screen.
#include "core/Conjunto.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace RetirosCls {

enum TStatus { tsNormal, tsLock, tsLocked, tsBlinking };

using TSystemStates = Documentos::TConjunto<TStatus>;

class TRetiro : public QObject {
public:
  // Reads the settings and the opening cash of the current shift; the timers start stopped.
  // The single instance also fills the sales screen's hooks (cash of a saved sale, the lock
  // state, the attachment of the screen) and empties them when it is freed.
  explicit TRetiro(QObject* parent = nullptr);
  ~TRetiro() override;

  TStatus Status() const { return FStatus; }

  // The cash payments of a saved sale; a computation follows within a second.
  void AddImporteVenta(money::Currency Importe);
  // A cash withdrawal: recomputed at once only when it may end a reminder or a lock.
  void SustraeImporteRetiro(money::Currency Importe);
  // Stops the reminders; ends an announced lock (1926) without clearing the stored one.
  void Reset();
  // The sales screen brackets its attachment with these; the outermost EndUpdate announces a
  // stored lock and starts the first computation.
  void BeginUpdate();
  void EndUpdate();
  // Rereads the settings and the opening cash (after the settings window closes). With
  // [Ventas] EnableMessages off the reminders stop and a lock is lifted; with DisableVentas off
  // a lock is lifted; either way the stored lock is forgotten.
  void ReloadConfig();
  // Starts a computation on a worker thread (nothing while the watcher is off).
  void Calc();

  // The receiver of a computation (main thread) and the reminder timer's tick.
  void SetVentaReal(money::Currency Value);
  void OnTimer();

  // State, for the settings window and the tests.
  money::Currency Venta() const { return FVenta; }
  money::Currency EfectivoInicialTurno() const { return FEfectivoInicial; }
  money::Currency MaxVenta() const { return FMaxVenta; }
  int TimeRetiro() const { return FTimeRetiro; }   // minutes between reminders
  int IntervaloAviso() const { return FTimer.interval(); }   // milliseconds between reminders
  const TSystemStates& SystemStates() const { return FSystemStates; }
  int Count() const { return FCount; }
  bool TimerActivo() const { return FTimer.isActive(); }
  bool CalculoPendiente() const { return FTimerCalc.isActive(); }
  int Caja() const { return iCaja; }

private:
  void RecuperaConfig();
  void OnTimerCalc();
  void Start();
  void EscribeLocked(bool valor);
  // No reminder and no lock any more, the stored one included; Publicar: the reminder shown is
  // hidden (1927) and a lock in force lifted (1926).
  void Libera(bool Publicar);

  QTimer FTimer;
  QTimer FTimerCalc;
  int FCount = 0;
  TStatus FStatus = tsNormal;
  money::Currency FVenta;
  bool FDisableVentas = false;
  bool FEnableMessages = false;
  bool FAvisoConfig = false;   // a config.ini that could not be written was told
  int FTimeRetiro = 5;
  int FCountAdvertencias = 3;
  money::Currency FMaxVenta;
  money::Currency FEfectivoInicial;
  int iCaja = 0;
  int FLock = 0;
  TSystemStates FSystemStates;
  quint64 FCalculos = 0;       // computations started
  quint64 FCalculoTomado = 0;  // the latest one whose amount was taken
};

// The one watcher of the program: created by the main window when it is first shown.
extern TRetiro* RetiroControl;

} // namespace RetirosCls
