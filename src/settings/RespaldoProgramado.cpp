#include "settings/RespaldoProgramado.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"

#include <QFileInfo>

#include <cstdio>

namespace RespaldoProgramado {

bool UsaNombreFijo() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  return f.ReadInteger(QStringLiteral("REZ"), QStringLiteral("ModoRespaldo"), 0) == 1;
}

bool BaseEmbebida() {
  const dm::TBaseDatos b = dm::LeeBaseDatos();
  return !b.Remota || dm::EsServidorLocal(b.Servidor);
}

Respaldo::TOrdenGbak Orden(const QDateTime& ahora) {
  Respaldo::TOrdenGbak orden = Respaldo::OrdenRespaldo(ahora);
  if (!UsaNombreFijo()) return orden;
  const QString temporal = orden.Temporal;
  orden.Destino = Respaldo::CarpetaRespaldo() + kArchivoFijo;
  const QFileInfo destino(orden.Destino);
  orden.Temporal = destino.absolutePath() + QStringLiteral("/.") + destino.fileName() + QStringLiteral(".parcial");
  const qsizetype i = orden.Argumentos.indexOf(temporal);
  if (i >= 0) orden.Argumentos[i] = orden.Temporal;
  orden.Reemplaza = true;
  return orden;
}

int Ejecuta(const std::function<bool()>& programaCerrado, const QDateTime& ahora,
            const std::function<void(const QString&)>& linea) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TolvarBackup"));
  const auto informa = [&](synlog::TSynLogInfo nivel, const QString& texto) {
    log.Log(nivel, texto);
    fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    if (linea) linea(texto);
  };
  if (BaseEmbebida() && !programaCerrado()) {
    informa(synlog::sllError,
            QStringLiteral("TolvarBackup: respaldo no realizado: la base de datos es local y Tolvar Punto de Venta "
                           "está abierto; se respalda solo con el programa cerrado."));
    return kProgramaAbierto;
  }
  const Respaldo::TOrdenGbak orden = Orden(ahora);
  // The account travels in gbak's environment: the arguments hold no password.
  log.Log(synlog::sllInfo, QStringLiteral("FuncBackup = ") + orden.Programa + QLatin1Char(' ') +
                               orden.Argumentos.join(QLatin1Char(' ')));
  const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(orden);
  if (!r.Ok) {
    informa(synlog::sllError, QStringLiteral("TolvarBackup: no se pudo respaldar la base de datos: ") + r.Error);
    return kRespaldoFallido;
  }
  informa(synlog::sllInfo, QStringLiteral("TolvarBackup: respaldo terminado: ") + r.Archivo);
  return kRespaldoHecho;
}

} // namespace RespaldoProgramado
