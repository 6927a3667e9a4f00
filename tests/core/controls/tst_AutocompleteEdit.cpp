/*
 * Drives an edit box with a drop-down word list through real key, mouse and focus events, and
 * checks its word manager alone. Before the slots that need the widget, as before the others,
 * init() builds a fresh window with three known words and hooks the edit's callbacks to a shared
 * trace, which the tests compare to prove the order of events. Hiding and freeing the list are two
 * separate moments: the list is invisible at once, but its pointer goes null only after the event
 * loop has run, hence the QTRY_ waits.
 */
#include "support/Programa.h"
#include "core/controls/AutocompleteEdit.h"

#include <QtTest>
#include <QtWidgets>

using AutocompleteEdit::TAutocompleteEdit;
using AutocompleteEdit::TAutocompleteMan;

namespace {

// Types text one key at a time; characters outside ASCII go as plain key
// events, which QTest::keyClicks cannot send.
void Type(QWidget* target, const QString& text)
{
  for (const QChar ch : text) {
    if (ch.unicode() < 128) {
      QTest::keyClick(target, ch.toLatin1());
      continue;
    }
    // Qt's key codes for Latin-1 letters equal the code point of the capital, so é (U+00E9) is
    // sent as key 0xC9, while the event's text keeps the letter as typed.
    const int key = ch.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &release);
  }
}

QStringList Items(QListWidget* list)
{
  QStringList out;
  // A null list gives an empty result, so a comparison made after the list was freed fails with a
  // readable difference instead of crashing.
  for (int i = 0; list && i < list->count(); ++i)
    out << list->item(i)->text();
  return out;
}

} // namespace

class tst_AutocompleteEdit : public QObject {
  Q_OBJECT

private:
  // Owns the widgets below through Qt parentage; the raw pointers are valid only from init() until
  // cleanup() resets this.
  std::unique_ptr<QWidget> window;
  QGroupBox* group = nullptr;
  TAutocompleteEdit* edit = nullptr;
  QLineEdit* other = nullptr;
  // What the callbacks reported, in order; tests clear it midway to look at a single step.
  QStringList trace;

private Q_SLOTS:
  void init();
  void cleanup() { window.reset(); }

  void managerEntries();
  void recognized_data();
  void recognized();
  void loadFromFile_data();
  void loadFromFile();
  void typingDropsMatchingWords();
  void typingUnknownTextHidesList();
  void disabledAutocompleteNeverDrops();
  void listGeometry();
  void downThenEnterChoosesWord();
  void enterWithoutSelectionDoesNothing();
  void upOnFirstWordReturnsToCaret();
  void otherKeyInListGoesToEdit();
  void escapeHides();
  void doubleClickChooses();
  void leavingEditHidesList();
  void hidingTheEditHidesList();
  void accentedLettersMatchIgnoringCase();
  void programTextDoesNotDrop();
  void replacedManagerIsUsed();
};

void tst_AutocompleteEdit::init()
{
  window = std::make_unique<QWidget>();
  window->resize(400, 300);
  auto* layout = new QVBoxLayout(window.get());
  // The edit sits one level below the window so that a test can hide its parent, and so that its
  // position differs from window coordinates.
  group = new QGroupBox(QStringLiteral("Atributos"), window.get());
  auto* inner = new QVBoxLayout(group);
  edit = new TAutocompleteEdit(group);
  edit->setObjectName(QStringLiteral("txtColor"));
  inner->addWidget(edit);
  other = new QLineEdit(window.get());
  layout->addWidget(group);
  layout->addWidget(other);
  layout->addStretch();
  // "roj" finds the first two words, in the order added here; "roji" leaves only the second, and
  // "rox" finds none.
  for (const char* w : {"Rojo", "Azul rojizo", "Verde"})
    edit->AutocompleteMan()->AddWord(QString::fromUtf8(w));

  trace.clear();
  // The list must already exist but not yet be seen when this runs; a visible one leaves a
  // different text in the trace. A failed check here marks the test as failed but returns only
  // from the callback.
  edit->OnBeforeShow = [this](QObject* sender) {
    QCOMPARE(sender, edit);
    QVERIFY(edit->WordList());
    trace << (edit->WordList()->isVisible() ? "before-show (visible)" : "before-show");
  };
  // Records whether the list pointer is already null, so a plain "after-hide" in a comparison also
  // proves that the list was gone before the announcement.
  edit->OnAfterHide = [this](QObject*) {
    trace << (edit->WordList() ? "after-hide (list alive)" : "after-hide");
  };
  edit->OnSelectedCallBack = [this](const QString& data) { trace << "selected " + data; };

  window->show();
  window->activateWindow();
  // Widgets get the keyboard focus only in an active window, so focus checks would fail if the
  // test ran on before activation.
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  edit->setFocus();
  QTRY_VERIFY(edit->hasFocus());
}

