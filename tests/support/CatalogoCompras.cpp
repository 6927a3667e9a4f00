/*
 * Inserts a small purchasing catalogue through a connection, then builds in memory the purchase,
 * its lines, its save parameters and its payments. The constructor comes first, because the keys
 * it stores feed the article, box and line helpers. Lines are filled from the rows it inserted and
 * computed one by one, and the parameters take their totals from the lines present at that moment,
 * so they are built last. New keys are the table's largest plus one, which suits a database that
 * no one else is inserting into at the same time.
 */
#include "support/CatalogoCompras.h"

#include "catalogue/Existencias.h"
#include "catalogue/PagoTypes.h"
#include "platform/db/Sql.h"
#include "purchasing_stock/purchases/ComprasAreas.h"

#include <stdexcept>
#include <utility>

namespace testenv {

using money::Currency;

namespace {

// Reuses the lowest key when several units share the name. MIN over no rows gives NULL, which
// toInt turns into 0, so a key above 0 means the unit exists.
int UnidadLlamada(db::TZConnection& conn, const QString& nombre) {
  const int clave =
      db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = :n")).p(QStringLiteral("n"), nombre).Escalar().toInt();
  if (clave > 0) return clave;
  // COALESCE covers the empty table: the first key is 1, while keys 1, 2 and 7 give 8.
  const int nueva = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM unidades")).Escalar().toInt();
  db::TSql(conn, QStringLiteral("INSERT INTO unidades (clave, nombre, tipo, estatus) VALUES (:c, :n, 3, 'A')"))
      .p(QStringLiteral("c"), nueva)
      .p(QStringLiteral("n"), nombre)
      .Ejecuta();
  return nueva;
}

} // namespace

// The order matters: both units are set before any article, since Articulo writes Pieza and CajaDe
// writes Caja, and Normal and Cajas exist before the kit that refers to them. TIENDA is looked up,
// not created, so the database must already hold it.
CatalogoCompras::CatalogoCompras(db::TZConnection& conn) : FConn(conn) {
  Tienda = db::TSql(conn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).Escalar().toInt();
  Bodega = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM almacenes")).Escalar().toInt();
  db::TSql(conn, QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (:c, 'BODEGA DE COMPRAS')"))
      .p(QStringLiteral("c"), Bodega)
      .Ejecuta();
  Pieza = UnidadLlamada(conn, QStringLiteral("PIEZA"));
  Caja = UnidadLlamada(conn, QStringLiteral("CAJA"));
  Proveedor = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM proveedores")).Escalar().toInt();
  db::TSql(conn, QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (:c, 'PROVEEDOR DE COMPRAS', 'A')"))
      .p(QStringLiteral("c"), Proveedor)
      .Ejecuta();
  Iva16 = db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM impuestos WHERE clavesat = '002' AND impuesto = 16"))
              .Escalar()
              .toInt();
  // An existing 16 % tax with SAT key 002 is reused; 0 means there was none, and one is inserted.
  if (Iva16 == 0) {
    Iva16 = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM impuestos")).Escalar().toInt();
    db::TSql(conn, QStringLiteral("INSERT INTO impuestos (clave, nombre, impuesto, tipofactor, clavesat) "
                                  "VALUES (:c, 'IVA 16', 16, 'Tasa', '002')"))
        .p(QStringLiteral("c"), Iva16)
        .Ejecuta();
  }
  Normal = Articulo(QStringLiteral("CUADERNO DE COMPRAS"), 3);
  // Normal is the one article that gets a tax link here; the other four are left without one.
  db::TSql(conn, QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)"))
      .p(QStringLiteral("a"), Normal)
      .p(QStringLiteral("i"), Iva16)
      .Ejecuta();
  Cajas = Articulo(QStringLiteral("REFRESCO DE COMPRAS"), 3);
  CajaDe(Cajas, Currency(12));
  Kit = Articulo(QStringLiteral("PAQUETE DE COMPRAS"), 1);
  // In juegos, clave holds the kit's key and articulo the component's, so the kit gets two rows: 2
  // of Normal and 1 of Cajas.
  for (const auto& [componente, cantidad] : {std::pair{Normal, 2}, std::pair{Cajas, 1}})
    db::TSql(conn, QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (:k, :a, :c, 1)"))
        .p(QStringLiteral("k"), Kit)
        .p(QStringLiteral("a"), componente)
        .c(QStringLiteral("c"), Currency(cantidad))
        .Ejecuta();
  SinExistencia = Articulo(QStringLiteral("SERVICIO DE COMPRAS"), 2);
  Granel = Articulo(QStringLiteral("FRIJOL DE COMPRAS"), 0);
}

// Pieza must be set before this runs. The code is derived from the key, so article 41 gets CG-41;
// RenglonCompra rebuilds that text instead of reading codigos, and both must change together.
int CatalogoCompras::Articulo(const QString& descripcion, int tipo, Currency ultCosto) {
  const int clave = db::TSql(FConn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM articulos")).Escalar().toInt();
  db::TSql(FConn, QStringLiteral("INSERT INTO articulos (clave, desc_corta, desc_larga, precio1, ult_costo, costoprom, "
                                 "tipo, estatus, unidade, cantidad_cnt, precio_x_porcentaje, porcentaje_precio) "
                                 "VALUES (:c, :d, :d, 15, :u, :u, :t, 'A', :p, 'S', '0', 0)"))
      .p(QStringLiteral("c"), clave)
      .p(QStringLiteral("d"), descripcion)
      .c(QStringLiteral("u"), ultCosto)
      .p(QStringLiteral("t"), tipo)
      .p(QStringLiteral("p"), Pieza)
      .Ejecuta();
  db::TSql(FConn, QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'P')"))
      .p(QStringLiteral("a"), clave)
      .p(QStringLiteral("c"), QStringLiteral("CG-%1").arg(clave))
      .Ejecuta();
  db::TSql(FConn, QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, 15)"))
      .p(QStringLiteral("a"), clave)
      .p(QStringLiteral("u"), Pieza)
      .Ejecuta();
  return clave;
}

// One box (cantidad_equi 1) equals factor base units; RenglonCompra reads that factor back from
// cantidad_base. Meant for one call per article, since a second would repeat both the unit and the
// CJ- code.
void CatalogoCompras::CajaDe(int articulo, Currency factor, const QString& usePorc, Currency porcentaje) {
  db::TSql(FConn, QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                 "cantidad_base, codigo, use_porc, porcentaje) VALUES (:a, :ue, 1, :ub, :f, :c, :up, :po)"))
      .p(QStringLiteral("a"), articulo)
      .p(QStringLiteral("ue"), Caja)
      .p(QStringLiteral("ub"), Pieza)
      .c(QStringLiteral("f"), factor)
      .p(QStringLiteral("c"), QStringLiteral("CJ-%1").arg(articulo))
      .p(QStringLiteral("up"), usePorc)
      .c(QStringLiteral("po"), porcentaje)
      .Ejecuta();
  db::TSql(FConn, QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, 170)"))
      .p(QStringLiteral("a"), articulo)
      .p(QStringLiteral("u"), Caja)
      .Ejecuta();
}

// The supplier's name is the fixed text the constructor inserts, not one looked up by key. Runs
// before ParametrosCompra, which copies the document number from the purchase.
void PreparaCompra(ComprasTypes::TCompra& compra, int proveedor, const QString& documento) {
  compra.CveProveedor = proveedor;
  compra.NombreProveedor = QStringLiteral("PROVEEDOR DE COMPRAS");
  compra.NombreDocumento = documento;
}

ComprasTypes::TArticuloItem* RenglonCompra(db::TZConnection& conn, ComprasTypes::TCompra& compra, int articulo,
                                           Currency cantidad, Currency costo, int unidad, int almacen,
                                           Currency descuento) {
  db::TSql s(conn, QStringLiteral("SELECT a.tipo, a.unidade, a.porcentaje_precio, a.precio_x_porcentaje, a.ult_costo, "
                                  "a.cantidad_cnt, a.desc_larga FROM articulos a WHERE a.clave = :a"));
  db::TZQuery& q = s.p(QStringLiteral("a"), articulo).Abre();
  // Checked before Add, so an unknown key leaves the purchase without a half-filled line.
  if (q.Eof()) throw std::invalid_argument("no such article");
  ComprasTypes::TArticuloItem* l = compra.Add();
  l->Index = compra.Count() - 1;
  l->Clave = articulo;
  // Field numbers follow the SELECT's column order, 0 for tipo up to 6 for desc_larga; a column
  // added in the middle shifts them.
  l->Articulo = q.Fields(6).AsString();
  l->Codigo = QStringLiteral("CG-%1").arg(articulo);
  l->Tipo = q.Fields(0).AsInteger();
  l->UnidadBase = q.Fields(1).AsInteger();
  l->Porcentaje = q.Fields(2).AsCurrency();
  l->PxP = q.Fields(3).AsString().trimmed();
  l->UltimoCosto = q.Fields(4).AsCurrency();
  l->ControlInventario = q.Fields(5).AsString().trimmed() == QLatin1String("S");
  l->Unidad = unidad > 0 ? unidad : l->UnidadBase;
  l->IsEquivalencia = l->Unidad != l->UnidadBase;
  l->CantidadEqui = Currency(1);
  // For Cajas bought by the box, the unit differs from the base and CantidadEqui becomes 12. In
  // the base unit, or with no equivalence row, it stays 1.
  if (l->IsEquivalencia) {
    const QVariant f = db::TSql(conn, QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE articulo = :a AND "
                                                     "unidad_equi = :u"))
                           .p(QStringLiteral("a"), articulo)
                           .p(QStringLiteral("u"), l->Unidad)
                           .Escalar();
    if (f.isValid()) l->CantidadEqui = f.value<Currency>();
  }
  l->Cantidad = cantidad;
  // A negative quantity makes the line a return; zero still counts as normal.
  l->Estatus = cantidad < Currency() ? ComprasTypes::teDevolucion : ComprasTypes::teNormal;
  l->Costo = costo;
  l->Descuento = descuento;
  l->cveAlmacenToSave = almacen;
  // Units and taxes are loaded before the calculations, which receive only the line and no
  // connection.
  ComprasAreas::CargaUnidades(conn, *l);
  ComprasAreas::CargaImpuestos(conn, *l);
  ComprasTypes::CalculaImpuestos(*l);
  ComprasTypes::RecalculaRenglon(*l);
  return l;
}

CompraGuardado::TParametros ParametrosCompra(ComprasTypes::TCompra& compra, int almacen, const QString& comprobante) {
  CompraGuardado::TParametros p;
  p.iUsuario = 1;
  p.iCaja = 1;
  p.cveAlmacenTrabajo = almacen;
  p.sComprobante = comprobante;
  p.sDocumento = compra.NombreDocumento;
  // Built in memory: no open rows to check unless the test stores them.
  p.bCompraAbierta = false;
  // The totals are a snapshot: a line added or changed after this call is not reflected in p.
  const ComprasTypes::TTotalesCompra t = ComprasTypes::CalculaTotales(compra);
  p.rTotal = t.Total;
  p.rIva = t.Iva;
  p.rIeps = t.Ieps;
  p.rDescuento = t.Descuento;
  return p;
}

// Each call appends another payment, so calls can be combined for a mixed payment; the amounts are
// not compared with the purchase's total.
void PagoContado(PagoTypes::TPagosManager& pagos, Currency importe) {
  PagoTypes::TPagoItem* p = pagos.Add();
  p->SetClave(1);
  p->SetModo(PagoTypes::kModoContado);
  p->SetImporte(importe);
}

void PagoTarjeta(PagoTypes::TPagosManager& pagos, Currency importe) {
  PagoTypes::TPagoItem* p = pagos.Add();
  p->SetClave(2);
  p->SetModo(PagoTypes::kModoTarjeta);
  p->SetImporte(importe);
}

// total goes in both as the amount and as the amount with interest, so the caller passes it with
// interest already included; interes is stored without being applied. Nothing checks that n times
// parcialidad equals total: 3 instalments of 100 go with a total of 300.
void PagoCredito(PagoTypes::TPagosManager& pagos, int n, Currency parcialidad, Currency total, int plazo,
                 const QDate& primerPago, Currency interes) {
  PagoTypes::TPagoItem* p = pagos.Add();
  p->SetClave(3);
  p->SetModo(PagoTypes::kModoCredito);
  p->SetImporte(total);
  p->SetPagos(n);
  p->SetMontoParcialidades(parcialidad);
  p->SetMontoConIntereses(total);
  p->SetPlazo(plazo);
  p->SetTipoPlazo(360);
  p->SetTipoInteres(QStringLiteral("S"));
  p->SetInteres(interes);
  // The date is stored as text, day first: 5 March 2026 becomes 05/03/2026. An invalid QDate gives
  // an empty string.
  p->SetFechaPrimerPago(primerPago.toString(QStringLiteral("dd/MM/yyyy")));
}

Currency StockDe(db::TZConnection& conn, int almacen, int articulo) {
  return Existencias::Existencia(conn, almacen, articulo);
}

} // namespace testenv
