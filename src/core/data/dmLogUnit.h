#pragma once
// The program's log: its settings (every level, files in Log/, archived compressed after a
// day) and its echo into table LOG of base/Log.fdb, which copies every line, with the
// register number, while the shop has switched logging on (config.Logging = "S").
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

namespace dmLogUnit {

class TdmLog : public QObject {
  Q_OBJECT
public:
  // Reads config.ini [Config] Caja (0 when empty).
  explicit TdmLog(QObject* owner = nullptr);
  ~TdmLog() override;

  // base/Log.fdb with the stored values. On failure: "No se puede conectar con la base de
  // datos de Logging", then the log database's dialog; accepted, it tries again.
  bool ActivaConex();
  // False when the connect fails; the port is not used.
  bool ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass, const QString& sUser,
                    const QString& sPuerto);
  void DesconectaInter();

  // The echo of one log line: while bLoggingActivo, one row into LOG. Runs on whichever
  // thread logs, one line at a time. A failed insert never reaches the thread that logged
  // (the line is in the log file already); the file says, with the engine's reason, when LOG
  // stops receiving lines, once until one reaches it again. Always false.
  bool Log(synlog::TSynLog* sender, synlog::TSynLogInfo level, const QString& text);

  db::TZConnection sqlBase;
  db::TZQuery qryConsulta{&sqlBase};
  int iCaja = 0;

private:
  void SinCopia(const QString& motivo);
  // The connection and its query serve every thread that logs.
  std::mutex FLock;
  // The last line did not reach LOG (said in the file already).
  bool FSinCopia = false;
};

// Created by ActivaLogBaseDatos and kept to the end of the process.
extern TdmLog* dmLog;

// Every level on, files in "Log" under the program folder, archived (gzip) after one day.
void ConfiguraLog();
// Creates dmLog, connects it (the outcome only matters to its own messages) and makes it
// the log's echo.
void ActivaLogBaseDatos();

// The debug dump: the lines go to sCarpetaDepuracion + "log<n>.txt" (Windows-1252, CR LF),
// n counting every call from 0, but only when that folder exists.
void GuardaLogDepuracion(const QStringList& lines);
// The root's "log" folder ("/log/"); a dump is written only where someone made it.
extern QString sCarpetaDepuracion;

} // namespace dmLogUnit
