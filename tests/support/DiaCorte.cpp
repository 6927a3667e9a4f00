/*
 * Fills a database with one day of cash movements for two boxes and holds the sums a cut of that
 * day must give. EscribeDiaCorte first creates the client, user and supplier and keeps their keys
 * in the DiaCorte it returns; a writer that refers to that same object then inserts the movements
 * with those keys. The expected results are separate constants, so a change to a counted amount
 * also needs its item changed in the tables that cover its box, and in the drawer total when it
 * moves cash of the first box. RenumeraComprobante serves the sales whose document is replaced.
 */
#include "support/DiaCorte.h"

#include "support/VentasFixture.h"

#include "platform/db/Sql.h"

#include <memory>
#include <vector>

using money::Currency;

namespace testenv {

namespace {

// Amounts in cents.
constexpr Currency P(int64_t centavos) { return Currency::fromRaw(centavos * 100); }

// Payment kinds of the demo shop.
constexpr int kEfectivo = 1, kTarjeta = 2, kCredito = 3, kNotaCredito = 5, kVales = 8;

// 1000.00, given to the rows that must stay out of the sums: one counted by mistake moves its item
// far from the expected value.
const Currency kFuera = P(100000);

// Inserts one movement per call, at the instant fh and for the box caja. It keeps references, so
// conn and dia must outlive it, and dia's keys are read at the time of each call: they have to be
// filled in before the first one.
struct Escritor {
  db::TZConnection& conn;
  DiaCorte& dia;

  // Prepares an insert with the four shared values already bound; the caller adds the rest and
  // runs it. One instant supplies the date, the time and the full timestamp, so the three columns
  // cannot disagree. Every texto passed in names :caja, :fecha, :hora and :fh.
  std::unique_ptr<db::TSql> sql(const QString& texto, int caja, const QDateTime& fh)
  {
    auto s = std::make_unique<db::TSql>(conn, texto);
    s->p(QStringLiteral("caja"), caja).p(QStringLiteral("fecha"), fh.date()).p(QStringLiteral("hora"), fh.time())
        .p(QStringLiteral("fh"), fh);
    return s;
  }

  void anticipo(int caja, const QDateTime& fh, Currency importe)
  {
    sql(QStringLiteral("INSERT INTO saldosclientes (cliente, cantidad, modopago, tipopago, caja, fecha, hora, fechahora) "
                       "VALUES (:cliente, :importe, 'CONTADO', 1, :caja, :fecha, :hora, :fh)"),
        caja, fh)
        ->p(QStringLiteral("cliente"), dia.Cliente).c(QStringLiteral("importe"), importe).Ejecuta();
  }

  // A payment row needs the key of a debt, so each call first opens a receivable of the same
  // amount and reads its key from RETURNING.
  void abonoCliente(int caja, const QDateTime& fh, Currency importe, int tipoPago)
  {
    db::TSql x(conn, QStringLiteral("INSERT INTO xcobrar (cliente, importe, estatus, fecha) VALUES (:cliente, :importe, 'A', "
                                    ":fecha) RETURNING clave"));
    x.p(QStringLiteral("cliente"), dia.Cliente).c(QStringLiteral("importe"), importe).p(QStringLiteral("fecha"), fh.date());
    x.Ejecuta();
    const int xcobrar = x.q.FieldByName(QStringLiteral("clave")).AsInteger();
    sql(QStringLiteral("INSERT INTO xcobrarpagos (xcobrar, importe, tipopago, caja, fecha, hora, fechahora) "
                       "VALUES (:xcobrar, :importe, :tp, :caja, :fecha, :hora, :fh)"),
        caja, fh)
        ->p(QStringLiteral("xcobrar"), xcobrar).c(QStringLiteral("importe"), importe).p(QStringLiteral("tp"), tipoPago)
        .Ejecuta();
  }

  void entrada(int caja, const QDateTime& fh, Currency importe, const QString& tipo)
  {
    sql(QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, fechahora, usuario, importe, caja, tipo) "
                       "VALUES (:fecha, :hora, :fh, :usuario, :importe, :caja, :tipo)"),
        caja, fh)
        ->p(QStringLiteral("usuario"), dia.Usuario).c(QStringLiteral("importe"), importe).p(QStringLiteral("tipo"), tipo)
        .Ejecuta();
  }

