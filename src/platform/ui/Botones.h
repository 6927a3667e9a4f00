#pragma once
// The "Aceptar" / "Cancelar" row at the foot of a dialog, built the same way
// everywhere: right-aligned, Aceptar answers Enter, Cancelar closes with reject().
class QDialog;
class QHBoxLayout;
class QPushButton;

namespace ui {

// Creates btnAceptar and btnCancelar as children of dlg and returns the row
// that holds them (not yet placed in any layout). Cancelar is connected to
// dlg->reject(); what Aceptar does is left to the dialog.
QHBoxLayout* BotonesAceptarCancelar(QDialog* dlg, QPushButton*& btnAceptar, QPushButton*& btnCancelar);

} // namespace ui
