// An open count survives a program that stops dead. A program process opens the count window
// on the test's folder, creates a count and captures article A in pieces, B, then A in boxes
// (which goes beside A's pieces) and a quantity for the boxes, then is killed with SIGKILL. A
// second process opens the count again and must show every committed line once, in order, with
// its groups and totals.
//
// The same executable is the program: started with "--programa FOLDER STAGE" it opens the
// window on that folder ("escribe" or "lee"). The embedded database takes one process at a
// time, so the test process opens it only while no child runs.
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/counts/Inventario.h"
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/Reinicio.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

namespace {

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
    // Working until the power goes.
    return testenv::EsperaSerMatado(carpeta, Retrato(*frm));
  }
  testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
  testenv::EscribeTexto(carpeta + QStringLiteral("/despues.txt"), Retrato(*frm));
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
    int a = 0, b = 0;
    {
      QVERIFY(dm::ConectaBaseDatos());
      a = testenv::ArticuloConteo(QStringLiteral("RA"), QStringLiteral("ARTICULO RA"), 3, QStringLiteral("20"));
      testenv::CajaCompra(a, QStringLiteral("RA-C"), QStringLiteral("12"));
      b = testenv::ArticuloConteo(QStringLiteral("RB"), QStringLiteral("ARTICULO RB"), 3, QStringLiteral("4"));
      delete dm::dmDatos;
    }

    QString falla = testenv::EscribeYMata(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));

    const QString antes = testenv::LeeTexto(carpeta.file(QStringLiteral("antes.txt")));
    QVERIFY2(antes.count(QLatin1Char('\n')) == 5, qPrintable(antes));
    QVERIFY2(antes.contains(QStringLiteral("grupo %1: 2 lineas, total 30.0000, sistema 20.0000, diferencia 10.0000").arg(a)),
             qPrintable(antes));
    QVERIFY2(antes.contains(QStringLiteral("grupo %1: 1 lineas, total 0.0000, sistema 4.0000, diferencia -4.0000").arg(b)),
             qPrintable(antes));

    falla = testenv::LeeTrasReinicio(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("despues.txt"))), antes);
  }
};

int principal_tst_reinicioInventario(int argc, char** argv)
{
  return testenv::MainReinicio(argc, argv, EjecutaPrograma, [](int argc, char** argv) {
    tst_reinicioInventario tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_reinicioInventario.moc"

TOLVAR_PRINCIPAL(principal_tst_reinicioInventario)
