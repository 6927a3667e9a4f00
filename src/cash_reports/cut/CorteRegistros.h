#pragma once
// A stored cash cut: the cortes row (its window, box and user) and the CORTEUSUARIOS row (the
// cash counted, the cash the system expected and the difference, with the count of every
// note and coin), written together or not at all. The end of a box's latest cut starts
// its next cut.
#include "cash_reports/cut/CorteItems.h"
#include "core/users/Vigencia.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

namespace db {
class TZConnection;
}

namespace CorteRegistros {

// The eighteen amounts of a cut, as the cut windows show them.
struct TMontosCorte {
  money::Currency CantidadInicial;
  money::Currency CantidadAdicional;
  money::Currency AbonoClientes;
  // What customers left in cash as advances on their balance (saldosclientes): in the drawer.
  money::Currency AnticiposEfectivo;
  money::Currency AbonoApartadosEfectivoClientes;
  money::Currency AbonoApartadosTarjetaClientes;
  money::Currency EfectivoVentas;
  money::Currency Devoluciones;
  money::Currency RetirosEfectivo;
  money::Currency PagosProveedores;
  money::Currency PagosGastos;
  money::Currency TotalEnCaja;
  money::Currency PagosTarjeta;
  money::Currency PagosVales;
  money::Currency AbonosTarjeta;
  money::Currency RetirosEfectivoTarjeta;
  money::Currency RecargaEfectivo;
  money::Currency RecargaTarjeta;

  // The dollars received ("Dolares Recibidos (inf.)", in dollars), the pesos they were taken
  // for (each sale's dollars at that sale's rate) and the DOLARES kind's rate at the cut. The
  // pesos are part of the cash sales, so the drawer total counts them; the count values the
  // dollars counted with PesosDe.
  money::Currency Dolares;
  money::Currency PesosDolares;
  money::Currency TipoCambio;

  // The amounts from the fifteen results (TotalEnCaja computed), dollars included.
  static TMontosCorte DeResultados(const CorteItems::TResultadosCorte& Resultados);

  // The cut's figures. The screen, the stored count row and the printed cut all take them
  // from here, so the three agree to the cent.
  //
  // Cash in: initial + additional + customer payments + customer advances + layaway cash +
  // top-ups in cash.
  money::Currency TotalEntradas() const;
  // Cash out: withdrawals + card cash-outs + suppliers + expenses + returns.
  money::Currency TotalSalidas() const;
  // Card sales + customer payments by card + top-ups by card (layaway card payments apart:
  // the layaway's sale already counts among the card sales).
  money::Currency TotalTarjeta() const;
  // The cash in the drawer: TotalEntradas + EfectivoVentas − TotalSalidas. Card and voucher
  // sales are shown beside it and not added.
  money::Currency CalculaTotalEnCaja() const;
  // The cash the system expects (CORTEUSUARIOS.ImporteSistema): the drawer total above.
  money::Currency ImporteSistema() const { return CalculaTotalEnCaja(); }
};

// The cashier's count of notes and coins, and of the dollars in the drawer.
struct TConteo {
  int B1000 = 0, B500 = 0, B200 = 0, B100 = 0, B50 = 0, B20 = 0;
  int B10 = 0, B5 = 0, B2 = 0, B1 = 0, B05 = 0;
  money::Currency Dolares;
  // The pesos counted: each count times its value ($0.50 for B05). Dollars apart.
  money::Currency Total() const;
};

// What the dollars counted are worth against a cut's figures: the pesos the cut's own dollars
// were taken for, in proportion (all of them when the count equals what was received), or, when
// the cut received none, the DOLARES kind's rate. The drawer total counts received dollars at
// those same pesos, so an exact drawer differs by 0.
money::Currency PesosDe(const TMontosCorte& Montos, money::Currency DolaresContados);

// The counted amount (CORTEUSUARIOS.ImporteUsuario): the pesos counted plus the dollars counted
// valued with PesosDe.
money::Currency ImporteContado(const TMontosCorte& Montos, const TConteo& Conteo);

// counted − system; negative when cash is missing.
money::Currency Diferencia(money::Currency ImporteUsuario, money::Currency ImporteSistema);

// The zero date-time (30/12/1899 00:00:00): the start of a box's first cut
// (CorteCajaTypes::FechaCero).
QDateTime FechaCero();

// The cortes row. Usuario and Caja are the user key and the box as decimal texts.
void GuardarCorteZ(db::TZConnection& conn, const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                   const QString& Usuario, const QString& Caja);

// The CORTEUSUARIOS row; its DOLARES is Conteo.Dolares.
void GuardaConteo(db::TZConnection& conn, int Usuario, const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                  money::Currency ImporteUsuario, money::Currency ImporteSistema, money::Currency Diferencia,
                  const TConteo& Conteo);

// A cut whose start another cut of its box has passed since it was computed: another
// workstation stored a cut of the same box meanwhile, and this one would count that cut's
// movements again. Nothing was written; computed again, the cut starts where that one ended.
class ECorteVencido : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The box stayed held (a sale or a purchase at it, or another cut of it, being saved) beyond the program's
// lock wait while a cut of it was fixing its end or being stored. Nothing was stored. what() is
// the cashier's message.
class ECajaOcupada : public std::runtime_error {
public:
  explicit ECajaOcupada(int Caja);
};

// A cut asked for a box that is none of the shop's: it has no cajas row and nothing was ever
// stored at it (a number mistyped at "Caja del Corte", or a [Config] Caja that names no box).
// Nothing was stored or created. what() is the cashier's message.
class ECajaInexistente : public std::runtime_error {
public:
  explicit ECajaInexistente(int Caja);
};

// A box a cut may be made of: every box (0), a box of the shop (its cajas row), or a box whose
// row the data reset removed and that has a cut or a movement the cut counts stored. Any
// other number: ECajaInexistente, with nothing written.
void VerificaCaja(db::TZConnection& conn, int Caja);

// What a cut window stores: both rows in one transaction. UsuarioCorte is the cut's user
// (cortes.usuario), UsuarioActual the user logged in (CORTEUSUARIOS.usuario). The box's last
// cut is read again in that transaction, under lock (a cut of the same box being stored by
// another workstation is waited for; ECajaOcupada when the wait runs out): when it ends after
// FechaInicial, ECorteVencido. Autorizacion, when given, is the leave the cut was given (C02,
// C03), confirmed first in that transaction (Autoriza::ConfirmaAutorizacion): the window's
// prompts and the computation may have taken a while; one taken away meanwhile raises
// Autoriza::EAutorizacionRetirada. Throws the database error with nothing written.
struct TCorteGuardado {
  money::Currency ImporteUsuario;
  money::Currency ImporteSistema;
  money::Currency Diferencia;
};
TCorteGuardado GuardaCorte(db::TZConnection& conn, const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                           int UsuarioCorte, int Caja, int UsuarioActual, const TMontosCorte& Montos,
                           const TConteo& Conteo, const Autoriza::TAutorizacion* Autorizacion = nullptr);

// Told, after its commit, of every cut GuardaCorte stores: the cash-withdrawal watcher
// (RetirosCls::TRetiro) counts the drawer again from it. Empty: nothing.
extern std::function<void()> AlGuardarCorte;

// End of the latest cut of a box, of its own or of every box (of any box for 0): where its next
// cut starts (SelloCaja::FinUltimoCorte). FechaCero() when there is none.
QDateTime FinUltimoCorte(db::TZConnection& conn, int Caja);

} // namespace CorteRegistros
