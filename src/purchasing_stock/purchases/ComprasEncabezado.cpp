// The commands on the purchase on screen as a whole: its header (F2, with the opening of a
// stored purchase for modification), its document type and its discarding.
//
// Every header the purchase takes is written at once to all of its open rows, the
// modification state included, so that a restart finds the purchase as the screen had it.
#include "purchasing_stock/purchases/Compras.h"

#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "purchasing_stock/purchases/CompraDoc.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/dialogs/TipoComprobante.h"

#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace Compras {

namespace {

using ui::kError;

using dm::Conexion;

bool Pregunta(const QString& texto, const QString& caption)
{
  return ui::MessageBox(texto, caption, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
}

} // namespace

void TfrmCompras::mnuDocumentoClick()
{
  struct TFoco {
    TfrmCompras* f;
    ~TFoco() { f->CodigoFoco(); }
  } foco{this};
  if (!CurrentCompra)
    return;

  CompraDoc::TfrmCompraDoc dlg(this);
  dlg.sTitulo = QStringLiteral("Documento");
  dlg.bCaptura = true;
  dlg.iUsuario = iUsuario;
  dlg.SetProveedor(CurrentCompra->NombreProveedor, CurrentCompra->CveProveedor);
  dlg.SetDocumento(CurrentCompra->NombreDocumento);
  // A cancelled dialog leaves the purchase as it was, a modification included.
  if (ui::ExecModal(dlg) != CompraDoc::mrAceptar)
    return;
  const int proveedor = dlg.sClave.toInt();
  const QString documento = dlg.sDocumento;

  // The supplier has an active purchase of that document: it may open for modification, but
  // not when its payables have payments, and only with privilege A03. Refused, the purchase on
  // screen keeps the header it had.
  const int guardada = CompraGuardado::BuscaCompraActiva(Conexion(), proveedor, documento);
  std::optional<Autoriza::TAutorizacion> modifica;
  if (guardada > 0) {
    if (CompraGuardado::TieneAbonos(Conexion(), guardada)) {
      ui::MessageBox(CompraGuardado::MensajeAbonos(), kError, ui::MB_OK | ui::MB_ICONERROR);
      return;
    }
    // The header names the stored purchase this one already modifies: it stays that
    // modification, with its lines as edited and the stored date. Opening it again would drop
    // the edits, and declining would make it a new purchase stored beside the one it replaces.
    if (CurrentCompra->IsModify && CurrentCompra->Clave == guardada) {
      CurrentCompra->NombreProveedor = dlg.sNombreProv;
      MuestraEncabezado();
      Areas->ActualizaEncabezado(*CurrentCompra);
      return;
    }
    modifica = Autoriza::TAutorizacion{QStringLiteral("A03"), iUsuario};
    if (!Autoriza::SolicitaAutorizacion(this, iUsuario, modifica->Tipo, QString(), false, &modifica->Usuario)) {
      ui::MessageBox(QStringLiteral("No cuenta con permiso para modificar una compra."), kError,
                     ui::MB_OK | ui::MB_ICONERROR);
      return;
    }
  }

  CurrentCompra->IsModify = false;
  CurrentCompra->AutorizacionModifica.reset();
  CurrentCompra->Clave = 0;
  // The save confirms the leave of a moved date.
  CurrentCompra->AutorizacionFecha = dlg.AutorizacionFecha;
  CurrentCompra->NombreDocumento = documento;
  CurrentCompra->NombreProveedor = dlg.sNombreProv;
  CurrentCompra->CveProveedor = proveedor;
  CurrentCompra->Fecha = QDateTime(dlg.GetFecha(), QTime(0, 0));
  CurrentCompra->IsIvaChecked = dlg.GetIvaChecked();
  CurrentCompra->FechaCaptura = QDateTime(QDate::currentDate(), QTime(0, 0));
  bDescuentoProveedor = dlg.bDescuento;
  // The header shows; the totals' "IVA:" caption names the tax amount and stays as it is.
  MuestraEncabezado();

  if (guardada > 0 &&
      Pregunta(QStringLiteral("Se encontró un documento con el nombre asignado, desea abrirlo para modificar?"),
               QStringLiteral("Modificar Documento"))) {
    synlog::Log(synlog::sllInfo, QStringLiteral("Se abre la compra %1 para modificarla").arg(guardada));
    // The header the dialog gave: it stays when the stored purchase cannot be opened and no line
    // was on screen to go back to.
    const QDateTime fecha = CurrentCompra->Fecha, fechaCaptura = CurrentCompra->FechaCaptura;
    const QDateTime hora = CurrentCompra->Hora;
    const QString tipoDocumento = CurrentCompra->TipoDocumento;
    const std::optional<Autoriza::TAutorizacion> autorizacionFecha = CurrentCompra->AutorizacionFecha;
    // The lines on screen give way to the stored ones in one transaction: when the engine
    // refuses a row on the way, the purchase is what it was before F2, on screen and in its
    // rows, never a modification holding part of the stored lines, which the save would put in
    // place of the whole stored purchase.
    std::optional<db::TTransaccion> tr(std::in_place, Conexion());
    try {
      if (CurrentCompra->Count() > 0)
        EliminaCompraGuardada();
      // The stored purchase's date, capture moment and type: the save keeps them.
      db::TSql s(Conexion(), QStringLiteral("SELECT fecha, fecha_cap, hora, tipo FROM compras WHERE clave = :clave"));
      db::TZQuery& q = s.p(QStringLiteral("clave"), guardada).Abre();
      if (!q.Eof()) {
        if (!q.FieldByName(QStringLiteral("fecha")).IsNull())
          CurrentCompra->Fecha = QDateTime(q.FieldByName(QStringLiteral("fecha")).AsDate(), QTime(0, 0));
        if (!q.FieldByName(QStringLiteral("fecha_cap")).IsNull())
          CurrentCompra->FechaCaptura = QDateTime(q.FieldByName(QStringLiteral("fecha_cap")).AsDate(), QTime(0, 0));
        if (!q.FieldByName(QStringLiteral("hora")).IsNull())
          CurrentCompra->Hora =
              QDateTime(CurrentCompra->FechaCaptura.date(), q.FieldByName(QStringLiteral("hora")).AsTime());
        const QString tipo = ComprasTypes::NombreComprobante(q.FieldByName(QStringLiteral("tipo")).AsString().trimmed());
        if (tipo == ComprasTypes::kMercancia || tipo == ComprasTypes::kGasto || tipo == ComprasTypes::kAjuste) {
          CurrentCompra->TipoDocumento = tipo;
          txtComprobante->setText(tipo);
        }
      }
      q.Close();
      CurrentCompra->Clave = guardada;
      // The stored purchase keeps its own date: no moved date is saved.
      CurrentCompra->AutorizacionFecha.reset();
      MuestraEncabezado();
      // The copied lines are written to the open rows as a modification of the stored purchase;
      // the save confirms the leave it was opened with.
      CurrentCompra->IsModify = true;
      CurrentCompra->AutorizacionModifica = modifica;
      if (!RecuperaFromCompraAnterior(guardada, true)) {
        CurrentCompra->IsModify = false;
        CurrentCompra->Clave = 0;
      }
      if (CurrentCompra->Count() > 0)
        CurrentCompra->FocusedItem = CurrentCompra->GetItem(0);
      Areas->ActualizaEncabezado(*CurrentCompra);
      tr->Commit();
    } catch (...) {
      tr.reset();
      CurrentCompra->IsModify = false;
      CurrentCompra->Clave = 0;
      CurrentCompra->AutorizacionModifica.reset();
      if (Areas->LeeCompra(CurrentCompra->Ticket, *CurrentCompra, cveAlmacen)) {
        // The purchase as its rows hold it; the leave of a moved date is asked again.
        CurrentCompra->AutorizacionFecha.reset();
      } else {
        CurrentCompra->Clear();
        CurrentCompra->FocusedItem = nullptr;
        CurrentCompra->Fecha = fecha;
        CurrentCompra->FechaCaptura = fechaCaptura;
        CurrentCompra->Hora = hora;
        CurrentCompra->TipoDocumento = tipoDocumento;
        CurrentCompra->AutorizacionFecha = autorizacionFecha;
        LimpiaEquivalencias();
      }
      MuestraEncabezado();
      RefrescaLista();
      SeleccionaRenglon();
      CalculaTotales();
      CuentaArticulos();
      throw;
    }
  } else {
    Areas->ActualizaEncabezado(*CurrentCompra);
  }
  if (guardada > 0) {
    RefrescaLista();
    SeleccionaRenglon();
    CalculaTotales();
    CuentaArticulos();
  }
}

void TfrmCompras::btn2Click()
{
  struct TFoco {
    TfrmCompras* f;
    ~TFoco() { f->CodigoFoco(); }
  } foco{this};
  if (!CurrentCompra)
    return;

  TipoComprobante::TfrmTipoComprobante dlg(this);
  dlg.sTipo = QStringLiteral("COMPRA");
  const QString actual = ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento);
  dlg.sComprobante = actual;
  dlg.iUsuario = iUsuario;
  if (ui::ExecModal(dlg) != QDialog::Accepted)
    return;
  const QString nuevo = dlg.sComprobante;

