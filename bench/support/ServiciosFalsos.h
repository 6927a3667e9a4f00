#pragma once
// The program folders the benchmarks of the online services run in, each with the test
// suite's loopback HTTPS fake of its service behind config.ini (the fake makes its own
// certificate and trusts it). Only in a header: it needs the test suite's fakes, which only
// those benchmarks link.
#include "ProgramFolder.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/CatalogoNubeFake.h"
#include "fakes/TaecelFake.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QTemporaryDir>

namespace bench {

// An empty program folder of its own, set as the program's folder, whose config.ini points at
// the fake of the maker's cloud service.
struct NubeFalsa {
  NubeFalsa() {
    os::setProgramFolder(carpeta.path());
    nube.servicio();
  }

  QTemporaryDir carpeta;
  fakes::CatalogoNubeFake nube;
};

// The demo shop's program folder, set as the program's folder and opened (settings read, the
// data module connected), with the store's top-up keys stored and config.ini pointing at the
// fake of the top-up service. Warnings answer themselves. Closed again when it goes.
struct TiendaTaecel {
  explicit TiendaTaecel(bool escriturasForzadas = false) {
    setup::FolderOptions opciones = setup::DemoFolderOptions();
    if (escriturasForzadas) opciones.forcedWrites = true;
    setup::CreateProgramFolder(carpeta.path(), opciones);
    os::setProgramFolder(carpeta.path());
    rezConsts::Inicializacion();
    ui::DialogTester::setEnabled(true);
    abierta = dm::ConectaBaseDatos();
    if (!abierta) return;
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')"))
        .Ejecuta();
    servicio.apunta(rezConsts::ArchivoConfiguracion());
  }
  ~TiendaTaecel() {
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    rezConsts::Finalizacion();
  }
  TiendaTaecel(const TiendaTaecel&) = delete;
  TiendaTaecel& operator=(const TiendaTaecel&) = delete;

  // False when the database could not be opened: neither keys nor service were set up.
  bool abierta = false;

  QTemporaryDir carpeta;
  fakes::TaecelFake servicio;
};

}  // namespace bench
