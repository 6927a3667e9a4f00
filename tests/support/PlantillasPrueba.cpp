/*
 * Sets up print tests that use the small templates and reads their output back as text. The
 * settings reach the program through config.ini in its program folder, and the results come from
 * the PDF of each recorded job. Write the settings before the printout that depends on them.
 */
#include "support/PlantillasPrueba.h"
#include "support/TestEnv.h"

#include "core/rezFunc.h"
#include "fakes/PdfTools.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QRegularExpression>

namespace testenv {

QString CarpetaPlantillasPrueba() { return testenv::fuente(QStringLiteral("/tests/fixtures/reports/impresion/")); }

void PonIni(const QString& seccion, const QString& llave, const QString& valor) {
  ini::TIniFile(os::programPath(QStringLiteral("config.ini"))).WriteString(seccion, llave, valor);
}

void UsaPlantillasPrueba() {
  PonIni(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), CarpetaPlantillasPrueba());
  // The value is the key plus ".fr3", so "Nota" is set to "Nota.fr3" and the folder needs a
  // template of that name.
  for (const char* llave : {"TicketVenta", "Nota", "Cotizacion", "Devolucion", "Apartado", "NumerosSerie", "RecargaTelefonica"})
    PonIni(QStringLiteral("Reportes"), QLatin1String(llave), QLatin1String(llave) + QStringLiteral(".fr3"));
  PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasTicket"), QStringLiteral("1"));
  PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasRecarga"), QStringLiteral("1"));
}

int CopiasTemporales() {
  // Earlier leftovers count too, so compare the number before and after a printout.
  return int(QDir(rezFunc::DirectorioTemporal()).entryList({QStringLiteral("VEDE2Z8*.tmp")}, QDir::Files).size());
}

QString TextoPdf(const QString& archivo) {
  return fakes::PdfText(archivo, false).simplified();
}

QStringList TextosImpresos(const fakes::RecordingPrinterSink& sink) {
  QStringList textos;
  // A job without text still adds an empty entry, so the list's indexes match those of
  // sink.jobs().
  for (const fakes::PrintedJob& j : sink.jobs()) textos << TextoPdf(j.pdf);
  return textos;
}

} // namespace testenv
