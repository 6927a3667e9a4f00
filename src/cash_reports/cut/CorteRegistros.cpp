/*
 * Turns the results of a computed cash cut into its figures, values the cashier's count against
 * them and stores both as one cut. DeResultados fills the amounts, CalculaTotalEnCaja derives the
 * cash expected, and ImporteContado adds up pesos and dollars counted. GuardaCorte then works in a
 * fixed order inside one transaction: confirm the leave, lock, read the latest cut again, insert
 * two rows, commit. That order keeps two workstations from counting the same movements twice. The
 * end stored by one cut is the start of the next, so FinUltimoCorte both opens a new window and
 * tells whether a pending one is stale.
 */
#include "cash_reports/cut/CorteRegistros.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "core/SelloCaja.h"
#include "platform/db/Sql.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "sales/motor/VentaGuardado.h"

using money::Currency;

namespace CorteRegistros {

// Holds a single callable: assigning it replaces the one before. GuardaCorte calls it directly, so
// the store does not return until it has finished.
std::function<void()> AlGuardarCorte;

TMontosCorte TMontosCorte::DeResultados(const CorteItems::TResultadosCorte& r)
{
  using namespace CorteItems;
  TMontosCorte m;
  m.CantidadInicial = r[icEfectivoInicial].Total;
  m.CantidadAdicional = r[icEfectivoAdicional].Total;
  m.AbonoClientes = r[icEfectivoAbonoClientes].Total;
  // One result carries both parts of a kind: Total goes to the cash amounts and Tarjeta to the
  // card ones, so swapping them would move card money into the drawer total.
  m.AbonosTarjeta = r[icEfectivoAbonoClientes].Tarjeta;
  m.AnticiposEfectivo = r[icAnticipoContado].Total;
  m.AbonoApartadosTarjetaClientes = r[icAbonosApartados].Tarjeta;
  m.AbonoApartadosEfectivoClientes = r[icAbonosApartados].Total;
  m.RecargaEfectivo = r[icRecargas].Total;
  m.RecargaTarjeta = r[icRecargas].Tarjeta;
  m.RetirosEfectivo = r[icRetiroEfectivo].Total;
  m.PagosProveedores = r[icPagoProveedores].Total;
  m.PagosGastos = r[icPagoGastos].Total;
  m.Devoluciones = r[icEfectivoDevoluciones].Total;
  m.RetirosEfectivoTarjeta = r[icRetiroEfectivoTarjeta].Total;
  m.PagosTarjeta = r[icVentasTarjetaCredito].Total;
  m.PagosVales = r[icVentasVales].Total;
  m.EfectivoVentas = r[icVentasTotales].Total;
  m.Dolares = r[icDolares].Total;
  m.PesosDolares = r[icDolares].Pesos;
  m.TipoCambio = r[icDolares].TipoCambio;
  // Must stay last, since it adds up the fields set above. The value is a snapshot: a field
  // changed later does not alter TotalEnCaja, while ImporteSistema() computes again.
  m.TotalEnCaja = m.CalculaTotalEnCaja();
  return m;
}

Currency TMontosCorte::TotalEntradas() const
{
  // Cash sales are left out here because CalculaTotalEnCaja adds them itself; including them would
  // count them twice.
  return CantidadInicial + CantidadAdicional + AbonoClientes + AnticiposEfectivo + AbonoApartadosEfectivoClientes +
         RecargaEfectivo;
}

Currency TMontosCorte::TotalSalidas() const
{
  return RetirosEfectivo + RetirosEfectivoTarjeta + PagosProveedores + PagosGastos + Devoluciones;
}

Currency TMontosCorte::TotalTarjeta() const { return PagosTarjeta + AbonosTarjeta + RecargaTarjeta; }

Currency TMontosCorte::CalculaTotalEnCaja() const
{
  // With 1,500 of entries, 3,000 of cash sales and 700 of outgoings, the drawer should hold 3,800.
  return TotalEntradas() + EfectivoVentas - TotalSalidas();
}

Currency TConteo::Total() const
{
  // The LL factors and the cast make the sum 64-bit, so large counts do not overflow an int. Two
  // 500 notes, three 20s and one B05 give 1,060 here and 1,060.50 once the half peso is added
  // below.
  const int64_t enteros = 1000LL * B1000 + 500LL * B500 + 200LL * B200 + 100LL * B100 + 50LL * B50 + 20LL * B20 +
                          10LL * B10 + 5LL * B5 + 2LL * B2 + int64_t(B1);
  // Half a peso per $0.50 coin.
  return Currency::fromRaw(enteros * Currency::kScale + int64_t(B05) * (Currency::kScale / 2));
}

Currency PesosDe(const TMontosCorte& m, Currency DolaresContados)
{
  // No dollars counted are worth zero pesos, whatever the cut received.
  if (DolaresContados.isZero())
    return {};
  // The test also keeps the divisor above zero. The dollar scales cancel out, leaving raw pesos:
  // if the cut took 100 dollars for 1,850 pesos, 90 counted are worth 90 × 1,850 / 100 = 1,665,
  // and 100 give exactly 1,850.
  if (m.Dolares > Currency())
    return Currency::mulDiv(DolaresContados.raw(), m.PesosDolares.raw(), m.Dolares.raw(), money::threadRoundingMode());
  // With no dollars received there is no proportion to follow, so 20 dollars at a rate of 18.50
  // count as 370 pesos.
  return DolaresContados.multiply(m.TipoCambio, money::threadRoundingMode());
}

Currency ImporteContado(const TMontosCorte& Montos, const TConteo& Conteo)
{
  return Conteo.Total() + PesosDe(Montos, Conteo.Dolares);
}

Currency Diferencia(Currency ImporteUsuario, Currency ImporteSistema) { return ImporteUsuario - ImporteSistema; }

QDateTime FechaCero() { return CorteCajaTypes::FechaCero(); }

// A cut of every box (box 0) is told as such, never as a box numbered 0.
static QString LaCajaDelCorte(int Caja)
{
  // Lower case because the text lands in the middle of the ECorteVencido message; ECajaOcupada
  // starts its sentence with the box and has its own capitalised wording.
  return Caja != 0 ? QStringLiteral("la caja %1").arg(Caja) : QStringLiteral("alguna de las cajas");
}

ECajaOcupada::ECajaOcupada(int Caja)
    : std::runtime_error(((Caja != 0 ? QStringLiteral("La caja %1").arg(Caja) : QStringLiteral("Alguna de las cajas")) +
                          QStringLiteral(" siguió ocupada guardando una venta, una compra u otro corte.\nEl "
                                         "corte no se guardó; hágalo de nuevo en un momento."))
                             .toStdString())
{
}

ECajaInexistente::ECajaInexistente(int Caja)
    : std::runtime_error(QStringLiteral("La caja %1 no existe: no está dada de alta en Sistema->Configuración->General "
                                        "ni tiene movimientos.\nEl corte no se hizo.")
                             .arg(Caja)
                             .toStdString())
{
}

// Tries one table after another and returns at the first that knows the box. A table the cut comes
// to read by box must join the list, or a box without a cajas row whose only movements are there
// would be refused.
void VerificaCaja(db::TZConnection& conn, int Caja)
{
  if (Caja == 0)
    return;
  // The box's row first; the tables the cut reads only when it has none.
  static const char* const kDondeConsta[] = {
      "cajas WHERE numero = :caja",         "cortes WHERE caja = :caja",         "ventas WHERE caja = :caja",
      "ventas WHERE CajaCancela = :caja",   "compras WHERE caja = :caja",        "compras WHERE CajaCancela = :caja", "retiros WHERE caja = :caja",
      "RetirosTarjeta WHERE caja = :caja",  "entradaefectivo WHERE caja = :caja", "XCOBRARPAGOS WHERE caja = :caja",
      "XPAGARPAGOS WHERE caja = :caja",     "saldosclientes WHERE caja = :caja", "ApartadosAbonoGeneral WHERE caja = :caja",
      "TaecelRecargas WHERE caja = :caja"};
  for (const char* donde : kDondeConsta) {
    // RDB$DATABASE has a single row, so the query gives one value when a match exists and none
    // otherwise. Only the fixed texts of the list are pasted into the SQL; the box number travels
    // as a parameter.
    if (db::TSql(conn, QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM %1)")
                           .arg(QLatin1String(donde)))
            .p(QStringLiteral("caja"), Caja)
            .Escalar()
            .isValid())
      return;
  }
  throw ECajaInexistente(Caja);
}

