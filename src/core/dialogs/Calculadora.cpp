/*
 * Chooses a calculator program and starts it through a replaceable function, with one warning for
 * both failures: none found, or one that would not start.
 */
#include "core/dialogs/Calculadora.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"

#include <QStandardPaths>

namespace Calculadora {

// The reference is to a single static function, so assigning to it changes the launcher for every
// later call.
std::function<bool(const QString&)>& LanzaPrograma()
{
  static std::function<bool(const QString&)> lanzador = [](const QString& programa) { return os::startProgram(programa); };
  return lanzador;
}

QString ProgramaCalculadora()
{
  const QString propio = ini::TIniFile(rezConsts::ArchivoConfiguracion())
                             .ReadString(QStringLiteral("Config"), QStringLiteral("Calculadora"), QString())
                             .trimmed();
  // Returned without looking for it on disk: a wrong setting is not replaced by the search below,
  // but shows up in Abre as a failed start.
  if (!propio.isEmpty())
    return propio;
  for (const char* nombre : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
    const QString ruta = QStandardPaths::findExecutable(QString::fromLatin1(nombre));
    if (!ruta.isEmpty())
      return ruta;
  }
  return {};
}

void Abre()
{
  const QString programa = ProgramaCalculadora();
  if (programa.isEmpty() || !LanzaPrograma()(programa))
    ui::MessageBox(QStringLiteral("No se encontró una calculadora en este equipo."), QStringLiteral("Calculadora"),
                   ui::MB_OK | ui::MB_ICONWARNING);
}

} // namespace Calculadora
