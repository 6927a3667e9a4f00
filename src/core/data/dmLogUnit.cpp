/*
 * Sets up the file log, copies its lines into a database table and writes separate debug dumps. A
 * logged line arrives through eco, which holds gEco while it calls Log on the shared module; Log
 * then takes FLock and inserts one row. gEco guards the shared pointer and FLock the connection
 * with its query, taken in that order. A failed insert ends in SinCopia, which leaves a notice in
 * the file log instead of passing the error on.
 */
#include "core/data/dmLogUnit.h"

#include "core/data/BaseDato_Log.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace dmLogUnit {

TdmLog* dmLog = nullptr;
QString sCarpetaDepuracion = QStringLiteral("/log/");

namespace {

// Guards dmLog for the echo: a line being echoed keeps the module alive until it is done.
std::mutex gEco;

bool eco(synlog::TSynLog* sender, synlog::TSynLogInfo level, const QString& text) {
  std::lock_guard lock(gEco);
  return dmLog ? dmLog->Log(sender, level, text) : false;
}

const QString kInsert = QStringLiteral("INSERT INTO LOG (Caja, FechaHora, Nivel, Evento) VALUES(:a, :b, :c, :d)");

} // namespace

TdmLog::TdmLog(QObject* owner) : QObject(owner) {
  setObjectName(QStringLiteral("dmLog"));
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString caja = f.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
  // Text that is not a whole number, such as "7a", gives 0 here, the same as an empty value.
  if (!caja.isEmpty()) iCaja = caja.toInt();
}

TdmLog::~TdmLog() {
  {
    // Waits for an echo in progress, then hides the module from later ones, which find null and
    // return false. Only after that is the connection closed.
    std::lock_guard lock(gEco);
    if (dmLog == this) dmLog = nullptr;
  }
  DesconectaInter();
}

bool TdmLog::ActivaConex() {
  const QString base = os::programPath(QStringLiteral("base/Log.fdb"));
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString puerto = f.ReadString(QStringLiteral("BaseDatoLog"), QStringLiteral("Puerto"), QStringLiteral("3060"));
  if (ConectaInter(rezFunc::ObtieneServidorBD(), base, rezFunc::ObtieneContraBD(), rezFunc::ObtieneUsuarioBD(),
                   puerto))
    return true;
  ui::MessageBox(QStringLiteral("No se puede conectar con la base de datos de Logging"), QStringLiteral("Error"),
                 ui::MB_OK | ui::MB_ICONERROR);
  BaseDato_Log::TfrmBaseDatosLog dlg(nullptr);
  ui::ExecModal(dlg);
  if (dlg.bAceptar) return ActivaConex();
  return false;
}

bool TdmLog::ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass,
                          const QString& sUser, const QString& sPuerto) {
  Q_UNUSED(sPuerto);
  std::lock_guard lock(FLock);
  try {
    qryConsulta.Close();
    sqlBase.Disconnect();
    sqlBase.Database = sDatabase;
    dm::AsignaServidor(sqlBase, sServer, QString());
    sqlBase.User = sUser;
    sqlBase.Password = sPass;
    sqlBase.Connect();
    return true;
  } catch (const db::EZDatabaseError&) {
    return false;
  }
}

void TdmLog::DesconectaInter() {
  std::lock_guard lock(FLock);
  try {
    qryConsulta.Close();
    sqlBase.Disconnect();
  } catch (...) {
  }
}

bool TdmLog::Log(synlog::TSynLog* sender, synlog::TSynLogInfo level, const QString& text) {
  Q_UNUSED(sender);
  // Checked before taking the lock, so lines logged while copying is off do not wait for the
  // connection.
  if (!rezConsts::bLoggingActivo) return false;
  std::lock_guard lock(FLock);
  try {
    // The connection serves whichever thread logs; the lock makes that one at a time.
    sqlBase.ReleaseThread();
    if (qryConsulta.SQL.Text() != kInsert) qryConsulta.SQL.setText(kInsert);
    qryConsulta.ParamByName(QStringLiteral("a")).setAsInteger(iCaja);
    qryConsulta.ParamByName(QStringLiteral("b")).setAsDateTime(QDateTime::currentDateTime());
    qryConsulta.ParamByName(QStringLiteral("c")).setAsString(synlog::LevelName(level));
    qryConsulta.ParamByName(QStringLiteral("d")).setAsMemo(text);
    qryConsulta.ExecSQL();
    qryConsulta.Close();
    FSinCopia = false;
  } catch (const db::EZDatabaseError& e) {
    SinCopia(e.Message());
  } catch (const std::exception& e) {
    SinCopia(QString::fromUtf8(e.what()));
  } catch (...) {
    SinCopia(QStringLiteral("error desconocido"));
  }
  // Runs after a failed insert too, so the next thread to use the connection can claim it.
  sqlBase.ReleaseThread();
  return false;
}

void TdmLog::SinCopia(const QString& motivo) {
  // The line is already in the file, and the thread that logged goes on. That LOG stopped
  // receiving lines is said in the file, once until a line reaches LOG again (a line logged
  // here goes to the file only).
  if (FSinCopia) return;
  FSinCopia = true;
  // Both values go in with one arg call, so a "%2" inside the database path is not taken for the
  // place of the reason.
  synlog::Log(synlog::sllError,
              QStringLiteral("No se pudo copiar el log a la base de datos de Logging (%1): %2. Las líneas que siguen "
                             "quedan solo en este archivo hasta que se vuelva a conectar.")
                  .arg(sqlBase.Database, motivo));
}

void ConfiguraLog() {
  synlog::TSynLogFamily& family = synlog::TSynLog::Family();
  family.SetLevel(synlog::TSynLogInfos::All());
  family.SetDestinationPath(QStringLiteral("Log"));
  family.SetOnArchive(synlog::EventArchiveGz);
  family.SetArchiveAfterDays(1);
}

void ActivaLogBaseDatos() {
  {
    // Held only while the pointer is checked and set: connecting may keep a dialog open, and
    // echoes would wait on this lock meanwhile. A second call keeps the existing module and
    // connects it again.
    std::lock_guard lock(gEco);
    if (!dmLog) dmLog = new TdmLog(nullptr);
  }
  dmLog->ActivaConex();
  // Installed whatever the connection's outcome; without a connection, the failed inserts are
  // reported through SinCopia.
  synlog::TSynLog::Family().SetEchoCustom(eco);
}

void GuardaLogDepuracion(const QStringList& lines) {
  // The number is taken before the folder is checked, so calls that write nothing use one up: if
  // the folder appears after calls 0 and 1, the first file is log2.txt. The atomic step gives
  // simultaneous calls different names.
  const int n = rezConsts::iContadorLogDepuracion.fetch_add(1);
  QString carpeta = sCarpetaDepuracion;
  if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
  if (!QDir(carpeta).exists()) return;
  QFile f(carpeta + QStringLiteral("log") + QString::number(n) + QStringLiteral(".txt"));
  // An existing file with the same number is overwritten.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QByteArray bytes;
  // Every line gets its ending, the last one included; an empty list leaves an empty file.
  for (const QString& line : lines) bytes += ini::toCp1252(line) + "\r\n";
  f.write(bytes);
}

} // namespace dmLogUnit
