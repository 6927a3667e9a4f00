#pragma once
// The bench of a printout test: a fresh demo program folder per test, the temporary copies of
// the templates in a folder of the test program's own (so a test can count what was left), the
// ticket printer named "TICKET" and a printer sink that records every job.
//
//   testenv::TBancoImpresion banco_;
//   void initTestCase() { QVERIFY(banco_.Prepara()); }
//   void init() { QVERIFY(banco_.Abre()); }
//   void cleanup() { QVERIFY(banco_.Cierra()); }
#include "fakes/RecordingPrinterSink.h"
#include "support/Ventanas.h"

#include "platform/money/Currency.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace db {
class TZConnection;
}

namespace testenv {

class TBancoImpresion {
public:
  // Once per test program: the temporary folder (TMPDIR) and the ticket printer to restore.
  bool Prepara();
  // Before each test: the demo folder, the small test templates unless plantillasPrueba is
  // false (the shipped ones then print), the printer "TICKET", a product code, the sink.
  bool Abre(bool plantillasPrueba = true);
  // After each test: no temporary copy left; the sink, the printer and the folder released.
  bool Cierra();

  db::TZConnection& conn();
  // The demo folder of the test (another register connects to its database).
  const ProgramFolder& folder() const { return *folder_; }
  fakes::RecordingPrinterSink& sink() { return sink_->sink(); }
  // A product code of the demo shop, for the lines of the documents the tests write.
  const QString& codigo() const { return codigo_; }

  // A stored sale with its document of the type, number, cash box, total and rounding.
  int Documento(const QString& tipo, int numero, int caja, const money::Currency& total,
                const money::Currency& redondeo = money::Currency(), const QString& estatus = QStringLiteral("A"));
  // The main thread's connection as the server numbers it.
  QString ConexionPrincipal();

private:
  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<fakes::PrinterSinkScope> sink_;
  QTemporaryDir tmp_;
  QString ticketPrinter_;
  QString codigo_;
};

} // namespace testenv
