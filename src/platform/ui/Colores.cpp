/*
 * Converts between colour texts and QColor. Nombrados serves both directions: Lectura indexes it
 * by lower-case name for reading, adding a few system names, and ColorToString searches it by
 * value. Numbers keep red in the low byte and blue in the third, the reverse of the usual RRGGBB,
 * so bytes are swapped on the way in and out.
 */
#include "platform/ui/Colores.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace ui {

namespace {

// The standard colours by name, in the order ColorToString prefers them (clWhite before
// the system colours that read as white).
const QList<QPair<QString, quint32>>& Nombrados() {
  // Blue comes first in these values: clMaroon, 0x000080, is red 128, and clNavy, 0x800000, is
  // blue 128.
  static const QList<QPair<QString, quint32>> lista = {
      {QStringLiteral("clBlack"), 0x000000},      {QStringLiteral("clMaroon"), 0x000080},
      {QStringLiteral("clGreen"), 0x008000},      {QStringLiteral("clOlive"), 0x008080},
      {QStringLiteral("clNavy"), 0x800000},       {QStringLiteral("clPurple"), 0x800080},
      {QStringLiteral("clTeal"), 0x808000},       {QStringLiteral("clGray"), 0x808080},
      {QStringLiteral("clSilver"), 0xC0C0C0},     {QStringLiteral("clRed"), 0x0000FF},
      {QStringLiteral("clLime"), 0x00FF00},       {QStringLiteral("clYellow"), 0x00FFFF},
      {QStringLiteral("clBlue"), 0xFF0000},       {QStringLiteral("clFuchsia"), 0xFF00FF},
      {QStringLiteral("clAqua"), 0xFFFF00},       {QStringLiteral("clWhite"), 0xFFFFFF},
      {QStringLiteral("clMoneyGreen"), 0xC0DCC0}, {QStringLiteral("clSkyBlue"), 0xF0CAA6},
      {QStringLiteral("clCream"), 0xF0FBFF},      {QStringLiteral("clMedGray"), 0xA4A0A0},
  };
  return lista;
}

// Names read but never written: system colours, taken as their usual look.
const QHash<QString, quint32>& Lectura() {
  static const QHash<QString, quint32> tabla = [] {
    QHash<QString, quint32> t;
    for (const auto& [nombre, valor] : Nombrados())
      t.insert(nombre.toLower(), valor);
    t.insert(QStringLiteral("clwindow"), 0xFFFFFF);
    t.insert(QStringLiteral("clwindowtext"), 0x000000);
    t.insert(QStringLiteral("clbtnface"), 0xF0F0F0);
    return t;
  }();
  return tabla;
}

// Red 255, green 255, blue 230 gives 0xE6FFFF. Alpha is dropped.
quint32 Bgr(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

} // namespace

QColor StringToColor(const QString& text, bool* ok, const QColor& systemColor) {
  if (ok)
    *ok = true;
  const QString t = text.trimmed();
  if (t.isEmpty())
    return {};
  const QString lower = t.toLower();
  if (lower == QLatin1String("clnone") || lower == QLatin1String("cldefault"))
    return {};
  // 64 bits hold a system colour written either way: $FF000005 reads as a positive number and
  // -16777211 as a negative one, and the cast to quint32 below makes both 0xFF000005.
  qint64 v = 0;
  if (Lectura().contains(lower)) {
    v = Lectura().value(lower);
  } else {
    bool valido = false;
    if (t.startsWith(QLatin1Char('$')))
      v = t.mid(1).toLongLong(&valido, 16);
    else
      v = t.toLongLong(&valido);
    if (!valido) {
      if (ok)
        *ok = false;
      return {};
    }
  }
  const quint32 c = quint32(v);
  // Tested before the system colours, because both numbers have a high byte set and would
  // otherwise end up as systemColor.
  if (c == 0x1FFFFFFF || c == 0x20000000)   // clNone, clDefault as numbers
    return {};
  // The low byte is the system colour's index: $FF00000F has index 15 and gives the same grey as
  // the name clBtnFace.
  if (c & 0xFF000000) {
    switch (c & 0xFF) {
    case 5: return QColor(255, 255, 255);
    case 8: return QColor(0, 0, 0);
    case 15: return QColor(0xF0, 0xF0, 0xF0);
    default: return systemColor;
    }
  }
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString ColorToString(const QColor& color) {
  if (!color.isValid())
    return QStringLiteral("clNone");
  const quint32 v = Bgr(color);
  // The match is by value, so a text read as clWindow is written back as clWhite.
  for (const auto& [nombre, valor] : Nombrados())
    if (valor == v)
      return nombre;
  // Padding to six digits keeps the byte positions: red 255 with green 1 is 0x0001FF and gives
  // "$000001FF".
  return QStringLiteral("$00") + QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
}

QStringList NombresColores() {
  QStringList nombres;
  for (const auto& par : Nombrados())
    nombres << par.first;
  return nombres;
}

} // namespace ui