// Usuario and Caja must be numeric: toInt gives 0 for other text, and box 0 means a cut of every
// box.
void GuardarCorteZ(db::TZConnection& conn, const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                   const QString& Usuario, const QString& Caja)
{
  db::TSql(conn, QStringLiteral("INSERT INTO cortes (fecha, hora, FechaHoraInicial, FechaHoraFinal,\n"
                                "usuario, caja) VALUES(:fecha, :hora, :inicial, :final, :usuario, :caja)"))
      .p(QStringLiteral("fecha"), FechaFinal.date())
      .p(QStringLiteral("hora"), FechaFinal.time())
      .p(QStringLiteral("inicial"), FechaInicial)
      .p(QStringLiteral("final"), FechaFinal)
      .p(QStringLiteral("usuario"), Usuario.trimmed().toInt())
      .p(QStringLiteral("caja"), Caja.trimmed().toInt())
      .Ejecuta();
}

// Stores the amounts as received, without computing them again, so they must come from the same
// count k. The row has no box; its window ties it to the cortes row.
void GuardaConteo(db::TZConnection& conn, int Usuario, const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                  Currency ImporteUsuario, Currency ImporteSistema, Currency Diferencia_, const TConteo& k)
{
  db::TSql(conn, QStringLiteral("INSERT INTO CORTEUSUARIOS (usuario, fecha, hora, FechaInicial,\n"
                                "FechaFinal, importeUsuario, ImporteSistema, diferencia, B1000, \n"
                                "B500, B200, B100, B50, B20, B10, B5, B2, B1, B05, Dolares) Values(:usuario, :fecha, :hora, "
                                ":inicial, :final, :usuarioimp, :sistema, :diferencia, :b1000, :b500, :b200, :b100, "
                                ":b50, :b20, :b10, :b5, :b2, :b1, :b05, :dolares)"))
      .p(QStringLiteral("usuario"), Usuario)
      .p(QStringLiteral("fecha"), FechaFinal.date())
      .p(QStringLiteral("hora"), FechaFinal.time())
      .p(QStringLiteral("inicial"), FechaInicial)
      .p(QStringLiteral("final"), FechaFinal)
      .c(QStringLiteral("usuarioimp"), ImporteUsuario)
      .c(QStringLiteral("sistema"), ImporteSistema)
      .c(QStringLiteral("diferencia"), Diferencia_)
      .p(QStringLiteral("b1000"), k.B1000)
      .p(QStringLiteral("b500"), k.B500)
      .p(QStringLiteral("b200"), k.B200)
      .p(QStringLiteral("b100"), k.B100)
      .p(QStringLiteral("b50"), k.B50)
      .p(QStringLiteral("b20"), k.B20)
      .p(QStringLiteral("b10"), k.B10)
      .p(QStringLiteral("b5"), k.B5)
      .p(QStringLiteral("b2"), k.B2)
      .p(QStringLiteral("b1"), k.B1)
      .p(QStringLiteral("b05"), k.B05)
      .c(QStringLiteral("dolares"), k.Dolares)
      .Ejecuta();
}

