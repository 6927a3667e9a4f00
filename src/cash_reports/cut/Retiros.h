#pragma once
// Cash taken out of the drawer at the sales screen: a withdrawal ("Retirar dinero", for
// example to the safe) and a card cash-back ("Retiros con Tarjeta": cash handed to a
// customer against a card charge, the shop keeping a commission).
//
// The sales screen calls, with its own cash box, user, ticket printer kind and drawer flag:
//   Retiros::TContexto c{iCaja, iUsuario, TipoImpresora, EnableCajon, this};
//   c.CodigoFoco = [this] { CodigoFoco(); };            // after a withdrawal
//   c.BlinkTimerReset = [this] { BlinkTimerReset(); };  // after a cash-back
//   Retiros::mnuRetirarClick(c);
//   Retiros::mnuRetirosconTarjetaClick(c);
//
// Both ask privilege "V10" (supervisor dialog "(Caja n)" when the user lacks it), then their
// prompt. The rows are written in one transaction, under the box's lock (a cut of the box
// being taken waits for them; a box held beyond the lock wait is told, nothing stored), and
// committed before anything else happens; only then the drawer opens (EnableCajon), the
// receipt prints (ticket printer kind tpPrnWindows) and the cash-withdrawal watcher is told
// through the hooks below. A database error shows the application's error box and leaves
// nothing written, printed or told.
#include "cash_reports/ImpresionComun.h"
#include "core/rezFunc.h"
#include "platform/money/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace Retiros {

inline const QString kSinRetiro = QStringLiteral("El archivo de retiro especificado no existe");
inline const QString kSinRetiroTarjeta = QStringLiteral("El archivo de retiro con tarjeta especificado no existe");
// A receipt whose template does not load or prepare, or that the printer refused (caption
// "Error"): the row is stored all the same.
inline const QString kNoSeImprimioRetiro =
    QStringLiteral("No se pudo imprimir el comprobante del retiro de efectivo; el retiro quedó guardado.");
inline const QString kNoSeImprimioRetiroTarjeta =
    QStringLiteral("No se pudo imprimir el comprobante del retiro con tarjeta; el retiro quedó guardado.");

struct TContexto {
  int iCaja = 1;
  int32_t iUsuario = 0;
  rezFunc::TypPrinter TipoImpresora = rezFunc::tpPrnNone;
  bool EnableCajon = false;
  QWidget* owner = nullptr;
  std::function<void()> CodigoFoco;        // focus back to the code box (withdrawal)
  std::function<void()> BlinkTimerReset;   // stops the screen's reminder blinking (cash-back)
};

// A cash withdrawal: number prompt "Efectivo" (decimals), an amount above 0 is stored in
// retiros. True when a row was stored.
bool mnuRetirarClick(const TContexto& c);
// A card cash-back: the cash-back dialog, an amount above 0 stores its RetirosTarjeta row
// and the commission as cash entry "C" (no comment). True when stored.
bool mnuRetirosconTarjetaClick(const TContexto& c);

// The receipts ([Reportes] Retiro and RetiroTarjeta) on the ticket printer. A missing
// template tells so (caption "Error") and prints nothing. Clave is the row's key (its
// RDB$DB_KEY, as the INSERT gave it back), by which the shipped templates find their row:
// two withdrawals or cash-backs of a box may share their second. The templates get it as the
// variable "Clave" (hexadecimal text) besides "Fecha", "Hora" and "Caja", so a template that
// finds its row by the moment prints as it did.
ImpresionComun::TResultado ImprimeRetiro(int Caja, const QDateTime& FechaHora, const QByteArray& Clave = {});
ImpresionComun::TResultado ImprimeRetiroTarjeta(int Caja, const QTime& Hora, const QDate& Fecha,
                                                const QByteArray& Clave = {});

// The clock the rows and receipts are stamped with (tests set their own); empty: the database
// server's clock (db::AhoraServidor). Either is read under the box's lock and never stamps a row
// at or before the end of the latest stored cut.
extern std::function<QDateTime()> Ahora;

// What the cash-withdrawal watcher is told; the watcher (RetirosCls::TRetiro) fills
// SustraeImporteRetiro and ResetRetiro while it lives, empty = nothing.
// SustraeImporteRetiro: a withdrawal of that amount left the drawer.
extern std::function<void(money::Currency)> SustraeImporteRetiro;
// CancelaRecordatorio: the reminder is hidden; by default it posts message 1924 with 1927,
// which the main window relays to the sales tab.
extern std::function<void()> CancelaRecordatorio;
// ResetRetiro: a cash-back resets the watcher (the lock and the reminder go at once).
extern std::function<void()> ResetRetiro;

} // namespace Retiros