  // Both withdrawal tables take the same columns, so only the name changes. It is joined into the
  // text because a table name cannot be a bound parameter.
  void retiro(const QString& tabla, int caja, const QDateTime& fh, Currency importe)
  {
    sql(QStringLiteral("INSERT INTO ") + tabla +
            QStringLiteral(" (fecha, hora, fechahora, usuario, importe, caja) VALUES (:fecha, :hora, :fh, :usuario, "
                           ":importe, :caja)"),
        caja, fh)
        ->p(QStringLiteral("usuario"), dia.Usuario).c(QStringLiteral("importe"), importe).Ejecuta();
  }

  // A sale with its document and payments; the new sale's key.
  int venta(int caja, const QDateTime& fh, const QString& tipo, const std::vector<std::pair<int, Currency>>& pagos,
            Currency total = {}, bool cancelada = false)
  {
    VentaFixture v;
    v.tipo = tipo;
    v.caja = caja;
    v.fecha = fh.date();
    v.hora = fh.time();
    v.cliente = dia.Cliente;
    // The sale and its document are both cancelled, yet the payments below are still written: a
    // cut has to leave them out by status.
    if (cancelada) {
      v.estatus = QStringLiteral("C");
      v.estatusComprobante = QStringLiteral("C");
    }
    // total comes in as the part no payment covers, and the payments are added to it. The layaway
    // given 350.00 with a 50.00 payment ends at 400.00; a return has no payments and keeps just
    // the amount passed.
    for (const auto& p : pagos)
      total += p.second;
    v.total = total;
    const int clave = EscribeVenta(conn, v);
    int orden = 0;
    for (const auto& p : pagos)
      db::TSql(conn, QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :tp, :importe, :o)"))
          .p(QStringLiteral("v"), clave).p(QStringLiteral("tp"), p.first).c(QStringLiteral("importe"), p.second)
          .p(QStringLiteral("o"), ++orden).Ejecuta();
    return clave;
  }

  void renumera(int venta, const QString& tipo) { RenumeraComprobante(conn, venta, tipo); }

  // The dollars row carries neither date nor box, so a sale is written to give it both. That sale
  // is of one cent and has no payments, so it adds nothing to ventaspago.
  void dolares(int caja, const QDateTime& fh, Currency dolares, bool cancelada = false)
  {
    const int v = venta(caja, fh, QStringLiteral("T"), {}, P(1), cancelada);
    db::TSql(conn, QStringLiteral("INSERT INTO ControlDolares (venta, dolares) VALUES (:v, :d)"))
        .p(QStringLiteral("v"), v).c(QStringLiteral("d"), dolares).Ejecuta();
  }

  // Writes the header row that gasto (tipo G) and compraContado (tipo M) build on, and returns the
  // key their payment rows refer to. The statement stays in a variable because the key is read
  // from it after it runs.
  int compra(int caja, const QDateTime& fh, const QString& tipo, Currency total)
  {
    auto s = sql(QStringLiteral("INSERT INTO compras (proveedor, documento, fecha, hora, fechahora, usuario, estatus, total, "
                                    "caja, tipo) VALUES (:proveedor, 'DOC', :fecha, :hora, :fh, :usuario, 'A', :total, :caja, "
                                    ":tipo) RETURNING clave"),
                     caja, fh);
    s->p(QStringLiteral("proveedor"), dia.Proveedor).p(QStringLiteral("usuario"), dia.Usuario)
        .c(QStringLiteral("total"), total).p(QStringLiteral("tipo"), tipo);
    s->Ejecuta();
    return s->q.FieldByName(QStringLiteral("clave")).AsInteger();
  }

  // An expense paid in cash: two units of the expense article at half the amount each.
  void gasto(int caja, const QDateTime& fh, Currency importe)
  {
    const int c = compra(caja, fh, QStringLiteral("G"), importe);
    // Two units must add up to the payment: 25.00 is raw 250000, so each costs 125000, or 12.50.
    // Amounts made by P are multiples of 100 raw, so halving leaves no remainder. ROWS 1 keeps the
    // subquery to a single value when several articles share the description.
    db::TSql(conn, QStringLiteral("INSERT INTO comprasdet (compra, orden, articulo, cantidad, costo) "
                                  "VALUES (:c, 1, (SELECT clave FROM articulos WHERE desc_larga = :gasto ROWS 1), 2, :costo)"))
        .p(QStringLiteral("c"), c).p(QStringLiteral("gasto"), dia.Gasto)
        .c(QStringLiteral("costo"), Currency::fromRaw(importe.raw() / 2)).Ejecuta();
    db::TSql(conn, QStringLiteral("INSERT INTO compraspago (compra, tipopago, importe) VALUES (:c, 1, :importe)"))
        .p(QStringLiteral("c"), c).c(QStringLiteral("importe"), importe).Ejecuta();
  }

