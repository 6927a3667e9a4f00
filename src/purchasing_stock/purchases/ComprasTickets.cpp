// The purchase tabs of the purchase screen: creating, numbering, switching and closing them,
// and reopening the purchases this register and user left open (their ComprasBackupDet rows).
// Closing a tab only drops the purchase from memory: its rows stay, and the next new tab (or
// the next opening of the screen) takes it up again.
#include "purchasing_stock/purchases/Compras.h"

#include "core/dm.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QLineEdit>

namespace Compras {

namespace {

const QString kUnaCompraAbierta = QStringLiteral("No se puede eliminar, al menos debe existir una compra abierta.");

QString Caption(const TCompra& c) { return QStringLiteral("Compra - ") + QString::number(c.TicketNumber + 1); }

} // namespace

void TfrmCompras::CreaCompra()
{
  const int numero = ComprasTypes::SiguienteNumeroCompra(*ComprasManager);
  const int ticket = Areas->ObtieneTicket(*ComprasManager);
  TCompra* compra = ComprasManager->Add();
  compra->TicketNumber = numero;
  compra->Ticket = ticket;
  compra->TipoDocumento = Config.sComprobanteDef;
  TaskBar->AddObject(Caption(*compra), compra);
  if (ComprasManager->Loaded)
    TaskBar->SetActiveTab(TaskBar->TabCount() - 1);
}

void TfrmCompras::RecuperaComprasGuardadas()
{
  SystemStates.Include(ComprasTypes::stLoadingComprasGuardadas);
  const QList<int> guardados = Areas->TicketsGuardados();
  if (guardados.isEmpty())
    CreaCompra();
  // Each new tab takes the first stored purchase not yet open: the tabs get them in order.
  for (qsizetype i = 0; i < guardados.size(); ++i)
    CreaCompra();
  ComprasManager->Loaded = true;
  ActiveTabIndex = -1;
  TaskBar->SetActiveTab(0);
  SystemStates.Clear();
}

void TfrmCompras::TaskBarAddClick()
{
  CreaCompra();
  CodigoFoco();
}

void TfrmCompras::TaskBarTabChange()
{
  if (!ComprasManager->Loaded)
    return;
  const int activa = TaskBar->ActiveTab();
  if (FCierraOtraPestana) {
    // Another tab than the shown one was closed: the strip's active index may now point at
    // another purchase; the shown purchase stays and its tab becomes the active one again.
    FCierraOtraPestana = false;
    const int propia = CurrentCompra ? TaskBar->IndexOfObject(CurrentCompra) : -1;
    if (propia >= 0) {
      ActiveTabIndex = propia;
      if (activa != propia)
        TaskBar->SetActiveTab(propia);
      return;
    }
  }
  if (activa == ActiveTabIndex && !SystemStates.Contains(ComprasTypes::stDeleteCompra))
    return;
  ActiveTabIndex = activa;
  SystemStates.Exclude(ComprasTypes::stDeleteCompra);
  CurrentCompra = nullptr;
  ComprasManager->SetCurrentCompra(nullptr);
  RefrescaLista();

  auto* compra = static_cast<TCompra*>(TaskBar->TabObject(activa));
  if (!compra || ComprasManager->IndexOf(compra) < 0)
    return;
  CurrentCompra = compra;
  ComprasManager->SetCurrentCompra(compra);
  MuestraEncabezado();
  if (compra->Loaded) {
    RefrescaLista();
    SeleccionaRenglon();
    CuentaArticulos();
  } else {
    RecuperaCompraFromDB(compra->Ticket);
    compra->Loaded = true;
  }
  lstArticulosChange();
  CalculaTotales();
}

void TfrmCompras::RecuperaCompraFromDB(int Ticket)
{
  if (!CurrentCompra)
    return;
  if (Areas->LeeCompra(Ticket, *CurrentCompra, cveAlmacen)) {
    txtComprobante->setText(ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento));
    MuestraEncabezado();
  }
  RefrescaLista();
  SeleccionaRenglon();
  CuentaArticulos();
  CalculaTotales();
}

void TfrmCompras::TaskBarCloseTab(int Index, bool& Close)
{
  if (TaskBar->TabCount() <= 1) {
    Close = false;
    ui::MessageBox(kUnaCompraAbierta, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  auto* compra = static_cast<TCompra*>(TaskBar->TabObject(Index));
  if (Index == ActiveTabIndex || (compra && compra == CurrentCompra)) {
    // The shown purchase goes: nothing may keep pointing at it.
    ActiveTabIndex = -1;
    CurrentCompra = nullptr;
    ComprasManager->SetCurrentCompra(nullptr);
    RefrescaLista();
  } else {
    FCierraOtraPestana = true;
  }
  // The stored rows stay: the purchase comes back with the next new tab or start.
  if (compra && ComprasManager->IndexOf(compra) >= 0)
    ComprasManager->Remove(compra);
  Close = true;
}

void TfrmCompras::mnuCerrarCompraActivaClick()
{
  SystemStates.Include(ComprasTypes::stDeleteCompra);
  const int activa = TaskBar->ActiveTab();
  bool cerrar = false;
  TaskBarCloseTab(activa, cerrar);
  if (cerrar)
    TaskBar->DeleteTab(activa);
  else
    SystemStates.Exclude(ComprasTypes::stDeleteCompra);
  CodigoFoco();
}

} // namespace Compras
