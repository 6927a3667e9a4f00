// The main function of every test executable: runs the test named by the first argument.
#include "support/Programa.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2 || !testenv::Programa(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "usage: %s TEST [arguments of the test]\ntests:", argc > 0 ? argv[0] : "pruebas");
    for (const QString& nombre : testenv::Programas()) std::fprintf(stderr, " %s", qPrintable(nombre));
    std::fprintf(stderr, "\n");
    return 2;
  }
  const QString nombre = QString::fromLocal8Bit(argv[1]);
  testenv::FijaPruebaActual(nombre);
  // The test sees its own arguments only, as when it was a program of its own.
  std::vector<char*> argumentos{argv[0]};
  for (int i = 2; i < argc; ++i) argumentos.push_back(argv[i]);
  argumentos.push_back(nullptr);
  return testenv::Programa(nombre)(argc - 1, argumentos.data());
}
