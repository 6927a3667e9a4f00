// The report commands of the count window: each previews its own template for the selected
// count (or, for the warehouse total, the warehouse picked), read back from the preview's PDF;
// the counting list goes through its own template key; without a selected count, or without a
// picked warehouse, nothing is previewed and the user is told why.
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/PlantillasPrueba.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/VistaReporte.h"

#include "cash_reports/Functions.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/Almacen.h"
#include "purchasing_stock/counts/Inventario.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using Inventario::TfrmInventario;
using ui::DialogTester;

namespace {

// Looks an action up by its object name, as the data rows give it. A wrong name ends the whole run
// through qFatal, since the callers trigger the result at once and a null pointer would crash
// without saying which name was missing.
QAction* accion(TfrmInventario& frm, const QString& nombre) {
  auto* a = frm.findChild<QAction*>(nombre);
  if (!a) qFatal("no action %s", qPrintable(nombre));
  return a;
}

// The picker's answer: the warehouse chosen and "Aceptar"; an empty name is refused by the
// picker, which then is closed with Escape.
void eligeAlmacen(const QString& nombre) {
  // Only queues the answer, so it must be called before the command that opens the picker: that
  // call blocks while the modal dialog is up. The name is captured by value because the handler
  // runs after this function has returned.
  DialogTester::queueModal([nombre](QDialog& d) {
    auto* picker = qobject_cast<Almacen::TfrmAlmacen*>(&d);
    QVERIFY(picker);
    // findText gives -1 for a name not in the list, and setCurrentIndex(-1) then leaves nothing
    // chosen.
    picker->cmbAlmacen->setCurrentIndex(picker->cmbAlmacen->findText(nombre));
    if (nombre.isEmpty()) picker->cmbAlmacen->setEditText(QString());
    testenv::clic(picker->btnAceptar);
    // An accepted picker is already hidden here. One that refused the choice is still open and
    // would keep the triggering command waiting, so it is rejected.
    if (d.isVisible()) d.reject();
  });
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row starts with a fresh count,
// left selected in the list of counts. Rows may therefore apply the count or add lines to it
// without disturbing the next. The two temporary folders last for the whole run.
class tst_InventarioReportes : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;
  QTemporaryDir pdfs_;
  std::unique_ptr<TfrmInventario> frm_;
  // Key of the count made by init(); it fills the %1 of the expected texts and filters the queries
  // on the count's lines.
  int conteo_ = 0;

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    QVERIFY(pdfs_.isValid());
    // On Unix, Qt and many libraries take their temporary folder from TMPDIR. It is set before
    // Inicializa so that temporary files made from here on go into tmp_, which is removed with the
    // test object.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    Functions::Inicializa();
  }
  void cleanupTestCase() { Functions::Finaliza(); }

  // A count in TIENDA: ARTICULO A counted 3 against 10, ARTICULO B 5 against 4; another
  // article that is not counted.
  void init() {
    testenv::AbreDemo(folder_);
    testenv::ArticuloConteo(QStringLiteral("T7501"), QStringLiteral("ARTICULO A"), 3, QStringLiteral("10"));
    testenv::ArticuloConteo(QStringLiteral("T7502"), QStringLiteral("ARTICULO B"), 3, QStringLiteral("4"));
    // Put in another warehouse than the count's, so its name in a count report, or in TIENDA's
    // total, shows that a report took in too much.
    testenv::ArticuloConteo(QStringLiteral("T7503"), QStringLiteral("ARTICULO NO CONTADO"), 3, QStringLiteral("1"),
                            QStringLiteral("BODEGA CONTEO"));
    frm_ = testenv::AbreConteos();
    testenv::CreaConteo(*frm_, QStringLiteral("CONTEO REPORTE"));
    testenv::AbreConteo(*frm_, QStringLiteral("CONTEO REPORTE"));
    // The text is quantity*code: three pieces of T7501.
    testenv::Captura(*frm_, QStringLiteral("3*T7501"));
    testenv::Captura(*frm_, QStringLiteral("5*T7502"));
    // The count just created has the highest key, so MAX(clave) finds it without reading it from
    // the window.
    conteo_ = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT MAX(clave) FROM inventario")).Escalar().toInt();
    QCOMPARE(testenv::FilasConteo(conteo_).size(), 2);
    // Back to the list of counts: the report commands work on the count selected there, not on the
    // one open for capture.
    frm_->btnInventariosClick();
    testenv::clicNombre(frm_->lstInventarios, 3, QStringLiteral("CONTEO REPORTE"));
    // Drops the messages gathered while preparing, so that the tests compare only what their own
    // command shows.
    DialogTester::clear();
  }
  void cleanup() {
    // The window goes first, while the folder and the database it works on are still open.
    frm_.reset();
    testenv::CierraDemo(folder_);
  }

