// The equivalences window driven as an administrator would, on the demo shop with articles of
// our own: finding the article, new units priced by margin or typed, the checks of a new and
// a modified unit, changing the default margin, deleting, the unit codes found again as the
// article's unit, and what the window keeps in config.ini.
#include "support/OtraCaja.h"
#include "support/TestEnv.h"

#include "catalogue/lists/Equivalencias.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

using Equivalencias::TfrmEquivalencias;
using money::Currency;
using ui::DialogTester;

namespace {

// Dereferences the parse result without testing it, so the text must be a valid amount with a
// decimal point, such as "12.50". It is meant for literals; text that a test case supplies to be
// refused is typed into the window instead.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// The enabled check is an assertion in its own right: a click on a button the current state has
// greyed out fails and names the button. QVERIFY2 returns from this helper only, so the calling
// test runs on after a failure.
void clic(QAbstractButton* b) {
  QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
  QTest::mouseClick(b, Qt::LeftButton);
}

// Sends real key events instead of calling setText, so the field reacts as it does to a user:
// capitals are forced and prices recomputed while typing. The old text is selected and deleted
// first, which means an empty texto leaves the field empty. Focus stays in the field afterwards.
void escribe(QLineEdit* e, const QString& texto) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, texto);
}

// Picks the first entry whose text matches exactly. setCurrentIndex emits currentIndexChanged but
// not activated, so a test that needs the reaction to activated has to emit that signal itself, as
// almacen() does.
void escoge(QComboBox* combo, const QString& texto) {
  const int i = combo->findText(texto);
  QVERIFY2(i >= 0, qPrintable(texto));
  combo->setCurrentIndex(i);
}

// Texts of one column of a grid, in order.
QStringList columna(QTreeView* lista, int col) {
  // Reads the display text of the model, so amounts come back as the grid formats them ("129.60")
  // and not as stored. The order is that of the model at this moment.
  QStringList r;
  for (int i = 0; i < lista->model()->rowCount(); ++i) r << lista->model()->index(i, col).data().toString();
  return r;
}

// Takes the first row whose displayed text equals texto, so the column should hold distinct
// values; the tests use the code column for this. Making the row current is what enables the
// buttons that work on a chosen unit. If no row matches, the current row stays as it was.
void enfocaFila(QTreeView* lista, int col, const QString& texto) {
  const int fila = int(columna(lista, col).indexOf(texto));
  QVERIFY2(fila >= 0, qPrintable(texto));
  lista->setFocus();
  lista->setCurrentIndex(lista->model()->index(fila, col));
}

