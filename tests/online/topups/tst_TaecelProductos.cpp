// The top-up product list: its filters and the customer commission set for the commissions
// of the selected products (adjacent or not, shared by carriers, products without one).
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dialogs/Cantidad.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "online/RegistroOnline.h"
#include "online/topups/TaecelProductos.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using TaecelProductos::TfrmTaecelProductos;
using ui::DialogTester;

// Drives the product window against a small fixed set of rows and reads the outcome from two
// sides: the columns of its list and the TaecelComision table. QtTest runs init before each test
// function and each data row, so a commission changed by one row does not reach the next. A slot
// ending in _data supplies the rows that the slot of the same name fetches. The filter, Enter,
// column and commission tests work the window's controls and compare what it lists or stores; the
// last three check its saved position, its closing without a writable config.ini, and its menu
// entry.
class TestTaecelProductos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void sql(const QString& s) { db::TSql(conn(), s).Ejecuta(); }
  // Gives one "Id=amount" text per commission row, ordered by Id so it can be compared with a
  // fixed list. The amounts carry four decimals: 3.5 stored for commission 2 reads "2=3.5000".
  QStringList comisiones() {
    QStringList r;
    db::TSql s(conn(), "SELECT Id, ComisionCliente FROM TaecelComision ORDER BY Id");
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      r << QString::number(q.Fields(0).AsInteger()) + "=" + q.Fields(1).AsCurrency().toSqlText();
    return r;
  }
  // Selects the rows whose codes are given (the list keeps the database's order).
  void selecciona(TfrmTaecelProductos& w, const QStringList& codigos) {
    w.lstProductos->clearSelection();
    // Column 2 holds the code. A row whose code is not given is deselected, so the result does not
    // depend on what was selected before.
    for (int i = 0; i < w.lstProductos->topLevelItemCount(); ++i)
      w.lstProductos->topLevelItem(i)->setSelected(codigos.contains(w.lstProductos->topLevelItem(i)->text(2)));
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    // Empties the tables first, so the expected lists need to name only the rows inserted below.
    for (const char* t : {"TaecelProductos", "TaecelCarriers", "TaecelComision", "TaecelBolsas", "TaecelCategorias"})
      sql(QStringLiteral("DELETE FROM ") + t);
    sql("INSERT INTO TaecelBolsas (Id, Nombre) VALUES (1, 'TIEMPO AIRE')");
    sql("INSERT INTO TaecelBolsas (Id, Nombre) VALUES (2, 'SERVICIOS')");
    sql("INSERT INTO TaecelCategorias (Id, Nombre) VALUES (1, 'RECARGAS')");
    sql("INSERT INTO TaecelCategorias (Id, Nombre) VALUES (2, 'LUZ')");
    sql("INSERT INTO TaecelComision (Id, CargoTrans, ComisionCliente) VALUES (1, 1.5, 0)");
    sql("INSERT INTO TaecelComision (Id, CargoTrans, ComisionCliente) VALUES (2, 2, 0)");
    // TELCEL and UNEFON share commission 1; CFE has 2; SINCOM has none.
    sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, ComisionId) VALUES (1, 'TELCEL', 1, 1)");
    sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, ComisionId) VALUES (2, 'UNEFON', 1, 1)");
    sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, ComisionId) VALUES (3, 'CFE', 2, 2)");
    // Commission 99 has no row in TaecelComision. The product of this carrier must still be
    // listed, with zero amounts, and setting a commission on it must change nothing.
    sql("INSERT INTO TaecelCarriers (Id, Nombre, BolsaId, ComisionId) VALUES (4, 'SINCOM', 1, 99)");
    int clave = 1;
    // Takes the carrier before the category, while the INSERT names them the other way round,
    // hence the order of the arg calls. The code goes into the SQL text as it is, so it must hold
    // no quote. BolsaId is 1 for every product, CFE001 included, though its carrier CFE has 2:
    // that difference shows which of the two the window uses.
    auto producto = [&](int carrier, int categoria, const QString& codigo) {
      sql(QStringLiteral("INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaId, CarrierId, Codigo, Monto) "
                         "VALUES (%1, 1, %2, %3, '%4', 50)").arg(clave++).arg(categoria).arg(carrier).arg(codigo));
    };
    producto(1, 1, "TEL050");
    producto(1, 1, "TEL100");
    // Keyed between TEL100 and TEL200, so the TELCEL products are not all neighbours by key.
    producto(3, 2, "CFE001");
    producto(1, 1, "TEL200");
    producto(2, 1, "UNE050");
    producto(4, 1, "SIN010");
  }
  // QtTest calls this after each data row, also when the row failed.
  void cleanup() { testenv::CierraDemo(folder_); }

  void filtros_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("bolsa");
    QTest::addColumn<QString>("categoria");
    QTest::addColumn<QStringList>("codigos");
    QTest::newRow("none") << "" << "" << "" << QStringList{"CFE001", "SIN010", "TEL050", "TEL100", "TEL200", "UNE050"};
    // Typed in lower case on purpose: "tel" must find the codes that begin with "TEL".
    QTest::newRow("code prefix") << "tel" << "" << "" << QStringList{"TEL050", "TEL100", "TEL200"};
    // The quote must reach the query as data. No code begins with T', so the right answer is an
    // empty list.
    QTest::newRow("code with quote") << "T'" << "" << "" << QStringList();
    QTest::newRow("code longer than its column") << QString(60, QLatin1Char('T')) << "" << "" << QStringList();
    // CFE001 is the only match because the service kind comes from the carrier (CFE has BolsaId
    // 2). Taken from the product, where BolsaId is 1, this filter would find nothing.
    QTest::newRow("service kind") << "" << "SERVICIOS" << "" << QStringList{"CFE001"};
    QTest::newRow("category") << "" << "" << "RECARGAS" << QStringList{"SIN010", "TEL050", "TEL100", "TEL200", "UNE050"};
  }
  void filtros() {
    QFETCH(QString, codigo);
    QFETCH(QString, bolsa);
    QFETCH(QString, categoria);
    QFETCH(QStringList, codigos);
    TfrmTaecelProductos w;
    testenv::muestra(&w);
    if (!codigo.isEmpty()) {
      w.chkCodigo->setChecked(true);
      QTest::keyClicks(w.txtCodigo, codigo);
    }
    if (!bolsa.isEmpty()) {
      w.chkTipoServicio->setChecked(true);
      // On a combo box that is not editable, setCurrentText changes nothing when the text is not
      // among its items, so the data must spell the names as init inserts them.
      w.cmbTipoServicio->setCurrentText(bolsa);
    }
    if (!categoria.isEmpty()) {
      w.chkCategoria->setChecked(true);
      w.cmbCategoria->setCurrentText(categoria);
    }
    w.btnBuscar->click();
    QStringList vistos = testenv::columna(w.lstProductos, 2);
    // The expected codes are written alphabetically; sorting leaves the list's own order out of
    // the test.
    vistos.sort();
    QCOMPARE(vistos, codigos);
  }

  // Enter in a criterion searches, as "Buscar" would: the window is a tab, where no button
  // answers Enter on its own.
  void enterBusca_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("code") << "txtCodigo";
    QTest::newRow("service kind") << "cmbTipoServicio";
    QTest::newRow("category") << "cmbCategoria";
    QTest::newRow("a criterion's check box") << "chkCodigo";
  }
  // Sets all three criteria, then presses Enter in one control without touching "Buscar". The
  // three TEL products are also TIEMPO AIRE and RECARGAS, so the criteria together leave the same
  // three rows as the code alone.
  void enterBusca() {
    QFETCH(QString, control);
    TfrmTaecelProductos w;
    testenv::muestra(&w);
    w.chkCodigo->setChecked(true);
    QTest::keyClicks(w.txtCodigo, "TEL");
    w.chkTipoServicio->setChecked(true);
    w.cmbTipoServicio->setCurrentText("TIEMPO AIRE");
    w.chkCategoria->setChecked(true);
    w.cmbCategoria->setCurrentText("RECARGAS");
    const QHash<QString, QWidget*> controles = {{"txtCodigo", w.txtCodigo}, {"cmbTipoServicio", w.cmbTipoServicio},
                                                {"cmbCategoria", w.cmbCategoria}, {"chkCodigo", w.chkCodigo}};
    // value() gives a null pointer for a name that is not in the table, so each name in
    // enterBusca_data needs an entry here.
    QWidget* c = controles.value(control);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Return);
    QStringList vistos = testenv::columna(w.lstProductos, 2);
    vistos.sort();
    QCOMPARE(vistos, (QStringList{"TEL050", "TEL100", "TEL200"}));
  }

  void columnas() {
    TfrmTaecelProductos w;
    w.btnBuscar->click();
    for (int i = 0; i < w.lstProductos->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* it = w.lstProductos->topLevelItem(i);
      // Column 4 is the commission's CargoTrans: CFE points to commission 2, whose 2 is shown as
      // "2.00". Column 0 says SERVICIOS, the carrier's service kind.
      if (it->text(2) == "CFE001") QCOMPARE((QStringList{it->text(0), it->text(1), it->text(4)}), (QStringList{"SERVICIOS", "CFE", "2.00"}));
      if (it->text(2) == "SIN010") QCOMPARE((QStringList{it->text(4), it->text(5)}), (QStringList{"0.00", "0.00"}));
    }
  }

  void comision_data() {
    QTest::addColumn<QStringList>("seleccion");
    QTest::addColumn<QString>("tecleado");    // empty: "Cancelar"
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("one product") << QStringList{"CFE001"} << "3.5" << QStringList{"1=0.0000", "2=3.5000"};
    // Five products lead to only two commission rows: the TEL codes and UNE050 to commission 1,
    // CFE001 to commission 2.
    QTest::newRow("adjacent and not, shared") << QStringList{"TEL050", "TEL100", "CFE001", "TEL200", "UNE050"} << "1.25"
                                              << QStringList{"1=1.2500", "2=1.2500"};
    QTest::newRow("no commission row") << QStringList{"SIN010"} << "4" << QStringList{"1=0.0000", "2=0.0000"};
    QTest::newRow("cancelled") << QStringList{"CFE001"} << "" << QStringList{"1=0.0000", "2=0.0000"};
    QTest::newRow("negative") << QStringList{"CFE001"} << "-2" << QStringList{"1=0.0000", "2=0.0000"};
    // No dialog answer is queued for this row, so the 9 is never typed.
    QTest::newRow("nothing selected") << QStringList() << "9" << QStringList{"1=0.0000", "2=0.0000"};
  }
  // The expected texts serve twice. They are compared with the table, and the second one also
  // gives CFE001's column 5 after the list is read again: "2=3.5000" loses its first two
  // characters, then keeps 8 - 4 = 4 of the rest, which leaves "3.50".
  void comision() {
    QFETCH(QStringList, seleccion);
    QFETCH(QString, tecleado);
    QFETCH(QStringList, esperado);
    TfrmTaecelProductos w;
    testenv::muestra(&w);
    w.btnBuscar->click();
    w.btnMultiSelect->click();
    QCOMPARE(w.lstProductos->selectionMode(), QAbstractItemView::ExtendedSelection);
    selecciona(w, seleccion);
    // Fails if a code in the data is not listed, or is listed twice, before the commission is
    // touched.
    QCOMPARE(w.lstProductos->selectedItems().size(), seleccion.size());
    auto titulo = std::make_shared<QString>();
    // Starts as true so that the later check also fails if the dialog never ran. Both values are
    // shared with the queued answer, which fills them in while the button's click is being
    // handled.
    auto casilla = std::make_shared<bool>(true);
    if (!seleccion.isEmpty()) {
      DialogTester::queueModalResult([tecleado, titulo, casilla](QDialog& d) -> int {
        // The cast is not checked at run time: the dialog that takes this answer must be a
        // TfrmCantidad.
        auto& c = static_cast<Cantidad::TfrmCantidad&>(d);
        *titulo = c.windowTitle();
        *casilla = c.chkUpdatePrecio->isVisible();
        if (tecleado.isEmpty()) return QDialog::Rejected;
        c.txtCantidad->setText(tecleado);
        c.btnAceptar->click();
        // A dialog still visible after "Aceptar" did not accept the text, so the answer ends it as
        // rejected; otherwise its own result is passed on.
        return c.isVisible() ? int(QDialog::Rejected) : c.result();
      });
    }
    w.btnComision->click();
    QCOMPARE(comisiones(), esperado);
    if (!seleccion.isEmpty()) {
      QCOMPARE(*titulo, QStringLiteral("Precio"));
      QVERIFY(!*casilla);
    }
    // The list was read again.
    for (int i = 0; i < w.lstProductos->topLevelItemCount(); ++i)
      if (w.lstProductos->topLevelItem(i)->text(2) == "CFE001")
        QCOMPARE(w.lstProductos->topLevelItem(i)->text(5), esperado[1].mid(2).left(esperado[1].size() - 4));
    DialogTester::clear();
  }

  // The window keeps its place in config.ini [ConsultaRecargas] and takes it when opened again.
  void posicion() {
    {
      // The inner block destroys the window before config.ini is read, since the position has to
      // be in the file once the window is gone.
      TfrmTaecelProductos w;
      w.InicializaModulo();
      w.move(137, 91);
    }
    const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    // The default is an empty text, so a missing key fails the comparison instead of passing as a
    // position.
    QCOMPARE(ini.ReadString("ConsultaRecargas", "Posx", QString()), QStringLiteral("137"));
    QCOMPARE(ini.ReadString("ConsultaRecargas", "Posy", QString()), QStringLiteral("91"));
    TfrmTaecelProductos w;
    w.InicializaModulo();
    QCOMPARE(w.pos(), QPoint(137, 91));
  }

  // A config.ini that cannot be written (here a folder in its place) does not stop the window
  // closing.
  void cierraSinConfig() {
    const QString archivo = rezConsts::ArchivoConfiguracion();
    QVERIFY(QFile::rename(archivo, archivo + ".guardado"));
    QVERIFY(QDir().mkdir(archivo));
    // Proves that the folder really makes writing fail; without this, the block below could pass
    // without testing anything.
    QVERIFY_THROWS_EXCEPTION(ini::EIniFileException, ini::TIniFile(archivo).WriteString("Prueba", "Valor", "1"));
    {
      // The window is destroyed at the end of the block. An exception leaving a destructor would
      // end the whole program, so reaching the next line is the check.
      TfrmTaecelProductos w;
      w.InicializaModulo();
      w.move(20, 30);
    }
    // The folder must go first: QFile::rename does not replace something that already has the
    // target name.
    QVERIFY(QDir(archivo).removeRecursively());
    QVERIFY(QFile::rename(archivo + ".guardado", archivo));
  }

  void menu() {
    Modulos::TRegistro registro;
    // Fills an empty registry with the online modules alone, so the entry found can only come from
    // this call.
    RegistroOnline::Registra(registro);
    QVERIFY(registro.Contiene("mnuProductosTaecel"));
  }
};

TOLVAR_TEST_MAIN(TestTaecelProductos)
#include "tst_TaecelProductos.moc"
