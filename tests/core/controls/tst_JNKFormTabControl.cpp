/*
 * Checks a host that shows one of several work windows at a time, with a tab for each. init() puts
 * a fresh host in a shown, active window, since focus and key handling need one, and makeThree()
 * fills it with three windows of which the first is shown. The tests then switch, move, remove or
 * delete windows and compare three things that must agree: the active form, the tab bar's current
 * index and which window is visible. The forms list holds guarded pointers that turn null when a
 * window is deleted, which is how freeing is observed.
 */
#include "support/Programa.h"
#include "core/controls/JNKFormTabControl.h"

#include <QtTest>
#include <QtWidgets>

using JNKFormTabControl::TJNKFormTabControl;

namespace {

// A work window as the main window hosts them: a caption and two fields.
class WorkForm : public QWidget {
public:
  explicit WorkForm(QWidget* parent = nullptr) : QWidget(parent)
  {
    // The fields are created in this order, which also makes first come before second in the Tab
    // order; the focus tests depend on it.
    auto* layout = new QVBoxLayout(this);
    first = new QLineEdit(this);
    second = new QLineEdit(this);
    layout->addWidget(first);
    layout->addWidget(second);
  }
  // Creates the window without a parent; AddForm() later makes it a descendant of the host. The
  // cast selects the constructor that takes a parent.
  WorkForm(const QString& caption) : WorkForm(static_cast<QWidget*>(nullptr))
  {
    setWindowTitle(caption);
  }
  QLineEdit* first;
  QLineEdit* second;
  // Points to a variable of the test, which must outlive any close of this window. Null means
  // nobody is watching.
  bool* closedFlag = nullptr;

protected:
  // Notes that the window was really closed and not merely hidden or deleted, then leaves the
  // event to QWidget.
  void closeEvent(QCloseEvent* e) override
  {
    if (closedFlag)
      *closedFlag = true;
    QWidget::closeEvent(e);
  }
};

// Has the constructor with a parent that AddFormClass() is used with, and sets its own caption,
// which the tab takes over.
class ArticulosForm : public WorkForm {
public:
  explicit ArticulosForm(QWidget* parent) : WorkForm(parent) { setWindowTitle("Artículos"); }
};

// Records the key presses a widget receives.
class KeySpy : public QObject {
public:
  QList<int> keys;
  // Returns false so the key still reaches the widget; the spy only listens.
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() == QEvent::KeyPress)
      keys << static_cast<QKeyEvent*>(e)->key();
    return false;
  }
};

} // namespace

// The private slots run one by one, with init() before and cleanup() after each, so no test sees
// the windows of another.
class tst_JNKFormTabControl : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QWidget> window;
  // Owned by the window as its child, so it is never deleted directly.
  TJNKFormTabControl* host = nullptr;
  // Entries keep their position when a window is deleted and turn null, so forms[2] stays the same
  // window whatever happens to the host's own indexes.
  QList<QPointer<WorkForm>> forms;

  // The host in a shown, active window with three windows, the first shown.
  void makeThree()
  {
    for (const char* caption : {"Ventas", "Compras", "Artículos"}) {
      // The captions hold an accented letter, so the bytes are read as UTF-8.
      auto* form = new WorkForm(QString::fromUtf8(caption));
      forms << form;
      // The form is already in the list here, so the size is 1 only for the first, which alone is
      // added as shown.
      host->AddForm(form, forms.size() == 1);
    }
  }

private Q_SLOTS:
  void init()
  {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    host = new TJNKFormTabControl(window.get());
    layout->addWidget(host);
    window->resize(640, 480);
    window->show();
    // A widget has the keyboard focus only in an active window, so activation comes before any
    // test body.
    activateWindow();
    // Drops the pointers left from the previous test, so that forms[0] is again the first window
    // added.
    forms.clear();
  }
  void cleanup()
  {
    // Deletes the host along with the windows still in it; the host pointer is cleared next
    // because it would dangle.
    window.reset();
    host = nullptr;
  }

  void addingHiddenKeepsShownForm();
  void addingShownFillsTheClientArea();
  void onlyOneFormVisible();
  void removeShownLastShowsNewLast();
  void removeOnlyFormLeavesNone();
  void removeHiddenKeepsShownForm();
  void removeFreesOnlyWhenAsked();
  void ctrlTabWalksWithoutWrapping();
  void ctrlTabIsConsumed();
  void changingCancelKeepsFormAndTab();
  void tabClickShowsItsFormAndRefusalReturns();
  void changeEventsCarryTheNewForm();
  void focusReturnsToLastControl();
  void firstShowingFocusesFirstControl();
  void getFormsPastEndIsNone();
  void findNextFormEdges();
  void activateByNameAndByForm();
  void addFormClassOwnsAndCaptions();
  void moveFormShowsFormAtActiveIndex();
  void tabFollowsCaption();
  void formDeletedElsewhereLeavesItsTab();
  void doubleClickReported();

