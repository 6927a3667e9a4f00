#include "cash_reports/cut/Retiros.h"

#include "core/users/Autoriza.h"
#include "core/dialogs/Cantidad.h"
#include "core/Mensajes.h"
#include "core/SelloCaja.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/dialogs/RetiroTarjeta.h"

#include <QDialog>

#include <optional>
#include <stdexcept>

namespace Retiros {

std::function<QDateTime()> Ahora;
std::function<void(money::Currency)> SustraeImporteRetiro;
std::function<void()> CancelaRecordatorio = [] {
  Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_CANCELTIMERMESSAGE);
};
std::function<void()> ResetRetiro;

namespace {

// Inside the row's transaction: the box's lock, held to the commit, then the stamp, to the
// second as the receipts look the rows up. A cut of the box that fixed its end meanwhile has
// waited for this row, or this row is stamped after that end; and never at or before the end of
// the latest stored cut (SelloCaja::MomentoCaja), whatever this workstation's clock says.
QDateTime SellaEnCaja(db::TZConnection& conn, int caja) {
  if (!VentaGuardado::BloqueaCaja(conn, caja))
    throw std::runtime_error(QStringLiteral("La caja %1 estuvo ocupada todo este tiempo con su corte, una venta o una "
                                            "compra. El retiro no se guardó; hágalo de nuevo.")
                                 .arg(caja)
                                 .toStdString());
  return SelloCaja::MomentoCaja(conn, Ahora ? Ahora() : db::AhoraServidor(conn), true);
}

// The leave of V10, the cashier's own or a supervisor's; none when it was refused.
std::optional<Autoriza::TAutorizacion> Autorizado(const TContexto& c) {
  Autoriza::TAutorizacion autorizacion{QStringLiteral("V10"), c.iUsuario};
  if (!Autoriza::SolicitaAutorizacion(c.owner, c.iUsuario, autorizacion.Tipo, QStringLiteral("(Caja %1)").arg(c.iCaja),
                                      false, &autorizacion.Usuario))
    return std::nullopt;
  return autorizacion;
}

// Inside the row's transaction: the leave still stands (the amount prompt may have stayed
// open while it was taken away), or nothing is stored and the cashier is told.
void ConfirmaPermiso(db::TZConnection& conn, const Autoriza::TAutorizacion& autorizacion) {
  try {
    Autoriza::ConfirmaAutorizacion(conn, autorizacion);
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    throw std::runtime_error(
        QString::fromUtf8(e.what()).append(QStringLiteral(" El retiro no se guardó.")).toStdString());
  }
}

// The drawer after the rows are stored; a drawer that cannot be reached is told and the
// rest goes on: the cash has already left and must have its receipt.
void AbreCajon(const TContexto& c) {
  if (!c.EnableCajon) return;
  rezFunc::ProtegeAccion([] { rezFunc::AbreCajonDinero(); });
}

ImpresionComun::TResultado Imprime(const QString& Llave, const QString& Mensaje,
                                   const std::function<void(ImpresionComun::TVariables&)>& variables) {
  ImpresionComun::TTrabajo t;
  t.LlavePlantilla = Llave;
  t.Mensaje = Mensaje;
  t.Impresora = rezConsts::sPrinterTicketName;
  t.Conexion = &dm::dmDatos->sqlBase;
  t.Variables = variables;
  return t.Ejecuta();
}

} // namespace

bool mnuRetirarClick(const TContexto& c) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmVentas.mnuRetirarClick"));
  bool guardado = false;
  money::Currency importe;
  QDateTime t;
  QByteArray clave;   // the row's own key: withdrawals of one box may share their second
  rezFunc::ProtegeAccion([&] {
    const std::optional<Autoriza::TAutorizacion> autorizacion = Autorizado(c);
    if (!autorizacion) return;
    Cantidad::TfrmCantidad dlg(c.owner);
    dlg.sTitulo = QStringLiteral("Efectivo");
    dlg.bDecimales = true;
    if (ui::ExecModal(dlg) != QDialog::Accepted || !dlg.Importe()) return;
    importe = *dlg.Importe();
    if (importe <= money::Currency()) return;

    db::TZConnection& conn = dm::dmDatos->sqlBase;
    db::TTransaccion tr(conn);
    ConfirmaPermiso(conn, *autorizacion);
    t = SellaEnCaja(conn, c.iCaja);
    db::TSql ins(conn, QStringLiteral("INSERT INTO retiros (fecha, hora, FechaHora, usuario, importe, caja) "
                                      "VALUES(:fecha, :hora, :FechaHora, :usuario, :importe, :caja) RETURNING RDB$DB_KEY"));
    ins.p(QStringLiteral("fecha"), t.date())
        .p(QStringLiteral("hora"), t.time())
        .p(QStringLiteral("FechaHora"), t)
        .p(QStringLiteral("usuario"), c.iUsuario)
        .c(QStringLiteral("importe"), importe)
        .p(QStringLiteral("caja"), c.iCaja)
        .Ejecuta();
    clave = ins.q.Fields(0).AsBytes();
    tr.Commit();
    guardado = true;
  });
  if (guardado) {
    synlog::Log(synlog::sllInfo, QStringLiteral("retiro: caja %1, usuario %2, importe %3")
                                     .arg(c.iCaja)
                                     .arg(c.iUsuario)
                                     .arg(importe.toSqlText()));
    AbreCajon(c);
    if (c.TipoImpresora == rezFunc::tpPrnWindows)
      rezFunc::ProtegeAccion([&] {
        ImpresionComun::AvisaSiNoSalio(ImprimeRetiro(c.iCaja, t, clave), rezConsts::sPrinterTicketName, kNoSeImprimioRetiro);
      });
    if (SustraeImporteRetiro) SustraeImporteRetiro(importe);
  }
  if (c.CodigoFoco) c.CodigoFoco();
  return guardado;
}

