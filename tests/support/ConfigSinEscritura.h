#pragma once
// config.ini that cannot be written, for as long as the object lives: a folder stands in its
// place (the file is put aside and back afterwards), so every write of the settings fails as on
// a full disk or a read-only share, also for root.
//
//   { testenv::ConfigSinEscritura sinEscritura; QVERIFY(sinEscritura.Ok()); ... }
#include "core/rezConsts.h"

#include <QDir>
#include <QFile>

namespace testenv {

class ConfigSinEscritura {
public:
  ConfigSinEscritura()
      : archivo_(rezConsts::ArchivoConfiguracion()),
        ok_(QFile::rename(archivo_, archivo_ + QStringLiteral(".guardado")) && QDir().mkdir(archivo_)) {}
  ~ConfigSinEscritura() {
    QDir().rmdir(archivo_);
    QFile::rename(archivo_ + QStringLiteral(".guardado"), archivo_);
  }
  ConfigSinEscritura(const ConfigSinEscritura&) = delete;
  ConfigSinEscritura& operator=(const ConfigSinEscritura&) = delete;

  bool Ok() const { return ok_; }

private:
  QString archivo_;
  bool ok_;
};

} // namespace testenv
