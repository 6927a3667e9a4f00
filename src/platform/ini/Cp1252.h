#pragma once
// Windows-1252 ("ANSI" on a Spanish Windows): the encoding of config.ini,
// bitacora.txt and the transfer files. Qt 6.4 has no encoder for it, so the
// table lives here, exact in both directions.
#include <QByteArray>
#include <QString>

namespace ini {

// Every byte maps to one character; the five bytes the code page leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) come through as the C1 controls of the
// same value, so any file survives a read/write round trip.
QString fromCp1252(const QByteArray& bytes);

// Characters the code page lacks become "?" (one per character, surrogate
// pairs included).
QByteArray toCp1252(const QString& text);

// The characters of text the code page lacks (each once, in order of appearance; a character
// outside the BMP as its surrogate pair): empty when toCp1252 keeps the text exactly.
QString unmappableCp1252(const QString& text);

} // namespace ini
