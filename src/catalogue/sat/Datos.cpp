/*
 * Keeps one shared connection to the SAT catalogue and opens it on demand. ConectaBaseSat makes
 * sure the module exists and gathers path, server and account; ConectaInter compares them with the
 * open connection and reconnects only when something differs.
 */
#include "catalogue/sat/Datos.h"

#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/os/Paths.h"

#include <QCoreApplication>

namespace Sat::Datos {

TSatDmDatos* SatDmDatos = nullptr;

TSatDmDatos::TSatDmDatos(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("SatDmDatos")); }

TSatDmDatos::~TSatDmDatos()
{
  DesconectaInter();
  // Only the instance the global points at clears it, so destroying another one leaves the shared
  // module reachable.
  if (SatDmDatos == this) SatDmDatos = nullptr;
}

bool TSatDmDatos::ConectaInter(const QString& sHost, const QString& sDatabase, const QString& sPuerto,
                               const QString& sUser, const QString& sPassword)
{
  try {
    // Never opened: it only receives the host and port as AsignaServidor sets them, so they can be
    // compared with those sqlBase already holds.
    db::TZConnection destino;
    destino.Database = sDatabase;
    ::dm::AsignaServidor(destino, sHost, sPuerto);
    // Every catalogue window asks again; an open connection to the same place is kept.
    if (sqlBase.Connected() && sqlBase.Database == destino.Database && sqlBase.HostName == destino.HostName &&
        sqlBase.Port == destino.Port && sqlBase.User == sUser && sqlBase.Password == sPassword)
      return true;
    sqlBase.Disconnect();
    sqlBase.Database = destino.Database;
    sqlBase.HostName = destino.HostName;
    sqlBase.Port = destino.Port;
    sqlBase.User = sUser;
    sqlBase.Password = sPassword;
    sqlBase.Connect();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TSatDmDatos::DesconectaInter()
{
  // The destructor calls this too, and an exception must not leave a destructor.
  try {
    sqlBase.Disconnect();
  } catch (...) {
  }
}

bool ConectaBaseSat()
{
  // The application object owns the module and deletes it with its other children.
  if (!SatDmDatos) SatDmDatos = new TSatDmDatos(QCoreApplication::instance());
  const QString base = os::programPath(QStringLiteral("DBSat/CatalogoSat.fdb"));
  // The catalogue file is delivered for the same server and account as the main database.
  return SatDmDatos->ConectaInter(rezFunc::ObtieneServidorBD(), base, rezFunc::ObtienePuertoBD(),
                                  rezFunc::ObtieneUsuarioBD(), rezFunc::ObtieneContraBD());
}

} // namespace Sat::Datos
