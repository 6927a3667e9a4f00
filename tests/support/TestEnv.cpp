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
    if (!QFile::copy(f, target)) qFatal("cannot copy %s", qPrintable(f));
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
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