  // A purchase with a payment but no detail rows. It lands in the same item as pagoProveedor:
  // 400.00 here and 150.00 there give the first box's 550.00.
  void compraContado(int caja, const QDateTime& fh, Currency importe)
  {
    const int c = compra(caja, fh, QStringLiteral("M"), importe);
    db::TSql(conn, QStringLiteral("INSERT INTO compraspago (compra, tipopago, importe) VALUES (:c, 1, :importe)"))
        .p(QStringLiteral("c"), c).c(QStringLiteral("importe"), importe).Ejecuta();
  }

  // As in abonoCliente, a debt of the same amount comes first and its key goes into the payment,
  // which is number 1 of that debt and in cash.
  void pagoProveedor(int caja, const QDateTime& fh, Currency importe)
  {
    db::TSql x(conn, QStringLiteral("INSERT INTO xpagar (proveedor, importe, estatus, fecha) VALUES (:p, :importe, 'A', "
                                    ":fecha) RETURNING clave"));
    x.p(QStringLiteral("p"), dia.Proveedor).c(QStringLiteral("importe"), importe).p(QStringLiteral("fecha"), fh.date());
    x.Ejecuta();
    const int xpagar = x.q.FieldByName(QStringLiteral("clave")).AsInteger();
    sql(QStringLiteral("INSERT INTO xpagarpagos (xpagar, numero, importe, tipopago, caja, fecha, hora, fechahora) "
                       "VALUES (:xpagar, 1, :importe, 1, :caja, :fecha, :hora, :fh)"),
        caja, fh)
        ->p(QStringLiteral("xpagar"), xpagar).c(QStringLiteral("importe"), importe).Ejecuta();
  }

  // The row names the client but no sale, so nothing ties it to the layaway that venta writes.
  void abonoApartado(int caja, const QDateTime& fh, Currency importe, int tipoPago)
  {
    sql(QStringLiteral("INSERT INTO ApartadosAbonoGeneral (cliente, fecha, hora, importe, caja, usuario, tipopago, fechahora) "
                       "VALUES (:cliente, :fecha, :hora, :importe, :caja, :usuario, :tp, :fh)"),
        caja, fh)
        ->p(QStringLiteral("cliente"), dia.Cliente).c(QStringLiteral("importe"), importe)
        .p(QStringLiteral("usuario"), dia.Usuario).p(QStringLiteral("tp"), tipoPago).Ejecuta();
  }

  // The top-up has a single timestamp, fechalocal, instead of the three columns sql() fills, so
  // its values are bound here. TaecelPagos links to it through the column venta, which takes the
  // top-up's key and not that of a sale.
  void recarga(int caja, const QDateTime& fh, Currency importe, int tipoPago)
  {
    db::TSql r(conn, QStringLiteral("INSERT INTO TaecelRecargas (fechalocal, usuario, caja, status) VALUES (:fh, :usuario, :caja, "
                                    "'Exitosa') RETURNING clave"));
    r.p(QStringLiteral("fh"), fh).p(QStringLiteral("usuario"), dia.Usuario).p(QStringLiteral("caja"), caja);
    r.Ejecuta();
    db::TSql(conn, QStringLiteral("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) VALUES (:v, :tp, :importe, 1)"))
        .p(QStringLiteral("v"), r.q.FieldByName(QStringLiteral("clave")).AsInteger()).p(QStringLiteral("tp"), tipoPago)
        .c(QStringLiteral("importe"), importe).Ejecuta();
  }
};

// An instant of the one fixed day that the movements and the window share, so the results do not
// depend on when the tests run.
QDateTime A(int h, int m, int s = 0) { return QDateTime(QDate(2015, 6, 15), QTime(h, m, s)); }

// An item's expected sums: the cash part (or the only sum) and the card part.
struct TSumas {
  money::Currency Total, Tarjeta;
};

