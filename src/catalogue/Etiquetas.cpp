/*
 * Prints price and code labels from report templates, maintains the Etiquetado list of articles
 * waiting for labels, and asks whether to print after a save. The printouts share one path: the
 * settings are read afresh from the configuration file, a printer kind of none ends the job, the
 * template path is built and checked, and ImprimePlantilla prepares the report and shows or prints
 * it. Only the single-article label passes variables to its template; the list printouts pass
 * none. The commands at the end build on these printouts and on the dialog.
 */
#include "catalogue/Etiquetas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace Etiquetas {

namespace {

const QString kPrimeraLinea = QStringLiteral("No se encontró ninguna impresora configurada en el sistema.");

// Where a prepared report goes. With Ninguna it is prepared but neither shown nor printed.
enum class TSalida { Vista, Impresion, Ninguna };

// What a label printout needs to know about the printer: the choice and whether the kind
// says there is none.
struct TEleccionImpresora {
  int Eleccion = 0;
  bool Ninguna = false;
};

TEleccionImpresora EleccionImpresora(const ini::TIniFile& ini) {
  TEleccionImpresora r;
  r.Eleccion = ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("TipoPrinterEtiquetas"), 0);
  // Only a choice of 0 or 1 looks at the kind.
  if (r.Eleccion != 0 && r.Eleccion != 1) return r;
  const QString tipo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString());
  // An unset TipoPrinter does not count as none, so printing goes on. For example, a choice of 1
  // with a kind that maps to tpPrnNone gives Ninguna true, while a choice of 2 has already
  // returned with false.
  r.Ninguna = !tipo.isEmpty() && rezFunc::StrToTypPrinter(tipo) == rezFunc::tpPrnNone;
  return r;
}

// The template file of a [Reportes] key in the report folder; empty when the key is empty.
QString ArchivoPlantilla(const ini::TIniFile& ini, const QString& clave, const QString& porOmision) {
  const QString nombre = ini.ReadString(QStringLiteral("Reportes"), clave, porOmision);
  if (nombre.isEmpty()) return {};
  // Builds the folder with forward slashes and one closing slash: C:\Rep becomes C:/Rep/, and an
  // unset key becomes Reportes/ under the program folder. The backslashes are replaced before the
  // ending is tested, so a folder written with a final backslash does not get a second separator.
  // Whether the file exists is left to the callers.
  QString dir = ini.ReadString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString());
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (dir.isEmpty()) dir = QStringLiteral("Reportes/");
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  if (QDir::isRelativePath(dir)) dir = os::programPath(dir);
  return dir + nombre;
}

void Error(const QString& texto, const QString& caption) {
  ui::MessageBox(texto, caption, ui::MB_OK | ui::MB_ICONERROR);
}

// One print job: the template prepared into its temporary copy, loaded, given its variables,
// then previewed or printed; the copy goes when the job ends.
void ImprimePlantilla(const QString& archivo, const std::function<void(report::TfrxReport&)>& variables,
                      TSalida salida, bool dialogoImpresion) {
  // Declared before rpt and therefore destroyed after it, so the temporary copy outlasts the
  // report loaded from it.
  const rezFunc::TArchivoReporte copia(archivo, rezFunc::BaseDatosReporte());
  // A copy that could not be prepared ends the job without a message from here.
  if (!copia.Ok()) return;
  report::TfrxReport rpt;
  if (rpt.LoadFromFile(copia.Archivo())) {
    // Set after loading, so the report carries the template's own path and not that of the
    // temporary copy.
    rpt.FileName = archivo;
    // The variables have to be in place before PrepareReport, which builds the pages with them.
    if (variables) variables(rpt);
    rpt.PrintOptions.ShowDialog = dialogoImpresion;
    rpt.PrintOptions.Printer = rezConsts::sPrinterTicketName;
    if (rpt.PrepareReport()) {
      if (salida == TSalida::Vista) rpt.ShowPreparedReport();
      else if (salida == TSalida::Impresion) rpt.Print();
    }
  }
  rpt.Clear();
}

