#include "platform/ui/Posicion.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include "platform/ini/IniFiles.h"

#include <QWidget>

namespace ui {

void RestauraPosicion(QWidget* ventana, const ini::TIniFile& ini, const QString& seccion) {
  if (ini.ValueExists(seccion, QStringLiteral("Posx")) && ini.ValueExists(seccion, QStringLiteral("Posy")))
    ventana->move(ini.ReadInteger(seccion, QStringLiteral("Posx"), ventana->x()),
                  ini.ReadInteger(seccion, QStringLiteral("Posy"), ventana->y()));
}

void GuardaPosicion(const QWidget* ventana, const QString& archivoIni, const QString& seccion) {
  try {
    ini::TIniFile f(archivoIni);
    f.WriteInteger(seccion, QStringLiteral("Posy"), ventana->y());
    f.WriteInteger(seccion, QStringLiteral("Posx"), ventana->x());
  } catch (const ini::EIniFileException&) {
  }
}

int AnchoDelTitulo(const QWidget* ventana)
{
  // Title bars draw a bold title a little larger than the text of the window; the icon and
  // the close, minimise and maximise buttons take about 150 pixels besides.
  QFont f = ventana->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.15);
  return QFontMetrics(f).horizontalAdvance(ventana->windowTitle()) + 150;
}

void AnchoParaTitulo(QWidget* ventana)
{
  const int ancho = AnchoDelTitulo(ventana);
  if (ventana->minimumWidth() < ancho)
    ventana->setMinimumWidth(ancho);
  if (ventana->width() < ancho)
    ventana->resize(ancho, ventana->height());
}

} // namespace ui
