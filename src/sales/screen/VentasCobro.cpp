/*
 * Checks the ticket on screen and takes it through payment, saving, printing and the reset to a
 * fresh ticket. mnuPagarClick() drives it: ValidaVenta() first, then a confirmation or the payment
 * dialog according to the document type, then VentaGuardado::GuardaDatos(), and the steps after
 * the save run once that has returned without throwing. Validation and payment both read the
 * document type from txtComprobante, so that text and the ticket's own type have to agree.
 * PagosManagerGlobal carries the payments from the dialog to the save and to the cash count, so it
 * may be emptied only after both.
 */
#include "sales/screen/Ventas.h"

#include "catalogue/sat/Cfdi.Classes.h"
#include "catalogue/PagoTypes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/GanchosVenta.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace Ventas {

namespace {

const QString kErrorFactura = QStringLiteral("Error!!!");

// A value is missing when nothing is left after trimming blanks and control characters.
bool Falta(const QVariant& valor) { return !valor.isValid() || rezFunc::Recorta(valor.toString()).isEmpty(); }

void Rechaza(const QString& texto, const QString& caption = kErrorFactura)
{
  ui::MessageBox(texto, caption, ui::MB_OK | ui::MB_ICONERROR);
}

// Binds a parameter only when its name is given, so the same helper serves the one-row company
// queries and the lookups by key. An invalid result needs no handling by the callers, because
// Falta() counts it as missing.
QVariant Valor(const QString& sql, const QString& parametro = QString(), const QVariant& valor = QVariant())
{
  db::TSql s(dm::dmDatos->sqlBase, sql);
  if (!parametro.isEmpty())
    s.p(parametro, valor);
  return s.Escalar();
}

} // namespace

// Picks the check by document type: FACTURA and APARTADO need a customer, FACTURA then goes
// through ValidaFacturacion(), and the rest go to ValidaCantidadDevolucion(), which accepts at
// once whatever is not a return. The helpers show their own message, so a caller that gets false
// has nothing left to report.
bool TfrmVentas::ValidaVenta()
{
  // Forgets the reason of an earlier refused attempt; ValidaFacturacion() sets it again if an
  // article still lacks something.
  ArticuloRequerimientoSat = VentasTypes::arNone;
  bool valida = true;
  const QString tipo = txtComprobante->text();
  if ((tipo == QStringLiteral("FACTURA") || tipo == QStringLiteral("APARTADO")) &&
      (!CurrentTicket || CurrentTicket->Cliente == 0)) {
    Rechaza(QStringLiteral("Selecciona un cliente."));
    valida = false;
  } else if (tipo == QStringLiteral("FACTURA")) {
    valida = ValidaFacturacion();
    if (!valida) {
      // The state goes in before the repaint, so that the rows are drawn with it already on.
      SystemStates.Include(stMostrarArticulosSat);
      Modelo->RepintaTodo();
    }
  } else {
    valida = ValidaCantidadDevolucion();
  }
  if (!valida)
    CodigoFoco();
  return valida;
}