TCorteGuardado GuardaCorte(db::TZConnection& conn, const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                           int UsuarioCorte, int Caja, int UsuarioActual, const TMontosCorte& Montos,
                           const TConteo& Conteo, const Autoriza::TAutorizacion* Autorizacion)
{
  TCorteGuardado g;
  // Computed from the separate amounts, not read from TotalEnCaja.
  g.ImporteSistema = Montos.ImporteSistema();
  g.ImporteUsuario = ImporteContado(Montos, Conteo);
  g.Diferencia = Diferencia(g.ImporteUsuario, g.ImporteSistema);
  // A cut without its count would still bound the next cut: both rows or neither.
  db::TTransaccion tr(conn);
  if (Autorizacion)
    Autoriza::ConfirmaAutorizacion(conn, *Autorizacion);
  // One cut of a box stored at a time: the box's row and the cut this one starts from, locked
  // (a workstation storing a cut of the box holds them: this one waits for it). Then the box's
  // last cut as committed now: a cut stored meanwhile has taken this window's movements.
  // A cut of every box takes every box's row: a cut of one box stored at the same moment waits
  // for it, or it for that one, and the later one finds the other's cut.
  if (!VentaGuardado::BloqueaCaja(conn, Caja))
    throw ECajaOcupada(Caja);
  // Locks the cut whose end is this one's start. A first cut starts at FechaCero and may find no
  // such row; the box's lock taken above then does the work alone.
  db::ConEspera([&] {
    db::TSql previo(conn, QStringLiteral("SELECT caja FROM cortes WHERE FechaHoraFinal = :ini") +
                              (Caja != 0 ? QStringLiteral(" AND caja = :caja") : QString()) +
                              QStringLiteral(" WITH LOCK"));
    previo.p(QStringLiteral("ini"), FechaInicial);
    if (Caja != 0)
      previo.p(QStringLiteral("caja"), Caja);
    // The empty body is intended: WITH LOCK takes each row as it is fetched, so the rows have to
    // be walked to the end.
    for (db::TZQuery& q = previo.Abre(); !q.Eof(); q.Next()) {
    }
    return 0;
  });
  const QDateTime ultimo = FinUltimoCorte(conn, Caja);
  // Equal is the normal case, as a cut starts where the last one ended. With a start of 14:00:00,
  // a last end of 14:00:00 passes and one of 14:05:00 throws before either insert.
  if (ultimo > FechaInicial)
    throw ECorteVencido(QStringLiteral("Mientras se calculaba este corte, otra estación guardó un corte de %1 "
                                       "(hasta el %2).\nEste corte no se guardó: hágalo de nuevo y empezará donde "
                                       "terminó aquel.")
                            .arg(LaCajaDelCorte(Caja))
                            .arg(ultimo.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                            .toStdString());
  GuardarCorteZ(conn, FechaInicial, FechaFinal, QString::number(UsuarioCorte), QString::number(Caja));
  GuardaConteo(conn, UsuarioActual, FechaInicial, FechaFinal, g.ImporteUsuario, g.ImporteSistema, g.Diferencia,
               Conteo);
  tr.Commit();
  // Stored: whatever the watcher makes of it does not undo that.
  if (AlGuardarCorte) {
    // An exception let out here would reach the caller as a failed cut although both rows are
    // already committed.
    try {
      AlGuardarCorte();
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, QStringLiteral("Aviso del corte guardado: ") + QString::fromUtf8(e.what()));
    }
  }
  return g;
}

QDateTime FinUltimoCorte(db::TZConnection& conn, int Caja)
{
  // For a first cut both sides of GuardaCorte's check are FechaCero, so it is not taken as stale.
  return SelloCaja::FinUltimoCorte(conn, Caja).value_or(FechaCero());
}

} // namespace CorteRegistros
