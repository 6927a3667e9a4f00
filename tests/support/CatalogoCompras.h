#pragma once
// Purchases in memory for the tests of the purchase save engine: a small catalogue of its own
// on a connection (a second warehouse, a supplier, articles of every type, a box of 12 pieces,
// a kit) and lines filled as the purchase screen fills them, then the save's parameters with
// the totals the screen shows.
//
//   testenv::CatalogoCompras cat(conn);
//   ComprasTypes::TCompra compra;
//   testenv::PreparaCompra(compra, cat.Proveedor, "F-001");
//   testenv::RenglonCompra(conn, compra, cat.Normal, c("3"), c("10"));
//   auto p = testenv::ParametrosCompra(compra, cat.Tienda, "MERCANCIA");
//   CompraGuardado::GuardaCompra(conn, compra, pagos, p);
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/purchases/ComprasTypes.h"

#include <QDate>
#include <QString>

namespace PagoTypes {
class TPagosManager;
}

namespace testenv {

struct CatalogoCompras {
  explicit CatalogoCompras(db::TZConnection& conn);
  int Tienda = 0;        // warehouse TIENDA
  int Bodega = 0;        // a second warehouse
  int Pieza = 0;         // unit keys
  int Caja = 0;
  int Proveedor = 0;
  int Iva16 = 0;         // tax IVA 16 % (SAT key 002)
  // Articles by the piece (price 15 per piece), last and average cost 8, no stock rows:
  int Normal = 0;        // type 3, with IVA 16
  int Cajas = 0;         // type 3, also bought by the box of 12 (box price 170)
  int Kit = 0;           // type 1, two of Normal and one of Cajas
  int SinExistencia = 0; // type 2
  int Granel = 0;        // type 0

  // A new article of that type (unit PIEZA, price 15, ult_costo and costoprom ultCosto); its key.
  int Articulo(const QString& descripcion, int tipo, money::Currency ultCosto = money::Currency(8));
  // The article's box of factor pieces (price 170), with use_porc and porcentaje as given.
  void CajaDe(int articulo, money::Currency factor, const QString& usePorc = QStringLiteral("0"),
              money::Currency porcentaje = money::Currency());

private:
  db::TZConnection& FConn;
};

// Supplier and document number of a new purchase.
void PreparaCompra(ComprasTypes::TCompra& compra, int proveedor, const QString& documento);

// Appends a line of the article: cantidad units of unidad (0: its base unit) at costo each,
// received in almacen (0: none, the work warehouse takes it), discount descuento; the
// article's data, units, taxes and rates as the line entry reads them; its values computed.
ComprasTypes::TArticuloItem* RenglonCompra(db::TZConnection& conn, ComprasTypes::TCompra& compra, int articulo,
                                           money::Currency cantidad, money::Currency costo, int unidad = 0,
                                           int almacen = 0, money::Currency descuento = money::Currency());

// User 1, register 1, the work warehouse, the type and the totals of ComprasTypes::CalculaTotales;
// bCompraAbierta false (a test that stores the purchase's open rows sets it).
CompraGuardado::TParametros ParametrosCompra(ComprasTypes::TCompra& compra, int almacen,
                                             const QString& comprobante = QStringLiteral("MERCANCIA"));

// A cash payment (tipopago 1, CONTADO) of importe.
void PagoContado(PagoTypes::TPagosManager& pagos, money::Currency importe);
// A card payment (tipopago 2, TARJETA) of importe.
void PagoTarjeta(PagoTypes::TPagosManager& pagos, money::Currency importe);
// A credit (tipopago 3, CREDITO) of n instalments of parcialidad adding up to total, plazo
// days apart from primerPago, at interes percent.
void PagoCredito(PagoTypes::TPagosManager& pagos, int n, money::Currency parcialidad, money::Currency total,
                 int plazo, const QDate& primerPago, money::Currency interes = money::Currency());

// The stock of the article in the warehouse (0 without a row).
money::Currency StockDe(db::TZConnection& conn, int almacen, int articulo);

} // namespace testenv