// Stops at the first thing missing, so the user gets one message at a time: company data,
// customer, units, articles, payment types and last the taxes. It needs a ticket with a customer,
// which ValidaVenta() has made sure of before calling.
bool TfrmVentas::ValidaFacturacion()
{
  const QString empresa = QStringLiteral("\rDirijase a Sistema -> Datos de la Empresa.");
  const QString clientes = QStringLiteral("\rDirijase a Catálogos -> Clientes.");
  const QString articulos = QStringLiteral("\rDirijase a Catálogos -> Artículos o haga doble clic sobre el artículo.");
  // Opens the configuration file again on each call, so a folder or key file set a moment ago
  // counts without reopening the screen. An absent entry comes back as the empty default and is
  // refused by Falta().
  auto ini = [](const QString& clave) {
    return ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Empresa"), clave, QString());
  };
  const int cliente = CurrentTicket ? CurrentTicket->Cliente : 0;
  const QString kCliente = QStringLiteral("cliente");

  if (Falta(Valor(QStringLiteral("SELECT RFC FROM Empresa")))) {
    Rechaza(QStringLiteral("El RFC del Emisor no se encuentra asignado.") + empresa);
    return false;
  }
  if (Falta(Valor(QStringLiteral("SELECT ClaveRegimenFiscal FROM Empresa")))) {
    Rechaza(QStringLiteral("El Regimen Fiscal del Emisor no se encuentra asignado.") + empresa);
    return false;
  }
  if (Falta(ini(QStringLiteral("DirFacturas")))) {
    Rechaza(QStringLiteral("La carpeta donde se almacenarán las facturas no se encuentra asignada.") + empresa);
    return false;
  }
  if (Falta(Valor(QStringLiteral("SELECT CP FROM Empresa")))) {
    Rechaza(QStringLiteral("El Codigo Postal de la empresa no se encuentra Asignado.") + empresa);
    return false;
  }
  if (Falta(ini(QStringLiteral("FileKey")))) {
    Rechaza(QStringLiteral("No se encuentra seleccionado el Archivo Key.") + empresa);
    return false;
  }
  if (Falta(ini(QStringLiteral("FileCer")))) {
    Rechaza(QStringLiteral("No se encuentra seleccionado el Archivo Cer.") + empresa);
    return false;
  }
  if (Falta(Valor(QStringLiteral("SELECT RfcEmp FROM Clientes WHERE Clave = :cliente"), kCliente, cliente))) {
    Rechaza(QStringLiteral("El cliente seleccionado no tiene el RFC asignado.") + clientes);
    return false;
  }
  if (Falta(Valor(QStringLiteral("SELECT Empresa FROM Clientes WHERE Clave = :cliente"), kCliente, cliente))) {
    Rechaza(QStringLiteral("El cliente seleccionado no tiene el Nombre asignado.") + clientes);
    return false;
  }
  if (Falta(Valor(QStringLiteral("SELECT ClaveRegimenFiscal FROM Clientes WHERE Clave = :cliente"), kCliente, cliente))) {
    Rechaza(QStringLiteral("El cliente seleccionado no tiene la clave del régimen fiscal asignada.") + clientes);
    return false;
  }
  const auto& lineas = CurrentTicket->List();
  // Asks the database line by line; a unit that is not in Unidades is refused just like one whose
  // ClaveSat is blank.
  for (const auto& l : lineas) {
    if (Falta(Valor(QStringLiteral("SELECT ClaveSat FROM Unidades WHERE Clave = :unidad"), QStringLiteral("unidad"),
                    l->ClaveUnidad))) {
      Rechaza(QStringLiteral("Una o más unidades no tienen asignada la clave del SAT.\r"
                             "Dirijase a Catálogos -> Unidades de Medida."));
      return false;
    }
  }
  for (const auto& l : lineas) {
    // Relies on the mark already held in the line's SatStates, unlike the unit and tax-object
    // checks around it, which query the database.
    if (l->SatStates.Contains(VentasTypes::arNoAssignedClaveSat)) {
      ArticuloRequerimientoSat = VentasTypes::arNoAssignedClaveSat;
      Rechaza(QStringLiteral("Uno o más artículos no tienen asignada la clave del SAT.") + articulos);
      return false;
    }
  }
  for (const auto& l : lineas) {
    if (Falta(Valor(QStringLiteral("SELECT ClaveObjetoImpuesto FROM Articulos WHERE Clave = :articulo"),
                    QStringLiteral("articulo"), l->Clave))) {
      Rechaza(QStringLiteral("Uno o más artículos no tienen asignada la Clave de Objeto de Impuesto.") + articulos);
      return false;
    }
  }
  {
    // Goes over the whole TipoPago table, not just the types this sale will use, since the payment
    // has not been chosen yet. The query q is a reference obtained from s, so s has to live as
    // long as the loop.
    db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT ClaveSat FROM TipoPago"));
    auto& q = s.Abre();
    for (; !q.Eof(); q.Next()) {
      if (Falta(q.Fields(0).Value())) {
        Rechaza(QStringLiteral("Uno o más tipos de pago no tienen asignada la clave del SAT.\r"
                               "Dirijase a Catalogos -> Tipos de Pago."));
        return false;
      }
    }
  }
  bool falta02 = false;
  for (const auto& l : lineas) {
    // The combined mark is worked out afresh on each attempt, otherwise a line whose taxes were
    // assigned since the last refusal would keep it.
    l->SatStates.Exclude(VentasTypes::arNoAssignedImpuestos02);
    // Both marks are needed: a line with tax object 02 and no taxes is refused, while one with 02
    // and taxes, or with no taxes under another tax object, passes.
    if (l->SatStates.Contains(VentasTypes::arAssignedClaveObjetoImpuesto02) &&
        l->SatStates.Contains(VentasTypes::arNoAssignedImpuestos)) {
      l->SatStates.Include(VentasTypes::arNoAssignedImpuestos02);
      // No return here, unlike the loops above: the remaining lines must be marked too before the
      // message is shown.
      falta02 = true;
    }
  }
  if (falta02) {
    ArticuloRequerimientoSat = VentasTypes::arNoAssignedImpuestos02;
    Rechaza(QStringLiteral("Uno o más artículos tiene asignado el Objeto de impuesto = 02, pero no tiene impuestos "
                           "asignados.") +
            articulos);
    return false;
  }
  return true;
}

