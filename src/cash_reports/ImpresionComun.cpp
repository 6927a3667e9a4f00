#include "cash_reports/ImpresionComun.h"

#include "core/dm.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QCoreApplication>

namespace ImpresionComun {

QString MensajeNotaNoEncontrada(const QString& Numero, const QString& Caja) {
  return kNotaNoEncontrada.arg(Numero, Caja);
}

QString MensajeCotizacionNoEncontrada(const QString& Numero, const QString& Caja) {
  return kCotizacionNoEncontrada.arg(Numero, Caja);
}

bool AvisaSiNoSalio(TResultado Resultado, const QString& Impresora, const QString& Texto) {
  // The engine runs silent: a template that does not load or prepare says nothing by itself.
  const bool plantilla = Resultado == TResultado::NoCargado || Resultado == TResultado::NoPreparado;
  if (Resultado != TResultado::SinSalida && !plantilla) return false;
  if (!plantilla && report::IsPdfPrinter(Impresora)) return false;
  ui::MessageBox(Texto, kTituloError, ui::MB_OK | ui::MB_ICONERROR);
  return true;
}

namespace {

QString CarpetaReportes(const QString& valor) {
  QString dir = valor.trimmed();
  if (dir.isEmpty()) return os::programPath(QStringLiteral("Reportes/"));
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isRelativePath(dir)) dir = os::programPath(dir);
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

} // namespace

TAjustes LeeAjustes(const QString& LlavePlantilla, const QString& LlaveCopias, int CopiasDefault) {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  TAjustes a;
  a.BaseDatos = ini.ReadString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QString()) + QLatin1Char(':') +
                ini.ReadString(QStringLiteral("BaseDato"), QStringLiteral("Base"), QString());
  a.DirReportes = CarpetaReportes(ini.ReadString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString()));
  a.Copias = LlaveCopias.isEmpty() ? CopiasDefault
                                   : ini.ReadInteger(QStringLiteral("Reportes"), LlaveCopias, CopiasDefault);
  if (!LlavePlantilla.isEmpty())
    a.Plantilla = ini.ReadString(QStringLiteral("Reportes"), LlavePlantilla, QString()).trimmed();
  return a;
}

QString DirectorioReportes() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  return CarpetaReportes(ini.ReadString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString()));
}

// --- Variables ---------------------------------------------------------------

void TVariables::Texto(const QString& Nombre, const QString& Valor) { FVars[Nombre] = report::QuotedStr(Valor); }

void TVariables::ClaveFila(const QString& Nombre, const QByteArray& Clave) {
  FVars[Nombre] = report::VariableClaveFila(Clave);
}

void TVariables::Entero(const QString& Nombre, const QString& Valor) {
  bool ok = false;
  const qint64 n = Valor.trimmed().toLongLong(&ok);
  if (ok) FVars[Nombre] = QVariant::fromValue(n);
  else Texto(Nombre, Valor);
}

void TVariables::Entero(const QString& Nombre, qint64 Valor) { FVars[Nombre] = QVariant::fromValue(Valor); }

void TVariables::Dinero(const QString& Nombre, money::Currency Valor) { FVars[Nombre] = QVariant::fromValue(Valor); }

void TVariables::Valor(const QString& Nombre, const QVariant& Valor) {
  if (Valor.typeId() == QMetaType::QString) Texto(Nombre, Valor.toString());
  else if (!Valor.isValid() || Valor.isNull()) Texto(Nombre, QString());
  else FVars[Nombre] = Valor;
}

// --- The job ---------------------------------------------------------------------

