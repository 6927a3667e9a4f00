/*
 * Builds dialog buttons and gives a plain widget area a button that answers Enter. Dialogs rely on
 * Qt's default button; an area relies on an event filter, which sees the key presses its child
 * controls ignored, since Qt passes those up to the parent.
 */
#include "platform/ui/Botones.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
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

namespace {

// The area owns the filter as its child, so both go together. The button may be deleted earlier:
// QPointer then becomes null and Enter is left alone.
class TBotonPorOmision : public QObject {
public:
  TBotonPorOmision(QWidget* area, QPushButton* boton) : QObject(area), FBoton(boton) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress)
      return false;
    auto* k = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier, so that one is let through, as is Shift;
    // with Ctrl or Alt the key is not taken.
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
        (k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
      return false;
    // Enter on another button is that button's business.
    QWidget* foco = QApplication::focusWidget();
    if (qobject_cast<QAbstractButton*>(foco) && foco != FBoton)
      return false;
    if (!FBoton || !FBoton->isVisible() || !FBoton->isEnabled())
      return false;
    // An editable combo box keeps Enter for itself: it is watched too, before it sees it.
    if (watched != parent() && !qobject_cast<QComboBox*>(watched))
      return false;
    // Returning true after the click stops the key, so no outer widget acts on it as well.
    FBoton->click();
    return true;
  }

private:
  QPointer<QPushButton> FBoton;
};

} // namespace

void BotonPorOmision(QWidget* area, QPushButton* boton)
{
  auto* filtro = new TBotonPorOmision(area, boton);
  area->installEventFilter(filtro);
  // Combo boxes are looked up once, so call this when the area's controls exist and have been made
  // editable.
  for (QComboBox* c : area->findChildren<QComboBox*>())
    if (c->isEditable())
      c->installEventFilter(filtro);
}

} // namespace ui