// Compares each line with what its sold line still has to give back and refuses at the first
// excess. Documents other than DEVOLUCION pass untouched.
bool TfrmVentas::ValidaCantidadDevolucion()
{
  if (txtComprobante->text() != QStringLiteral("DEVOLUCION") || !CurrentTicket)
    return true;
  bool ok = false;
  // A VentaRef that is not a whole number leaves ok false; no line is then looked up and the
  // available quantity stays at zero for all of them.
  const int ventaRef = CurrentTicket->VentaRef.toInt(&ok);
  for (const auto& l : CurrentTicket->List()) {
    Currency disponible;
    // What is left of the sold line this one gives back (a line stored without a returned
    // quantity has all of it left); a line that gives back no sold line has nothing to return.
    if (ok && l->OrdenVentaRef >= 0) {
      const QVariant v = db::TSql(dm::dmDatos->sqlBase,
                                  QStringLiteral("SELECT cantidad - COALESCE(devolucion, 0) AS disponible FROM ventasdet "
                                                 "WHERE venta = :venta AND juego = 0 AND orden = :orden"))
                             .p(QStringLiteral("venta"), ventaRef)
                             .p(QStringLiteral("orden"), l->OrdenVentaRef)
                             .Escalar();
      // When the sold line is not found, disponible keeps its initial zero, so a positive quantity
      // is refused.
      if (v.isValid())
        disponible = v.value<Currency>();
    }
    // With 5 sold and 2 already returned, 3 are available: returning 3 passes, returning 4 is
    // refused and the message gives 3 as the maximum.
    if (l->Cantidad > disponible) {
      Rechaza(QStringLiteral("El máximo a devolver para ") + l->Articulo + QStringLiteral(" es: ") +
                  ui::CurrToStr(disponible),
              QStringLiteral("Error"));
      return false;
    }
  }
  return true;
}

// --- Paying and saving ----------------------------------------------------------------------


namespace {

// The documents saved without the payment dialog, with their confirmation.
struct TConfirmacion {
  // The type is compared as Latin-1 and has to stay plain ASCII; texto and caption are read as
  // UTF-8, so they may carry accents.
  const char* tipo;
  const char* texto;
  const char* caption;
};
// A type listed here skips the payment dialog. PEDIDO is left out because it also demands a
// customer and has its own branch; any other unlisted type, APARTADO included, goes to the payment
// dialog.
const TConfirmacion kConfirmaciones[] = {
    {"AJUSTE", "Se guardará el ajuste", "Ajuste"},
    {"COTIZACION", "Se guardará la cotización", "Cotización"},
    {"DEVOLUCION", "Se guardará la devolución", "Devolución"},
};

// Decides the caption of btn1 after a save, nothing more; whether the payment dialog opens is
// settled by the branches of mnuPagarClick().
bool SeCobra(const QString& tipo)
{
  return tipo == QStringLiteral("FACTURA") || tipo == QStringLiteral("NOTA") || tipo == QStringLiteral("TICKET");
}

} // namespace

// Adds up the CONTADO payments and hands the sum to the hook, if one is set. Payments of 100 in
// CONTADO and 50 in TARJETA report 100. It has to run before PagosManagerGlobal is cleared.
void TfrmVentas::AcumulaEfectivoRetiro()
{
  Currency efectivo;
  for (int i = 0; i < PagosManagerGlobal->Count(); ++i) {
    const PagoTypes::TPagoItem* p = PagosManagerGlobal->Items(i);
    if (p->Modo() == QStringLiteral("CONTADO"))
      efectivo += p->Importe();
  }
  if (auto& gancho = GanchosVenta::AcumulaEfectivo())
    gancho(efectivo);
}

