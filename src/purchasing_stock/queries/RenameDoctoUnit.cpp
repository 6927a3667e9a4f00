/*
 * Adapts the finished comment prompt in the constructor alone: the base must already have created
 * memComentario and the layout.
 */
#include "purchasing_stock/queries/RenameDoctoUnit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace RenameDoctoUnit {

TfrmRenameDocto::TfrmRenameDocto(QWidget* owner) : Comentario::TfrmComentario(owner) {
  setObjectName(QStringLiteral("frmRenameDocto"));
  setWindowTitle(QStringLiteral("Nombre de Documento"));
  memComentario->setMinimumWidth(220);
  SetMaxLength(kLargoDocumento);
  // If the base's layout is not a box, the cast gives null and the prompt merely lacks its label.
  if (auto* l = qobject_cast<QBoxLayout*>(layout())) {
    auto* etiqueta = new QLabel(QStringLiteral("Nombre:"), this);
    etiqueta->setObjectName(QStringLiteral("lblNombre"));
    etiqueta->setBuddy(memComentario);
    l->insertWidget(0, etiqueta);
  }
}

} // namespace RenameDoctoUnit
