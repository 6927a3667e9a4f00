/*
 * Joins a fake scale to the program's own scale through a pair of pseudo-terminals and publishes
 * the latter in the rezConsts globals. Abre builds the chain from the cable up and stops at the
 * first step that fails; AbreContinua adds the settings for continuous reading and waits for a
 * first frame through Envia. Envia uses both scales, so it needs an Abre that succeeded.
 */
#include "support/BasculaPrueba.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"

#include <QTest>

namespace testenv {

BasculaPrueba::~BasculaPrueba()
{
  // The globals are cleared only while they still point to this scale, so one installed later by
  // another object stays.
  if (rezConsts::oBascula == bascula_.get()) {
    rezConsts::oBascula = nullptr;
    rezConsts::bBascula = false;
  }
  bascula_.reset();
  scale_.reset();
  link_.reset();
}

QString BasculaPrueba::Abre(const QByteArray& Trama, const QList<QPair<QString, QString>>& Ajustes)
{
  link_ = std::make_unique<fakes::SerialLink>();
  if (!link_->isReady())
    return QStringLiteral("socat did not make its pseudo-terminals");
  scale_ = std::make_unique<fakes::FakeScale>(link_->deviceEnd());
  if (!scale_->isOpen())
    return QStringLiteral("the fake scale did not open its end");
  scale_->setFrame(Trama);
  {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("Bascula"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("Port"), link_->programEnd());
    for (const auto& a : Ajustes)
      ini.WriteString(QStringLiteral("REZ"), a.first, a.second);
  }
  bascula_ = std::make_unique<BasculaUnit::TBascula>();
  bascula_->LoadConfigValues();
  if (!bascula_->Open())
    return QStringLiteral("the scale did not open ") + link_->programEnd();
  rezConsts::oBascula = bascula_.get();
  rezConsts::bBascula = true;
  return QString();
}

QString BasculaPrueba::AbreContinua(const QByteArray& Trama)
{
  const QString falla = Abre(Trama, {{QStringLiteral("TipoEscaneo"), QStringLiteral("1")},
                                     {QStringLiteral("SpeedScan"), QStringLiteral("100")}});
  if (!falla.isEmpty())
    return falla;
  return Envia(Trama) ? QString() : QStringLiteral("the scale read no frame");
}

bool BasculaPrueba::Envia(const QByteArray& Trama)
{
  scale_->setFrame(Trama);
  // The condition is tried before any waiting, so a Trama equal to the current Weight returns true
  // at once, without a new reading.
  return QTest::qWaitFor([&] { return bascula_->Weight() == Trama; }, 5000);
}

} // namespace testenv
