#include "platform/ui/Botones.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace ui {

QPushButton* Boton(QWidget* padre, const QString& texto, const QString& nombre)
{
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(nombre);
  b->setAutoDefault(false);
  return b;
}

QHBoxLayout* BotonesAceptarCancelar(QDialog* dlg, QPushButton*& btnAceptar, QPushButton*& btnCancelar) {
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), dlg);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), dlg);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  // Otherwise Enter typed while Cancelar has the focus would cancel instead of accept.
  btnCancelar->setAutoDefault(false);
  auto* botones = new QHBoxLayout();
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  QObject::connect(btnCancelar, &QPushButton::clicked, dlg, &QDialog::reject);
  return botones;
}

} // namespace ui