// The two list printouts.
void ImprimeLista(const QString& clave, const QString& porOmision, const QString& segundaLinea,
                  const QString& mensajeFalta) {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // Unlike the single label, which just returns, a list printout tells the user that the printer
  // is missing and where to configure it.
  if (EleccionImpresora(ini).Ninguna) {
    Error(kPrimeraLinea + QStringLiteral("\r\n") + segundaLinea, QStringLiteral("Error de impresora"));
    return;
  }
  const QString archivo = ArchivoPlantilla(ini, clave, porOmision);
  // isFile also rejects a folder of that name, not only a missing path.
  if (archivo.isEmpty() || !QFileInfo(archivo).isFile()) {
    Error(mensajeFalta, QStringLiteral("Error"));
    return;
  }
  // The list is previewed whatever PreviewEtiquetaPrecio says; that setting concerns only the
  // single label.
  ImprimePlantilla(archivo, {}, TSalida::Vista, true);
}

} // namespace

// --- Printouts -----------------------------------------------------------------------------

void ImprimeEtiquetaPrecio(int Articulo, money::Currency Comision) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("Etiquetas.ImprimeEtiquetaPrecio"));
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  if (EleccionImpresora(ini).Ninguna) return;
  const QString archivo = ArchivoPlantilla(ini, QStringLiteral("EtiquetaPrecio"), QStringLiteral("EtiquetaPrecio.fr3"));
  if (archivo.isEmpty() || !QFileInfo(archivo).isFile()) {
    Error(QStringLiteral("El archivo de etiqueta de precios especificado no existe"), QStringLiteral("Error"));
    return;
  }
  const int vista = ini.ReadInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 0);
  // A missing key reads as 0 and previews. A value other than 0 or 1, such as 2, selects Ninguna:
  // the template is still loaded and prepared, but nothing comes out.
  const TSalida salida = vista == 0 ? TSalida::Vista : vista == 1 ? TSalida::Impresion : TSalida::Ninguna;
  ImprimePlantilla(
      archivo,
      [&](report::TfrxReport& rpt) {
        // The lambda runs before ImprimePlantilla returns, so capturing the arguments by reference
        // holds.
        rpt.Variables[QStringLiteral("Articulo")] = Articulo;
        rpt.Variables[QStringLiteral("Comision")] = QVariant::fromValue(Comision);
      },
      salida, false);
}

void ImprimeEtiquetaPrecio() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("Etiquetas.ImprimeEtiquetaPrecio"));
  ImprimeLista(QStringLiteral("EtiquetaPrecios"), QStringLiteral("EtiquetaPrecios.fr3"),
               QStringLiteral("Configure una impresora en el menu Sistema->Configuración->Dispositivos."),
               QStringLiteral("El archivo de etiqueta de precios especificado no existe"));
}

void ImprimeEtiquetaCodigos() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("Etiquetas.ImprimeEtiquetaCodigos"));
  // Read here only to choose the wording of the missing-printer message; ImprimeLista reads the
  // settings again to decide whether to print.
  const int eleccion = EleccionImpresora(ini::TIniFile(rezConsts::ArchivoConfiguracion())).Eleccion;
  ImprimeLista(QStringLiteral("EtiquetaCodigos"), QStringLiteral("EtiquetaCodigos.fr3"),
               eleccion == 0 ? QStringLiteral("Configure una impresora en el menu Configuración->Dispositivos")
                             : QStringLiteral("Configure una impresora en el menu Sistema->Configuración->Dispositivos"),
               QStringLiteral("El archivo de etiquetas de codigos especificado no existe"));
}

// --- Print question ------------------------------------------------------------------------

TfrmImprimirDlg::TfrmImprimirDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmImprimirDlg"));
  setWindowTitle(QStringLiteral("Impresión"));
  lblPregunta = new QLabel(QStringLiteral("Desea imprimir el Ticket de venta?"), this);
  lblPregunta->setObjectName(QStringLiteral("lblPregunta"));
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  // Enter therefore answers Aceptar unless the focus is on the other button.
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(lblPregunta);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  l->addLayout(botones);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });

  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // The stored place is kept as text so that done can tell whether the dialog was moved. An empty
  // text means that none was saved.
  FPosx = ini.ReadString(QStringLiteral("DlgImpresion"), QStringLiteral("Posx"), QString());
  FPosy = ini.ReadString(QStringLiteral("DlgImpresion"), QStringLiteral("Posy"), QString());
  // Moves only when both coordinates are stored; otherwise the placement is left to Qt.
  if (!FPosx.isEmpty() && !FPosy.isEmpty()) move(FPosx.toInt(), FPosy.toInt());
}

