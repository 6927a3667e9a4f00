#pragma once
// Lays out a program folder: config.ini, base/ with the three databases, DBSat/ with the
// SAT catalogue, Reportes/ with the shipped templates and Log/. Used by the run command,
// the test templates and the benchmarks.
#include <QString>
#include <QStringList>

namespace db {
class TZConnection;
}

namespace setup {

struct FolderOptions {
  bool demoData = false;         // a configured shop with articles, customers and stock
  bool optionalSchema = true;    // the optional columns and tables the program probes for
  bool forcedWrites = true;      // off only for throw-away copies (tests, benchmarks)
  // Tickets, documents and notes go to the "PDF" printer (files in Impresiones/) with
  // printing on and no question before a ticket: the demo folder of tolvar-mkfolder --demo
  // and scripts/run.sh. The test templates keep printing off.
  bool pdfPrinter = false;
  QString sourceDir;             // the checkout (db/ and Reportes/); empty = compiled-in path
};

QString defaultSourceDir();

// The folder tolvar-mkfolder --demo makes: the demo shop, printing to the "PDF" printer.
FolderOptions DemoFolderOptions();

// The scripts of the main database, in order.
QStringList VentasScripts(const QString& sourceDir, bool optionalSchema);

// Creates a database file and runs the scripts on it.
void CreateDatabaseFromScripts(const QString& path, const QStringList& scripts, bool forcedWrites);

// Builds the whole folder; an existing folder gets its databases replaced.
void CreateProgramFolder(const QString& folder, const FolderOptions& options);

// The demo shop: config row, company, departments, units and equivalences, articles with
// prices, taxes and stock, customers.
void LoadDemoData(db::TZConnection& connection);

} // namespace setup