void tst_AutocompleteEdit::managerEntries()
{
  TAutocompleteMan man;
  man.AddWord(QStringLiteral("Rojo"));
  man.AddWord(QStringLiteral("Rojo"));
  man.AddWord(QString::fromUtf8("Piña"));
  // Entries are stored as the capitals used for matching, an equals sign and the word as given.
  // Duplicates are kept, and both come back from a search.
  QCOMPARE(man.Words(),
           (QStringList{"ROJO=Rojo", "ROJO=Rojo", QString::fromUtf8("PIÑA=Piña")}));
  QStringList found;
  QVERIFY(man.IsRecognized(QStringLiteral("oj"), found));
  QCOMPARE(found, (QStringList{"Rojo", "Rojo"}));
  man.Clear();
  QVERIFY(man.Words().isEmpty());
  QVERIFY(!man.IsRecognized(QStringLiteral("oj")));
}

void tst_AutocompleteEdit::recognized_data()
{
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("words");

  QTest::newRow("start of word") << "roj" << QStringList{"Rojo", "Azul rojizo"};
  QTest::newRow("inside a word") << "ZUL" << QStringList{"Azul rojizo"};
  QTest::newRow("across a space") << "l r" << QStringList{"Azul rojizo"};
  QTest::newRow("nothing") << "xyz" << QStringList{};
  // An empty string is contained in every word, so this case needs its own rule: nothing typed
  // recognizes nothing.
  QTest::newRow("empty") << "" << QStringList{};
  QTest::newRow("accent ignores case") << QString::fromUtf8("CAFÉ") << QStringList{"Café"};
  QTest::newRow("no accent is another letter") << "cafe" << QStringList{};
}

void tst_AutocompleteEdit::recognized()
{
  QFETCH(QString, typed);
  QFETCH(QStringList, words);
  TAutocompleteMan man;
  for (const char* w : {"Rojo", "Azul rojizo", "Verde", "Café"})
    man.AddWord(QString::fromUtf8(w));
  // The list starts with a stale word to prove that a search replaces the contents, even when it
  // finds nothing.
  QStringList found{"left over"};
  QCOMPARE(man.IsRecognized(typed, found), !words.isEmpty());
  QCOMPARE(found, words);
  QCOMPARE(man.IsRecognized(typed), !words.isEmpty());
}

void tst_AutocompleteEdit::loadFromFile_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("words");
  // The lone byte E9 is not valid UTF-8, so without a mark the file has to be read in the ANSI
  // code page. The final line break adds no empty word.
  QTest::newRow("ansi crlf") << QByteArray("Caf\xe9\r\nRojo\r\n")
                             << QStringList{QString::fromUtf8("Café"), "Rojo"};
  // The literal is split after B1 because the following "a" would otherwise be taken as another
  // hex digit. The mark must not become part of the first word.
  QTest::newRow("utf8 mark") << QByteArray("\xEF\xBB\xBF" "Pi\xC3\xB1" "a\nVerde")
                             << QStringList{QString::fromUtf8("Piña"), "Verde"};
  QTest::newRow("blank line kept") << QByteArray("A\n\nB\n") << QStringList{"A", "", "B"};
}

void tst_AutocompleteEdit::loadFromFile()
{
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, words);
  QTemporaryFile file;
  QVERIFY(file.open());
  file.write(bytes);
  // Closing flushes the bytes; the file itself stays on disk until the QTemporaryFile object is
  // destroyed.
  file.close();
  TAutocompleteMan man;
  // A word added beforehand shows that loading appends to the words instead of replacing them.
  man.AddWord(QStringLiteral("Antes"));
  man.LoadFromFile(file.fileName());
  QStringList all{"Antes"};
  all += words;
  QStringList loaded;
  // Takes everything after the first equals sign, the word as written in the file; a blank line
  // must come out as an empty word.
  for (const QString& entry : man.Words())
    loaded << entry.section(u'=', 1);
  QCOMPARE(loaded, all);
}

void tst_AutocompleteEdit::typingDropsMatchingWords()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QVERIFY(edit->WordListVisible());
  QCOMPARE(Items(edit->WordList()), (QStringList{"Rojo", "Azul rojizo"}));
  QCOMPARE(trace.first(), QStringLiteral("before-show"));
  // The focus stays in the edit while the list is only shown.
  QVERIFY(edit->hasFocus());
  QCOMPARE(edit->text(), QStringLiteral("roj"));
  // The open list is filled again on each key: "roji" no longer matches "Rojo".
  QTest::keyClick(edit, Qt::Key_I);
  QCOMPARE(Items(edit->WordList()), QStringList{"Azul rojizo"});
}

