#include "platform/ui/Posicion.h"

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

} // namespace ui