// Starts from zeros, so an item left out of the list is expected to be zero. Each pair is placed
// by its item's number, whatever its position in the list.
CorteItems::TResultadosCorte Resultados(std::initializer_list<std::pair<int, TSumas>> valores)
{
  CorteItems::TResultadosCorte r{};
  for (const auto& v : valores) {
    r[size_t(v.first)].Total = v.second.Total;
    r[size_t(v.first)].Tarjeta = v.second.Tarjeta;
  }
  return r;
}

} // namespace

QDateTime DiaCorte::Inicio() { return A(8, 0); }
QDateTime DiaCorte::Fin() { return A(20, 0); }

using namespace CorteItems;

// First box only. Items that join several rows: withdrawals 300.00 + 5.00 = 305.00, cards 250.50 +
// 30.00 = 280.50, vouchers 80.25 + 12.00 = 92.25 and cash sales 100.00 + 20.00 = 120.00. The
// layaway's 50.00 down payment is in icAbonosApartados and not in icVentasTotales.
const TResultadosCorte DiaCorte::kEsperadoCaja = Resultados({
    {icAnticipoContado, {P(4500), {}}},
    {icEfectivoAbonoClientes, {P(12000), P(6000)}},
    {icEfectivoAdicional, {P(20000), {}}},
    {icEfectivoDevoluciones, {P(3575), {}}},
    {icEfectivoInicial, {P(50000), {}}},
    {icPagoGastos, {P(2500), {}}},
    {icPagoProveedores, {P(55000), {}}},
    {icAbonosApartados, {P(5000), P(7000)}},
    {icRetiroEfectivo, {P(30500), {}}},
    {icVentasTarjetaCredito, {P(28050), {}}},
    {icVentasTotales, {P(12000), {}}},
    {icVentasVales, {P(9225), {}}},
    {icRetiroEfectivoTarjeta, {P(4000), {}}},
    {icRecargas, {P(2000), P(3000)}},
    {icDolares, {P(1000), {}}},
});

// The table above plus the second box's rows: withdrawals 305.00 + 13.00 = 318.00, cards 280.50 +
// 9.00 = 289.50, cash sales 120.00 + 17.00 = 137.00. The Tarjeta parts do not change, because the
// second box has only cash rows of those kinds.
const TResultadosCorte DiaCorte::kEsperadoTodas = Resultados({
    {icAnticipoContado, {P(5000), {}}},
    {icEfectivoAbonoClientes, {P(13100), P(6000)}},
    {icEfectivoAdicional, {P(22200), {}}},
    {icEfectivoDevoluciones, {P(3900), {}}},
    {icEfectivoInicial, {P(100000), {}}},
    {icPagoGastos, {P(3250), {}}},
    {icPagoProveedores, {P(61000), {}}},
    {icAbonosApartados, {P(5800), P(7000)}},
    {icRetiroEfectivo, {P(31800), {}}},
    {icVentasTarjetaCredito, {P(28950), {}}},
    {icVentasTotales, {P(13700), {}}},
    {icVentasVales, {P(9625), {}}},
    {icRetiroEfectivoTarjeta, {P(4600), {}}},
    {icRecargas, {P(2200), P(3000)}},
    {icDolares, {P(1100), {}}},
});

// The drawer total: cash in (500 + 200 + 120 + 45 advances + 50 layaway + 20 top-ups) + cash
// sales 120 − cash out (305 + 40 card cash-out + 550 + 25 + 35.75).
const Currency DiaCorte::kImporteSistemaCaja = P(9925);

void RenumeraComprobante(db::TZConnection& conn, int venta, const QString& tipo)
{
  // The highest number is taken over all documents of the letter, cancelled ones included, so the
  // new number repeats none of them. A letter without documents starts at 1.
  const int numero = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(numero), 0) + 1 FROM comprobantes WHERE tipo = :t"))
                         .p(QStringLiteral("t"), tipo).Escalar().toInt();
  // Has to run before the insert: afterwards it would cancel the new document too, which is active
  // and of the same sale.
  db::TSql(conn, QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :v AND estatus = 'A'"))
      .p(QStringLiteral("v"), venta).Ejecuta();
  // Copies client, date, box and timestamp from a document the sale already has, which keeps the
  // new one in the same window. The status is not filtered, since the active one has just been
  // cancelled. A sale without documents gets none.
  db::TSql(conn, QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, FechaHora) "
                                "SELECT FIRST 1 venta, :t, :n, cliente, fecha, 'A', caja, FechaHora FROM comprobantes "
                                "WHERE venta = :v"))
      .p(QStringLiteral("t"), tipo).p(QStringLiteral("n"), numero).p(QStringLiteral("v"), venta).Ejecuta();
}

