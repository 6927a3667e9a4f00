#pragma once
// Read-only lists of records: one row per record, the whole row selected, one row at a time,
// no editing in place, no tree decoration, the last column taking the spare width.
class QAbstractItemModel;
class QString;
class QTreeView;
class QWidget;

namespace ui {

// Gives an existing view (or a subclass of it) the read-only list behaviour.
void ConfiguraLista(QTreeView* vista);

// A new read-only list named nombre over modelo (which may be null and set later).
QTreeView* CreaLista(QWidget* padre, const QString& nombre, QAbstractItemModel* modelo = nullptr);

} // namespace ui
