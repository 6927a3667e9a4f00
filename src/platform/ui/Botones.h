#pragma once
// The "Aceptar" / "Cancelar" row at the foot of a dialog, built the same way
// everywhere: right-aligned, Aceptar answers Enter, Cancelar closes with reject().
class QDialog;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace ui {

// A button of a dialog that does not take Enter on its own: only the dialog's explicit
// default (setDefault) answers Enter, whichever button has the focus.
QPushButton* Boton(QWidget* padre, const QString& texto, const QString& nombre);

// Creates btnAceptar and btnCancelar as children of dlg and returns the row
// that holds them (not yet placed in any layout). Cancelar is connected to
// dlg->reject(); what Aceptar does is left to the dialog.
QHBoxLayout* BotonesAceptarCancelar(QDialog* dlg, QPushButton*& btnAceptar, QPushButton*& btnCancelar);

// The default button of a page inside a work window (a tab, where Qt's default buttons do
// nothing): Enter or Return left unused by a control of area clicks boton while boton is
// shown and enabled.
void BotonPorOmision(QWidget* area, QPushButton* boton);

} // namespace ui
