#pragma once
// The one print job every printout of the program follows: the sale documents (Reportes),
// the reprints, the cash cuts, the labels.
//
//   ImpresionComun::TTrabajo t;
//   t.LlavePlantilla = "TicketVenta";
//   t.LlaveCopias = "CopiasTicket";
//   t.Mensaje = ImpresionComun::kSinTicketVenta;
//   t.Impresora = rezConsts::sPrinterTicketName;
//   t.Conexion = &dm::dmDatos->sqlBase;          // a print thread gives its pooled connection
//   t.Busca = [&] { venta = ...; return venta > 0; };     // optional; false ends silently
//   t.Variables = [&](ImpresionComun::TVariables& v) {
//     v.Entero("Venta", venta);
//     v.Texto("NumLetra", letras);
//   };
//   t.Ejecuta();
//
// Steps, in order:
//  1. config.ini: [BaseDato] Servidor + ":" + Base (the database the template is pointed
//     at), [Reportes] DirReportes (empty: the program folder + "Reportes/"; "\" read as "/";
//     a relative folder is taken from the program folder; a missing final "/" is added),
//     the copies key and the template key. The file is read afresh for every job.
//  2. Busca, when given: false ends the job with nothing printed and nothing shown, before
//     any template work.
//  3. Template = folder + key value (or + ArchivoPlantilla). An empty key, or (TChequeo::LlaveYArchivo) a file that
//     does not exist, shows Mensaje (caption Titulo, OK button) unless Mensaje is empty, and
//     ends the job.
//  4. rezFunc::TArchivoReporte writes this job's own patched copy (a missing file is reported
//     there: "No se encontró el archivo de reporte especificado."; a file that is no report
//     template or cannot be copied ends the job as NoCargado).
//  5. The job's own report object loads the copy; its queries run on Conexion.
//  6. Variables fills the report variables through TVariables: texts always go in quoted,
//     numbers typed; never a raw expression.
//  7. Print options: ShowDialog as MuestraDialogo (off by default), printer Impresora.
//  8. Prepare; then print the copies (0 prints nothing), show the preview, or export. A print
//     runs Preparado first, and the report no longer reaches Conexion.
//  9. The copy and the report object go on every path, exceptions included.
// The engine's own failures (template that does not load, query or expression that fails,
// printer missing) print nothing and show nothing; Resultado() and Error() tell what happened.
// The one exception is the "PDF" printer: a job it could not write as a file is told
// (report::TfrxReport::Print), since the cashier goes looking for the file.
#include "platform/money/Currency.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class TZConnection;
}
namespace report {
class TfrxReport;
class TfrxVariables;
}

