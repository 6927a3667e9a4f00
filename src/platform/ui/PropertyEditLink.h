#pragma once
// Edits one money cell of a grid in place: a single-line edit box laid over the cell, filled
// with the cell's value (the model's Qt::EditRole value, a Currency's raw ten-thousandths) as
// "#,##0.00" with any further decimals it holds (up to four). What the typed text means is
// left to the grid (TNuevoTexto). The grid creates one per edit and frees it when the edit
// ends; Enter asks it to end the edit, Escape to cancel it, the up and down arrows move in
// the grid.
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractItemView;
class QLineEdit;

namespace ui {

class TPropertyEditLink : public QObject {
  Q_OBJECT
public:
  // The grid's rule for a typed value (row, text).
  using TNuevoTexto = std::function<void(const QModelIndex& Node, const QString& Text)>;
  // Asks the grid to end (true) or cancel (false) the edit in progress.
  using TTerminaEdicion = std::function<void(bool Aceptar)>;

  // Only column ColumnaEditable gets an edit box, named NombreEditor.
  TPropertyEditLink(int ColumnaEditable, const QString& NombreEditor, TNuevoTexto onNewText,
                    TTerminaEdicion onTermina = {});
  ~TPropertyEditLink() override;

  // Remembers the grid, row and column; the editable column gets an edit box filled with the
  // cell's value.
  bool PrepareEdit(QAbstractItemView* Tree, const QModelIndex& Node, int Column);
  bool BeginEdit();
  bool CancelEdit();
  bool EndEdit();
  QRect GetBounds() const;
  // Takes R's top and bottom and spans from R's left to the right edge of the edited column.
  void SetBounds(const QRect& R);

  QLineEdit* Edit() const { return FEdit; }
  QModelIndex Node() const { return FNode; }
  int Column() const { return FColumn; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<QLineEdit> FEdit;
  QPointer<QAbstractItemView> FTree;
  QPersistentModelIndex FNode;
  int FColumn = -1;
  int FColumnaEditable;
  QString FNombreEditor;
  TNuevoTexto FOnNewText;
  TTerminaEdicion FOnTermina;
};

} // namespace ui
