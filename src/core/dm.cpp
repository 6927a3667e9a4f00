#include "core/dm.h"

#include "core/rezFunc.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QHostInfo>

namespace dm {

TdmDatos* dmDatos = nullptr;

TdmDatos::TdmDatos(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("dmDatos")); }

TdmDatos::~TdmDatos() {
  DesconectaInter();
  if (dmDatos == this) dmDatos = nullptr;
}

bool TdmDatos::ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass,
                            const QString& sUser, const QString& sPuerto) {
  Q_UNUSED(sServer);
  Q_UNUSED(sPuerto);
  try {
    sqlBase.Disconnect();
    sqlBase.Database = sDatabase;
    sqlBase.HostName.clear();
    sqlBase.User = sUser;
    sqlBase.Password = sPass;
    sqlBase.Port = 0;
    sqlBase.Connect();
    return true;
  } catch (const db::EZDatabaseError&) {
    return false;
  }
}

void TdmDatos::DesconectaInter() {
  try {
    sqlBase.Disconnect();
  } catch (...) {
  }
}

bool ConectaBaseDatos() {
  if (!dmDatos) dmDatos = new TdmDatos(QCoreApplication::instance());
  const QString servidor = rezFunc::ObtieneServidorBD();
  const QString usuario = rezFunc::ObtieneUsuarioBD();
  const QString contra = rezFunc::ObtieneContraBD();
  const QString puerto = rezFunc::ObtienePuertoBD();
  const QString base = os::programPath(QStringLiteral("base/ventas.fdb"));
  if (dmDatos->ConectaInter(servidor, base, contra, usuario, puerto)) return true;
  ui::MessageBox(QStringLiteral("No se puede conectar con la base de datos"), QStringLiteral("Error"),
                 ui::MB_OK | ui::MB_ICONERROR);
  return false;
}

bool EsServidorLocal(const QString& sServer) {
  const QString s = sServer.trimmed();
  return s.isEmpty() || s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         s == QLatin1String("127.0.0.1") || s == QLatin1String("::1") ||
         s.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

void AsignaServidor(db::TZConnection& connection, const QString& sServer, const QString& sPuerto) {
  if (EsServidorLocal(sServer)) {
    connection.HostName.clear();
    connection.Port = 0;
    return;
  }
  connection.HostName = sServer.trimmed();
  bool ok = false;
  const int puerto = sPuerto.trimmed().toInt(&ok);
  connection.Port = ok ? puerto : 0;
}

} // namespace dm
