#pragma once
// The hidden partial file a backup is written to (".<name>.parcial" beside the final name)
// until it is whole and checked. While a backup runs, this process holds a lock on its partial
// file; a partial file nobody holds was left by a backup that was killed, and the next backup
// into that folder removes it.
#include <QString>

namespace os {

// ".<name>.parcial" in the folder of destino.
QString NombreParcial(const QString& destino);
// Another name for a partial file when that one is taken (n >= 2): ".<name>.<n>.parcial".
QString OtroParcial(const QString& parcial, int n);

class TArchivoParcial {
public:
  // Creates the file, new, with the permission bits modo, and locks it. A file already there
  // is another backup's (a running one holds it; an abandoned one is removed by
  // BorraParcialesAbandonados first) and is never taken over: Creado() is then false with
  // Ocupado() true.
  TArchivoParcial(const QString& ruta, unsigned modo);
  ~TArchivoParcial();
  TArchivoParcial(const TArchivoParcial&) = delete;
  TArchivoParcial& operator=(const TArchivoParcial&) = delete;
  bool Creado() const { return fd_ >= 0; }
  // The name is taken by another backup.
  bool Ocupado() const { return ocupado_; }
  // Why it was not created (the system's text).
  QString Motivo() const { return motivo_; }

private:
  int fd_ = -1;
  bool ocupado_ = false;
  QString motivo_;
};

// Removes the partial files of backups (".<name>.fbk.parcial", ".<name>.fbk.<n>.parcial") in
// the folder that no running backup holds; how many. Every other file of the folder stays,
// whatever its name.
int BorraParcialesAbandonados(const QString& carpeta);

} // namespace os
