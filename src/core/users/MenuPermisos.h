#pragma once
// The menu structure that user permissions are stored against, in one place for the two
// windows that must agree on it: the main window applies a user's rows of table permisos
// to its menu bar, and the user administration window edits them.
//
// Table permisos holds one row per user and top-level menu (usuario, menu, opciones,
// permiso). Row n (ordered by menu, from 0) belongs to the n-th top-level menu of the
// menu bar. permiso is a bit mask: bit k (value 2^k) grants the k-th item of that menu
// that is not a separator, counted from 0 in menu order; 0 hides the whole menu.
// opciones is the number of options of the menu when it is granted, 0 when it is not;
// only the administration window reads it back.
//
// The menu bar has seven top-level menus; the first six are the groups below, the
// seventh ("&Ayuda") is never restricted.
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace db {
class TZConnection;
}

namespace MenuPermisos {

// One item of a top-level menu that takes a permission bit.
struct TOpcionMenu {
  QString Caption;    // the caption without accelerator mark, as the administration window lists it
  QString TextoMenu;  // the menu item's text in the main window, with its accelerator
  QString Nombre;     // the menu item's component name in the main window
  int Valor;          // its bit value (1, 2, 4, ...)
};

// One top-level menu of the main window that user permissions restrict.
struct TGrupoMenu {
  int Menu;                 // permisos.menu: position on the menu bar, from 0
  QString Grupo;            // group caption in the administration window ("Módulos")
  QString TextoMenu;        // the top-level menu's text in the main window ("&Módulos")
  QString Nombre;           // the top-level menu's component name in the main window
  QString NombreCheck;      // the group check box of the administration window
  QString NombrePanel;      // the panel holding that group's option check boxes
  QList<TOpcionMenu> Opciones;  // in menu order; option k has the value 2^k
};

inline constexpr int kMenusConPermiso = 6;    // groups with a permisos row
inline constexpr int kMenusPrincipales = 7;   // top-level menus of the main window

// The six groups, in menu-bar order.
const std::array<TGrupoMenu, kMenusConPermiso>& GruposMenu();

// The last top-level menu, never restricted.
QString TextoMenuAyuda();   // "&Ayuda"
QString NombreMenuAyuda();  // "mnuAyuda"

// Where the user administration window hangs in the main window: an item of the
// "Herramientas" submenu of "S&istema", so that it follows that option's bit (an
// administrator's menu always has it; a seller's usually not).
QString TextoMenuPermisos();   // "&Usuarios y permisos"
QString NombreMenuPermisos();  // "Permisos1"

// A stored permisos row.
struct TPermisoMenu {
  int Menu = 0;
  int Opciones = 0;
  int64_t Permiso = 0;
};

// The rows the administrator ADMIN is repaired with: every item granted.
const std::array<TPermisoMenu, kMenusConPermiso>& PermisosAdministrador();

// The masks of a user's rows, one per group in menu-bar order: row n (ordered by menu)
// gives the n-th mask. A menu without a row gets 0, so a user without rows is granted no
// restricted menu at all (only what every user has: "&Ayuda"), and so is one who is no
// longer an active user.
std::array<int64_t, kMenusConPermiso> LeePermisos(db::TZConnection& cn, int32_t iUsuario);

// Whether the k-th non-separator item (from 0) of a menu with this mask is granted.
bool OpcionPermitida(int64_t permiso, int indice);

// Whether the user, an active user as stored now, is granted the menu item of that component
// name ("mnuVentas") by the rule the main window applies: its group shown and its bit set.
// Read on the caller's connection, in its transaction when one is open. False for an item no
// group lists.
bool OpcionDeUsuario(db::TZConnection& cn, int32_t iUsuario, const QString& nombre);
// Whether the whole top-level menu is shown.
inline bool MenuPermitido(int64_t permiso) { return permiso != 0; }

// How the administration window reads a stored row back into its check boxes: option k
// is checked when k is among the lowest `opciones` bits and its bit is set in permiso.
bool OpcionMarcada(int opciones, int64_t permiso, int indice);

}  // namespace MenuPermisos
