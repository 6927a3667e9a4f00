/*
 * Keeps the lines of the open tickets as rows of the ventasareas table. A line enters through an
 * insert and is later rewritten under its order number, ticket, register and user. Ticket-wide
 * values such as the customer, the card, the seller and the price level are repeated on the rows,
 * so a change to one of them is a column update for the whole ticket. Some columns may be absent
 * from the database: the catalogue is asked once for each and the answer kept, and the statements
 * are built with or without them. The prepared insert is kept too, and relies on those answers
 * staying the same for the object's life.
 */
#include "sales/screen/VentasAreas.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZConnection.h"

#include <QStringList>
#include <QVariant>

namespace VentasAreas {

namespace {

// Codes below 1 mean "none" and are stored as NULL: 0 and -1 give NULL, 7 gives 7. Used for the
// customer, seller, category and department.
QVariant NuloSiMenor(int valor) { return valor >= 1 ? QVariant(valor) : QVariant(); }
// Flag columns written through this hold the letters S or N. IsEquivalencia, IsPagoTarjeta and
// SinDescuento hold 1 or 0 instead, so the two forms must not be mixed.
QString SN(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }

} // namespace

TVentasAreas::TVentasAreas(db::TZConnection& Conexion)
    : AreasAbiertas::TAreasAbiertas(Conexion, QStringLiteral("ventasareas")) {}

TVentasAreas::~TVentasAreas() = default;

// Looks the column up in Firebird's system table RDB$RELATION_FIELDS. Names created without quotes
// are stored there in capitals, so Columna must be passed in capitals or it will not be found.
bool TVentasAreas::TieneColumna(std::optional<bool>& Cache, const QString& Columna)
{
  // An empty Cache means "not asked yet", which differs from a stored false: an absent column is
  // also remembered and not asked for again. A column added to the table while this object lives
  // goes unnoticed until another object is made.
  if (!Cache) {
    const QVariant v = db::TSql(FConexion, QStringLiteral("SELECT RDB$FIELD_NAME AS field_name FROM RDB$RELATION_FIELDS "
                                                          "WHERE RDB$RELATION_NAME = 'VENTASAREAS' "
                                                          "AND RDB$FIELD_NAME = :columna"))
                           .p(QStringLiteral("columna"), Columna)
                           .Escalar();
    // Only the presence of a value counts: the query selects the column's own name, so a valid
    // result means that the column exists.
    Cache = v.isValid();
  }
  return *Cache;
}

// This one answer stands for two columns, ComisionTarjeta and IsPagoTarjeta. GuardaRenglon and
// GuardaPagoTarjeta write IsPagoTarjeta on the strength of it, so a database must have both or
// neither.
bool TVentasAreas::TieneComisionTarjeta() { return TieneColumna(FComisionTarjeta, QStringLiteral("COMISIONTARJETA")); }

bool TVentasAreas::TieneSinDescuento() { return TieneColumna(FSinDescuento, QStringLiteral("SINDESCUENTO")); }

bool TVentasAreas::TieneTipoPrecio() { return TieneColumna(FTipoPrecio, QStringLiteral("TIPOPRECIO")); }

// Inserts the line as a new row, together with the ticket's own values (customer, seller, card,
// document type, layaway days), so that the row alone is enough to rebuild its part of the ticket.
// The statement text is made on the first call and reused; later calls only set the parameters
// again.
void TVentasAreas::GuardaRenglon(const TVenta& Venta, const TArticuloItem& Renglon)
{
  const bool comision = TieneComisionTarjeta();
  const bool sinDescuento = TieneSinDescuento();
  const bool nivel = TieneTipoPrecio();
  // The column list and the value list grow in step: each optional column added to sql needs its
  // parameter added to valores at the same place. With only the level column present, the lists
  // end in "DaysToApartado, TipoPrecio" and ":dias, :tipoprecio".
  if (!FInsercion) {
    QString sql = QStringLiteral(
        "INSERT INTO VentasAreas (orden, articulo, codigo, descrip, cantidad, precio, PrecioOriginal, iva, ieps, tipo, "
        "descauto, descotorg, descfechas, descusuario, cliente, comprobante, categoria, departamento, comentario, "
        "fecha, vendedor, cantidad_cnt, unidad, ticket, caja, usuario, unidadbase, nombreunidadbase, IsEquivalencia, "
        "cvecard, DaysToApartado");
    QString valores = QStringLiteral(
        ") VALUES (:orden, :articulo, :codigo, :descrip, :cantidad, :precio, :original, :iva, :ieps, :tipo, :descauto, "
        ":descotorg, :descfechas, :descusuario, :cliente, :comprobante, :categoria, :departamento, :comentario, :fecha, "
        ":vendedor, :cnt, :unidad, :ticket, :caja, :usuario, :unidadbase, :nombreunidadbase, :equivalencia, :cvecard, "
        ":dias");
    if (comision) {
      sql += QStringLiteral(", ComisionTarjeta, IsPagoTarjeta");
      valores += QStringLiteral(", :comision, :pagotarjeta");
    }
    if (sinDescuento) {
      sql += QStringLiteral(", SinDescuento");
      valores += QStringLiteral(", :sindescuento");
    }
    if (nivel) {
      sql += QStringLiteral(", TipoPrecio");
      valores += QStringLiteral(", :tipoprecio");
    }
    FInsercion = std::make_unique<db::TZQuery>(&FConexion);
    FInsercion->SQL.setText(sql + valores + QStringLiteral(")"));
  }
  // The query is shared by successive lines, so all of its parameters are set on each call; one
  // left out could carry over the value of the line before.
  db::TZQuery& ins = *FInsercion;
  auto p = [&ins](const QString& nombre, const QVariant& valor) { ins.ParamByName(nombre).setValue(valor); };
  auto c = [&ins](const QString& nombre, money::Currency valor) { ins.ParamByName(nombre).setAsCurrency(valor); };
  p(QStringLiteral("orden"), Renglon.Orden);
  p(QStringLiteral("articulo"), Renglon.Clave);
  p(QStringLiteral("codigo"), Renglon.Codigo);
  p(QStringLiteral("descrip"), Renglon.Articulo);
  c(QStringLiteral("cantidad"), Renglon.Cantidad);
  c(QStringLiteral("precio"), Renglon.Precio);
  c(QStringLiteral("original"), Renglon.PrecioOriginal);
  c(QStringLiteral("iva"), Renglon.IVA);
  c(QStringLiteral("ieps"), Renglon.IEPS);
  p(QStringLiteral("tipo"), Renglon.Tipo);
  p(QStringLiteral("descauto"), SN(Renglon.DescuentoAutomatico));
  c(QStringLiteral("descotorg"), Renglon.Descuento);
  c(QStringLiteral("descfechas"), Renglon.DescuentoFechas);
  c(QStringLiteral("descusuario"), Renglon.DescuentoManual);
  p(QStringLiteral("cliente"), NuloSiMenor(Venta.Cliente));
  // Only the first letter of the document type is stored: FACTURA becomes F and TICKET becomes T.
  // EliminaDevolucionesPendientes selects its rows by this letter, so types must remain
  // distinguishable by their initial.
  p(QStringLiteral("comprobante"), Venta.TipoComprobante.left(1));
  p(QStringLiteral("categoria"), NuloSiMenor(Renglon.Categoria));
  p(QStringLiteral("departamento"), NuloSiMenor(Renglon.Departamento));
  p(QStringLiteral("comentario"), Renglon.Comentario);
  // A line without a valid date takes today's. Only the date part is stored, the time of day is
  // dropped.
  p(QStringLiteral("fecha"), (Renglon.Fecha.isValid() ? Renglon.Fecha : QDateTime::currentDateTime()).date());
  p(QStringLiteral("vendedor"), NuloSiMenor(Venta.Vendedor));
  p(QStringLiteral("cnt"), SN(Renglon.ControlInventario));
  p(QStringLiteral("unidad"), Renglon.NombreUnidad);
  p(QStringLiteral("ticket"), Venta.Ticket);
  p(QStringLiteral("caja"), Caja);
  p(QStringLiteral("usuario"), Usuario);
  p(QStringLiteral("unidadbase"), Renglon.UnidadBase);
  p(QStringLiteral("nombreunidadbase"), Renglon.NombreUnidadBase);
  p(QStringLiteral("equivalencia"), Renglon.IsEquivalencia ? 1 : 0);
  p(QStringLiteral("cvecard"), Venta.CveIDCard);
  // The ticket's layaway days go with every row, also when they were set before this line.
  p(QStringLiteral("dias"), Venta.DaysToApartado);
  // The optional parameters exist only when their columns went into the statement text. The same
  // cached answers decide both, so a parameter is set here exactly when the text names it.
  if (comision) {
    c(QStringLiteral("comision"), Renglon.ComisionTarjeta);
    p(QStringLiteral("pagotarjeta"), Venta.IsPagoTarjeta ? 1 : 0);
  }
  // A line added to a ticket without discounts keeps the ticket's mark with the others.
  if (sinDescuento)
    p(QStringLiteral("sindescuento"), Venta.SinDescuento ? 1 : 0);
  // The level is written as it is, not through NuloSiMenor, so a level of 0 is stored as 0 and not
  // as NULL.
  if (nivel)
    p(QStringLiteral("tipoprecio"), Venta.TipoPrecio);
  ins.ExecSQL();
  ins.Close();
}

// Rewrites the stored row of a line already inserted, found by order number, ticket, register and
// user. Renglon.Orden must therefore match the stored order; when no row matches, the update
// changes nothing and inserts nothing. The document type, date, layaway days, card-payment mark
// and no-discount mark are not touched here: apart from the date, they have their own ticket-wide
// updates below.
void TVentasAreas::ActualizaRenglon(const TVenta& Venta, const TArticuloItem& Renglon)
{
  const bool comision = TieneComisionTarjeta();
  QString sql = QStringLiteral(
      "UPDATE ventasareas SET precio = :precio, PrecioOriginal = :original, cantidad = :cantidad, "
      "cantidad_cnt = :cnt, IsEquivalencia = :equivalencia, UnidadBase = :unidadbase, "
      "NombreUnidadBase = :nombreunidadbase, unidad = :unidad, cliente = :cliente, cvecard = :cvecard, "
      "vendedor = :vendedor, descotorg = :descotorg, descfechas = :descfechas, descusuario = :descusuario, "
      "comentario = :comentario, codigo = :codigo, descrip = :descrip, iva = :iva, ieps = :ieps, tipo = :tipo, "
      "descauto = :descauto, categoria = :categoria, departamento = :departamento");
  // Each optional column is added to the text here and its value is set after the common ones; the
  // two conditions must stay paired, as the statement is built anew on each call.
  if (comision)
    sql += QStringLiteral(", ComisionTarjeta = :comision");
  const bool nivel = TieneTipoPrecio();
  if (nivel)
    sql += QStringLiteral(", TipoPrecio = :tipoprecio");
  db::TSql upd(FConexion, sql + QStringLiteral(" WHERE orden = :orden AND ticket = :ticket AND caja = :caja "
                                                "AND usuario = :usuario"));
  upd.c(QStringLiteral("precio"), Renglon.PrecioComisionTarjeta)
      .c(QStringLiteral("original"), Renglon.PrecioOriginal)
      .c(QStringLiteral("cantidad"), Renglon.Cantidad)
      .p(QStringLiteral("cnt"), SN(Renglon.ControlInventario))
      .p(QStringLiteral("equivalencia"), Renglon.IsEquivalencia ? 1 : 0)
      .p(QStringLiteral("unidadbase"), Renglon.UnidadBase)
      .p(QStringLiteral("nombreunidadbase"), Renglon.NombreUnidadBase)
      .p(QStringLiteral("unidad"), Renglon.NombreUnidad)
      .p(QStringLiteral("cliente"), NuloSiMenor(Venta.Cliente))
      .p(QStringLiteral("cvecard"), Venta.CveIDCard)
      .p(QStringLiteral("vendedor"), NuloSiMenor(Venta.Vendedor))
      .c(QStringLiteral("descotorg"), Renglon.Descuento)
      .c(QStringLiteral("descfechas"), Renglon.DescuentoFechas)
      .c(QStringLiteral("descusuario"), Renglon.DescuentoManual)
      .p(QStringLiteral("comentario"), Renglon.Comentario)
      .p(QStringLiteral("codigo"), Renglon.Codigo)
      .p(QStringLiteral("descrip"), Renglon.Articulo)
      .c(QStringLiteral("iva"), Renglon.IVA)
      .c(QStringLiteral("ieps"), Renglon.IEPS)
      .p(QStringLiteral("tipo"), Renglon.Tipo)
      .p(QStringLiteral("descauto"), SN(Renglon.DescuentoAutomatico))
      .p(QStringLiteral("categoria"), NuloSiMenor(Renglon.Categoria))
      .p(QStringLiteral("departamento"), NuloSiMenor(Renglon.Departamento))
      .p(QStringLiteral("orden"), Renglon.Orden)
      .p(QStringLiteral("ticket"), Venta.Ticket)
      .p(QStringLiteral("caja"), Caja)
      .p(QStringLiteral("usuario"), Usuario);
  if (comision)
    upd.c(QStringLiteral("comision"), Renglon.ComisionTarjeta);
  if (nivel)
    upd.p(QStringLiteral("tipoprecio"), Venta.TipoPrecio);
  upd.Ejecuta();
}

void TVentasAreas::EliminaRenglon(const TVenta& Venta, int Orden)
{
  // The qualified name is needed: this class's own EliminaRenglon hides the base method, which
  // takes the ticket number instead of the ticket.
  AreasAbiertas::TAreasAbiertas::EliminaRenglon(Venta.Ticket, Orden);
}

void TVentasAreas::EliminaVentaGuardada(const TVenta& Venta)
{
  EliminaDocumento(Venta.Ticket);
}

// Deletes by register and user without naming a ticket, so the rows of type D go from all of that
// user's tickets on that register at once.
void TVentasAreas::EliminaDevolucionesPendientes()
{
  db::TSql(FConexion, QStringLiteral("DELETE FROM ventasareas WHERE COMPROBANTE = 'D' AND caja = :caja "
                                     "AND usuario = :usuario"))
      .p(QStringLiteral("caja"), Caja)
      .p(QStringLiteral("usuario"), Usuario)
      .Ejecuta();
}

// Adds the ticket's price level to a ticket-wide update when the table can store it. With "cliente
// = :cliente" the assignments become "cliente = :cliente, TipoPrecio = :tipoprecio"; without the
// level column they stay as given. Valores sets the parameters named in Asignaciones and may be
// empty when there are none.
void TVentasAreas::ActualizaConNivel(const TVenta& Venta, const QString& Asignaciones,
                                     const std::function<void(db::TSql&)>& Valores)
{
  const bool nivel = TieneTipoPrecio();
  // With no assignments and no level column the SET list would be empty, which is not valid SQL,
  // so nothing is run.
  if (Asignaciones.isEmpty() && !nivel)
    return;
  QStringList columnas;
  if (!Asignaciones.isEmpty())
    columnas << Asignaciones;
  if (nivel)
    columnas << QStringLiteral("TipoPrecio = :tipoprecio");
  ActualizaColumnas(Venta.Ticket, columnas.join(QStringLiteral(", ")), [&](db::TSql& s) {
    // GuardaNivel passes an empty function, and calling an empty std::function throws.
    if (Valores)
      Valores(s);
    if (nivel)
      s.p(QStringLiteral("tipoprecio"), Venta.TipoPrecio);
  });
}

void TVentasAreas::ActualizaCliente(const TVenta& Venta)
{
  // The customer brings (or takes back) the ticket's level: both go together.
  ActualizaConNivel(Venta, QStringLiteral("cliente = :cliente"),
                    [&](db::TSql& s) { s.p(QStringLiteral("cliente"), NuloSiMenor(Venta.Cliente)); });
}

void TVentasAreas::ActualizaTarjeta(const TVenta& Venta)
{
  ActualizaColumnas(Venta.Ticket, QStringLiteral("cvecard = :cvecard"),
                    [&](db::TSql& s) { s.p(QStringLiteral("cvecard"), Venta.CveIDCard); });
}

// Card and customer change in one statement, so the rows never hold the new card beside the old
// customer. The level goes along, as it does in ActualizaCliente.
void TVentasAreas::ActualizaTarjetaCliente(const TVenta& Venta)
{
  ActualizaConNivel(Venta, QStringLiteral("cvecard = :cvecard, cliente = :cliente"), [&](db::TSql& s) {
    s.p(QStringLiteral("cvecard"), Venta.CveIDCard).p(QStringLiteral("cliente"), NuloSiMenor(Venta.Cliente));
  });
}

void TVentasAreas::ActualizaComprobante(const TVenta& Venta)
{
  ActualizaColumnas(Venta.Ticket, QStringLiteral("comprobante = :comprobante"),
                    [&](db::TSql& s) { s.p(QStringLiteral("comprobante"), Venta.TipoComprobante.left(1)); });
}

void TVentasAreas::ActualizaVendedor(const TVenta& Venta)
{
  ActualizaColumnas(Venta.Ticket, QStringLiteral("vendedor = :vendedor"),
                    [&](db::TSql& s) { s.p(QStringLiteral("vendedor"), NuloSiMenor(Venta.Vendedor)); });
}

void TVentasAreas::ActualizaDiasApartado(const TVenta& Venta)
{
  ActualizaColumnas(Venta.Ticket, QStringLiteral("DaysToApartado = :dias"),
                    [&](db::TSql& s) { s.p(QStringLiteral("dias"), Venta.DaysToApartado); });
}

// The mark stored is Valor, not Venta.IsPagoTarjeta: any value other than 0 becomes 1. Lines
// inserted later take theirs from Venta.IsPagoTarjeta, so the two must agree for the ticket's rows
// to match.
void TVentasAreas::GuardaPagoTarjeta(const TVenta& Venta, int Valor)
{
  if (!TieneComisionTarjeta())
    return;
  ActualizaColumnas(Venta.Ticket, QStringLiteral("IsPagoTarjeta = :valor"),
                    [&](db::TSql& s) { s.p(QStringLiteral("valor"), Valor ? 1 : 0); });
}

// Stores the level alone, through the empty assignment list; without the level column it does
// nothing.
void TVentasAreas::GuardaNivel(const TVenta& Venta) { ActualizaConNivel(Venta, QString(), {}); }

void TVentasAreas::GuardaSinDescuento(const TVenta& Venta)
{
  if (!TieneSinDescuento())
    return;
  // With the mark nothing works the discounts out again when the ticket is reopened: the rows
  // take, with the mark, the discounts the lines hold now (a ticket discount is not stored
  // otherwise).
  db::TTransaccion tr(FConexion);
  // The mark is set on the ticket's rows apart from the loop below, because ActualizaRenglon does
  // not write SinDescuento.
  ActualizaColumnas(Venta.Ticket, QStringLiteral("SinDescuento = :valor"),
                    [&](db::TSql& s) { s.p(QStringLiteral("valor"), Venta.SinDescuento ? 1 : 0); });
  // Each row is rewritten whole, so prices, quantities and the other line values are stored as
  // they stand in memory, not just the discounts.
  for (const auto& r : Venta.List())
    ActualizaRenglon(Venta, *r);
  // The mark and the rewritten lines are committed together, so a reopened ticket does not find
  // the mark beside discounts from before it.
  tr.Commit();
}

} // namespace VentasAreas
