#pragma once
// What a saved sale hands to the subsystems after sales, which the sales screen may not call
// directly: the printouts of the document and the cash-withdrawal watcher. Each later
// subsystem fills its hooks once at start (the printouts: cash_reports'
// RegistraDestinosVentas); while a hook is empty its step does nothing. They run after the
// sale is committed, on the main thread.
#include "platform/money/Currency.h"
#include "sales/DespachoImpresion.h"

#include <QString>
#include <functional>

class QWidget;

namespace GanchosVenta {

// Where a saved document goes to be printed (DespachoImpresion chooses which one).
struct TDestinosImpresion {
  // On the calling thread.
  std::function<void(const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard)>
      TicketDirecto;
  std::function<void(const QString& Comprobante, const QString& Caja, const QString& Numero)> CotizacionDirecto;
  std::function<void(const QString& Comprobante, const QString& Caja, const QString& Numero)> DevolucionDirecto;
  std::function<void(const QString& Caja, const QString& Numero)> ApartadoDirecto;
  // A print thread of the kind (TicketHilo, NotaHilo, DevolucionHilo), started at once and
  // not waited for.
  std::function<void(DespachoImpresion::TDestino Hilo, const QString& Comprobante, const QString& Caja,
                     const QString& Numero, int CveCard)>
      IniciaHilo;
};
TDestinosImpresion& DestinosImpresion();

// The print question of a ticket: true when the cashier answers yes. Start-up points it at
// the print confirmation dialog; while it is empty the answer is yes.
using TPreguntaImpresion = std::function<bool(QWidget* Padre)>;
TPreguntaImpresion& PreguntaImpresion();

// The cash a saved sale put in the drawer.
using TAcumulaEfectivo = std::function<void(money::Currency Importe)>;
TAcumulaEfectivo& AcumulaEfectivo();

// The cash-withdrawal watcher as the sales screen sees it; filled while the watcher exists.
struct TVigilanteRetiro {
  std::function<bool()> Bloqueado;   // sales are locked: the buttons stay as the lock left them
  std::function<void()> BeginUpdate; // the screen brackets its attachment with these two
  std::function<void()> EndUpdate;
};
TVigilanteRetiro& VigilanteRetiro();

} // namespace GanchosVenta
