/*
 * Runs one in-place edit from the creation of the box to its end. PrepareEdit builds the box
 * hidden on the grid's viewport, SetBounds places it, BeginEdit shows and focuses it, and EndEdit
 * hands its text to FOnNewText and hides it, while CancelEdit hides it without passing the text
 * on. The box's keys come through eventFilter, which never closes the edit itself: it asks through
 * FOnTermina. For a column that is not editable there is no box, and these steps still answer
 * true.
 */
#include "platform/ui/PropertyEditLink.h"

#include "platform/log/SynLog.h"
#include "platform/money/Currency.h"
#include "platform/ui/Formats.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

TPropertyEditLink::TPropertyEditLink(int ColumnaEditable, const QString& NombreEditor, TNuevoTexto onNewText,
                                     TTerminaEdicion onTermina)
    : FColumnaEditable(ColumnaEditable),
      FNombreEditor(NombreEditor),
      FOnNewText(std::move(onNewText)),
      FOnTermina(std::move(onTermina)) {}

// The viewport is the box's parent and may have destroyed it already; FEdit is a QPointer, so it
// reads null then and nothing is deleted twice.
TPropertyEditLink::~TPropertyEditLink() {
  // The box may still have events queued (the key that ended the edit): let it go after them.
  if (FEdit)
    FEdit->deleteLater();
}

bool TPropertyEditLink::PrepareEdit(QAbstractItemView* Tree, const QModelIndex& Node, int Column) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TPropertyEditLink.PrepareEdit"));
  FTree = Tree;
  FNode = Node;
  FColumn = Column;
  // A repeated PrepareEdit drops the earlier box. The filter comes off first, because deleteLater
  // leaves the box alive for a while and its late keys must not act on the new edit.
  if (FEdit) {
    FEdit->removeEventFilter(this);
    FEdit->deleteLater();
    FEdit = nullptr;
  }
  if (Column == FColumnaEditable && Tree) {
    FEdit = new QLineEdit(Tree->viewport());
    FEdit->setObjectName(FNombreEditor);
    FEdit->hide();
    FEdit->installEventFilter(this);
    // Node may point at any column of the row; the value has to come from the column being edited.
    const QModelIndex celda = Node.sibling(Node.row(), Column);
    // The model gives ten-thousandths: raw 12500 is 1.25 and raw 12345 is 1.2345, which keeps its
    // four decimals in the box.
    const money::Currency valor = money::Currency::fromRaw(celda.data(Qt::EditRole).toLongLong());
    // Every decimal the value holds, at least two: confirming the box unchanged (or leaving it
    // open when the grid loses the focus) keeps the value instead of rounding it to cents.
    FEdit->setText(FormatCurr(QStringLiteral("#,##0.00##"), valor));
  }
  return true;
}

bool TPropertyEditLink::BeginEdit() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TPropertyEditLink.BeginEdit"));
  if (FEdit) {
    FEdit->show();
    FEdit->setFocus();
    FEdit->selectAll();
  }
  return true;
}

bool TPropertyEditLink::CancelEdit() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TPropertyEditLink.CancelEdit"));
  if (FEdit)
    FEdit->hide();
  return true;
}

bool TPropertyEditLink::EndEdit() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TPropertyEditLink.EndEdit"));
  if (!FEdit)
    return true;
  const QString S = FEdit->text();
  if (FColumn == FColumnaEditable) {
    log.Log(synlog::sllInfo, QStringLiteral("FColumn = ") + QString::number(FColumn));
    log.Log(synlog::sllInfo, QStringLiteral("S = ") + S);
    // FNode is persistent, so the callback receives the row where it stands now, even after rows
    // moved; if the row was removed during the edit, the index is invalid.
    if (FOnNewText)
      FOnNewText(QModelIndex(FNode), S);
  }
  FEdit->hide();
  return true;
}

QRect TPropertyEditLink::GetBounds() const {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TPropertyEditLink.GetBounds"));
  return FEdit ? FEdit->geometry() : QRect();
}

void TPropertyEditLink::SetBounds(const QRect& R) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TPropertyEditLink.SetBounds"));
  if (!FEdit || !FTree)
    return;
  // R's own right edge serves only when the cell's index is no longer valid.
  int derecha = R.right();
  const QModelIndex celda = FNode.sibling(FNode.row(), FColumn);
  if (celda.isValid())
    derecha = FTree->visualRect(celda).right();
  // Built from two corners because QRect's right and bottom are inclusive, as are the values taken
  // from R and visualRect.
  FEdit->setGeometry(QRect(QPoint(R.left(), R.top()), QPoint(derecha, R.bottom())));
}

bool TPropertyEditLink::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FEdit)
    return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      // Returning true keeps the key from the line edit and from the windows around it, so Enter
      // cannot also press a dialog's default button.
      case Qt::Key_Return:
      case Qt::Key_Enter:
        synlog::Log(synlog::sllInfo, QStringLiteral("VK_RETURN"));
        if (FOnTermina)
          FOnTermina(true);
        return true;
      // The press is only swallowed; the cancel waits for the release, handled below. Cancelling
      // here would let the release go to whatever takes the focus next.
      case Qt::Key_Escape: synlog::Log(synlog::sllInfo, QStringLiteral("VK_ESCAPE")); return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        // Arrows of the numeric pad carry KeypadModifier and count as plain ones; with Shift, Ctrl
        // or Alt the key stays with the box.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
          synlog::Log(synlog::sllInfo, QStringLiteral("VK_UP o VK_DOWN"));
          // Posted rather than sent: the grid handles the arrow after this filter has returned, so
          // it may end the edit without pulling the box from under its own event. The event queue
          // owns the new event.
          if (FTree)
            QCoreApplication::postEvent(FTree, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers()));
          return true;
        }
        break;
      default: break;
    }
  } else if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      synlog::Log(synlog::sllInfo, QStringLiteral("VK_ESCAPE"));
      if (FOnTermina)
        FOnTermina(false);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

} // namespace ui