void tst_AutocompleteEdit::typingUnknownTextHidesList()
{
  QTest::keyClicks(edit, QStringLiteral("ro"));
  QVERIFY(edit->WordListVisible());
  trace.clear();
  QTest::keyClick(edit, Qt::Key_X);
  QVERIFY(!edit->WordListVisible());
  // Freed later, from the posted message, then announced once.
  QTRY_VERIFY(!edit->WordList());
  QCOMPARE(trace, QStringList{"after-hide"});
  QTest::keyClick(edit, Qt::Key_Backspace);
  // Back at "ro" there are matches again, so a new list is made after the former one was freed.
  QVERIFY(edit->WordListVisible());
  // Emptying the text hides it too.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QVERIFY(!edit->WordListVisible());
}

void tst_AutocompleteEdit::disabledAutocompleteNeverDrops()
{
  edit->SetEnableAutoComplete(false);
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QVERIFY(!edit->WordList());
  QVERIFY(trace.isEmpty());
}

void tst_AutocompleteEdit::listGeometry()
{
  QCOMPARE(edit->WordListHeight(), 60);
  // A width of 0 means as wide as the edit, which the first geometry check below confirms.
  QCOMPARE(edit->WordListWidth(), 0);
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QListWidget* list = edit->WordList();
  // The expected place is the edit's lower left corner in window coordinates, not in those of the
  // group that holds the edit.
  const QPoint below = edit->mapTo(window.get(), QPoint(0, edit->height()));
  QCOMPARE(list->geometry(), QRect(below, QSize(edit->width(), 60)));

  QTest::keyClick(edit, Qt::Key_Escape);
  // Waits until the old list is freed, so the sizes set next are tested on a newly made one.
  QTRY_VERIFY(!edit->WordList());
  edit->SetWordListWidth(150);
  edit->SetWordListHeight(90);
  QTest::keyClick(edit, Qt::Key_O);
  QCOMPARE(edit->WordList()->geometry(), QRect(below, QSize(150, 90)));
}

void tst_AutocompleteEdit::downThenEnterChoosesWord()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  // Down moves the focus from the edit into the list and selects the first row; from there on the
  // keys are sent to the list.
  QTest::keyClick(edit, Qt::Key_Down);
  QListWidget* list = edit->WordList();
  QVERIFY(list->hasFocus());
  QCOMPARE(list->currentRow(), 0);
  QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentItem()->text(), QStringLiteral("Azul rojizo"));
  trace.clear();
  QTest::keyClick(list, Qt::Key_Return);
  QCOMPARE(edit->text(), QStringLiteral("Azul rojizo"));
  QVERIFY(edit->hasFocus());
  // The caret ends behind the chosen word: "Azul rojizo" has 11 characters.
  QCOMPARE(edit->cursorPosition(), 11);
  QVERIFY(!edit->hasSelectedText());
  QVERIFY(!edit->WordListVisible());
  // Only the choice is reported so far; "after-hide" follows once the event loop has freed the
  // list.
  QCOMPARE(trace, QStringList{"selected Azul rojizo"});
  QTRY_VERIFY(!edit->WordList());
  QCOMPARE(trace, (QStringList{"selected Azul rojizo", "after-hide"}));
}

void tst_AutocompleteEdit::enterWithoutSelectionDoesNothing()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QTest::keyClick(edit, Qt::Key_Down);
  QListWidget* list = edit->WordList();
  // Entering the list selected row 0, so both the current row and the selection are removed to
  // leave Enter without a word.
  list->setCurrentRow(-1);
  list->clearSelection();
  trace.clear();
  QTest::keyClick(list, Qt::Key_Return);
  QCOMPARE(edit->text(), QStringLiteral("roj"));
  QVERIFY(edit->WordListVisible());
  QVERIFY(trace.isEmpty());
}

void tst_AutocompleteEdit::upOnFirstWordReturnsToCaret()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  // Two steps left from position 3 put the caret at 1, a place that neither the start nor the end
  // of the text could give by chance.
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Down);
  QListWidget* list = edit->WordList();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Up); // second to first: stays in the list
  QVERIFY(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Up);
  QVERIFY(edit->hasFocus());
  QCOMPARE(edit->cursorPosition(), 1);
  QVERIFY(edit->WordListVisible());
}

