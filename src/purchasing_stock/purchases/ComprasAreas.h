#pragma once
// The open purchases as the database keeps them: table ComprasBackupDet, one row per line of
// an open purchase, keyed by register (caja), user (usuario), purchase key (ticket) and line
// position (orden = the line's Index), written the moment a line is added or changed and read
// back when the purchase screen opens, so that open purchases survive a restart. The header
// values (supplier, dates, document type and number, the stored purchase a modification
// replaces) are repeated on every row.
//
// Every statement binds its values. A row keeps every column the restore reads, so a purchase
// read back equals the one that was on screen.
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "sales/AreasAbiertas.h"

#include <optional>
#include <stdexcept>

namespace db {
class TZConnection;
}

namespace ComprasAreas {

using ComprasTypes::TArticuloItem;
using ComprasTypes::TCompra;

// What tells a line's row from the purchase's other rows, as the row was last written: the
// article, unit, quantity, cost, discount and receiving warehouse of the line (a row's
// warehouse 0 stands for the screen's, which its line took when it was read).
struct THuella {
  int Clave = 0, Unidad = 0, Almacen = 0;
  money::Currency Cantidad, Costo, Descuento;
  explicit THuella(const TArticuloItem& Renglon);
};

// The row at a line's position is not that line any more, or is gone: another workstation of
// the register and user removed, moved or changed it. Nothing was written.
class ERenglonCambiado : public std::runtime_error {
public:
  ERenglonCambiado();
};

class TComprasAreas : public AreasAbiertas::TAreasAbiertas {
public:
  explicit TComprasAreas(db::TZConnection& Conexion);

  // Caja, Usuario and TicketsGuardados() (ascending) come from TAreasAbiertas.

  // The line as a new row: the purchase's header values, orden := the line's position in
  // Compra (its Index when it is not in Compra). The purchase's rows must be exactly those of
  // the lines before it (orden 0 to the position - 1); otherwise ERenglonCambiado, no row.
  void GuardaRenglon(const TCompra& Compra, const TArticuloItem& Renglon);
  // Rewrites every line column of the row whose orden is the line's Index (price, cost, unit
  // cost, amount, quantity, discount, units, equivalence flag, status, taxes, margin,
  // warehouse) while that row still holds Antes, the line as it was before the change.
  // ERenglonCambiado, with nothing written, when it does not or when there is no such row.
  void ActualizaRenglon(const TCompra& Compra, const TArticuloItem& Renglon, const THuella& Antes);
  // Deletes the line's row (at its position in Compra, holding the line's stored values) and
  // renumbers the later rows, in one transaction. False, with nothing changed, when the row at
  // that position is not the line: another workstation of this register and user removed,
  // moved or changed it.
  bool EliminaRenglon(const TCompra& Compra, const TArticuloItem& Renglon);
  // Deletes every row of the purchase (the lines in memory are the caller's).
  void EliminaCompraGuardada(const TCompra& Compra);
  // Deletes the purchase's rows from position Orden on (the later lines in memory are the
  // caller's): the rows before keep their positions.
  void EliminaRenglonesDesde(const TCompra& Compra, int Orden);
  // The header of every row of the purchase: supplier key and name, document, document and
  // capture dates, type letter, and whether it replaces a stored purchase (IsModify, and
  // Clave in cveCompra; null for a new purchase).
  void ActualizaEncabezado(const TCompra& Compra);

  // The selling price of every row of this register and user of the article in that unit,
  // but the rows of the purchase ExceptoTicket (which the caller rewrites line by line).
  void ActualizaPrecio(int Articulo, int Unidad, const money::Currency& Precio, int ExceptoTicket);

  // Reads the purchase's rows, ordered by orden, into Compra. No row: false, Compra unchanged.
  // Otherwise Compra's lines are freed; NombreDocumento, NombreProveedor, CveProveedor, Fecha,
  // FechaCaptura and TipoDocumento (the stored letter) come from the first row; so do IsModify
  // and Clave (a row with ISMODIFY 1 and the stored purchase's key in cveCompra), and then
  // FechaCaptura and Hora are that stored purchase's capture date and time. Each row with
  // an article gives a line (Index := its position) with its stored values, its margin, its
  // units with a price (EqManager), its taxes from the catalogue and their rates (IVA, IEPS).
  // A line without a warehouse takes cveAlmacen and that warehouse's name. Rows without an
  // article are dropped from the table, and rows whose orden skips places are renumbered
  // from 0, so that orden stays equal to the lines' positions.
  // The last line becomes FocusedItem; Loaded := true.
  bool LeeCompra(int Ticket, TCompra& Compra, int cveAlmacen);

  // The key and caption number of a new purchase tab: ComprasTypes::ObtieneTicket over this
  // register's and user's stored tickets, and ComprasTypes::SiguienteNumeroCompra.
  int ObtieneTicket(const ComprasTypes::TComprasManager& Manager);

private:
  // The rows of the purchase take orden 0, 1, 2, ... in their present order.
  void RenumeraFilas(int Ticket);
};

// --- Catalogue look-ups a purchase line needs (line entry and restore share them) --------

// The article's units that have a price: distinct precios rows of the article joined with
// Unidades, by unit key; each gives its trimmed name, its key and the article key as text.
// The line's EqManager is cleared first.
void CargaUnidades(db::TZConnection& Conexion, TArticuloItem& Renglon);
// The article's taxes (ArticulosImpuestos with Impuestos, by name) into the line's
// ImpuestosManager, cleared first: Clave, Nombre, Impuesto (rate), TipoFactor, ClaveSat.
void CargaImpuestos(db::TZConnection& Conexion, TArticuloItem& Renglon);
// The supplier's registered cost of the article (articulo_proveedores.costo, the cost of one
// base unit), or none when the supplier has no row for the article.
std::optional<money::Currency> CostoProveedor(db::TZConnection& Conexion, int Articulo, int Proveedor);
// almacenes.nombre of the key, trimmed; empty when there is none.
QString NombreAlmacen(db::TZConnection& Conexion, int cveAlmacen);

} // namespace ComprasAreas
