/*
 * Gives a search dialog its keyboard handling and lets its owner hook into showing, cancelling and
 * closing through pasos_. One event filter serves two separate set-ups: following the focus of a
 * list to move the default button, and passing arrow keys from entry boxes to a list.
 */
#include "platform/ui/DialogoBusqueda.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

namespace ui {

void TListaEleccion::focusInEvent(QFocusEvent* event) {
  // Setting the (empty) current row marks it as chosen, which keeps the view from taking the
  // first row as current when it gets the focus.
  if (!currentIndex().isValid()) setCurrentIndex(QModelIndex());
  QTreeView::focusInEvent(event);
}

void TDialogoBusqueda::reject() {
  // When set, Cancelar replaces the closing, so the dialog stays open unless that step closes it.
  if (pasos_.Cancelar) pasos_.Cancelar();
  else QDialog::reject();
}

void TDialogoBusqueda::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore after minimising, and
  // must not run the step again.
  if (!event->spontaneous() && pasos_.AlMostrar) pasos_.AlMostrar();
}

void TDialogoBusqueda::done(int result) {
  // Runs while the dialog is still on screen; QDialog::done hides it, so a later call does not
  // repeat the step.
  if (isVisible() && pasos_.AlCerrar) pasos_.AlCerrar();
  QDialog::done(pasos_.RechazoEsCancel && result == QDialog::Rejected ? mrCancel : result);
}

void TDialogoBusqueda::EnterEligeEnLista(QWidget* Lista, QPushButton* Buscar, QPushButton* Elegir) {
  lista_ = Lista;
  buscar_ = Buscar;
  elegir_ = Elegir;
  Lista->installEventFilter(this);
}

void TDialogoBusqueda::ListaEnfocada(bool Dentro) {
  // The old default is cleared first, leaving one of the two to answer Enter: Elegir while the
  // list has the focus, Buscar otherwise.
  QPushButton* antes = Dentro ? buscar_ : elegir_;
  QPushButton* ahora = Dentro ? elegir_ : buscar_;
  antes->setDefault(false);
  ahora->setDefault(true);
}

void TDialogoBusqueda::FlechasALista(std::vector<QWidget*> Edits, QWidget* Lista) {
  edits_ = std::move(Edits);
  listaFlechas_ = Lista;
  for (QWidget* edit : edits_) edit->installEventFilter(this);
}

bool TDialogoBusqueda::eventFilter(QObject* watched, QEvent* event) {
  if (lista_ && watched == lista_) {
    if (event->type() == QEvent::FocusIn) ListaEnfocada(true);
    else if (event->type() == QEvent::FocusOut) ListaEnfocada(false);
  } else if (event->type() == QEvent::KeyPress && std::find(edits_.begin(), edits_.end(), watched) != edits_.end()) {
    auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) {
      // The list gets its own copy of the key while the focus stays in the entry box; returning
      // true keeps the box from handling the original.
      QKeyEvent copia(QEvent::KeyPress, tecla->key(), tecla->modifiers());
      QApplication::sendEvent(listaFlechas_, &copia);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

} // namespace ui
