#pragma once
// The system's requests to end the program (SIGTERM at logout, shutdown or `kill`;
// SIGINT from a terminal) as an ordinary event of the program, handled on the main
// thread like the user's own exit.
//
// The embedded database engine installs its own handlers for both signals, which would
// take them for itself and leave the program running; so the program blocks them in
// every thread and one thread of its own waits for them:
//   int main(...) {
//     os::BloqueaSenalesTerminacion();   // first thing, before any thread exists
//     QApplication app(...);
//     os::TReceptorTerminacion receptor([](int senal) { ...close the main window... });
//     ...
//   }
// Child processes inherit a blocked mask: a QProcess the program starts gets
// os::DesbloqueaSenalesHijo as its child process modifier; os::startProgram spawns with
// an empty mask.
#include <QObject>

#include <functional>

namespace os {

// Blocks SIGTERM and SIGINT in the calling thread; threads created afterwards inherit it.
void BloqueaSenalesTerminacion();

// Unblocks them again: for the child side of a fork, before exec.
void DesbloqueaSenalesHijo();

// While it lives, each SIGTERM or SIGINT runs alTerminar(senal) on this object's thread
// (the main thread), through its event loop. One at a time; the waiting thread starts with
// the first receiver and lives as long as the process.
class TReceptorTerminacion : public QObject {
  Q_OBJECT
public:
  explicit TReceptorTerminacion(std::function<void(int senal)> alTerminar, QObject* parent = nullptr);
  ~TReceptorTerminacion() override;

private:
  std::function<void(int)> FAlTerminar;
  friend void EntregaSenal(int senal);
};

} // namespace os
