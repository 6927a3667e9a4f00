/*
 * Sets up tree views as flat record lists; CreaLista passes its new view through ConfiguraLista,
 * so both routes behave alike.
 */
#include "platform/ui/Listas.h"

#include <QHeaderView>
#include <QTreeView>

namespace ui {

void ConfiguraLista(QTreeView* vista) {
  vista->setRootIsDecorated(false);
  vista->setItemsExpandable(false);
  // Lets the view measure one row instead of each, so all rows must share one height.
  vista->setUniformRowHeights(true);
  vista->setAllColumnsShowFocus(true);
  vista->setSelectionMode(QAbstractItemView::SingleSelection);
  vista->setSelectionBehavior(QAbstractItemView::SelectRows);
  vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vista->header()->setStretchLastSection(true);
}

QTreeView* CreaLista(QWidget* padre, const QString& nombre, QAbstractItemModel* modelo) {
  auto* vista = new QTreeView(padre);
  vista->setObjectName(nombre);
  if (modelo) vista->setModel(modelo);
  ConfiguraLista(vista);
  return vista;
}

} // namespace ui
