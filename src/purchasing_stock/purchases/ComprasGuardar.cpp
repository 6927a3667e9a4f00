// Saving the purchase on screen (F10) and cancelling a stored purchase (F9).
//
// The dialogs come first (payment, or the adjustment question; the header dialog of F9), then
// one call to the save engine (CompraGuardado), which stores everything or nothing. Ticket,
// drawer and change follow only a committed save; a failed one leaves the purchase on screen,
// lines, header and open rows as they were, with the error shown.
#include "purchasing_stock/purchases/Compras.h"

#include "cash_reports/ReimprimirImpresion.h"
#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/CompraDoc.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/screen/dialogs/DlgImpresion.h"
#include "sales/screen/dialogs/Pago.h"

#include <QCheckBox>
#include <QLineEdit>

namespace Compras {

namespace {

const QString kErrorGuardar = QStringLiteral("Error!!!");
using ui::kError;
const QString kSinPermisoModificar = QStringLiteral("No cuenta con permiso para modificar una compra.");

using dm::Conexion;

void Error(const QString& texto, const QString& caption = kError)
{
  ui::MessageBox(texto, caption, ui::MB_OK | ui::MB_ICONERROR);
}

// An error of a save or a cancellation: a refusal says why in the user's words; any other
// failure (the database's) shows the engine's message.
void MuestraFalla(const std::exception& e)
{
  if (const auto* c = dynamic_cast<const CompraGuardado::ECompraError*>(&e))
    Error(c->Mensaje());
  else
    rezFunc::MuestraErrorAplicacion(e);
}

} // namespace

bool TfrmCompras::VerificaDatos()
{
  if (CurrentCompra->CveProveedor == 0) {
    Error(QStringLiteral("Selecciona un proveedor."), kErrorGuardar);
    return false;
  }
  if (CurrentCompra->NombreDocumento.isEmpty()) {
    Error(QStringLiteral("El documento debe llevar un identificador válido"), kErrorGuardar);
    return false;
  }
  return true;
}

void TfrmCompras::EliminaCompraGuardada()
{
  if (!CurrentCompra)
    return;
  Areas->EliminaCompraGuardada(*CurrentCompra);
  CurrentCompra->Clear();
}

void TfrmCompras::mnuGuardarClick()
{
  if (!CurrentCompra || SystemStates.Contains(ComprasTypes::stSavingCompra))
    return;
  // The state set is empty again however the command ends; the code box gets the focus back.
  struct TFin {
    TfrmCompras* f;
    ~TFin()
    {
      f->SystemStates.Clear();
      f->CodigoFoco();
    }
  } fin{this};

  if (CurrentCompra->Count() == 0) {
    Error(QStringLiteral("La compra no tiene artículos."), kErrorGuardar);
    return;
  }
  if (!VerificaDatos())
    return;
  // A modification recovered with its open rows (the screen was closed or the program
  // restarted) comes back without the leave it was opened with: the right to modify is asked
  // again, as opening it asks, before anything is paid; the save confirms it as any leave.
  if (CurrentCompra->IsModify && !CurrentCompra->AutorizacionModifica) {
    Autoriza::TAutorizacion modifica{QStringLiteral("A03"), iUsuario};
    if (!Autoriza::SolicitaAutorizacion(this, iUsuario, modifica.Tipo, QString(), false, &modifica.Usuario)) {
      Error(kSinPermisoModificar);
      return;
    }
    CurrentCompra->AutorizacionModifica = modifica;
  }
  // So does a new purchase whose date the header dialog moved away from its capture day (A04):
  // the date stays, the leave it was moved with does not.
  if (!CurrentCompra->IsModify && !CurrentCompra->AutorizacionFecha &&
      CurrentCompra->Fecha.date() != CurrentCompra->FechaCaptura.date()) {
    Autoriza::TAutorizacion fecha{QStringLiteral("A04"), iUsuario};
    if (!Autoriza::SolicitaAutorizacion(this, iUsuario, fecha.Tipo, QString(), false, &fecha.Usuario)) {
      Error(CompraDoc::kSinPermisoFecha);
      return;
    }
    CurrentCompra->AutorizacionFecha = fecha;
  }
  SystemStates.Include(ComprasTypes::stSavingCompra);
  SystemStates.Include(ComprasTypes::stShowingData);
  CalculaTotales();

  // The type of the purchase being saved, never what the box showed for another tab.
  const QString tipo = ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento);
  PagoTypes::TPagosManager pagos;
  bool aceptada = false;
  Currency cambio;
  if (tipo != ComprasTypes::kAjuste) {
    Pago::TfrmPago dlg(this);
    dlg.rTotal = rTotal;
    dlg.sTipoOper = QStringLiteral("C");
    dlg.dteFecha = CurrentCompra->Fecha.date();
    dlg.iUsuario = iUsuario;
    ui::ExecModal(dlg);
    aceptada = dlg.bAceptar;
    cambio = dlg.rCambio;
    if (aceptada)
      pagos.Assign(dlg.PagosManager);
  } else {
    aceptada = ui::MessageBox(QStringLiteral("Se guardará el ajuste"), QStringLiteral("Ajuste"),
                              ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
  }
  if (!aceptada)
    return;

  CompraGuardado::TParametros p;
  p.iUsuario = iUsuario;
  p.iCaja = iCaja;
  p.cveAlmacenTrabajo = Config.cveAlmacenTrabajo;
  p.sComprobante = tipo;
  p.sDocumento = txtDocumento->text();
  p.rTotal = rTotal;
  p.rDescuento = rDescuento;
  p.rIva = rIva;
  p.rIeps = rIeps;
  p.bArtProveedor = Config.bArtProveedor;
  // The leaves the header dialog was given are confirmed in the save's transaction: the
  // purchase may have stayed open a long while since.
  if (CurrentCompra->IsModify && CurrentCompra->AutorizacionModifica)
    p.Autorizaciones.push_back(*CurrentCompra->AutorizacionModifica);
  if (CurrentCompra->AutorizacionFecha)
    p.Autorizaciones.push_back(*CurrentCompra->AutorizacionFecha);
  try {
    CompraGuardado::GuardaCompra(Conexion(), *CurrentCompra, pagos, p);
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    // Nothing was stored: the purchase stays on screen.
    synlog::Log(synlog::sllError, QStringLiteral("La compra no se guardó: ") + QString::fromUtf8(e.what()));
    Error(QString::fromUtf8(e.what()) + QStringLiteral(" La compra no se guardó."), kErrorGuardar);
    return;
  } catch (const CompraGuardado::ECompraCambiada& e) {
    // Another workstation of this register and user saved the purchase, or changed its
    // lines: nothing was stored, and the tab shows the purchase as its rows hold it now.
    synlog::Log(synlog::sllError, QStringLiteral("La compra no se guardó: ") + e.Mensaje());
    Error(e.Mensaje());
    if (e.Guardada)
      NuevaCompraEnPestana();
    else
      RecargaCompra();
    return;
  } catch (const std::exception& e) {
    // Nothing was stored: the purchase stays as it is, to be corrected and saved again.
    synlog::Log(synlog::sllError, QStringLiteral("La compra no se guardó: ") + QString::fromUtf8(e.what()));
    MuestraFalla(e);
    return;
  }
  const int clave = CurrentCompra->Clave;

  // After the commit: the ticket, the drawer and the change; a failure of one is shown and
  // the others still follow, since the purchase is stored.
  bool imprime = chkPrintActive->isChecked();
  if (Config.ShowDlgPrinter) {
    DlgImpresion::TfrmImprimirDlg dlg(this);
    dlg.SetCaption(QStringLiteral("Desea imprimir el Ticket de compra?"));
    imprime = dlg.ShowModal() == ui::mrYes;
  }
  if (imprime)
    rezFunc::ProtegeAccion([clave] {
      ReimprimirImpresion::TImpresionesReimprimir impresion;
      const ImpresionComun::TResultado r = impresion.ImprimeTicketCompra(clave);
      // A missing template was reported by the printout; any other failure is told here.
      if (r != ImpresionComun::TResultado::Hecho && r != ImpresionComun::TResultado::SinPlantilla &&
          r != ImpresionComun::TResultado::SinCopia)
        Error(QStringLiteral("No se pudo imprimir el ticket de la compra %1.").arg(clave));
    });
  if (Config.EnableCajon)
    rezFunc::ProtegeAccion([] { rezFunc::AbreCajonDinero(); });
  {
    Cambio::TfrmCambio dlg(this);
    dlg.SetVisibility(false);
    dlg.rCambio = tipo == ComprasTypes::kAjuste ? Currency() : cambio;
    ui::ExecModal(dlg);
  }
  SystemStates.Exclude(ComprasTypes::stShowingData);

  // The saved purchase's open rows went with the save; the tab is ready for the next one.
  NuevaCompraEnPestana();
}

void TfrmCompras::ErrorDeComando(const std::exception& e)
{
  if (!dynamic_cast<const ComprasAreas::ERenglonCambiado*>(&e)) {
    TPantallaDocumento::ErrorDeComando(e);
    return;
  }
  // The command took back what it had changed; the rows are what stands.
  ui::MessageBox(QString::fromStdString(e.what()), QStringLiteral("Advertencia"), ui::MB_OK | ui::MB_ICONWARNING);
  RecargaCompra();
  CodigoFoco();
}

void TfrmCompras::RecargaCompra()
{
  if (!Areas->LeeCompra(CurrentCompra->Ticket, *CurrentCompra, cveAlmacen)) {
    NuevaCompraEnPestana();
    return;
  }
  MuestraEncabezado();
  RefrescaLista();
  SeleccionaRenglon();
  CuentaArticulos();
  CalculaTotales();
}

void TfrmCompras::NuevaCompraEnPestana()
{
  InicializaDatos();
  CurrentCompra->Initialize();
  CurrentCompra->IsModify = false;
  CurrentCompra->TipoDocumento = Config.sComprobanteDef;
  txtComprobante->setText(Config.sComprobanteDef);
  txtDescuentoGeneral->clear();
  RefrescaLista();
  LimpiaEquivalencias();
  CuentaArticulos();
  CalculaTotales();
}

void TfrmCompras::mnuCancelaAnteriorClick()
{
  // The purchase on screen is not touched by any path of this command.
  struct TFoco {
    TfrmCompras* f;
    ~TFoco() { f->CodigoFoco(); }
  } foco{this};

  Autoriza::TAutorizacion autorizacion{QStringLiteral("A06"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo,
                                      QStringLiteral("(Caja ") + QString::number(iCaja) + QLatin1Char(')'), false,
                                      &autorizacion.Usuario)) {
    Error(kSinPermisoModificar);
    return;
  }

  CompraDoc::TfrmCompraDoc dlg(this);
  dlg.sTitulo = QStringLiteral("Cancelar compra");
  dlg.bCaptura = false;
  dlg.TApertura = CompraDoc::taCancel;
  dlg.iUsuario = iUsuario;
  if (ui::ExecModal(dlg) != CompraDoc::mrAceptar)
    return;
  const QString documento = dlg.sDocumento;
  if (ui::MessageBox(QStringLiteral("Se cancelará el documento ") + documento, QStringLiteral("Cancelar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;

  // Exactly the purchase the dialog found; cancelled meanwhile, or never there: it does not
  // exist for this command.
  const QString noExiste = QStringLiteral("El documento ") + documento + QStringLiteral(" no existe");
  const int clave = dlg.ClaveCompra();
  if (clave <= 0) {
    Error(noExiste);
    return;
  }
  CompraGuardado::TParametros p;
  p.iUsuario = iUsuario;
  p.iCaja = iCaja;
  p.cveAlmacenTrabajo = Config.cveAlmacenTrabajo;
  p.sDocumento = documento;
  // The leave is confirmed in the cancellation's transaction: the header dialog and the
  // question may have stayed open while it was taken away.
  p.Autorizaciones = {autorizacion};
  bool cancelada = false;
  try {
    cancelada = CompraGuardado::CancelarDocumento(Conexion(), clave, p);
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    Error(QString::fromUtf8(e.what()) + QStringLiteral(" La compra no se canceló."));
    return;
  } catch (const std::exception& e) {
    synlog::Log(synlog::sllError, QStringLiteral("La compra %1 no se canceló: ").arg(clave) + QString::fromUtf8(e.what()));
    MuestraFalla(e);
    return;
  }
  if (!cancelada) {
    // Not active any more. Modified at another register meanwhile, the document stands as the
    // purchase stored in its place, which this command never looked at: it is not cancelled
    // unseen, and the message does not deny that the document exists.
    const int vigente = CompraGuardado::BuscaCompraActiva(Conexion(), dlg.ClaveProveedor(), documento);
    Error(vigente > 0 && vigente != clave
              ? QStringLiteral("El documento ") + documento +
                    QStringLiteral(" se modificó en otra caja mientras se cancelaba aquí: no se canceló. Revíselo y, si "
                                   "aún debe cancelarse, cancélelo de nuevo.")
              : noExiste);
    return;
  }
  ui::MessageBox(QStringLiteral("El documento ") + documento + QStringLiteral(" ha sido cancelado"),
                 QStringLiteral("Cancelar"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

} // namespace Compras
