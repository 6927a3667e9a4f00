#pragma once
// The data module of the SAT catalogue database: one read-only connection to
// DBSat/CatalogoSat.fdb of the program folder and the query the catalogue searches run on.
// It stays disconnected until the first catalogue window opens (ConectaBaseSat) and then
// stays connected to the end of the program; the rest of the program never needs the file.
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"

#include <QObject>
#include <QString>

namespace Sat::Datos {

class TSatDmDatos : public QObject {
  Q_OBJECT
public:
  explicit TSatDmDatos(QObject* owner = nullptr);
  // Disconnects.
  ~TSatDmDatos() override;

  // Points the connection at the database (a local host opens the file in-process, like the
  // main database) and connects. Already connected with these same values it keeps the open
  // connection. False when the connect fails; the error itself is not reported.
  bool ConectaInter(const QString& sHost, const QString& sDatabase, const QString& sPuerto, const QString& sUser,
                    const QString& sPassword);
  void DesconectaInter();

  db::TZConnection sqlBase;
  db::TZQuery qryConsulta{&sqlBase};
};

// The single instance, alive to the end of the program once created. The program entry
// creates it at start-up; ConectaBaseSat creates it when nobody has.
extern TSatDmDatos* SatDmDatos;

// Connects SatDmDatos to DBSat/CatalogoSat.fdb of the program folder with the stored
// connection values. False, silently, when the file is missing or cannot be opened.
bool ConectaBaseSat();

} // namespace Sat::Datos
