/*
 * Holds the fixed table of restricted menus and their options, and decides from a user's stored
 * bit masks which of them he is granted. LeePermisos turns the rows of an active user into an
 * array of masks; OpcionDeUsuario finds an item by its component name, takes the mask at its
 * group's position and tests the bit at the item's position. Position is the whole link between
 * these tables and the database, so moving or inserting a group or an option changes what the
 * masks already stored grant. The tables are function-local statics, built on first use and handed
 * out by const reference.
 */
#include "core/users/MenuPermisos.h"

#include "platform/db/ZQuery.h"

namespace MenuPermisos {

namespace {

// The arguments follow the member order of TOpcionMenu, which the braces fill by position. The
// literals are UTF-8 because several captions carry accents.
TOpcionMenu op(const char* caption, const char* texto, const char* nombre, int valor) {
  return {QString::fromUtf8(caption), QString::fromUtf8(texto), QString::fromUtf8(nombre), valor};
}

}  // namespace

// Valor must be 2 to the power of the option's place in its list: the administration window adds
// up Valor when it saves, while OpcionPermitida tests by place. "Ventas" in the first group is at
// index 5 and has the value 32. A new option therefore goes at the end of its group with the next
// power of two.
const std::array<TGrupoMenu, kMenusConPermiso>& GruposMenu() {
  static const std::array<TGrupoMenu, kMenusConPermiso> kGrupos{{
      {0, QStringLiteral("Módulos"), QStringLiteral("&Módulos"), QStringLiteral("mnuModulos"),
       QStringLiteral("chkModulos"), QStringLiteral("pnlModulos"),
       {op("Compras", "C&ompras", "mnuCompras", 1), op("Control de mermas", "Control de mermas", "mnuMermas", 2),
        op("Corte de caja", "Corte de caja", "mnuCorteCaja", 4),
        op("Deposito de efectivo en caja", "Deposito de efectivo en caja", "mnuDepositoEfectivo", 8),
        op("Inventarios físicos", "&Inventarios físicos", "mnuInventarios", 16),
        op("Ventas", "&Ventas", "mnuVentas", 32),
        op("Artículos faltantes", "Artículos faltantes", "mnuFaltantes", 64)}},
      {1, QStringLiteral("Catálogos"), QStringLiteral("Ca&tálogos"), QStringLiteral("mnuCatalogos"),
       QStringLiteral("chkCatalogos"), QStringLiteral("pnlCatalogos"),
       {op("Artículos", "&Artículos", "mnuArticulos", 1), op("Editor de reportes", "Editor de reportes", "mnuCodigos", 2),
        op("Departamentos", "&Departamentos", "mnuDeptos", 4),
        op("Equivalencias", "Equivalencias", "mnuEquivalencias", 8), op("Gastos", "&Gastos", "mnuGastos", 16),
        op("Proveedores", "&Proveedores", "mnuProveedores", 32), op("Impuestos", "Impuestos", "mnuImpuestos", 64),
        op("Lista de Precios", "Lista de Precios", "mnuListaPrecios", 128),
        op("Cuentas de servicios", "Cuentas de servicios", "mnuCuentas", 256)}},
      {2, QStringLiteral("Reportes"), QStringLiteral("&Reportes"), QStringLiteral("mnuReportes"),
       QStringLiteral("chkReportes"), QStringLiteral("pnlReportes"),
       {op("Compras", "C&ompras", "mnuRepCompras", 1), op("Ventas", "&Ventas", "mnuRepVentas", 2),
        op("Artículos", "Artículos", "mnuRepArticulos", 4), op("Catálogos", "Catálogos", "mnuRepCatalogos", 8),
         op("Estadísticas", "Estadísticas", "mnuRepEstadisticas", 16),
         op("Cuentas por cobrar", "Cuentas por cobrar", "mnuRepxCobrar", 32),
         op("Comprobantes", "Comprobantes", "mnuRepComprobantes", 64)}},
      {3, QStringLiteral("Consultas"), QStringLiteral("&Consultas"), QStringLiteral("mnuConsultas"),
       QStringLiteral("chkConsultas"), QStringLiteral("pnlConsultas"),
       {op("Compras", "&Compras", "mnuConsCompras", 1), op("Ventas", "&Ventas", "mnuConsVentas", 2),
        op("Cardex", "Cardex", "SpTBXItem2", 4),
        op("Análisis de Inventario", "Análisis de Inventario", "mnuAnalisisInventario", 8),
        op("Recargas y Servicios", "Recargas y Servicios", "mnuRecargasServicios", 16),
        op("Consultas de Inventarios", "Consultas de Inventarios", "mnuRptActualizaciones", 32)}},
      {4, QStringLiteral("Seguridad"), QStringLiteral("S&eguridad"), QStringLiteral("mnuSeguridad"),
       QStringLiteral("chkSeguridad"), QStringLiteral("pnlSeguridad"),
       {op("Cambiar contraseña", "&Cambiar contraseña", "mnuCambiaPassword", 1)}},
      {5, QStringLiteral("Sistema"), QStringLiteral("S&istema"), QStringLiteral("mnuSistema"),
       QStringLiteral("chkSistema"), QStringLiteral("pnlSistema"),
       {op("Configuración", "&Configuración", "mnuConfig", 1),
        op("Datos de la Empresa", "Datos de la &Empresa", "mnuEmpresa", 2), op("Skins", "Skins", "mnuSkins", 4),
        op("Configuración de Recargas y Servicios", "Configuración de Recargas y Servicios", "mnuConfigRecargas", 8),
        op("Herramientas", "Herramientas", "mnuHerramientas", 16),
        op("Reimprimir comprobante", "Reimprimir comprobante", "mnuReimprimir", 32),
        op("Base de datos", "&Base de datos", "mnuBaseDatos", 64)}},
  }};
  return kGrupos;
}

QString TextoMenuAyuda() { return QStringLiteral("&Ayuda"); }
QString NombreMenuAyuda() { return QStringLiteral("mnuAyuda"); }
QString TextoMenuPermisos() { return QStringLiteral("&Usuarios y permisos"); }
QString NombreMenuPermisos() { return QStringLiteral("Permisos1"); }

// The fields are menu, option count and mask, and the mask is 2^count - 1: 21 options give
// 2097151. In the first row 16 bits are granted although that group lists 7 options, which leaves
// bits 7 to 15 for later ones.
const std::array<TPermisoMenu, kMenusConPermiso>& PermisosAdministrador() {
  // More bits than items: the repair has always granted whole masks, so options added
  // later to a menu are granted to the administrator as well.
  static const std::array<TPermisoMenu, kMenusConPermiso> kAdmin{{
      {0, 16, 65535}, {1, 21, 2097151}, {2, 7, 127}, {3, 13, 8191}, {4, 3, 7}, {5, 10, 1023}}};
  return kAdmin;
}

// Rows meet groups by their order, not by the value in menu: with rows for menus 0 and 2 alone,
// the second would land at position 1. A save must therefore write a row for every group, granted
// or not.
std::array<int64_t, kMenusConPermiso> LeePermisos(db::TZConnection& cn, int32_t iUsuario) {
  std::array<int64_t, kMenusConPermiso> permisos{};
  db::TZQuery q(&cn);
  // Only an active user's rows count: one deactivated or deleted since he logged in is
  // granted nothing, whatever rows are left behind.
  q.SQL.setText(QStringLiteral("SELECT p.permiso FROM permisos p JOIN usuarios u ON u.clave = p.usuario "
                               "WHERE p.usuario = :usuario AND u.estatus = 'A' ORDER BY p.menu"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(iUsuario);
  q.Open();
  // Rows beyond the restricted menus have nothing to mask.
  for (size_t n = 0; !q.Eof() && n < permisos.size(); ++n, q.Next())
    permisos[n] = q.FieldByName(QStringLiteral("permiso")).AsInt64();
  q.Close();
  return permisos;
}

bool OpcionPermitida(int64_t permiso, int indice) {
  // Indexes from 63 on are refused because the bit would reach the sign or leave the 64 bits. With
  // mask 5 (binary 101), options 0 and 2 are granted and option 1 is not.
  if (indice < 0 || indice >= 63) return false;
  const int64_t bit = int64_t(1) << indice;
  return (permiso & bit) == bit;
}

// The names are compared exactly, and the database is read once the name is found, so an unlisted
// name costs no query.
bool OpcionDeUsuario(db::TZConnection& cn, int32_t iUsuario, const QString& nombre) {
  // The n-th mask applies to the n-th group, as on the menu bar.
  const auto& grupos = GruposMenu();
  for (size_t n = 0; n < grupos.size(); ++n)
    for (int k = 0; k < grupos[n].Opciones.size(); ++k)
      if (grupos[n].Opciones.at(k).Nombre == nombre) {
        const int64_t permiso = LeePermisos(cn, iUsuario)[n];
        // For "mnuHerramientas" (sixth group, option 4, value 16) a mask of 20 = 16 + 4 grants it
        // and a mask of 15 does not.
        return MenuPermitido(permiso) && OpcionPermitida(permiso, k);
      }
  return false;
}

bool OpcionMarcada(int opciones, int64_t permiso, int indice) {
  // A count of 0 leaves the options unchecked whatever the mask says; a count larger than the
  // list, as in the administrator's rows, cuts nothing off.
  return indice < opciones && OpcionPermitida(permiso, indice);
}

}  // namespace MenuPermisos