  void previsualiza_data() {
    QTest::addColumn<QString>("entrada");       // the menu entry's object name
    QTest::addColumn<QString>("almacen");       // for the warehouse totals: the warehouse picked
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<QStringList>("ausente");
    QTest::addColumn<bool>("aplicado");         // the count applied first (its lines then in inventdet)
    QTest::addColumn<QString>("mas");           // captured into the count before it all: a box of 12 of A
    // The %1 stays unfilled here: Qt Test builds the rows before the first init(), when conteo_ is
    // still 0. previsualiza() fills it in.
    const QString conteo = QStringLiteral("Conteo %1: CONTEO REPORTE");
    // Columns are code, description, system stock, counted and difference: 3 - 10 = -7 for A and 5
    // - 4 = 1 for B. The absent "HOJA DE CONTEO" tells this template from the counting list.
    QTest::newRow("count by code") << "mnuCodigo" << ""
                                   << QStringList{"CONTEO FÍSICO", conteo, "T7501 ARTICULO A 10 3 -7", "T7502 ARTICULO B 4 5 1"}
                                   << QStringList{"NO CONTADO", "HOJA DE CONTEO"} << false << QString();
    QTest::newRow("count by description") << "mnuDescrip" << ""
                                          << QStringList{"CONTEO FÍSICO", "ARTICULO A", "ARTICULO B"} << QStringList{"NO CONTADO"} << false << QString();
    // The expected lines end at the system stock, but they would also match the start of a count
    // report's line. The title and the absence of "Contado" are what prove that the counted
    // quantity is not printed.
    QTest::newRow("counting list") << "mnuConteoExistencias" << ""
                                   << QStringList{"HOJA DE CONTEO", "T7501 ARTICULO A 10", "T7502 ARTICULO B 4"}
                                   << QStringList{"NO CONTADO", "Contado"} << false << QString();
    QTest::newRow("count value by code") << "mnuCodigoValor" << ""
                                         << QStringList{"VALOR DEL CONTEO", conteo, "ARTICULO A", "ARTICULO B"}
                                         << QStringList{"NO CONTADO"} << false << QString();
    QTest::newRow("count value by description") << "mnuDescripValor" << ""
                                                << QStringList{"VALOR DEL CONTEO", "ARTICULO A", "ARTICULO B"}
                                                << QStringList{"NO CONTADO"} << false << QString();
    QTest::newRow("warehouse total by code") << "mnuValorTotalCodigo" << "TIENDA"
                                             << QStringList{"VALOR DEL INVENTARIO", "Almacén: TIENDA", "ARTICULO A", "ARTICULO B"}
                                             << QStringList{"NO CONTADO"} << false << QString();
    // The opposite of the TIENDA row: this warehouse holds the article left out of the count, and
    // A must not appear.
    QTest::newRow("warehouse total by description") << "mnuValorTotalDescripcion" << "BODEGA CONTEO"
                                                    << QStringList{"VALOR DEL INVENTARIO", "Almacén: BODEGA CONTEO",
                                                                   "ARTICULO NO CONTADO"}
                                                    << QStringList{"ARTICULO A "} << false << QString();
    // Expects the same figures as the open count: the system stock printed is still the 10 from
    // before the apply, although the apply has changed the stock itself.
    QTest::newRow("applied count by code") << "mnuCodigo" << ""
                                           << QStringList{"CONTEO FÍSICO", conteo, "T7501 ARTICULO A 10 3 -7", "T7502 ARTICULO B 4 5 1"}
                                           << QStringList{"NO CONTADO"} << true << QString();
    QTest::newRow("applied count value") << "mnuDescripValor" << ""
                                         << QStringList{"VALOR DEL CONTEO", conteo, "ARTICULO A", "ARTICULO B"}
                                         << QStringList{"NO CONTADO"} << true << QString();
    // The apply makes the counted quantities the stock, so the warehouse is now valued at 3 x
    // $10.00 = $30.00 and 5 x $10.00 = $50.00.
    QTest::newRow("warehouse total after the apply") << "mnuValorTotalCodigo" << "TIENDA"
                                                     << QStringList{"T7501 ARTICULO A 3 $10.00 $30.00",
                                                                    "T7502 ARTICULO B 5 $10.00 $50.00"}
                                                     << QStringList{"NO CONTADO"} << true << QString();
    // A counted in pieces and in a box of 12: 3 + 12 = 15 against 10, printed as the window
    // shows it and as the apply stores it, whether the count is open or applied.
    QTest::newRow("open count with a box") << "mnuCodigo" << ""
                                           << QStringList{"T7501 ARTICULO A 10 15 5", "T7502 ARTICULO B 4 5 1",
                                                          "14 20 6 Total de artículos: 2"}
                                           << QStringList{"NO CONTADO"} << false << "1*T7501B";
    // The line of A reads 15 x $10.00 = $150.00, with the difference of 5 worth $50.00. B adds 5 x
    // $10.00 = $50.00 and a difference of $10.00, hence $200.00 and $60.00 over 15 + 5 = 20
    // pieces.
    QTest::newRow("open count value with a box") << "mnuCodigoValor" << ""
                                                 << QStringList{"T7501 ARTICULO A 15 $10.00 $150.00 $50.00",
                                                                "$200.00 $60.00 Total de artículos: 2 20"}
                                                 << QStringList{"NO CONTADO"} << false << "1*T7501B";
    QTest::newRow("applied count with a box") << "mnuCodigo" << ""
                                              << QStringList{"T7501 ARTICULO A 10 15 5", "T7502 ARTICULO B 4 5 1",
                                                             "14 20 6 Total de artículos: 2"}
                                              << QStringList{"NO CONTADO"} << true << "1*T7501B";
  }
  // Changes the count as the row asks, queues the picker's answer if one is needed, triggers the
  // entry and searches the text of the resulting PDF. The box has to be captured before the apply,
  // so that the apply includes it.
  void previsualiza() {
    QFETCH(QString, entrada);
    QFETCH(QString, almacen);
    QFETCH(QStringList, esperado);
    QFETCH(QStringList, ausente);
    QFETCH(bool, aplicado);
    QFETCH(QString, mas);
    if (!mas.isEmpty()) {
      const int a = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT articulo FROM codigos WHERE codigo = 'T7501'"))
                        .Escalar()
                        .toInt();
      // The box's code must exist before it can be captured; it is tied to the article through the
      // key read above.
      testenv::CajaCompra(a, QStringLiteral("T7501B"), QStringLiteral("12"));
      testenv::AbreConteo(*frm_, QStringLiteral("CONTEO REPORTE"));
      testenv::Captura(*frm_, mas);
      // The box gets a line of its own beside A's pieces, so there are three lines for two
      // articles.
      QCOMPARE(testenv::FilasConteo(conteo_).size(), 3);
      frm_->btnInventariosClick();
      testenv::clicNombre(frm_->lstInventarios, 3, QStringLiteral("CONTEO REPORTE"));
      DialogTester::clear();
    }
    if (aplicado) {
      // The command is run twice, each time with its OK queued beforehand, because the question
      // blocks until it is answered. The closing message is looked for only after the second run.
      for (int pasada = 0; pasada < 2; ++pasada) {
        DialogTester::queueAnswer(ui::IDOK);
        frm_->mnuAfectarClick();
      }
      QCOMPARE(testenv::mensajes().last(), QStringLiteral("Afectar existencias: Proceso terminado"));
      // One row per article, also when A was captured on two lines: the pieces and the box are
      // joined into 15.
      QCOMPARE(testenv::scalar(dm::dmDatos->sqlBase,
                               QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = %1").arg(conteo_)),
               QStringLiteral("2"));
      // The count is selected again after the apply, since the report commands need a selected
      // one.
      testenv::clicNombre(frm_->lstInventarios, 3, QStringLiteral("CONTEO REPORTE"));
      DialogTester::clear();
    }
    // Queued ahead of the preview's own handler, which VistaAPdf adds: the picker is the first
    // dialog to open and the preview the second.
    if (!almacen.isEmpty()) eligeAlmacen(almacen);
    const QString pdf = pdfs_.filePath(QStringLiteral("reporte.pdf"));
    const bool visto = testenv::VistaAPdf([&] { accion(*frm_, entrada)->trigger(); }, pdf);
    // On failure, prints the texts the dialogs showed, which usually tell why no preview came.
    QVERIFY2(visto, qPrintable(testenv::textos().join(QStringLiteral(" | "))));
    const QString texto = testenv::TextoPdf(pdf);
    // Each text is searched on its own, so the order of the lines in the report is not checked,
    // not even in the rows "by description". The loop copies the string because the next step may
    // change it.
    for (QString e : esperado) {
      // Calling arg() on a text without a placeholder makes Qt print a warning, hence the test.
      if (e.contains(QLatin1String("%1"))) e = e.arg(conteo_);
      QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" not in: ") + texto));
    }
    for (const QString& a : ausente) QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral(" in: ") + texto));
    DialogTester::clear();
  }

  // An expense item bought as a GASTO holds stock in the warehouse, but it is no goods on the
  // shelf: the warehouse's inventory value leaves it out, as every stock list does.
  void valorTotalSinGastos_data() {
    QTest::addColumn<QString>("entrada");
    QTest::newRow("by code") << "mnuValorTotalCodigo";
    QTest::newRow("by description") << "mnuValorTotalDescripcion";
  }
  void valorTotalSinGastos() {
    QFETCH(QString, entrada);
    // Added after init() has opened the window, so the total must come from the stock at the time
    // of the command.
    testenv::ArticuloConteo(QStringLiteral("G7509"), QStringLiteral("GASTO DE LUZ"), 4, QStringLiteral("7"));
    eligeAlmacen(QStringLiteral("TIENDA"));
    const QString pdf = pdfs_.filePath(QStringLiteral("valor.pdf"));
    QVERIFY2(testenv::VistaAPdf([&] { accion(*frm_, entrada)->trigger(); }, pdf),
             qPrintable(testenv::textos().join(QStringLiteral(" | "))));
    const QString texto = testenv::TextoPdf(pdf);
    // Checked first: a blank report would also lack the expense item and pass the next check.
    QVERIFY2(texto.contains(QLatin1String("ARTICULO A")), qPrintable(texto));
    QVERIFY2(!texto.contains(QLatin1String("GASTO DE LUZ")), qPrintable(texto));
    DialogTester::clear();
  }

  // Each count command goes through its own template key: with that key emptied, the command
  // says the template is missing and previews nothing; a key naming a missing file is named in
  // the error shown.
  void plantillaDeCadaEntrada_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("llave");
    QTest::addColumn<QString>("archivo");
    // Five entries with two values for the key make ten rows, each touching only the key of its
    // own entry.
    for (const QString& archivo : {QString(), QStringLiteral("NoEsta.fr3")}) {
      const char* como = archivo.isEmpty() ? "empty" : "missing file";
      QTest::addRow("count by code, %s", como) << "mnuCodigo" << "InvConteoCodigo" << archivo;
      QTest::addRow("count by description, %s", como) << "mnuDescrip" << "InvConteoDescripcion" << archivo;
      QTest::addRow("counting list, %s", como) << "mnuConteoExistencias" << "InvConteoExistencias" << archivo;
      QTest::addRow("count value by code, %s", como) << "mnuCodigoValor" << "InvValorCodigo" << archivo;
      QTest::addRow("count value by description, %s", como) << "mnuDescripValor" << "InvValorDescripcion" << archivo;
    }
  }
  void plantillaDeCadaEntrada() {
    QFETCH(QString, entrada);
    QFETCH(QString, llave);
    QFETCH(QString, archivo);
    // Written with the window already open, so the command has to look the key up when it is
    // triggered. The temporary TIniFile is gone by the end of the statement, before the trigger.
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Reportes"), llave, archivo);
    const bool visto = testenv::VistaAPdf([&] { accion(*frm_, entrada)->trigger(); }, pdfs_.filePath(QStringLiteral("x.pdf")));
    QVERIFY(!visto);
    const QStringList m = testenv::mensajes();
    if (archivo.isEmpty()) {
      // Compared whole, including the two spaces where the file name would stand.
      QCOMPARE(m, QStringList{QStringLiteral("Error: El archivo  no existe")});
    } else {
      QCOMPARE(m.size(), 1);
      // Only the file name is required of the text, but it must be the single message shown.
      QVERIFY2(m.first().contains(archivo), qPrintable(m.first()));
    }
    DialogTester::clear();
  }

  // Without a selected count the count commands say so; without a picked warehouse the
  // warehouse total previews nothing (the picker says what is missing).
  void sinSeleccion_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("mensaje");
    const QString selecciona = QStringLiteral("Error: Selecciona un inventario");
    QTest::newRow("count by code") << "mnuCodigo" << selecciona;
    QTest::newRow("counting list") << "mnuConteoExistencias" << selecciona;
    QTest::newRow("count value") << "mnuDescripValor" << selecciona;
    // The picker itself refuses the empty choice and gives this message; eligeAlmacen then closes
    // it. In the cancelled row nothing is accepted, so no message is expected.
    QTest::newRow("warehouse total, empty choice") << "mnuValorTotalCodigo" << QStringLiteral("Error: ") + Almacen::kSeleccioneAlmacen;
    QTest::newRow("warehouse total, cancelled") << "mnuValorTotalDescripcion" << QString();
  }
  void sinSeleccion() {
    QFETCH(QString, entrada);
    QFETCH(QString, mensaje);
    // The warehouse totals need no selected count; they fail in the picker instead, so the two
    // kinds of entry are prepared differently.
    const bool almacen = entrada.startsWith(QLatin1String("mnuValorTotal"));
    if (almacen) {
      if (mensaje.isEmpty())
        DialogTester::queueModal([](QDialog& d) { d.reject(); });
      else
        eligeAlmacen(QString());
    } else {
      frm_->lstInventarios->setCurrentIndex(QModelIndex());
      // Makes sure that clearing the view's current index also cleared the manager's focused
      // count; otherwise the command would still have a count to report.
      QVERIFY(!frm_->InventariosManager.FocusedItem);
    }
    const bool visto = testenv::VistaAPdf([&] { accion(*frm_, entrada)->trigger(); }, pdfs_.filePath(QStringLiteral("x.pdf")));
    QVERIFY(!visto);
    // The picker has used up its own handler, so the one left proves that no preview dialog
    // opened.
    QCOMPARE(DialogTester::pendingModals(), 1);   // the preview's handler, unused
    const QStringList m = testenv::mensajes();
    if (mensaje.isEmpty())
      QVERIFY2(m.isEmpty(), qPrintable(m.join(QStringLiteral(" | "))));
    else
      QCOMPARE(m, QStringList{mensaje});
    // Also discards that unused handler, which would otherwise answer the first dialog of the next
    // row.
    DialogTester::clear();
  }
};

TOLVAR_TEST_MAIN(tst_InventarioReportes)

#include "tst_InventarioReportes.moc"
