// A register that stops dead finds its open purchases again. The test stores purchases 3
// (four lines) and 7 (one line) of register 1 and user 1, and a purchase of user 2. A program
// process opens the purchase screen on that folder: two tabs (3 shown, 7 read only when its
// tab is first activated); it edits the cost of the first line of purchase 3, deletes its
// second line, opens a third purchase, which gets 8, and is killed with SIGKILL. A second
// process opens the screen again and must show the same purchases, with the new cost and
// unit cost and the rows numbered 0 to 2; user 2's rows are never touched.
//
// The same executable is the program: started with "--programa FOLDER STAGE" it opens the
// screen on that folder ("escribe" or "lee"). The embedded database takes one process at a
// time, so the test process opens it only while no child runs.
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"
#include "support/PantallaCompras.h"
#include "support/Reinicio.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

using money::Currency;

namespace {

// One purchase as the screen holds it: ticket, then one line per purchase line.
QStringList Retrato(const ComprasTypes::TCompra& c)
{
  QStringList r;
  r << QStringLiteral("compra %1 (%2 líneas)").arg(c.Ticket).arg(c.Count());
  for (const auto& l : c.List())
    r << QStringLiteral("  %1 %2 %3 x %4 (unitario %5) = %6")
             .arg(l->Index)
             .arg(l->Articulo, l->Cantidad.toSqlText(), l->Costo.toSqlText(), l->CostoUnitario.toSqlText(),
                  l->Importe.toSqlText());
  return r;
}

// Every tab, shown in turn; before its first activation a tab's purchase must hold no line.
QString RetratoTodo(Compras::TfrmCompras& frm)
{
  QStringList r;
  for (int i = 0; i < frm.TaskBar->TabCount(); ++i) {
    auto* c = static_cast<ComprasTypes::TCompra*>(frm.TaskBar->TabObject(i));
    if (i > 0 && (c->Loaded || c->Count() > 0))
      r << QStringLiteral("la pestaña %1 se leyó antes de activarla").arg(i);
    frm.TaskBar->SetActiveTab(i);
    if (frm.CurrentCompra != c)
      return QStringLiteral("sin compra en la pestaña %1").arg(i);
    r << Retrato(*c);
  }
  return r.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// "caption: ticket" of every tab.
QString captionsYTickets(Compras::TfrmCompras& frm)
{
  QStringList r;
  for (int i = 0; i < frm.TaskBar->TabCount(); ++i)
    r << frm.TaskBar->TabCaption(i) + QStringLiteral(": ") +
             QString::number(static_cast<ComprasTypes::TCompra*>(frm.TaskBar->TabObject(i))->Ticket);
  return r.join(QStringLiteral(" | "));
}

void Pulsa(Compras::TfrmCompras& frm, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
  testenv::PulsaCompra(frm, tecla, mods);
}

int EjecutaPrograma(const QString& carpeta, const QString& etapa)
{
  os::setProgramFolder(carpeta);
  if (!dm::ConectaBaseDatos())
    return 2;
  auto frm = testenv::AbreCompras();
  if (etapa == QLatin1String("escribe")) {
    QStringList r;
    r << captionsYTickets(*frm);
    r << RetratoTodo(*frm);
    frm->TaskBar->SetActiveTab(0);
    // The cost of the first line, then the second line deleted.
    frm->CurrentCompra->FocusedItem = frm->CurrentCompra->GetItem(0);
    frm->SeleccionaRenglon();
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("12.6"));
      dlg.btnAceptar->click();
    });
    Pulsa(*frm, Qt::Key_F5);
    frm->CurrentCompra->FocusedItem = frm->CurrentCompra->GetItem(1);
    frm->SeleccionaRenglon();
    ui::DialogTester::queueAnswer(ui::IDOK);
    Pulsa(*frm, Qt::Key_F12);
    Pulsa(*frm, Qt::Key_N, Qt::ControlModifier);
    r << QStringLiteral("nueva: compra %1, %2").arg(frm->CurrentCompra->Ticket).arg(frm->TaskBar->TabCaption(2));
    frm->TaskBar->SetActiveTab(0);
    r << Retrato(*frm->CurrentCompra).join(QLatin1Char('\n'));
    // Working until the power goes.
    return testenv::EsperaSerMatado(carpeta, r.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  }
  testenv::EscribeTexto(carpeta + QStringLiteral("/despues.txt"), captionsYTickets(*frm) + QLatin1Char('\n') + RetratoTodo(*frm));
  frm.reset();
  delete dm::dmDatos;
  return 0;
}

} // namespace

class tst_reinicioCompras : public QObject {
  Q_OBJECT

  // One stored line of a purchase of (caja 1, usuario), as the screen writes it.
  static void Renglon(int ticket, int usuario, int orden, int articulo, const char* codigo, const char* cantidad,
                      const char* costo)
  {
    const Currency cant = *Currency::parse(QString::fromLatin1(cantidad));
    const Currency cos = *Currency::parse(QString::fromLatin1(costo));
    db::TSql(dm::dmDatos->sqlBase,
             QStringLiteral("INSERT INTO ComprasBackupDet (cveproveedor, nombreproveedor, fecha, fechacaptura, "
                            "tipomovimiento, documento, usuario, caja, ismodify, clave, codigo, articulo, cantidad, "
                            "orden, cantidadtomod, iva, ieps, costo, costounitario, ultimocosto, tipo, descuento, "
                            "controlinventario, nombreunidad, unidad, isequivalencia, unidadbase, nombreunidadbase, "
                            "cantidadequi, precio, importe, estatus, pxp, porcentaje, utilidad, cvealmacentosave, "
                            "nombrealmacentosave, ticket) "
                            "VALUES (0, '', CURRENT_DATE, CURRENT_DATE, 'M', '', :usuario, 1, 0, :clave, :codigo, "
                            ":articulo, :cantidad, :orden, 0, 0, 0, :costo, :costo, :costo, 3, 0, 1, 'PIEZA', "
                            "(SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'), 0, "
                            "(SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'), 'PIEZA', 1, 15, :importe, 0, "
                            "'0', 0, 50, 0, '', :ticket)"))
        .p(QStringLiteral("usuario"), usuario)
        .p(QStringLiteral("clave"), articulo)
        .p(QStringLiteral("codigo"), QString::fromLatin1(codigo))
        .p(QStringLiteral("articulo"), QStringLiteral("ARTICULO ") + QString::fromLatin1(codigo))
        .c(QStringLiteral("cantidad"), cant)
        .p(QStringLiteral("orden"), orden)
        .c(QStringLiteral("costo"), cos)
        .c(QStringLiteral("importe"), cant * cos)
        .p(QStringLiteral("ticket"), ticket)
        .Ejecuta();
  }

