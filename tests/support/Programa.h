#pragma once
// The test programs: the tests of one folder are built into one executable, and each test is
// that executable run with the test's name first ("pruebas_sales tst_Ventas -v2"). A test file
// registers its main function under its own file name with one of the macros below; the
// executable's main runs the one named, with the arguments that follow the name.
#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTest>

namespace testenv {

using Principal = int (*)(int argc, char** argv);

// Registers a test's main function under the name of its source file ("tst_Ventas" for
// .../tst_Ventas.cpp). Returns true, for a static initialiser.
bool RegistraPrograma(const char* archivo, Principal principal);

// The main function of a test, or null when the executable has none by that name.
Principal Programa(const QString& nombre);

// The registered names, in order.
QStringList Programas();

// The name of the test this process runs ("tst_Ventas").
QString PruebaActual();
void FijaPruebaActual(const QString& nombre);

// The arguments that start this same test in a child process with the given arguments of its
// own (the test's name goes first).
QStringList ArgumentosHijo(const QStringList& argumentos);

} // namespace testenv

#define TOLVAR_CONCATENA_(a, b) a##b
#define TOLVAR_CONCATENA(a, b) TOLVAR_CONCATENA_(a, b)

// The main function of this test file: a function of (int argc, char** argv) or a lambda
// without captures.
#define TOLVAR_PRINCIPAL(...)                                                               \
  namespace {                                                                                 \
  const bool TOLVAR_CONCATENA(tolvar_registro_, __COUNTER__) =                               \
      testenv::RegistraPrograma(__FILE__, __VA_ARGS__);                                       \
  }

// A QTest object run under a widgets application, a core application or none, as the toolkit's
// own QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN do.
#define TOLVAR_QTEST_CON_APLICACION(Aplicacion, TestObject)                                  \
  TOLVAR_PRINCIPAL([](int argc, char** argv) -> int {                                        \
    Aplicacion app(argc, argv);                                                               \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                  \
    TestObject tc;                                                                            \
    return ::QTest::qExec(&tc, argc, argv);                                                   \
  })
#define TOLVAR_QTEST_MAIN(TestObject) TOLVAR_QTEST_CON_APLICACION(QApplication, TestObject)
#define TOLVAR_QTEST_GUILESS_MAIN(TestObject) TOLVAR_QTEST_CON_APLICACION(QCoreApplication, TestObject)
#define TOLVAR_QTEST_APPLESS_MAIN(TestObject)                                                \
  TOLVAR_PRINCIPAL([](int argc, char** argv) -> int {                                        \
    TestObject tc;                                                                            \
    return ::QTest::qExec(&tc, argc, argv);                                                   \
  })
