#pragma once
// Keys pressed in a window as from a person's keyboard, for the tests of keyboard use.

#include <QList>
#include <QStringList>

class QWidget;

namespace testenv {

// Every command key (Alt with a letter, Ctrl with a letter or a digit, the function keys alone
// and with Ctrl) pressed in `ventana` at its focused control, each a few times so that Qt names
// every owner of an ambiguous one in turn; the commands never run. The keys that find a command
// (an action, a shortcut object or a menu bar's title) together with something else, each with
// what it found. Two underlined controls sharing a letter take the focus in turn, the platform's
// answer to a repeated letter, and are not listed. The focus goes back to that control before
// each key and at the end, so an edit a key started (F2 in a grid) is over.
QStringList TeclasDuplicadas(QWidget* ventana);

// What Tab does in `ventana`, pressed again and again from its focused control: the controls
// that take input (boxes, lists and grids, check boxes, one button of each group of option
// buttons) Tab never reaches, a control of a toolbar without room for it among them, and the
// control Tab does not leave. The pages not shown of its tabbed controls are chosen in turn,
// as the arrows on their page tabs choose them, and walked from there. Empty when Tab goes
// round every one of them. The focus and the pages shown are as they were when this returns.
QStringList FueraDelTabulador(QWidget* ventana);

// What a dialog looked like to the keyboard when it opened.
struct DialogoVisto {
  QString dialogo;      // its object name
  QString foco;         // the control holding the focus; empty when none of the dialog's does
  QStringList duplicadas;   // TeclasDuplicadas of the dialog
  QStringList tabulador;    // FueraDelTabulador of the dialog
  bool escCierra = false;   // Escape closed it
};

// The next `cuantos` dialogs shown through the dialog service are looked at (focus, keys bound
// twice, Tab) and then sent Escape; a dialog Escape leaves open is closed as Cancel.
void ObservaDialogos(QList<DialogoVisto>& vistos, int cuantos);
// The first thing the keyboard could not do in the dialogs seen (no dialog at all, a dialog
// without a focused control, keys bound twice, a control out of Tab's way, Escape not
// closing); empty when all was well.
QString FallaDeTeclado(const QList<DialogoVisto>& vistos);

} // namespace testenv