  static QString Filas(const QString& donde)
  {
    db::TSql s(dm::dmDatos->sqlBase,
               QStringLiteral("SELECT ticket, usuario, orden, codigo, cantidad, costo, costounitario FROM "
                              "ComprasBackupDet WHERE ") +
                   donde + QStringLiteral(" ORDER BY usuario, ticket, orden"));
    QStringList r;
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      r << QStringLiteral("%1/%2/%3 %4 %5 %6 %7")
               .arg(q.Fields(0).AsInteger())
               .arg(q.Fields(1).AsInteger())
               .arg(q.Fields(2).AsInteger())
               .arg(q.Fields(3).AsString().trimmed(), q.Fields(4).AsCurrency().toSqlText(),
                    q.Fields(5).AsCurrency().toSqlText(), q.Fields(6).AsCurrency().toSqlText());
    return r.join(QLatin1Char('\n'));
  }

private Q_SLOTS:
  void comprasVuelvenTrasMatarElPrograma()
  {
    testenv::ProgramFolder carpeta;

    // The stored purchases, written while no program runs.
    QString ajenasAntes;
    {
      QVERIFY(dm::ConectaBaseDatos());
      const char* codigos[] = {"PR-A", "PR-B", "PR-C", "PR-D"};
      QList<int> claves;
      for (const char* c : codigos)
        claves << testenv::ArticuloCompra(QString::fromLatin1(c), QStringLiteral("ARTICULO ") + QString::fromLatin1(c),
                                          3, QStringLiteral("10"));
      for (int i = 0; i < 4; ++i)
        Renglon(3, 1, i, claves[i], codigos[i], "2", "10");
      Renglon(7, 1, 0, claves[0], codigos[0], "5", "10");
      Renglon(3, 2, 0, claves[1], codigos[1], "9", "11");
      Renglon(12, 2, 0, claves[2], codigos[2], "1", "11");
      ajenasAntes = Filas(QStringLiteral("usuario = 2"));
      delete dm::dmDatos;
    }

    QString falla = testenv::EscribeYMata(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));

    const QString antes = testenv::LeeTexto(carpeta.file(QStringLiteral("antes.txt")));
    QCOMPARE(antes,
             QStringLiteral("Compra - 1: 3 | Compra - 2: 7\n"
                            "compra 3 (4 líneas)\n"
                            "  0 ARTICULO PR-A 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"
                            "  1 ARTICULO PR-B 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"
                            "  2 ARTICULO PR-C 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"
                            "  3 ARTICULO PR-D 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"
                            "compra 7 (1 líneas)\n"
                            "  0 ARTICULO PR-A 5.0000 x 10.0000 (unitario 10.0000) = 50.0000\n"
                            "\n"
                            "nueva: compra 8, Compra - 3\n"
                            "compra 3 (3 líneas)\n"
                            "  0 ARTICULO PR-A 2.0000 x 12.6000 (unitario 12.6000) = 25.2000\n"
                            "  1 ARTICULO PR-C 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"
                            "  2 ARTICULO PR-D 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"));

    falla = testenv::LeeTrasReinicio(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    // The empty third purchase left no row: two purchases come back, as they were at the kill.
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("despues.txt"))),
             QStringLiteral("Compra - 1: 3 | Compra - 2: 7\n"
                            "compra 3 (3 líneas)\n"
                            "  0 ARTICULO PR-A 2.0000 x 12.6000 (unitario 12.6000) = 25.2000\n"
                            "  1 ARTICULO PR-C 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"
                            "  2 ARTICULO PR-D 2.0000 x 10.0000 (unitario 10.0000) = 20.0000\n"
                            "compra 7 (1 líneas)\n"
                            "  0 ARTICULO PR-A 5.0000 x 10.0000 (unitario 10.0000) = 50.0000\n"));

    QVERIFY(dm::ConectaBaseDatos());
    QCOMPARE(Filas(QStringLiteral("usuario = 1 AND ticket = 3")),
             QStringLiteral("3/1/0 PR-A 2.0000 12.6000 12.6000\n"
                            "3/1/1 PR-C 2.0000 10.0000 10.0000\n"
                            "3/1/2 PR-D 2.0000 10.0000 10.0000"));
    QCOMPARE(Filas(QStringLiteral("usuario = 2")), ajenasAntes);
    delete dm::dmDatos;
  }
};

int principal_tst_reinicioCompras(int argc, char** argv)
{
  return testenv::MainReinicio(argc, argv, EjecutaPrograma, [](int argc, char** argv) {
    tst_reinicioCompras tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_reinicioCompras.moc"

TOLVAR_PRINCIPAL(principal_tst_reinicioCompras)