  // The same type again keeps every line: only a change of type looks at them.
  if (nuevo != actual) {
    const bool aGasto = nuevo == ComprasTypes::kGasto;
    const QString pregunta = aGasto ? QStringLiteral("¿Desea eliminar todos los artículos que no sean gastos?")
                                    : QStringLiteral("¿Desea eliminar todos los artículos que sean gastos?");
    for (int i = 0; i < CurrentCompra->Count(); ++i) {
      const int tipo = CurrentCompra->GetItem(i)->Tipo;
      const bool cabe = aGasto ? (tipo == 4 || tipo == -1) : tipo != 4;
      if (cabe)
        continue;
      if (Pregunta(pregunta, QStringLiteral("Gastos"))) {
        EliminaCompraGuardada();
        RefrescaLista();
        LimpiaEquivalencias();
        break;
      }
    }
  }
  txtComprobante->setText(nuevo);
  CurrentCompra->TipoDocumento = nuevo;
  // The kept lines' rows carry the new type, for a restart.
  if (CurrentCompra->Count() > 0)
    Areas->ActualizaEncabezado(*CurrentCompra);
  CalculaTotales();
  CuentaArticulos();
}

void TfrmCompras::mnuCancelaActualClick()
{
  struct TFoco {
    TfrmCompras* f;
    ~TFoco() { f->CodigoFoco(); }
  } foco{this};
  if (!CurrentCompra)
    return;
  if (!Pregunta(QStringLiteral("Se cancelará la compra actual"), QStringLiteral("Cancelar")))
    return;
  EliminaCompraGuardada();
  InicializaDatos();
  // The header goes with the boxes that showed it: what is not on screen is not saved with
  // the next lines, nor does a discarded modification cancel its stored purchase.
  CurrentCompra->Initialize();
  CurrentCompra->IsModify = false;
  CurrentCompra->TipoDocumento = Config.sComprobanteDef;
  txtComprobante->setText(Config.sComprobanteDef);
  txtDescuentoGeneral->clear();
  LimpiaEquivalencias();
  CuentaArticulos();
  CalculaTotales();
}

} // namespace Compras
