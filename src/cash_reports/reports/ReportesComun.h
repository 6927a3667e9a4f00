#pragma once
// What every report window and report procedure shares: producing one report from its
// [Reportes] key, the two ways of pointing a template at the database, the report variables
// and the window memory in config.ini.
//
//   ReportesComun::ProduceReporte(QStringLiteral("VentasFecha"), TFormaBase::B, TParche::ConfiguraPlantilla,
//                                 {{QStringLiteral("FechaInicial"), dtInicio->dateTime()},
//                                  {QStringLiteral("FechaFinal"), dtFin->dateTime()}});
//
// Producing a report (main thread):
//  1. config.ini is read afresh: the database name, [Reportes] DirReportes (the template
//     folder, as every print job reads it) and the key.
//  2. An empty key shows "El archivo  no existe" (caption "Error") and ends there.
//  3. The patch writes a temporary copy of the template pointed at the database. A template
//     that is there but gives no copy (it names no database, or the copy cannot be written)
//     shows "No se puede mostrar el reporte: la plantilla "<path>" no indica la base de datos
//     de la que lee, o no se pudo copiar a la carpeta temporal." (caption "Error") and ends.
//  4. The copy loads into a report object of this call; the variables are set and the report
//     prepared. A report whose lists found no record says "No hay información para el
//     reporte solicitado." (caption "Reportes"); otherwise the modal preview shows it, and
//     printing and export happen from there. A copy that does not load shows the engine's
//     message.
//  5. On every path, errors included, the report object goes and the copy is deleted; an
//     error then goes on to the caller (a window runs its commands under rezFunc::ProtegeAccion).
// The template's queries run on the program's own connection when it is open.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QButtonGroup;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ReportesComun {

// The database the template is pointed at. Both forms name the program's own database:
// config.ini [BaseDato] Servidor + ":" + Base, read when the report is produced.
enum class TFormaBase { A, B };
// Which routine writes the temporary copy.
enum class TParche { ConfiguraPlantilla, ConfiguraArchivoReporte };

// A report variable. Valor: a QDateTime (date and time), an int or qlonglong (a key or a
// count), or a QString already in its final form (an expression of the template language:
// TextoCitado(...) for a text that must arrive as text).
struct TVariable {
  QString Nombre;
  QVariant Valor;
};

inline const QString kSinInformacion = QStringLiteral("No hay información para el reporte solicitado.");
inline const QString kTituloReportes = QStringLiteral("Reportes");
inline const QString kTituloError = QStringLiteral("Error");

// A text as a literal of the template language: ABC -> 'ABC', O'Hara -> 'O''Hara', "" -> ''.
QString TextoCitado(const QString& texto);

// The database name of the form (read now from config.ini).
QString BaseDatos(TFormaBase forma);
// The template path of a key's value: the report folder + the value.
QString RutaPlantilla(const QString& valor);

// The window's own patch: loads the template as XML, takes the root's data page
// ("TfrxDataPage") and within it the node "TfrxIBXDatabase", sets its DatabaseName and saves the
// document as a new temporary copy of this call's own ("VEDE2Z8-*.tmp" in
// rezFunc::DirectorioTemporal()). Returns the copy's path, or "" (nothing written) when
// either node is missing. A template that cannot be read or is not well-formed XML raises
// rezFunc::ERezFunc with the reader's message.
QString ConfiguraPlantilla(const QString& plantilla, const QString& baseDatos);

// Steps 1-5 above; true when a report was shown.
bool ProduceReporte(const QString& clave, TFormaBase forma, TParche parche, const std::vector<TVariable>& variables);
// Steps 3-5 for a template named directly (a file name in the report folder, as a key's
// value would name it): for reports whose file name is composed rather than stored.
bool ProducePlantilla(const QString& valor, TFormaBase forma, TParche parche, const std::vector<TVariable>& variables);

// --- Window memory -------------------------------------------------------------------------

// Reads Posx, Posy and Tipo of the section. The window moves to Posx/Posy when both are whole
// numbers and the window fits the screen there (otherwise it keeps its designed place);
// a Tipo that is a whole number is written to *tipo (when given). Text that is no number is
// ignored.
void RestauraVentana(QWidget* ventana, const QString& seccion, int* tipo = nullptr);
// The same, checking the button of the group with the stored Tipo when there is one.
void RestauraVentana(QWidget* ventana, const QString& seccion, QButtonGroup* tipo);
// Writes Posy, Posx and (tipo >= 0) Tipo as decimal text. A config.ini that cannot be
// written does not keep the window open.
void GuardaVentana(QWidget* ventana, const QString& seccion, int tipo);

// --- Date range ------------------------------------------------------------------------------

// The rule run when the start picker's calendar closes: more than 30 whole days between
// start and end moves the start to now minus 720 hours.
void AplicaRangoFechas(QDateTimeEdit* inicio, const QDateTimeEdit* fin);
// Calls accion every time the picker's calendar pop-up closes (typing a date does not).
void AlCerrarCalendario(QDateTimeEdit* picker, std::function<void()> accion);
// A date-and-time picker with its calendar pop-up ("dd/mm/yyyy"), named nombre.
QDateTimeEdit* CreaFecha(QWidget* padre, const QString& nombre);

// --- A report window over a date range -----------------------------------------------------

// The modal dialog of the sales and purchase reports: the report choice rgpOrden, the range
// grpFechas (dtInicio, dtFin), btnImprimir and btnCancelar. Escape closes it as Cancelar;
// Enter runs Imprimir. A derived window builds its choices, restores its memory in its
// constructor (FormCreate) and produces the chosen report in btnImprimirClick.
class TfrmReporteFechas : public QDialog {
  Q_OBJECT
public:
  TfrmReporteFechas(QWidget* owner, const QString& titulo, const QString& tituloOrden, const QStringList& opciones);
  ~TfrmReporteFechas() override;

  int ShowModal();
  // The chosen report's index (0 when none is checked).
  int Orden() const;
  void PonOrden(int indice);

  QGroupBox* rgpOrden = nullptr;
  QButtonGroup* rgpOrdenBotones = nullptr;
  QGroupBox* grpFechas = nullptr;
  QLabel* lblInicio = nullptr;
  QDateTimeEdit* dtInicio = nullptr;
  QLabel* lblFin = nullptr;
  QDateTimeEdit* dtFin = nullptr;
  QPushButton* btnImprimir = nullptr;
  QPushButton* btnCancelar = nullptr;

  virtual void FormShow();
  virtual void FormClose() = 0;
  void rgpOrdenClick();
  void dtInicioCloseUp();
  virtual void btnImprimirClick() = 0;
  void btnCancelarClick();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
  // Both pickers at the current date and time.
  void FechasAhora();
  // Produces the chosen report with the range as FechaInicial and FechaFinal (and the extra
  // variables); errors go to the application's error box and the window stays open.
  void Produce(const QString& clave, TFormaBase forma, TParche parche, std::vector<TVariable> extra = {});
};

} // namespace ReportesComun
