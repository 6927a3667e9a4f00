// An open count survives a program that stops dead. A program process opens the count window
// on the test's folder, creates a count and captures article A in pieces, B, then A in boxes
// (which goes beside A's pieces) and a quantity for the boxes, then is killed with SIGKILL. A
// second process opens the count again and must show every committed line once, in order, with
// its groups and totals.
//
// The same executable is the program: started with "--programa FOLDER STAGE" it opens the
// window on that folder ("escribe" or "lee"). The embedded database takes one process at a
// time, so the test process opens it only while no child runs.
#include "core/Cantidad.h"
#include "core/dm.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/Inventario.h"
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>

namespace {

void Escribe(const QString& archivo, const QString& texto)
{
  QFile f(archivo);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(texto.toUtf8());
}

QString Lee(const QString& archivo)
{
  QFile f(archivo);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The open count as the window holds it: its lines with their grid texts, then each group.
QString Retrato(Inventario::TfrmInventario& frm)
{
  QStringList r = testenv::LineasConteo(frm);
  for (int i = 0; i < frm.GroupsManager.Count(); ++i) {
    auto* g = frm.GroupsManager.Items(i);
    r << QStringLiteral("grupo %1: %2 lineas, total %3, sistema %4, diferencia %5")
             .arg(g->Clave)
             .arg(g->Count())
             .arg(g->CantidadTotal().toSqlText(), g->CantidadTotalSys().toSqlText(), g->Diferencia().toSqlText());
  }
  return r.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int EjecutaPrograma(const QString& carpeta, const QString& etapa)
{
  os::setProgramFolder(carpeta);
  if (!dm::ConectaBaseDatos())
    return 2;
  auto frm = testenv::AbreConteos();
  if (etapa == QLatin1String("escribe")) {
    testenv::CreaConteo(*frm, QStringLiteral("CONTEO"));
    testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
    for (const char* c : {"6*RA", "RB", "RA-C"})
      testenv::Captura(*frm, QString::fromLatin1(c));
    frm->lstArticulos->setCurrentIndex(frm->lstArticulos->model()->index(1, Inventario::clCodigo));
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("2"));
      dlg.btnAceptar->click();
    });
    testenv::PulsaConteo(*frm, Qt::Key_F7);
    Escribe(carpeta + QStringLiteral("/antes.txt"), Retrato(*frm));
    Escribe(carpeta + QStringLiteral("/listo"), QStringLiteral("1"));
    QEventLoop bucle;
    QTimer::singleShot(120000, &bucle, &QEventLoop::quit);   // never outlives a failed test
    bucle.exec();
    return 0;
  }
  testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
  Escribe(carpeta + QStringLiteral("/despues.txt"), Retrato(*frm));
  frm.reset();
  delete dm::dmDatos;
  return 0;
}

} // namespace

class tst_reinicioInventario : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void conteoVuelveTrasMatarElPrograma()
  {
    testenv::ProgramFolder carpeta;
    const QString programa = QCoreApplication::applicationFilePath();
    int a = 0, b = 0;
    {
      QVERIFY(dm::ConectaBaseDatos());
      a = testenv::ArticuloConteo(QStringLiteral("RA"), QStringLiteral("ARTICULO RA"), 3, QStringLiteral("20"));
      testenv::CajaCompra(a, QStringLiteral("RA-C"), QStringLiteral("12"));
      b = testenv::ArticuloConteo(QStringLiteral("RB"), QStringLiteral("ARTICULO RB"), 3, QStringLiteral("4"));
      delete dm::dmDatos;
    }

    QProcess primero;
    primero.setProcessChannelMode(QProcess::ForwardedChannels);
    primero.start(programa, {QStringLiteral("--programa"), carpeta.path(), QStringLiteral("escribe")});
    QVERIFY(primero.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(carpeta.file(QStringLiteral("listo"))), 60000);
    QCOMPARE(::kill(pid_t(primero.processId()), SIGKILL), 0);
    QVERIFY(primero.waitForFinished(10000));
    QCOMPARE(primero.exitStatus(), QProcess::CrashExit);

    const QString antes = Lee(carpeta.file(QStringLiteral("antes.txt")));
    QVERIFY2(antes.count(QLatin1Char('\n')) == 5, qPrintable(antes));
    QVERIFY2(antes.contains(QStringLiteral("grupo %1: 2 lineas, total 30.0000, sistema 20.0000, diferencia 10.0000").arg(a)),
             qPrintable(antes));
    QVERIFY2(antes.contains(QStringLiteral("grupo %1: 1 lineas, total 0.0000, sistema 4.0000, diferencia -4.0000").arg(b)),
             qPrintable(antes));

    QProcess segundo;
    segundo.setProcessChannelMode(QProcess::ForwardedChannels);
    segundo.start(programa, {QStringLiteral("--programa"), carpeta.path(), QStringLiteral("lee")});
    QVERIFY(segundo.waitForStarted());
    QVERIFY(segundo.waitForFinished(60000));
    QCOMPARE(segundo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(segundo.exitCode(), 0);
    QCOMPARE(Lee(carpeta.file(QStringLiteral("despues.txt"))), antes);
  }
};

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  testenv::initTestProcess();
  if (argc >= 4 && qstrcmp(argv[1], "--programa") == 0)
    return EjecutaPrograma(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  tst_reinicioInventario tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_reinicioInventario.moc"
