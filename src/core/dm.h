#pragma once
// The main data module: the one database connection of the main thread and the shared
// queries every window runs its SQL on. Worker threads never use it; they borrow pooled
// connections (FixedConnPool).
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"

#include <QObject>
#include <QString>

namespace dm {

class TdmDatos : public QObject {
  Q_OBJECT
public:
  explicit TdmDatos(QObject* owner = nullptr);
  // Disconnects.
  ~TdmDatos() override;

  // Opens sDatabase with the given user and password: with sServer empty as a file of this
  // machine, in-process; otherwise on the Firebird server sServer ("host" or "host/port"; a
  // port in sPuerto when the name has none), where sDatabase is the file's path or alias on
  // that server. False when the connect fails. An open connection is closed first.
  bool ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass, const QString& sUser,
                    const QString& sPuerto);
  void DesconectaInter();

  db::TZConnection sqlBase;

  db::TZQuery qryConsulta{&sqlBase};
  db::TZQuery qryModifica{&sqlBase};
  db::TZQuery qryAuxiliar1{&sqlBase};
  db::TZQuery qryAuxiliar2{&sqlBase};
  db::TZQuery qryAuxiliar3{&sqlBase};
  db::TZQuery qryAuxiliar4{&sqlBase};
  db::TZQuery qryListados{&sqlBase};
  db::TZQuery qryListados1{&sqlBase};
  db::TZQuery qryListados2{&sqlBase};
  db::TZQuery qryArticulos{&sqlBase};
  db::TZQuery qryImExportar{&sqlBase};
  // The queries the lists and grids show (the grids take their rows through their own models).
  db::TZQuery cdsCliente{&sqlBase};
  db::TZQuery cdsCliente1{&sqlBase};
  db::TZQuery cdsCliente2{&sqlBase};
  db::TZQuery cdsArticulos{&sqlBase};
  db::TZQuery cdsImExportar_{&sqlBase};
  // The shared report object of the main-thread prints comes with the report engine.
};

// Created by the program entry (owner the application) and alive to the end of the process.
extern TdmDatos* dmDatos;

// The program's main connection.
inline db::TZConnection& Conexion() { return dmDatos->sqlBase; }

// The start-up connection. Locally (the usual case): the stored user, password and port, and
// the program folder's base/ventas.fdb, opened in-process. When config.ini [BaseDato] says
// Conexion=Remota and names a Servidor, the main database is on that Firebird server, so that
// several registers share it: Base is its path on the server, Usuario and Contra (as the
// "Base de datos" dialog stores it) the account, and the port comes with the server name
// ("host/port") or from [BaseDato] Puerto (Firebird's 3050 without either). The worker
// connections follow the main one (AsignaBasePrincipal). On failure the box "No se puede
// conectar con la base de datos" (caption "Error") and false. Creates dmDatos when the program
// entry has not yet.
bool ConectaBaseDatos();

// What [BaseDato] of config.ini says of the main database.
struct TBaseDatos {
  bool Remota = false;   // Conexion=Remota with a Servidor
  QString Servidor, Puerto, Base, Usuario, Contra;
};
TBaseDatos LeeBaseDatos();

// Points a worker connection at the main database as ConectaBaseDatos reached it (server,
// path, account); false when the main connection is local, and the caller opens the local
// file as before.
bool AsignaBasePrincipal(db::TZConnection& connection);
// Counts the main connection's openings (ConectaBaseDatos, each attempt): a worker connection
// set up under another count may point at a database the program has left.
int GeneracionBasePrincipal();

// Points a connection at sServer. This machine's databases ("localhost", "127.0.0.1", "::1",
// the machine's own name or no name) are opened in-process, as the main connection opens
// its file: a server on loopback and the in-process engine would fight over the same files.
// Any other name is a server reached over the network on sPuerto (0 when not a number).
void AsignaServidor(db::TZConnection& connection, const QString& sServer, const QString& sPuerto);
bool EsServidorLocal(const QString& sServer);

} // namespace dm
