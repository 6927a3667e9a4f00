#pragma once
// The look of the program: a few named skins, each one Qt style sheet for the whole
// application. config.ini [Config] SkinName names the skin; windows that apply "the skin"
// at creation call AplicaSkinConfig, the main window saves SkinActual at shutdown.
#include <QString>
#include <QStringList>

namespace Skins {

// The skin of a fresh installation.
QString SkinPorOmision();   // "Office 2007 Blue"

// The names the "Skins" menu lists, in menu order.
QStringList ListaSkins();

// Applies the named skin (compared without regard to case) to the application. An unknown
// name changes nothing and answers false.
bool SetSkin(const QString& nombre);
// The name of the skin applied last (the default until one is applied).
QString SkinActual();

// Applies config.ini [Config] SkinName (default SkinPorOmision()).
void AplicaSkinConfig();

// The style sheet of a skin; empty for an unknown name and for "Default" (the plain look).
QString HojaEstilo(const QString& nombre);

} // namespace Skins