bool mnuRetirosconTarjetaClick(const TContexto& c) {
  synlog::Log(synlog::sllTrace, QStringLiteral("procedure TfrmVentas.mnuRetirosconTarjetaClick(Sender: TObject);"));
  bool guardado = false;
  QDateTime t;
  QByteArray clave;   // the cash-back row's own key: cash-backs of one box may share their second
  rezFunc::ProtegeAccion([&] {
    const std::optional<Autoriza::TAutorizacion> autorizacion = Autorizado(c);
    if (!autorizacion) return;
    RetiroTarjeta::TfrmRetiroTarjeta dlg(c.owner);
    if (ui::ExecModal(dlg) != QDialog::Accepted) return;
    const money::Currency importe = dlg.getImporte();
    const money::Currency comision = dlg.getComision();
    const money::Currency porcentaje = dlg.getPorcentajeComision();
    if (importe <= money::Currency()) return;

    // The cash-back and its commission stand or fall together: the drawer counts both.
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    db::TTransaccion tr(conn);
    ConfirmaPermiso(conn, *autorizacion);
    t = SellaEnCaja(conn, c.iCaja);
    db::TSql ins(conn, QStringLiteral("INSERT INTO RetirosTarjeta (fecha, hora, usuario, importe, pComision, Comision, caja) "
                                      "VALUES(:fecha, :hora, :usuario, :importe, :pComision, :Comision, :caja) "
                                      "RETURNING RDB$DB_KEY"));
    ins.p(QStringLiteral("fecha"), t.date())
        .p(QStringLiteral("hora"), t.time())
        .p(QStringLiteral("usuario"), c.iUsuario)
        .c(QStringLiteral("importe"), importe)
        .c(QStringLiteral("pComision"), porcentaje)
        .c(QStringLiteral("Comision"), comision)
        .p(QStringLiteral("caja"), c.iCaja)
        .Ejecuta();
    clave = ins.q.Fields(0).AsBytes();
    db::TSql(conn, QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, usuario, importe, caja, tipo, comentario) "
                                  "VALUES(:fecha, :hora, :usuario, :importe, :caja, 'C', NULL)"))
        .p(QStringLiteral("fecha"), t.date())
        .p(QStringLiteral("hora"), t.time())
        .p(QStringLiteral("usuario"), c.iUsuario)
        .c(QStringLiteral("importe"), comision)
        .p(QStringLiteral("caja"), c.iCaja)
        .Ejecuta();
    tr.Commit();
    guardado = true;
    synlog::Log(synlog::sllInfo, QStringLiteral("retiro con tarjeta: caja %1, usuario %2, importe %3, comisión %4")
                                     .arg(c.iCaja)
                                     .arg(c.iUsuario)
                                     .arg(importe.toSqlText(), comision.toSqlText()));
  });
  if (!guardado) return false;
  AbreCajon(c);
  if (c.TipoImpresora == rezFunc::tpPrnWindows)
    rezFunc::ProtegeAccion([&] {
      ImpresionComun::AvisaSiNoSalio(ImprimeRetiroTarjeta(c.iCaja, t.time(), t.date(), clave), rezConsts::sPrinterTicketName,
                                     kNoSeImprimioRetiroTarjeta);
    });
  synlog::Log(synlog::sllTrace, QStringLiteral("llamamos a la funcion BlinkTimerReset"));
  if (c.BlinkTimerReset) c.BlinkTimerReset();
  synlog::Log(synlog::sllTrace, QStringLiteral("enviamos el mensaje PostMessage(Application.Handle, WM_MESSAGESVENTAS, "
                                               "WM_CANCELTIMERMESSAGE,0);"));
  if (CancelaRecordatorio) CancelaRecordatorio();
  synlog::Log(synlog::sllTrace, QStringLiteral("llamamos a la funcion RetiroControl.Reset"));
  if (ResetRetiro) ResetRetiro();
  return true;
}

ImpresionComun::TResultado ImprimeRetiro(int Caja, const QDateTime& FechaHora, const QByteArray& Clave) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmVentas.ImprimeRetiro"));
  return Imprime(QStringLiteral("Retiro"), kSinRetiro, [&](ImpresionComun::TVariables& v) {
    v.Valor(QStringLiteral("Fecha"), FechaHora);
    v.Valor(QStringLiteral("Hora"), FechaHora);
    v.Entero(QStringLiteral("Caja"), Caja);
    v.ClaveFila(QStringLiteral("Clave"), Clave);
  });
}

ImpresionComun::TResultado ImprimeRetiroTarjeta(int Caja, const QTime& Hora, const QDate& Fecha, const QByteArray& Clave) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmVentas.ImprimeRetiroTarjeta"));
  return Imprime(QStringLiteral("RetiroTarjeta"), kSinRetiroTarjeta, [&](ImpresionComun::TVariables& v) {
    v.Valor(QStringLiteral("Fecha"), QDateTime(Fecha, QTime(0, 0)));
    v.Valor(QStringLiteral("Hora"), QDateTime(Fecha, Hora));
    v.Entero(QStringLiteral("Caja"), Caja);
    v.ClaveFila(QStringLiteral("Clave"), Clave);
  });
}

} // namespace Retiros
