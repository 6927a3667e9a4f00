#pragma once
// The kill loop of the crash tests: a child process (the test executable itself, started with
// "--guarda FOLDER SEED") saves document after document on a program folder and is killed
// with SIGKILL at a random moment, round after round; after each kill the test opens the
// database and checks what the child left. The embedded database takes one process at a
// time: the test connects only while no child runs.
//
//   int main(int argc, char** argv) {
//     return testenv::MainCaida(argc, argv, GuardaHijo, [](int argc, char** argv) {
//       tst_caidaX tc; return QTest::qExec(&tc, argc, argv); });
//   }
//   ... in the test:
//   testenv::TCaida caida;  caida.Carpeta = folder.path();  caida.Revisa = [&](db::TZConnection& cn) {...};
//   const QString falla = testenv::MataEnRondas(caida);  QVERIFY2(falla.isEmpty(), qPrintable(falla));
#include "platform/db/ZConnection.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace testenv {

// The batch of this run ("--lote N", 1 without it): each batch runs its rounds on a folder of
// its own, with seeds of its own, so that ctest runs batches side by side.
int LoteCaida();

// Appends a line to the file and waits until it is on disk (the child's report of a commit).
void Anota(const QString& archivo, const QByteArray& linea);
// The last start-up step the child finished, so a test waiting on a late child can tell where
// it stands. The child writes FOLDER/listo when it starts saving.
void Etapa(const QString& carpeta, const char* etapa);
void Listo(const QString& carpeta);

struct TCaida {
  QString Carpeta;                       // the program folder the child saves on
  int Rondas = 50;                       // kills of this batch
  // Batch b, round r runs its child with Semilla + 1000 * b + r; a failure names batch, round
  // and seed, and the same round fails again.
  unsigned Semilla = 20261212;
  int EsperaMaxima = 250;                // the kill comes at most this many ms after "listo"
  QProcessEnvironment Entorno = QProcessEnvironment::systemEnvironment();
  // After each kill, on a fresh connection: the first fault found, empty when none.
  std::function<QString(db::TZConnection&)> Revisa;
  // After each round's check, on the same connection (a count for the summary line).
  std::function<int(db::TZConnection&)> Guardados;
};

// Turns the database's automatic sweep off: killed children leave transactions behind, and a
// sweep started by the checking process would keep the file open after it detaches, so the
// next child could not open it. False when fbsvcmgr fails.
bool SinBarrido(const QString& baseDatos);

// The rounds: start the child, wait until it saves, kill it after a random wait, check. The
// first failure (round, seed and what), empty when every round passed; the summary goes to
// the log. At least half as many documents as rounds must be stored at the end.
QString MataEnRondas(const TCaida& Caida);

// The test executable's main: "--guarda FOLDER SEED" runs Hijo (a plain application, no
// windows) until it is killed; otherwise "--lote N" is taken out, the engine's lock files go
// to a folder of this batch, and Pruebas runs the QTest object with the remaining arguments.
int MainCaida(int argc, char** argv, const std::function<int(const QString& Carpeta, unsigned Semilla)>& Hijo,
              const std::function<int(int argc, char** argv)>& Pruebas);

} // namespace testenv
