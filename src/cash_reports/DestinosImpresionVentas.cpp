/*
 * Connects the printing hooks of the sales screen to the code that prints. Each hook is a lambda
 * that passes its arguments on unchanged, either to a Reportes procedure that runs in the caller's
 * thread, to the confirmation dialog, or to a print thread chosen by destination. The hooks must
 * be filled before a sale tries to print through them.
 */
#include "cash_reports/DestinosImpresionVentas.h"

#include "cash_reports/documents/Reportes.h"
#include "sales/screen/dialogs/DlgImpresion.h"
#include "sales/GanchosVenta.h"

namespace DestinosImpresionVentas {

void RegistraDestinosVentas()
{
  using DespachoImpresion::TDestino;
  // Held by reference so that the assignments below reach the shared hooks; a plain auto would
  // fill a local copy that is lost on return.
  auto& d = GanchosVenta::DestinosImpresion();
  d.TicketDirecto = [](const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard) {
    Reportes::ImprimeTicketDirecto(Comprobante, Caja, Numero, CveCard);
  };
  d.CotizacionDirecto = [](const QString& Comprobante, const QString& Caja, const QString& Numero) {
    Reportes::ImprimeCotizacionDirecto(Comprobante, Caja, Numero);
  };
  d.DevolucionDirecto = [](const QString& Comprobante, const QString& Caja, const QString& Numero) {
    Reportes::ImprimeDevolucionDirecto(Comprobante, Caja, Numero);
  };
  d.ApartadoDirecto = [](const QString& Caja, const QString& Numero) { Reportes::ImprimeApartadoDirecto(Caja, Numero); };
  // The ticket's print question is the print confirmation dialog.
  GanchosVenta::PreguntaImpresion() = [](QWidget* Padre) {
    return DlgImpresion::Pregunta(Padre, QStringLiteral("Desea imprimir el Ticket de venta?"));
  };
  // The thread takes its pooled connection on its own; started here and then left to free
  // itself when it ends.
  d.IniciaHilo = [](TDestino Hilo, const QString& Comprobante, const QString& Caja, const QString& Numero,
                    int CveCard) {
    using Reportes::TPrintThread;
    switch (Hilo) {
    case TDestino::TicketHilo:
      TPrintThread::Create<Reportes::TTicketThread>(Comprobante, Caja, Numero, CveCard)->start();
      break;
    case TDestino::NotaHilo:
      TPrintThread::Create<Reportes::TNotaThread>(Comprobante, Caja, Numero, CveCard)->start();
      break;
    case TDestino::DevolucionHilo:
      TPrintThread::Create<Reportes::TDevolucionThread>(Comprobante, Caja, Numero, CveCard)->start();
      break;
    // Any other destination starts no thread, and the caller is not told, since the hook returns
    // nothing.
    default:
      break;
    }
  };
}

} // namespace DestinosImpresionVentas
