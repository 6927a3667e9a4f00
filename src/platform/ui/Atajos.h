#pragma once
// The command keys of a window whose typing goes on in entry boxes (a code box that keeps the
// focus while the window's menu keys act on its list).
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace ui {

// For a ShortcutOverride of `tecla` in the entry box `caja` of `ventana`: true when the key is
// the shortcut of one of the window's enabled actions, which then wins over the box's own
// editing key (Ctrl+X, Ctrl+A, ...). Del edits a box that has text and runs the window's
// command from an empty one. An event filter returns this to let the window's action run.
bool AtajoDeLaVentana(const QWidget& ventana, const QLineEdit& caja, const QKeyEvent& tecla);

} // namespace ui
