/*
 * Puts windows back at the position kept in the ini file and sizes them to their titles.
 * RestauraPosicion reads the stored pair and hands it to MueveAPosicionGuardada, which collects
 * the available area of each screen and lets MarcoVisible judge the frame before a top-level
 * window moves. GuardaPosicion writes the pair that a later restore reads. AnchoParaTitulo stands
 * apart from this path and only ever widens.
 */
#include "platform/ui/Posicion.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/ini/IniFiles.h"

namespace ui {

bool MarcoVisible(qint64 x, qint64 y, QSize tam, const QList<QRect>& pantallas) {
  // An empty or invalid size counts as one pixel, so the half-size tests below always compare
  // against a positive number.
  const qint64 ancho = std::max(tam.width(), 1);
  const qint64 alto = std::max(tam.height(), 1);
  for (const QRect& p : pantallas) {
    if (p.isEmpty()) continue;
    // der and abajo lie one past the last pixel, unlike QRect::right() and bottom(), so
    // differences between edges are plain widths and heights.
    const qint64 izq = p.left(), arriba = p.top(), der = izq + p.width(), abajo = arriba + p.height();
    if (y < arriba || y >= abajo) continue;   // the title bar must be on this screen
    // On a screen from 0 to 1920, a frame 800 wide at x = 1500 shows 420 pixels and passes (840 >=
    // 800); at x = 1600 it shows 320 and fails. A frame wholly to one side gives zero or less and
    // fails too.
    const qint64 visibleAncho = std::min(x + ancho, der) - std::max(x, izq);
    const qint64 visibleAlto = std::min(y + alto, abajo) - y;
    if (visibleAncho * 2 >= std::min<qint64>(ancho, p.width()) &&
        visibleAlto * 2 >= std::min<qint64>(alto, p.height()))
      return true;
  }
  return false;
}

bool MueveAPosicionGuardada(QWidget* ventana, int x, int y) {
  if (!ventana->isWindow()) {
    ventana->move(x, y);
    return true;
  }
  QList<QRect> pantallas;
  for (const QScreen* s : QGuiApplication::screens()) pantallas << s->availableGeometry();
  // The size the window has, or the one it takes when first shown.
  QSize tam = ventana->frameGeometry().size();
  // Without WA_Resized nobody has set a size, and Qt will fit the window to its hint when it is
  // first shown; the present geometry would misjudge the frame.
  if (!ventana->isVisible() && !ventana->testAttribute(Qt::WA_Resized)) {
    const QSize sugerido = ventana->sizeHint().expandedTo(ventana->minimumSize());
    if (sugerido.isValid()) tam = sugerido.boundedTo(ventana->maximumSize());
  }
  // With no screen reported there is nothing to judge by, and the move goes ahead.
  if (!pantallas.isEmpty() && !MarcoVisible(x, y, tam, pantallas)) return false;
  ventana->move(x, y);
  return true;
}

void RestauraPosicion(QWidget* ventana, const ini::TIniFile& ini, const QString& seccion) {
  if (ini.ValueExists(seccion, QStringLiteral("Posx")) && ini.ValueExists(seccion, QStringLiteral("Posy")))
    MueveAPosicionGuardada(ventana, ini.ReadInteger(seccion, QStringLiteral("Posx"), ventana->x()),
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
