/*
 * Shows the program's boxes, prompts and modal dialogs, or answers them from queues while test
 * mode is on. Message boxes of both families are first reduced to one Box, which show() takes to
 * the main thread and passes to showReal or answerForTest; prompt() makes the same split for the
 * two input functions. ExecModal runs the dialog in both modes and, under test, lets a zero timer
 * drive it from inside exec(). Queues, records and the watcher share one state behind one mutex.
 * Test callbacks run with that mutex released, because they can come back into these same
 * functions.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/DialogTesterMeanwhile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

namespace ui {
namespace {

// The result is the number the caller gets back: an ID* value from MessageBox, an mr* value from
// MessageDlg.
struct Button {
  QString text;
  int result;
};

// A box as it will be shown, whatever its origin (MessageBox or MessageDlg).
struct Box {
  DialogKind kind;
  QString caption;
  QString text;
  QList<Button> buttons;
  // showReal and answerForTest index buttons with this unchecked, so a Box needs at least one
  // button and an index in range; both builders see to that.
  int defaultIndex = 0;
  int escapeIndex = -1;   // -1: Escape does nothing
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  unsigned flags = 0;
  TMsgDlgType dlgType = mtCustom;
  int helpCtx = 0;
};

// The queue functions fill one of the two members. With both empty, as when nothing was queued,
// ExecModal rejects the dialog.
struct ModalHandler {
  std::function<void(QDialog&)> drive;
  std::function<int(QDialog&)> result;
};

// QMutex is not recursive: code that holds it must not call testMode(), appendRecord() or a
// callback, or it would wait for itself.
struct TestState {
  QMutex mutex;
  bool enabled = false;
  struct QueuedAnswer {
    int result = 0;
    std::function<void()> meanwhile;   // runs while the box is open, before it is answered
  };
  std::deque<QueuedAnswer> answers;
  std::deque<std::pair<QString, bool>> inputs;
  std::deque<ModalHandler> modals;
  std::function<void()> everyBox;   // whileEveryBox
  // Set while the watcher runs, so that a box shown by the watcher does not start it again without
  // end.
  bool inEveryBox = false;
  QList<DialogRecord> records;
  int generation = 0;   // bumped by clear(), so a record index kept across a modal stays honest
};

// Built on first use, so it is ready even for a call made during static initialization, and C++
// makes that first use thread-safe.
TestState& state()
{
  static TestState s;
  return s;
}

bool testMode()
{
  QMutexLocker lock(&state().mutex);
  return state().enabled;
}

// The index returned holds until clear() empties the list; ExecModal keeps it together with the
// generation for that reason.
int appendRecord(const DialogRecord& r)
{
  QMutexLocker lock(&state().mutex);
  state().records.append(r);
  return int(state().records.size()) - 1;
}

// Boxes belong to the main thread; from any other thread wait there for the answer.
template <typename F>
auto onMainThread(F f) -> decltype(f())
{
  // On the main thread f must run directly, since a blocking queued call to one's own thread
  // deadlocks. Without an application object there is no thread to hand it to, so it runs where it
  // is.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread())
    return f();
  // The result type must be default constructible. Capturing by reference holds because this
  // thread stays blocked until the lambda has finished.
  decltype(f()) result{};
  QMetaObject::invokeMethod(app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
  return result;
}

// IDRETRY and IDTRYAGAIN show the same word, so the result, not the text, tells them apart. An id
// outside the list gives an empty text.
QString messageBoxButtonText(int id)
{
  switch (id) {
  case IDOK: return ButtonText(mbOK);
  case IDCANCEL: return ButtonText(mbCancel);
  case IDABORT: return ButtonText(mbAbort);
  case IDRETRY: return ButtonText(mbRetry);
  case IDIGNORE: return ButtonText(mbIgnore);
  case IDYES: return ButtonText(mbYes);
  case IDNO: return ButtonText(mbNo);
  case IDTRYAGAIN: return QStringLiteral("Reintentar");
  case IDCONTINUE: return QStringLiteral("Continuar");
  }
  return QString();
}

// Help has no result of its own; messageDlgBox leaves that button out before it asks.
int dialogResult(TMsgDlgBtn b)
{
  switch (b) {
  case mbYes: return mrYes;
  case mbNo: return mrNo;
  case mbOK: return mrOk;
  case mbCancel: return mrCancel;
  case mbAbort: return mrAbort;
  case mbRetry: return mrRetry;
  case mbIgnore: return mrIgnore;
  case mbAll: return mrAll;
  case mbNoToAll: return mrNoToAll;
  case mbYesToAll: return mrYesToAll;
  case mbClose: return mrClose;
  case mbHelp: break;
  }
  return mrNone;
}

// Serves both to place the default and Escape buttons and to check that a queued answer belongs to
// the box.
int indexOfResult(const Box& box, int result)
{
  for (int i = 0; i < int(box.buttons.size()); ++i)
    if (box.buttons[i].result == result)
      return i;
  return -1;
}

// usedDefault also stays true when a queued answer is refused. For example, IDYES queued for an
// OK/Cancel box is taken off the queue, a warning is printed and the box answers its default.
int answerForTest(const Box& box, bool& usedDefault)
{
  usedDefault = true;
  int queued = 0;
  bool haveQueued = false;
  std::function<void()> meanwhile;
  if (box.buttons.size() > 1) {
    QMutexLocker lock(&state().mutex);
    if (!state().answers.empty()) {
      queued = state().answers.front().result;
      // The entry is moved out and popped before its callback runs, so a box which that callback
      // shows takes the next answer and not this one again.
      meanwhile = std::move(state().answers.front().meanwhile);
      state().answers.pop_front();
      haveQueued = true;
    }
  }
  // Outside the lock: it may show boxes of its own.
  if (meanwhile)
    meanwhile();
  const int byDefault = box.buttons[box.defaultIndex].result;
  if (!haveQueued)
    return byDefault;
  if (indexOfResult(box, queued) < 0) {
    qWarning("ui::DialogTester: queued answer %d is not a button of the box \"%s\"; answered %d",
             queued, qPrintable(box.text), byDefault);
    return byDefault;
  }
  usedDefault = false;
  return queued;
}

int showReal(const Box& box)
{
  QMessageBox mb(box.icon, box.caption, box.text, QMessageBox::NoButton, QApplication::activeWindow());
  // Left to guess, Qt would render a message that looks like HTML as rich text and its tags would
  // vanish from view.
  mb.setTextFormat(Qt::PlainText);
  QList<QAbstractButton*> widgets;
  // One role for all keeps the buttons in the order given on every platform.
  for (const Button& b : box.buttons)
    widgets.append(mb.addButton(b.text, QMessageBox::ActionRole));
  mb.setDefaultButton(static_cast<QPushButton*>(widgets[box.defaultIndex]));
  if (box.escapeIndex >= 0)
    mb.setEscapeButton(widgets[box.escapeIndex]);
  mb.exec();
  // Gives -1 when the box ended without one of its buttons being clicked; the answer is then
  // Escape's button, or the default one when Escape has none.
  const int i = int(widgets.indexOf(mb.clickedButton()));
  if (i >= 0)
    return box.buttons[i].result;
  return box.buttons[box.escapeIndex >= 0 ? box.escapeIndex : box.defaultIndex].result;
}

// Under test the order is watcher, answer, record. A box opened by the watcher or by an answer's
// callback is therefore recorded before the box it interrupted.
int show(const Box& box)
{
  return onMainThread([&box]() -> int {
    if (!testMode())
      return showReal(box);
    DialogRecord r;
    r.kind = box.kind;
    r.caption = box.caption;
    r.text = box.text;
    for (const Button& b : box.buttons)
      r.buttons.append(b.text);
    r.flags = box.flags;
    r.dlgType = box.dlgType;
    r.helpCtx = box.helpCtx;
    std::function<void()> watcher;
    {
      // The watcher is copied, not referenced, so it may call clear() or whileEveryBox() without
      // destroying the function that is running.
      QMutexLocker lock(&state().mutex);
      if (!state().inEveryBox)
        watcher = state().everyBox;
    }
    if (watcher) {
      // Outside the lock: it may show boxes of its own (which do not run it again).
      struct Reentry {
        // A guard object lowers the flag even if the watcher throws. It ends with this block,
        // before the answer is taken, so boxes shown by an answer's callback do run the watcher.
        Reentry() { QMutexLocker lock(&state().mutex); state().inEveryBox = true; }
        ~Reentry() { QMutexLocker lock(&state().mutex); state().inEveryBox = false; }
      } reentry;
      watcher();
    }
    r.answer = answerForTest(box, r.usedDefault);
    appendRecord(r);
    return r.answer;
  });
}

// The buttons follow the enum's order, not the caller's: {mbCancel, mbYes} shows Yes first and
// Cancel second, with Yes as the default and Cancel for Escape.
Box messageDlgBox(DialogKind kind, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
  Box box;
  box.kind = kind;
  box.text = text;
  box.dlgType = type;
  box.helpCtx = helpCtx;
  box.flags = buttons.bits();
  switch (type) {
  case mtWarning: box.caption = QStringLiteral("Advertencia"); box.icon = QMessageBox::Warning; break;
  case mtError: box.caption = QStringLiteral("Error"); box.icon = QMessageBox::Critical; break;
  case mtInformation: box.caption = QStringLiteral("Información"); box.icon = QMessageBox::Information; break;
  case mtConfirmation: box.caption = QStringLiteral("Confirmación"); box.icon = QMessageBox::Question; break;
  case mtCustom: box.caption = ApplicationTitle(); break;
  }
  // The loop relies on mbYes being the first enumerator and mbClose the last; a button added
  // outside that range would not be shown.
  for (int b = mbYes; b <= mbClose; ++b) {
    const auto btn = TMsgDlgBtn(b);
    if (btn != mbHelp && buttons.contains(btn))
      box.buttons.append({ButtonText(btn), dialogResult(btn)});
  }
  if (box.buttons.isEmpty())
    box.buttons.append({ButtonText(mbOK), mrOk});   // a box nobody could close helps no one
  // Goes by the order of preference in results, not by the order of the buttons.
  const auto firstOf = [&box](std::initializer_list<int> results) {
    for (int r : results)
      if (const int i = indexOfResult(box, r); i >= 0)
        return i;
    return -1;
  };
  // With Abort and Ignore none of the preferred results is found, so max turns -1 into 0 and Abort
  // becomes the default. Escape keeps its -1 in that case.
  box.defaultIndex = std::max(0, firstOf({mrOk, mrYes, mrRetry}));
  box.escapeIndex = firstOf({mrCancel, mrNo, mrOk});
  return box;
}

} // namespace

QString ButtonText(TMsgDlgBtn button)
{
  switch (button) {
  case mbYes: return QStringLiteral("Sí");
  case mbNo: return QStringLiteral("No");
  case mbOK: return QStringLiteral("Aceptar");
  case mbCancel: return QStringLiteral("Cancelar");
  case mbAbort: return QStringLiteral("Anular");
  case mbRetry: return QStringLiteral("Reintentar");
  case mbIgnore: return QStringLiteral("Ignorar");
  case mbAll: return QStringLiteral("Todos");
  case mbNoToAll: return QStringLiteral("No a todos");
  case mbYesToAll: return QStringLiteral("Sí a todos");
  case mbHelp: return QStringLiteral("Ayuda");
  case mbClose: return QStringLiteral("Cerrar");
  }
  return QString();
}

QString ApplicationTitle()
{
  return QGuiApplication::applicationDisplayName();
}

// The flags pack three separate choices, each read through its own mask: the set of buttons, the
// default one and the icon. An unknown button set shows OK alone.
int MessageBox(const QString& text, const QString& caption, unsigned flags)
{
  Box box;
  box.kind = DialogKind::MessageBox;
  box.caption = caption;
  box.text = text;
  box.flags = flags;
  QList<int> ids;
  switch (flags & MB_TYPEMASK) {
  case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; break;
  case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
  case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; break;
  case MB_YESNO: ids = {IDYES, IDNO}; break;
  case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; break;
  case MB_CANCELTRYCONTINUE: ids = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
  default: ids = {IDOK}; break;
  }
  for (int id : ids)
    box.buttons.append({messageBoxButtonText(id), id});
  // The shift turns the masked bits into a zero-based index: 0x100 gives 1, the second button. An
  // index past the end, such as 2 in a Yes/No box, falls back to the first.
  const int def = int((flags & MB_DEFMASK) >> 8);
  box.defaultIndex = def < int(ids.size()) ? def : 0;
  // A lone button also answers Escape. Otherwise Cancel does, and a set without it, such as
  // Yes/No, gets -1.
  box.escapeIndex = ids.size() == 1 ? 0 : int(ids.indexOf(IDCANCEL));
  switch (flags & MB_ICONMASK) {
  case MB_ICONHAND: box.icon = QMessageBox::Critical; break;
  case MB_ICONQUESTION: box.icon = QMessageBox::Question; break;
  case MB_ICONEXCLAMATION: box.icon = QMessageBox::Warning; break;
  case MB_ICONASTERISK: box.icon = QMessageBox::Information; break;
  default: break;
  }
  return show(box);
}

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
  return show(messageDlgBox(DialogKind::MessageDlg, text, type, buttons, helpCtx));
}

void ShowMessage(const QString& text)
{
  show(messageDlgBox(DialogKind::ShowMessage, text, mtCustom, {mbOK}, 0));
}

namespace {

// InputQuery and InputBox share the prompt; accepted tells which button closed it.
QString prompt(DialogKind kind, const QString& caption, const QString& label, const QString& value,
               bool password, bool& accepted)
{
  // Needs its default constructor, because onMainThread creates the result before the call fills
  // it.
  struct Answer {
    QString text;
    bool accepted = false;
  };
  const Answer a = onMainThread([&]() -> Answer {
    if (!testMode()) {
      QInputDialog dlg(QApplication::activeWindow());
      dlg.setInputMode(QInputDialog::TextInput);
      dlg.setWindowTitle(caption);
      dlg.setLabelText(label);
      dlg.setTextValue(value);
      dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
      dlg.setOkButtonText(ButtonText(mbOK));
      dlg.setCancelButtonText(ButtonText(mbCancel));
      const bool ok = dlg.exec() == QDialog::Accepted;
      // A cancelled prompt gives back the text offered, not what was typed.
      return {ok ? dlg.textValue() : value, ok};
    }
    DialogRecord r;
    r.kind = kind;
    r.caption = caption;
    r.text = label;
    r.buttons = {ButtonText(mbOK), ButtonText(mbCancel)};
    r.password = password;
    r.value = value;
    r.usedDefault = true;
    // This stands when no input is queued and also when the queued one is a cancel, whose text is
    // then ignored.
    Answer out{value, false};
    {
      QMutexLocker lock(&state().mutex);
      if (!state().inputs.empty()) {
        // The binding copies the pair; a reference would dangle after pop_front.
        const auto [text, accept] = state().inputs.front();
        state().inputs.pop_front();
        r.usedDefault = false;
        if (accept)
          out = {text, true};
      }
    }
    r.input = out.text;
    r.answer = out.accepted ? 1 : 0;
    appendRecord(r);
    return out;
  });
  accepted = a.accepted;
  return a.text;
}

} // namespace

// value is written after the prompt has returned and only on acceptance, so a cancelled call
// leaves it as it was.
bool InputQuery(const QString& caption, const QString& prompt_, QString& value, bool password)
{
  bool accepted = false;
  const QString text = prompt(DialogKind::InputQuery, caption, prompt_, value, password, accepted);
  if (accepted)
    value = text;
  return accepted;
}

QString InputBox(const QString& caption, const QString& prompt_, const QString& def)
{
  bool accepted = false;
  const QString text = prompt(DialogKind::InputBox, caption, prompt_, def, false, accepted);
  return accepted ? text : def;
}

// Unlike the boxes, this does not move to the main thread, so it must be called there. Under test
// the dialog is recorded before exec(), which puts it ahead of the boxes it opens; its answer is
// filled in afterwards.
int ExecModal(QDialog& dlg)
{
  if (!testMode())
    return dlg.exec();

  ModalHandler handler;
  bool queued = false;
  {
    QMutexLocker lock(&state().mutex);
    if (!state().modals.empty()) {
      handler = std::move(state().modals.front());
      state().modals.pop_front();
      queued = true;
    }
  }
  DialogRecord r;
  r.kind = DialogKind::Modal;
  r.caption = dlg.windowTitle();
  r.objectName = dlg.objectName();
  r.usedDefault = !queued;
  const int index = appendRecord(r);
  int generation;
  {
    QMutexLocker lock(&state().mutex);
    generation = state().generation;
  }

  // Shared with the timer, which must do nothing if exec() ends before it fires.
  struct Run {
    ModalHandler handler;
    bool finished = false;
  };
  auto run = std::make_shared<Run>();
  run->handler = std::move(handler);
  // The timer fires once exec() is handling events, so the handler finds the dialog shown. With
  // dlg as its context, it is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, &dlg, [run, &dlg] {
    if (run->finished)
      return;
    const ModalHandler& h = run->handler;
    int result = QDialog::Rejected;
    if (h.drive)
      h.drive(dlg);
    if (h.result)
      result = h.result(dlg);
    // A handler that closed the dialog itself has already given the result; calling done() again
    // would replace it with Rejected.
    if (run->finished || !dlg.isVisible())
      return;
    // Leaving the dialog open is a mistake for a driving handler alone; with nothing queued the
    // rejection is the normal course, without a warning.
    if (h.drive)
      qWarning("ui::DialogTester: the handler left the dialog \"%s\" open; rejected",
               qPrintable(dlg.objectName()));
    dlg.done(result);
  });
  const int result = dlg.exec();
  // A timer still pending now does nothing, even if the caller goes on to show the same dialog
  // again.
  run->finished = true;

  QMutexLocker lock(&state().mutex);
  // If clear() ran while the dialog was open, the index may now name another dialog's record, so
  // the result is written only while the generation is unchanged.
  if (state().generation == generation && index < state().records.size()) {
    DialogRecord& rec = state().records[index];
    rec.answer = result;
    rec.caption = dlg.windowTitle();   // windows often set their title while showing
  }
  return result;
}

void DialogTester::setEnabled(bool on)
{
  QMutexLocker lock(&state().mutex);
  state().enabled = on;
}

bool DialogTester::isEnabled()
{
  return testMode();
}

void DialogTester::queueAnswer(int result)
{
  queueAnswerMeanwhile(result, {});
}

// The callback waits for a box with two or more buttons, since one-button boxes leave the queue
// alone.
void queueAnswerMeanwhile(int result, std::function<void()> meanwhile)
{
  QMutexLocker lock(&state().mutex);
  state().answers.push_back({result, std::move(meanwhile)});
}

// There is one watcher at a time: a new one replaces it, and an empty function or clear() removes
// it. It runs for message boxes, including those with one button, but not for prompts or
// ExecModal.
void whileEveryBox(std::function<void()> watcher)
{
  QMutexLocker lock(&state().mutex);
  state().everyBox = std::move(watcher);
}

void DialogTester::queueInput(const QString& text, bool accept)
{
  QMutexLocker lock(&state().mutex);
  state().inputs.emplace_back(text, accept);
}

void DialogTester::queueModal(std::function<void(QDialog&)> handler)
{
  QMutexLocker lock(&state().mutex);
  state().modals.push_back({std::move(handler), {}});
}

void DialogTester::queueModalResult(std::function<int(QDialog&)> handler)
{
  QMutexLocker lock(&state().mutex);
  state().modals.push_back({{}, std::move(handler)});
}

// Wrapped as a handler so that a fixed result takes the same path through the timer and done().
void DialogTester::queueModalResult(int result)
{
  queueModalResult([result](QDialog&) { return result; });
}

// Returns a copy taken under the lock, so the caller can walk it while more boxes are recorded.
QList<DialogRecord> DialogTester::records()
{
  QMutexLocker lock(&state().mutex);
  return state().records;
}

DialogRecord DialogTester::last()
{
  QMutexLocker lock(&state().mutex);
  return state().records.isEmpty() ? DialogRecord() : state().records.back();
}

int DialogTester::pendingAnswers()
{
  QMutexLocker lock(&state().mutex);
  return int(state().answers.size());
}

int DialogTester::pendingInputs()
{
  QMutexLocker lock(&state().mutex);
  return int(state().inputs.size());
}

int DialogTester::pendingModals()
{
  QMutexLocker lock(&state().mutex);
  return int(state().modals.size());
}

// Test mode itself stays as it was. The generation goes up and is not reset, so a dialog open at
// this moment cannot mistake a later record for its own.
void DialogTester::clear()
{
  QMutexLocker lock(&state().mutex);
  state().answers.clear();
  state().inputs.clear();
  state().modals.clear();
  state().everyBox = {};
  state().records.clear();
  ++state().generation;
}

} // namespace ui