DiaCorte EscribeDiaCorte(db::TZConnection& conn)
{
  DiaCorte dia;
  // Ordered by key so that the same data gives the same article; gasto looks it up again by this
  // description.
  dia.Gasto = db::TSql(conn, QStringLiteral("SELECT FIRST 1 desc_larga FROM articulos WHERE desc_larga > '' ORDER BY clave"))
                  .Escalar().toString();
  {
    db::TSql c(conn, QStringLiteral("INSERT INTO clientes (nombre) VALUES (:n) RETURNING clave"));
    c.p(QStringLiteral("n"), DiaCorte::kCliente).Ejecuta();
    dia.Cliente = c.q.FieldByName(QStringLiteral("clave")).AsInteger();
    db::TSql u(conn, QStringLiteral("INSERT INTO usuarios (login, nombre) VALUES ('CORTE', :n) RETURNING clave"));
    u.p(QStringLiteral("n"), DiaCorte::kUsuario).Ejecuta();
    dia.Usuario = u.q.FieldByName(QStringLiteral("clave")).AsInteger();
    // The supplier's key is worked out here, one above the highest or 1 in an empty table, and
    // inserted explicitly, while the client and the user get theirs back from RETURNING.
    dia.Proveedor = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM proveedores")).Escalar().toInt();
    db::TSql(conn, QStringLiteral("INSERT INTO proveedores (clave, nombre) VALUES (:c, :n)"))
        .p(QStringLiteral("c"), dia.Proveedor).p(QStringLiteral("n"), DiaCorte::kProveedor).Ejecuta();
  }

  Escritor e{conn, dia};
  const int c1 = DiaCorte::kCaja, c2 = DiaCorte::kOtraCaja;
  const QString I = QStringLiteral("I"), Ad = QStringLiteral("A");
  const QString Retiros = QStringLiteral("retiros"), RetirosTarjeta = QStringLiteral("RetirosTarjeta");
  // Every kind once a minute before the start and once a minute after the end: never counted.
  for (const QDateTime& fuera : {A(7, 59), A(20, 1)}) {
    e.anticipo(c1, fuera, kFuera);
    e.abonoCliente(c1, fuera, kFuera, kEfectivo);
    e.entrada(c1, fuera, kFuera, Ad);
    e.entrada(c1, fuera, kFuera, I);
    e.retiro(Retiros, c1, fuera, kFuera);
    e.retiro(RetirosTarjeta, c1, fuera, kFuera);
    // Cash, card and voucher sales go in separately, so each of their three items is tried at both
    // edges of the window.
    e.venta(c1, fuera, QStringLiteral("T"), {{kEfectivo, kFuera}});
    e.venta(c1, fuera, QStringLiteral("T"), {{kTarjeta, kFuera}});
    e.venta(c1, fuera, QStringLiteral("N"), {{kVales, kFuera}});
    e.venta(c1, fuera, QStringLiteral("D"), {}, kFuera);
    e.dolares(c1, fuera, kFuera);
    e.gasto(c1, fuera, kFuera);
    e.compraContado(c1, fuera, kFuera);
    e.pagoProveedor(c1, fuera, kFuera);
    e.abonoApartado(c1, fuera, kFuera, kEfectivo);
    e.recarga(c1, fuera, kFuera, kEfectivo);
  }

  // The box's day.
  e.entrada(c1, A(8, 5), P(50000), I);
  e.entrada(c1, A(9, 0), P(20000), Ad);
  e.anticipo(c1, A(9, 10), P(4500));
  e.venta(c1, A(9, 30), QStringLiteral("T"), {{kEfectivo, P(10000)}});
  e.dolares(c1, A(9, 31), P(1000));
  e.venta(c1, A(9, 40), QStringLiteral("T"), {{kTarjeta, P(25050)}});
  e.venta(c1, A(9, 50), QStringLiteral("N"), {{kVales, P(8025)}});
  // Credit belongs to no expected item: these 300.00 must not show up in any sum.
  e.venta(c1, A(10, 0), QStringLiteral("F"), {{kCredito, P(30000)}});
  // A layaway and its down payment in cash, which the sale save writes both as the
  // layaway sale's payment and as a layaway payment (counted once, as the latter), and a
  // later layaway payment by card.
  e.venta(c1, A(10, 10), QStringLiteral("R"), {{kEfectivo, P(5000)}}, P(35000));
  e.abonoApartado(c1, A(10, 10), P(5000), kEfectivo);
  e.abonoApartado(c1, A(10, 20), P(7000), kTarjeta);
  e.abonoCliente(c1, A(11, 0), P(12000), kEfectivo);
  e.abonoCliente(c1, A(11, 1), P(6000), kTarjeta);
  // Paid by credit note, neither cash nor card: the expected 120.00 and 60.00 leave these 30.00
  // out.
  e.abonoCliente(c1, A(11, 2), P(3000), kNotaCredito);
  e.retiro(Retiros, c1, A(12, 0), P(30000));
  e.retiro(RetirosTarjeta, c1, A(12, 30), P(4000));
  // A return has no payment rows; its 35.75 is held in the sale's total.
  e.venta(c1, A(13, 0), QStringLiteral("D"), {}, P(3575));
  // A card ticket converted to an invoice, a voucher note and a cash ticket renumbered: each
  // counts once, by its active document.
  e.renumera(e.venta(c1, A(11, 10), QStringLiteral("T"), {{kTarjeta, P(3000)}}), QStringLiteral("F"));
  e.renumera(e.venta(c1, A(11, 20), QStringLiteral("N"), {{kVales, P(1200)}}), QStringLiteral("N"));
  e.renumera(e.venta(c1, A(11, 30), QStringLiteral("T"), {{kEfectivo, P(2000)}}), QStringLiteral("T"));
  // A cancelled sale counts nowhere: neither its cash, its card part nor its dollars.
  e.venta(c1, A(13, 30), QStringLiteral("T"), {{kEfectivo, P(9000)}, {kTarjeta, P(1500)}}, {}, true);
  // The dollars row is written as for a live sale; only the status of its sale tells a cut to keep
  // the 7.00 out of the expected 10.00.
  e.dolares(c1, A(13, 31), P(700), true);
  e.gasto(c1, A(14, 0), P(2500));
  e.compraContado(c1, A(14, 30), P(40000));
  e.pagoProveedor(c1, A(15, 0), P(15000));
  e.recarga(c1, A(16, 0), P(2000), kEfectivo);
  e.recarga(c1, A(16, 5), P(3000), kTarjeta);
  // The end instant is inside the window, the start instant is not.
  e.retiro(Retiros, c1, A(8, 0), kFuera);
  // With the 300.00 of midday this makes 305.00. Were the row at the start instant counted as
  // well, the item would show 1305.00.
  e.retiro(Retiros, c1, A(20, 0), P(500));

  // The other box, inside the window.
  e.anticipo(c2, A(10, 0), P(500));
  e.abonoCliente(c2, A(10, 0), P(1100), kEfectivo);
  e.entrada(c2, A(10, 0), P(2200), Ad);
  e.venta(c2, A(10, 0), QStringLiteral("D"), {}, P(325));
  // Its own opening cash: an all-boxes cut counts the opening cash of both drawers.
  e.entrada(c2, A(8, 30), P(50000), I);
  e.gasto(c2, A(10, 0), P(750));
  e.compraContado(c2, A(10, 0), P(6000));
  e.abonoApartado(c2, A(10, 0), P(800), kEfectivo);
  e.retiro(Retiros, c2, A(10, 0), P(1300));
  e.venta(c2, A(10, 1), QStringLiteral("T"), {{kTarjeta, P(900)}});
  e.venta(c2, A(10, 2), QStringLiteral("T"), {{kEfectivo, P(1700)}});
  e.venta(c2, A(10, 3), QStringLiteral("N"), {{kVales, P(400)}});
  e.retiro(RetirosTarjeta, c2, A(10, 0), P(600));
  e.recarga(c2, A(10, 0), P(200), kEfectivo);
  // Brings the dollars of all boxes to 10.00 + 1.00 = 11.00.
  e.dolares(c2, A(10, 4), P(100));
  return dia;
}

} // namespace testenv
