#include "support/TestEnv.h"

#include "cash_reports/RegistroReportes.h"
#include "cash_reports/DestinosImpresionVentas.h"
#include "cash_reports/ComandosVentas.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <filesystem>

namespace testenv {

QString templatesRoot() { return QStringLiteral(TOLVAR_TEST_TEMPLATES); }
QString fuente(const QString& relativo) { return QStringLiteral(TOLVAR_SOURCE_DIR) + relativo; }

namespace {
void copyFolder(const QString& from, const QString& to) {
  QDir src(from);
  if (!src.exists()) qFatal("test template %s is missing: run the test command (ctest builds it)", qPrintable(from));
  QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    const QString target = to + QLatin1Char('/') + src.relativeFilePath(f);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // A plain copy: a throw-away folder needs no flush to the disk, and the toolkit's copy
    // flushes every file and its folder, which makes tests running side by side wait for the disk.
    std::error_code error;
    std::filesystem::copy_file(f.toStdString(), target.toStdString(), error);
    if (error) qFatal("cannot copy %s: %s", qPrintable(f), error.message().c_str());
    std::filesystem::permissions(target.toStdString(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
  }
  // Empty folders the program expects.
  for (const char* sub : {"base", "DBSat", "Reportes", "Log"}) QDir(to).mkpath(QLatin1String(sub));
}
}  // namespace

ProgramFolder::ProgramFolder(const QString& templateName) {
  if (!dir_.isValid()) qFatal("cannot create a temporary folder");
  copyFolder(templatesRoot() + QLatin1Char('/') + templateName, dir_.path());
  // The copy's settings point at the copy's own database, as an installation's do.
  ini::TIniFile(file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("BaseDato"), QStringLiteral("Base"), ventas());
  os::setProgramFolder(dir_.path());
}

ProgramFolder::~ProgramFolder() = default;

std::unique_ptr<db::TZConnection> ProgramFolder::connect(const QString& relative) const {
  auto conn = std::make_unique<db::TZConnection>();
  conn->Database = file(relative);
  conn->Connect();
  return conn;
}

void initTestProcess() {
  ui::DialogTester::setEnabled(true);
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
  RegistroReportes::RegistraGanchosCatalogo();
  DestinosImpresionVentas::RegistraDestinosVentas();
  ComandosVentas::Registra();
}

QString scalar(db::TZConnection& conn, const QString& sql) {
  db::TZQuery q(&conn);
  q.SQL.setText(sql);
  q.Open();
  return q.Eof() ? QString() : q.Fields(0).AsString();
}

} // namespace testenv
