/*
 * Compares a key press, modifiers included, with the shortcuts of a window's enabled actions.
 */
#include "platform/ui/Atajos.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

namespace ui {

bool AtajoDeLaVentana(const QWidget& ventana, const QLineEdit& caja, const QKeyEvent& tecla)
{
  if (tecla.key() == Qt::Key_Delete && !caja.text().isEmpty())
    return false;
  const QKeySequence secuencia(tecla.keyCombination());
  // Only actions added to the window itself are searched, each by its primary shortcut.
  for (QAction* a : ventana.actions())
    if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == secuencia)
      return true;
  return false;
}

} // namespace ui
