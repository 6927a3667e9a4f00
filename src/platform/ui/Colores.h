#pragma once
// Colour texts as config.ini and the report templates keep them: a colour name of the
// standard set ("clBlack", "clNavy", "clWhite" ...), "$00BBGGRR" (hexadecimal, blue first)
// or the same number in decimal.
#include <QColor>
#include <QString>
#include <QStringList>

namespace ui {

// The colour of a text; an invalid colour for an empty text, "clNone"/"clDefault" and a
// text that is no colour (ok, when given, tells the last case apart). A system colour
// (high byte set) gives window, window text or button face for the three the program uses,
// else systemColor.
QColor StringToColor(const QString& text, bool* ok = nullptr, const QColor& systemColor = QColor());

// The name of a standard colour ("clWhite"), else "$00" and six hexadecimal digits
// ("$00E6FFFF"); "clNone" for an invalid colour.
QString ColorToString(const QColor& color);

// The names of the standard colours, black first, for colour pickers.
QStringList NombresColores();

} // namespace ui
