#pragma once
// The open tickets as the database keeps them: table ventasareas, one row per ticket line,
// keyed by register (caja), user (usuario) and ticket number (ticket), written the moment a
// line is added or changed and read back when the sales screen opens. Ticket-level values
// (customer, seller, card, document letter, card payment) are repeated on every row.
//
// A line's descusuario is the discount the line has of its own (DescuentoManual: the cashier's,
// or the sold line's in a return), never a promotion's: the promotions are worked out again
// when the ticket is reopened, and a line out of its promotion takes back its own discount.
//
// The ticket's "Eliminar descuentos" mark (TVenta::SinDescuento) is column SINDESCUENTO of
// every row: written on all the rows when the command sets it and by each new line, gone with
// the rows, read back from the first row when the ticket is reopened.
//
// The ticket's price level (TVenta::TipoPrecio) is column TIPOPRECIO of every row: written by
// each new line and line change, with the customer, and on all the rows when the ticket's level
// changes; read back from the first row when the ticket is reopened (none stored: the
// customer's level).
//
// Every statement binds its values. The optional columns COMISIONTARJETA and ISPAGOTARJETA,
// and SINDESCUENTO, are looked up once per instance and remembered; where they are missing
// they are neither written nor read.
#include "sales/AreasAbiertas.h"
#include "sales/motor/VentasTypes.h"

#include <QList>
#include <memory>
#include <optional>

namespace db {
class TZConnection;
class TZQuery;
}

namespace VentasAreas {

using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

// Caja, Usuario, TicketsGuardados (ascending) and the row statements every store of open
// documents shares come from TAreasAbiertas.
class TVentasAreas : public AreasAbiertas::TAreasAbiertas {
public:
  explicit TVentasAreas(db::TZConnection& Conexion);
  ~TVentasAreas();

  // The line as a new row (orden = the line's Orden).
  void GuardaRenglon(const TVenta& Venta, const TArticuloItem& Renglon);
  // The line's changeable columns, by its Orden; also what describes the line (code,
  // description, tax rates, type, automatic discount, category, department), which a line
  // read again from its edited article changes.
  void ActualizaRenglon(const TVenta& Venta, const TArticuloItem& Renglon);
  // Drops the row of Orden and moves the later rows one place up, in one transaction.
  void EliminaRenglon(const TVenta& Venta, int Orden);
  // Every row of the ticket.
  void EliminaVentaGuardada(const TVenta& Venta);
  // Open returns (comprobante D) of this register and user.
  void EliminaDevolucionesPendientes();

  // Ticket-level columns, written on every row of the ticket.
  void ActualizaCliente(const TVenta& Venta);               // cliente (null below 1), TipoPrecio
  void ActualizaTarjeta(const TVenta& Venta);               // cvecard
  void ActualizaTarjetaCliente(const TVenta& Venta);        // cvecard, cliente and TipoPrecio
  void ActualizaComprobante(const TVenta& Venta);           // comprobante = TipoComprobante
  void ActualizaVendedor(const TVenta& Venta);              // vendedor (null below 1)
  void ActualizaDiasApartado(const TVenta& Venta);          // DaysToApartado
  void GuardaPagoTarjeta(const TVenta& Venta, int Valor);   // IsPagoTarjeta 1/0
  // SinDescuento 1/0 on every row, and every line's row as the line stands, in one transaction.
  void GuardaSinDescuento(const TVenta& Venta);
  // TipoPrecio on every row.
  void GuardaNivel(const TVenta& Venta);

  // Whether this database has the card-commission columns.
  bool TieneComisionTarjeta();
  // Whether this database has the column of the "no discounts" mark.
  bool TieneSinDescuento();
  // Whether this database has the column of the ticket's price level.
  bool TieneTipoPrecio();

private:
  // Asignaciones (may be empty) and, where the database has the column, the ticket's level on
  // every row of the ticket, in one statement.
  void ActualizaConNivel(const TVenta& Venta, const QString& Asignaciones,
                         const std::function<void(db::TSql&)>& Valores);
  // Whether VENTASAREAS has Columna, looked up the first time and remembered in Cache.
  bool TieneColumna(std::optional<bool>& Cache, const QString& Columna);

  std::optional<bool> FComisionTarjeta;
  std::optional<bool> FSinDescuento;
  std::optional<bool> FTipoPrecio;
  // The insert of a new line (every scan), built once and run again with its values.
  std::unique_ptr<db::TZQuery> FInsercion;
};

} // namespace VentasAreas
