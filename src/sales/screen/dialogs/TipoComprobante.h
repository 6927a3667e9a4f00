#pragma once
// TfrmTipoComprobante: the short list of document types a sale ("VENTA": NOTA, TICKET) or
// a purchase ("COMPRA": GASTO, MERCANCIA) may take. Choosing a type asks its privilege
// (supervisor dialog "( name)" when the user lacks it) and remembers the choice in
// config.ini [TipoComprobante] under the context's key.
//
//   TipoComprobante::TfrmTipoComprobante dlg(owner);
//   dlg.sTipo = "VENTA"; dlg.sComprobante = actual; dlg.iUsuario = usuario;
//   dlg.VentaTree = ticket;        // the sale's lines (a return needs an empty ticket)
//   if (ui::ExecModal(dlg) == QDialog::Accepted) nuevo = dlg.sComprobante;
//
// "Aceptar" (Enter) tries the selected type; a refused choice keeps the dialog open.
// "Cancelar" and Escape close with Rejected. Position: [TipoComprobante] Posx / Posy.
#include "core/users/Autoriza.h"
#include "sales/screen/dialogs/TipoComprobanteTypes.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QPushButton;
class QTreeWidget;

namespace VentasTypes {
class TVenta;
}

namespace TipoComprobante {

// The privilege a document type needs in a context; empty for a name with none.
QString PrivilegioDe(const QString& Nombre, const QString& Contexto);
// The type name of a document letter (A, C, D, F, N, R, T); empty for any other.
QString NombreDeLetra(const QString& Letra);
// Tells the cashier that the type asked for needs the ticket's lines gone first: a return
// starts from an empty ticket, and a loaded return keeps its type while it holds the lines of
// the sale it gives back.
void AvisaListaConArticulos();

class TfrmTipoComprobante : public QDialog {
  Q_OBJECT

public:
  explicit TfrmTipoComprobante(QWidget* owner = nullptr);
  ~TfrmTipoComprobante() override;

  QString sTipo = QStringLiteral("VENTA");
  QString sComprobante;
  int32_t iUsuario = 0;
  const VentasTypes::TVenta* VentaTree = nullptr;
  // After Accepted, for a type that needs a privilege: the leave it was given (the code and
  // the user who held it), for a caller that goes on through further prompts to confirm it
  // (Autoriza::ConfirmaAutorizacion).
  std::optional<Autoriza::TAutorizacion> Autorizacion;

  QTreeWidget* lstTipos = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void btnAceptarClick();
  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormShow();
  void FormClose();
  TipoComprobanteTypes::TTipoComprobanteManager TiposManager;
  std::optional<int> FPosx, FPosy;
};

} // namespace TipoComprobante
