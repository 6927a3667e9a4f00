#pragma once
// Windows keep their last position in config.ini under a section of their own (Posx, Posy).
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
namespace ini {
class TIniFile;
}

namespace ui {

// Whether a window frame of size `tam` with its top-left corner at (x, y) lies mostly on one of
// the available screen areas `pantallas`: its top edge (the title bar) on that screen, and at
// least half of its width and of its height there (of the screen's, for a frame larger than it).
// Coordinates come from config.ini and may be anything: they are worked in 64 bits.
bool MarcoVisible(qint64 x, qint64 y, QSize tam, const QList<QRect>& pantallas);
// Moves the window to a position read from config.ini only when its frame there lies mostly on an
// available screen (MarcoVisible); otherwise the window keeps its default placement (centred on
// its parent or its screen), so that a position left by a monitor that is gone, a larger
// resolution or a damaged file never opens a window nobody can see. A widget inside another
// window is moved as given. Returns whether the window was moved.
bool MueveAPosicionGuardada(QWidget* ventana, int x, int y);
inline bool MueveAPosicionGuardada(QWidget* ventana, QPoint lugar) { return MueveAPosicionGuardada(ventana, lugar.x(), lugar.y()); }

// Moves the window to the stored position, only when both values are there and the window
// shows there (MueveAPosicionGuardada).
void RestauraPosicion(QWidget* ventana, const ini::TIniFile& ini, const QString& seccion);
// Writes the window's position; a config.ini that cannot be written must not keep the window open.
void GuardaPosicion(const QWidget* ventana, const QString& archivoIni, const QString& seccion);
// Widens the window so that its title shows whole beside the title bar's icon and buttons.
void AnchoParaTitulo(QWidget* ventana);
// The width AnchoParaTitulo asks for the window's current title.
int AnchoDelTitulo(const QWidget* ventana);

} // namespace ui
