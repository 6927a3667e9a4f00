// The shipped templates on a register whose database is on a Firebird server with a SYSDBA
// password of its own (as a shop with several registers has it): every template the program
// prints through its common print job, and the cash deposit slip, runs its queries through
// the program's connection; none tries the server with the template's own account ("Your
// user name and password are not defined").
#include "support/PlantillasEnviadas.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"

#include "cash_reports/ImpresionComun.h"
#include "core/dialogs/EntradaEfectivo.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using ImpresionComun::TResultado;
using ImpresionComun::TSalida;
using ImpresionComun::TTrabajo;

namespace {

// The texts of a failure that comes from reaching the database with the wrong account.
bool FallaDeConexion(const QString& texto)
{
  return texto.contains(QLatin1String("no se pudo conectar"), Qt::CaseInsensitive) ||
         texto.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
         texto.contains(QLatin1String("user name"), Qt::CaseInsensitive);
}

QStringList Textos()
{
  QStringList r;
  for (const ui::DialogRecord& d : ui::DialogTester::records())
    r << d.text;
  return r;
}

} // namespace

class tst_PlantillasServidor : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ServidorFirebird> servidor_;
  std::unique_ptr<testenv::ProgramFolder> carpeta_;
  QTemporaryDir salida_;

private Q_SLOTS:
  void initTestCase()
  {
    servidor_ = std::make_unique<testenv::ServidorFirebird>(QStringLiteral("clave-plantillas"));
    QString error;
    QVERIFY2(servidor_->Inicia(&error), qPrintable(error));
    carpeta_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(servidor_->PonBase(carpeta_->ventas()));
    servidor_->EscribeConexion(carpeta_->file(QStringLiteral("config.ini")), servidor_->Base());
    // The register's own file is gone: only the server has the shop's data.
    QVERIFY(QFile::remove(carpeta_->ventas()));
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    QVERIFY(!dm::dmDatos->sqlBase.HostName.isEmpty());
  }
  void cleanupTestCase()
  {
    if (dm::dmDatos)
      dm::dmDatos->DesconectaInter();
    carpeta_.reset();
    servidor_.reset();
  }
  void init() { ui::DialogTester::clear(); }

  void plantilla_data()
  {
    QTest::addColumn<QString>("nombre");
    for (const QString& p : testenv::PlantillasEnviadas())
      QTest::newRow(qPrintable(p)) << p;
  }
  void plantilla()
  {
    QFETCH(QString, nombre);
    TTrabajo t;
    t.ArchivoPlantilla = nombre;
    t.Chequeo = ImpresionComun::TChequeo::LlaveYArchivo;
    t.Salida = TSalida::Archivo;
    t.ArchivoPreparado = salida_.filePath(QFileInfo(nombre).completeBaseName() + QStringLiteral(".fp3"));
    t.Ejecuta();
    QVERIFY2(!FallaDeConexion(t.Error()), qPrintable(t.Error()));
    for (const QString& m : Textos())
      QVERIFY2(!FallaDeConexion(m), qPrintable(m));
  }

  // The deposit slip (and the opening cash's, the same template) prints from the server's data.
  void deposito()
  {
    fakes::PrinterSinkScope sink;
    rezConsts::sPrinterTicketName = QStringLiteral("TICKET");
    const QDateTime ahora = QDateTime::currentDateTime();
    EntradaEfectivo::ImprimeDeposito(1, ahora, ahora);
    for (const QString& m : Textos())
      QVERIFY2(!FallaDeConexion(m), qPrintable(m));
    QCOMPARE(sink.sink().jobs().size(), 1);
  }
};

TOLVAR_TEST_MAIN(tst_PlantillasServidor)
#include "tst_PlantillasServidor.moc"