TResultado TTrabajo::Ejecuta() {
  FError.clear();
  FRuta.clear();
  // 1. Settings, read afresh for this job.
  TAjustes ajustes = LeeAjustes(LlavePlantilla, LlaveCopias, Copias);
  if (!ArchivoPlantilla.isEmpty()) ajustes.Plantilla = ArchivoPlantilla;

  // 2. The document, before any template work.
  if (Busca && !Busca()) return FResultado = TResultado::NoEncontrado;

  // 3. The template.
  FRuta = ajustes.Plantilla.isEmpty() ? QString() : ajustes.Ruta();
  const bool falta = ajustes.Plantilla.isEmpty() ||
                     (Chequeo == TChequeo::LlaveYArchivo && !QFileInfo(FRuta).isFile());
  if (falta) {
    if (!Mensaje.isEmpty()) ui::MessageBox(Mensaje, Titulo, ui::MB_OK);
    return FResultado = TResultado::SinPlantilla;
  }

  // 4. This job's own patched copy; it reports a missing file itself.
  rezFunc::TArchivoReporte copia(FRuta, ajustes.BaseDatos);
  if (!copia.Ok()) {
    // A missing file was told by the copy. A file that is there but is no report template, or
    // could not be read or copied, is a template that did not load: the caller tells it.
    if (!QFileInfo(FRuta).isFile()) return FResultado = TResultado::SinCopia;
    FError = QStringLiteral("la plantilla \"%1\" no es un reporte o no se pudo copiar").arg(QDir::toNativeSeparators(FRuta));
    return FResultado = TResultado::NoCargado;
  }

  // 5 to 9: the report object and the copy are released on every path.
  report::TfrxReport rpt;
  rpt.EngineOptions.SilentMode = true;
  if (EnHilo) {
    rpt.EngineOptions.EnableThreadSafe = true;
    rpt.EngineOptions.DestroyForms = false;
  }
  rpt.Connection = Conexion;
  // A job on the main thread without a connection of its own runs on the program's: the
  // patched template names the program's database, whose server account only the program
  // holds.
  if (!rpt.Connection && !EnHilo && QCoreApplication::instance() &&
      QThread::currentThread() == QCoreApplication::instance()->thread() && dm::dmDatos &&
      dm::dmDatos->sqlBase.Connected())
    rpt.Connection = &dm::dmDatos->sqlBase;
  if (!rpt.LoadFromFile(copia.Archivo())) {
    FError = rpt.ErrorText();
    return FResultado = TResultado::NoCargado;
  }
  rpt.FileName = FRuta;   // messages and relative pictures name the shipped template

  TVariables vars(rpt.Variables);
  if (Variables) Variables(vars);

  rpt.PrintOptions.ShowDialog = MuestraDialogo;
  rpt.PrintOptions.Printer = Impresora;
  rpt.PrintOptions.Copies = LlaveCopias.isEmpty() ? Copias : ajustes.Copias;
  if (Ajusta) Ajusta(rpt);

  if (!rpt.PrepareReport()) {
    FError = rpt.ErrorText();
    return FResultado = TResultado::NoPreparado;
  }
  bool ok = true;
  switch (Salida) {
  case TSalida::Imprime:
    if (Preparado) {
      rpt.Connection = nullptr;
      Preparado();
    }
    ok = rpt.Print();
    break;
  case TSalida::Vista:
    rpt.ShowPreparedReport();
    break;
  case TSalida::Pdf: {
    report::TfrxPDFExport pdf;
    pdf.FileName = ArchivoPdf;
    pdf.ShowDialog = false;
    pdf.OpenAfterExport = AbrePdf;
    pdf.Background = true;
    ok = FPdfEscrito = rpt.Export(pdf);
    if (ok && ImprimeTrasPdf) {
      rpt.PrintOptions.ShowDialog = false;
      rpt.PrintOptions.Copies = 1;
      ok = rpt.PrepareReport() && rpt.Print();
    }
    break;
  }
  case TSalida::Archivo: {
    QString why;
    ok = QDir().mkpath(QFileInfo(ArchivoPreparado).absolutePath()) &&
         rpt.PreviewPages().SaveToFile(ArchivoPreparado, &why);
    if (!ok) FError = why;
    break;
  }
  case TSalida::Ninguna:
    break;
  }
  if (!ok) {
    if (FError.isEmpty()) FError = rpt.ErrorText();
    return FResultado = TResultado::SinSalida;
  }
  return FResultado = TResultado::Hecho;
}

} // namespace ImpresionComun
