/*
 * Edits the focused line's comment and brings in a line's weekly sales text. An accepted comment
 * goes to the line in memory and then to its stored row; the weekly text is asked for by a query
 * object and comes back through a callback that finds the line by Id.
 */
#include "sales/Ventas.h"

#include "core/rezFunc.h"
#include "platform/ui/Dialogs.h"
#include "sales/Comentario.h"
#include "sales/VentasAreas.h"
#include "sales/VentasThreads.h"

#include <QLabel>
#include <QLineEdit>

namespace Ventas {

namespace {
// The width of ventasareas.comentario.
constexpr int kLargoComentario = 1000;
} // namespace

void TfrmVentas::Comentarios1Click() {
  TArticuloItem* renglon = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (renglon) {
    Comentario::TfrmComentario dlg(this);
    dlg.SetMaxLength(kLargoComentario);
    dlg.memComentario->setText(renglon->Comentario);
    if (ui::ExecModal(dlg) == QDialog::Accepted) {
      renglon->Comentario = rezFunc::Recorta(dlg.memComentario->text());
      Areas->ActualizaRenglon(*CurrentTicket, *renglon);
    }
  }
  // Runs on a cancelled dialog too, and when no line is focused.
  CodigoFoco();
}

void TfrmVentas::IniciaVentaSemanal(const TArticuloItem& Renglon) {
  if (!Config.ShowVentaSemanal) return;
  // Only the article key and the line's Id travel: the answer finds its line again.
  auto* hilo = new VentasThreads::TQrySemanal(Renglon.Clave, Renglon.Id, this,
                                              [this](quint64 Id, const QString& Texto) { MuestraVentaSemanal(Id, Texto); });
  hilo->start();
}

void TfrmVentas::MuestraVentaSemanal(quint64 IdRenglon, const QString& Texto) {
  // Searches every open ticket, as the cashier may have switched tickets since the request; if no
  // line has the Id any more, the text is dropped.
  if (!VentasManager) return;
  for (int i = 0; i < VentasManager->Count(); ++i) {
    TVenta* venta = VentasManager->Items(i);
    for (const auto& renglon : venta->List()) {
      if (renglon->Id != IdRenglon) continue;
      renglon->CantidadVendidaSemanal = Texto;
      // The label belongs to the focused line; another line keeps its text until
      // lstArticulosChange shows it.
      if (venta == CurrentTicket && CurrentTicket->FocusedItem == renglon.get()) lblVentasSemana->setText(Texto);
      return;
    }
  }
}

} // namespace Ventas
