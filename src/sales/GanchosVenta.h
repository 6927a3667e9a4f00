#pragma once
// What a saved sale hands to the subsystems after sales, which the sales screen may not call
// directly: the printouts of the document and the cash-withdrawal watcher. Each later
// subsystem fills its hooks once at start (the printouts: cash_reports'
// RegistraDestinosVentas); while a hook is empty its step does nothing. They run after the
// sale is committed, on the main thread.
#include "core/rezFunc.h"
#include "platform/money/Currency.h"
#include "sales/screen/DespachoImpresion.h"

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

// The sales screen as the cash-register commands need it: its cash box, user, ticket
// printer kind, drawer flag, the window to own their dialogs, and its focus and
// reminder-blink resets.
struct TContextoCaja {
  int iCaja = 1;
  int32_t iUsuario = 0;
  rezFunc::TypPrinter TipoImpresora = rezFunc::tpPrnNone;
  bool EnableCajon = false;
  QWidget* owner = nullptr;
  std::function<void()> CodigoFoco;
  std::function<void()> BlinkTimerReset;
};

// Commands of the sales screen carried out by the cash-register subsystem. Withdrawal and
// card cash-back, the reprint window (shown modally over the screen for its cash box and user,
// then freed) and the price label are filled by cash_reports' ComandosVentas::Registra.
// Empty: the command does nothing.
struct TComandosCaja {
  std::function<void(const TContextoCaja&)> Retirar;             // F11 "Retirar dinero"
  std::function<void(const TContextoCaja&)> RetirosConTarjeta;   // Ctrl+M "Retiros con Tarjeta"
  std::function<void(const TContextoCaja&)> Reimprimir;          // Ctrl+R "Reimprimir comprobantes"
  // The price label of an article, with the card-commission percentage (F3 with
  // [Config] EtiquetaPrecio on).
  std::function<void(int Articulo, money::Currency Comision)> EtiquetaPrecio;
};
TComandosCaja& ComandosCaja();

// The document numbering window ("Consecutivos"), shown modally over the sales screen for its
// user once V11 has been checked; filled by settings' RegistroConfiguracion::Registra. Empty:
// the command is disabled.
using TConsecutivos = std::function<void(QWidget* owner, int32_t iUsuario)>;
TConsecutivos& Consecutivos();

// The top-up and bill-payment window, shown modally over the sales screen for its user, with
// the product code, category and carrier of a scanned top-up code (empty and 0 from the
// command); filled by online's RegistroOnline::Registra. Empty: the command is disabled and a
// top-up code says the service is not available.
using TAbreRecargas =
    std::function<void(QWidget* owner, int32_t iUsuario, const QString& Codigo, int CategoriaID, int CarrierId)>;
TAbreRecargas& AbreRecargas();

} // namespace GanchosVenta
