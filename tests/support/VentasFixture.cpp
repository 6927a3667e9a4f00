/*
 * Writes a sale straight into the tables, without the sales engine, so that tests have past sales
 * to work on. EscribeVenta first resolves each line's article, unit and price and adds up the
 * total, then opens a transaction and inserts the ventas row, its comprobantes row and one
 * VentasDet row per line. The key returned by the first insert ties the other two tables to it.
 * Zero in an optional field of the fixture stands for "not given" and brings in a default or a
 * NULL.
 */
#include "support/VentasFixture.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"

#include <stdexcept>

using money::Currency;

namespace testenv {

// Returns -1 for an unknown code, which both this file and AgregaLinea test as a negative key.
int ArticuloDeCodigo(db::TZConnection& conn, const QString& codigo)
{
  const QVariant v = db::TSql(conn, QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :codigo"))
                         .p(QStringLiteral("codigo"), codigo)
                         .Escalar();
  return v.isValid() ? v.toInt() : -1;
}

int EscribeVenta(db::TZConnection& conn, const VentaFixture& venta, int* numeroAsignado)
{
  struct Linea {
    int articulo;
    int unidad;
    Currency precio;
    const RenglonFixture* r;
  };
  // All codes are resolved before the transaction opens, so an unknown one throws with nothing
  // written.
  std::vector<Linea> lineas;
  Currency suma;
  for (const RenglonFixture& r : venta.renglones) {
    const int articulo = ArticuloDeCodigo(conn, r.codigo);
    if (articulo < 0) throw std::runtime_error("VentasFixture: unknown code " + r.codigo.toStdString());
    db::TSql a(conn, QStringLiteral("SELECT unidade, precio1 FROM articulos WHERE clave = :clave"));
    a.p(QStringLiteral("clave"), articulo).Abre();
    const int unidad = r.unidad ? r.unidad : a.q.Fields(0).AsInteger();
    const Currency precio = r.precio != Currency() ? r.precio : a.q.Fields(1).AsCurrency();
    // Keeps a pointer into venta.renglones, which holds because venta outlives this call and is
    // const here.
    lineas.push_back({articulo, unidad, precio, &r});
    // Rounded line by line, so the total equals the sum of the line amounts in cents. Three lines
    // of 0.333 at 10.01 give 3.33 each and 9.99 in all, where rounding only the sum would give
    // 10.00.
    suma += (r.cantidad * precio).roundTo(2);
  }
  // A total given by the fixture wins and is not compared with the lines, so a test can store one
  // that differs from their sum.
  const Currency total = venta.total != Currency() ? venta.total : suma;
  const QVariant nulo;
  const QVariant cliente = venta.cliente ? QVariant(venta.cliente) : nulo;

  db::TTransaccion t(conn);
  int numero = venta.numero;
  // Numbering runs separately for each tipo: if its highest number is 41 the sale gets 42, and
  // COALESCE makes the first one 1. A number given by the fixture is used without looking for
  // duplicates.
  if (numero == 0)
    numero = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(numero), 0) + 1 FROM comprobantes WHERE tipo = :tipo"))
                 .p(QStringLiteral("tipo"), venta.tipo)
                 .Escalar()
                 .toInt();
  const QDateTime fechaHora(venta.fecha, venta.hora);

  // Both taxes are stored as 0 and SubTotal takes the same value as total, so these sales carry no
  // tax breakdown.
  db::TSql v(conn, QStringLiteral(
      "INSERT INTO ventas (caja, numero, fecha, hora, FechaHora, iva, ieps, SubTotal, total, cambio, redondeo, estatus, "
      "cliente, usuario, ventaref, vendedor, Facturado, IsFacturaGlobal, FacturaGlobal, UUID) "
      "VALUES (:caja, :numero, :fecha, :hora, :fechahora, 0, 0, :total, :total, 0, 0, :estatus, :cliente, 1, :ventaref, "
      "NULL, 0, 0, 0, NULL) RETURNING clave"));
  v.p(QStringLiteral("caja"), venta.caja)
      .p(QStringLiteral("numero"), numero)
      .p(QStringLiteral("fecha"), venta.fecha)
      .p(QStringLiteral("hora"), venta.hora)
      .p(QStringLiteral("fechahora"), fechaHora)
      .c(QStringLiteral("total"), total)
      .p(QStringLiteral("estatus"), venta.estatus)
      .p(QStringLiteral("cliente"), cliente)
      .p(QStringLiteral("ventaref"), venta.ventaRef ? QVariant(venta.ventaRef) : nulo);
  v.Ejecuta();
  // RETURNING hands back the new key, which the inserts below need as their venta.
  const int clave = v.q.FieldByName(QStringLiteral("clave")).AsInteger();

  // The document has a status of its own, estatusComprobante, so a test can set it apart from that
  // of the sale.
  db::TSql(conn, QStringLiteral(
      "INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, FechaHora) "
      "VALUES (:venta, :tipo, :numero, :cliente, :fecha, :estatus, :caja, :fechahora)"))
      .p(QStringLiteral("venta"), clave)
      .p(QStringLiteral("tipo"), venta.tipo)
      .p(QStringLiteral("numero"), numero)
      .p(QStringLiteral("cliente"), cliente)
      .p(QStringLiteral("fecha"), venta.fecha)
      .p(QStringLiteral("estatus"), venta.estatusComprobante)
      .p(QStringLiteral("caja"), venta.caja)
      .p(QStringLiteral("fechahora"), fechaHora)
      .Ejecuta();

  // Positions start at 0 and follow the order of venta.renglones.
  int orden = 0;
  for (const Linea& l : lineas) {
    // Cost and profit are 0, cantidadequi is 1 whatever the unit, and preciobase repeats the
    // price.
    db::TSql(conn, QStringLiteral(
        "INSERT INTO VentasDet (venta, orden, articulo, cantidad, precio, costo, utilidad, cantidadequi, iva, ieps, unidad, "
        "descuento, juego, devolucion, fecha, cantidad_cnt, promocion, preciobase) "
        "VALUES (:venta, :orden, :articulo, :cantidad, :precio, 0, 0, 1, 0, 0, :unidad, 0, 0, :devolucion, :fecha, 'N', 0, :precio)"))
        .p(QStringLiteral("venta"), clave)
        .p(QStringLiteral("orden"), orden++)
        .p(QStringLiteral("articulo"), l.articulo)
        .c(QStringLiteral("cantidad"), l.r->cantidad)
        .c(QStringLiteral("precio"), l.precio)
        .p(QStringLiteral("unidad"), l.unidad)
        .c(QStringLiteral("devolucion"), l.r->devolucion)
        .p(QStringLiteral("fecha"), venta.fecha)
        .Ejecuta();
  }
  t.Commit();
  // Handed over only after the commit, so the caller's variable stays untouched if an insert
  // throws.
  if (numeroAsignado) *numeroAsignado = numero;
  return clave;
}

} // namespace testenv