TfrmImprimirDlg::~TfrmImprimirDlg() = default;

void TfrmImprimirDlg::SetCaption(const QString& aCaption) { lblPregunta->setText(aCaption); }

int TfrmImprimirDlg::ShowModal() { return ui::ExecModal(*this); }

void TfrmImprimirDlg::done(int result) {
  // Escape and the close box answer "Cancelar".
  if (result != ui::mrYes) result = ui::mrCancel;
  // The position is read while the dialog is still open, before the base call hides it.
  const QString x = QString::number(pos().x());
  const QString y = QString::number(pos().y());
  // Closing where it was opened leaves the file untouched: stored 100 and 80 against a position of
  // 100, 80 writes nothing. On first use the empty texts differ from any number, so the place is
  // saved.
  if (x != FPosx || y != FPosy) {
    try {
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      ini.WriteString(QStringLiteral("DlgImpresion"), QStringLiteral("Posy"), y);
      ini.WriteString(QStringLiteral("DlgImpresion"), QStringLiteral("Posx"), x);
    } catch (const std::exception& e) {
      // A failed write is only logged, because the user's answer must still reach the caller
      // through QDialog::done.
      synlog::Log(synlog::sllError, QString::fromUtf8(e.what()));
    }
  }
  QDialog::done(result);
}

// --- Commands ------------------------------------------------------------------------------

void ImprimeEtiquetaArticulo(int Clave) { ImprimeEtiquetaPrecio(Clave, rezConsts::cComisionTarjeta); }

void ImprimeEtiquetasSeleccion(const QList<int>& Claves) {
  // Each article is a job of its own, with the settings and template read again. With preview set,
  // each one gets its own preview, and a key given twice is printed twice.
  for (int clave : Claves) ImprimeEtiquetaArticulo(clave);
}

void PreguntaEtiquetaGuardado(QWidget* owner, int Clave) {
  if (!rezConsts::bImprimirEtiqueta) return;
  // Reuses the ticket question dialog, with its text replaced and its stored position shared.
  TfrmImprimirDlg dlg(owner);
  dlg.SetCaption(QStringLiteral("Desea imprimir la etiqueta de precio"));
  if (dlg.ShowModal() == ui::mrYes) ImprimeEtiquetaArticulo(Clave);
}

void AgregaArticulosEtiquetado(const QList<int>& Claves) {
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  db::TTransaccion tr(conn);
  // One statement per article: a key already listed stays once, whoever listed it meanwhile.
  db::TSql agrega(conn, QStringLiteral("UPDATE OR INSERT INTO Etiquetado (Clave) VALUES (:clave) MATCHING (Clave)"));
  // The statement is built once and run again with each key. The commit waits for the whole loop,
  // so an exception on one key leaves before anything is committed here.
  for (int clave : Claves) agrega.p(QStringLiteral("clave"), clave).Ejecuta();
  tr.Commit();
}

// An answer other than Yes returns false and leaves the table alone. True means that the deletion
// ran, even if the list was already empty.
bool LimpiaListaEtiquetado() {
  if (ui::MessageBox(QStringLiteral("Desea eliminar la lista de artículos de etiquetado?"), QStringLiteral("Advertencia"),
                     ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
    return false;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // Without a condition, this empties the list for every user of the database, not only of the
  // articles added from this window.
  q.SQL.setText(QStringLiteral("DELETE FROM Etiquetado"));
  q.ExecSQL();
  return true;
}

void ImprimeEtiquetas() { ImprimeEtiquetaPrecio(); }

void ImprimeCodigos() { ImprimeEtiquetaCodigos(); }

} // namespace Etiquetas