namespace ImpresionComun {

// Messages of a missing template (caption "Error").
inline const QString kTituloError = QStringLiteral("Error");
inline const QString kSinTicketVenta = QStringLiteral("El archivo de ticket de venta especificado no existe");
inline const QString kSinCotizacion = QStringLiteral("El archivo de Cotización especificado no existe.");
inline const QString kSinDevolucion = QStringLiteral("El archivo de devolucion especificado no existe");
inline const QString kSinApartado = QStringLiteral("El archivo de apartado especificado no existe");

// A note or a quotation that is not on file (active) prints nothing and says so
// (caption "Error"); %1 is the document number, %2 the cash box.
inline const QString kNotaNoEncontrada = QStringLiteral("No se encontró la nota %1 de la caja %2.");
inline const QString kCotizacionNoEncontrada = QStringLiteral("No se encontró la cotización %1 de la caja %2.");
QString MensajeNotaNoEncontrada(const QString& Numero, const QString& Caja);
QString MensajeCotizacionNoEncontrada(const QString& Numero, const QString& Caja);

enum class TSalida {
  Imprime,   // the printer, the copies asked
  Vista,     // the modal preview
  Pdf,       // ArchivoPdf (then one print when ImprimeTrasPdf)
  Archivo,   // the prepared pages saved as ArchivoPreparado (nothing printed)
  Ninguna    // prepare only; nothing leaves the program
};

enum class TChequeo {
  LlaveYArchivo,   // an empty key or a missing file shows Mensaje
  SoloLlave        // only an empty key shows Mensaje; a missing file is reported by the copy
};

enum class TResultado {
  Hecho,           // printed, shown or exported
  NoEncontrado,    // Busca said no
  SinPlantilla,    // empty key or missing file (Mensaje shown when there is one)
  SinCopia,        // the template file is missing (told by the copy, step 4)
  NoCargado,       // the template is no report, could not be copied, or its copy did not load
  NoPreparado,     // a query or an expression failed
  SinSalida        // the printer or the export failed
};

// A job that put out nothing because the printer refused it (SinSalida) or its template did
// not load or prepare (NoCargado, NoPreparado) is told with Texto (caption "Error", error
// icon); a refusal of the "PDF" printer Impresora, which tells its own, and every other result
// show nothing. From any thread. True when it was told.
bool AvisaSiNoSalio(TResultado Resultado, const QString& Impresora, const QString& Texto);

// The settings a job reads from config.ini (step 1).
struct TAjustes {
  QString BaseDatos;     // Servidor + ":" + Base
  QString DirReportes;   // ends with "/"
  QString Plantilla;     // the template key's value (a file name)
  int Copias = 1;
  QString Ruta() const { return DirReportes + Plantilla; }
};
// Reads them: LlaveCopias empty leaves Copias at CopiasDefault.
TAjustes LeeAjustes(const QString& LlavePlantilla, const QString& LlaveCopias = {}, int CopiasDefault = 1);
// The template folder of config.ini's [Reportes] DirReportes, as step 1 says.
QString DirectorioReportes();

// The report variables of one job. Every value reaches the engine as a literal.
class TVariables {
public:
  explicit TVariables(report::TfrxVariables& v) : FVars(v) {}
  // A text printed as it is: quoted, inner quotes doubled.
  void Texto(const QString& Nombre, const QString& Valor);
  // A whole number; a text that is not one goes in as a quoted text.
  void Entero(const QString& Nombre, const QString& Valor);
  void Entero(const QString& Nombre, qint64 Valor);
  // Money with its cents (a decimal number, "." separator).
  void Dinero(const QString& Nombre, money::Currency Valor);
  // Any typed value (number, date, bool); a QString goes in quoted as Texto does.
  void Valor(const QString& Nombre, const QVariant& Valor);
  // A stored row's key (RDB$DB_KEY) by which the template finds that row
  // (report::VariableClaveFila).
  void ClaveFila(const QString& Nombre, const QByteArray& Clave);

private:
  report::TfrxVariables& FVars;
};

struct TTrabajo {
  QString LlavePlantilla;                 // [Reportes] key of the template
  QString ArchivoPlantilla;               // or a fixed file name in the template folder
  QString LlaveCopias;                    // [Reportes] copies key; empty: Copias
  int Copias = 1;                         // fixed copies, or the copies key's default
  TChequeo Chequeo = TChequeo::LlaveYArchivo;
  QString Mensaje;                        // missing template; empty shows nothing
  QString Titulo = kTituloError;
  QString Impresora;                      // empty: the default printer
  bool MuestraDialogo = false;            // the engine's print dialog
  TSalida Salida = TSalida::Imprime;
  QString ArchivoPdf;                     // TSalida::Pdf
  bool AbrePdf = false;                   // open the PDF once written
  bool ImprimeTrasPdf = false;            // then print one copy
  QString ArchivoPreparado;               // TSalida::Archivo (its folder is made when missing)
  db::TZConnection* Conexion = nullptr;   // where the template's queries run
  bool EnHilo = false;                    // a print thread's engine options

  std::function<bool()> Busca;                             // step 2
  std::function<void(TVariables&)> Variables;              // step 6
  std::function<void(report::TfrxReport&)> Ajusta;        // last touch before step 8
  // TSalida::Imprime: called once the report is prepared, before the pages go to the printer,
  // which may take long (a print server slow to accept). The pages need no database from
  // then on: a print thread gives its pooled connection back here.
  std::function<void()> Preparado;

  TResultado Ejecuta();

  TResultado Resultado() const { return FResultado; }
  QString Error() const { return FError; }    // the engine's text for a failure
  QString RutaPlantilla() const { return FRuta; }
  // TSalida::Pdf: the file was written (a SinSalida after it is the print that followed).
  bool PdfEscrito() const { return FPdfEscrito; }

private:
  TResultado FResultado = TResultado::NoEncontrado;
  QString FError;
  QString FRuta;
  bool FPdfEscrito = false;
};

} // namespace ImpresionComun
