/*
 * Turns a skin name into a Qt style sheet and sets it on the whole application. BuscaSkin finds
 * the row of kSkins and Hoja puts its colours into one shared template. HojaEstilo only returns
 * that text, while SetSkin also applies it and records the name that SkinActual reports.
 * AplicaSkinConfig reads the name from the configuration file on each call and passes it to
 * SetSkin.
 */
#include "core/startup/Skins.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"

#include <QApplication>

namespace Skins {

namespace {

// The colours one skin is made of.
struct TColores {
  const char* nombre;
  // Null marks a skin without a style sheet; Hoja then returns before it reads the other colours,
  // so they may be null too.
  const char* fondo;         // window background
  const char* barraArriba;   // menu bar and tab strip gradient
  const char* barraAbajo;
  const char* borde;
  const char* seleccion;     // hovered or selected item
  const char* textoSeleccion;
  const char* texto;
  const char* textoBarra;    // text on the bars
};

// Light backgrounds and dark text throughout: the till must stay readable in a bright shop.
constexpr TColores kSkins[] = {
    {"Office 2007 Blue", "#dfe9f5", "#e3efff", "#c4daf6", "#8db2e3", "#ffd96b", "#000000", "#15428b", "#15428b"},
    {"Office 2007 Silver", "#eef0f4", "#f5f6f8", "#d9dde4", "#a5acb5", "#ffd96b", "#000000", "#222222", "#333333"},
    {"Office 2007 Black", "#e3e3e3", "#d6d6d6", "#a8a8a8", "#4a4a4a", "#ffd96b", "#000000", "#000000", "#000000"},
    {"Aluminum", "#ececec", "#f4f4f4", "#cfcfcf", "#9a9a9a", "#b7cbe8", "#000000", "#1a1a1a", "#1a1a1a"},
    {"Default", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Changed only by SetSkin, and holds the spelling used in kSkins.
QString gSkinActual = QStringLiteral("Office 2007 Blue");

// Ignores case and outer spaces, so " aluminum " finds "Aluminum". The result points into the
// constant table and stays valid; it is null when no row matches.
const TColores* BuscaSkin(const QString& nombre)
{
  for (const TColores& s : kSkins)
    if (nombre.trimmed().compare(QLatin1String(s.nombre), Qt::CaseInsensitive) == 0)
      return &s;
  return nullptr;
}

QString Hoja(const TColores& c)
{
  if (!c.fondo)
    return {};
  // Fonts are left to the widgets: the main window sizes its menu bar from the settings.
  QString h = QStringLiteral(R"(
QMainWindow, QDialog { background: @fondo; }
QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @arriba, stop:1 @abajo);
           border-bottom: 1px solid @borde; padding: 2px; }
QMenuBar::item { color: @textoBarra; background: transparent; padding: 4px 10px; border-radius: 3px; }
QMenuBar::item:selected { background: @seleccion; color: @textoSel; }
QMenuBar::item:disabled { color: #9a9a9a; }
QMenu { background: #ffffff; border: 1px solid @borde; padding: 3px; }
QMenu::item { color: @texto; padding: 5px 28px 5px 24px; }
QMenu::item:selected { background: @seleccion; color: @textoSel; }
QMenu::item:disabled { color: #a0a0a0; }
QMenu::separator { height: 1px; background: @borde; margin: 3px 6px; }
QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @arriba, stop:1 @abajo);
             border-top: 1px solid @borde; }
QStatusBar QLabel { color: @textoBarra; padding: 0 6px; }
QTabBar::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @arriba, stop:1 @abajo);
               color: @textoBarra; border: 1px solid @borde; border-bottom: none;
               padding: 5px 14px; margin-right: 2px; border-top-left-radius: 4px; border-top-right-radius: 4px; }
QTabBar::tab:selected { background: #ffffff; color: @texto; }
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 @abajo);
              color: #000000; border: 1px solid @borde; border-radius: 3px; padding: 5px 14px; min-width: 64px; }
QPushButton:hover { background: @seleccion; }
QPushButton:pressed { background: @abajo; }
QPushButton:disabled { color: #8a8a8a; background: #eeeeee; }
QPushButton:default { border: 2px solid @borde; }
)");
  h.replace(QLatin1String("@fondo"), QLatin1String(c.fondo));
  h.replace(QLatin1String("@arriba"), QLatin1String(c.barraArriba));
  h.replace(QLatin1String("@abajo"), QLatin1String(c.barraAbajo));
  h.replace(QLatin1String("@borde"), QLatin1String(c.borde));
  h.replace(QLatin1String("@seleccion"), QLatin1String(c.seleccion));
  // The two longer placeholders must be replaced before @texto, which is the beginning of both. In
  // the reverse order @textoBarra would become "#15428bBarra" in the blue skin, which is no
  // colour.
  h.replace(QLatin1String("@textoSel"), QLatin1String(c.textoSeleccion));
  h.replace(QLatin1String("@textoBarra"), QLatin1String(c.textoBarra));
  h.replace(QLatin1String("@texto"), QLatin1String(c.texto));
  return h;
}

} // namespace

// Must name a row of kSkins, or a configuration without SkinName would apply nothing.
QString SkinPorOmision() { return QStringLiteral("Office 2007 Blue"); }

// Follows the row order of kSkins, so a new row there is listed and selectable with no other
// change.
QStringList ListaSkins()
{
  QStringList lista;
  for (const TColores& s : kSkins)
    lista << QString::fromLatin1(s.nombre);
  return lista;
}

QString HojaEstilo(const QString& nombre)
{
  const TColores* s = BuscaSkin(nombre);
  return s ? Hoja(*s) : QString();
}

bool SetSkin(const QString& nombre)
{
  // The pointer, not the sheet text, tells an unknown name from "Default": both have an empty
  // sheet, but "Default" succeeds and clears the sheet set before.
  const TColores* s = BuscaSkin(nombre);
  if (!s)
    return false;
  gSkinActual = QString::fromLatin1(s->nombre);
  // Without a QApplication the cast gives null; the name is still recorded and the answer is still
  // true.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    app->setStyleSheet(Hoja(*s));
  return true;
}

QString SkinActual() { return gSkinActual; }

void AplicaSkinConfig()
{
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // The result is dropped, so an unknown name in the file leaves the current skin in place.
  SetSkin(ini.ReadString(QStringLiteral("Config"), QStringLiteral("SkinName"), SkinPorOmision()));
}

} // namespace Skins
