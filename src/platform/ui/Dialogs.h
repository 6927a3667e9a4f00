#pragma once
// The dialog service: every message box, question, prompt and modal window of
// the program goes through here, so tests can answer them and read back what
// was shown.
//
// Threads: boxes and prompts are shown on the main thread. A call from any
// other thread is handed to the main thread with a blocking queued call
// (QMetaObject::invokeMethod on qApp, Qt::BlockingQueuedConnection) and waits
// for the answer, so the main thread must be running its event loop at that
// moment; a main thread that is itself waiting for the calling thread
// deadlocks. ExecModal takes a QDialog, which already lives on the main thread.
#include "platform/ui/Mensajes.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace ui {

// --- MessageDlg: its types, buttons and modal results -----------------------

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The order the buttons appear in. mbHelp is
// accepted for completeness and not shown.
enum TMsgDlgBtn {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};

// A set of buttons: MessageDlg(..., {mbYes, mbNo}, 0) or mbYes | mbNo.
class TMsgDlgButtons {
public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(TMsgDlgBtn b) : bits_(1u << b) {}
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> list)
  {
    for (TMsgDlgBtn b : list)
      bits_ |= 1u << b;
  }
  constexpr bool contains(TMsgDlgBtn b) const { return (bits_ >> b) & 1u; }
  constexpr bool isEmpty() const { return bits_ == 0; }
  constexpr unsigned bits() const { return bits_; }
  constexpr TMsgDlgButtons operator|(TMsgDlgButtons o) const { return fromBits(bits_ | o.bits_); }
  constexpr bool operator==(const TMsgDlgButtons&) const = default;
  static constexpr TMsgDlgButtons fromBits(unsigned bits) { TMsgDlgButtons s; s.bits_ = bits; return s; }

private:
  unsigned bits_ = 0;
};

constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b) { return TMsgDlgButtons(a) | TMsgDlgButtons(b); }

// The caption of an error message.
inline const QString kError = QStringLiteral("Error");

inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// Caption by type: "Advertencia", "Error", "Información", "Confirmación", and
// the application title for mtCustom. Default button: OK,
// else Yes, else Retry, else the first; Escape answers Cancel, else No, else OK
// (when the box has that button).
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);

// MessageDlg(text, mtCustom, {mbOK}): one "Aceptar" under the application title.
void ShowMessage(const QString& text);

// The application title used for mtCustom and ShowMessage: the display name of
// the application (QGuiApplication::setApplicationDisplayName sets it).
QString ApplicationTitle();

// A one-line prompt with "Aceptar"/"Cancelar". On Aceptar value takes the text
// typed and the result is true; on Cancelar value is untouched. password hides
// the typing.
bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool password = false);
// The text typed, or def when cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& def);

// Shows a modal dialog (dlg.exec()) and returns its result: QDialog::Accepted,
// Rejected or whatever done(r) was given (mrOk, mrYes, ...).
int ExecModal(QDialog& dlg);

// The Spanish texts of the buttons, as the boxes show them.
QString ButtonText(TMsgDlgBtn button);

// --- Testing ---------------------------------------------------------------

enum class DialogKind { MessageBox, MessageDlg, ShowMessage, InputQuery, InputBox, Modal };

// One box or dialog as it was shown and answered.
struct DialogRecord {
  DialogKind kind = DialogKind::MessageBox;
  QString caption;        // window title
  QString text;           // message, or the prompt of an input
  QStringList buttons;    // button texts in the order shown ("Sí", "No")
  unsigned flags = 0;     // MessageBox: its MB_* flags; MessageDlg: TMsgDlgButtons::bits()
  TMsgDlgType dlgType = mtCustom;   // MessageDlg and ShowMessage
  int helpCtx = 0;
  bool password = false;  // InputQuery
  QString value;          // InputQuery/InputBox: the text offered in the edit
  QString input;          // InputQuery/InputBox: the text given back
  QString objectName;     // Modal: the dialog's object name
  int answer = 0;         // the result: ID*, mr*, 1/0 for inputs, the dialog result
  bool usedDefault = false;   // answered by default, nothing was queued for it
};

// In test mode nothing waits for a person:
//  - a MessageBox/MessageDlg with more than one button takes the next queued
//    answer, else its default button; one-button boxes (MB_OK, [mbOK],
//    ShowMessage) answer OK and take nothing from the queue, so tests queue
//    answers only for real questions. A queued answer that is not one of the
//    box's buttons is a test error: a warning is printed and the default used;
//  - InputQuery/InputBox take the next queued input, else they are cancelled;
//  - ExecModal shows the dialog, and once it is on screen (a zero timer inside
//    exec()) runs the next queued handler, which can type, click, and close it.
//    A dialog still open when the handler returns is closed: with the handler's
//    result for queueModalResult, else rejected (with a warning). With nothing
//    queued the dialog is rejected, like pressing Escape.
// Every box and dialog shown is recorded in order. Use from the main thread.
class DialogTester {
public:
  static void setEnabled(bool on);
  static bool isEnabled();

  static void queueAnswer(int result);   // IDYES, mrNo, ...
  static void queueInput(const QString& text, bool accept = true);
  static void queueInputCancel() { queueInput(QString(), false); }
  // Drives the dialog like a person (fill fields, click a button).
  static void queueModal(std::function<void(QDialog&)> handler);
  // Runs handler, then closes the dialog with its result if still open.
  static void queueModalResult(std::function<int(QDialog&)> handler);
  static void queueModalResult(int result);

  static QList<DialogRecord> records();
  static DialogRecord last();   // empty record when nothing was shown
  // Answers and handlers queued but not used yet.
  static int pendingAnswers();
  static int pendingInputs();
  static int pendingModals();
  // Forgets records and everything queued.
  static void clear();
};

// Turns test mode on for a scope and clears before and after.
class DialogTestScope {
public:
  DialogTestScope() { DialogTester::setEnabled(true); DialogTester::clear(); }
  ~DialogTestScope() { DialogTester::clear(); DialogTester::setEnabled(false); }
  DialogTestScope(const DialogTestScope&) = delete;
  DialogTestScope& operator=(const DialogTestScope&) = delete;
};

} // namespace ui
