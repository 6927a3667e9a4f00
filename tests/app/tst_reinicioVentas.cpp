// A register that stops dead (power cut, killed process) finds its open tickets again: a
// program process opens the sales screen on a demo folder, puts lines on tickets 4, 7 and 9
// and is killed with SIGKILL; a second process opens the screen on the same folder and must
// show the three tickets as tabs with the same lines, each once and priced as before. The
// lines are typed into the code box as a cashier does.
//
// The same executable is the program: started with "--programa FOLDER STAGE" it opens the
// screen on that folder. Stage "escribe" fills the tickets, writes FOLDER/antes.txt with
// what the screen shows and FOLDER/listo, then waits to be killed; stage "lee" reopens the
// screen, shows every tab, writes FOLDER/despues.txt and ends. The embedded database takes
// one process at a time, so the test process itself never opens it while a child runs.
#include "core/dm.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"
#include "support/PantallaVentas.h"
#include "support/Reinicio.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

using money::Currency;

namespace {

// Article, quantity and unit of each line of each ticket.
struct Linea {
  const char* desc;
  const char* cantidad;
  const char* unidad;
};
const QList<QPair<int, QList<Linea>>> kTickets = {
    {4, {{"LECHE ENTERA VACA FELIZ 1 L", "2", "PIEZA"}, {"LAPIZ DEL NO. 2 LA PLUMA 1 PZA", "3", "PIEZA"}}},
    {7, {{"LECHE ENTERA VACA FELIZ 1 L", "1", "CAJA"}}},
    {9,
     {{"LAPIZ DEL NO. 2 LA PLUMA 1 PZA", "1", "PIEZA"},
      {"LECHE ENTERA VACA FELIZ 1 L", "1", "PIEZA"},
      {"LAPIZ DEL NO. 2 LA PLUMA 1 PZA", "12", "PIEZA"}}},
};

// Every tab, shown in turn: ticket number, then one line per ticket line.
QString Retrato(Ventas::TfrmVentas& frm)
{
  QStringList r;
  for (int i = 0; i < frm.TaskBar->TabCount(); ++i) {
    frm.TaskBar->SetActiveTab(i);
    auto* v = frm.CurrentTicket;
    if (!v)
      return QStringLiteral("sin ticket en la pestaña %1").arg(i);
    r << QStringLiteral("ticket %1 (%2 líneas)").arg(v->Ticket).arg(v->Count());
    for (const auto& l : v->List())
      r << QStringLiteral("  %1 %2 %3 x %4 = %5 (orden %6)")
               .arg(l->Articulo, l->NombreUnidad, l->Cantidad.toString(), l->Precio.toString(), l->Importe.toString())
               .arg(l->Orden);
  }
  return r.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A line typed by the cashier: quantity, "*", and the code of the article in that unit (its
// principal code, or the code of its box).
void AgregaLinea(Ventas::TfrmVentas& frm, const Linea& l)
{
  db::TSql q(dm::dmDatos->sqlBase,
             QStringLiteral("SELECT COALESCE((SELECT FIRST 1 e.codigo FROM equivalencias e JOIN unidades u "
                            "ON u.clave = e.unidad_equi WHERE e.articulo = a.clave AND u.nombre = :u), "
                            "(SELECT FIRST 1 o.codigo FROM codigos o WHERE o.articulo = a.clave AND o.tipo = 'P')) "
                            "FROM articulos a WHERE a.desc_larga = :d"));
  const QString codigo =
      q.p(QStringLiteral("d"), QString::fromUtf8(l.desc)).p(QStringLiteral("u"), QString::fromLatin1(l.unidad)).Escalar().toString();
  if (codigo.isEmpty())
    qFatal("demo article not found: %s", l.desc);
  testenv::Escanea(frm, QString::fromLatin1(l.cantidad) + QLatin1Char('*') + codigo);
}

int EjecutaPrograma(const QString& carpeta, const QString& etapa)
{
  os::setProgramFolder(carpeta);
  if (!dm::ConectaBaseDatos())
    return 2;
  auto frm = testenv::AbreVentas();
  if (etapa == QLatin1String("escribe")) {
    // Three new tickets numbered 4, 7 and 9; the empty first one goes.
    for (const auto& t : kTickets)
      frm->CreaVenta(t.first);
    bool cerrar = false;
    frm->TaskBarCloseTab(0, cerrar);
    if (cerrar)
      frm->TaskBar->DeleteTab(0);
    for (int i = 0; i < frm->TaskBar->TabCount(); ++i) {
      frm->TaskBar->SetActiveTab(i);
      for (const Linea& l : kTickets.at(i).second)
        AgregaLinea(*frm, l);
    }
    // Working until the power goes.
    return testenv::EsperaSerMatado(carpeta, Retrato(*frm));
  }
  testenv::EscribeTexto(carpeta + QStringLiteral("/despues.txt"), Retrato(*frm));
  frm.reset();
  delete dm::dmDatos;
  return 0;
}

} // namespace

class tst_reinicioVentas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void ticketsVuelvenTrasMatarElPrograma()
  {
    testenv::ProgramFolder carpeta;

    QString falla = testenv::EscribeYMata(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));

    const QString antes = testenv::LeeTexto(carpeta.file(QStringLiteral("antes.txt")));
    QVERIFY(antes.startsWith(QStringLiteral("ticket 4 (2 líneas)\n")));
    QVERIFY(antes.contains(QStringLiteral("ticket 7 (1 líneas)\n")));
    QVERIFY(antes.contains(QStringLiteral("ticket 9 (3 líneas)\n")));

    falla = testenv::LeeTrasReinicio(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    // The same tabs, lines, quantities, prices and amounts, each line once.
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("despues.txt"))), antes);
  }
};

int principal_tst_reinicioVentas(int argc, char** argv)
{
  return testenv::MainReinicio(argc, argv, EjecutaPrograma, [](int argc, char** argv) {
    tst_reinicioVentas tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_reinicioVentas.moc"

TOLVAR_PRINCIPAL(principal_tst_reinicioVentas)