private:
  void activateWindow()
  {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }
};

void tst_JNKFormTabControl::addingHiddenKeepsShownForm()
{
  auto* a = new WorkForm("Ventas");
  // AddForm() returns the index of the new tab, so the first window gives 0 and the second 1.
  QCOMPARE(host->AddForm(a, true), 0);
  auto* b = new WorkForm("Compras");
  QCOMPARE(host->AddForm(b, false), 1);
  QCOMPARE(host->GetActiveForm(), a);
  QCOMPARE(host->ActiveFormIndex(), 0);
  QCOMPARE(host->TabBar()->count(), 2);
  QCOMPARE(host->TabBar()->tabText(1), QStringLiteral("Compras"));
  QCOMPARE(host->TabBar()->currentIndex(), 0);
  QVERIFY(a->isVisible());
  QVERIFY(!b->isVisible());
  // The window is a borderless child, not a window of its own.
  QVERIFY(!b->isWindow());
  QVERIFY(host->isAncestorOf(b));
}

void tst_JNKFormTabControl::addingShownFillsTheClientArea()
{
  auto* a = new WorkForm("Ventas");
  host->AddForm(a, true);
  QCOMPARE(a->geometry(), host->ClientArea()->rect());
  window->resize(800, 600);
  // The resize reaches the child through layout events, so the comparison is retried until they
  // have run.
  QTRY_COMPARE(a->geometry(), host->ClientArea()->rect());
  QCOMPARE(a->width(), host->width());
}

void tst_JNKFormTabControl::onlyOneFormVisible()
{
  makeThree();
  host->SetActiveFormIndex(2);
  QVERIFY(!forms[0]->isVisible());
  QVERIFY(!forms[1]->isVisible());
  QVERIFY(forms[2]->isVisible());
  QCOMPARE(host->TabBar()->currentIndex(), 2);
  // An index of -1 means no window: the shown one is hidden and no other takes its place.
  host->SetActiveFormIndex(-1);
  QCOMPARE(host->GetActiveForm(), nullptr);
  QVERIFY(!forms[2]->isVisible());
}

void tst_JNKFormTabControl::removeShownLastShowsNewLast()
{
  makeThree();
  host->SetActiveFormIndex(2);
  // The shown window was at index 2 of three. With two left, the host falls back to index 1, the
  // new last one.
  host->RemoveForm(forms[2], false);
  QCOMPARE(host->FormCount(), 2);
  QCOMPARE(host->GetActiveForm(), forms[1].data());
  QCOMPARE(host->ActiveFormIndex(), 1);
  QVERIFY(forms[1]->isVisible());
  QCOMPARE(host->TabBar()->count(), 2);
  QCOMPARE(host->TabBar()->currentIndex(), 1);
}

void tst_JNKFormTabControl::removeOnlyFormLeavesNone()
{
  auto* a = new WorkForm("Ventas");
  host->AddForm(a, true);
  int changes = 0;
  // Set after AddForm(), so only the removal could count. With no window left to change to,
  // OnChange must stay silent.
  host->OnChange = [&](QObject*) { ++changes; };
  host->RemoveForm(a, false);
  QCOMPARE(host->FormCount(), 0);
  QCOMPARE(host->GetActiveForm(), nullptr);
  QCOMPARE(host->ActiveFormIndex(), -1);
  QCOMPARE(host->TabBar()->count(), 0);
  QCOMPARE(changes, 0);
  QVERIFY(!a->isVisible());
  // Removing with false leaves the window alive and out of the host, so the test deletes it.
  delete a;
}

void tst_JNKFormTabControl::removeHiddenKeepsShownForm()
{
  makeThree();
  host->SetActiveFormIndex(2);
  // Removing index 0 moves the later windows down by one: the shown one goes from 2 to 1 without
  // being changed, and the current tab must follow.
  host->RemoveForm(forms[0], false);
  QCOMPARE(host->GetActiveForm(), forms[2].data());
  QCOMPARE(host->ActiveFormIndex(), 1);
  QCOMPARE(host->TabBar()->currentIndex(), 1);
  QCOMPARE(host->TabBar()->tabText(1), QStringLiteral("Artículos"));
}

