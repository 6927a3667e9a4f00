#pragma once
// What the program's modal search and picker dialogs share: the list whose rows own their
// items (ModeloLista.h), the list view in which choosing needs a row the user moved to, Enter that chooses
// while the list has the focus and searches elsewhere, and the dialog's own steps on showing,
// closing and Escape.
#include "platform/ui/ModeloLista.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QTreeView>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace ui {

// The text of a list's column title, from the titles in UTF-8; nothing but for the horizontal
// header's display role.
template <std::size_t N>
QVariant TituloColumna(const char* const (&Titulos)[N], int section, Qt::Orientation orientation, int role) {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section >= 0 && section < int(N) ? QString::fromUtf8(Titulos[section]) : QVariant();
}

// A list in which choosing needs a row the user moved to: getting the focus does not make the
// first row current on its own.
class TListaEleccion : public QTreeView {
public:
  using QTreeView::QTreeView;

protected:
  void focusInEvent(QFocusEvent* event) override;
};

// A modal search dialog: it runs its own steps when the program shows it (not when the window
// system shows it again) and when it closes while shown; Escape and the close box run its own
// cancel step (usually its close button's). It may also watch its list and search boxes (the
// dialog itself filters their events, so a dialog that filters events of its own hands the rest
// on to TDialogoBusqueda::eventFilter).
class TDialogoBusqueda : public QDialog {
public:
  struct TPasos {
    std::function<void()> AlMostrar;
    std::function<void()> AlCerrar;
    std::function<void()> Cancelar;
    // A rejection that reaches done() closes with mrCancel, as every other way of cancelling.
    bool RechazoEsCancel = true;
  };

  // Escape and the close box.
  void reject() override;

protected:
  explicit TDialogoBusqueda(QWidget* owner) : QDialog(owner) {}
  // Set once, while the dialog is built.
  void AsignaPasos(TPasos Pasos) { pasos_ = std::move(Pasos); }

  // Enter presses Elegir while Lista has the focus and Buscar elsewhere (the dialog's explicit
  // default button answers Enter).
  void EnterEligeEnLista(QWidget* Lista, QPushButton* Buscar, QPushButton* Elegir);
  // The default button for the focus in the list (Dentro) or out of it.
  void ListaEnfocada(bool Dentro);
  // Up and Down typed in each of Edits move through Lista instead.
  void FlechasALista(std::vector<QWidget*> Edits, QWidget* Lista);

  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TPasos pasos_;
  QWidget* lista_ = nullptr;
  QPushButton* buscar_ = nullptr;
  QPushButton* elegir_ = nullptr;
  std::vector<QWidget*> edits_;
  QWidget* listaFlechas_ = nullptr;
};

} // namespace ui
