#pragma once
// Testing, with the dialog service of platform/ui/Dialogs.h: a queued answer that first runs
// what another workstation does while the question waits.
//
//   ui::queueAnswerMeanwhile(ui::IDOK, [] { /* the change made elsewhere */ });
//   frm.Comando();   // its question: meanwhile runs, then OK answers it
#include <functional>

namespace ui {

// DialogTester::queueAnswer(result), running meanwhile while the box is open, just before it
// is answered (outside the service's lock: it may show boxes of its own).
void queueAnswerMeanwhile(int result, std::function<void()> meanwhile);

// Runs watcher while each message box (MessageBox, MessageDlg, ShowMessage) is open, also the
// one-button boxes that take no queued answer: what the program holds while a box waits for a
// person (a transaction, a lock) can be looked at from there. DialogTester::clear() drops it;
// a box the watcher shows itself does not run it again.
void whileEveryBox(std::function<void()> watcher);

} // namespace ui
