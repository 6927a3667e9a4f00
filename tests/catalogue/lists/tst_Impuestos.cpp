// The taxes window driven as an administrator would: the list, creating and modifying a tax
// with the rows it writes, the name checks, deleting (never a tax articles use), and the
// window's place in config.ini.
#include "support/Ventanas.h"

#include "catalogue/lists/Impuestos.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>

using Impuestos::TfrmImpuestos;
using ui::DialogTester;

using testenv::clic;
using testenv::escribe;

namespace {

// Reads the text the grid displays, which can differ from the stored value: a percentage stored as
// 8.5 is shown as 8.50. Use fila() for what the database holds.
QString celda(const TfrmImpuestos& w, int row, int col)
{
  return w.lstImpuestos->model()->index(row, col).data().toString();
}

QStringList columna(const TfrmImpuestos& w, int col) { return testenv::columna(w.lstImpuestos, col); }

// The match is exact and case-sensitive, and the answer is -1 when no listed tax has that name;
// several tests use a negative result as proof that a row is gone. Look the row up again after
// each change, since the list is in name order and rows move.
int filaDe(const TfrmImpuestos& w, const QString& nombre)
{
  return int(columna(w, Impuestos::TImpuestosGridModel::colNombre).indexOf(nombre));
}

void clicFila(TfrmImpuestos& w, int row)
{
  testenv::clicFila(w.lstImpuestos, row, Impuestos::TImpuestosGridModel::colNombre);
}

void dobleClicFila(TfrmImpuestos& w, int row)
{
  testenv::dobleClicFila(w.lstImpuestos, row, Impuestos::TImpuestosGridModel::colNombre);
}

} // namespace

// Each test prepares rows with exec(), opens the window with abre(), acts on its widgets and then
// compares both the grid and the table. Rows must be written before the window opens if it is to
// list them, except where a test plays the part of another workstation.
class TestImpuestos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Held here rather than in each test so that a failed check, which returns at once, still leaves
  // the window for cleanup() to destroy.
  std::unique_ptr<TfrmImpuestos> w_;

  QString scalar(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }
  void exec(const QString& sql) { dm::dmDatos->sqlBase.ExecuteDirect(sql); }
  // Returns the requested columns of the first matching row joined by "|", for example "8|002". A
  // missing row gives "<sin fila>" and a null column "<null>", so neither can be confused with an
  // empty text. The column list is pasted into the statement because column names cannot be bound
  // as parameters; the name is bound.
  QString fila(const QString& nombre, const QString& columnas)
  {
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral("SELECT %1 FROM impuestos WHERE nombre = :n").arg(columnas));
    q.ParamByName(QStringLiteral("n")).setAsString(nombre);
    q.Open();
    if (q.Eof()) return QStringLiteral("<sin fila>");
    QStringList r;
    for (int i = 0; i < q.FieldCount(); ++i) r << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
    return r.join(QLatin1Char('|'));
  }

  // Replaces any window opened earlier in the test, so references from a previous call are no
  // longer valid. The reference returned lasts until w_ is next assigned or reset.
  TfrmImpuestos& abre()
  {
    w_ = std::make_unique<TfrmImpuestos>();
    testenv::muestra(w_.get());
    return *w_;
  }

  // A tax IVA8 of 8 %, in no article's use, added; the window opened with it in hand.
  TfrmImpuestos& abreConIva8()
  {
    // The row goes in before the window opens, so it is in the list when filaDe() looks for it.
    // The four demo taxes plus this one make five.
    exec(QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, clavesat, guid) "
                        "VALUES ('IVA8', 8, 'Tasa', '0.080000', '002', '{A}')"));
    TfrmImpuestos& w = abre();
    clicFila(w, filaDe(w, QStringLiteral("IVA8")));
    return w;
  }

  // Insertar, fill the group, Guardar.
  void inserta(TfrmImpuestos& w, const QString& nombre, const QString& tipo, const QString& factor,
               const QString& porcentaje)
  {
    // Typing adds to what the fields hold, so this relies on Insertar presenting an empty name and
    // percentage. It checks nothing itself: callers look at the dialogs and the stored row.
    clic(w.btnInsertar);
    QTest::keyClicks(w.txtNombre, nombre);
    w.cmbTipoImpuesto->setCurrentText(tipo);
    w.cmbFactor->setCurrentText(factor);
    QTest::keyClicks(w.txtPorcentaje, porcentaje);
    clic(w.btnGuardar);
  }

