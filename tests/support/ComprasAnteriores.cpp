/*
 * Builds a stored purchase by SQL alone: one header row in compras, then a comprasdet row per
 * line, then the compraspago rows. The key the database returns for the header ties the other two
 * tables to it and is handed back to the caller. Totals and taxes are stored as the caller gives
 * them, not worked out from the lines.
 */
#include "support/ComprasAnteriores.h"

#include "platform/db/Sql.h"

namespace testenv {

namespace {

// Precondition: texto parses as an amount, since the parse result is dereferenced directly.
money::Currency Dinero(const QString& texto) { return *money::Currency::parse(texto); }

} // namespace

int UnidadCompra(db::TZConnection& conn, const QString& nombre)
{
  // MIN settles a repeated name on its lowest key, and as an aggregate it returns one row even
  // when no unit matches.
  return db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = :n"))
      .p(QStringLiteral("n"), nombre)
      .Escalar()
      .toInt();
}

int EscribeCompraAnterior(db::TZConnection& conn, const TCompraAnterior& c)
{
  db::TSql ins(conn, QStringLiteral("INSERT INTO compras (proveedor, documento, fecha, hora, fechahora, fecha_cap, "
                                    "usuario, estatus, total, caja, iva, ieps, descuento, tipo) VALUES (:proveedor, "
                                    ":documento, :fecha, :hora, :fechahora, :fecha, :usuario, :estatus, :total, :caja, "
                                    ":iva, :ieps, 0, :tipo) RETURNING clave"));
  // Key 0 is stored as NULL, so the purchase has no supplier. The fecha value is bound once but
  // fills both fecha and fecha_cap.
  ins.p(QStringLiteral("proveedor"), c.proveedor ? QVariant(c.proveedor) : QVariant())
      .p(QStringLiteral("documento"), c.documento)
      .p(QStringLiteral("fecha"), c.fecha)
      .p(QStringLiteral("hora"), c.hora)
      .p(QStringLiteral("fechahora"), QDateTime(c.fecha, c.hora))
      .p(QStringLiteral("usuario"), c.usuario)
      .p(QStringLiteral("estatus"), c.estatus)
      .c(QStringLiteral("total"), Dinero(c.total))
      .p(QStringLiteral("caja"), c.caja)
      .c(QStringLiteral("iva"), Dinero(c.iva))
      .c(QStringLiteral("ieps"), Dinero(c.ieps))
      .p(QStringLiteral("tipo"), c.tipo)
      .Ejecuta();
  // RETURNING leaves the new key in the insert's own result, so it is read from ins.q without a
  // second query.
  const int clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();

  int orden = 0;
  for (const TRenglonAnterior& r : c.renglones) {
    // Selecting from articulos lets the row take cantidad_cnt, and the unit when :unidad is NULL,
    // from the article itself.
    db::TSql det(conn, QStringLiteral("INSERT INTO comprasdet (compra, orden, articulo, cantidad, descuento, unidad, "
                                      "costo, iva, ieps, cantidad_cnt, almacen) SELECT :compra, :orden, a.clave, "
                                      ":cantidad, :descuento, COALESCE(CAST(:unidad AS INTEGER), a.unidade), :costo, 16, 0, "
                                      "a.cantidad_cnt, :almacen FROM articulos a WHERE a.clave = :articulo"));
    det.p(QStringLiteral("compra"), clave)
        .p(QStringLiteral("orden"), orden++)
        .c(QStringLiteral("cantidad"), Dinero(r.cantidad))
        .c(QStringLiteral("descuento"), Dinero(r.descuento))
        .p(QStringLiteral("unidad"), r.unidad ? QVariant(r.unidad) : QVariant())
        .c(QStringLiteral("costo"), Dinero(r.costo))
        .p(QStringLiteral("almacen"), r.almacen)
        .p(QStringLiteral("articulo"), r.articulo);
    // An unknown article makes the SELECT empty, so nothing is inserted. The row count reveals it
    // and the test run aborts instead of going on with a missing line.
    if (det.Ejecuta() != 1)
      qFatal("comprasdet: no article %d", r.articulo);
  }
  // The kind's key is looked up by name inside the insert, so rows appear only for names present
  // in tipopago.
  for (const auto& [tipo, importe] : c.pagos)
    db::TSql(conn, QStringLiteral("INSERT INTO compraspago (compra, tipopago, importe) "
                                  "SELECT :compra, clave, :importe FROM tipopago WHERE nombre = :tipo"))
        .p(QStringLiteral("compra"), clave)
        .c(QStringLiteral("importe"), Dinero(importe))
        .p(QStringLiteral("tipo"), tipo)
        .Ejecuta();
  return clave;
}

} // namespace testenv
