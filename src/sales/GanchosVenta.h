#pragma once
// What a saved sale hands to the subsystems after sales, which the sales screen may not call
// directly: the printing of the document (with the cash drawer) and the cash-withdrawal
// watcher. Each later subsystem fills its hook once at start; while a hook is empty the step
// does nothing. Both run after the sale is committed, on the main thread.
#include "platform/money/Currency.h"

#include <QString>
#include <functional>

namespace VentasTypes {
class TVenta;
}
namespace PagoTypes {
class TPagosManager;
}

namespace GanchosVenta {

// The saved document: the ticket as saved (its Venta key set), its document number and the
// payments it was paid with.
using TImprimeComprobante =
    std::function<void(const VentasTypes::TVenta& Venta, const QString& sNumComp, const PagoTypes::TPagosManager& Pagos)>;
// The cash a saved sale put in the drawer.
using TAcumulaEfectivo = std::function<void(money::Currency Importe)>;

TImprimeComprobante& ImprimeComprobante();
TAcumulaEfectivo& AcumulaEfectivo();

} // namespace GanchosVenta
