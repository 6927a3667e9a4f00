#pragma once
// Cash that enters the drawer outside a sale: the opening cash of a shift (tipo "I") and
// later deposits (tipo "A"), one row each in entradaefectivo. Both may open the drawer and
// print the deposit slip ([Reportes] Deposito) on the ticket printer.
//
// The main window calls:
//   - in FormShow: EntradaEfectivo::VerificaEfectivoInicial(iCaja, iUsuario, TipoImpresora, EnableCajon, this);
//   - from its menu command "Deposito de efectivo en caja": EntradaEfectivo::DepositoEfectivo(this).
// Both run on dm::dmDatos, show their own error box when the database fails, and answer
// whether a row was recorded.
#include "core/rezFunc.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace EntradaEfectivo {

// The opening-cash prompt "Dinero Inicial en caja": asked when this register has no
// opening cash today (an amount above 0 is recorded), or when its last cash cut ended
// after today's last opening cash (0 or more is recorded); otherwise nothing happens.
// With the printer kind tpPrnWindows a recorded amount opens the drawer (EnableCajon) and
// prints the slip.
bool VerificaEfectivoInicial(int iCaja, int32_t iUsuario, rezFunc::TypPrinter TipoImpresora, bool EnableCajon,
                             QWidget* owner = nullptr);

// A deposit: amount and comment ("Depósito de efectivo en caja"); an amount above 0 is
// recorded for the logged-in user at [Config] Caja, with the comment in upper case. The
// drawer and the slip follow [Config] TipoPrinter (no printer when missing) and EnableCajon.
bool DepositoEfectivo(QWidget* owner = nullptr);

// Prints the slip of the row of that register and moment. fecha and hora are the same
// moment, the one the row was recorded with; clave is the row's key (its RDB$DB_KEY, as the
// INSERT gave it back), by which the slip finds its row: two amounts of a register may share
// their second. The template gets it as the variable "Clave" (hexadecimal text).
void ImprimeDeposito(int caja, const QDateTime& fecha, const QDateTime& hora, const QByteArray& clave = {});

// The clock the rows and the slip are stamped with (tests set their own); empty: the database
// server's clock (db::AhoraServidor). A row is never stamped at or before the end of the latest
// stored cut (SelloCaja::MomentoCaja).
extern std::function<QDateTime()> Ahora;

} // namespace EntradaEfectivo
