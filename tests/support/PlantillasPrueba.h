#pragma once
// Small report templates for the print-job tests (tests/fixtures/reports/impresion): each
// prints its variables on one line ("TICKET 15 CAJA 2 VENTA 31 ..."), so a test reads back
// what a printout handed the template.
#include "fakes/RecordingPrinterSink.h"

#include <QString>
#include <QStringList>

namespace testenv {

// The folder of the small templates, ending with "/".
QString CarpetaPlantillasPrueba();
// Points config.ini's [Reportes] at them: DirReportes, the template keys (TicketVenta, Nota,
// Cotizacion, Devolucion, Apartado, NumerosSerie, RecargaTelefonica), CopiasTicket=1 and
// CopiasRecarga=1.
void UsaPlantillasPrueba();
// Writes one key of the program folder's config.ini.
void PonIni(const QString& seccion, const QString& llave, const QString& valor);
// Copies of templates left in the temporary folder ("VEDE2Z8-*.tmp").
int CopiasTemporales();
// The text of each printed job, blanks collapsed to one.
QStringList TextosImpresos(const fakes::RecordingPrinterSink& sink);
// The text of a PDF file, blanks collapsed.
QString TextoPdf(const QString& archivo);

} // namespace testenv