void TfrmVentas::mnuPagarClick()
{
  // The dialogs below run their own event loop, so the command could arrive again while a save is
  // under way; a second entry is dropped here.
  if (SystemStates.Contains(stSavingVenta) || SystemStates.Contains(stFindingCode))
    return;
  // Takes the saving state out and returns the focus to the code box on every way out, early
  // returns and exceptions included.
  struct Final {
    TfrmVentas* v;
    ~Final()
    {
      v->SystemStates.Exclude(stSavingVenta);
      v->CodigoFoco();
    }
  };
  if (!CurrentTicket || Modelo->rowCount() == 0 || !ValidaVenta()) {
    CodigoFoco();
    return;
  }
  SystemStates.Include(stSavingVenta);
  // Declared after the state is set and past the early returns, so its destructor undoes only what
  // this call did.
  Final final{this};

  const QString tipo = txtComprobante->text();
  bool aceptada = false;
  bool conPagos = false;
  std::vector<Autoriza::TAutorizacion> autorizaciones;   // the leaves the payment was given
  // Payments left from an earlier attempt must not reach this save; the documents that are just
  // confirmed are stored with this list empty.
  PagosManagerGlobal->Clear();
  // Created even when no invoice data will come, because GuardaDatos() is given the object itself,
  // not a pointer that could be null.
  std::unique_ptr<Cfdi::Classes::TclsFactura> factura = std::make_unique<Cfdi::Classes::TclsFactura>();
  const TConfirmacion* confirmacion = nullptr;
  for (const auto& c : kConfirmaciones)
    if (tipo == QLatin1String(c.tipo))
      confirmacion = &c;
  if (confirmacion) {
    aceptada = ui::MessageBox(QString::fromUtf8(confirmacion->texto), QString::fromUtf8(confirmacion->caption),
                              ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
  } else if (tipo == QStringLiteral("PEDIDO")) {
    // Tests the customer text on screen, not the ticket's customer number.
    if (!rezFunc::Recorta(txtCliente->text()).isEmpty()) {
      aceptada = ui::MessageBox(QStringLiteral("Se guardará el pedido"), QStringLiteral("Pedido"),
                                ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
    } else {
      ui::MessageBox(QStringLiteral("Introduzca un cliente"), QStringLiteral("Pedido"), ui::MB_OK | ui::MB_ICONERROR);
      return;
    }
  } else {
    // Final does not remove this state, so each exit from here on has to exclude it itself.
    SystemStates.Include(stShowingData);
    // Without a configured default this gives 0, and the dialog is then left with its own payment
    // type.
    int tipoPago = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT FIRST 1 pagodef FROM config")).Escalar().toInt();
    if (CurrentTicket->IsPagoTarjeta) {
      // For a ticket marked as card payment, the first TARJETA type by name whose aplica contains
      // V replaces the default; if there is none, the default stands.
      const QVariant tarjeta =
          db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT FIRST 1 clave FROM tipopago t WHERE aplica LIKE '%V%' "
                                                        "AND modo = 'TARJETA' ORDER BY nombre"))
              .Escalar();
      if (tarjeta.isValid())
        tipoPago = tarjeta.toInt();
    }
    Pago::TfrmPago dlg(this);
    dlg.rTotal = rTotal;
    dlg.rLimiteCredito = Currency::fromDouble(CurrentTicket->LimiteCredito);
    dlg.sTipoOper = QStringLiteral("V");
    dlg.iCliente = CurrentTicket->Cliente;
    dlg.cveCard = CurrentTicket->CveIDCard;
    dlg.rDescuentos = Currency();
    dlg.dteFecha = QDate::currentDate();
    // The credit limit is checked as the shop's settings say now: another workstation may have
    // switched the check since this screen read its settings (the save reads it again).
    Config.bLimiteCred = VentaGuardado::LimiteCreditoRevisado(dm::dmDatos->sqlBase);
    dlg.bLimiteCred = Config.bLimiteCred;
    dlg.iUsuario = iUsuario;
    dlg.SetTipoComprobante(VentaGuardado::LetraComprobante(tipo));
    if (tipoPago > 0)
      dlg.setTipoPago(tipoPago);
    ui::ExecModal(dlg);
    rCambio = dlg.rCambio;
    aceptada = dlg.bAceptar;
    if (aceptada) {
      // The dialog dies at the end of this branch, so its payments, invoice data and authorization
      // are copied out here for the save.
      PagosManagerGlobal->Assign(&dlg.PagosManager);
      if (dlg.clsFactura())
        factura->Assign(dlg.clsFactura());
      if (dlg.AutorizacionAnticipo)
        autorizaciones.push_back(*dlg.AutorizacionAnticipo);
      conPagos = true;
    }
  }
  if (!aceptada) {
    SystemStates.Exclude(stShowingData);
    return;
  }
  // rCambio is a member and may still hold the change of the previous sale; a document without
  // payments must be saved with zero.
  if (!conPagos)
    rCambio = Currency();

  // The save: all of it or nothing; a failure leaves the ticket on screen as it was.
  VentaGuardado::TParametros p;
  // Filled after the dialog has closed and rCambio is settled, since the values are taken at this
  // point.
  p.iCaja = iCaja;
  p.iUsuario = iUsuario;
  p.CveClienteGeneral = CveClienteGeneral;
  p.cveAlmacenTrabajo = Config.cveAlmacenTrabajo;
  p.rSubtotal = rSubtotal;
  p.rIva = rIva;
  p.rIeps = rIeps;
  p.rTotal = rTotal;
  p.rRedondeo = rRedondeo;
  p.rCambio = rCambio;
  p.sTarjeta = txtCardID->text();
  p.Autorizaciones = autorizaciones;
  VentaGuardado::TGuardado g;
  try {
    g = VentaGuardado::GuardaDatos(dm::dmDatos->sqlBase, *CurrentTicket, *PagosManagerGlobal, *factura, Config, p);
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    // The leave of the payment was taken away before the save: nothing was stored.
    SystemStates.Exclude(stShowingData);
    PagosManagerGlobal->Clear();
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" La venta no se guardó y sigue en pantalla."),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const std::exception& e) {
    SystemStates.Exclude(stShowingData);
    PagosManagerGlobal->Clear();
    rezFunc::MuestraErrorAplicacion(e);
    return;
  }
  // The number, the date and the invoice go into members before ImprimeComprobante(), which
  // receives no arguments. After the move the local factura is null and must not be used below.
  sNumComp = g.sNumComp;
  FechaHora = g.FechaHora;
  FclsFactura = std::move(factura);

  // After the commit: the withdrawal watcher, the print, the change.
  rezFunc::ProtegeAccion([this] { AcumulaEfectivoRetiro(); });
  // Guarded separately from the cash count, so that trouble in one does not skip the other or the
  // reset of a sale that is already stored.
  rezFunc::ProtegeAccion([this] { ImprimeComprobante(); });
  PagosManagerGlobal->Clear();
  FijaSinDescuento(false);
  // What the customer's card had spent of what the returned goods earned stays spent.
  if (g.TarjetaNoRetirado > Currency())
    ui::MessageBox(QStringLiteral("La devolución se guardó. La tarjeta del cliente ya había gastado %1 de lo que ganó "
                                  "con lo devuelto: se le quitó lo que tenía y esa cantidad no se le pudo quitar.")
                       .arg(ui::FormatCurr(QStringLiteral("#,##0.00"), g.TarjetaNoRetirado)),
                   QStringLiteral("Devolución"), ui::MB_OK | ui::MB_ICONWARNING);
  {
    // Shown for every saved document, paid or not; those that were only confirmed show zero
    // change, except a return, which shows the cash to hand back. The ticket is reset only after
    // this dialog closes.
    Cambio::TfrmCambio cambio(this);
    cambio.lblComprobante->setText(tipo);
    cambio.txtComprobante->setText(QString::number(sNumComp.toInt()));
    // A return hands back in cash what the customer had paid beyond the sale's new total.
    cambio.rCambio = tipo == QStringLiteral("DEVOLUCION") ? g.EfectivoDevolucion : (conPagos ? rCambio : Currency());
    ui::ExecModal(cambio);
  }
  SystemStates.Exclude(stShowingData);

  // A fresh ticket of the default type (its stored rows went with the save).
  Motor->PromotionContainer().Clear();
  // Clear and Initialize come first, because the values set next would otherwise be at the mercy
  // of that reset.
  CurrentTicket->Clear();
  CurrentTicket->Initialize();
  CurrentTicket->IsPagoTarjeta = false;
  // The next sale starts from the configured layaway days, not those of the sale just saved.
  CurrentTicket->DaysToApartado = Config.FDiasApartado;
  // The sale's customer went with it: its discount, credit and customer key too.
  FijaDescuentoCliente(0);
  iCliente = 0;
  rLimiteCredito = Currency();
  // Keeps the menu's check in step with IsPagoTarjeta, switched off above.
  mnuPagoTarjeta->setChecked(false);
  MuestraTarjeta();
  RefrescaLista();
  // The text, Comprobante and TipoComprobante change together: the next validation and payment go
  // by the text, while the ticket carries the name and its letter.
  txtComprobante->setText(Config.sComprobanteDef);
  CurrentTicket->Comprobante = Config.sComprobanteDef;
  CurrentTicket->TipoComprobante = VentaGuardado::LetraComprobante(Config.sComprobanteDef);
  RefrescaEncabezado();
  Botones();
  btn1->setText(SeCobra(Config.sComprobanteDef) ? QStringLiteral("Cobrar - Enter") : QStringLiteral("Guardar - Enter"));
  // The day's count last, once the stored sale is off the screen: a read that fails here (the
  // connection lost after the commit) is reported and never leaves the sale on screen to be
  // charged a second time.
  rezFunc::ProtegeAccion([this] { CuentaVentasDia(); });
}

} // namespace Ventas
