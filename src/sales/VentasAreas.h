#pragma once
// The open tickets as the database keeps them: table ventasareas, one row per ticket line,
// keyed by register (caja), user (usuario) and ticket number (ticket), written the moment a
// line is added or changed and read back when the sales screen opens. Ticket-level values
// (customer, seller, card, document letter, card payment) are repeated on every row.
//
// Every statement binds its values. The optional columns COMISIONTARJETA and ISPAGOTARJETA
// are looked up once per connection and remembered.
#include "sales/VentasTypes.h"

#include <QList>

namespace db {
class TZConnection;
}

namespace VentasAreas {

using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

class TVentasAreas {
public:
  explicit TVentasAreas(db::TZConnection& Conexion);

  int Caja = 0;
  int Usuario = 0;

  // The line as a new row.
  void GuardaRenglon(const TVenta& Venta, const TArticuloItem& Renglon);
  // The line's changeable columns, by its orden.
  void ActualizaRenglon(const TVenta& Venta, const TArticuloItem& Renglon);
  // Drops the row of orden and moves the later rows one place up.
  void EliminaRenglon(const TVenta& Venta, int Orden);
  // Every row of the ticket.
  void EliminaVentaGuardada(const TVenta& Venta);
  // Open returns (comprobante D) of this register and user.
  void EliminaDevolucionesPendientes();
  // The stored ticket numbers of this register and user.
  QList<int> TicketsGuardados();

private:
  db::TZConnection& FConexion;
};

} // namespace VentasAreas
