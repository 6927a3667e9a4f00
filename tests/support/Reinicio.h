#pragma once
// The plumbing of the restart tests: the test executable is also the program. Started with
// "--programa FOLDER STAGE" it opens a screen on that folder; stage "escribe" does its work,
// writes FOLDER/antes.txt with what the screen shows and FOLDER/listo, then waits to be
// killed with SIGKILL; stage "lee" reopens the screen, writes FOLDER/despues.txt and ends.
// The embedded database takes one process at a time, so the test process opens it only while
// no child runs.
//
//   int main(int argc, char** argv) {
//     return testenv::MainReinicio(argc, argv, EjecutaPrograma, [](int argc, char** argv) {
//       tst_reinicioX tc; return QTest::qExec(&tc, argc, argv); });
//   }
//   ... in the test:
//   QString falla = testenv::EscribeYMata(carpeta.path());  QVERIFY2(falla.isEmpty(), qPrintable(falla));
//   ... testenv::LeeTexto(carpeta.file("antes.txt")) ...
//   falla = testenv::LeeTrasReinicio(carpeta.path());  QVERIFY2(falla.isEmpty(), qPrintable(falla));
#include <QString>
#include <functional>

namespace testenv {

// The whole file written as UTF-8 (nothing when it cannot be opened) / read (empty when it
// cannot be).
void EscribeTexto(const QString& archivo, const QString& texto);
QString LeeTexto(const QString& archivo);

// The end of stage "escribe" in the child: antes.txt with Retrato, then listo, then the
// working screen until the power goes (two minutes at most, so a failed test leaves no child).
int EsperaSerMatado(const QString& carpeta, const QString& Retrato);

// Starts the child at stage "escribe", waits (a minute at most) until it is ready, kills it
// with SIGKILL and checks that it died of it. Empty when all went so, else what did not.
QString EscribeYMata(const QString& carpeta);
// Runs the child at stage "lee" to its end (a minute at most). Empty when it ended normally
// with code 0, else what happened.
QString LeeTrasReinicio(const QString& carpeta);

// The test executable's main: "--programa FOLDER STAGE" runs Programa on the folder;
// otherwise Pruebas runs the QTest object.
int MainReinicio(int argc, char** argv, const std::function<int(const QString& Carpeta, const QString& Etapa)>& Programa,
                 const std::function<int(int argc, char** argv)>& Pruebas);

} // namespace testenv
