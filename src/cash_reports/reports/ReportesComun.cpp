/*
 * Produces reports from template files and gives the report windows their shared parts. A report
 * key is looked up in the settings for its template; a temporary copy naming the program's
 * database is loaded, given its variables, prepared and shown, then removed. Windows keep their
 * position and choice in a section of the configuration file. TfrmReporteFechas adds the choices
 * and two dates, and its Produce puts the range ahead of the caller's variables. Derived windows
 * hook in by overriding FormShow, FormClose and btnImprimirClick.
 */
#include "cash_reports/reports/ReportesComun.h"

#include "cash_reports/ImpresionComun.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include "platform/ui/Botones.h"
#include "platform/ui/GrupoOpciones.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDir>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QWidget>

namespace ReportesComun {

QString TextoCitado(const QString& texto) { return report::QuotedStr(texto); }

QString BaseDatos(TFormaBase) {
  // Form B names the program's own database too: the sales and purchase templates read the
  // same database the program works on.
  return rezFunc::BaseDatosReporte();
}

// No separator is added: the directory text has to end with its own.
QString RutaPlantilla(const QString& valor) { return ImpresionComun::DirectorioReportes() + valor; }

// Copies the template with DatabaseName changed in the first TfrxIBXDatabase of the first
// TfrxDataPage, and returns the copy's path; the template itself is only read. An empty result
// means the XML has no such element, while an unreadable file, bad XML or a failed write throws.
// The caller owns the copy and must delete it.
QString ConfiguraPlantilla(const QString& plantilla, const QString& baseDatos) {
  QFile archivo(plantilla);
  // The cause in the user's words: the system's own text for it is English.
  if (!archivo.open(QIODevice::ReadOnly))
    throw rezFunc::ERezFunc(QStringLiteral("No se pudo abrir la plantilla \"%1\": %2")
                                .arg(plantilla, archivo.exists() ? QStringLiteral("no se pudo leer el archivo.")
                                                                 : QStringLiteral("el archivo no existe.")));
  QDomDocument documento;
  QString porque;
  int linea = 0, columna = 0;
  if (!documento.setContent(archivo.readAll(), &porque, &linea, &columna))
    throw rezFunc::ERezFunc(QStringLiteral("La plantilla \"%1\" no es XML válido: %2 (línea %3, columna %4)")
                                .arg(plantilla, porque)
                                .arg(linea)
                                .arg(columna));
  // The data page; the report's dataset and variable lists may come before it.
  const QDomElement pagina = documento.documentElement().firstChildElement(QStringLiteral("TfrxDataPage"));
  QDomElement base = pagina.firstChildElement(QStringLiteral("TfrxIBXDatabase"));
  if (pagina.isNull() || base.isNull()) return {};
  base.setAttribute(QStringLiteral("DatabaseName"), baseDatos);

  // A copy of this call's own: a print thread's copy can neither replace nor remove it.
  QTemporaryFile copia(rezFunc::DirectorioTemporal() + QStringLiteral("VEDE2Z8-XXXXXX.tmp"));
  // Otherwise the file would vanish when copia goes out of scope, before the report could load it.
  copia.setAutoRemove(false);
  if (!copia.open())
    throw rezFunc::EInOutError(QStringLiteral("No se pudo escribir la copia de la plantilla: %1").arg(copia.errorString()));
  const QByteArray bytes = documento.toByteArray(1);
  // A short write or a failed flush, say on a full disk, must not leave a cut template behind.
  // With auto-remove off the file is deleted by hand, and the error text is taken before that call
  // can change it.
  if (copia.write(bytes) != bytes.size() || !copia.flush()) {
    const QString porque = copia.errorString();
    copia.remove();
    throw rezFunc::EInOutError(QStringLiteral("No se pudo escribir la copia de la plantilla: %1").arg(porque));
  }
  copia.close();
  return copia.fileName();
}

namespace {

// The temporary copy goes on every path out of ProduceReporte.
struct TCopia {
  // Empty until a copy exists. ProducePlantilla declares its TCopia before the report, so the
  // report is destroyed first and the file is deleted after it.
  QString Archivo;
  ~TCopia() {
    if (!Archivo.isEmpty()) QFile::remove(Archivo);
  }
};

} // namespace

bool ProduceReporte(const QString& clave, TFormaBase forma, TParche parche, const std::vector<TVariable>& variables) {
  // 1. Settings, read afresh.
  const QString valor = ImpresionComun::LeeAjustes(clave).Plantilla;
  // 2. No template named.
  if (valor.isEmpty()) {
    ui::MessageBox(QStringLiteral("El archivo ") + valor + QStringLiteral(" no existe"), kTituloError, ui::MB_OK);
    return false;
  }
  return ProducePlantilla(valor, forma, parche, variables);
}

// True means the report reached ShowPreparedReport; the earlier stops return false, and errors
// thrown by ConfiguraPlantilla pass through to the caller.
bool ProducePlantilla(const QString& valor, TFormaBase forma, TParche parche, const std::vector<TVariable>& variables) {
  const QString baseDatos = BaseDatos(forma);
  // 3. The patched copy.
  TCopia copia;
  const QString ruta = RutaPlantilla(valor);
  if (parche == TParche::ConfiguraPlantilla) {
    copia.Archivo = ConfiguraPlantilla(ruta, baseDatos);
  } else if (!rezFunc::ConfiguraArchivoReporte(ruta, baseDatos, copia.Archivo)) {
    // A name left by a failed patch must not pass for a copy below, nor reach the destructor,
    // which would delete that file.
    copia.Archivo.clear();
  }
  if (copia.Archivo.isEmpty()) {
    // A missing template was told by the patch; one that is there but gave no copy is told
    // here, or the command would end without a word.
    if (QFileInfo(ruta).isFile())
      ui::MessageBox(QStringLiteral("No se puede mostrar el reporte: la plantilla \"%1\" no indica la base de datos de la "
                                    "que lee, o no se pudo copiar a la carpeta temporal.")
                         .arg(QDir::toNativeSeparators(ruta)),
                     kTituloError, ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }

  // 4. Load, variables, prepare, show.
  report::TfrxReport rpt;
  if (dm::dmDatos && dm::dmDatos->sqlBase.Connected()) rpt.Connection = &dm::dmDatos->sqlBase;
  if (!rpt.LoadFromFile(copia.Archivo)) return false;
  rpt.FileName = ruta;   // messages name the shipped template, not the copy
  // Variables go in after the load and before PrepareReport, which builds the pages with them.
  for (const TVariable& v : variables) rpt.Variables[v.Nombre] = v.Valor;
  if (!rpt.PrepareReport()) return false;   // the engine has shown its own message
  // The count is known only after preparing; with no master records a message takes the place of
  // an empty report.
  if (rpt.PreviewPages().MasterRecords() == 0) {
    ui::MessageBox(kSinInformacion, kTituloReportes, ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
  }
  rpt.ShowPreparedReport();
  return true;
}

// --- Window memory -------------------------------------------------------------------------

namespace {

// False for a missing key or text that is no integer, and valor is then 0. Spaces around a number
// are allowed, so " 12 " gives 12.
bool Entero(const ini::TIniFile& f, const QString& seccion, const QString& clave, int& valor) {
  bool ok = false;
  valor = f.ReadString(seccion, clave, QString()).trimmed().toInt(&ok);
  return ok;
}

} // namespace

// The window moves only if both coordinates can be read, so half a position is ignored. tipo may
// be null, and its target keeps its value when no Tipo is stored.
void RestauraVentana(QWidget* ventana, const QString& seccion, int* tipo) {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  int x = 0, y = 0;
  if (Entero(f, seccion, QStringLiteral("Posx"), x) && Entero(f, seccion, QStringLiteral("Posy"), y))
    ui::MueveAPosicionGuardada(ventana, x, y);
  int t = 0;
  if (tipo && Entero(f, seccion, QStringLiteral("Tipo"), t)) *tipo = t;
}

// Starting at -1 tells a missing Tipo from a stored 0. An index that has no button leaves the
// selection as it was.
void RestauraVentana(QWidget* ventana, const QString& seccion, QButtonGroup* tipo) {
  int t = -1;
  RestauraVentana(ventana, seccion, &t);
  if (tipo && t >= 0)
    if (QAbstractButton* b = tipo->button(t)) b->setChecked(true);
}

// An ini file error is swallowed, so the window can still close and its place is just not
// remembered. A negative tipo, which checkedId gives with nothing checked, leaves the stored one
// alone.
void GuardaVentana(QWidget* ventana, const QString& seccion, int tipo) {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(seccion, QStringLiteral("Posy"), QString::number(ventana->y()));
    f.WriteString(seccion, QStringLiteral("Posx"), QString::number(ventana->x()));
    if (tipo >= 0) f.WriteString(seccion, QStringLiteral("Tipo"), QString::number(tipo));
  } catch (const ini::EIniFileException&) {
  }
}

// --- Date range ------------------------------------------------------------------------------

void AplicaRangoFechas(QDateTimeEdit* inicio, const QDateTimeEdit* fin) {
  // Whole days, whichever date is later: 30 days and 23 hours count as 30 and pass, 31 days do
  // not. The start then moves to 720 hours, or 30 days, before the current moment, and the end
  // stays.
  const qint64 dias = qAbs(inicio->dateTime().secsTo(fin->dateTime())) / 86400;
  if (dias > 30) inicio->setDateTime(QDateTime::currentDateTime().addSecs(-720 * 3600));
}

namespace {

class TVigiaCalendario : public QObject {
public:
  TVigiaCalendario(QObject* padre, std::function<void()> accion) : QObject(padre), FAccion(std::move(accion)) {}

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The event is only watched: it goes on to the widget after the action has run.
    if (e->type() == QEvent::Hide && FAccion) FAccion();
    return QObject::eventFilter(o, e);
  }

private:
  std::function<void()> FAccion;
};

} // namespace

void AlCerrarCalendario(QDateTimeEdit* picker, std::function<void()> accion) {
  // Qt gives no calendar here unless the pop-up is switched on, which CreaFecha does.
  QCalendarWidget* cal = picker->calendarWidget();
  if (!cal) return;
  // The pop-up is the calendar's own window; hiding it is the calendar closing.
  QWidget* popup = cal->window();
  // The picker owns the watcher, so both go together. If the calendar has no window of its own,
  // the calendar itself is watched instead.
  auto* vigia = new TVigiaCalendario(picker, std::move(accion));
  (popup && popup != picker->window() ? static_cast<QObject*>(popup) : cal)->installEventFilter(vigia);
}

QDateTimeEdit* CreaFecha(QWidget* padre, const QString& nombre) {
  auto* d = new QDateTimeEdit(padre);
  d->setObjectName(nombre);
  d->setCalendarPopup(true);
  // The time of day stays in the value though it is not shown, and Produce passes it on.
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  return d;
}

// --- The date-range report window ---------------------------------------------------------

TfrmReporteFechas::TfrmReporteFechas(QWidget* owner, const QString& titulo, const QString& tituloOrden,
                                     const QStringList& opciones)
    : QDialog(owner) {
  setWindowTitle(titulo);
  // A fixed dialog border: the window keeps the size of its contents.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* raiz = new QVBoxLayout(this);
  raiz->setSizeConstraint(QLayout::SetFixedSize);

  rgpOrden = ui::CreaGrupoOpciones(this, ui::TGrupoOpciones(QStringLiteral("rgpOrden"), tituloOrden, opciones, 1,
                                                            QStringLiteral("rbOrden")),
                                   rgpOrdenBotones);
  raiz->addWidget(rgpOrden);
  PonOrden(0);

  grpFechas = new QGroupBox(QStringLiteral("Rango de fechas"), this);
  grpFechas->setObjectName(QStringLiteral("grpFechas"));
  auto* g = new QGridLayout(grpFechas);
  dtInicio = CreaFecha(grpFechas, QStringLiteral("dtInicio"));
  dtFin = CreaFecha(grpFechas, QStringLiteral("dtFin"));
  lblInicio = new QLabel(QStringLiteral("Fec&ha de inicio:"), grpFechas);
  lblInicio->setObjectName(QStringLiteral("lblInicio"));
  lblInicio->setBuddy(dtInicio);
  lblFin = new QLabel(QStringLiteral("Fecha de fi&n:"), grpFechas);
  lblFin->setObjectName(QStringLiteral("lblFin"));
  lblFin->setBuddy(dtFin);
  g->addWidget(lblInicio, 0, 0);
  g->addWidget(dtInicio, 0, 1);
  g->addWidget(lblFin, 1, 0);
  g->addWidget(dtFin, 1, 1);
  raiz->addWidget(grpFechas);

  btnImprimir = ui::Boton(this, QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"));
  btnCancelar = ui::Boton(this, QStringLiteral("Cancelar"), QStringLiteral("btnCancelar"));
  btnImprimir->setDefault(true);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnImprimir);
  botones->addWidget(btnCancelar);
  raiz->addLayout(botones);

  // idClicked follows a click, not setChecked, so PonOrden and RestauraVentana do not set off
  // rgpOrdenClick.
  connect(rgpOrdenBotones, &QButtonGroup::idClicked, this, [this] { rgpOrdenClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  AlCerrarCalendario(dtInicio, [this] { dtInicioCloseUp(); });
}

TfrmReporteFechas::~TfrmReporteFechas() = default;

int TfrmReporteFechas::ShowModal() { return ui::ExecModal(*this); }

// checkedId is -1 with nothing checked; that counts as the first choice.
int TfrmReporteFechas::Orden() const { return std::max(rgpOrdenBotones->checkedId(), 0); }

void TfrmReporteFechas::PonOrden(int indice) {
  if (QAbstractButton* b = rgpOrdenBotones->button(indice)) b->setChecked(true);
}

// Shows that come from the system, such as restoring a minimised window, are left out, so a
// derived FormShow does not reset the dates then.
void TfrmReporteFechas::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

// FormClose runs before the dialog is hidden, as a derived window saves its position and choice
// there.
void TfrmReporteFechas::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TfrmReporteFechas::FormShow() {
  grpFechas->setVisible(true);
  dtInicio->setEnabled(true);
  dtFin->setEnabled(true);
}

// Every report of these windows reads the range.
void TfrmReporteFechas::rgpOrdenClick() { FormShow(); }

void TfrmReporteFechas::dtInicioCloseUp() { AplicaRangoFechas(dtInicio, dtFin); }

void TfrmReporteFechas::btnCancelarClick() { reject(); }

void TfrmReporteFechas::FechasAhora() {
  const QDateTime ahora = QDateTime::currentDateTime();
  dtInicio->setDateTime(ahora);
  dtFin->setDateTime(ahora);
}

// The range goes in first and extra follows, so an extra entry named FechaInicial or FechaFinal
// would replace the date. Template errors are thrown inside ProtegeAccion.
void TfrmReporteFechas::Produce(const QString& clave, TFormaBase forma, TParche parche, std::vector<TVariable> extra) {
  std::vector<TVariable> variables{{QStringLiteral("FechaInicial"), dtInicio->dateTime()},
                                   {QStringLiteral("FechaFinal"), dtFin->dateTime()}};
  for (TVariable& v : extra) variables.push_back(std::move(v));
  rezFunc::ProtegeAccion([&] { ProduceReporte(clave, forma, parche, variables); });
}

} // namespace ReportesComun