void tst_JNKFormTabControl::removeFreesOnlyWhenAsked()
{
  makeThree();
  bool closed0 = false, closed1 = false;
  forms[0]->closedFlag = &closed0;
  forms[1]->closedFlag = &closed1;

  host->RemoveForm(forms[1], false);
  QVERIFY(!closed1);
  // Deferred deletions wait for the event loop, so they are forced here. Only then does a living
  // forms[1] prove that none was scheduled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(forms[1]);

  host->RemoveForm(forms[0], true);
  // With true the window is closed first, so its closeEvent() runs, and is then gone once deferred
  // deletions are carried out.
  QVERIFY(closed0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!forms[0]);
  // The removed window was the shown one, and forms[1] had already left, so forms[2] is the only
  // one to take over.
  QCOMPARE(host->GetActiveForm(), forms[2].data());
  delete forms[1];
}

void tst_JNKFormTabControl::ctrlTabWalksWithoutWrapping()
{
  makeThree();
  forms[0]->first->setFocus();
  QTRY_VERIFY(forms[0]->first->hasFocus());

  // The key goes to whichever widget has the focus, since each step moves the focus into the newly
  // shown window.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(host->GetActiveForm(), forms[1].data());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(host->GetActiveForm(), forms[2].data());
  // On the last tab nothing happens.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(host->GetActiveForm(), forms[2].data());

  // Qt delivers Shift+Tab as Key_Backtab, so walking backwards is tested with that key and both
  // modifiers.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(host->GetActiveForm(), forms[1].data());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(host->GetActiveForm(), forms[0].data());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(host->GetActiveForm(), forms[0].data());
  QCOMPARE(host->TabBar()->currentIndex(), 0);
}