void tst_AutocompleteEdit::otherKeyInListGoesToEdit()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QTest::keyClick(edit, Qt::Key_Down);
  // The key goes to the list, which must hand over both the focus and the character, so the text
  // grows to "roji" and the matches are renewed.
  QTest::keyClick(edit->WordList(), Qt::Key_I);
  QVERIFY(edit->hasFocus());
  QCOMPARE(edit->text(), QStringLiteral("roji"));
  QVERIFY(edit->WordListVisible());
  QCOMPARE(Items(edit->WordList()), QStringList{"Azul rojizo"});
}

void tst_AutocompleteEdit::escapeHides()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QTest::keyClick(edit, Qt::Key_Escape);
  QVERIFY(!edit->WordListVisible());
  QCOMPARE(edit->text(), QStringLiteral("roj"));

  // Typing on after Escape opens the list again, this time to press Escape while the list has the
  // focus.
  QTest::keyClick(edit, Qt::Key_O);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit->WordList(), Qt::Key_Escape);
  QVERIFY(edit->hasFocus());
  QVERIFY(!edit->WordListVisible());
  QCOMPARE(edit->text(), QStringLiteral("rojo"));
}

void tst_AutocompleteEdit::doubleClickChooses()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QListWidget* list = edit->WordList();
  // Item rectangles are in viewport coordinates, so the mouse events are sent to the viewport and
  // not to the list.
  const QRect second = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QVERIFY(edit->WordListVisible()); // a click only selects
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QCOMPARE(edit->text(), QStringLiteral("Azul rojizo"));
  QVERIFY(edit->hasFocus());
  QTRY_VERIFY(!edit->WordList());
  // The clicks that make up a double click must choose the word once, not once per event.
  QCOMPARE(trace.count(QStringLiteral("selected Azul rojizo")), 1);
  QCOMPARE(trace.last(), QStringLiteral("after-hide"));
}

void tst_AutocompleteEdit::leavingEditHidesList()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  QTest::keyClick(edit, Qt::Key_Down);
  QVERIFY(edit->WordListVisible()); // the focus went into the list
  // Up on the first row brings the focus back to the edit, so the move to the other field starts
  // from the edit itself.
  QTest::keyClick(edit->WordList(), Qt::Key_Up);
  other->setFocus();
  QTRY_VERIFY(other->hasFocus());
  QVERIFY(!edit->WordListVisible());
  QTRY_VERIFY(!edit->WordList());
}

void tst_AutocompleteEdit::hidingTheEditHidesList()
{
  QTest::keyClicks(edit, QStringLiteral("roj"));
  // Hides the parent, not the edit: the edit learns of it only through the hide event Qt sends to
  // visible children.
  group->hide();
  QVERIFY(!edit->WordListVisible());
  QTRY_VERIFY(!edit->WordList());
}

void tst_AutocompleteEdit::accentedLettersMatchIgnoringCase()
{
  edit->AutocompleteMan()->AddWord(QString::fromUtf8("Café"));
  edit->AutocompleteMan()->AddWord(QString::fromUtf8("Cafetería"));
  Type(edit, QString::fromUtf8("CAFÉ"));
  QCOMPARE(edit->text(), QString::fromUtf8("CAFÉ"));
  // "CAFÉ" does not match "Cafetería", whose capitals have a plain E there; after the Backspace,
  // "CAF" matches both.
  QCOMPARE(Items(edit->WordList()), QStringList{QString::fromUtf8("Café")});
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(Items(edit->WordList()),
           (QStringList{QString::fromUtf8("Café"), QString::fromUtf8("Cafetería")}));
  Type(edit, QString::fromUtf8("etería"));
  QCOMPARE(Items(edit->WordList()), QStringList{QString::fromUtf8("Cafetería")});
}

void tst_AutocompleteEdit::programTextDoesNotDrop()
{
  edit->setText(QStringLiteral("Rojo"));
  QVERIFY(!edit->WordList());
  QVERIFY(trace.isEmpty());
}

void tst_AutocompleteEdit::replacedManagerIsUsed()
{
  auto man = std::make_unique<TAutocompleteMan>();
  man->AddWord(QStringLiteral("Chica"));
  // Kept for the comparison below, because the move hands ownership to the edit and leaves man
  // null.
  TAutocompleteMan* raw = man.get();
  edit->SetAutocompleteMan(std::move(man));
  QCOMPARE(edit->AutocompleteMan(), raw);
  QTest::keyClicks(edit, QStringLiteral("ch"));
  // None of the words from init() contains "ch", so this match can come only from the new manager.
  QCOMPARE(Items(edit->WordList()), QStringList{"Chica"});
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QStringLiteral("r"));
  QVERIFY(!edit->WordListVisible());
}

TOLVAR_QTEST_MAIN(tst_AutocompleteEdit)
#include "tst_AutocompleteEdit.moc"
