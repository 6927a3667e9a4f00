#pragma once
// A scale for the screen tests: a fake scale on one end of a pseudo-terminal pair (socat),
// the program's scale on the other, opened as the main window opens it and installed where
// the screens look for it (rezConsts::oBascula, bBascula).
//
//   std::unique_ptr<testenv::BasculaPrueba> bascula_;   // reset in cleanup()
//   bascula_ = std::make_unique<testenv::BasculaPrueba>();
//   const QString falla = bascula_->Abre(QByteArray("  1.250 kg\r"));
//   QVERIFY2(falla.isEmpty(), qPrintable(falla));
//   ... bascula_->Equipo().received() ...
#include "core/devices/BasculaUnit.h"
#include "fakes/SerialLink.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace testenv {

class BasculaPrueba {
public:
  BasculaPrueba() = default;
  // The screens no longer see the scale; then the port, the fake scale and the cable close.
  ~BasculaPrueba();
  BasculaPrueba(const BasculaPrueba&) = delete;
  BasculaPrueba& operator=(const BasculaPrueba&) = delete;

  // The fake scale answers every request with Trama (an empty one: only what the test
  // writes). [REZ] Bascula = 1, Port = the program's end and the Ajustes ([REZ] key, value)
  // go into the program folder's config.ini before the scale reads its settings. Empty when
  // the scale is open and installed, else what failed.
  QString Abre(const QByteArray& Trama, const QList<QPair<QString, QString>>& Ajustes = {});
  // Abre for a scale read continuously (TipoEscaneo 1, every 100 ms); empty once the program
  // has read Trama, else what failed.
  QString AbreContinua(const QByteArray& Trama);
  // The fake scale answers with Trama from now on; whether the program, reading continuously,
  // has its Weight within five seconds.
  bool Envia(const QByteArray& Trama);

  // The device end: what the program sent, and the frames written back.
  fakes::FakeScale& Equipo() { return *scale_; }

private:
  std::unique_ptr<fakes::SerialLink> link_;
  std::unique_ptr<fakes::FakeScale> scale_;
  std::unique_ptr<BasculaUnit::TBascula> bascula_;
};

} // namespace testenv
