#pragma once
// Windows keep their last position in config.ini under a section of their own (Posx, Posy).
#include <QString>

class QWidget;
namespace ini {
class TIniFile;
}

namespace ui {

// Moves the window to the stored position, only when both values are there.
void RestauraPosicion(QWidget* ventana, const ini::TIniFile& ini, const QString& seccion);
// Writes the window's position; a config.ini that cannot be written must not keep the window open.
void GuardaPosicion(const QWidget* ventana, const QString& archivoIni, const QString& seccion);
// Widens the window so that its title shows whole beside the title bar's icon and buttons.
void AnchoParaTitulo(QWidget* ventana);
// The width AnchoParaTitulo asks for the window's current title.
int AnchoDelTitulo(const QWidget* ventana);

} // namespace ui
