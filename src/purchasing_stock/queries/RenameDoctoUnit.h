#pragma once
// TfrmRenameDocto: the prompt for a purchase's new document name, in capitals, at most 13
// characters. It is the comment prompt of the sales screen with its own caption and label,
// and shares that prompt's stored position (config.ini [Comentarios] Posx / Posy).
//
//   RenameDoctoUnit::TfrmRenameDocto dlg(this);
//   dlg.memComentario->setText(actual);
//   if (ui::ExecModal(dlg) == QDialog::Accepted) nuevo = dlg.memComentario->text().trimmed();
#include "sales/screen/dialogs/Comentario.h"

namespace RenameDoctoUnit {

inline constexpr int kLargoDocumento = 13;

class TfrmRenameDocto : public Comentario::TfrmComentario {
  Q_OBJECT
public:
  explicit TfrmRenameDocto(QWidget* owner = nullptr);
};

} // namespace RenameDoctoUnit
