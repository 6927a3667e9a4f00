#pragma once
// Keys pressed in a window as from a person's keyboard, for the tests of keyboard use.

#include <QStringList>

class QWidget;

namespace testenv {

// Every command key (Alt with a letter, Ctrl with a letter or a digit, the function keys alone
// and with Ctrl) pressed in `ventana` at its focused control, each a few times so that Qt names
// every owner of an ambiguous one in turn; the commands never run. The keys that find a command
// (an action, a shortcut object or a menu bar's title) together with something else, each with
// what it found. Two underlined controls sharing a letter take the focus in turn, the platform's
// answer to a repeated letter, and are not listed.
QStringList TeclasDuplicadas(QWidget* ventana);

} // namespace testenv