private Q_SLOTS:
  // Qt Test runs init() and cleanup() around each test function and each of its data rows, so a
  // test may delete or alter taxes without affecting the next one.
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    // The window is destroyed first, while the demo data it was opened on is still there.
    w_.reset();
    testenv::CierraDemo(folder_);
  }

  void muestraLosImpuestosPorNombre()
  {
    TfrmImpuestos& w = abre();
    QCOMPARE(w.windowTitle(), QStringLiteral("Impuestos"));
    // The four demo taxes are the baseline for the counts in the other tests: 5 after an insert, 4
    // again after deleting the added one.
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 4"));
    using M = Impuestos::TImpuestosGridModel;
    // The order is that of text, not of numbers: IEPS265 comes before IEPS8 because "2" sorts
    // before "8".
    QCOMPARE(columna(w, M::colNombre), (QStringList{"IEPS265", "IEPS8", "IVA0", "IVA16"}));
    QCOMPARE(columna(w, M::colImpuesto), (QStringList{"26.50", "8.00", "0.00", "16.00"}));
    QCOMPARE(columna(w, M::colTipo), (QStringList{"IEPS", "IEPS", "IVA", "IVA"}));
    // The SAT key and the type column go together: 003 is shown as IEPS and 002 as IVA. Other keys
    // are shown as INDEFINIDO, as the ISR test checks.
    QCOMPARE(columna(w, M::colClaveSat), (QStringList{"003", "003", "002", "002"}));
    QVERIFY(w.lstImpuestos->isColumnHidden(M::colClave));
    QCOMPARE(w.lstImpuestos->model()->headerData(M::colImpuesto, Qt::Horizontal).toString(),
             QStringLiteral("Cant. Impuesto"));
    // Each item knows its row.
    for (int i = 0; i < w.Lista().Count(); ++i) QCOMPARE(w.Lista().Items(i)->Tag, i);

    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QVERIFY(w.btnInsertar->isEnabled());
    QVERIFY(w.btnModificar->isEnabled());
    QVERIFY(w.btnEliminar->isEnabled());
    QVERIFY(!w.btnGuardar->isEnabled());
    QVERIFY(!w.btnCancelar->isEnabled());
    QVERIFY(!w.grpDatos->isVisible());
    QVERIFY(w.txtNombre->isReadOnly());
    QCOMPARE(w.height(), TfrmImpuestos::kAlturaConsulta);
  }

  void sinImpuestosNoSePuedeModificarNiEliminar()
  {
    // The links between articles and taxes go first, so that no article is left pointing at a
    // deleted tax.
    exec(QStringLiteral("DELETE FROM articulosimpuestos"));
    exec(QStringLiteral("DELETE FROM impuestos"));
    TfrmImpuestos& w = abre();
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 0"));
    QVERIFY(w.btnInsertar->isEnabled());
    QVERIFY(!w.btnModificar->isEnabled());
    QVERIFY(!w.btnEliminar->isEnabled());
    // The handlers are called directly because a click on a disabled button never reaches them.
    // They must do nothing by themselves when there is no tax to act on, without even a message.
    w.btnModificarClick();
    w.btnEliminarClick();
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QVERIFY(DialogTester::records().isEmpty());
  }

  // The percentage is kept as typed and the rate as a fraction with six decimals, exactly.
  void insertaUnImpuesto_data()
  {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("porcentaje");
    QTest::addColumn<QString>("esperado");   // impuesto|tipofactor|valortasaocuota|clavesat
    QTest::newRow("IVA 16") << "IVA16B" << "IVA" << "Tasa" << "16" << "16|Tasa|0.160000|002";
    QTest::newRow("8.5") << "IEPS85" << "IEPS" << "Tasa" << "8.5" << "8.5|Tasa|0.085000|003";
    QTest::newRow("cuota") << "CUOTA" << "IEPS" << "Cuota" << "26.5" << "26.5|Cuota|0.265000|003";
    QTest::newRow("exento") << "EXENTO" << "IVA" << "Exento" << "0" << "0|Exento|0.000000|002";
    // An empty percentage is accepted and stored as 0, with a rate of 0.000000; it is not a
    // validation error like an empty name.
    QTest::newRow("sin porcentaje") << "VACIO" << "IVA" << "Tasa" << "" << "0|Tasa|0.000000|002";
    // The rate is the percentage divided by 100, so 0.0001 becomes 0.000001, the smallest step
    // that six decimals can hold.
    QTest::newRow("cuatro decimales") << "MINIMO" << "IVA" << "Tasa" << "0.0001" << "0.0001|Tasa|0.000001|002";
    // The two columns are formatted differently: the percentage stays 123456.78 as typed, while
    // the rate, 1234.5678, is written with a thousands comma and six decimals.
    QTest::newRow("miles") << "GRANDE" << "IEPS" << "Cuota" << "123456.78" << "123456.78|Cuota|1,234.567800|003";
  }
  void insertaUnImpuesto()
  {
    QFETCH(QString, nombre);
    QFETCH(QString, tipo);
    QFETCH(QString, factor);
    QFETCH(QString, porcentaje);
    QFETCH(QString, esperado);
    // Whatever the machine's locale, numbers reach the database with ".".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The window is opened and used under the German default, where the decimal sign is a comma.
    // Any conversion that followed the default locale would turn 8.5 or 0.085000 into something
    // else and fail the comparison with the stored row.
    TfrmImpuestos& w = abre();
    clic(w.btnInsertar);
    QCOMPARE(w.Modo(), QStringLiteral("Insertar"));
    QVERIFY(w.grpDatos->isVisible());
    QCOMPARE(w.height(), TfrmImpuestos::kAlturaEdicion);
    QVERIFY(!w.btnInsertar->isEnabled() && !w.btnModificar->isEnabled() && !w.btnEliminar->isEnabled());
    QVERIFY(w.btnGuardar->isEnabled() && w.btnCancelar->isEnabled());
    QCOMPARE(w.cmbTipoImpuesto->currentText(), QStringLiteral("IVA"));
    QCOMPARE(w.cmbFactor->currentText(), QStringLiteral("Tasa"));
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);

    QTest::keyClicks(w.txtNombre, nombre.toLower());   // kept in capitals as typed
    QCOMPARE(w.txtNombre->text(), nombre);
    w.cmbTipoImpuesto->setCurrentText(tipo);
    w.cmbFactor->setCurrentText(factor);
    QTest::keyClicks(w.txtPorcentaje, porcentaje);
    clic(w.btnGuardar);
    // Put back before the checks on the stored row, because a failed QCOMPARE returns at once and
    // would leave the German locale to the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));

    QVERIFY(DialogTester::records().isEmpty());
    QCOMPARE(fila(nombre, QStringLiteral("impuesto, tipofactor, valortasaocuota, clavesat")), esperado);
    // These two columns are not filled in by the test, so T and 0 are what the window gives a new
    // tax.
    QCOMPARE(fila(nombre, QStringLiteral("trasladadoretenido, impuestolocal")), QStringLiteral("T|0"));
    // The Guid must be in braces with upper-case hexadecimal digits in groups of 8, 4, 4, 4 and
    // 12.
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                .match(fila(nombre, QStringLiteral("guid")))
                .hasMatch());

    // Back to the list, which shows the new row.
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QVERIFY(!w.grpDatos->isVisible());
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 5"));
    QVERIFY(filaDe(w, nombre) >= 0);
    QVERIFY(w.txtNombre->text().isEmpty());
  }

  void elNombreSeLimitaA15()
  {
    TfrmImpuestos& w = abre();
    clic(w.btnInsertar);
    // Seventeen letters are typed, a to q; the last two are dropped, so the text ends at O, the
    // fifteenth.
    QTest::keyClicks(w.txtNombre, QStringLiteral("abcdefghijklmnopq"));
    QCOMPARE(w.txtNombre->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
  }

  void validacion_data()
  {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("sinFactor");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("vacío") << "" << false << "Introduce el nombre del impuesto" << "Error";
    QTest::newRow("sin factor") << "IVA16X" << true << "Introduce el factor del impuesto" << "Error";
    // With both faults present only the name is reported: it is checked before the factor.
    QTest::newRow("vacío y sin factor") << "" << true << "Introduce el nombre del impuesto" << "Error";
    QTest::newRow("espacio") << "IVA 16" << false << "El nombre de la unidad no debe llevar espacios." << "Error";
    QTest::newRow("guion") << "IVA-16" << false << "El nombre de la unidad no debe llevar el caracter \"-\"" << "Error";
    QTest::newRow("acento") << "IMPUESTÉ" << false << "El nombre de la unidad no debe llevar el caracter \"É\""
                            << "Error";
    // Only plain letters and digits pass. É and Ñ are refused although they are letters, and the
    // message shows them in capitals because the field has already converted the text.
    QTest::newRow("eñe") << "AÑO" << false << "El nombre de la unidad no debe llevar el caracter \"Ñ\"" << "Error";
    // The name has two bad characters, a point and a space. The message is about the point, so the
    // scan stops at the first one from the left rather than looking for spaces beforehand.
    QTest::newRow("primer carácter malo") << "A.B C" << false
                                          << "El nombre de la unidad no debe llevar el caracter \".\"" << "Error";
  }
  void validacion()
  {
    QFETCH(QString, nombre);
    QFETCH(bool, sinFactor);
    QFETCH(QString, mensaje);
    QFETCH(QString, titulo);
    TfrmImpuestos& w = abre();
    clic(w.btnInsertar);
    QTest::keyClicks(w.txtNombre, nombre);
    // Index -1 leaves the combo with nothing chosen, which is the state the factor check has to
    // catch; a new tax otherwise starts with Tasa.
    if (sinFactor) w.cmbFactor->setCurrentIndex(-1);
    QTest::keyClicks(w.txtPorcentaje, QStringLiteral("16"));
    clic(w.btnGuardar);

    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, titulo);
    QCOMPARE(DialogTester::last().buttons, QStringList{QStringLiteral("Aceptar")});
    // Nothing written; the edit stays open on the field to mend.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM impuestos")), QStringLiteral("4"));
    QCOMPARE(w.Modo(), QStringLiteral("Insertar"));
    // The focus follows the fault that was reported. The factor gets it only if the name was
    // filled in, because with both missing the name is reported first.
    QCOMPARE(QApplication::focusWidget(), sinFactor && !nombre.isEmpty() ? static_cast<QWidget*>(w.cmbFactor)
                                                                          : static_cast<QWidget*>(w.txtNombre));
  }

  void nombreDeLetrasYDigitosSeAcepta()
  {
    TfrmImpuestos& w = abre();
    // Typed in mixed case on purpose: the field turns it into IVA8, which is the name looked up
    // below.
    inserta(w, QStringLiteral("Iva8"), QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("8"));
    QVERIFY(DialogTester::records().isEmpty());
    QCOMPARE(fila(QStringLiteral("IVA8"), QStringLiteral("impuesto, clavesat")), QStringLiteral("8|002"));
  }

  void cancelarNoEscribeNada()
  {
    TfrmImpuestos& w = abre();
    clic(w.btnInsertar);
    QTest::keyClicks(w.txtNombre, QStringLiteral("NUEVO"));
    clic(w.btnCancelar);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QVERIFY(!w.grpDatos->isVisible());
    QCOMPARE(QApplication::focusWidget(), w.btnInsertar);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM impuestos")), QStringLiteral("4"));
  }

  // Escape is "Cancelar" while a tax is being edited: it leaves the edit, writes nothing and
  // keeps the window; a second Escape, while browsing, closes the window as Cancel.
  void escapeCancelaLaEdicion_data()
  {
    QTest::addColumn<bool>("modificar");
    QTest::newRow("Insertar") << false;
    QTest::newRow("Modificar") << true;
  }
  void escapeCancelaLaEdicion()
  {
    QFETCH(bool, modificar);
    TfrmImpuestos& w = abre();
    if (modificar) {
      // A double click opens the row for editing, and the selection made next lets the typed text
      // replace IEPS8. Without it, a name saved by mistake would still contain the old one and the
      // search for NUEVO would miss it.
      dobleClicFila(w, filaDe(w, QStringLiteral("IEPS8")));
      w.txtNombre->selectAll();
    } else {
      clic(w.btnInsertar);
    }
    QTest::keyClicks(w.txtNombre, QStringLiteral("NUEVO"));
    // The key goes to the name field, where the focus is during an edit, so this also covers
    // Escape arriving through a child widget instead of the window.
    QTest::keyClick(w.txtNombre, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QVERIFY(!w.grpDatos->isVisible());
    QCOMPARE(fila(QStringLiteral("NUEVO"), QStringLiteral("clave")), QStringLiteral("<sin fila>"));
    // In the Modificar case this shows that the tax was not renamed; in the Insertar case it
    // simply has to be there still.
    QVERIFY(fila(QStringLiteral("IEPS8"), QStringLiteral("clave")) != QStringLiteral("<sin fila>"));
    // Sent to the window itself, since the name field is in the group that has just been hidden.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
  }

  void modificaUnImpuesto()
  {
    // Read before the edit, to prove later that the modified tax keeps its Guid instead of
    // receiving a new one.
    const QString guid = fila(QStringLiteral("IEPS8"), QStringLiteral("guid"));
    // Gives the two columns values other than the T and 0 of a new tax. If saving wrote those
    // defaults again, the check for R and 1 at the end would fail.
    exec(QStringLiteral("UPDATE impuestos SET trasladadoretenido = 'R', impuestolocal = '1' WHERE nombre = 'IEPS8'"));
    TfrmImpuestos& w = abre();
    clicFila(w, filaDe(w, QStringLiteral("IEPS8")));
    clic(w.btnModificar);
    QCOMPARE(w.Modo(), QStringLiteral("Modificar"));
    QCOMPARE(w.txtNombre->text(), QStringLiteral("IEPS8"));
    QCOMPARE(w.cmbTipoImpuesto->currentText(), QStringLiteral("IEPS"));
    QCOMPARE(w.cmbFactor->currentText(), QStringLiteral("Tasa"));
    // The field shows 8 while the grid shows 8.00: the editor takes the plain number, not the text
    // of the cell.
    QCOMPARE(w.txtPorcentaje->text(), QStringLiteral("8"));
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);

    // The new text has to take the place of the loaded one: the row expected below is IEPS85 with
    // 8.5, not the old and new texts run together.
    escribe(w.txtNombre, QStringLiteral("ieps85"));
    escribe(w.txtPorcentaje, QStringLiteral("8.5"));
    w.cmbFactor->setCurrentText(QStringLiteral("Cuota"));
    clic(w.btnGuardar);

    QVERIFY(DialogTester::records().isEmpty());
    // No row is left under the old name and the count below stays at 4, so the tax was updated in
    // place rather than added beside the old one.
    QCOMPARE(fila(QStringLiteral("IEPS8"), QStringLiteral("clave")), QStringLiteral("<sin fila>"));
    QCOMPARE(fila(QStringLiteral("IEPS85"), QStringLiteral("impuesto, tipofactor, valortasaocuota, clavesat, guid")),
             QStringLiteral("8.5|Cuota|0.085000|003|") + guid);
    // Left as they were.
    QCOMPARE(fila(QStringLiteral("IEPS85"), QStringLiteral("trasladadoretenido, impuestolocal")), QStringLiteral("R|1"));
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 4"));
    QCOMPARE(celda(w, filaDe(w, QStringLiteral("IEPS85")), Impuestos::TImpuestosGridModel::colImpuesto),
             QStringLiteral("8.50"));
  }

  void dobleClicModifica()
  {
    TfrmImpuestos& w = abre();
    dobleClicFila(w, filaDe(w, QStringLiteral("IVA0")));
    QCOMPARE(w.Modo(), QStringLiteral("Modificar"));
    QCOMPARE(w.txtNombre->text(), QStringLiteral("IVA0"));
  }

  void modificarSinFilaNoHaceNada()
  {
    TfrmImpuestos& w = abre();
    // The button is enabled because the list has taxes, but no row has been clicked, so the
    // handler must also cope with having no tax in hand.
    clic(w.btnModificar);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
  }

  // A row of another SAT key shows no type; saved without choosing one it becomes IEPS.
  // A row without a Guid gets one.
  void modificaUnaFilaSinTipoNiGuid()
  {
    exec(QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, clavesat, guid) "
                        "VALUES ('ISR', 10, 'Tasa', '0.100000', '001', NULL)"));
    TfrmImpuestos& w = abre();
    QCOMPARE(celda(w, filaDe(w, QStringLiteral("ISR")), Impuestos::TImpuestosGridModel::colTipo),
             QStringLiteral("INDEFINIDO"));
    clicFila(w, filaDe(w, QStringLiteral("ISR")));
    clic(w.btnModificar);
    QCOMPARE(w.cmbTipoImpuesto->currentIndex(), -1);
    clic(w.btnGuardar);
    QVERIFY(DialogTester::records().isEmpty());
    // Only the SAT key changes, from 001 to 003. The percentage and the rate were loaded and saved
    // untouched, so they come back as 10 and 0.100000.
    QCOMPARE(fila(QStringLiteral("ISR"), QStringLiteral("clavesat, impuesto, valortasaocuota")),
             QStringLiteral("003|10|0.100000"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                .match(fila(QStringLiteral("ISR"), QStringLiteral("guid")))
                .hasMatch());
  }

  void unFactorDesconocidoNoSeElige()
  {
    exec(QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, clavesat, guid) "
                        "VALUES ('RARO', 1, 'Otro', '0.010000', '002', '{X}')"));
    TfrmImpuestos& w = abre();
    clicFila(w, filaDe(w, QStringLiteral("RARO")));
    clic(w.btnModificar);
    QCOMPARE(w.cmbFactor->currentIndex(), -1);
    // Unlike a missing type, which is saved as IEPS, a missing factor stops the save, so the
    // stored "Otro" survives until somebody chooses a valid one.
    clic(w.btnGuardar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Introduce el factor del impuesto"));
    QCOMPARE(fila(QStringLiteral("RARO"), QStringLiteral("tipofactor")), QStringLiteral("Otro"));
  }

  // A tax that articles carry stays: the articles would point at a key that no longer exists.
  void unImpuestoEnUsoNoSeElimina()
  {
    TfrmImpuestos& w = abre();
    // Makes sure the demo data still has articles with IVA16; without them the delete would be
    // allowed and the test would no longer be about a tax in use.
    const QString usados = scalar(QStringLiteral(
        "SELECT COUNT(*) FROM articulosimpuestos ai JOIN impuestos i ON i.clave = ai.impuesto WHERE i.nombre = 'IVA16'"));
    QVERIFY(usados.toInt() > 0);
    clicFila(w, filaDe(w, QStringLiteral("IVA16")));
    clic(w.btnEliminar);
    // One dialog in total: the refusal comes instead of the confirmation, not after it. That is
    // also why no answer is queued here.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Eliminar"));
    QCOMPARE(DialogTester::last().text,
             QStringLiteral("El impuesto seleccionado está asignado a uno o más artículos, no se puede eliminar"));
    QCOMPARE(fila(QStringLiteral("IVA16"), QStringLiteral("impuesto")), QStringLiteral("16"));
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 4"));
    QVERIFY(filaDe(w, QStringLiteral("IVA16")) >= 0);
  }

  void eliminarPideConfirmacion_data()
  {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("eliminado");
    QTest::newRow("Aceptar") << ui::IDOK << true;
    QTest::newRow("Cancelar") << ui::IDCANCEL << false;
  }
  void eliminarPideConfirmacion()
  {
    QFETCH(int, respuesta);
    QFETCH(bool, eliminado);
    TfrmImpuestos& w = abreConIva8();
    // The answer has to be queued before the click, because the confirmation is asked and answered
    // while the click is being handled.
    DialogTester::queueAnswer(respuesta);
    clic(w.btnEliminar);
    const ui::DialogRecord r = DialogTester::last();
    QCOMPARE(r.text, QStringLiteral("Se eliminará el impuesto seleccionado"));
    QCOMPARE(r.caption, QStringLiteral("Eliminar"));
    QCOMPARE(r.buttons, (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
    // Compares two truth values, so a single line covers both data rows: the stored row must be
    // missing exactly when the deletion was accepted.
    QCOMPARE(fila(QStringLiteral("IVA8"), QStringLiteral("impuesto")) == QStringLiteral("<sin fila>"), eliminado);
    QCOMPARE(filaDe(w, QStringLiteral("IVA8")) < 0, eliminado);
    QCOMPARE(w.lblRegistros->text(), eliminado ? QStringLiteral("Registros: 4") : QStringLiteral("Registros: 5"));
  }

  // Another workstation changed or deleted the tax after this window listed it: it is neither
  // saved nor deleted here in silence; the window says so and lists the taxes as stored.
  void otraEstacionLoCambio_data()
  {
    QTest::addColumn<bool>("elimina");
    QTest::addColumn<QString>("otra");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("queda");  // IVA8's percentage afterwards
    const QString cambia = QStringLiteral("UPDATE impuestos SET impuesto = 9 WHERE nombre = 'IVA8'");
    const QString borra = QStringLiteral("DELETE FROM impuestos WHERE nombre = 'IVA8'");
    // The message depends on both the action and what the other workstation did. A changed tax
    // keeps the other workstation's value, 9 here, and a deleted one is not brought back by saving
    // it.
    QTest::newRow("modificar uno cambiado")
        << false << cambia << "Error: Otra estación cambió el registro mientras se editaba aquí. No se guardó nada."
        << "9";
    QTest::newRow("modificar uno eliminado")
        << false << borra << "Error: El registro ya no existe: otra estación lo eliminó. No se guardó nada."
        << "<sin fila>";
    QTest::newRow("eliminar uno cambiado")
        << true << cambia << "Error: Otra estación cambió el registro después de mostrarlo aquí. No se eliminó." << "9";
    QTest::newRow("eliminar uno eliminado")
        << true << borra << "Error: El registro ya no existe: otra estación lo eliminó." << "<sin fila>";
    // The type (IVA or IEPS) is as much the tax as its rate.
    const QString tipo = QStringLiteral("UPDATE impuestos SET clavesat = '003' WHERE nombre = 'IVA8'");
    // Here only the SAT key differs, 003 instead of 002, so the percentage remains 8. A comparison
    // of percentages alone would not notice the change.
    QTest::newRow("modificar uno de otro tipo")
        << false << tipo << "Error: Otra estación cambió el registro mientras se editaba aquí. No se guardó nada."
        << "8";
    QTest::newRow("eliminar uno de otro tipo")
        << true << tipo << "Error: Otra estación cambió el registro después de mostrarlo aquí. No se eliminó." << "8";
  }
  void otraEstacionLoCambio()
  {
    QFETCH(bool, elimina);
    QFETCH(QString, otra);
    QFETCH(QString, mensaje);
    QFETCH(QString, queda);
    TfrmImpuestos& w = abreConIva8();
    // The change is passed as a function so that it runs once the window already holds its own
    // copy of IVA8. Executed before abreConIva8() returned, it would just have been listed, with
    // no conflict to detect.
    QCOMPARE(testenv::actuaTrasOtraEstacion(w, elimina, [&] { exec(otra); }, QStringLiteral("IVA85")),
             QStringList{mensaje});
    QCOMPARE(fila(QStringLiteral("IVA8"), QStringLiteral("impuesto")), queda);
    // IVA85 is the name the edit tried to save. Its absence shows that the refused save wrote
    // nothing, neither as a rename nor as a new row.
    QCOMPARE(fila(QStringLiteral("IVA85"), QStringLiteral("impuesto")), QStringLiteral("<sin fila>"));
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QCOMPARE(filaDe(w, QStringLiteral("IVA8")) >= 0, queda != QLatin1String("<sin fila>"));
    // The total differs between data rows, 5 if the tax was changed and 4 if it was deleted, so
    // the label is compared with the rows actually listed.
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: %1").arg(columna(w, 0).size()));
  }

  // After a delete the row now in its place, or else the new last row, is the one in hand.
  void trasEliminarSeEnfocaLaSiguienteOLaUltima_data()
  {
    QTest::addColumn<QString>("eliminar");
    QTest::addColumn<QString>("enfocado");
    // ZA and ZB sort after the demo taxes and are the last two rows. Deleting ZA moves ZB into its
    // place; deleting ZB leaves nothing there, so the focus falls back to ZA.
    QTest::newRow("en medio") << "ZA" << "ZB";
    QTest::newRow("la última") << "ZB" << "ZA";
  }
  void trasEliminarSeEnfocaLaSiguienteOLaUltima()
  {
    QFETCH(QString, eliminar);
    QFETCH(QString, enfocado);
    exec(QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, clavesat, guid) "
                        "VALUES ('ZA', 1, 'Tasa', '0.010000', '002', '{A}')"));
    exec(QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, clavesat, guid) "
                        "VALUES ('ZB', 2, 'Tasa', '0.020000', '002', '{B}')"));
    TfrmImpuestos& w = abre();
    clicFila(w, filaDe(w, eliminar));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    // Checked on its own because the next line dereferences the pointer.
    QVERIFY(w.Lista().FocusedItem());
    QCOMPARE(w.Lista().FocusedItem()->Nombre(), enfocado);
    // The list's focused item, the view's current row and its selection are three separate states;
    // they must agree, or the highlighted tax would not be the one the buttons act on.
    QCOMPARE(w.lstImpuestos->currentIndex().row(), filaDe(w, enfocado));
    QVERIFY(w.lstImpuestos->selectionModel()->isRowSelected(filaDe(w, enfocado), {}));
    // And it is the one Modificar opens.
    clic(w.btnModificar);
    QCOMPARE(w.txtNombre->text(), enfocado);
  }

  void eliminarLaUnicaDeshabilitaLosBotones()
  {
    // Without its article links IVA0 can be deleted; otherwise the window could refuse it as a tax
    // in use.
    exec(QStringLiteral("DELETE FROM articulosimpuestos"));
    exec(QStringLiteral("DELETE FROM impuestos WHERE nombre <> 'IVA0'"));
    TfrmImpuestos& w = abre();
    clicFila(w, 0);
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM impuestos")), QStringLiteral("0"));
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 0"));
    // With no row left to take its place, the focused item must become null rather than keep
    // pointing at the deleted tax.
    QCOMPARE(w.Lista().FocusedItem(), nullptr);
    QVERIFY(!w.btnModificar->isEnabled());
    QVERIFY(!w.btnEliminar->isEnabled());
  }

  // Taxes have no reserved DEFAULT row: one of that name is kept like any other.
  void unImpuestoDefaultEsComoCualquierOtro()
  {
    TfrmImpuestos& w = abre();
    inserta(w, QStringLiteral("DEFAULT"), QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("16"));
    QCOMPARE(fila(QStringLiteral("DEFAULT"), QStringLiteral("impuesto")), QStringLiteral("16"));
    clicFila(w, filaDe(w, QStringLiteral("DEFAULT")));
    clic(w.btnModificar);
    escribe(w.txtPorcentaje, QStringLiteral("8"));
    clic(w.btnGuardar);
    QCOMPARE(fila(QStringLiteral("DEFAULT"), QStringLiteral("impuesto")), QStringLiteral("8"));
    // The row is found by name and clicked again, because the list has been through a save since
    // the last click.
    clicFila(w, filaDe(w, QStringLiteral("DEFAULT")));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    QCOMPARE(fila(QStringLiteral("DEFAULT"), QStringLiteral("impuesto")), QStringLiteral("<sin fila>"));
  }

  void laPosicionSeGuardaYSeRestaura()
  {
    // The same object is used before and after the window writes to the file, so the test relies
    // on it seeing keys stored after it was created.
    ini::TIniFile config(folder_->file(QStringLiteral("config.ini")));
    {
      TfrmImpuestos& w = abre();
      // Closing is what stores the position. The window object still exists when the two keys are
      // checked, so they do not depend on its destruction.
      w.close();
    }
    QVERIFY(config.ValueExists(QStringLiteral("Impuestos"), QStringLiteral("Posx")));
    QVERIFY(config.ValueExists(QStringLiteral("Impuestos"), QStringLiteral("Posy")));

    config.WriteInteger(QStringLiteral("Impuestos"), QStringLiteral("Posx"), 123);
    config.WriteInteger(QStringLiteral("Impuestos"), QStringLiteral("Posy"), 77);
    // The new window is built before the assignment destroys the old one, so it reads 123 and 77
    // whatever the old one does on its way out. It is never shown: the position must already be
    // set by the constructor.
    w_ = std::make_unique<TfrmImpuestos>();
    QCOMPARE(w_->pos(), QPoint(123, 77));

    // One of the two alone is not applied.
    config.DeleteKey(QStringLiteral("Impuestos"), QStringLiteral("Posy"));
    // Posx is still 123 in the file, but without Posy the pair is incomplete and the window must
    // not end up at the old point.
    w_ = std::make_unique<TfrmImpuestos>();
    QVERIFY(w_->pos() != QPoint(123, 77));
  }
};

TOLVAR_TEST_MAIN(TestImpuestos)
#include "tst_Impuestos.moc"
