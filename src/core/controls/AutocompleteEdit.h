#pragma once
// An edit box that, while the user types, drops a list of the known words
// containing the typed text right under itself; the user picks one with the
// keyboard or the mouse. The article window uses it for its attribute fields.
#include <QListWidget>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QListWidget;
class QListWidgetItem;

namespace AutocompleteEdit {

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TSelectedProc = std::function<void(const QString& Data)>;

// The known words, in the order added; a word added twice is there twice.
class TAutocompleteMan {
public:
  // One entry per word: its upper-case form + "=" + the word as added.
  const QStringList& Words() const { return FWords; }

  void AddWord(const QString& AWord);
  void Clear();
  // Whether some word contains AWord anywhere, ignoring case; an empty text
  // is never recognized.
  bool IsRecognized(const QString& AWord) const;
  // The same, filling AWordList (emptied first) with every such word as added.
  bool IsRecognized(const QString& AWord, QStringList& AWordList) const;
  // Adds every line of a text file (ANSI, or UTF-8 with its mark).
  void LoadFromFile(const QString& AFilename);

private:
  QStringList FWords;
  QStringList FUpper; // upper-case forms, kept apart so a "=" in a word is harmless
  QStringList FPlain;
};

class TAutocompleteEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TAutocompleteEdit(QWidget* parent = nullptr);
  ~TAutocompleteEdit() override;

  TAutocompleteMan* AutocompleteMan() const { return FAutocompleteMan.get(); }
  // The edit owns the manager it holds; the one it held before is freed.
  void SetAutocompleteMan(std::unique_ptr<TAutocompleteMan> value);

  bool EnableAutoComplete() const { return FEnableAutoComplete; }
  void SetEnableAutoComplete(bool value) { FEnableAutoComplete = value; }
  int WordListHeight() const { return FWordListHeight; }
  void SetWordListHeight(int value) { FWordListHeight = value; }
  // 0 or less: as wide as the edit.
  int WordListWidth() const { return FWordListWidth; }
  void SetWordListWidth(int value) { FWordListWidth = value; }

  void ShowWordList(const QStringList& AWords);
  void HideWordList();
  // The drop-down while it exists (it is created on demand and freed on hiding).
  QListWidget* WordList() const { return FWordList; }
  bool WordListVisible() const;

  TNotifyEvent OnBeforeShow;
  TNotifyEvent OnAfterHide;
  TSelectedProc OnSelectedCallBack;

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void TextEdited(const QString& text);
  bool WordListKeyDown(QKeyEvent* e);
  void AcceptWord(const QString& word);
  void BackToEdit();

  std::unique_ptr<TAutocompleteMan> FAutocompleteMan;
  bool FEnableAutoComplete = true;
  int FWordListHeight = 60;
  int FWordListWidth = 0;
  QPointer<QListWidget> FWordList;
  int FCaretPos = 0;
  bool FHidePending = false;
};

} // namespace AutocompleteEdit
