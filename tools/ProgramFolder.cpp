#include "ProgramFolder.h"

#include "platform/db/SqlScript.h"
#include "platform/db/ZConnection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace setup {

QString defaultSourceDir() {
#ifdef TOLVAR_SOURCE_DIR
  return QStringLiteral(TOLVAR_SOURCE_DIR);
#else
  return QDir::currentPath();
#endif
}

FolderOptions DemoFolderOptions() {
  FolderOptions options;
  options.demoData = true;
  options.pdfPrinter = true;
  return options;
}

QStringList VentasScripts(const QString& sourceDir, bool optionalSchema) {
  QDir dir(sourceDir + QStringLiteral("/db/ventas"));
  QStringList out;
  for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    if (!optionalSchema && name.contains(QStringLiteral("optional"))) continue;
    out << dir.filePath(name);
  }
  return out;
}

void CreateDatabaseFromScripts(const QString& path, const QStringList& scripts, bool forcedWrites) {
  QFile::remove(path);
  QDir().mkpath(QFileInfo(path).absolutePath());
  db::CreateDatabase(path, forcedWrites);
  db::TZConnection conn;
  conn.Database = path;
  conn.Connect();
  for (const QString& script : scripts) db::RunScriptFile(conn, script);
  conn.Disconnect();
}

namespace {

void copyTree(const QString& from, const QString& to) {
  QDir src(from);
  if (!src.exists()) return;
  QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString file = it.next();
    QString target = to + QLatin1Char('/') + src.relativeFilePath(file);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    QFile::copy(file, target);
  }
}

QStringList filesIn(const QString& dir) {
  QStringList out;
  QDir d(dir);
  for (const QString& name : d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) out << d.filePath(name);
  return out;
}

void writeConfigIni(const QString& folder, bool configured, bool pdfPrinter, const QStringList& plantillas) {
  // The workstation settings a fresh installation starts with; the first-run wizard and the
  // settings window write the rest. The demo shop is already set up: it sells from its one
  // warehouse at cash box 1, with named price levels.
  QFile f(folder + QStringLiteral("/config.ini"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&f);
  out << "[Config]\r\n"
      << "StartUp=" << (configured ? "1" : "0") << "\r\n"
      << "SkinName=Office 2007 Blue\r\n";
  if (configured) out << "Caja=1\r\n" << "Almacen=TIENDA\r\n";
  if (configured && pdfPrinter) {
    // Every machine has the "PDF" printer: the demo till prints its tickets, documents and
    // notes as files in Impresiones/ until a real printer is named here.
    out << "TipoPrinter=tpPrnWindows\r\n" << "TipoPrinterDocumentos=tpPrnWindows\r\n"
        << "TipoPrinterNotas=tpPrnWindows\r\n" << "PrinterTicketName=PDF\r\n" << "PrinterNameDocumentos=PDF\r\n"
        << "PrinterNameNotas=PDF\r\n" << "PrintMode=0\r\n";
  } else if (configured) {
    // Printing off: documents are not printed until a printer is set up.
    out << "TipoPrinter=tpPrnNone\r\n" << "TipoPrinterNotas=tpPrnNone\r\n";
  }
  out << "\r\n[BaseDato]\r\n"
      << "Servidor=localhost\r\n"
      // Absolute, so the program finds its database whatever folder it is started from.
      << "Base=" << QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral("base/ventas.fdb"))) << "\r\n"
      << "Conexion=Local\r\n"
      << "\r\n[Reportes]\r\n"
      << "DirReportes=Reportes/\r\n";
  // One key per shipped template, named after its file (the file name inside DirReportes),
  // and the copies.
  for (const QString& plantilla : plantillas) out << QFileInfo(plantilla).completeBaseName() << "=" << plantilla << "\r\n";
  // One copy of each document: the settings window refuses a count below 1.
  for (const char* copias : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                             "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido", "CopiasRecarga", "CopiasNomina",
                             "CopiasAbonoApartados"})
    out << copias << "=1\r\n";
  if (configured && pdfPrinter) {
    // The print switch on and no question: a paid ticket prints at once.
    out << "\r\n[Ventas]\r\n" << "EnablePrint=S\r\n"
        << "\r\n[Extra]\r\n" << "ExVShowDlgPrintTicket=0\r\n";
  }
  if (configured) {
    out << "\r\n[CaptionPrecios]\r\n"
        << "CaptionPrecio2=Mayoreo\r\n" << "Precio2Active=1\r\n"
        << "CaptionPrecio3=Socios\r\n" << "Precio3Active=1\r\n"
        << "CaptionPrecio4=Costo\r\n" << "Precio4Active=0\r\n";
  }
}

}  // namespace

void CreateProgramFolder(const QString& folder, const FolderOptions& options) {
  const QString src = options.sourceDir.isEmpty() ? defaultSourceDir() : options.sourceDir;
  QDir().mkpath(folder);
  for (const char* sub : {"base", "DBSat", "Reportes", "Log"}) QDir(folder).mkpath(QLatin1String(sub));

  const QString ventas = folder + QStringLiteral("/base/ventas.fdb");
  CreateDatabaseFromScripts(ventas, VentasScripts(src, options.optionalSchema), options.forcedWrites);
  if (options.demoData) {
    db::TZConnection conn;
    conn.Database = ventas;
    conn.Connect();
    LoadDemoData(conn);
    conn.Disconnect();
  }
  CreateDatabaseFromScripts(folder + QStringLiteral("/base/Log.fdb"), {src + QStringLiteral("/db/log.sql")},
                            options.forcedWrites);
  CreateDatabaseFromScripts(folder + QStringLiteral("/base/imgpromos.fdb"),
                            {src + QStringLiteral("/db/imgpromos.sql")}, options.forcedWrites);
  CreateDatabaseFromScripts(folder + QStringLiteral("/DBSat/CatalogoSat.fdb"),
                            filesIn(src + QStringLiteral("/db/catalogosat")), options.forcedWrites);
  copyTree(src + QStringLiteral("/Reportes"), folder + QStringLiteral("/Reportes"));
  const QStringList plantillas =
      QDir(src + QStringLiteral("/Reportes")).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
  writeConfigIni(folder, options.demoData, options.pdfPrinter, plantillas);
}

} // namespace setup
