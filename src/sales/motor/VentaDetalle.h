#pragma once
// The lines of a saved sale and the stock they move, as steps of the sale save:
//
//   db::TTransaccion tr(conn);
//   ... header (Venta.Venta set), document, payments ...
//   VentaDetalle::GuardaDetalleVenta(conn, venta, cveAlmacenTrabajo);
//   ... order status, balance ...
//   VentaDetalle::GuardaImpuestos(conn, venta);
//   tr.Commit();
//
// The tax amounts stored with a line (ventasdet.iva and ieps) and its VentasDetImpuestos rows
// are the amounts of its tax list, after the line discount (VentasTypes::TVenta::SubTotal sets
// them, as it does the header's): the ticket's totals must be computed before the save.
//
// Every statement runs on the connection given, so the steps join the caller's transaction;
// a database error reaches the caller.
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>
#include <stdexcept>

namespace VentasTypes {
class TVenta;
class TArticuloItem;
}

namespace VentaDetalle {

// The ventasdet row of every line (and of every component of a kit whose stock moved), the
// apartadosdet rows of a layaway, the returned lines of a return, and the stock of the
// warehouse cveAlmacen: a sale takes it out, a return puts it back, a quotation and the sale
// that delivers an order (ClavePedido set, any type but PEDIDO) leave it. A stock row missing
// in the warehouse is created. Venta.Venta holds the key of the stored sale. A caller that
// moved the stock itself (MovimientosExistencia) passes MueveExistencia false: only the rows
// are written.
void GuardaDetalleVenta(db::TZConnection& conn, const VentasTypes::TVenta& Venta, int cveAlmacen,
                        bool MueveExistencia = true);

// The components a kit line moves, each in its base units: the kit's make-up today times the
// line's quantity; for a line of a return that names its sold line, the component rows stored
// with that sale, in the share of the sold kits the line gives back (the make-up it was sold
// with, whatever the kit holds today).
struct TComponente {
  int Articulo = 0;
  money::Currency Cantidad;
  QString ControlInventario;   // articulos.cantidad_cnt
};
std::vector<TComponente> ComponentesLinea(db::TZConnection& conn, const VentasTypes::TVenta& Venta,
                                          const VentasTypes::TArticuloItem& Linea);

// What each line of Venta moves, as stored now, in ticket order: the base units in one unit of
// it (1 for a line in its base unit; for a return line that names its sold line, what that
// line took) and, for a kit line, its components (ComponentesLinea; empty for any other line).
// A sale line in a unit its article no longer has is refused (EUnidadEliminada). A save reads
// them once and hands them to every step below, so its stock movement, its rows and its stock
// history take the same figures even when another workstation changes the unit or the kit
// meanwhile.
struct TLineasLeidas {
  std::vector<money::Currency> Factores;
  std::vector<std::vector<TComponente>> Componentes;
};
TLineasLeidas LeeLineas(db::TZConnection& conn, const VentasTypes::TVenta& Venta);

// As above, with what LeeLineas read for Venta.
void GuardaDetalleVenta(db::TZConnection& conn, const VentasTypes::TVenta& Venta, int cveAlmacen,
                        bool MueveExistencia, const TLineasLeidas& Leidas);


// The stock the lines of Venta move, per article, in its base units (a kit by its components,
// a service not at all): negative for a sale, positive for a return; nothing for a sale that
// moves no stock. GuardaDetalleVenta moves the same amounts.
// Leidas: what LeeLineas read for Venta.
std::map<int, money::Currency> MovimientosExistencia(db::TZConnection& conn, const VentasTypes::TVenta& Venta,
                                                     const TLineasLeidas& Leidas);


// The base units per unit that the sold line a return line names took (ventasdet.cantidadequi
// of that line of sale Venta.VentaRef): the box the customer brings back holds what it held
// when it was sold, whatever the catalogue says the unit holds now. None for a line of another
// document, a return line that names no sold line, or a sold row without a stored factor.
std::optional<money::Currency> FactorVendido(db::TZConnection& conn, const VentasTypes::TVenta& Venta,
                                             const VentasTypes::TArticuloItem& Linea);

// One VentasDetImpuestos row per tax of every line; a return line of quantity 0 (which stores
// no line) and a line without taxes write none.
void GuardaImpuestos(db::TZConnection& conn, const VentasTypes::TVenta& Venta);

// An order saved again: its stored lines give back to the warehouse exactly the stock their
// save took (each line in base units, each kit component row, nothing for kits and articles
// without stock), then its lines and their tax rows are deleted.
void RegresaExistenciaPedido(db::TZConnection& conn, const QString& ClavePedido, int cveAlmacen);

// The price without taxes a stored line keeps (ventasdet.PrecioBase): the line's base price cut
// to four decimals by the thread's rounding mode, or by Modo.
money::Currency PrecioBaseGuardado(const VentasTypes::TArticuloItem& Linea);
money::Currency PrecioBaseGuardado(const VentasTypes::TArticuloItem& Linea, money::RoundingMode Modo);

// The rate of a tax (percent) as the fraction VentasDetImpuestos.TasaoCuota stores: 16 % is
// "0.160000". The rate is held in ten-thousandths of a percent, millionths of the fraction.
QString TasaoCuota(money::Currency Tasa);
// The taxes a stored line was sold with, as its VentasDetImpuestos rows hold them (key, factor
// and rate; the line of sale Venta at position Orden), into Linea's tax list, which they
// replace: a return gives back the taxes that were charged, whatever the article's are today.
// A line stored without tax rows had none. A rate that is no number is refused
// (std::runtime_error with the cashier's message).
void CargaImpuestosVendidos(db::TZConnection& conn, VentasTypes::TArticuloItem& Linea, int Venta, int Orden);

// A return line takes back more than the customer still holds of the sale line it refers to,
// or that sale is no longer active (another register returned the goods or cancelled the sale
// after the return was loaded): nothing of the return is stored. what() is the cashier's message.
class EDevolucionSinVenta : public std::runtime_error {
public:
  EDevolucionSinVenta()
      : std::runtime_error(QStringLiteral("La venta ya no tiene esa cantidad por devolver: se devolvió o se canceló en "
                                          "otra caja. La devolución no se guardó; cárguela de nuevo.")
                               .toStdString()) {}
};

// A sale line is in a unit the article no longer has (another workstation deleted or changed
// that equivalence after the line was entered): its base units are unknown, so nothing of the
// sale is stored. what() is the cashier's message, naming the unit and the article.
class EUnidadEliminada : public std::runtime_error {
public:
  EUnidadEliminada(const QString& Unidad, const QString& Articulo)
      : std::runtime_error(QStringLiteral("La unidad %1 ya no es una unidad de %2: se eliminó en otra estación. La "
                                          "venta no se guardó; cambie la unidad del renglón o elimínelo.")
                               .arg(Unidad, Articulo)
                               .toStdString()) {}
};

// A line's article is no longer stored (deleted after the line was entered, as the data reset
// does): nothing of the sale is stored. what() is the cashier's message, naming the article.
class EArticuloEliminado : public std::runtime_error {
public:
  explicit EArticuloEliminado(const QString& Articulo)
      : std::runtime_error(QStringLiteral("El artículo %1 ya no existe: se eliminó en otra estación. La venta no se "
                                          "guardó; elimine el renglón.")
                               .arg(Articulo)
                               .toStdString()) {}
};

// The first step of a save: every line's article as stored now. A line of a sale takes the
// article's type (another workstation may have made a kit a plain article, or the reverse,
// since the line was entered: the lines and the stock are then saved as the article is now);
// a return's line keeps the type it was sold with. A line whose article is no longer stored
// throws EArticuloEliminado.
void ReleeArticulos(db::TZConnection& conn, VentasTypes::TVenta& Venta);

// The type a stored sale line was sold as, as an SQL expression over the line's ventasdet row
// (alias V) and its article (alias A, left joined): a line followed by component rows was sold
// as a kit (1), whatever its article is now; any other line, its article's type now (3 when
// the article is gone). What a return, a cancellation or an order saved again gives back
// follows it.
QString SqlTipoVendido(const QString& V, const QString& A);

// The stock quantity of a line: Cantidad × the base units of its unit (Factor); a sale line
// that would move nothing moves 1, a return line moves what it says.
money::Currency CantidadExistencia(money::Currency Factor, money::Currency Cantidad, bool Devolucion);

// Whether the stored sale Venta rounded its bulk lines to halves, for the figures that show
// or print its lines: VentasTypes::RedondeoGuardado over its lines (juego 0) with their
// articles' types now and what ventas.total − ventas.redondeo says they came to; when that
// cannot tell (or the sale is not on file), config.ini's [Config] Redondeo now.
bool RedondeoDeVenta(db::TZConnection& conn, int Venta);

} // namespace VentaDetalle
