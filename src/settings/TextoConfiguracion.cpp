/*
 * Checks texts typed in settings boxes before they are stored, and finds the caption that names a
 * box. The functions share no state: a caller takes the caption from Etiqueta and passes it to
 * Problema, which puts it in the reason.
 */
#include "settings/TextoConfiguracion.h"

#include "platform/ini/Cp1252.h"

#include <QLabel>
#include <QWidget>

namespace TextoConfiguracion {

QString Problema(const QString& campo, const QString& texto, bool variasLineas)
{
  if (!variasLineas && (texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r'))))
    return QStringLiteral("El texto de \"%1\" no puede tener saltos de línea: escríbalo en un solo renglón.").arg(campo);
  const QString faltan = ini::unmappableCp1252(texto);
  if (!faltan.isEmpty())
    return QStringLiteral("El texto de \"%1\" tiene caracteres que no se pueden guardar en la configuración: %2. "
                          "Cámbielos o quítelos.")
        .arg(campo, faltan);
  return {};
}

bool PuertoValido(const QString& texto)
{
  const QString t = texto.trimmed();
  // The length limit comes before toInt, so the number is at most 99999 and cannot overflow.
  if (t.isEmpty() || t.size() > 5)
    return false;
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  const int puerto = t.toInt();
  return puerto >= 1 && puerto <= 65535;
}

QString Etiqueta(const QWidget* control)
{
  if (!control)
    return {};
  // Climbs from the nearest parent outwards, so a label close to the control wins over one further
  // out.
  for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    for (const QLabel* l : w->findChildren<QLabel*>()) {
      const QWidget* b = l->buddy();
      if (b && (b == control || b->isAncestorOf(control))) {
        QString t = l->text();
        t.remove(QLatin1Char('&'));
        t = t.trimmed();
        if (t.endsWith(QLatin1Char(':')))
          t.chop(1);
        return t.trimmed();
      }
    }
  }
  return {};
}

} // namespace TextoConfiguracion
