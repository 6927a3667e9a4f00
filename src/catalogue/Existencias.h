#pragma once
// The stock of an article in a warehouse (almacen_existencia), as every document that moves
// stock changes it: sales and returns, cancellations, purchases, physical counts, shrinkage.
//
//   Existencias::Suma(conn, cveAlmacen, articulo, -cantidad);  // a sale takes stock out
//   Existencias::Fija(conn, cveAlmacen, articulo, contado);     // a count sets it
//
// There is one row per (warehouse, article), kept unique by the database. A movement on an
// article that has no row in the warehouse yet creates the row (with the article's location and
// stock-control flag) instead of moving nothing. Two registers that create the same row at once
// end with one row holding both movements: the insert that loses waits for the other one,
// meets the unique key and updates the row the other one made.
//
// Every statement runs on the connection given, so a movement joins the caller's transaction.
#include "platform/db/ZConnection.h"
#include "platform/db/ZDbError.h"
#include "platform/money/Currency.h"

#include <optional>

namespace Existencias {

// The stock cannot be moved: the article or the warehouse does not exist.
class EExistenciaError : public db::EZDatabaseError {
public:
  explicit EExistenciaError(const QString& message) : db::EZDatabaseError(message) {}
};

// Adds Cantidad (negative to take out) to the stock of the article in the warehouse. The
// stock after the movement, as the update itself returns it under its row lock.
money::Currency Suma(db::TZConnection& conn, int cveAlmacen, int cveArticulo, money::Currency Cantidad);

// Suma that also gives the stock before the movement, both as the update returns them under
// its row lock. A row missing in the warehouse is created holding Cantidad, with no "before".
struct TMovimiento {
  std::optional<money::Currency> Antes;
  money::Currency Despues;
};
TMovimiento SumaConAntes(db::TZConnection& conn, int cveAlmacen, int cveArticulo, money::Currency Cantidad);

// Sets the stock of the article in the warehouse to Existencia.
void Fija(db::TZConnection& conn, int cveAlmacen, int cveArticulo, money::Currency Existencia);

// Locks the stock row of the article in the warehouse for the caller's transaction (an update
// that changes nothing) and gives the stock under that lock: no other transaction can move it
// until the caller commits or rolls back. A row another transaction holds is waited for (the
// connection's lock time-out); when that one commits, the engine reports an update conflict
// and the caller's transaction must start again. Nothing when the warehouse has no row.
std::optional<money::Currency> Bloquea(db::TZConnection& conn, int cveAlmacen, int cveArticulo);

// The stock of the article in the warehouse; 0 when it has no row there.
money::Currency Existencia(db::TZConnection& conn, int cveAlmacen, int cveArticulo);

} // namespace Existencias
