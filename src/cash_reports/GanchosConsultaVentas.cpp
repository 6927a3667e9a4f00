/*
 * Connects the print actions of the sales query to the code that carries them out, by assigning
 * functions to the shared object that ConsulVenta::Ganchos() gives.
 */
#include "cash_reports/GanchosConsultaVentas.h"

#include "cash_reports/documents/Reportes.h"
#include "sales/queries/ConsulVenta.h"

namespace GanchosConsultaVentas {

void RegistraGanchosConsulta()
{
  // Taken by reference: with a plain copy the assignments below would be lost when this function
  // returns.
  auto& g = ConsulVenta::Ganchos();
  // A reprint starts its thread, which takes its pooled connection on its own and frees
  // itself when it ends; the window does not wait for it.
  g.Reimprime = [](const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard) {
    using Reportes::TPrintThread;
    TPrintThread* hilo = nullptr;
    // The comparisons are exact, so "ticket" in lower case or with a trailing blank matches no
    // branch and hilo stays null.
    if (Comprobante == QLatin1String("TICKET"))
      hilo = TPrintThread::Create<Reportes::TTicketThread>(Comprobante, Caja, Numero, CveCard);
    else if (Comprobante == QLatin1String("NOTA"))
      hilo = TPrintThread::Create<Reportes::TNotaThread>(Comprobante, Caja, Numero, CveCard);
    else if (Comprobante == QLatin1String("COTIZACION"))
      hilo = TPrintThread::Create<Reportes::TCotizacionThread>(Comprobante, Caja, Numero, CveCard);
    else if (Comprobante == QLatin1String("DEVOLUCION"))
      hilo = TPrintThread::Create<Reportes::TDevolucionThread>(Comprobante, Caja, Numero, CveCard);
    else if (Comprobante == QLatin1String("APARTADO"))
      hilo = TPrintThread::Create<Reportes::TApartadoThread>(Comprobante, Caja, Numero, CveCard);
    // A kind without a branch above, "FACTURA" for one, starts nothing and tells the user nothing.
    if (hilo)
      hilo->start();
  };
  g.ImprimeNumerosSerie = [](int Venta) { Reportes::ImprimeNumerosSerie(Venta); };
  g.ExportaCotizacionPDF = [](const QString& Comprobante, const QString& Caja, const QString& Numero,
                              const QString& Archivo) { Reportes::ExportaCotizacionPDF(Comprobante, Caja, Numero, Archivo); };
}

} // namespace GanchosConsultaVentas
