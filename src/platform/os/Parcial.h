#pragma once
// The hidden partial file a backup is written to (".<name>.parcial" beside the final name)
// until it is whole and checked. While a backup runs, this process holds a lock on its partial
// file; a partial file nobody holds was left by a backup that was killed, and the next backup
// into that folder removes it.
#include <QString>

namespace os {

// ".<name>.parcial" in the folder of destino.
QString NombreParcial(const QString& destino);

class TArchivoParcial {
public:
  // Creates (or truncates) the file with the permission bits modo and locks it.
  TArchivoParcial(const QString& ruta, unsigned modo);
  ~TArchivoParcial();
  TArchivoParcial(const TArchivoParcial&) = delete;
  TArchivoParcial& operator=(const TArchivoParcial&) = delete;
  bool Creado() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Removes the partial files of backups (".<name>.fbk.parcial") in the folder that no running
// backup holds; how many. Every other file of the folder stays, whatever its name.
int BorraParcialesAbandonados(const QString& carpeta);

} // namespace os
