#pragma once
// What a settings window checks before it writes a typed or chosen text to config.ini: the file
// is Windows-1252 and keeps one line per key, so a character the code page lacks, or a line
// break in a one-line setting, would come back as something else. The window refuses such a
// text with the reason, names the box by its caption, and shows and focuses the box.
#include <QString>

class QWidget;

namespace TextoConfiguracion {

// The reason the text of the box captioned campo cannot be stored as typed ("" when it can).
// variasLineas: the setting keeps line breaks (written with TIniFile::WriteMultiline).
QString Problema(const QString& campo, const QString& texto, bool variasLineas = false);

// What a box for a TCP port says when its text is no port.
inline const QString kPuertoIncorrecto = QStringLiteral("El número de puerto es incorrecto");

// A TCP port as typed in a box: 1 to 65535 in at most five decimal digits, blanks around
// ignored ("08080" is 8080; "", "0" and "70000" are no port).
bool PuertoValido(const QString& texto);

// The caption of the label that names control (the label whose buddy is the control or holds
// it), without "&" and the closing ":"; empty when there is none.
QString Etiqueta(const QWidget* control);

} // namespace TextoConfiguracion
