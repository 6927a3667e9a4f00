#include "core/controls/AutocompleteEdit.h"

#include "platform/ini/Cp1252.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>

namespace AutocompleteEdit {

namespace {

// Posted to the edit to free the drop-down outside the list's own handlers.
QEvent::Type HideWordListEvent()
{
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

} // namespace

// ---- TAutocompleteMan ------------------------------------------------------

void TAutocompleteMan::AddWord(const QString& AWord)
{
  const QString upper = AWord.toUpper();
  FWords.append(upper + u'=' + AWord);
  FUpper.append(upper);
  FPlain.append(AWord);
}

void TAutocompleteMan::Clear()
{
  FWords.clear();
  FUpper.clear();
  FPlain.clear();
}

bool TAutocompleteMan::IsRecognized(const QString& AWord) const
{
  if (AWord.isEmpty())
    return false;
  const QString key = AWord.toUpper();
  for (const QString& upper : FUpper)
    if (upper.contains(key))
      return true;
  return false;
}

bool TAutocompleteMan::IsRecognized(const QString& AWord, QStringList& AWordList) const
{
  AWordList.clear();
  if (AWord.isEmpty())
    return false;
  const QString key = AWord.toUpper();
  for (int i = 0; i < FUpper.size(); ++i)
    if (FUpper.at(i).contains(key))
      AWordList.append(FPlain.at(i));
  return !AWordList.isEmpty();
}

void TAutocompleteMan::LoadFromFile(const QString& AFilename)
{
  QFile file(AFilename);
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QByteArray bytes = file.readAll();
  const QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                                         : ini::fromCp1252(bytes);
  QStringList lines = text.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) // the last line's break ends no line
    lines.removeLast();
  for (QString line : lines) {
    if (line.endsWith(u'\r'))
      line.chop(1);
    AddWord(line);
  }
}

// ---- TAutocompleteEdit -----------------------------------------------------

TAutocompleteEdit::TAutocompleteEdit(QWidget* parent)
    : QLineEdit(parent), FAutocompleteMan(std::make_unique<TAutocompleteMan>())
{
  // Only what the user types drops the list; texts set by the program do not.
  connect(this, &QLineEdit::textEdited, this, &TAutocompleteEdit::TextEdited);
}

TAutocompleteEdit::~TAutocompleteEdit()
{
  // The list lives on the window, not on the edit.
  delete FWordList;
}

void TAutocompleteEdit::SetAutocompleteMan(std::unique_ptr<TAutocompleteMan> value)
{
  FAutocompleteMan = std::move(value);
}

bool TAutocompleteEdit::WordListVisible() const
{
  return FWordList && !FHidePending && FWordList->isVisible();
}

void TAutocompleteEdit::TextEdited(const QString& text)
{
  QStringList words;
  if (FEnableAutoComplete && FAutocompleteMan && FAutocompleteMan->IsRecognized(text, words))
    ShowWordList(words);
  else
    HideWordList();
}

void TAutocompleteEdit::ShowWordList(const QStringList& AWords)
{
  if (!FWordList) {
    // Placed on the window rather than on the edit's own parent, so that a
    // group box does not cut the list off.
    FWordList = new QListWidget(window());
    FWordList->setObjectName(QStringLiteral("WordList"));
    FWordList->setFrameShape(QFrame::Box);
    FWordList->setFocusPolicy(Qt::ClickFocus);
    FWordList->setFont(font());
    FWordList->installEventFilter(this);
    connect(FWordList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AcceptWord(item->text()); });
  }
  FHidePending = false;

  FWordList->clear();
  FWordList->addItems(AWords);
  FWordList->setCurrentRow(-1);

  const QPoint below = window() == this ? QPoint(0, height())
                                        : mapTo(window(), QPoint(0, height()));
  FWordList->setGeometry(below.x(), below.y(), FWordListWidth > 0 ? FWordListWidth : width(),
                         FWordListHeight);

  if (OnBeforeShow)
    OnBeforeShow(this);
  FWordList->show();
  FWordList->raise();
}

void TAutocompleteEdit::HideWordList()
{
  if (!FWordList || FHidePending)
    return;
  FHidePending = true;
  FWordList->hide();
  QCoreApplication::postEvent(this, new QEvent(HideWordListEvent()));
}

bool TAutocompleteEdit::event(QEvent* e)
{
  if (e->type() == HideWordListEvent()) {
    if (FHidePending) { // a list shown again in the meantime stays
      FHidePending = false;
      delete FWordList;
      if (OnAfterHide)
        OnAfterHide(this);
    }
    return true;
  }
  return QLineEdit::event(e);
}

void TAutocompleteEdit::keyPressEvent(QKeyEvent* e)
{
  if (e->key() == Qt::Key_Escape && WordListVisible()) {
    HideWordList();
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Down && WordListVisible()) {
    FCaretPos = cursorPosition();
    FWordList->setFocus(Qt::OtherFocusReason);
    if (FWordList->currentRow() < 0 && FWordList->count() > 0)
      FWordList->setCurrentRow(0);
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TAutocompleteEdit::focusOutEvent(QFocusEvent* e)
{
  QLineEdit::focusOutEvent(e);
  if (WordListVisible() && QApplication::focusWidget() != FWordList)
    HideWordList();
}

void TAutocompleteEdit::hideEvent(QHideEvent* e)
{
  // The list sits on the window: it must not outlive the edit on screen when
  // the edit's page or tab goes away.
  HideWordList();
  QLineEdit::hideEvent(e);
}

bool TAutocompleteEdit::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == FWordList) {
    if (e->type() == QEvent::KeyPress)
      return WordListKeyDown(static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::FocusOut && QApplication::focusWidget() != this)
      HideWordList();
  }
  return QLineEdit::eventFilter(watched, e);
}

bool TAutocompleteEdit::WordListKeyDown(QKeyEvent* e)
{
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: {
    QListWidgetItem* item = FWordList->currentItem();
    if (item && item->isSelected())
      AcceptWord(item->text());
    return true; // never reaches the window's default button
  }
  case Qt::Key_Up:
    if (FWordList->currentRow() <= 0) {
      BackToEdit();
      return true;
    }
    return false;
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
  case Qt::Key_Home:
  case Qt::Key_End:
    return false; // moving inside the list
  case Qt::Key_Escape:
    BackToEdit();
    HideWordList();
    return true;
  default: {
    // Anything else is meant for the text: back to the edit, and the key
    // goes with it so no keystroke is lost.
    BackToEdit();
    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(),
                   static_cast<ushort>(e->count()));
    QCoreApplication::sendEvent(this, &copy);
    return true;
  }
  }
}

void TAutocompleteEdit::BackToEdit()
{
  setFocus(Qt::OtherFocusReason);
  deselect();
  setCursorPosition(FCaretPos);
}

void TAutocompleteEdit::AcceptWord(const QString& word)
{
  setText(word);
  setFocus(Qt::OtherFocusReason);
  deselect();
  setCursorPosition(static_cast<int>(word.length()));
  HideWordList();
  if (OnSelectedCallBack)
    OnSelectedCallBack(word);
}

} // namespace AutocompleteEdit