// "Configurar porcentaje de equivalencias" with the margin typed and the question answered Yes.
void aplicaPorcentaje(TfrmEquivalencias& w, const QString& porcentaje) {
  // Both the dialog handler and the answer must be queued before the menu action is triggered,
  // because trigger() returns only when the dialogs are over. The text is captured by value, since
  // the handler runs later, from inside the modal dialog.
  DialogTester::queueModal([porcentaje](QDialog& d) {
    escribe(d.findChild<QLineEdit*>(QStringLiteral("txtCantidad")), porcentaje);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")), Qt::LeftButton);
  });
  DialogTester::queueAnswer(ui::IDYES);
  w.mnuConfigurarPorcentaje->trigger();
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so a row gets its own copy of the demo
// shop. A test creates articles through conn_, opens the window, drives it by clicks and keys,
// then reads the tables back through conn_. The window works on the connection opened by
// dm::ConectaBaseDatos(), so conn_ sees only what was committed, and it can also play the part of
// another register between two steps of the window.
class TestEquivalencias : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // The test's own connection, apart from the window's. It prepares rows, makes the changes of
  // "another register" and reads the results.
  std::unique_ptr<db::TZConnection> conn_;
  // Null until abreVentana(), so a test can prepare rows, triggers or config.ini before the window
  // reads them.
  std::unique_ptr<TfrmEquivalencias> w_;
  // Key of the warehouse TIENDA, read in init(). creaArticulo() puts its stock row there, so it
  // must be set before any article is made.
  int tienda_ = 0;

  // First value of a query as text. It reads through conn_, hence the stored state and not what
  // the window shows.
  QString valor(const QString& sql) { return testenv::scalar(*conn_, sql); }
  // Text that is not a number turns into 0, so a name that is not found shows up as key 0 instead
  // of stopping the test.
  int clave(const QString& sql) { return valor(sql).toInt(); }
  // Looks the unit up by name, which works while the name is unique. The tests that add a second
  // CAJA under key 900 write 900 into their SQL for that reason and ask this method for PIEZA
  // only.
  int unidad(const char* nombre) { return clave(QStringLiteral("SELECT clave FROM unidades WHERE nombre = '%1'").arg(QLatin1String(nombre))); }

  // An article of base unit PIEZA with its main code, base price row and stock in TIENDA.
  int creaArticulo(const QString& codigo, const QString& descripcion, const char* costo, const char* precio,
                   const QString& categoria = QStringLiteral("DEFAULT")) {
    db::TZQuery q(conn_.get());
    // RETURNING hands back the key the database gave the article, which is needed for its code,
    // price and stock rows. The category is found by name among those of type 'A'; a name that is
    // not there makes the subquery null.
    q.SQL.setText(QStringLiteral(
        "INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, tipo, estatus, unidade, categoria, departamento) "
        "VALUES (:corta, :larga, :precio, :costo, 3, 'A', :unidad, "
        "(SELECT clave FROM categorias WHERE nombre = :categoria AND tipo = 'A'), 1) RETURNING clave"));
    // The short description takes at most 20 characters. The descriptions used in these tests have
    // 19 or fewer, so both columns hold the same text.
    q.ParamByName(QStringLiteral("corta")).setAsString(descripcion.left(20));
    q.ParamByName(QStringLiteral("larga")).setAsString(descripcion);
    q.ParamByName(QStringLiteral("precio")).setAsCurrency(c(precio));
    q.ParamByName(QStringLiteral("costo")).setAsCurrency(c(costo));
    q.ParamByName(QStringLiteral("unidad")).setAsInteger(unidad("PIEZA"));
    q.ParamByName(QStringLiteral("categoria")).setAsString(categoria);
    // Open and not ExecSQL, because the INSERT returns a row. The key has to be read before Close.
    q.Open();
    const int art = q.Fields(0).AsInteger();
    q.Close();
    // The same query object is used for the remaining inserts: setting the text replaces the
    // statement, and the parameters are then bound anew.
    q.SQL.setText(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'P')"));
    q.ParamByName(QStringLiteral("a")).setAsInteger(art);
    q.ParamByName(QStringLiteral("c")).setAsString(codigo);
    q.ExecSQL();
    // This row for the base unit is why the counts of price rows in the tests start at 1: an
    // article with one priced unit has 2, with two priced units 3.
    q.SQL.setText(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, :p)"));
    q.ParamByName(QStringLiteral("a")).setAsInteger(art);
    q.ParamByName(QStringLiteral("u")).setAsInteger(unidad("PIEZA"));
    q.ParamByName(QStringLiteral("p")).setAsCurrency(c(precio));
    q.ExecSQL();
    // The stock row makes the article appear in the search of TIENDA. The article gets none in
    // other warehouses, which almacen() relies on.
    q.SQL.setText(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) VALUES (:w, :a, 30)"));
    q.ParamByName(QStringLiteral("w")).setAsInteger(tienda_);
    q.ParamByName(QStringLiteral("a")).setAsInteger(art);
    q.ExecSQL();
    return art;
  }

  // Kept apart from init() so that tests can write config.ini or rows first. Waiting until the
  // window is exposed matters because the helpers depend on focus and real mouse and key events.
  void abreVentana() {
    w_ = std::make_unique<TfrmEquivalencias>();
    w_->resize(900, 700);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }

  // Finds the article by its code and chooses it, as the user does.
  void eligeArticulo(const QString& codigo) {
    // Starts from the search tab whatever tab is showing, so it can be called a second time for a
    // window that already had an article.
    w_->pgeEquivalencias->setCurrentWidget(w_->tabBusqueda);
    w_->chkCodigoBusq->setChecked(true);
    escribe(w_->txtCodigoBusq, codigo);
    clic(w_->btnBuscar);
    // The search finds codes by their beginning, so more than one row may come back; column 1
    // holds the code and the exact one is picked.
    enfocaFila(w_->lstArticulos, 1, codigo);
    clic(w_->btnSeleccionar);
    // The steps that follow need the data tab in the browsing state, since "Nueva" is enabled
    // there. A failure is reported here, but the calling test goes on.
    QCOMPARE(w_->pgeEquivalencias->currentWidget(), w_->tabDatos);
    QCOMPARE(w_->Estado(), Equivalencias::tmConsulta);
  }

  // "Nueva", the fields typed, and optionally the margin box clicked.
  void llenaNueva(const QString& codigo, const char* unidadEq, const QString& cantidad, bool porcentaje,
                  const QString& porcentajeTecleado = {}, const QString& precio = {}) {
    // Only fills the form; the caller presses "Guardar". That lets a test look at the price shown
    // before anything is stored, or make another register act in between.
    clic(w_->btnNueva);
    escribe(w_->txtCodigoEq, codigo);
    // A null unit leaves the combo as "Nueva" sets it, with index -1, which is the "no unit" case
    // of the refused saves.
    if (unidadEq) escoge(w_->cmbUnidadEq, QLatin1String(unidadEq));
    escribe(w_->txtCantidadEq, cantidad);
    if (!precio.isEmpty()) escribe(w_->txtPrecioEq, precio);
    // Ticked after the quantity is in, so the price is computed from it: 12 pieces at cost 10 give
    // 120, and with 5 % the field shows 126.00.
    if (porcentaje) clic(w_->chkPorcentaje);
    // Typed after the box, so it replaces the default margin that the box started from: with 7.5
    // the price goes from 126.00 to 129.00.
    if (!porcentajeTecleado.isEmpty()) escribe(w_->txtPorcentaje, porcentajeTecleado);
  }

  // The article ZZ001 (base unit PIEZA) chosen in the window; with conPaquete, its unit
  // PAQUETE of 6 (code ZZ-P6) saved first. art: the article's key.
  void eligeGalleta(bool conPaquete, int& art) {
    // The key goes out through a reference because QVERIFY and QCOMPARE contain a plain return,
    // which needs a function returning void. The caller looks at QTest::currentTestFailed() to
    // learn whether the checks in here passed.
    art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    if (conPaquete) {
      // A typed price of 70, so use_porc is 0 and the unit does not follow the margin.
      llenaNueva(QStringLiteral("ZZ-P6"), "PAQUETE", QStringLiteral("6"), false, {}, QStringLiteral("70"));
      clic(w_->btnGuardar);
      // A successful save shows no message, so an empty list of records stands for success; if
      // there is one, its text becomes the failure message.
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    }
  }

  // The article ZZ001 chosen in the window with its unit CAJA of 12 at 150 (code ZZ-C12) saved,
  // then chosen in the grid and "Modificar" pressed. art: the article's key.
  void cajaEnModificacion(int& art) {
    // Returns with the window in the modifying state and its fields showing 12.00 and 150.00. What
    // a test changes through conn_ after this call is therefore unknown to the open form, which is
    // how the conflicts between registers are built.
    art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnModificar);
  }

  // Gives eight texts in a fixed order: 0 codigo, 1 cantidad_base, 2 use_porc, 3 porcentaje, 4
  // costo_equi, 5 precio, 6 unidad_base, 7 cantidad_equi. The tests cut pieces out with mid(), so
  // a column added to the query belongs at the end. For CAJA of 12 at 5 % it starts "ZZ-C12",
  // "12.0000", "1", "5.0000", "120.0000", "126.0000".
  QStringList fila(int articulo, const char* unidadEq) {
    db::TZQuery q(conn_.get());
    // The price comes by LEFT JOIN so that a unit without a price row still gives a row. With an
    // inner join it would look like a unit that does not exist.
    q.SQL.setText(QStringLiteral(
        "SELECT e.codigo, e.cantidad_base, e.use_porc, e.porcentaje, e.costo_equi, p.precio, e.unidad_base, e.cantidad_equi "
        "FROM equivalencias e LEFT JOIN precios p ON (p.articulo = e.articulo AND p.unidad = e.unidad_equi) "
        "WHERE e.articulo = :a AND e.unidad_equi = :u"));
    q.ParamByName(QStringLiteral("a")).setAsInteger(articulo);
    q.ParamByName(QStringLiteral("u")).setAsInteger(unidad(unidadEq));
    q.Open();
    // An empty list means the article has no such unit. mid() of an empty list is empty as well,
    // so callers can compare a missing unit without a special case.
    if (q.Eof()) return {};
    QStringList r;
    for (int i = 0; i < q.FieldCount(); ++i) r << q.Fields(i).AsString();
    // Amounts are rewritten with four decimals so the comparison does not depend on how the driver
    // prints the column. A missing price becomes "null", which cannot be taken for a price of
    // 0.0000.
    r[1] = q.Fields(1).AsCurrency().toSqlText();
    r[3] = q.Fields(3).AsCurrency().toSqlText();
    r[4] = q.Fields(4).AsCurrency().toSqlText();
    r[5] = q.Fields(5).IsNull() ? QStringLiteral("null") : q.Fields(5).AsCurrency().toSqlText();
    return r;
  }

  // For COUNT queries, so a test can compare with a plain number.
  int cuenta(const QString& sql) { return valor(sql).toInt(); }
  // An amount column as its SQL text with four decimals.
  QString importe(const QString& sql) {
    // No row gives a null string, which differs from "0.0000": a test can tell a price row that is
    // gone from one that holds zero.
    db::TZQuery q(conn_.get());
    q.SQL.setText(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsCurrency().toSqlText();
  }

private Q_SLOTS:
  // The order matters: the folder comes first because the connections are made to its database,
  // then the key of TIENDA is read through conn_, then the window's own connection is opened.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    tienda_ = clave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'"));
    QVERIFY(dm::ConectaBaseDatos());
    // Tests take an empty list of records as "no message was shown", so messages left from before
    // must not count.
    DialogTester::clear();
  }
  // Undoes init() from the outside in: first the window, then the data module it works with, then
  // the test's connection, and last the folder that holds the files they used.
  void cleanup() {
    w_.reset();
    // A dialog or answer still queued means the window never asked for it, so a test that expected
    // a question fails here even if its own checks passed.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    delete dm::dmDatos;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
  }

  // --- New units ---------------------------------------------------------------------------

  void nueva_data() {
    // The columns follow the parameters of llenaNueva(). A null text means the field is not typed
    // at all.
    QTest::addColumn<bool>("porcentaje");
    QTest::addColumn<QString>("porcentajeTecleado");
    QTest::addColumn<QString>("precioTecleado");
    QTest::addColumn<QString>("precioMostrado");  // the price field before saving
    QTest::addColumn<QStringList>("guardado");    // codigo, cantidad_base, use_porc, porcentaje, costo_equi, precio

    // 12 × 10 = 120 is stored as the unit's cost, and 120 × 1.05 = 126 as its price.
    QTest::newRow("box of 12 at the default 5 %") << true << QString() << QString() << "126.00"
                                                 << QStringList{"ZZ-C12", "12.0000", "1", "5.0000", "120.0000", "126.0000"};
    // The margin typed for this unit is stored with it: 120 × 1.075 = 129.
    QTest::newRow("own margin typed after the box") << true << "7.5" << QString() << "129.00"
                                                    << QStringList{"ZZ-C12", "12.0000", "1", "7.5000", "120.0000", "129.0000"};
    // Without the box, use_porc, margin and cost are stored as 0. The cost of 10 per piece plays
    // no part.
    QTest::newRow("typed price") << false << QString() << "150" << "150"
                                 << QStringList{"ZZ-C12", "12.0000", "0", "0.0000", "0.0000", "150.0000"};
    // The comma is a thousands separator here: the field keeps the text as typed and the stored
    // number is 1150.5.
    QTest::newRow("typed price with thousands") << false << QString() << "1,150.50" << "1,150.50"
                                                << QStringList{"ZZ-C12", "12.0000", "0", "0.0000", "0.0000", "1150.5000"};
  }
  void nueva() {
    QFETCH(bool, porcentaje);
    QFETCH(QString, porcentajeTecleado);
    QFETCH(QString, precioTecleado);
    QFETCH(QString, precioMostrado);
    QFETCH(QStringList, guardado);

    // Cost 10 and price 12.50 are the figures behind the expected amounts; margin prices start
    // from the cost, not from the price.
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    QCOMPARE(w_->txtArticulo->text(), QStringLiteral("ZZ GALLETA DE AVENA"));
    QCOMPARE(w_->txtCodigoBase->text(), QStringLiteral("ZZ001"));
    QCOMPARE(w_->txtUnidadBase->text(), QStringLiteral("PIEZA"));
    // The article is new and has no units yet, so whatever the grid lists after the save comes
    // from that save.
    QVERIFY(w_->Equivalencias().empty());

    // The code goes in as small letters to show that the field itself turns them into capitals.
    llenaNueva(QStringLiteral("zz-c12"), "CAJA", QStringLiteral("12"), porcentaje, porcentajeTecleado, precioTecleado);
    QCOMPARE(w_->txtCodigoEq->text(), QStringLiteral("ZZ-C12"));   // capitals as typed
    QCOMPARE(w_->txtPrecioEq->text(), precioMostrado);
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));

    // The data rows give six of the eight columns. The other two are the same in each case: the
    // base unit is PIEZA and cantidad_equi is 1.
    QStringList esperado = guardado;
    esperado << QString::number(unidad("PIEZA")) << "1";
    QCOMPARE(fila(art, "CAJA"), esperado);
    // Back to browsing, the new unit in the grid, the fields ready for another.
    QCOMPARE(w_->Estado(), Equivalencias::tmConsulta);
    QCOMPARE(columna(w_->lstArticulosEq, 0), QStringList{"ZZ-C12"});
    QCOMPARE(columna(w_->lstArticulosEq, 1), QStringList{"CAJA"});
    QCOMPARE(columna(w_->lstArticulosEq, 4), QStringList{"PIEZA"});
    // The grid shows two decimals with thousands separators, so the expected text is made from the
    // stored amount: 1150.5000 becomes 1,150.50.
    QCOMPARE(w_->lstArticulosEq->model()->index(0, 5).data().toString(),
             ui::FormatCurr(QStringLiteral("#,##0.00"), *Currency::parse(guardado[5])));
    QVERIFY(w_->txtCodigoEq->text().isEmpty());
    QVERIFY(!w_->chkPorcentaje->isChecked());
    // Back to the default margin, also in the case where 7.5 was typed for the unit: a margin of
    // one's own does not carry over to the next unit.
    QCOMPARE(w_->txtPorcentaje->text(), QStringLiteral("5.00"));
    // The base price row is untouched.
    QCOMPARE(importe(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1 AND unidad = %2").arg(art).arg(unidad("PIEZA"))),
             QStringLiteral("12.5000"));
  }

  // Also checks the margin on other figures and that the unit is read back from the database when
  // the article is chosen again.
  void codigoEncontradoComoUnidad() {
    // The code of a unit, with a quote in it, is stored as typed and leads back to the
    // article in that unit the way the sales screen looks codes up.
    const int art = creaArticulo(QStringLiteral("ZZ002"), QStringLiteral("ZZ REFRESCO D'LUXE"), "8", "11");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ002"));
    llenaNueva(QStringLiteral("ZZ'PAQ6"), "PAQUETE", QStringLiteral("6"), true);
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));

    db::TZQuery q(conn_.get());
    // Looks up by the unit's code alone and gets article, unit name and the article's own code
    // from the joins. The filter on estatus leaves out units of articles that are not active.
    q.SQL.Add(QStringLiteral("select e.ARTICULO, e.CANTIDAD_EQUI, e.CODIGO, e.UNIDAD_BASE,"));
    q.SQL.Add(QStringLiteral("e.UNIDAD_EQUI, c.Codigo as cveArticulo, u.nombre as nombreUnidad"));
    q.SQL.Add(QStringLiteral("FROM EQUIVALENCIAS e"));
    q.SQL.Add(QStringLiteral("left join CODIGOS c On (e.articulo = c.articulo)"));
    q.SQL.Add(QStringLiteral("left join unidades u on (u.clave = e.unidad_equi)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN Articulos a on (e.Articulo = a.clave)"));
    q.SQL.Add(QStringLiteral("where e.Codigo = :codigo And a.estatus = 'A'"));
    // The code is bound as a parameter, so its quote needs no doubling and the match is with the
    // stored characters.
    q.ParamByName(QStringLiteral("codigo")).setAsString(QStringLiteral("ZZ'PAQ6"));
    q.Open();
    QVERIFY(!q.Eof());
    QCOMPARE(q.FieldByName(QStringLiteral("ARTICULO")).AsInteger(), art);
    // The join with CODIGOS gives the article's own code, ZZ002, and not the unit's code that was
    // looked up.
    QCOMPARE(q.FieldByName(QStringLiteral("cveArticulo")).AsString().trimmed(), QStringLiteral("ZZ002"));
    QCOMPARE(q.FieldByName(QStringLiteral("nombreUnidad")).AsString().trimmed(), QStringLiteral("PAQUETE"));
    const int unidadEq = q.FieldByName(QStringLiteral("UNIDAD_EQUI")).AsInteger();
    QCOMPARE(unidadEq, unidad("PAQUETE"));
    q.Close();
    // Its price row: 6 × 8 × 1.05.
    QCOMPARE(importe(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1 AND unidad = %2").arg(art).arg(unidadEq)),
             QStringLiteral("50.4000"));
    // Chosen again later, the unit is listed with its code.
    w_->btnCancelarClick();
    // Cancelling while browsing empties the window, so this second choice has to load the units
    // from the database; the grid cannot be showing what the save left there.
    eligeArticulo(QStringLiteral("ZZ002"));
    QCOMPARE(columna(w_->lstArticulosEq, 0), QStringList{"ZZ'PAQ6"});
  }

  void nuevaRechazada_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("unidadEq");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("mensaje");

    // Each row breaks one rule and leaves the rest of the form valid, so the message tells which
    // check refused it.
    QTest::newRow("DEFAULT unit") << "ZZ-X" << "DEFAULT" << "12" << "La unidad de equivalencia debe ser diferente de <DEFAULT>.";
    // A code made of spaces counts as no code.
    QTest::newRow("no code") << "   " << "CAJA" << "12" << "Seleccione un código válido.";
    QTest::newRow("no unit") << "ZZ-X" << "" << "12" << "Seleccione una unidad válida.";
    QTest::newRow("quantity 0") << "ZZ-X" << "CAJA" << "0" << "La cantidad debe ser mayor que 0.";
    QTest::newRow("base unit") << "ZZ-X" << "PIEZA" << "12" << "La unidad de equivalencia no puede ser igual a la unidad base.";
    // ZZ003 is an article's code, kept in codigos, while ZZ-OTRA in the next case is a unit's
    // code, kept in equivalencias. A code must be free in both tables.
    QTest::newRow("code of another article") << "ZZ003" << "CAJA" << "12" << "El código ya existe.";
    // ZZ-OTRA belongs to a unit of this same article, so being in the same article does not make a
    // code reusable.
    QTest::newRow("code of another unit") << "ZZ-OTRA" << "CAJA" << "12" << "El código ya existe.";
    QTest::newRow("unit the article has") << "ZZ-X" << "PAQUETE" << "12" << "La equivalencia ya existe";
  }
  void nuevaRechazada() {
    QFETCH(QString, codigo);
    QFETCH(QString, unidadEq);
    QFETCH(QString, cantidad);
    QFETCH(QString, mensaje);

    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    creaArticulo(QStringLiteral("ZZ003"), QStringLiteral("ZZ OTRA COSA"), "1", "2");
    // The unit is written directly and without a price row, so afterwards the article has exactly
    // one unit and one price, the base one. Both counts at the end must still be 1.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_base, codigo, use_porc) "
                                        "VALUES (%1, %2, 6, 'ZZ-OTRA', '0')").arg(art).arg(unidad("PAQUETE")));
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    // An empty name in the data stands for "choose no unit" and is passed as null. The pointer
    // from qPrintable lasts until the end of this statement, which covers the call.
    llenaNueva(codigo, unidadEq.isEmpty() ? nullptr : qPrintable(unidadEq), cantidad, false, {}, QStringLiteral("99"));
    clic(w_->btnGuardar);
    // Exactly one message: the save stops at the first rule broken and does not go on to report
    // others.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    // The form stays open for the new unit, so the user can correct the field and save again.
    QCOMPARE(w_->Estado(), Equivalencias::tmInsert);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM equivalencias WHERE articulo = %1").arg(art)), 1);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1").arg(art)), 1);
  }

  // Another register made CAJA the article's base unit after this window chose it (the window
  // still shows PIEZA): a unit CAJA, new or changed to, is refused as the base unit, and the
  // article keeps one price row for it.
  void unidadBaseCambiadaEnOtraCaja_data() {
    // The two ways by which a unit CAJA could reach the article: as a new unit, or by changing the
    // unit PAQUETE into it.
    QTest::addColumn<bool>("modifica");
    QTest::newRow("nueva") << false;
    QTest::newRow("cambio de unidad") << true;
  }
  void unidadBaseCambiadaEnOtraCaja() {
    QFETCH(bool, modifica);
    int art = 0;
    // When modifying, the article needs a unit to start from, so PAQUETE is saved first; for the
    // new unit the grid stays empty.
    eligeGalleta(modifica, art);
    // A check that fails inside eligeGalleta() returns from that helper only. Without this line
    // the test would go on with a window that is not ready.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(w_->txtUnidadBase->text(), QStringLiteral("PIEZA"));
    // Base unit and price row are both moved to CAJA, as a complete change on the other register
    // would leave them. From here on the base unit shown in the window is out of date.
    conn_->ExecuteDirect(QStringLiteral("UPDATE articulos SET unidade = %1 WHERE clave = %2").arg(unidad("CAJA")).arg(art));
    conn_->ExecuteDirect(QStringLiteral("UPDATE precios SET unidad = %1 WHERE articulo = %2 AND unidad = %3")
                             .arg(unidad("CAJA"))
                             .arg(art)
                             .arg(unidad("PIEZA")));
    // One text with the article's unit and price pairs. Comparing it before and after detects a
    // row added, removed or re-priced at once.
    const QString antes =
        valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art));
    if (modifica) {
      enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-P6"));
      clic(w_->btnModificar);
      escoge(w_->cmbUnidadEq, QStringLiteral("CAJA"));
    } else {
      llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
    }
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::records().size(), 1);
    // Only the beginning is compared because the wording differs: the check of a new unit says
    // "igual a la unidad base" and that of a modified one "igual que la unidad base".
    QVERIFY2(DialogTester::last().text.startsWith(QStringLiteral("La unidad de equivalencia no puede ser igual")),
             qPrintable(DialogTester::last().text));
    QCOMPARE(w_->Estado(), modifica ? Equivalencias::tmUpdate : Equivalencias::tmInsert);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM equivalencias WHERE articulo = %1 AND unidad_equi = %2")
                        .arg(art)
                        .arg(unidad("CAJA"))),
             0);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art)),
             antes);
  }

  // --- Modifying ---------------------------------------------------------------------------

  // A failure in the second statement of a save leaves nothing of it written: the new unit's
  // row goes with its price; a changed unit stays where it was, price included.
  void guardadoFallidoNoDejaNada_data() {
    // The trigger event is matched to what the save does to the price: a new unit inserts its
    // price row, while a change of unit updates the row that is there.
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<QString>("disparador");
    QTest::newRow("nueva: el precio") << false << "precios BEFORE INSERT";
    QTest::newRow("cambio de unidad: el precio") << true << "precios BEFORE UPDATE";
  }
  void guardadoFallidoNoDejaNada() {
    QFETCH(bool, modifica);
    QFETCH(QString, disparador);
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    // Only the price rows of the equivalence being saved fail; the first CAJA save passes.
    conn_->ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla de prueba'"));
    // The condition picks out the save under test. A new CAJA is typed at 666 and caught by its
    // price; the change to PAQUETE is caught by its unit. The earlier CAJA at 150 matches neither,
    // and its row is an insert while that trigger watches updates.
    conn_->ExecuteDirect(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR %1 AS BEGIN "
                                        "IF (NEW.precio = 666 OR NEW.unidad = %2) THEN EXCEPTION E_PRUEBA; END")
                             .arg(disparador)
                             .arg(unidad("PAQUETE")));
    QVERIFY(dm::ConectaBaseDatos());   // a new attachment sees the trigger
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    // Taken before the window saves anything, so it holds the base price alone. The new-unit case
    // compares with it at the end.
    const QString precios = valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art));
    QStringList caja;
    if (modifica) {
      llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
      clic(w_->btnGuardar);
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
      caja = fila(art, "CAJA");
      QCOMPARE(caja.mid(0, 6), (QStringList{"ZZ-C12", "12.0000", "0", "0.0000", "0.0000", "150.0000"}));
      enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
      clic(w_->btnModificar);
      escoge(w_->cmbUnidadEq, QStringLiteral("PAQUETE"));
      // The quantity is changed together with the unit, so a half-kept save would show in the row
      // of CAJA too.
      escribe(w_->txtCantidadEq, QStringLiteral("24"));
    } else {
      llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("666"));
    }
    // Taken just before the save that fails. When modifying it already includes CAJA at 150, which
    // must still be there afterwards.
    const QString antes =
        valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art));
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::records().size(), 1);
    // The database's own text reaches the user in the message, which shows the save failed because
    // of the trigger and not because a check of the window refused it.
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla de prueba")), qPrintable(DialogTester::last().text));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art)), antes);
    // Holds in both cases: the new unit was CAJA, and the change to PAQUETE must not have left a
    // row.
    QVERIFY(fila(art, "PAQUETE").isEmpty());
    if (modifica) {
      QCOMPARE(fila(art, "CAJA"), caja);
    } else {
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM equivalencias WHERE articulo = %1").arg(art)), QStringLiteral("0"));
      QCOMPARE(antes, precios);
    }
  }

  // Goes through the whole round: numbers stored, shown formatted in the fields, changed with
  // thousands separators and stored again.
  void modificaConTextoDeMiles() {
    // What the fields show is stored as the number it is, not as the text.
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
    clic(w_->btnGuardar);
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnModificar);
    QCOMPARE(w_->Estado(), Equivalencias::tmUpdate);
    // The fields show two decimals although "12" and "150" were typed, so the form has to read its
    // own formatted text back when it saves.
    QCOMPARE(w_->txtCantidadEq->text(), QStringLiteral("12.00"));
    QCOMPARE(w_->txtPrecioEq->text(), QStringLiteral("150.00"));
    // "1,200" must be stored as 1200.0000; reading only up to the comma would give 1.
    escribe(w_->txtCantidadEq, QStringLiteral("1,200"));
    escribe(w_->txtPrecioEq, QStringLiteral("1,234.56"));
    // The check for repeated codes has to leave out the unit being modified; otherwise a save that
    // keeps ZZ-C12 would be refused because of itself.
    clic(w_->btnGuardar);   // its own code is kept
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    const QStringList f = fila(art, "CAJA");
    QCOMPARE(f.mid(0, 6), (QStringList{"ZZ-C12", "1200.0000", "0", "0.0000", "0.0000", "1234.5600"}));
  }

  // A unit saved again names the base unit the article has now, also when its row still
  // named the one the article had when the unit was made.
  void modificaNombraLaUnidadBaseActual() {
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    // The row is written directly to give it METRO as base unit, which the window would not store
    // for an article whose base unit is PIEZA.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                        "cantidad_base, codigo, use_porc) VALUES (%1, %2, 1, %3, 12, 'ZZ-C12', '0')")
                             .arg(art)
                             .arg(unidad("CAJA"))
                             .arg(unidad("METRO")));
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, %2, 150)")
                             .arg(art)
                             .arg(unidad("CAJA")));
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnModificar);
    // Only the price is touched, yet the save must also bring the base unit up to date.
    escribe(w_->txtPrecioEq, QStringLiteral("160"));
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    const QStringList f = fila(art, "CAJA");
    // mid(5, 2) takes price and base unit: 160.0000 and the key of PIEZA, where the row had METRO.
    QCOMPARE(f.mid(5, 2), (QStringList{"160.0000", QString::number(unidad("PIEZA"))}));
  }

  // Another register deleted the equivalence while this window modified it: the save says so
  // and writes nothing, neither the unit back nor a price row of a unit the article no longer
  // has.
  void modificaEliminadaEnOtraCaja_data() {
    // Keeping the unit and changing it are tried apart, because a save that finds no row to update
    // could otherwise leave a price row under either unit.
    QTest::addColumn<QString>("unidadNueva");
    QTest::newRow("misma unidad") << "CAJA";
    QTest::newRow("cambio de unidad") << "PAQUETE";
  }
  void modificaEliminadaEnOtraCaja() {
    QFETCH(QString, unidadNueva);
    int art = 0;
    // The form is already open with the values of CAJA when the rows are removed in the next two
    // statements.
    cajaEnModificacion(art);
    conn_->ExecuteDirect(QStringLiteral("DELETE FROM equivalencias WHERE articulo = %1").arg(art));
    conn_->ExecuteDirect(QStringLiteral("DELETE FROM precios WHERE articulo = %1 AND unidad = %2").arg(art).arg(unidad("CAJA")));
    // Only the base price is left at this point; the refused save must not add to it.
    const QString antes =
        valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art));
    // For "misma unidad" this picks the entry already chosen, so the only change in the form is
    // the price.
    escoge(w_->cmbUnidadEq, unidadNueva);
    escribe(w_->txtPrecioEq, QStringLiteral("160"));
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La equivalencia ya no existe."));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM equivalencias WHERE articulo = %1").arg(art)), QStringLiteral("0"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art)),
             antes);
  }

  // Another register saved this unit while this window modified it: the fields left as the
  // window showed them keep what that register stored; the ones changed here are written.
  void modificaGuardadaEnOtraCaja_data() {
    QTest::addColumn<QString>("otra");        // the other register's save, %1 the article, %2 the unit
    QTest::addColumn<QString>("campo");       // the field changed here: cantidad, precio or codigo
    QTest::addColumn<QStringList>("esperado");  // codigo, cantidad_base, use_porc, porcentaje, costo, precio
    // The save compares each field with what the form first showed. The price is still 150.00 on
    // screen and was not touched, so the 170 stored by the other register stays, while the
    // quantity typed here goes from 12 to 24.
    QTest::newRow("precio allá, cantidad aquí")
        << "UPDATE precios SET precio = 170 WHERE articulo = %1 AND unidad = %2" << "cantidad"
        << QStringList{"ZZ-C12", "24.0000", "0", "0.0000", "0.0000", "170.0000"};
    // The form still shows ZZ-C12, but since the code was not edited the stored ZZ-OTRA is kept,
    // and the price typed here becomes 160.
    QTest::newRow("código allá, precio aquí")
        << "UPDATE equivalencias SET codigo = 'ZZ-OTRA' WHERE articulo = %1 AND unidad_equi = %2" << "precio"
        << QStringList{"ZZ-OTRA", "12.0000", "0", "0.0000", "0.0000", "160.0000"};
    // The quantity shown is 12.00 and the stored one 10: not edited here, so 10 stays, and only
    // the code changes.
    QTest::newRow("cantidad allá, código aquí")
        << "UPDATE equivalencias SET cantidad_base = 10 WHERE articulo = %1 AND unidad_equi = %2" << "codigo"
        << QStringList{"ZZ-AQUI", "10.0000", "0", "0.0000", "0.0000", "150.0000"};
  }
  void modificaGuardadaEnOtraCaja() {
    QFETCH(QString, otra);
    QFETCH(QString, campo);
    QFETCH(QStringList, esperado);
    int art = 0;
    cajaEnModificacion(art);
    // Runs after the form was filled. The first placeholder takes the article, the second the
    // unit.
    conn_->ExecuteDirect(otra.arg(art).arg(unidad("CAJA")));
    if (campo == QLatin1String("cantidad"))
      escribe(w_->txtCantidadEq, QStringLiteral("24"));
    else if (campo == QLatin1String("precio"))
      escribe(w_->txtPrecioEq, QStringLiteral("160"));
    else
      escribe(w_->txtCodigoEq, QStringLiteral("ZZ-AQUI"));
    // No message is expected: changes to different fields by two registers are merged without
    // asking.
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QCOMPARE(fila(art, "CAJA").mid(0, 6), esperado);
  }

  // The article was deleted (deactivated, or removed) on another register while this window
  // showed it: a unit added or modified here is not stored for it; the window says so.
  void articuloEliminadoEnOtraCaja_data() {
    // Each way of losing the article, estatus 'I' or the row removed, is combined with a new and a
    // modified unit, which makes four cases.
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<QString>("otra");  // %1 the article
    for (bool modifica : {false, true}) {
      const char* que = modifica ? "modificada" : "nueva";
      QTest::addRow("%s, desactivado", que) << modifica << "UPDATE articulos SET estatus = 'I' WHERE clave = %1";
      QTest::addRow("%s, borrado", que) << modifica << "DELETE FROM articulos WHERE clave = %1";
    }
  }
  void articuloEliminadoEnOtraCaja() {
    QFETCH(bool, modifica);
    QFETCH(QString, otra);
    int art = 0;
    // The window has to show the article before it is removed, so both branches get that far and
    // stop; the new unit is filled in only after the other register has acted.
    if (modifica) {
      cajaEnModificacion(art);
    } else {
      art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
      abreVentana();
      eligeArticulo(QStringLiteral("ZZ001"));
    }
    // Count and list in one text: an article without units gives "0|". COALESCE is needed because
    // LIST over no rows is null, and joining null to the count would make the whole text null.
    const QString antes = valor(QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(LIST(codigo || ':' || cantidad_base), '') "
                                               "FROM equivalencias WHERE articulo = %1")
                                    .arg(art));
    const QString precios =
        valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art));
    // The window is not told. It can find out only by looking at the article again when it saves.
    conn_->ExecuteDirect(otra.arg(art));
    if (modifica)
      escribe(w_->txtCantidadEq, QStringLiteral("24"));
    else
      llenaNueva(QStringLiteral("ZZ-P6"), "PAQUETE", QStringLiteral("6"), false, {}, QStringLiteral("70"));
    clic(w_->btnGuardar);
    // One message and no second one from a check or from the database.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El artículo fue eliminado en otra estación mientras se editaba "
                                                       "aquí. No se guardó nada."));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(LIST(codigo || ':' || cantidad_base), '') "
                                  "FROM equivalencias WHERE articulo = %1")
                       .arg(art)),
             antes);
    // Units and prices are compared with their state before the article was removed, so the
    // refused save may neither add nor alter a row in either table.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art)),
             precios);
  }

  // A unit another register deleted already is not deleted here in silence: the window says so
  // and shows the article's units as stored.
  void eliminaEliminadaEnOtraCaja() {
    // The article gets two units so that the reloaded grid can be told from one that was simply
    // emptied.
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
    clic(w_->btnGuardar);
    llenaNueva(QStringLiteral("ZZ-P6"), "PAQUETE", QStringLiteral("6"), false, {}, QStringLiteral("70"));
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    // Only the equivalence row goes, and the grid of this window still lists ZZ-C12, so it can be
    // chosen and "Eliminar" pressed.
    conn_->ExecuteDirect(QStringLiteral("DELETE FROM equivalencias WHERE articulo = %1 AND unidad_equi = %2")
                             .arg(art)
                             .arg(unidad("CAJA")));
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnEliminar);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La equivalencia ya no existe."));
    // The missing unit has left the grid and the other one is still there, in the grid and in the
    // table.
    QCOMPARE(columna(w_->lstArticulosEq, 0), QStringList{"ZZ-P6"});
    QVERIFY(!fila(art, "PAQUETE").isEmpty());
  }

  // Another register is saving the unit (its transaction still open) when this window deletes
  // it: the delete waits for that save and then deletes the unit with its price row, instead of
  // failing with the engine's words.
  void eliminaMientrasOtraCajaLaGuarda() {
    // The unit is made by margin here; its stored quantity is what the other register is changing.
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), true);
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    // Runs the statement as another register, with the article bound to :otro, and keeps its
    // transaction open, so the row is locked when "Eliminar" is pressed.
    testenv::OtraCaja otra(*folder_, QStringLiteral("UPDATE equivalencias SET cantidad_base = 24 WHERE articulo = :otro"), art);
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnEliminar);
    // Ends the other register's part before the tables are read, so that the checks see a settled
    // state.
    otra.Termina();
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QVERIFY(fila(art, "CAJA").isEmpty());
    // The price row goes too, although the other register's save was about the equivalence row
    // alone.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1 AND unidad = %2").arg(art).arg(unidad("CAJA"))), 0);
    QVERIFY(w_->Equivalencias().empty());
  }

  // Another register is saving the same code at the same moment (as an article's code, or as
  // a unit of another article) and holds the catalogue's lock: this save waits for it, finds
  // the code taken as committed and is refused in the window's words, nothing written.
  void mismoCodigoEnOtraCajaALaVez_data() {
    // The local text named unidad hides the method of that name inside this function, which is why
    // its SQL finds the key of CAJA with a subquery.
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<QString>("sql");   // the other register's write of the code
    const QString articulo = QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:otro, 'ZZ-MISMO', 'S')");
    const QString unidad = QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_base, codigo, use_porc) "
                                          "VALUES (:otro, (SELECT clave FROM unidades WHERE nombre = 'CAJA'), 6, 'ZZ-MISMO', '0')");
    QTest::newRow("nueva, código de un artículo") << false << articulo;
    QTest::newRow("nueva, código de otra unidad") << false << unidad;
    QTest::newRow("modificada, código de un artículo") << true << articulo;
    QTest::newRow("modificada, código de otra unidad") << true << unidad;
  }
  void mismoCodigoEnOtraCajaALaVez() {
    QFETCH(bool, modifica);
    QFETCH(QString, sql);
    // The other register writes the code for this second article, so the clash is between two
    // different articles.
    const int otro = creaArticulo(QStringLiteral("ZZ003"), QStringLiteral("ZZ OTRA COSA"), "1", "2");
    int art = 0;
    eligeGalleta(modifica, art);
    if (QTest::currentTestFailed()) return;
    if (modifica) {
      enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-P6"));
      clic(w_->btnModificar);
      escribe(w_->txtCodigoEq, QStringLiteral("ZZ-MISMO"));
      // The price is changed along with the code, so a save that wrote only part of itself would
      // show in the comparison at the end.
      escribe(w_->txtPrecioEq, QStringLiteral("75"));
    } else {
      llenaNueva(QStringLiteral("ZZ-MISMO"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
    }
    // Kept as SQL texts because they are run twice, before the save and after it.
    const QString unidades = QStringLiteral("SELECT LIST(unidad_equi || ':' || codigo || ':' || cantidad_base) "
                                            "FROM equivalencias WHERE articulo = %1").arg(art);
    const QString precios = QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(art);
    const QString antes = valor(unidades) + QLatin1Char('/') + valor(precios);

    // Created after the form is filled and right before "Guardar", so the code was still free
    // while it was being typed and is taken only during the save.
    testenv::OtraCaja otra(*folder_, sql, otro);
    clic(w_->btnGuardar);
    otra.Termina();

    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El código ya existe."));
    // The form stays in its state with what was typed, so the user can choose another code.
    QCOMPARE(w_->Estado(), modifica ? Equivalencias::tmUpdate : Equivalencias::tmInsert);
    QCOMPARE(valor(unidades) + QLatin1Char('/') + valor(precios), antes);
    // Adds the uses of the code in both tables, and the one must be the other register's.
    // rdb$database is the Firebird table with exactly one row, used to select plain expressions.
    QCOMPARE(valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM codigos WHERE codigo = 'ZZ-MISMO') + "
                                  "(SELECT COUNT(*) FROM equivalencias WHERE codigo = 'ZZ-MISMO') FROM rdb$database")),
             QStringLiteral("1"));
  }

  void modificaUnidad() {
    // CAJA becomes PAQUETE: both its row and its price move; a unit the article already has
    // is refused like a new one would be, and nothing moves.
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
    clic(w_->btnGuardar);
    // METRO is the second unit, there to be clashed with: first by its unit and later by its code.
    llenaNueva(QStringLiteral("ZZ-M2"), "METRO", QStringLiteral("2"), false, {}, QStringLiteral("25"));
    clic(w_->btnGuardar);

    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnModificar);
    // A refused save leaves the form in the modifying state, so the refusals that follow are made
    // one after another on the same open form, each changing the field that the next check looks
    // at.
    escoge(w_->cmbUnidadEq, QStringLiteral("METRO"));
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La equivalencia ya existe"));
    QCOMPARE(w_->Estado(), Equivalencias::tmUpdate);
    QCOMPARE(fila(art, "CAJA").mid(0, 6), (QStringList{"ZZ-C12", "12.0000", "0", "0.0000", "0.0000", "150.0000"}));
    QCOMPARE(fila(art, "METRO").mid(0, 6), (QStringList{"ZZ-M2", "2.0000", "0", "0.0000", "0.0000", "25.0000"}));

    escoge(w_->cmbUnidadEq, QStringLiteral("DEFAULT"));
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La unidad de equivalencia debe ser diferente de <DEFAULT>."));
    escoge(w_->cmbUnidadEq, QStringLiteral("PIEZA"));
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La unidad de equivalencia no puede ser igual que la unidad base."));
    // The unit is now acceptable and the code is not: ZZ-M2 belongs to this article's METRO.
    escribe(w_->txtCodigoEq, QStringLiteral("ZZ-M2"));
    escoge(w_->cmbUnidadEq, QStringLiteral("PAQUETE"));
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El código ya existe."));
    // Drops the messages of the refusals so that the check after the last save counts only its
    // own.
    DialogTester::clear();

    // The original code is put back. PAQUETE is still chosen in the combo, so this save changes
    // the unit alone.
    escribe(w_->txtCodigoEq, QStringLiteral("ZZ-C12"));
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QVERIFY(fila(art, "CAJA").isEmpty());
    QCOMPARE(fila(art, "PAQUETE").mid(0, 6), (QStringList{"ZZ-C12", "12.0000", "0", "0.0000", "0.0000", "150.0000"}));
    // Base unit, METRO and PAQUETE. Four would mean that the price of CAJA was copied instead of
    // moved.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1").arg(art)), 3);
    QCOMPARE(columna(w_->lstArticulosEq, 1).count(QStringLiteral("PAQUETE")), 1);
  }

  // The message for a modified unit ends in "0.0", while that for a new one ends in "0."; the two
  // texts are compared separately for that reason.
  void modificaCantidadCero() {
    creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, QStringLiteral("150"));
    clic(w_->btnGuardar);
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnModificar);
    escribe(w_->txtCantidadEq, QStringLiteral("0"));
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La cantidad debe ser mayor que 0.0"));
    DialogTester::clear();
  }

  // The quantity typed after "Usar porcentaje " re-prices the unit: the price shown is that of
  // the new quantity, and so are the price and cost stored (the margin's later re-pricing
  // starts from that cost). A unit with a typed price keeps it.
  void cantidadConPorcentaje_data() {
    // The quantity goes from 12 to 24 in each case. With the margin on, 24 × 10 = 240 and 240 ×
    // 1.05 = 252; with a typed price, 150 stays.
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<bool>("porcentaje");
    QTest::addColumn<QString>("precioMostrado");
    QTest::addColumn<QStringList>("guardado");  // codigo, cantidad_base, use_porc, porcentaje, costo_equi, precio
    QTest::newRow("nueva") << false << true << "252.00"
                           << QStringList{"ZZ-C12", "24.0000", "1", "5.0000", "240.0000", "252.0000"};
    QTest::newRow("modificada") << true << true << "252.00"
                                << QStringList{"ZZ-C12", "24.0000", "1", "5.0000", "240.0000", "252.0000"};
    QTest::newRow("modificada, precio tecleado") << true << false << "150.00"
                                                 << QStringList{"ZZ-C12", "24.0000", "0", "0.0000", "0.0000", "150.0000"};
  }
  void cantidadConPorcentaje() {
    QFETCH(bool, modifica);
    QFETCH(bool, porcentaje);
    QFETCH(QString, precioMostrado);
    QFETCH(QStringList, guardado);
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    // The price is typed only when the margin is off; with the margin on the window computes it.
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), porcentaje, {},
               porcentaje ? QString() : QStringLiteral("150"));
    if (modifica) {
      clic(w_->btnGuardar);
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
      enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
      clic(w_->btnModificar);
      // The box must come back as it was stored, since it decides whether the new quantity changes
      // the price.
      QCOMPARE(w_->chkPorcentaje->isChecked(), porcentaje);
    }
    QCOMPARE(w_->txtPrecioEq->text(), porcentaje ? QStringLiteral("126.00") : QStringLiteral("150.00"));
    // The price is compared right after the last key, with focus still in the quantity, so it has
    // to be recomputed while typing and not on leaving the field.
    escribe(w_->txtCantidadEq, QStringLiteral("24"));
    QCOMPARE(w_->txtPrecioEq->text(), precioMostrado);
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    // The stored cost has to be that of 24 pieces, 240. A cost left at 120 would look right now,
    // but a later change of the default margin would price the unit from the old quantity.
    QCOMPARE(fila(art, "CAJA").mid(0, 6), guardado);
    QCOMPARE(w_->lstArticulosEq->model()->index(0, 5).data().toString(), precioMostrado);
  }

  // A price that does not read as an amount (a decimal comma, more digits than an amount
  // holds) is refused with the field focused, never stored as 0; the unit stays as it was.
  void precioIlegible_data() {
    // The commas in the first two cases do not separate groups of three digits, unlike the
    // "1,150.50" that nueva() accepts. The last case has 16 digits.
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<QString>("precio");
    for (bool modifica : {false, true}) {
      const char* que = modifica ? "modificada" : "nueva";
      QTest::addRow("%s, coma decimal", que) << modifica << "12,50";
      QTest::addRow("%s, comas sueltas", que) << modifica << "1,5,0";
      QTest::addRow("%s, demasiados dígitos", que) << modifica << "9999999999999999";
    }
  }
  void precioIlegible() {
    QFETCH(bool, modifica);
    QFETCH(QString, precio);
    int art = 0;
    // When modifying, the bad price replaces a good one and 150 must survive; for a new unit the
    // row must not appear at all.
    if (modifica) {
      cajaEnModificacion(art);
      escribe(w_->txtPrecioEq, precio);
    } else {
      art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
      abreVentana();
      eligeArticulo(QStringLiteral("ZZ001"));
      llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), false, {}, precio);
    }
    // The field takes the text as typed and does not filter or reformat it, so it is the save that
    // has to refuse it.
    QCOMPARE(w_->txtPrecioEq->text(), precio);
    clic(w_->btnGuardar);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El precio no es válido."));
    QCOMPARE(w_->Estado(), modifica ? Equivalencias::tmUpdate : Equivalencias::tmInsert);
    // The cast gives both sides the same type, QWidget*, which QCOMPARE requires.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_->txtPrecioEq));
    if (modifica)
      QCOMPARE(fila(art, "CAJA").mid(0, 6), (QStringList{"ZZ-C12", "12.0000", "0", "0.0000", "0.0000", "150.0000"}));
    else
      QVERIFY(fila(art, "CAJA").isEmpty());
    DialogTester::clear();
  }

  // --- The default margin ------------------------------------------------------------------

  void porcentajePorDefecto_data() {
    // The answer to the question is the only difference between the two runs; the units are
    // prepared in the same way.
    QTest::addColumn<int>("respuesta");
    QTest::newRow("yes re-prices") << ui::IDYES;
    QTest::newRow("no keeps everything") << ui::IDNO;
  }
  void porcentajePorDefecto() {
    QFETCH(int, respuesta);
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), true);                // 5 %: 126
    clic(w_->btnGuardar);
    // The margin of 7 is this unit's own: 6 × 10 = 60 at 7 % gives 64.20. It serves to show that a
    // change of the default does not reach it.
    llenaNueva(QStringLiteral("ZZ-P6"), "PAQUETE", QStringLiteral("6"), true, QStringLiteral("7"));   // own 7 %
    clic(w_->btnGuardar);
    // Starts with a typed price of 40, to be switched to the margin further on.
    llenaNueva(QStringLiteral("ZZ-M1"), "METRO", QStringLiteral("3"), false, {}, QStringLiteral("40"));
    clic(w_->btnGuardar);
    // A unit with a typed price switched to the margin later follows it from then on.
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-M1"));
    clic(w_->btnModificar);
    // Ticking the box replaces the typed 40 by 3 × 10 × 1.05 = 31.50, and the save stores the cost
    // of 30 that later re-pricing needs.
    clic(w_->chkPorcentaje);
    QCOMPARE(w_->txtPrecioEq->text(), QStringLiteral("31.50"));
    clic(w_->btnGuardar);
    QCOMPARE(fila(art, "METRO").mid(0, 6), (QStringList{"ZZ-M1", "3.0000", "1", "5.0000", "30.0000", "31.5000"}));
    QCOMPARE(fila(art, "PAQUETE")[5], QStringLiteral("64.2000"));
    QVERIFY(DialogTester::records().isEmpty());

    // Runs while the number prompt is open. The prompt has to start from the present default,
    // 5.00, before the new one is typed. A check that fails in here returns from the handler only.
    DialogTester::queueModal([](QDialog& d) {
      auto* campo = d.findChild<QLineEdit*>(QStringLiteral("txtCantidad"));
      QVERIFY(campo);
      QCOMPARE(campo->text(), QStringLiteral("5.00"));
      escribe(campo, QStringLiteral("8"));
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")), Qt::LeftButton);
    });
    DialogTester::queueAnswer(respuesta);
    w_->mnuConfigurarPorcentaje->trigger();
    // The last record is the question, which comes after the number prompt.
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se ajustarán los precios de las equivalencias con el nuevo porcentaje"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Aviso"));

    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    if (respuesta == ui::IDYES) {
      // mid(2, 4) takes use_porc, margin, cost and price. CAJA and METRO had the old default of 5
      // and move to 8: 120 × 1.08 = 129.60 and 30 × 1.08 = 32.40. PAQUETE, at 7, keeps its margin
      // and price.
      QCOMPARE(fila(art, "CAJA").mid(2, 4), (QStringList{"1", "8.0000", "120.0000", "129.6000"}));
      QCOMPARE(fila(art, "METRO").mid(2, 4), (QStringList{"1", "8.0000", "30.0000", "32.4000"}));
      QCOMPARE(fila(art, "PAQUETE").mid(2, 4), (QStringList{"1", "7.0000", "60.0000", "64.2000"}));
      QCOMPARE(w_->PorcentajeEq(), Currency(8));
      QCOMPARE(w_->txtPorcentaje->text(), QStringLiteral("8.00"));
      // Read with 0 as default, so a value that was not written cannot pass.
      QCOMPARE(ini.ReadFloat(QStringLiteral("Config"), QStringLiteral("PorcentajeEq"), 0), 8.0);
      // The row is looked up by its code, so the check does not depend on the order in which the
      // grid lists the three units.
      QCOMPARE(w_->lstArticulosEq->model()->index(int(columna(w_->lstArticulosEq, 0).indexOf(QStringLiteral("ZZ-C12"))), 5)
                   .data().toString(),
               QStringLiteral("129.60"));
      // A new unit by margin now starts from 8 %.
      llenaNueva(QStringLiteral("ZZ-L1"), "LITRO", QStringLiteral("1"), true);
      // One piece at cost 10 with 8 % is 10.80. The form is then cancelled, so nothing of this
      // unit is stored.
      QCOMPARE(w_->txtPrecioEq->text(), QStringLiteral("10.80"));
      w_->btnCancelarClick();
    } else {
      QCOMPARE(fila(art, "CAJA").mid(2, 4), (QStringList{"1", "5.0000", "120.0000", "126.0000"}));
      QCOMPARE(w_->PorcentajeEq(), Currency(5));
      // The default of 5 lets this pass whether the setting holds 5 or was not written at all;
      // both mean that the margin is unchanged.
      QCOMPARE(ini.ReadFloat(QStringLiteral("Config"), QStringLiteral("PorcentajeEq"), 5), 5.0);
    }
  }

  // The menu action is used with no article chosen, so there are no units to re-price and just the
  // prompt is looked at.
  void porcentajeCancelado() {
    creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    DialogTester::queueModalResult(ui::mrCancel);
    w_->mnuConfigurarPorcentaje->trigger();
    QCOMPARE(DialogTester::records().size(), 1);   // the prompt only, no question
    QCOMPARE(w_->PorcentajeEq(), Currency(5));
  }

  // Another register changed the units while this window listed them, either before the new
  // default margin is applied or during it (its save still open, holding the unit): the
  // re-pricing works from the units as stored, re-read under lock, says so, and the grid
  // shows them as stored.
  void porcentajeConUnidadesCambiadasEnOtraCaja_data() {
    QTest::addColumn<QStringList>("otra");   // the other register's statements, :otro the article
    QTest::addColumn<bool>("enCurso");       // its save still open while this one re-prices
    QTest::addColumn<QStringList>("caja");   // CAJA: cantidad_base, use_porc, porcentaje, costo, precio
    QTest::addColumn<QStringList>("metro");  // METRO likewise; empty when the article has none
    // Finds the key of CAJA inside the SQL itself, so the statements need only :otro bound and can
    // be run by either this connection or OtraCaja.
    const QString caja = QStringLiteral("(SELECT clave FROM unidades WHERE nombre = 'CAJA')");
    const QString deCaja = QStringLiteral(" WHERE articulo = :otro AND unidad_equi = ") + caja;
    // What CAJA looks like when the change elsewhere has no bearing on its price: 120 × 1.08 =
    // 129.60.
    const QStringList repreciada{"12.0000", "1", "8.0000", "120.0000", "129.6000"};
    QTest::newRow("sin cambios") << QStringList{} << false << repreciada << QStringList{};
    // The 140 stored elsewhere is overwritten, because a unit that follows the margin is priced
    // from its cost and not from its former price.
    QTest::newRow("precio allá") << QStringList{"UPDATE precios SET precio = 140 WHERE articulo = :otro AND unidad = " + caja}
                                 << false << repreciada << QStringList{};
    // The stored cost counts, not the one listed: 130 × 1.08 = 140.40.
    QTest::newRow("costo allá") << QStringList{"UPDATE equivalencias SET costo_equi = 130" + deCaja} << false
                                << QStringList{"12.0000", "1", "8.0000", "130.0000", "140.4000"} << QStringList{};
    // Re-pricing starts from costo_equi and does not compute it again from the quantity, so with
    // 24 pieces and a cost still at 120 the price is 129.60.
    QTest::newRow("cantidad allá") << QStringList{"UPDATE equivalencias SET cantidad_base = 24" + deCaja} << false
                                   << QStringList{"24.0000", "1", "8.0000", "120.0000", "129.6000"} << QStringList{};
    // Once the unit has a margin of its own it is left alone: the price stays at 126 and is not
    // even adjusted to the 7 %.
    QTest::newRow("margen propio allá") << QStringList{"UPDATE equivalencias SET porcentaje = 7" + deCaja} << false
                                        << QStringList{"12.0000", "1", "7.0000", "120.0000", "126.0000"} << QStringList{};
    // Equivalence and price row are both removed, so neither may be written again. The empty list
    // is what fila() gives for a unit that is not there.
    QTest::newRow("eliminada allá") << QStringList{"DELETE FROM equivalencias" + deCaja,
                                                   "DELETE FROM precios WHERE articulo = :otro AND unidad = " + caja}
                                    << false << QStringList{} << QStringList{};
    // A unit this window has never listed, at the old default of 5, is re-priced with the rest: 30
    // × 1.08 = 32.40.
    QTest::newRow("nueva allá")
        << QStringList{"INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, cantidad_base, codigo, use_porc, "
                       "porcentaje, costo_equi) VALUES (:otro, (SELECT clave FROM unidades WHERE nombre = 'METRO'), 1, 3, "
                       "'ZZ-M3', '1', 5, 30)",
                       "INSERT INTO precios (articulo, unidad, precio) VALUES (:otro, "
                       "(SELECT clave FROM unidades WHERE nombre = 'METRO'), 31.5)"}
        << false << repreciada << QStringList{"3.0000", "1", "8.0000", "30.0000", "32.4000"};
    // The same change of cost as before, but still uncommitted when the re-pricing begins. It has
    // to wait and then work with 130, not with the 120 it could read earlier.
    QTest::newRow("costo en curso") << QStringList{"UPDATE equivalencias SET costo_equi = 130" + deCaja} << true
                                    << QStringList{"12.0000", "1", "8.0000", "130.0000", "140.4000"} << QStringList{};
    // Only the equivalence row is removed here, so the price row at 126 remains and must keep that
    // value.
    QTest::newRow("eliminada en curso") << QStringList{"DELETE FROM equivalencias" + deCaja} << true << QStringList{}
                                        << QStringList{};
    // With use_porc at 0 the unit no longer follows the margin, so the 5 and the 126 it has stay
    // as they are.
    QTest::newRow("precio tecleado en curso") << QStringList{"UPDATE equivalencias SET use_porc = '0'" + deCaja} << true
                                              << QStringList{"12.0000", "0", "5.0000", "120.0000", "126.0000"}
                                              << QStringList{};
  }
  void porcentajeConUnidadesCambiadasEnOtraCaja() {
    QFETCH(QStringList, otra);
    QFETCH(bool, enCurso);
    QFETCH(QStringList, caja);
    QFETCH(QStringList, metro);
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), true);     // 5 %: 126
    clic(w_->btnGuardar);
    llenaNueva(QStringLiteral("ZZ-P6"), "PAQUETE", QStringLiteral("6"), true);    // 5 %: 63
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QCOMPARE(w_->Equivalencias().size(), size_t(2));

    std::unique_ptr<testenv::OtraCaja> enOtra;
    if (enCurso) {
      // OtraCaja is given a single statement, so a case that runs during the re-pricing must have
      // exactly one.
      QCOMPARE(otra.size(), 1);
      enOtra = std::make_unique<testenv::OtraCaja>(*folder_, otra.first(), art);
    } else {
      // The cases that come before the re-pricing run on the test's own connection, one statement
      // after another, each finished before the menu is used.
      for (const QString& sql : otra) db::TSql(*conn_, sql).p(QStringLiteral("otro"), art).Ejecuta();
    }
    aplicaPorcentaje(*w_, QStringLiteral("8"));
    // The other register must be finished before the checks read its rows.
    if (enOtra) enOtra->Termina();

    // The prompt, the question and, when the units are no longer as listed, the notice.
    QStringList textos;
    // The texts are gathered in the order they were shown, which checks the sequence of messages
    // as well as their wording.
    for (const ui::DialogRecord& r : DialogTester::records()) textos << r.text;
    // The empty first entry stands for the number prompt, whose own text is blanked further down
    // and so left out of the comparison.
    QStringList esperados{QString(), QStringLiteral("Se ajustarán los precios de las equivalencias con el nuevo porcentaje")};
    if (!otra.isEmpty())
      esperados << QStringLiteral("Otra estación cambió equivalencias de este artículo después de mostrarse aquí. Los precios "
                                  "se ajustaron al nuevo porcentaje sobre las equivalencias como están guardadas, que ahora se "
                                  "muestran.");
    textos[0].clear();   // the number prompt
    QCOMPARE(textos, esperados);
    DialogTester::clear();

    // mid(1, 5) leaves out the code and takes quantity, use_porc, margin, cost and price.
    QCOMPARE(fila(art, "CAJA").mid(1, 5), caja);
    QCOMPARE(fila(art, "METRO").mid(1, 5), metro);
    // The unit nobody else touched is re-priced in each case: 60 × 1.08 = 64.80.
    QCOMPARE(fila(art, "PAQUETE").mid(1, 5), (QStringList{"6.0000", "1", "8.0000", "60.0000", "64.8000"}));
    // A unit gone is not priced again: its price row is as the other register left it.
    if (caja.isEmpty())
      QCOMPARE(importe(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1 AND unidad = %2").arg(art).arg(unidad("CAJA"))),
               otra.size() > 1 ? QString() : QStringLiteral("126.0000"));
    // The new default is kept in each case, also when units turned out to be changed or gone.
    QCOMPARE(w_->PorcentajeEq(), Currency(8));
    QCOMPARE(ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).ReadFloat(QStringLiteral("Config"), QStringLiteral("PorcentajeEq"), 0),
             8.0);
    // The grid shows the units as stored.
    db::TZQuery q(conn_.get());
    // The inner join leaves out price rows without a unit and units without a price, so the list
    // holds the units that are complete. It is ordered by code to be compared with the sorted
    // grid.
    q.SQL.setText(QStringLiteral("SELECT e.codigo, e.cantidad_base, p.precio FROM equivalencias e JOIN precios p ON "
                                 "(p.articulo = e.articulo AND p.unidad = e.unidad_equi) WHERE e.articulo = :a ORDER BY e.codigo"));
    q.ParamByName(QStringLiteral("a")).setAsInteger(art);
    q.Open();
    QStringList guardadas;
    // The stored amounts go through the format the grid uses, so both lists hold texts such as
    // "ZZ-C12 12.00 129.60".
    for (; !q.Eof(); q.Next())
      guardadas << q.Fields(0).AsString().trimmed() + QLatin1Char(' ') + ui::FormatCurr(QStringLiteral("#,##0.00"), q.Fields(1).AsCurrency()) +
                       QLatin1Char(' ') + ui::FormatCurr(QStringLiteral("#,##0.00"), q.Fields(2).AsCurrency());
    QStringList mostradas;
    for (int i = 0; i < w_->lstArticulosEq->model()->rowCount(); ++i)
      mostradas << columna(w_->lstArticulosEq, 0)[i] + QLatin1Char(' ') + columna(w_->lstArticulosEq, 3)[i] + QLatin1Char(' ') +
                       columna(w_->lstArticulosEq, 5)[i];
    // The grid may list the units in another order, as only its content is being compared.
    mostradas.sort();
    QCOMPARE(mostradas, guardadas);
  }

  // A re-pricing that fails on the database leaves everything as it was: no unit re-priced, and
  // the default margin, in the window and in config.ini, still the old one.
  void porcentajeFallidoNoCambiaNada() {
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), true);     // 5 %: 126
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    conn_->ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla de prueba'"));
    // Fails on any update of a price, so the re-pricing cannot complete. The trigger is created
    // after CAJA was saved, and that save has to be in place first.
    conn_->ExecuteDirect(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR precios BEFORE UPDATE AS BEGIN EXCEPTION E_PRUEBA; END"));
    QVERIFY(dm::ConectaBaseDatos());   // a new attachment sees the trigger

    aplicaPorcentaje(*w_, QStringLiteral("8"));
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla de prueba")), qPrintable(DialogTester::last().text));
    DialogTester::clear();
    // The margin in the row is still 5 as well as the price 126: an 8 here would mean that part of
    // the re-pricing had stayed.
    QCOMPARE(fila(art, "CAJA").mid(1, 5), (QStringList{"12.0000", "1", "5.0000", "120.0000", "126.0000"}));
    // The default may change only once the re-pricing has succeeded, so the value in the window,
    // the field and the file are all checked.
    QCOMPARE(w_->PorcentajeEq(), Currency(5));
    QCOMPARE(w_->txtPorcentaje->text(), QStringLiteral("5.00"));
    QCOMPARE(ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).ReadFloat(QStringLiteral("Config"), QStringLiteral("PorcentajeEq"), 5),
             5.0);
  }

  // --- Deleting ----------------------------------------------------------------------------

  void elimina() {
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    llenaNueva(QStringLiteral("ZZ-C12"), "CAJA", QStringLiteral("12"), true);
    clic(w_->btnGuardar);
    llenaNueva(QStringLiteral("ZZ-P6"), "PAQUETE", QStringLiteral("6"), true);
    clic(w_->btnGuardar);
    // With units listed but no row chosen since the save, there is nothing to delete and the
    // button is off.
    QVERIFY(!w_->btnEliminar->isEnabled());
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
    clic(w_->btnEliminar);
    QVERIFY(DialogTester::records().isEmpty());   // no question
    QCOMPARE(columna(w_->lstArticulosEq, 0), QStringList{"ZZ-P6"});
    QVERIFY(fila(art, "CAJA").isEmpty());
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1 AND unidad = %2").arg(art).arg(unidad("CAJA"))), 0);
    // The delete is limited to the unit: the article's base price and the unit PAQUETE remain.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1 AND unidad = %2").arg(art).arg(unidad("PIEZA"))), 1);
    QVERIFY(!fila(art, "PAQUETE").isEmpty());
  }

  // "Eliminar" removes the unit the row holds, whatever its name: one whose row is gone from
  // the unit catalogue (no name), or one whose name another unit also has, is deleted with its
  // price row, not left in place without a word.
  void eliminaPorLaUnidadDelRenglon_data() {
    QTest::addColumn<QString>("nombre");  // of the unit 900; empty: no row in unidades
    // A null name has a second use in the test: it is also the text expected in the unit column,
    // since a unit missing from the catalogue is listed with an empty name.
    QTest::newRow("unidad sin renglón en el catálogo") << QString();
    QTest::newRow("nombre repetido") << "CAJA";
  }
  void eliminaPorLaUnidadDelRenglon() {
    QFETCH(QString, nombre);
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    // In the repeated case the catalogue ends up with two units called CAJA, the demo shop's own
    // and key 900. Without a name, key 900 has no row in unidades.
    if (!nombre.isEmpty())
      conn_->ExecuteDirect(QStringLiteral("INSERT INTO unidades (clave, nombre, tipo) VALUES (900, '%1', 2)").arg(nombre));
    // Written directly, since the window offers only units of the catalogue and could not store
    // one that is missing from it.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                        "cantidad_base, codigo, use_porc) VALUES (%1, 900, 1, %2, 12, 'ZZ-900', '0')")
                             .arg(art)
                             .arg(unidad("PIEZA")));
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, 900, 150)").arg(art));
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    // The row must be listed even without a name; if it were left out it could not be chosen and
    // deleted.
    QCOMPARE(columna(w_->lstArticulosEq, 1), QStringList{nombre});
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-900"));
    clic(w_->btnEliminar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QVERIFY(w_->Equivalencias().empty());
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM equivalencias WHERE articulo = %1").arg(art)), 0);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1 AND unidad = 900").arg(art)), 0);
    // The base price is the only one left, so the price row of key 900 went and no other did.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1").arg(art)), 1);
  }

  // Two units may share a name: a unit modified stays the unit it is (its price changed here),
  // instead of moving to the first unit of that name.
  void modificaUnidadDeNombreRepetido() {
    const int art = creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    // Same name as the unit that the demo shop already has, under key 900, so that only the key
    // tells them apart.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO unidades (clave, nombre, tipo) VALUES (900, 'CAJA', 2)"));
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                        "cantidad_base, codigo, use_porc) VALUES (%1, 900, 1, %2, 12, 'ZZ-900', '0')")
                             .arg(art)
                             .arg(unidad("PIEZA")));
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, 900, 150)").arg(art));
    abreVentana();
    eligeArticulo(QStringLiteral("ZZ001"));
    enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-900"));
    clic(w_->btnModificar);
    // The text in the combo is the same for both units, so a save that looked the unit up by this
    // name could arrive at the wrong key.
    QCOMPARE(w_->cmbUnidadEq->currentText(), QStringLiteral("CAJA"));
    escribe(w_->txtPrecioEq, QStringLiteral("160"));
    clic(w_->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    // The list has a single entry, and it is still key 900: the unit was neither moved nor
    // doubled.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad_equi || ':' || codigo) FROM equivalencias WHERE articulo = %1").arg(art)),
             QStringLiteral("900:ZZ-900"));
    QCOMPARE(importe(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1 AND unidad = 900").arg(art)),
             QStringLiteral("160.0000"));
    // The base price and that of key 900. A price written under the other CAJA would make three.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1").arg(art)), 2);
  }

  // The promotion lines of a unit (an article promotion: grouping 0) follow it: deleted with it,
  // moved with it to another unit and given its new price, as its price row is. A category
  // promotion whose key happens to equal the article's stays as it is.
  void promocionesSiguenALaUnidad_data() {
    // The expected text names the unit and its price: the change of unit keeps 150 and moves to
    // PAQUETE, the change of price keeps CAJA and takes 160.
    QTest::addColumn<QString>("accion");       // elimina, unidad, precio
    QTest::addColumn<QString>("promocionArt");  // unit:price of the article promotion line; empty: none
    QTest::newRow("eliminada") << "elimina" << QString();
    QTest::newRow("cambiada de unidad") << "unidad" << "PAQUETE:150.0000";
    QTest::newRow("precio cambiado") << "precio" << "CAJA:160.0000";
  }
  void promocionesSiguenALaUnidad() {
    QFETCH(QString, accion);
    QFETCH(QString, promocionArt);
    int art = 0;
    // Leaves the form open on CAJA at 150. The promotions are added afterwards, so the window has
    // to find them when it saves or deletes.
    cajaEnModificacion(art);
    const int caja = unidad("CAJA");
    // Promotion 71 has agrupacion 0, so the articulo in its lines is an article's key. Its dates
    // run up to 2099 to keep it in force when the test is run.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, "
                                        "fechaini, fechafin, horaini, horafin) VALUES "
                                        "(71, 2, 1, 0, 0, '2020-01-01', '2099-12-31', '00:00', '23:59')"));
    // Promotion 72 differs from 71 in its agrupacion of 1, by which articulo in its lines means a
    // category.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, "
                                        "fechaini, fechafin, horaini, horafin) VALUES "
                                        "(72, 2, 1, 0, 1, '2020-01-01', '2099-12-31', '00:00', '23:59')"));
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio) VALUES (71, %1, %2, 150)")
                             .arg(art).arg(caja));
    // Holds the same number as the article's key, and the same unit, at a price of 5. A statement
    // that matched on articulo and unidad without looking at the grouping would change it by
    // mistake.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio) VALUES (72, %1, %2, 5)")
                             .arg(art).arg(caja));
    if (accion == QLatin1String("elimina")) {
      // Cancels the modification left open by the helper, to get back to browsing before the row
      // is chosen and deleted.
      clic(w_->btnCancelar);
      enfocaFila(w_->lstArticulosEq, 0, QStringLiteral("ZZ-C12"));
      clic(w_->btnEliminar);
    } else {
      if (accion == QLatin1String("unidad"))
        escoge(w_->cmbUnidadEq, QStringLiteral("PAQUETE"));
      else
        escribe(w_->txtPrecioEq, QStringLiteral("160"));
      clic(w_->btnGuardar);
    }
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    // With no lines left LIST gives null, read as an empty text, which matches the empty
    // expectation of the deleted case.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(u.nombre || ':' || pd.precio) FROM promocionesdet pd "
                                  "JOIN unidades u ON (u.clave = pd.unidad) WHERE pd.promocion = 71")),
             promocionArt);
    // The same text is expected after each of the three actions: article key, CAJA and 5.0000.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(pd.articulo || ':' || pd.unidad || ':' || pd.precio) FROM promocionesdet pd "
                                  "WHERE pd.promocion = 72")),
             QStringLiteral("%1:%2:5.0000").arg(art).arg(caja));
  }

  // --- States ------------------------------------------------------------------------------

  void estados() {
    creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    // Gives one digit for each control, 1 for enabled, in the order listed: the five buttons
    // first, then code, unit, quantity, price, margin box and margin. The explicit list of
    // QWidget* is needed because the controls are of different classes.
    auto botones = [this] {
      QString r;
      for (QWidget* b : std::initializer_list<QWidget*>{w_->btnNueva, w_->btnGuardar, w_->btnModificar, w_->btnEliminar,
                                                        w_->btnCancelar, w_->txtCodigoEq, w_->cmbUnidadEq,
                                                        w_->txtCantidadEq, w_->txtPrecioEq, w_->chkPorcentaje,
                                                        w_->txtPorcentaje})
        r += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
      return r;
    };
    QCOMPARE(w_->Estado(), Equivalencias::tmNone);
    QCOMPARE(botones(), QStringLiteral("00000000000"));
    eligeArticulo(QStringLiteral("ZZ001"));
    // Browsing: only "Nueva" and "Cancelar". "Modificar" and "Eliminar" stay off because no unit
    // is chosen.
    QCOMPARE(botones(), QStringLiteral("10001000000"));
    clic(w_->btnNueva);
    // New unit: "Guardar", "Cancelar" and the six fields. The margin field is enabled even before
    // its box is ticked.
    QCOMPARE(botones(), QStringLiteral("01001111111"));
    QCOMPARE(w_->txtCantidadEq->text(), QStringLiteral("0.00"));
    // No unit is proposed, so the user has to choose one; saving at this point is refused.
    QCOMPARE(w_->cmbUnidadEq->currentIndex(), -1);
    clic(w_->btnCancelar);
    QCOMPARE(w_->Estado(), Equivalencias::tmConsulta);
    QCOMPARE(botones(), QStringLiteral("10001000000"));
    // Cancel works in two steps: the first left the form and kept the article, this second one
    // lets go of the article and returns to the search tab.
    clic(w_->btnCancelar);
    QCOMPARE(w_->Estado(), Equivalencias::tmNone);
    QCOMPARE(w_->pgeEquivalencias->currentWidget(), w_->tabBusqueda);
    QVERIFY(w_->Equivalencias().empty());
  }

  // --- Search ------------------------------------------------------------------------------

  void busqueda_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<bool>("tokens");
    QTest::addColumn<QString>("categoria");
    QTest::addColumn<bool>("soloConEquivalencias");
    QTest::addColumn<QStringList>("esperados");

    // A null text, which the test reads as "leave this criterion unticked". It differs from an
    // empty text, for which isNull() would be false.
    const QString no;
    QTest::newRow("code prefix") << "ZZ00" << no << false << no << false << QStringList{"ZZ001", "ZZ002", "ZZ003"};
    // The words have to appear together as typed; both biscuits contain them.
    QTest::newRow("exact description") << no << "ZZ GALLETA" << false << no << false << QStringList{"ZZ001", "ZZ003"};
    QTest::newRow("exact keeps the order of words") << no << "AVENA GALLETA" << false << no << false << QStringList{};
    // With tokens the order is free but each word must be found, so only the oat biscuit is left.
    QTest::newRow("tokens in any order") << no << "AVENA ZZ GALLETA" << true << no << false << QStringList{"ZZ001"};
    // A plain quote is typed, while the article was stored with the accent U+00B4, so the search
    // has to bring both to the same form.
    QTest::newRow("quote typed as the catalogue stores it") << no << "D'LUXE" << false << no << false << QStringList{"ZZ002"};
    QTest::newRow("category with a quote") << no << "ZZ" << false << "ZZ D'CASA" << false << QStringList{"ZZ003"};
    // ZZ002 is the one article of the three that is given a unit.
    QTest::newRow("only with units") << "ZZ" << no << false << no << true << QStringList{"ZZ002"};
  }
  void busqueda() {
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    QFETCH(bool, tokens);
    QFETCH(QString, categoria);
    QFETCH(bool, soloConEquivalencias);
    QFETCH(QStringList, esperados);

    // The quote is doubled because it stands inside an SQL literal; the stored name is ZZ D'CASA.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO categorias (nombre, tipo) VALUES ('ZZ D''CASA', 'A')"));
    creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    const int refresco = creaArticulo(QStringLiteral("ZZ002"), QStringLiteral("ZZ REFRESCO D\u00B4LUXE"), "8", "11");
    creaArticulo(QStringLiteral("ZZ003"), QStringLiteral("ZZ GALLETA DE NUEZ"), "10", "12.50", QStringLiteral("ZZ D'CASA"));
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_base, codigo, use_porc) "
                                        "VALUES (%1, %2, 6, 'ZZ-P6', '0')").arg(refresco).arg(unidad("PAQUETE")));
    abreVentana();
    // Each box is set in both directions, ticked or not, so the result does not depend on what the
    // window starts with.
    w_->chkCodigoBusq->setChecked(!codigo.isNull());
    if (!codigo.isNull()) escribe(w_->txtCodigoBusq, codigo);
    w_->chkDescripBusq->setChecked(!descripcion.isNull());
    if (!descripcion.isNull()) escribe(w_->txtDescripBusq, descripcion);
    // Button 1 of the group searches by tokens, button 0 by the exact text.
    w_->rgTipoBusquedaItems->button(tokens ? 1 : 0)->setChecked(true);
    w_->chkCategBusq->setChecked(!categoria.isNull());
    if (!categoria.isNull()) escoge(w_->cmbCategBusq, categoria);
    w_->chkConEquivalencias->setChecked(soloConEquivalencias);
    // The order is fixed because the result list is compared in sequence and not only by its
    // content.
    w_->rdgOrdenItems->button(0)->setChecked(true);
    clic(w_->btnBuscar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QCOMPARE(columna(w_->lstArticulos, 1), esperados);
    QCOMPARE(w_->txtRegistros->text(), QString::number(esperados.size()));
  }

  void busquedaErrorDelLexer() {
    creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    abreVentana();
    w_->chkDescripBusq->setChecked(true);
    // The comma after the last word is what stops the reading: something is expected to follow it
    // and the text ends.
    escribe(w_->txtDescripBusq, QStringLiteral("ZZ GALLETA,"));
    // Only the token search reads the text word by word, so the error belongs to this mode.
    w_->rgTipoBusquedaItems->button(1)->setChecked(true);
    clic(w_->btnBuscar);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se esperaba un número."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    // The search goes on with the words read before the stop.
    QCOMPARE(columna(w_->lstArticulos, 1), QStringList{"ZZ001"});
    DialogTester::clear();
  }

  void almacen() {
    // Another warehouse lists its own stock rows: the change searches at once.
    creaArticulo(QStringLiteral("ZZ001"), QStringLiteral("ZZ GALLETA DE AVENA"), "10", "12.50");
    // The new warehouse has no stock rows, since creaArticulo() makes one for TIENDA only, so the
    // same search has to come out empty there.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO almacenes (nombre) VALUES ('ZZ BODEGA')"));
    abreVentana();
    QCOMPARE(w_->cmbAlmacen->currentText(), QStringLiteral("TIENDA"));
    w_->chkCodigoBusq->setChecked(true);
    escribe(w_->txtCodigoBusq, QStringLiteral("ZZ"));
    clic(w_->btnBuscar);
    QCOMPARE(columna(w_->lstArticulos, 1), QStringList{"ZZ001"});
    const int i = w_->cmbAlmacen->findText(QStringLiteral("ZZ BODEGA"));
    w_->cmbAlmacen->setCurrentIndex(i);
    // setCurrentIndex from code does not emit activated, which a choice made by the user does, so
    // the signal is sent by hand.
    Q_EMIT w_->cmbAlmacen->activated(i);
    // "Buscar" was not pressed again, so the emptied list is the work of the change of warehouse.
    QVERIFY(w_->lstArticulos->model()->rowCount() == 0);
    QCOMPARE(w_->CveAlmacen(), clave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'ZZ BODEGA'")));
  }

  // --- Settings ----------------------------------------------------------------------------

  void configuracion() {
    // The values are written before the window is made, because it reads them when it opens.
    // CodigoBusq is left out on purpose to see that its box starts unticked.
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    ini.WriteBool(QStringLiteral("Equivalencias"), QStringLiteral("DescripBusq"), true);
    ini.WriteInteger(QStringLiteral("Equivalencias"), QStringLiteral("Orden"), 2);
    ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("TipoBusqueda"), 1);
    // The margin is a number in the file and is shown with two decimals, 12.50.
    ini.WriteFloat(QStringLiteral("Config"), QStringLiteral("PorcentajeEq"), 12.5);
    abreVentana();
    QVERIFY(w_->chkDescripBusq->isChecked());
    QVERIFY(!w_->chkCodigoBusq->isChecked());
    QCOMPARE(w_->rdgOrdenItems->checkedId(), 2);
    QCOMPARE(w_->rgTipoBusquedaItems->checkedId(), 1);
    QCOMPARE(w_->txtPorcentaje->text(), QStringLiteral("12.50"));
    // Each setting is changed to something other than what was written, so a close that saves
    // nothing cannot pass.
    w_->chkCodigoBusq->setChecked(true);
    w_->chkDescripBusq->setChecked(false);
    w_->rdgOrdenItems->button(3)->setChecked(true);
    // Closing the window is what writes the settings, so the file is read only after this.
    w_->close();
    // The defaults passed to these reads are the opposite of what is expected, so a key that was
    // not written fails the check.
    QVERIFY(ini.ReadBool(QStringLiteral("Equivalencias"), QStringLiteral("CodigoBusq"), false));
    QVERIFY(!ini.ReadBool(QStringLiteral("Equivalencias"), QStringLiteral("DescripBusq"), true));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Equivalencias"), QStringLiteral("Orden"), 0), 3);
    // The window's position is kept with the other settings; the default of 0 differs from the 10
    // expected, so the key must be in the file.
    QCOMPARE(ini.ReadInteger(QStringLiteral("Equivalencias"), QStringLiteral("Posx"), 0), 10);
  }

  // Tests the price formula alone, without a window: cost × (1 + margin / 100), rounded to four
  // decimals.
  void precioConPorcentaje_data() {
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QString>("porcentaje");
    QTest::addColumn<QString>("precio");
    QTest::newRow("120 at 5") << "120" << "5" << "126.0000";
    QTest::newRow("120 at 8") << "120" << "8" << "129.6000";
    // 0.3333 × 1.0725 = 0.35746425, which becomes 0.3575.
    QTest::newRow("0.3333 at 7.25 rounds once") << "0.3333" << "7.25" << "0.3575";
    // A margin of zero has to give the cost back unchanged.
    QTest::newRow("zero margin") << "99.99" << "0" << "99.9900";
    QTest::newRow("no cost") << "0" << "5" << "0.0000";
    // 1.0003 × 1.5 = 1.50045: the tie goes away from zero.
    QTest::newRow("rounding tie") << "1.0003" << "50" << "1.5005";
  }
  void precioConPorcentaje() {
    QFETCH(QString, costo);
    QFETCH(QString, porcentaje);
    QFETCH(QString, precio);
    // Compared as text with four decimals, so a difference in the last decimal place shows in the
    // failure message.
    QCOMPARE(Equivalencias::PrecioConPorcentaje(*Currency::parse(costo), *Currency::parse(porcentaje)).toSqlText(), precio);
  }
};

// Supplies the program's main for this class. The .moc include after it is needed because a class
// with Q_OBJECT is declared in a .cpp file.
TOLVAR_TEST_MAIN(TestEquivalencias)
#include "tst_Equivalencias.moc"