void tst_JNKFormTabControl::ctrlTabIsConsumed()
{
  makeThree();
  forms[0]->first->setFocus();
  QTRY_VERIFY(forms[0]->first->hasFocus());
  KeySpy spy;
  // The spy sits on the field itself and would record the Tab if the key got as far as the field.
  forms[0]->first->installEventFilter(&spy);
  QTest::keyClick(forms[0]->first, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(host->GetActiveForm(), forms[1].data());
  QVERIFY(!spy.keys.contains(Qt::Key_Tab));
  // A plain Tab still moves between the fields of the window.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // Without Ctrl the key must not change the window.
  QCOMPARE(host->GetActiveForm(), forms[1].data());
}

void tst_JNKFormTabControl::changingCancelKeepsFormAndTab()
{
  makeThree();
  QWidget* asked = nullptr;
  // The handler refuses through its reference parameter, and keeps the window it was asked about
  // so that the test can check it was the target and not the current one.
  host->OnChanging = [&](QObject* sender, QWidget* newForm, bool& cancel) {
    QCOMPARE(sender, host);
    asked = newForm;
    cancel = true;
  };
  host->SetActiveFormIndex(2);
  QCOMPARE(asked, forms[2].data());
  QCOMPARE(host->GetActiveForm(), forms[0].data());
  QVERIFY(forms[0]->isVisible());
  QVERIFY(!forms[2]->isVisible());
  QCOMPARE(host->TabBar()->currentIndex(), 0);

  // Stepping to the next window asks the same handler, so a refusal holds there too.
  host->SelectNextForm(true);
  QCOMPARE(host->GetActiveForm(), forms[0].data());
}

void tst_JNKFormTabControl::tabClickShowsItsFormAndRefusalReturns()
{
  makeThree();
  QTabBar* bar = host->TabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  QCOMPARE(host->GetActiveForm(), forms[1].data());
  QVERIFY(forms[1]->isVisible());

  bool refuse = true;
  // Captures refuse by reference, so changing the variable later lifts the refusal without setting
  // a new handler.
  host->OnChanging = [&](QObject*, QWidget*, bool& cancel) { cancel = refuse; };
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  QCOMPARE(host->GetActiveForm(), forms[1].data());
  // A click makes QTabBar move its current tab by itself, so after a refusal the bar has to be
  // brought back to the tab of the window still shown.
  QCOMPARE(bar->currentIndex(), 1);
  QVERIFY(!forms[2]->isVisible());

  refuse = false;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  QCOMPARE(host->GetActiveForm(), forms[2].data());
}

void tst_JNKFormTabControl::changeEventsCarryTheNewForm()
{
  makeThree();
  QStringList trace;
  // Records the active window during the question, which must still be the old one: the change has
  // not happened yet.
  host->OnChanging = [&](QObject*, QWidget* newForm, bool&) {
    trace << "changing " + newForm->windowTitle() + " from " +
                 (host->GetActiveForm() ? host->GetActiveForm()->windowTitle() : "-");
  };
  // By the time of this event the new window must be both active and visible.
  host->OnChange = [&](QObject*) {
    trace << "change " + host->GetActiveForm()->windowTitle() +
                 (host->GetActiveForm()->isVisible() ? " visible" : " hidden");
  };
  host->SetActiveFormIndex(1);
  host->SetActiveFormIndex(1); // the same index: nothing
  QCOMPARE(trace, (QStringList{"changing Compras from Ventas", "change Compras visible"}));
}

void tst_JNKFormTabControl::focusReturnsToLastControl()
{
  makeThree();
  // Uses the second field, because returning to the first could also come from the rule for a
  // first showing.
  forms[0]->second->setFocus();
  QTRY_VERIFY(forms[0]->second->hasFocus());
  host->SetActiveFormIndex(1);
  QVERIFY(!forms[0]->second->hasFocus());
  QVERIFY(forms[1]->isAncestorOf(QApplication::focusWidget()) ||
          QApplication::focusWidget() == forms[1]);
  host->SetActiveFormIndex(0);
  // Checked without a retry: the focus must be back when SetActiveFormIndex() returns.
  QVERIFY(forms[0]->second->hasFocus());
}

// A window shown for the first time, none of its controls focused yet, starts at the first
// control of its Tab order (the keys then reach a control); one without any control that
// takes the focus holds the focus itself.
void tst_JNKFormTabControl::firstShowingFocusesFirstControl()
{
  makeThree();
  // No test code has set the focus here; showing the first window alone must have put it in its
  // first field.
  QTRY_COMPARE(QApplication::focusWidget(), forms[0]->first);
  auto* alReves = new WorkForm(QStringLiteral("Otra"));
  host->AddForm(alReves, false);
  // Turns the Tab order round, so that the order of creation and the Tab order give different
  // answers; the second field must win.
  QWidget::setTabOrder(alReves->second, alReves->first);
  host->SetActiveForm(alReves);
  QCOMPARE(QApplication::focusWidget(), alReves->second);
  auto* sinControles = new QWidget;
  // Neither Tab nor a click can focus such a widget, so the host has to give it the focus itself.
  sinControles->setFocusPolicy(Qt::NoFocus);
  host->AddForm(sinControles, true);
  QCOMPARE(QApplication::focusWidget(), sinControles);
  delete sinControles;
}

void tst_JNKFormTabControl::getFormsPastEndIsNone()
{
  makeThree();
  QCOMPARE(host->GetForms(2), forms[2].data());
  QCOMPARE(host->GetForms(3), nullptr);
  QCOMPARE(host->GetForms(-1), nullptr);
  QCOMPARE(host->GetFormIndex(forms[1]), 1);
  // Never added to the host, so it has no index and the answer is -1.
  QWidget stranger;
  QCOMPARE(host->GetFormIndex(&stranger), -1);
}

void tst_JNKFormTabControl::findNextFormEdges()
{
  makeThree();
  // The search stops at both ends: nothing comes before the first window or after the last, and a
  // null or unknown window has no neighbour either.
  QCOMPARE(host->FindNextForm(forms[0], true), forms[1].data());
  QCOMPARE(host->FindNextForm(forms[0], false), nullptr);
  QCOMPARE(host->FindNextForm(forms[2], true), nullptr);
  QCOMPARE(host->FindNextForm(forms[2], false), forms[1].data());
  QCOMPARE(host->FindNextForm(nullptr, true), nullptr);
  QWidget stranger;
  QCOMPARE(host->FindNextForm(&stranger, true), nullptr);
}

void tst_JNKFormTabControl::activateByNameAndByForm()
{
  makeThree();
  QVERIFY(host->SetActiveFormByName(QStringLiteral("Artículos")));
  QCOMPARE(host->GetActiveForm(), forms[2].data());
  // The caption must match in full and in case: a lower-case first letter or the missing "s" of
  // "Compras" finds nothing, and the shown window stays.
  QVERIFY(!host->SetActiveFormByName(QStringLiteral("artículos")));
  QVERIFY(!host->SetActiveFormByName(QStringLiteral("Compra")));
  QCOMPARE(host->GetActiveForm(), forms[2].data());

  // Has the same caption as a hosted window, so a lookup by caption instead of by the widget
  // itself would wrongly switch to "Ventas".
  WorkForm stranger("Ventas");
  host->SetActiveForm(&stranger);
  QCOMPARE(host->GetActiveForm(), forms[2].data());
  host->SetActiveForm(forms[1]);
  QCOMPARE(host->GetActiveForm(), forms[1].data());
}

void tst_JNKFormTabControl::addFormClassOwnsAndCaptions()
{
  auto* plain = host->AddFormClass<ArticulosForm>(false);
  QCOMPARE(host->TabBar()->tabText(0), QStringLiteral("Artículos"));
  // Added as hidden to an empty host, the window does not become active even though it is the only
  // one.
  QCOMPARE(host->GetActiveForm(), nullptr);
  // The caption given here takes the place of the one the constructor sets.
  auto* named = host->AddFormClassExt<ArticulosForm>(true, QStringLiteral("Editor de Reportes"));
  QCOMPARE(host->TabBar()->tabText(1), QStringLiteral("Editor de Reportes"));
  QCOMPARE(host->GetActiveForm(), named);
  QVERIFY(host->isAncestorOf(plain));

  QPointer<QWidget> p1(plain), p2(named);
  // Destroying the window must take the host and both created windows with it, seen by the guarded
  // pointers turning null.
  window.reset();
  QVERIFY(!p1);
  QVERIFY(!p2);
}

void tst_JNKFormTabControl::moveFormShowsFormAtActiveIndex()
{
  makeThree();
  host->SetActiveFormIndex(1);
  // The active index stays at 1 while the windows move under it. Ventas, Compras, Artículos
  // becomes Artículos, Ventas, Compras, so the shown window changes from Compras to Ventas.
  host->MoveForm(forms[2], 0);
  QCOMPARE(host->GetForms(0), forms[2].data());
  QCOMPARE(host->GetForms(1), forms[0].data());
  QCOMPARE(host->GetForms(2), forms[1].data());
  QCOMPARE(host->TabBar()->tabText(0), QStringLiteral("Artículos"));
  QCOMPARE(host->ActiveFormIndex(), 1);
  QCOMPARE(host->GetActiveForm(), forms[0].data());
  QVERIFY(forms[0]->isVisible());
  QVERIFY(!forms[1]->isVisible());
  QCOMPARE(host->TabBar()->currentIndex(), 1);
}

void tst_JNKFormTabControl::tabFollowsCaption()
{
  makeThree();
  // The tab text must follow the window's title at once, and the search by name must find the new
  // caption.
  forms[1]->setWindowTitle(QStringLiteral("Compras (2)"));
  QCOMPARE(host->TabBar()->tabText(1), QStringLiteral("Compras (2)"));
  QVERIFY(host->SetActiveFormByName(QStringLiteral("Compras (2)")));
}

void tst_JNKFormTabControl::formDeletedElsewhereLeavesItsTab()
{
  makeThree();
  host->SetActiveFormIndex(2);
  // Deleted directly, without RemoveForm(): the host has to notice, drop the tab and lower the
  // active index from 2 to 1.
  delete forms[0];
  QCOMPARE(host->FormCount(), 2);
  QCOMPARE(host->TabBar()->count(), 2);
  QCOMPARE(host->GetActiveForm(), forms[2].data());
  QCOMPARE(host->ActiveFormIndex(), 1);
  // This time the shown window goes, and the only one left must be shown in its place.
  delete forms[2];
  QCOMPARE(host->GetActiveForm(), forms[1].data());
  QVERIFY(forms[1]->isVisible());
}

void tst_JNKFormTabControl::doubleClickReported()
{
  makeThree();
  QList<bool> doubles;
  host->OnMouseDown = [&](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, bool dbl,
                          const QPoint&) {
    // A double click may be preceded by an ordinary press, reported with false, so the list is
    // only searched for a true.
    if (button == Qt::LeftButton)
      doubles << dbl;
  };
  QTabBar* bar = host->TabBar();
  QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  QVERIFY(doubles.contains(true));
}

TOLVAR_QTEST_MAIN(tst_JNKFormTabControl)
#include "tst_JNKFormTabControl.moc"
