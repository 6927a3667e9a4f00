#pragma once
// Test environment: every test runs on a fresh copy of a template program folder that the
// test run built once (make_test_templates), with the dialog service in test mode.
#include "platform/db/ZConnection.h"
#include "support/Programa.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace testenv {

// Root of the templates built for this test run: <root>/blank (a delivered installation,
// first run pending) and <root>/demo (the configured demo shop).
QString templatesRoot();

// A file of the source tree, by its path from the tree's root ("/db/ventas/50-seed.sql").
QString fuente(const QString& relativo);

// A temporary program folder copied from a template; removed when the object goes.
// It becomes the program folder (os::programFolder()) while it lives.
class ProgramFolder {
public:
  explicit ProgramFolder(const QString& templateName = QStringLiteral("demo"));
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  QString path() const { return dir_.path(); }
  QString file(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }
  QString ventas() const { return file(QStringLiteral("base/ventas.fdb")); }
  // A new connection to one of the folder's databases (default base/ventas.fdb).
  std::unique_ptr<db::TZConnection> connect(const QString& relative = QStringLiteral("base/ventas.fdb")) const;

private:
  QTemporaryDir dir_;
};

// Shared set-up of every test program: the dialog service answers instead of a person.
void initTestProcess();

// One value of a single-row query, for assertions.
QString scalar(db::TZConnection& conn, const QString& sql);

} // namespace testenv

// A QTest object run under a widgets application with the shared set-up (initTestProcess).
#define TOLVAR_TEST_MAIN(TestObject)                                                         \
  TOLVAR_PRINCIPAL([](int argc, char** argv) -> int {                                        \
    QApplication app(argc, argv);                                                             \
    testenv::initTestProcess();                                                               \
    TestObject tc;                                                                            \
    return ::QTest::qExec(&tc, argc, argv);                                                   \
  })
