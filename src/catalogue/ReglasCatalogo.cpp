#include "catalogue/ReglasCatalogo.h"

#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"

using db::TSql;

namespace ReglasCatalogo {

// A code has no row of its own before it is saved, so the shop's settings row (config, one per
// shop and present once the shop is set up) stands for the catalogue: a workstation saving
// codes holds it, and this one waits for it. Then the codes and descriptions read are the ones
// committed by now.
void BloqueaCatalogo(db::TZConnection& conn) {
  db::ConEspera([&] {
    TSql config(conn, QStringLiteral("SELECT monedamenor FROM config WITH LOCK"));
    for (db::TZQuery& q = config.Abre(); !q.Eof(); q.Next()) {
    }
    return 0;
  });
}

bool CodigoDeOtro(db::TZConnection& conn, const QString& codigo, int Articulo) {
  return !TSql(conn, QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :codigo AND articulo <> :clave"))
              .p(QStringLiteral("codigo"), codigo)
              .p(QStringLiteral("clave"), Articulo)
              .Abre()
              .IsEmpty();
}

bool DescripcionDeOtro(db::TZConnection& conn, const QString& descripcion, int Articulo) {
  return !TSql(conn, QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :descripcion AND clave <> :clave"))
              .p(QStringLiteral("descripcion"), descripcion)
              .p(QStringLiteral("clave"), Articulo)
              .Abre()
              .IsEmpty();
}

void PrecioEnJuegos(db::TZConnection& conn, int Articulo, const money::Currency& Precio) {
  TSql(conn, QStringLiteral("UPDATE juegos SET precio = :precio WHERE articulo = :clave"))
      .c(QStringLiteral("precio"), Precio)
      .p(QStringLiteral("clave"), Articulo)
      .Ejecuta();
}

QString ArticuloEliminado() {
  return QStringLiteral("El artículo fue eliminado en otra estación mientras se editaba aquí. No se guardó nada.");
}

} // namespace ReglasCatalogo
