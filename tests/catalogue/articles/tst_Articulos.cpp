// The article window driven as an administrator would, on the demo shop: the whole life of an
// article (create with two codes, three price levels and IVA 16 %, reopen, modify, deactivate,
// reactivate, clone), the modal openings of other windows, one transaction per save, stock
// rows, the tax list, code checks, kits, prices as typed, attributes and the search tab.
#include "support/Autorizacion.h"
#include "support/ComandosVentas.h"
#include "support/TestEnv.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/articles/Articulos.h"
#include "catalogue/BusquedaImpuestos.h"
#include "catalogue/articles/ProveedArticulo.h"
#include "core/controls/AutocompleteEdit.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/Mensajes.h"
#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <functional>

#include <QAction>
#include <QScopeGuard>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

using Articulos::TfrmArticulos;
using money::Currency;
using ui::DialogTester;

namespace {

// Turns a literal into an exact amount for comparisons. The result of parse is dereferenced
// unchecked, so the literal must be a valid number. Amounts compare by value, which is why
// c("14.5") matches a column the database writes with four decimals.
Currency c(const char* texto) {
  return *Currency::parse(QString::fromLatin1(texto));
}

// Types as a person would: the field takes the focus, its old content is selected and the keys
// replace it, so key filters and length limits run, which setText would bypass. The focus stays in
// the field afterwards; whatever the window does on leaving it runs when something else takes the
// focus.
void escribe(QLineEdit* e, const QString& texto) {
  e->setFocus();
  e->selectAll();
  // keyClicks with an empty text sends no key at all and would leave the old content in place, so
  // emptying a field takes a Delete over the selection.
  if (texto.isEmpty())
    QTest::keyClick(e, Qt::Key_Delete);
  else
    QTest::keyClicks(e, texto);
}

// The match is on the whole text of the entry. QVERIFY2 inside a helper returns from the helper
// alone: the test is marked as failed, the combo keeps its entry and the caller goes on with its
// next line.
void escoge(QComboBox* combo, const QString& texto) {
  const int i = combo->findText(texto);
  QVERIFY2(i >= 0, qPrintable(texto));
  combo->setCurrentIndex(i);
}

// The tax picker: chooses the row with that name.
void eligeImpuesto(const QString& nombre) {
  // Must be called before the click that opens the picker, because that click does not return
  // until the dialog closes. The queued function runs inside the dialog, after this helper has
  // returned, so the name is captured by value. The cast relies on the next modal window being the
  // tax picker: queue the dialogs in the order the window opens them.
  DialogTester::queueModal([nombre](QDialog& d) {
    auto& dlg = static_cast<BusquedaImpuestos::TfrmBusquedaImpuestos&>(d);
    // With no row of that name the selection is left as the picker had it and Aceptar is pressed
    // all the same. The names used by the tests must therefore exist in the demo's tax table.
    for (int i = 0; i < dlg.Lista().Count(); ++i)
      if (dlg.Lista().Items(i)->Nombre() == nombre)
        dlg.lstImpuestos->setCurrentIndex(dlg.lstImpuestos->model()->index(i, 2));
    dlg.btnAceptar->click();
  });
}

// Queued ahead of the click on btnAddProv, like the tax picker. The cost is set as text, in the
// form a person would write it ("9.50"), and both values are captured by value because the
// function runs later.
void eligeProveedor(const QString& nombre, const QString& costo) {
  DialogTester::queueModal([nombre, costo](QDialog& d) {
    auto& dlg = static_cast<ProveedArticulo::TfrmProveedArticulo&>(d);
    dlg.cmbProveedor->setCurrentText(nombre);
    dlg.txtCosto->setText(costo);
    dlg.btnAceptar->click();
  });
}

// The article picker: finds the code and chooses it.
void eligeArticulo(const QString& codigo) {
  DialogTester::queueModal([codigo](QDialog& d) {
    auto& dlg = static_cast<ArticuloBusq::TfrmArticuloBusq&>(d);
    // The other criteria are switched off first so that the code alone decides the result; one
    // left checked could narrow the list and leave row 0 empty or holding another article.
    for (QCheckBox* chk : {dlg.chkCateg, dlg.chkDescrip, dlg.chkProv, dlg.chkDepto})
      chk->setChecked(false);
    dlg.chkCodigo->setChecked(true);
    dlg.txtCodigoBusq->setText(codigo);
    // The search has to run before the index is taken: on an empty model index(0, 2) is invalid
    // and nothing would be selected for btnSeleccionarClick.
    dlg.btnBuscarClick();
    dlg.lstArticulos->setCurrentIndex(dlg.lstArticulos->model()->index(0, 2));
    dlg.btnSeleccionarClick();
  });
}

// The window a person works in is the active one: it gets the focus events.
void activa(QWidget& w) {
  // Leaving and entering a field only produce focus events in the active window, and several
  // checks of the article window hang on them. The result of the wait is dropped on purpose of
  // continuing: a platform that does not activate the window is not a failure by itself.
  w.activateWindow();
  [[maybe_unused]] const bool ok = QTest::qWaitForWindowActive(&w);
}

// Gathers the texts of the messages recorded since the last DialogTester::clear(), in the order
// they were shown. Errors and notices count; a question counts only if its caption is "Error".
// Tests compare the whole list, so an empty list proves that nothing was complained about and one
// extra message fails the test. Clear the records first when an earlier step was expected to
// complain.
QStringList errores() {
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.caption == QLatin1String("Error") || d.dlgType == ui::mtError || d.dlgType == ui::mtInformation)
      r << d.text;
  return r;
}

// Reads the codes from the window's result list, in the order of the search, so comparing it with
// a QStringList checks both which articles were found and how they were sorted.
QStringList codigosGrid(const TfrmArticulos& frm) {
  QStringList r;
  for (const auto& a : frm.Articulos().Items())
    r << a->Codigo;
  return r;
}

}  // namespace

// Each test function, and each data row of one, gets its own copy of the demo shop from init and
// loses it in cleanup, so a test may alter any table without restoring it. The pattern is to
// prepare rows through conn_, drive the window by its widgets, and then read the tables again
// through conn_ instead of believing what the window shows.
class TestArticulos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // A connection apart from the one the window uses through dm::dmDatos. It prepares data, checks
  // what was stored and plays the part of another workstation. It is declared after folder_, and
  // cleanup resets it first, because the database it is connected to lies in that folder.
  std::unique_ptr<db::TZConnection> conn_;

  // Every check on the tables goes through this text form, so expected values are written as the
  // database converts them: a stock of 20 reads "20.0000". cuenta and claveDe build on it with
  // toInt, and monto with Currency::parse.
  QString valor(const QString& sql) { return testenv::scalar(*conn_, sql); }
  void ejecuta(const QString& sql) { conn_->ExecuteDirect(sql); }
  int cuenta(const QString& sql) { return valor(sql).toInt(); }
  // A text that cannot be parsed becomes the raw value -1 and not 0, so a missing amount does not
  // pass for an expected c("0").
  Currency monto(const QString& sql) { return Currency::parse(valor(sql)).value_or(Currency::fromRaw(-1)); }
  // Looks among the main codes (tipo 'P'), so an alternate code is not found here. toInt gives 0
  // for a text that is no number, which the tests read as "no article has this code". The code
  // goes into the SQL as it is and must not hold an apostrophe.
  int claveDe(const QString& codigo) {
    return valor(QStringLiteral("SELECT articulo FROM codigos WHERE tipo = 'P' AND codigo = '%1'").arg(codigo)).toInt();
  }

  // Opens the window on its own, without a parent, and waits for it to be active so that focus
  // events arrive. The window fills its lists and reads its settings as it opens: a test that
  // needs it to see new rows or a new config.ini must write them before calling this, and one that
  // needs it not to see them must write them after.
  std::unique_ptr<TfrmArticulos> abre() {
    auto frm = std::make_unique<TfrmArticulos>(nullptr);
    frm->show();
    frm->activateWindow();
    [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(frm.get());
    return frm;
  }

  // An empty argument unchecks its criterion, so busca(frm, QString(), "A") searches by
  // description alone. The other filters and the order stay as the test left them. When something
  // is found the first row becomes the current one, ready for Seleccionar, Clonar or Eliminar;
  // with no result nothing is selected.
  void busca(TfrmArticulos& frm, const QString& codigo, const QString& descripcion = QString()) {
    frm.chkCodigoBusq->setChecked(!codigo.isEmpty());
    frm.txtCodigoBusq->setText(codigo);
    frm.chkDescripBusq->setChecked(!descripcion.isEmpty());
    frm.txtDescripBusq->setText(descripcion);
    frm.btnBuscar->click();
    if (frm.Articulos().Count() > 0)
      frm.lstArticulos->setCurrentIndex(frm.lstArticulos->model()->index(0, 2));
  }

  // Finds the code and shows its article ("Seleccionar").
  void abreArticulo(TfrmArticulos& frm, const QString& codigo) {
    // Opens the first row of the result. The search by code also matches prefixes, as the case
    // "prefijo de codigo" of busqueda shows, so the code given should not be the beginning of
    // another article's code.
    busca(frm, codigo);
    frm.btnSeleccionar->click();
  }

  // A new article with the least the window asks for: code, descriptions and a price.
  void llenaNuevo(TfrmArticulos& frm, const QString& codigo, const QString& larga, const QString& publico = "10") {
    // The window must already be in insert mode. The short description is cut to 50 characters
    // here while the long one goes in whole. On return the page "Precios" is in front with the
    // focus in the public price, and nothing has been saved, so a test can still add codes, taxes
    // or stock before Guardar.
    escribe(frm.txtCodigo, codigo);
    escribe(frm.txtDescripCorta, larga.left(50));
    escribe(frm.txtDescripLarga, larga);
    frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
    escribe(frm.txtPrecioPublico, publico);
  }

  // A new kit with one line of article 1, on the page "Kits".
  std::unique_ptr<TfrmArticulos> nuevoJuegoConUnaLinea() {
    // The page "Kits" is shown only for the unit KIT, so the unit is chosen before the page, and
    // the article picker is queued before the button that opens it. The window is returned in
    // insert mode with no code, description or price: a caller that wants to save must fill them
    // with llenaNuevo.
    const QString codA = valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'");
    auto frm = abre();
    frm->btnInsertar->click();
    escoge(frm->cmbUnidades, QStringLiteral("KIT"));
    frm->pgeOpciones->setCurrentWidget(frm->tabKits);
    eligeArticulo(codA);
    frm->btnkAgregar->click();
    return frm;
  }

  // Types `texto` over the quantity of the first kit line and confirms it with Enter.
  void cantidadEnLinea(TfrmArticulos& frm, const QString& texto) {
    // Selecting the whole content first makes the typed text replace the quantity instead of being
    // joined to it. The helper does not check the result, so it serves both for quantities that
    // are taken and for those that must be turned down.
    frm.EditaCantidadJuego(0);
    frm.EditLink()->Edit()->selectAll();
    QTest::keyClicks(frm.EditLink()->Edit(), texto);
    QTest::keyClick(frm.EditLink()->Edit(), Qt::Key_Return);
    // The editor may go away a little after the key, once events are processed, so this waits for
    // it. Without the wait a caller could read the line or open the next editor while this one is
    // still there.
    QTRY_VERIFY(!frm.EditLink());
  }

private Q_SLOTS:
  // The folder comes first because both connections need its database: conn_ for the test and the
  // one ConectaBaseDatos opens for the window. The user is set by hand since no login takes place.
  // Clearing the dialog records at the end drops anything a previous test or this connection
  // recorded.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    QVERIFY(dm::ConectaBaseDatos());
    rezConsts::iUsuarioActual = 1;  // ADMIN, who holds every privilege
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    DialogTester::clear();
  }
  // An answer or a modal still queued means that the window did not ask what the test expected, so
  // the test fails even when its own checks passed. The window's database module is deleted and
  // set to null before the folder goes, and the test's connection is released before it too.
  void cleanup() {
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
  }

  void vistaPreviaQueNoSeLee() {
    // The search's picture preview reads the picture database as the focus moves down the
    // list; a picture database that cannot be read is told, and the list goes on.
    {
      // The inner block ends this connection before the window's picture module connects to the
      // same file. Dropping the table leaves a database that opens well but fails when a picture
      // is read, which is the case wanted here.
      auto imagenes = folder_->connect(QStringLiteral("base/imgpromos.fdb"));
      imagenes->ExecuteDirect(QStringLiteral("DROP TABLE ImagenesPromociones"));
    }
    dmImagesPromo::dmImages = new dmImagesPromo::TdmImages;
    QVERIFY(dmImagesPromo::dmImages->ConectaInter(QStringLiteral("localhost"), folder_->file(QStringLiteral("base/imgpromos.fdb")),
                                                  QString(), QStringLiteral("SYSDBA"), QString()));
    rezConsts::bImagenesProductos = true;
    // The guard also runs when a check returns early, so the picture setting and the module do not
    // leak into the next test. It is declared before the window, therefore the window is destroyed
    // first and does not outlive the picture module it reads from.
    const auto fin = qScopeGuard([] {
      rezConsts::bImagenesProductos = false;
      delete dmImagesPromo::dmImages;
      dmImagesPromo::dmImages = nullptr;
    });
    auto frm = abre();
    frm->mnuMostrarImagen->setChecked(true);
    busca(*frm, QString(), QStringLiteral("A"));
    QVERIFY(frm->Articulos().Count() > 1);
    // The search has already focused row 0 and may have told of the failure once. Clearing here
    // makes sure that the message checked below comes from moving to row 1, which is why the
    // search must give at least two articles.
    DialogTester::clear();
    frm->lstArticulos->setCurrentIndex(frm->lstArticulos->model()->index(1, 2));
    QVERIFY(!errores().isEmpty());
    QCOMPARE(frm->lstArticulos->currentIndex().row(), 1);
  }

  // --- The life of an article ------------------------------------------------------------

  void cicloCompleto() {
    // One window and one article go through all the stages, each starting from what the one before
    // stored. The number of the article and the SQL ending in `a` are kept after the first save
    // and used to the end, so a failure in an early stage ends the test there: the later ones
    // would have nothing to work on.
    auto frm = abre();
    QVERIFY(frm->SystemStates().isEmpty());
    QCOMPARE(frm->pgeArticulos->currentWidget(), frm->tabBusqueda);
    QCOMPARE(frm->lblPrecio2->text(), QStringLiteral("Mayoreo:"));  // the shop's own level names

    frm->btnInsertar->click();
    QVERIFY(frm->SystemStates().contains(Articulos::tmInsert));
    // While an article is being entered the search tab is hidden, so the user cannot move to
    // another article halfway. After the save the same tab is checked to be back.
    QVERIFY(!frm->pgeArticulos->isTabVisible(frm->pgeArticulos->indexOf(frm->tabBusqueda)));
    QCOMPARE(frm->cmbEstatus->currentText(), QStringLiteral("ACTIVO"));
    QCOMPARE(frm->cmbUnidades->currentText(), QStringLiteral("PIEZA"));
    escribe(frm->txtCodigo, QStringLiteral("7509990000011"));
    escribe(frm->txtDescripCorta, QStringLiteral("JABON PRUEBA"));
    escribe(frm->txtDescripLarga, QStringLiteral("JABON DE PRUEBA 100 G"));
    frm->pgeOpciones->setCurrentWidget(frm->tabCodigos);
    escribe(frm->txtCodigoAlt, QStringLiteral("7509990000028"));
    frm->btnCodigoAltAdd->click();
    QCOMPARE(frm->CodigosAlternos().size(), size_t(1));

    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    escribe(frm->txtUltimoCos, QStringLiteral("10"));
    // Switches the article to margin mode: from here on the public price is worked out from cost,
    // percentage and IVA and is not typed.
    frm->chkPorcentaje->click();
    escribe(frm->txtPorcentaje, QStringLiteral("25"));
    escribe(frm->txtIva, QStringLiteral("16"));
    // Cost 10 plus 25 % is 12.50, and 16 % IVA on that gives 14.50. The value is checked apart
    // from the text because the text is rounded to two decimals.
    QCOMPARE(frm->txtPrecioPublico->Valor(), c("14.5"));
    QCOMPARE(frm->txtPrecioPublico->text(), QStringLiteral("14.50"));
    escribe(frm->txtPrecio2, QStringLiteral("13"));
    escribe(frm->txtPrecio3, QStringLiteral("12.5"));
    escribe(frm->txtPrecio4, QStringLiteral("11.6"));
    // The picker is queued first and consumed by the click on the next line. The tax list is
    // separate from the IVA percentage typed above: the price has already been settled by the
    // field, not by this list.
    eligeImpuesto(QStringLiteral("IVA16"));
    frm->btnAgregarImpuesto->click();
    QCOMPARE(frm->Impuestos().Count(), 1);
    frm->pgeOpciones->setCurrentWidget(frm->tabProveedores);
    eligeProveedor(QStringLiteral("DISTRIBUIDORA DEL BAJIO"), QStringLiteral("9.50"));
    frm->btnAddProv->click();
    QCOMPARE(frm->Proveedores().size(), size_t(1));
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    // The stock fields lie in a group that is enabled by this box, so it has to be checked before
    // the quantities are typed.
    frm->chkCantidad->click();
    escribe(frm->txtExistencia, QStringLiteral("20"));
    escribe(frm->txtMinimo, QStringLiteral("5"));
    escribe(frm->txtMaximo, QStringLiteral("50"));
    frm->btnGuardar->click();
    // No message at all is expected from a good save. The window then goes back to its resting
    // state: no mode, empty fields and the search tab visible again.
    QCOMPARE(errores(), QStringList());
    QVERIFY(frm->SystemStates().isEmpty());
    QVERIFY(frm->txtCodigo->text().isEmpty());
    QVERIFY(frm->pgeArticulos->isTabVisible(frm->pgeArticulos->indexOf(frm->tabBusqueda)));

    // Every row of a new article, in the order the save writes them.
    const int clave = claveDe(QStringLiteral("7509990000011"));
    QVERIFY(clave > 0);
    const QString a = QStringLiteral(" FROM articulos WHERE clave = %1").arg(clave);
    QCOMPARE(valor("SELECT desc_corta" + a), QStringLiteral("JABON PRUEBA"));
    QCOMPARE(valor("SELECT desc_larga" + a), QStringLiteral("JABON DE PRUEBA 100 G"));
    QCOMPARE(monto("SELECT precio1" + a), c("14.5"));
    QCOMPARE(monto("SELECT precio2" + a), c("13"));
    QCOMPARE(monto("SELECT precio3" + a), c("12.5"));
    QCOMPARE(monto("SELECT precio4" + a), c("11.6"));
    QCOMPARE(monto("SELECT ult_costo" + a), c("10"));
    // The article's own average cost and stock stay at 0: the 20 pieces typed are stored per
    // warehouse in almacen_existencia, which is checked further down.
    QCOMPARE(monto("SELECT costoprom" + a), c("0"));
    QCOMPARE(monto("SELECT existencia" + a), c("0"));
    QCOMPARE(monto("SELECT iva" + a), c("16"));
    QCOMPARE(monto("SELECT porcentaje_precio" + a), c("25"));
    QCOMPARE(valor("SELECT precio_x_porcentaje" + a), QStringLiteral("1"));
    QCOMPARE(valor("SELECT desc_auto" + a), QStringLiteral("S"));
    QCOMPARE(valor("SELECT estatus" + a), QStringLiteral("A"));
    // The type follows from the unit chosen: in these tests PIEZA gives 3, KIT gives 1 and
    // SERVICIO gives 2.
    QCOMPARE(valor("SELECT tipo" + a), QStringLiteral("3"));
    QCOMPARE(valor("SELECT unidade" + a), valor("SELECT clave FROM unidades WHERE nombre = 'PIEZA'"));
    QCOMPARE(valor("SELECT marca" + a), valor("SELECT clave FROM marcas WHERE nombre = 'DEFAULT'"));
    QVERIFY(valor("SELECT guid" + a).startsWith(QLatin1Char('{')));
    // The public price is stored twice, in articulos.precio1 and as the row of precios for the
    // article's unit. Both must agree, here and after the modification below.
    QCOMPARE(monto(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1").arg(clave)), c("14.5"));
    // The inner query is ordered by the record's place in the table so that LIST joins the codes
    // as they were written: the main one (P) first and then the alternates (S). Without that order
    // the joined text would not be dependable.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(codigo || tipo, ',') FROM (SELECT codigo, tipo FROM codigos WHERE "
                                  "articulo = %1 ORDER BY RDB$DB_KEY)")
                       .arg(clave)),
             QStringLiteral("7509990000011P,7509990000028S"));
    QCOMPARE(
        monto(
            QStringLiteral("SELECT costo FROM articulo_proveedores WHERE articulo = %1 AND proveedor = 1").arg(clave)),
        c("9.5"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(impuesto) FROM articulosimpuestos WHERE articulo = %1").arg(clave)),
             valor("SELECT clave FROM impuestos WHERE nombre = 'IVA16'"));
    // One row is expected, as warehouse:stock:minimum:maximum:control. 1:20.0000:5.0000:50.0000:S
    // means that warehouse 1 holds the 20 pieces typed, with limits 5 and 50, and controls the
    // stock.
    QCOMPARE(
        valor(QStringLiteral("SELECT LIST(cvealmacen || ':' || existencia || ':' || minimo || ':' || maximo || ':' "
                             "|| cantidad_cnt) FROM almacen_existencia WHERE cvearticulo = %1")
                  .arg(clave)),
        QStringLiteral("1:20.0000:5.0000:50.0000:S"));

    // Reopen it from the search tab.
    busca(*frm, QStringLiteral("7509990000011"));
    QCOMPARE(codigosGrid(*frm), QStringList{QStringLiteral("7509990000011")});
    frm->btnSeleccionar->click();
    QVERIFY(frm->SystemStates().contains(Articulos::tmConsulta));
    QCOMPARE(frm->txtCodigo->text(), QStringLiteral("7509990000011"));
    QCOMPARE(frm->txtPrecioPublico->text(), QStringLiteral("14.50"));
    QCOMPARE(frm->txtPrecio2->Valor(), c("13"));
    // This field does not show the column precio1, which holds the public price 14.50 and appears
    // in txtPrecioPublico. It shows 12.5, the amount that was typed in txtPrecio3 and stored in
    // precio3.
    QCOMPARE(frm->txtPrecio1->Valor(), c("12.5"));
    QVERIFY(frm->chkPorcentaje->isChecked());
    QCOMPARE(frm->txtExistencia->Valor(), c("20"));
    // What is missing to reach the maximum: 50 less the 20 in stock is 30.
    QCOMPARE(frm->txtFaltanteMaximo->text(), QStringLiteral("30.00"));
    QCOMPARE(frm->Impuestos().Items(0)->Nombre(), QStringLiteral("IVA16"));
    QCOMPARE(frm->CodigosAlternos().at(0)->Codigo, QStringLiteral("7509990000028"));
    QCOMPARE(frm->Proveedores().at(0)->Nombre, QStringLiteral("DISTRIBUIDORA DEL BAJIO"));
    QVERIFY(!frm->txtCodigo->isEnabled());

    // Modify: a new cost moves the public price along the margin; the stock stays.
    frm->btnModificar->click();
    QVERIFY(frm->SystemStates().contains(Articulos::tmModify));
    // The stock is locked in modify mode while the limits can still be typed. The check after the
    // save confirms that the 20 pieces are unchanged.
    QVERIFY(!frm->txtExistencia->isEnabled());
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    escribe(frm->txtUltimoCos, QStringLiteral("12"));
    // The stored margin is still in force: 12 plus 25 % is 15, and with 16 % IVA it is 17.40.
    QCOMPARE(frm->txtPrecioPublico->Valor(), c("17.4"));
    QCOMPARE(frm->txtPrecio2->Valor(), c("13"));  // levels are never recalculated
    escribe(frm->txtPrecio2, QStringLiteral("13.5"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(monto("SELECT precio1" + a), c("17.4"));
    QCOMPARE(monto("SELECT precio2" + a), c("13.5"));
    QCOMPARE(monto(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1").arg(clave)), c("17.4"));
    // Codes, suppliers and taxes must come out of a modification with the same number of rows: two
    // codes, one supplier, one tax. A save that added without removing the former rows would
    // double them.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE articulo = %1").arg(clave)), 2);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulo_proveedores WHERE articulo = %1").arg(clave)), 1);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave)), 1);
    QCOMPARE(monto(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cvearticulo = %1").arg(clave)),
             c("20"));

    // Deactivate: the rows stay, the search no longer lists it.
    abreArticulo(*frm, QStringLiteral("7509990000011"));
    // The answer is queued before the click because the question is asked within it. IDOK stands
    // for the user accepting the deletion.
    DialogTester::queueAnswer(ui::IDOK);
    frm->btnEliminar->click();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se eliminará el registro seleccionado"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Eliminar"));
    // "Eliminar" does not delete: it sets the status to 'I' and leaves the article's two codes in
    // place, so the code is still taken. That is what leads to the offer to reactivate in the next
    // stage.
    QCOMPARE(valor("SELECT estatus" + a), QStringLiteral("I"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE articulo = %1").arg(clave)), 2);
    busca(*frm, QStringLiteral("7509990000011"));
    QCOMPARE(frm->Articulos().Count(), 0);

    // Reactivate: a new article with its code offers to bring it back.
    DialogTester::clear();
    // The records were cleared above so that record 0 is the question about reactivating and not
    // the one about deleting.
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000011"), QStringLiteral("OTRO JABON"));
    DialogTester::queueAnswer(ui::IDYES);
    frm->btnGuardar->click();
    QCOMPARE(DialogTester::records().at(0).text,
             QStringLiteral("El codigo especificado ya existe pero el articulo se encuentra \r"
                            "Inactivo. Desea activarlo para que sea visible? "));
    QCOMPARE(valor("SELECT estatus" + a), QStringLiteral("A"));
    // Answering yes brings back the old article with its own data. The new one, of which just the
    // code was needed to find the old, is not stored, and the window leaves insert mode and lists
    // the reactivated article.
    QCOMPARE(cuenta("SELECT COUNT(*) FROM articulos WHERE desc_larga = 'OTRO JABON'"), 0);
    QVERIFY(frm->SystemStates().isEmpty());
    QCOMPARE(frm->pgeArticulos->currentWidget(), frm->tabBusqueda);
    QCOMPARE(codigosGrid(*frm), QStringList{QStringLiteral("7509990000011")});

    // Clone: everything loaded, a new code and description, the alternate code dropped.
    frm->lstArticulos->setCurrentIndex(frm->lstArticulos->model()->index(0, 2));
    // The clone starts from the row selected in the search and leaves the window in insert mode
    // with the source's data, so a save makes a second article and does not touch the first.
    frm->mnuClonarArtculo->trigger();
    QVERIFY(frm->SystemStates().contains(Articulos::tmInsert));
    QCOMPARE(frm->txtDescripLarga->text(), QStringLiteral("JABON DE PRUEBA 100 G"));
    const QString guidOrigen = valor("SELECT guid" + a);
    // A GUID identifies one article, so the clone must have a new one as soon as it is loaded; it
    // is compared again with the stored value after the save.
    QVERIFY(frm->Guid() != guidOrigen);
    escribe(frm->txtCodigo, QStringLiteral("7509990000035"));
    escribe(frm->txtDescripLarga, QStringLiteral("JABON DE PRUEBA 200 G"));
    // The alternate code belongs to the source article and a save would refuse it as already
    // existing, so it is removed from the list before saving. One code is therefore expected for
    // the copy.
    frm->lstCodigos->selectRow(0);
    frm->mnuDeleteCodigoItem->trigger();
    DialogTester::clear();
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int copia = claveDe(QStringLiteral("7509990000035"));
    QVERIFY(copia > 0 && copia != clave);
    const QString b = QStringLiteral(" FROM articulos WHERE clave = %1").arg(copia);
    QCOMPARE(monto("SELECT precio1" + b), c("17.4"));
    QCOMPARE(monto("SELECT precio2" + b), c("13.5"));
    QCOMPARE(valor("SELECT guid" + b) == guidOrigen, false);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE articulo = %1").arg(copia)), 1);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulo_proveedores WHERE articulo = %1").arg(copia)), 1);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(copia)), 1);
    // Supplier, tax and stock were not typed for the copy: they come from the source, including
    // its 20 pieces.
    QCOMPARE(monto(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cvearticulo = %1").arg(copia)),
             c("20"));
  }

  // A clone that keeps its source's long description is refused.
  void clonSinCambiarDescripcion() {
    // The code is changed, so the description is the one thing left to object to. The refused save
    // must write nothing and leave the window in insert mode, so that the user can correct the
    // text and save again.
    auto frm = abre();
    const QString codigo = valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'");
    busca(*frm, codigo);
    frm->mnuClonarArtculo->trigger();
    escribe(frm->txtCodigo, QStringLiteral("CLON1"));
    const int antes = cuenta("SELECT COUNT(*) FROM articulos");
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList{QStringLiteral("La descripción larga ya fue asignada a otro artículo.")});
    QCOMPARE(cuenta("SELECT COUNT(*) FROM articulos"), antes);
    QVERIFY(frm->SystemStates().contains(Articulos::tmInsert));
  }

  // --- Openings from other windows -------------------------------------------------------

  // As a tab of the main window: Escape cancels an edit and the window stays in its tab.
  void comoPestana() {
    // The same window, built as a child of the tab control and not as a window of its own. Here
    // the host is activated, since the form has no activation of its own.
    JNKFormTabControl::TJNKFormTabControl host;
    auto* frm = new TfrmArticulos(host.ClientArea());
    host.AddForm(frm, true);
    host.resize(1200, 700);
    host.show();
    activa(host);
    frm->btnBuscarClick();
    // With no criterion checked the search lists the whole catalogue, leaving out deactivated
    // articles and those of type 4. The expected number is counted by an independent query.
    QCOMPARE(frm->Articulos().Count(), cuenta("SELECT COUNT(*) FROM articulos WHERE estatus = 'A' AND tipo <> 4"));
    frm->btnInsertar->click();
    escribe(frm->txtCodigo, QStringLiteral("123"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_Escape);
    QVERIFY(frm->SystemStates().isEmpty());
    QVERIFY(frm->isVisible());
    QCOMPARE(host.GetActiveForm(), frm);
    // Closing the tab is what makes the form write its settings, so config.ini is read after it.
    // The position key shows that they were written.
    host.RemoveForm(frm, true);
    QVERIFY(ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
                .ValueExists(QStringLiteral("Articulos"), QStringLiteral("Posx")));
  }

  void codigoDesconocidoAbreParaCrearlo() {
    // The function is queued because AbreParaCodigo does not return until the window closes. It
    // runs inside that modal window: it checks how the window received the code, completes the
    // article and saves, which closes the window and lets the call return.
    DialogTester::queueModal([](QDialog& d) {
      auto& frm = static_cast<TfrmArticulos&>(d);
      activa(frm);
      QCOMPARE(frm.txtCodigo->text(), QStringLiteral("1234"));
      QVERIFY(frm.SystemStates().contains(Articulos::tmInsert));
      QCOMPARE(frm.pgeArticulos->currentWidget(), frm.tabDatos);
      QCOMPARE(frm.size(), QSize(1150, 600));
      // A code that no article has is not a mistake, so the warning icon stays hidden. The focus
      // starts on the short description because the code is already filled in.
      QVERIFY(frm.ImageValidaCodigo->isHidden());
      QCOMPARE(frm.focusWidget(), frm.txtDescripCorta);
      escribe(frm.txtDescripCorta, QStringLiteral("CHICLE SUELTO"));
      frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
      escribe(frm.txtPrecioPublico, QStringLiteral("1.5"));
      frm.btnGuardar->click();
    });
    // The answer is true after a save. The second opening below ends with Cancelar and must answer
    // false, leaving the code 5678 without an article.
    const bool guardado = TfrmArticulos::AbreParaCodigo(nullptr, QStringLiteral("1234"));
    QCOMPARE(errores(), QStringList());
    QVERIFY(guardado);
    const int clave = claveDe(QStringLiteral("1234"));
    QVERIFY(clave > 0);
    // The long description took the short one when the short one was left.
    QCOMPARE(valor(QStringLiteral("SELECT desc_larga FROM articulos WHERE clave = %1").arg(clave)),
             QStringLiteral("CHICLE SUELTO"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cvearticulo = %1").arg(clave)), 1);

    // Cancelar closes without a saved article.
    DialogTester::queueModal([](QDialog& d) { static_cast<TfrmArticulos&>(d).btnCancelar->click(); });
    QVERIFY(!TfrmArticulos::AbreParaCodigo(nullptr, QStringLiteral("5678")));
    QCOMPARE(claveDe(QStringLiteral("5678")), 0);
  }

  // An equivalence code handed in is refused even though the code field was never left.
  void codigoDeEquivalenciaEntregado() {
    const QString eq = valor("SELECT FIRST 1 codigo FROM equivalencias");
    QVERIFY(!eq.isEmpty());
    DialogTester::queueModal([](QDialog& d) {
      auto& frm = static_cast<TfrmArticulos&>(d);
      activa(frm);
      // The code field is not touched, so the check made on leaving it does not run. It falls to
      // Guardar to find that the code belongs to an equivalence.
      escribe(frm.txtDescripCorta, QStringLiteral("CAJA DUPLICADA"));
      frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
      escribe(frm.txtPrecioPublico, QStringLiteral("10"));
      frm.btnGuardar->click();
      // A refused save keeps the window open. Cancelar is then needed to end the modal window, or
      // AbreParaCodigo would not return.
      QVERIFY(frm.isVisible());
      frm.btnCancelar->click();
    });
    QVERIFY(!TfrmArticulos::AbreParaCodigo(nullptr, eq));
    QCOMPARE(errores(), QStringList{QStringLiteral("El código ya existe en un artículo o en una equivalencia")});
  }

  // The article keeps its own GUID: the window opened for it reads the one stored.
  void modificaDesdeOtraVentana() {
    const int clave = 1;
    const QString guid = QStringLiteral("{0C3A5E1B-7D21-4F0A-9B64-2E8D5C7A1F30}");
    // A known GUID is stored beforehand, so that the comparison after the save tells a value that
    // was kept from one that was newly made.
    ejecuta(QStringLiteral("UPDATE articulos SET guid = '%1' WHERE clave = 1").arg(guid));
    const QString unidad =
        valor("SELECT u.nombre FROM articulos a JOIN unidades u ON u.clave = a.unidade WHERE a.clave = 1");
    const QString codigo = valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'");
    // Capturing by reference is sound here because the function runs within AbreParaModificar,
    // while the local variables still exist.
    DialogTester::queueModal([&](QDialog& d) {
      auto& frm = static_cast<TfrmArticulos&>(d);
      activa(frm);
      QVERIFY(frm.SystemStates().contains(Articulos::tmModify));
      QCOMPARE(frm.txtCodigo->text(), codigo);
      QCOMPARE(frm.cmbUnidades->currentText(), unidad);
      frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
      escribe(frm.txtPrecio3, QStringLiteral("7.77"));
      frm.btnGuardar->click();
    });
    QVERIFY(TfrmArticulos::AbreParaModificar(nullptr, clave));
    QCOMPARE(monto("SELECT precio3 FROM articulos WHERE clave = 1"), c("7.77"));
    // Just the third price was changed. The unit, the main code and the GUID are read again to
    // show that saving from this opening writes back what was loaded and not blanks or defaults.
    QCOMPARE(valor("SELECT u.nombre FROM articulos a JOIN unidades u ON u.clave = a.unidade WHERE a.clave = 1"),
             unidad);
    QCOMPARE(valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"), codigo);
    QCOMPARE(valor("SELECT guid FROM articulos WHERE clave = 1"), guid);
  }

  // An article without a stock row in this workstation's warehouse (a warehouse opened after
  // it, or one stocked in TIENDA only) opens from the sales grid with its own data, not with
  // empty fields that a save would write over its codes, suppliers and taxes. The save gives
  // it its row here, with no stock, and leaves TIENDA's row as it was.
  void modificaSinFilaEnElAlmacen() {
    ejecuta("INSERT INTO almacenes (clave, nombre) VALUES (2, 'BODEGA')");
    // The warehouse of the workstation is taken from config.ini, so it is written before the
    // window opens. Article 1 has its stock row in warehouse 1 and none in the new warehouse 2.
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("BODEGA"));
    const QString codigo = valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'");
    const QString larga = valor("SELECT desc_larga FROM articulos WHERE clave = 1");
    // Counts the rows of article 1 in one of its related tables. The counts taken before the
    // window opens are compared with those after the save: if the window had loaded empty lists,
    // the save would have emptied these tables.
    const auto filas = [this](const QString& tabla, const QString& columna) {
      return cuenta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1").arg(tabla, columna));
    };
    const int codigos = filas(QStringLiteral("codigos"), QStringLiteral("articulo"));
    const int proveedores = filas(QStringLiteral("articulo_proveedores"), QStringLiteral("articulo"));
    const int impuestos = filas(QStringLiteral("ArticulosImpuestos"), QStringLiteral("articulo"));
    const QString tienda =
        valor("SELECT existencia || '|' || cantidad_cnt FROM almacen_existencia WHERE cvearticulo = 1 AND cvealmacen = 1");
    QCOMPARE(cuenta("SELECT COUNT(*) FROM almacen_existencia WHERE cvearticulo = 1 AND cvealmacen = 2"), 0);
    // Without a row here the stock control is the article's own, as the sales screen reads it.
    const QString controla = valor("SELECT IIF(COALESCE(TRIM(cantidad_cnt), '') IN ('', 'S'), 'S', 'N') FROM "
                                   "articulos WHERE clave = 1");
    DialogTester::queueModal([&](QDialog& d) {
      auto& frm = static_cast<TfrmArticulos&>(d);
      activa(frm);
      QVERIFY(frm.SystemStates().contains(Articulos::tmModify));
      QCOMPARE(frm.txtCodigo->text(), codigo);
      QCOMPARE(frm.txtDescripLarga->text(), larga);
      QCOMPARE(frm.txtExistencia->Valor(), Currency());
      QCOMPARE(frm.chkCantidad->isChecked(), controla == QLatin1String("S"));
      frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
      escribe(frm.txtPrecio3, QStringLiteral("7.77"));
      frm.btnGuardar->click();
      // If the save were refused the modal window would stay open and the test would wait for
      // ever. Cancelling lets it go on, and the checks below then tell the failure.
      if (frm.isVisible())
        frm.btnCancelar->click();
    });
    QVERIFY(TfrmArticulos::AbreParaModificar(nullptr, 1));
    QCOMPARE(errores(), QStringList());
    QCOMPARE(monto("SELECT precio3 FROM articulos WHERE clave = 1"), c("7.77"));
    QCOMPARE(valor("SELECT desc_larga FROM articulos WHERE clave = 1"), larga);
    QCOMPARE(filas(QStringLiteral("codigos"), QStringLiteral("articulo")), codigos);
    QCOMPARE(filas(QStringLiteral("articulo_proveedores"), QStringLiteral("articulo")), proveedores);
    QCOMPARE(filas(QStringLiteral("ArticulosImpuestos"), QStringLiteral("articulo")), impuestos);
    QCOMPARE(valor("SELECT existencia || '|' || cantidad_cnt FROM almacen_existencia WHERE cvearticulo = 1 AND "
                   "cvealmacen = 1"),
             tienda);
    // The new row in warehouse 2 starts with no stock and with the control flag shown on screen,
    // which is the article's own: "0.0000|S" or "0.0000|N".
    QCOMPARE(valor("SELECT existencia || '|' || cantidad_cnt FROM almacen_existencia WHERE cvearticulo = 1 AND "
                   "cvealmacen = 2"),
             QStringLiteral("0.0000|") + controla);
  }

  // An article whose unit and department were made after the window filled its lists (on
  // another workstation) is shown in them and saved with them.
  void listasSinLaDelArticulo() {
    // The window must be open before the rows are inserted: its unit and department lists are then
    // already filled and lack the entries that the article is about to use.
    auto frm = abre();
    const QString codigo = valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'");
    const QString anterior = valor("SELECT unidade FROM articulos WHERE clave = 1");
    ejecuta("INSERT INTO unidades (clave, nombre, fecha_umov, tipo, estatus) VALUES (900, 'BOLSA', "
            "CURRENT_TIMESTAMP, 3, 'A')");
    ejecuta("INSERT INTO departamentos (clave, nombre, fecha_umov) VALUES (900, 'ABARROTES NUEVOS', CURRENT_TIMESTAMP)");
    // The price row is tied to the article's unit. It is moved to unit 900 with the article;
    // otherwise the article would have no price for its unit and the test would be about something
    // else.
    ejecuta(QStringLiteral("UPDATE precios SET unidad = 900 WHERE articulo = 1 AND unidad = %1").arg(anterior));
    ejecuta("UPDATE articulos SET unidade = 900, departamento = 900 WHERE clave = 1");
    abreArticulo(*frm, codigo);
    QCOMPARE(frm->cmbUnidades->currentText(), QStringLiteral("BOLSA"));
    QCOMPARE(frm->cmbDeptos->currentText(), QStringLiteral("ABARROTES NUEVOS"));
    frm->btnModificar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    escribe(frm->txtPrecio3, QStringLiteral("7.77"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    // Unit and department keep the key 900 after the save, next to the price that was typed. A
    // combo without the entry would have shown, and stored, something else.
    QCOMPARE(valor("SELECT unidade || '|' || departamento || '|' || precio3 FROM articulos WHERE clave = 1"),
             QStringLiteral("900|900|7.7700"));
  }

  // The article is shown with the stock row of one warehouse; the search's warehouse is then
  // switched to another and the article modified from the tab "Datos" as shown. The limits
  // and location typed go to the row that was shown, not to the other warehouse's row.
  void modificaTrasCambiarAlmacen() {
    // The two rows get limits that cannot be mistaken for each other: 5 and 50 in TIENDA, 1 and 2
    // in BODEGA. Any mix between the warehouses then shows in the final values.
    ejecuta("INSERT INTO almacenes (clave, nombre) VALUES (2, 'BODEGA')");
    ejecuta("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia, minimo, maximo, "
            "cantidad_cnt) VALUES (2, 1, NULL, 0, 1, 2, 'S')");
    ejecuta("UPDATE almacen_existencia SET minimo = 5, maximo = 50, cantidad_cnt = 'S' WHERE cvearticulo = 1 "
            "AND cvealmacen = 1");
    auto frm = abre();
    abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    QCOMPARE(frm->txtMinimo->Valor(), c("5"));
    // Changing the combo selects where the next search looks; it does not reload the article
    // already shown. The save must therefore remember the warehouse the article was loaded from
    // and not read the combo again.
    frm->pgeArticulos->setCurrentWidget(frm->tabBusqueda);
    escoge(frm->cmbAlmacen, QStringLiteral("BODEGA"));
    frm->pgeArticulos->setCurrentWidget(frm->tabDatos);
    QCOMPARE(frm->txtMinimo->Valor(), c("5"));   // still the row shown
    frm->btnModificar->click();
    QVERIFY(frm->SystemStates().contains(Articulos::tmModify));
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    escribe(frm->txtMinimo, QStringLiteral("7"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    // The minimum typed (7) reaches TIENDA and its maximum of 50 is kept. BODEGA, though it is the
    // warehouse now selected, keeps 1 and 2.
    QCOMPARE(valor("SELECT minimo || '|' || maximo FROM almacen_existencia WHERE cvearticulo = 1 AND cvealmacen = 1"),
             QStringLiteral("7.0000|50.0000"));
    QCOMPARE(valor("SELECT minimo || '|' || maximo FROM almacen_existencia WHERE cvearticulo = 1 AND cvealmacen = 2"),
             QStringLiteral("1.0000|2.0000"));
  }

  // A user without the privilege is asked for a supervisor; refused, the article stays shown.
  void modificarSinPrivilegio() {
    ejecuta("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A02'");
    auto frm = abre();
    abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    // Stands for the supervisor's window being closed without an authorization. It is queued
    // before the click on Modificar, which is what asks for it.
    DialogTester::queueModalResult(ui::mrCancel);
    frm->btnModificar->click();
    QVERIFY(frm->SystemStates().contains(Articulos::tmConsulta));
    QVERIFY(!frm->SystemStates().contains(Articulos::tmModify));
    QVERIFY(!frm->btnGuardar->isEnabled());
  }

  // --- One transaction ---------------------------------------------------------------------

  // The stock rows come last: when they fail, the new article, its codes, price, supplier,
  // taxes and the brand it named are all gone, and the same Guardar works once it can.
  void altaFallidaNoDejaNada() {
    // The trigger turns a stock of 666 into a failure of the database, late in the save and after
    // the other rows have been written. Any other quantity passes, so the same window can save
    // later by changing just that number.
    ejecuta("CREATE EXCEPTION E_PRUEBA 'falla de prueba'");
    ejecuta(
        "CREATE TRIGGER T_PRUEBA FOR almacen_existencia BEFORE INSERT AS BEGIN "
        "IF (NEW.existencia = 666) THEN EXCEPTION E_PRUEBA; END");
    // The window's connection is opened again after the trigger has been made, so that it works
    // with the new definition.
    QVERIFY(dm::ConectaBaseDatos());
    auto frm = abre();
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000042"), QStringLiteral("ARTICULO QUE FALLA"));
    frm->pgeOpciones->setCurrentWidget(frm->tabCodigos);
    escribe(frm->txtCodigoAlt, QStringLiteral("7509990000059"));
    frm->btnCodigoAltAdd->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabAtributos);
    // A brand that does not exist yet is created by the save itself. It has to be undone together
    // with the article, or the failed attempt would leave a brand that nobody uses.
    escribe(frm->txtMarca, QStringLiteral("MARCA FALLIDA"));
    eligeImpuesto(QStringLiteral("IVA16"));
    frm->btnAgregarImpuesto->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    frm->chkCantidad->click();
    escribe(frm->txtExistencia, QStringLiteral("666"));
    frm->btnGuardar->click();
    // The failure is told once, with the text of the database exception inside the message.
    QCOMPARE(errores().size(), 1);
    QVERIFY(errores().at(0).contains(QStringLiteral("falla de prueba")));
    QCOMPARE(cuenta("SELECT COUNT(*) FROM articulos WHERE desc_larga = 'ARTICULO QUE FALLA'"), 0);
    QCOMPARE(cuenta("SELECT COUNT(*) FROM codigos WHERE codigo IN ('7509990000042', '7509990000059')"), 0);
    QCOMPARE(cuenta("SELECT COUNT(*) FROM marcas WHERE nombre = 'MARCA FALLIDA'"), 0);
    // Looks for prices whose article does not exist. The failed article never got a key the test
    // could know, so its rows are searched for by what they lack.
    QCOMPARE(
        cuenta("SELECT COUNT(*) FROM precios p LEFT JOIN articulos a ON a.clave = p.articulo WHERE a.clave IS NULL"),
        0);
    // The typed data stays on screen in insert mode, so the user can try again without entering it
    // anew.
    QVERIFY(frm->SystemStates().contains(Articulos::tmInsert));
    QCOMPARE(frm->txtCodigo->text(), QStringLiteral("7509990000042"));

    DialogTester::clear();
    // 3 does not set off the trigger. Nothing else is typed again: the second save must write the
    // two codes and the brand from what the window still holds, and write them once.
    escribe(frm->txtExistencia, QStringLiteral("3"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000042"));
    QVERIFY(clave > 0);
    QCOMPARE(cuenta("SELECT COUNT(*) FROM articulos WHERE desc_larga = 'ARTICULO QUE FALLA'"), 1);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE articulo = %1").arg(clave)), 2);
    QCOMPARE(cuenta("SELECT COUNT(*) FROM marcas WHERE nombre = 'MARCA FALLIDA'"), 1);
  }

  // A modification deletes and rewrites the codes: a later failure must give them back.
  void modificacionFallidaNoPierdeCodigos() {
    ejecuta("CREATE EXCEPTION E_PRUEBA 'falla de prueba'");
    // The failure is placed in the tax rows: tax 3 is refused when inserted. A modification that
    // adds it gets through the earlier writes and fails there.
    ejecuta(
        "CREATE TRIGGER T_PRUEBA FOR articulosimpuestos BEFORE INSERT AS BEGIN "
        "IF (NEW.impuesto = 3) THEN EXCEPTION E_PRUEBA; END");
    QVERIFY(dm::ConectaBaseDatos());
    // A second code makes the loss visible: the comparison is made over the joined list of main
    // and alternate codes, taken before the window opens.
    ejecuta("INSERT INTO codigos (articulo, codigo, tipo) VALUES (1, 'ALTERNO1', 'S')");
    const QString antes = valor("SELECT LIST(codigo || tipo) FROM codigos WHERE articulo = 1");
    const Currency precio = monto("SELECT precio1 FROM articulos WHERE clave = 1");
    auto frm = abre();
    abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    frm->btnModificar->click();
    QVERIFY(frm->SystemStates().contains(Articulos::tmModify));
    escribe(frm->txtPrecioPublico, QStringLiteral("99"));
    eligeImpuesto(QStringLiteral("IEPS8"));
    frm->btnAgregarImpuesto->click();
    frm->btnGuardar->click();
    QCOMPARE(errores().size(), 1);
    // Codes and price must be exactly as before, which holds only if deleting and rewriting belong
    // to the same transaction as the failed insert. The window stays in modify mode with the
    // change still pending.
    QCOMPARE(valor("SELECT LIST(codigo || tipo) FROM codigos WHERE articulo = 1"), antes);
    QCOMPARE(monto("SELECT precio1 FROM articulos WHERE clave = 1"), precio);
    QVERIFY(frm->SystemStates().contains(Articulos::tmModify));
  }

  // --- Another workstation saved the article meanwhile ---------------------------------------

  // This window shows article 1 and is put in modify mode; another workstation then commits
  // `otra`. Answers the window.
  std::unique_ptr<TfrmArticulos> modificaMientras(const QStringList& otra) {
    // The order is the point: the window loads the article and enters modify mode first, and the
    // changes are made afterwards through the test's own connection. What the window holds is then
    // older than what is stored, as when two people edit the same article.
    auto frm = abre();
    abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    frm->btnModificar->click();
    for (const QString& sql : otra)
      ejecuta(sql);
    return frm;
  }

  // A change of the description here keeps what another workstation saved in the other fields
  // and groups since this window loaded the article.
  void otraEstacionGuardoOtrosCampos_data() {
    // `otra` is what the other workstation stores, `consulta` reads it back and `esperado` is what
    // must still be there after the save made here. Each row touches a different group of the
    // article, so a group written back without need shows up under its own name.
    QTest::addColumn<QStringList>("otra");
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QString>("esperado");
    // A price change is made in articulos and in precios, as a save of the window does, and the
    // query reads both. A save that rewrote just one of the two from its old copy would be
    // noticed.
    QTest::newRow("precios") << QStringList{"UPDATE articulos SET precio1 = 77, precio2 = 66 WHERE clave = 1",
                                            "UPDATE precios SET precio = 77 WHERE articulo = 1 AND unidad = "
                                            "(SELECT unidade FROM articulos WHERE clave = 1)"}
                             << "SELECT a.precio1 || '|' || a.precio2 || '|' || p.precio FROM articulos a JOIN precios p "
                                "ON p.articulo = a.clave AND p.unidad = a.unidade WHERE a.clave = 1"
                             << "77.0000|66.0000|77.0000";
    QTest::newRow("existencia") << QStringList{"UPDATE almacen_existencia SET minimo = 7, maximo = 70 "
                                               "WHERE cvearticulo = 1 AND cvealmacen = 1"}
                                << "SELECT minimo || '|' || maximo FROM almacen_existencia WHERE cvearticulo = 1 AND "
                                   "cvealmacen = 1"
                                << "7.0000|70.0000";
    QTest::newRow("impuestos") << QStringList{"INSERT INTO articulosimpuestos (articulo, impuesto) "
                                              "SELECT 1, clave FROM impuestos WHERE nombre = 'IEPS8'"}
                               << "SELECT COUNT(*) FROM articulosimpuestos ai JOIN impuestos i ON i.clave = ai.impuesto "
                                  "WHERE ai.articulo = 1 AND i.nombre = 'IEPS8'"
                               << "1";
    QTest::newRow("codigos") << QStringList{"INSERT INTO codigos (articulo, codigo, tipo) VALUES (1, 'OTRAESTACION', 'S')"}
                             << "SELECT COUNT(*) FROM codigos WHERE articulo = 1 AND codigo = 'OTRAESTACION'"
                             << "1";
    // A cost of 3 marks the supplier's row added from outside, so that it can be counted without
    // knowing the supplier's key.
    QTest::newRow("proveedores") << QStringList{"INSERT INTO articulo_proveedores (articulo, proveedor, costo) "
                                                "SELECT 1, MAX(clave), 3 FROM proveedores"}
                                 << "SELECT COUNT(*) FROM articulo_proveedores WHERE articulo = 1 AND costo = 3"
                                 << "1";
    QTest::newRow("descripcion corta y categoria")
        << QStringList{"UPDATE articulos SET desc_corta = 'CORTA DE OTRA', categoria = NULL WHERE clave = 1"}
        << "SELECT desc_corta || '|' || COALESCE(categoria, 'NULA') FROM articulos WHERE clave = 1"
        << "CORTA DE OTRA|NULA";
  }
  void otraEstacionGuardoOtrosCampos() {
    QFETCH(QStringList, otra);
    QFETCH(QString, consulta);
    QFETCH(QString, esperado);
    // The long description is the one field edited here. It is the field that the other
    // workstation leaves alone in each of the rows, so both changes can live together and no
    // message is expected.
    auto frm = modificaMientras(otra);
    escribe(frm->txtDescripLarga, QStringLiteral("DESCRIPCION CAMBIADA AQUI"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(consulta), esperado);
    QCOMPARE(valor("SELECT desc_larga FROM articulos WHERE clave = 1"), QStringLiteral("DESCRIPCION CAMBIADA AQUI"));
  }

  // A group changed here that another workstation changed too cannot be merged: nothing is
  // saved, the window says so and shows the article as stored, still in modify mode.
  void otraEstacionCambioLoMismo_data() {
    // `grupo` is the wording that the message uses for the group in conflict, and it also tells
    // the test which change to make here.
    QTest::addColumn<QStringList>("otra");
    QTest::addColumn<QString>("grupo");
    QTest::newRow("precios") << QStringList{"UPDATE articulos SET precio2 = 66 WHERE clave = 1"} << "los precios";
    QTest::newRow("impuestos") << QStringList{"INSERT INTO articulosimpuestos (articulo, impuesto) "
                                              "SELECT 1, clave FROM impuestos WHERE nombre = 'IEPS8'"}
                               << "los impuestos";
  }
  void otraEstacionCambioLoMismo() {
    QFETCH(QStringList, otra);
    QFETCH(QString, grupo);
    auto frm = modificaMientras(otra);
    // Read after the other workstation's change, so it includes it: the refused save must leave
    // that change in place and add nothing of its own, not even the description, which had no
    // conflict.
    const QString antes = valor("SELECT desc_larga || '|' || precio1 || '|' || precio2 FROM articulos WHERE clave = 1");
    escribe(frm->txtDescripLarga, QStringLiteral("DESCRIPCION CAMBIADA AQUI"));
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    // The same group is changed without repeating the same change: the public price against the
    // other's second level, or IVA16 against the other's IEPS8. The conflict is by group and not
    // by field or row.
    if (grupo == QLatin1String("los precios")) {
      escribe(frm->txtPrecioPublico, QStringLiteral("55"));
    } else {
      eligeImpuesto(QStringLiteral("IVA16"));
      frm->btnAgregarImpuesto->click();
    }
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList{QStringLiteral("Otra estación cambió %1 de este artículo mientras se editaba aquí. "
                                                   "No se guardó nada: el artículo se vuelve a cargar para que repita "
                                                   "sus cambios.")
                                        .arg(grupo)});
    QCOMPARE(valor("SELECT desc_larga || '|' || precio1 || '|' || precio2 FROM articulos WHERE clave = 1"), antes);
    QVERIFY(frm->SystemStates().contains(Articulos::tmModify));
    // The description typed here is gone from the screen, because the article was loaded again
    // with what is stored.
    QCOMPARE(frm->txtDescripLarga->text(), valor("SELECT desc_larga FROM articulos WHERE clave = 1"));
    // Saved again over what is now shown, the change goes through.
    DialogTester::clear();
    // The copy in the window is fresh now, so the same edit meets no conflict. This shows that the
    // reload also renewed what the window compares against.
    escribe(frm->txtDescripLarga, QStringLiteral("DESCRIPCION CAMBIADA AQUI"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor("SELECT desc_larga FROM articulos WHERE clave = 1"), QStringLiteral("DESCRIPCION CAMBIADA AQUI"));
  }

  // An article another workstation deleted (deactivated) while it was edited here is not
  // brought back nor reported as saved: the window says so and goes back to the search.
  void otraEstacionLoElimino() {
    // The status is changed after the window has entered modify mode. The article's row still
    // exists, so the save has to look at its status and not merely at whether the row is there.
    auto frm = modificaMientras({"UPDATE articulos SET estatus = 'I' WHERE clave = 1"});
    const QString antes = valor("SELECT desc_larga || '|' || estatus FROM articulos WHERE clave = 1");
    escribe(frm->txtDescripLarga, QStringLiteral("DESCRIPCION CAMBIADA AQUI"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList{QStringLiteral("El artículo fue eliminado en otra estación mientras se editaba "
                                                   "aquí. No se guardó nada.")});
    QCOMPARE(valor("SELECT desc_larga || '|' || estatus FROM articulos WHERE clave = 1"), antes);
    // Unlike a conflict of groups there is nothing left to edit: the window leaves modify mode and
    // goes to the search tab.
    QVERIFY(frm->SystemStates().isEmpty());
    QCOMPARE(frm->pgeArticulos->currentWidget(), frm->tabBusqueda);
  }

  // "Eliminar" on an article another workstation removed since the search: the window says it
  // is gone instead of taking it as deactivated, and the search no longer lists it.
  void eliminarUnoQueYaNoExiste() {
    auto frm = abre();
    frm->btnInsertar->click();
    // An article made for this test, since its rows are about to be really deleted and the demo's
    // own articles may be used by other tables.
    llenaNuevo(*frm, QStringLiteral("7509990000097"), QStringLiteral("ARTICULO QUE SE BORRA"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000097"));
    abreArticulo(*frm, QStringLiteral("7509990000097"));
    // The rows that point to the article go first and the article itself last. The window still
    // shows it as found.
    for (const char* sql : {"DELETE FROM codigos WHERE articulo = %1", "DELETE FROM precios WHERE articulo = %1",
                            "DELETE FROM almacen_existencia WHERE cvearticulo = %1", "DELETE FROM articulos WHERE clave = %1"})
      ejecuta(QString::fromLatin1(sql).arg(clave));
    DialogTester::clear();
    // The question is asked as usual, since the window does not know yet that the article is gone.
    // It finds out when it tries to change the status.
    DialogTester::queueAnswer(ui::IDOK);
    frm->btnEliminar->click();
    QCOMPARE(errores(), QStringList{QStringLiteral("El artículo ya no existe: otra estación lo eliminó.")});
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE clave = %1").arg(clave)), 0);
    QCOMPARE(frm->pgeArticulos->currentWidget(), frm->tabBusqueda);
    QCOMPARE(frm->Articulos().Count(), 0);
  }

  // "Eliminar" and "Modificar" asked by a user without A01/A02 and authorized by the
  // supervisor, whose leave another workstation takes away while the question is open or the
  // article is being edited: nothing is stored and the window says why. Another privilege
  // taken from him does not stand in the way.
  void autorizacionRetiradaAntesDeGuardar_data() {
    // `orden` is the privilege the action needs, A01 for Eliminar and A02 for Modificar. `cambio`
    // is what the other workstation does to the supervisor after he gave his leave, and `guarda`
    // tells whether the action must still go through. The loop gives three rows for each
    // privilege, six altogether.
    QTest::addColumn<QString>("orden");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("guarda");
    for (const char* orden : {"A01", "A02"}) {
      const QString o = QString::fromLatin1(orden);
      QTest::addRow("%s, supervisor sin el privilegio", orden)
          << o << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = '%1'").arg(o) << false;
      QTest::addRow("%s, supervisor desactivado", orden)
          << o << QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1") << false;
      QTest::addRow("%s, supervisor sin V01", orden)
          << o << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V01'") << true;
    }
  }
  void autorizacionRetiradaAntesDeGuardar() {
    QFETCH(QString, orden);
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    testenv::AltaCajera();
    auto frm = abre();
    // The window acts for user 2, who lacks the privilege and so needs the supervisor. The rows
    // change the privileges or the status of user 1, the supervisor who gives the leave.
    frm->iUsuario = 2;
    abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    const QString antes = valor("SELECT desc_larga || '|' || estatus FROM articulos WHERE clave = 1");
    DialogTester::clear();
    // Queued before the action that asks for the supervisor: the authorization is given and
    // `cambio` follows it, so the leave was good when asked for and is gone by the time the change
    // is stored.
    testenv::AutorizaYLuego([this, cambio] { ejecuta(cambio); });
    if (orden == QLatin1String("A01")) {
      DialogTester::queueAnswer(ui::IDOK);
      frm->btnEliminar->click();
    } else {
      frm->btnModificar->click();
      escribe(frm->txtDescripLarga, QStringLiteral("DESCRIPCION CAMBIADA AQUI"));
      frm->btnGuardar->click();
    }
    // Losing V01 has nothing to do with this action, so the change must be stored. The test ends
    // here for those rows, as the checks below are about a refusal.
    if (guarda) {
      QCOMPARE(errores(), QStringList());
      QVERIFY(valor("SELECT desc_larga || '|' || estatus FROM articulos WHERE clave = 1") != antes);
      return;
    }
    QCOMPARE(errores(), QStringList{testenv::AutorizacionRetirada(
                            orden, orden == QLatin1String("A01") ? QStringLiteral(" El artículo no se eliminó.")
                                                                 : QStringLiteral(" El artículo no se guardó."))});
    QCOMPARE(valor("SELECT desc_larga || '|' || estatus FROM articulos WHERE clave = 1"), antes);
    // The refusal comes in the middle of a save, so it must also end the transaction. One left
    // open on the window's connection could hold locks against the other workstations.
    QVERIFY(!conn_->InTransaction());
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    if (orden == QLatin1String("A02"))
      QVERIFY(frm->SystemStates().contains(Articulos::tmModify));
  }

  // --- Stock rows ----------------------------------------------------------------------------

  void filasDeExistencia_data() {
    // `filas` is the expected stock as warehouse:quantity, ordered by warehouse.
    // "1:7.0000,2:7.0000" means that the 7 typed once is stored in both warehouses.
    QTest::addColumn<bool>("excluido");
    QTest::addColumn<QString>("filas");
    QTest::newRow("sin proveedor excluido: todos los almacenes") << false << "1:7.0000,2:7.0000";
    // A supplier stocked in TIENDA only: the article still gets its row there.
    QTest::newRow("proveedor excluido: solo TIENDA") << true << "1:7.0000";
  }
  void filasDeExistencia() {
    QFETCH(bool, excluido);
    QFETCH(QString, filas);
    // The second warehouse and the excluded supplier are stored before the window opens. The
    // article's supplier is the same in both cases; what changes is whether it is on the list of
    // excluded ones.
    ejecuta("INSERT INTO almacenes (clave, nombre) VALUES (2, 'BODEGA')");
    if (excluido)
      ejecuta("INSERT INTO almacen_proveedores_excluidos (cveproveedor) VALUES (3)");
    auto frm = abre();
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000066"), QStringLiteral("REFRESCO DE PRUEBA"));
    eligeProveedor(QStringLiteral("BEBIDAS Y CERVEZAS DE QUERETARO"), QStringLiteral("5"));
    frm->btnAddProv->click();
    frm->chkCantidad->click();
    escribe(frm->txtExistencia, QStringLiteral("7"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000066"));
    QCOMPARE(
        valor(QStringLiteral("SELECT LIST(cvealmacen || ':' || existencia) FROM (SELECT cvealmacen, existencia FROM "
                             "almacen_existencia WHERE cvearticulo = %1 ORDER BY cvealmacen)")
                  .arg(clave)),
        filas);
  }

  // Gaining an excluded supplier never drops the stock of other warehouses.
  void modificacionConservaOtrosAlmacenes() {
    ejecuta("INSERT INTO almacenes (clave, nombre) VALUES (2, 'BODEGA')");
    ejecuta("INSERT INTO almacen_proveedores_excluidos (cveproveedor) VALUES (3)");
    auto frm = abre();
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000073"), QStringLiteral("AGUA DE PRUEBA"));
    frm->chkCantidad->click();
    escribe(frm->txtExistencia, QStringLiteral("4"));
    frm->btnGuardar->click();
    const int clave = claveDe(QStringLiteral("7509990000073"));
    // Both warehouses started with the 4 that was typed. Giving warehouse 2 a different stock
    // makes it possible to see whether the modification rewrites it.
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 9 WHERE cvealmacen = 2 AND cvearticulo = %1")
                .arg(clave));
    abreArticulo(*frm, QStringLiteral("7509990000073"));
    frm->btnModificar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabProveedores);
    // The supplier is excluded from the other warehouses, which for a new article would mean a row
    // in TIENDA only. For an article that already has rows, those must stay.
    eligeProveedor(QStringLiteral("BEBIDAS Y CERVEZAS DE QUERETARO"), QStringLiteral("5"));
    frm->btnAddProv->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    escribe(frm->txtMaximo, QStringLiteral("40"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    // The new maximum of 40 goes to TIENDA with its 4 pieces. Warehouse 2 keeps its 9 and its
    // maximum of 0: neither deleted nor given the limit typed here.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(cvealmacen || ':' || existencia || ':' || maximo) FROM (SELECT * FROM "
                                  "almacen_existencia WHERE cvearticulo = %1 ORDER BY cvealmacen)")
                       .arg(clave)),
             QStringLiteral("1:4.0000:40.0000,2:9.0000:0.0000"));
  }

  // --- Tax list ------------------------------------------------------------------------------

  void mismoImpuestoUnaVez() {
    auto frm = abre();
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000080"), QStringLiteral("GALLETA DE PRUEBA"));
    eligeImpuesto(QStringLiteral("IVA16"));
    frm->btnAgregarImpuesto->click();
    eligeImpuesto(QStringLiteral("IVA16"));
    frm->btnAgregarImpuesto->click();
    // The second choice of IVA16 is refused with a message and the list stays at one tax. The
    // picker itself offers the tax again; it is the article window that compares.
    QCOMPARE(frm->Impuestos().Count(), 1);
    QCOMPARE(errores(),
             QStringList{QStringLiteral("El impuesto seleccionado ya se encuentra en la lista de impuestos.")});
    eligeImpuesto(QStringLiteral("IEPS8"));
    frm->btnAgregarImpuesto->click();
    QCOMPARE(frm->Impuestos().Count(), 2);
    // Adding a tax changes no price.
    QCOMPARE(frm->txtPrecioPublico->Valor(), c("10"));
    DialogTester::clear();
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000080"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave)), 2);

    // Older data listing a tax twice: shown once, written back once.
    ejecuta(QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (%1, 3)").arg(clave));
    abreArticulo(*frm, QStringLiteral("7509990000080"));
    frm->btnModificar->click();
    QCOMPARE(frm->Impuestos().Count(), 2);
    frm->btnGuardar->click();
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave)), 2);
  }

  // Follows the focused row as taxes are removed from IEPS8, IVA0, IVA16. Without row 1, IVA16
  // moves up into its place and takes the focus; without IVA16 it falls back to IEPS8; with the
  // list empty there is no focused tax. The repeated clicks depend on it, because each one removes
  // the focused row.
  void quitarImpuestoEnfocaVecino() {
    auto frm = abre();
    frm->btnInsertar->click();
    for (const char* n : {"IEPS8", "IVA0", "IVA16"}) {
      eligeImpuesto(QString::fromLatin1(n));
      frm->btnAgregarImpuesto->click();
    }
    frm->lstImpuestos->setCurrentIndex(frm->lstImpuestos->model()->index(1, 0));
    frm->btnDeleteImpuesto->click();
    QCOMPARE(frm->Impuestos().Count(), 2);
    QCOMPARE(frm->Impuestos().FocusedItem()->Nombre(), QStringLiteral("IVA16"));  // took the removed row's place
    frm->btnDeleteImpuesto->click();
    QCOMPARE(frm->Impuestos().FocusedItem()->Nombre(), QStringLiteral("IEPS8"));  // the new last row
    frm->btnDeleteImpuesto->click();
    QCOMPARE(frm->Impuestos().Count(), 0);
    QVERIFY(frm->Impuestos().FocusedItem() == nullptr);
  }

  // --- Code checks ---------------------------------------------------------------------------

  void codigosRepetidos_data() {
    // Qt Test builds the data table before init runs, so there is no database to read yet. Values
    // that depend on the demo are written as marks ($DEMO, $ALTERNO, $EQUIV, $DESC) and replaced
    // in the test.
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<QString>("alterno");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin codigo") << ""
                                << "NUEVO ARTICULO"
                                << ""
                                << "Introduce el código del artículo";
    QTest::newRow("codigo de otro articulo") << "$DEMO"
                                             << "NUEVO ARTICULO"
                                             << ""
                                             << "El código especificado ya existe";
    QTest::newRow("codigo alterno de otro articulo") << "$ALTERNO"
                                                     << "NUEVO ARTICULO"
                                                     << ""
                                                     << "El código especificado ya existe";
    QTest::newRow("codigo de una equivalencia") << "$EQUIV"
                                                << "NUEVO ARTICULO"
                                                << ""
                                                << "El código ya existe en un artículo o en una equivalencia";
    QTest::newRow("coma en el codigo") << "75,01"
                                       << "NUEVO ARTICULO"
                                       << ""
                                       << "El código contiene caracteres no válidos";
    QTest::newRow("descripcion repetida") << "7509990000097"
                                          << "$DESC"
                                          << ""
                                          << "La descripción larga ya fue asignada a otro artículo.";
    QTest::newRow("alterno igual al principal") << "7509990000097"
                                                << "NUEVO ARTICULO"
                                                << "7509990000097"
                                                << "El código alterno no puede ser igual que el código principal";
    QTest::newRow("alterno de otro articulo") << "7509990000097"
                                              << "NUEVO ARTICULO"
                                              << "$DEMO"
                                              << "El código alterno ya existe";
    QTest::newRow("alterno que es codigo de unidad") << "7509990000097"
                                                     << "NUEVO ARTICULO"
                                                     << "$EQUIV"
                                                     << "El código alterno ya existe";
  }
  void codigosRepetidos() {
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    QFETCH(QString, alterno);
    QFETCH(QString, mensaje);
    ejecuta("INSERT INTO codigos (articulo, codigo, tipo) VALUES (2, 'ALT2', 'S')");
    // Takes its text by value because it replaces inside it. A text without marks comes back the
    // same, so it can be applied to every column.
    const auto sustituye = [this](QString t) {
      t.replace(QStringLiteral("$DEMO"), valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
      t.replace(QStringLiteral("$ALTERNO"), QStringLiteral("ALT2"));
      t.replace(QStringLiteral("$EQUIV"), valor("SELECT FIRST 1 codigo FROM equivalencias"));
      t.replace(QStringLiteral("$DESC"), valor("SELECT desc_larga FROM articulos WHERE clave = 1"));
      return t;
    };
    auto frm = abre();
    const int antes = cuenta("SELECT COUNT(*) FROM articulos");
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("X"), sustituye(descripcion));
    // The code is set without the keyboard, replacing the X typed before. This lets an empty code
    // or one with a comma reach Guardar, which has to refuse it by itself.
    frm->txtCodigo->setText(sustituye(codigo));
    if (!alterno.isEmpty()) {
      // Adding to the list does not complain in these cases: the alternates are compared with the
      // main code and with other articles when saving. If the list had dropped them, the article
      // would have been stored and the count below would differ.
      frm->txtCodigoAlt->setText(sustituye(alterno));
      frm->btnCodigoAltAdd->click();
    }
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList{mensaje});
    QCOMPARE(cuenta("SELECT COUNT(*) FROM articulos"), antes);
    QVERIFY(frm->SystemStates().contains(Articulos::tmInsert));
  }

  // While the code is typed the icon shows only for a code some other article or unit has.
  void avisoDeCodigoAlSalir() {
    auto frm = abre();
    frm->btnInsertar->click();
    escribe(frm->txtCodigo, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    QVERIFY(frm->ImageValidaCodigo->isHidden());
    // The check runs on leaving the field, not while typing: the icon is still hidden after the
    // last key and appears once the focus moves on.
    frm->txtDescripCorta->setFocus();
    QVERIFY(!frm->ImageValidaCodigo->isHidden());
    escribe(frm->txtCodigo, QStringLiteral("7509990000103"));
    QVERIFY(frm->ImageValidaCodigo->isHidden());  // entering the field hides it
    frm->txtDescripCorta->setFocus();
    QVERIFY(frm->ImageValidaCodigo->isHidden());

    // Its own code does not warn while the article is modified.
    frm->btnCancelar->click();
    abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    frm->btnModificar->click();
    // Article 1's code exists, but it is its own. The check must leave out the article being
    // modified, or entering and leaving the field would warn without reason.
    frm->txtCodigo->setFocus();
    frm->txtDescripCorta->setFocus();
    QVERIFY(frm->ImageValidaCodigo->isHidden());
  }

  void alternosEnLaLista() {
    auto frm = abre();
    frm->btnInsertar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabCodigos);
    // Of the four, the second 111 is refused for being in the list and "12 34" for its space. Two
    // remain, with one message for each refusal in the order they were typed.
    for (const char* codigo : {"111", "222", "111", "12 34"}) {
      escribe(frm->txtCodigoAlt, QString::fromLatin1(codigo));
      frm->btnCodigoAltAdd->click();
    }
    QCOMPARE(frm->CodigosAlternos().size(), size_t(2));
    QCOMPARE(errores(), (QStringList{QStringLiteral("El código ya se encuentra en la lista de códigos alternos."),
                                     QStringLiteral("El código no debe tener espacios.")}));
    llenaNuevo(*frm, QStringLiteral("7509990000110"), QStringLiteral("ARTICULO CON ALTERNOS"));
    DialogTester::clear();
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000110"));
    // The main code is stored first and the alternates follow in the order they were added.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(codigo || tipo, ',') FROM (SELECT codigo, tipo FROM codigos WHERE "
                                  "articulo = %1 ORDER BY RDB$DB_KEY)")
                       .arg(clave)),
             QStringLiteral("7509990000110P,111S,222S"));
  }

  // Without letters in codes only digits and the point can be typed.
  void codigoSinLetras() {
    // The setting is stored before the window opens, which reads it for its code fields.
    ejecuta("UPDATE config SET letraencodigo = 'N'");
    auto frm = abre();
    frm->btnInsertar->click();
    // The letters and the hyphen are dropped key by key, so "A1.B2-" leaves "1.2" in the field.
    escribe(frm->txtCodigo, QStringLiteral("A1.B2-"));
    QCOMPARE(frm->txtCodigo->text(), QStringLiteral("1.2"));
    frm->pgeOpciones->setCurrentWidget(frm->tabCodigos);
    // The alternate code is not filtered while typing as the main one is: "AB12" stays in the
    // field and the refusal comes when it is added to the list.
    escribe(frm->txtCodigoAlt, QStringLiteral("AB12"));
    frm->btnCodigoAltAdd->click();
    QCOMPARE(errores(), QStringList{QStringLiteral("El código contiene caracteres no válidos.")});
  }

  // --- Kits ----------------------------------------------------------------------------------

  void juego() {
    const QString codA = valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'");
    const QString codB = valor("SELECT codigo FROM codigos WHERE articulo = 2 AND tipo = 'P'");
    // The price of a component is the one recorded for its own unit in precios. It is read from
    // the tables so that the test does not depend on the demo's figures.
    const Currency precioA = monto(
        "SELECT p.precio FROM precios p JOIN articulos a ON a.clave = p.articulo "
        "AND a.unidade = p.unidad WHERE a.clave = 1");
    const Currency precioB = monto(
        "SELECT p.precio FROM precios p JOIN articulos a ON a.clave = p.articulo "
        "AND a.unidade = p.unidad WHERE a.clave = 2");
    auto frm = abre();
    frm->btnInsertar->click();
    const int iKits = frm->pgeOpciones->indexOf(frm->tabKits);
    // The page "Kits" is hidden for the unit a new article starts with and appears when KIT is
    // chosen.
    QVERIFY(!frm->pgeOpciones->isTabVisible(iKits));
    escoge(frm->cmbUnidades, QStringLiteral("KIT"));
    QVERIFY(frm->pgeOpciones->isTabVisible(iKits));
    QVERIFY(frm->btnkAgregar->isEnabled());
    frm->pgeOpciones->setCurrentWidget(frm->tabKits);
    eligeArticulo(codA);
    frm->btnkAgregar->click();
    eligeArticulo(codB);
    frm->btnkAgregar->click();
    QCOMPARE(frm->LineasJuego().size(), size_t(2));
    QCOMPARE(frm->LineasJuego()[0]->Precio, precioA);
    // The total is the sum of quantity by price over the lines. With both quantities at 1 it is
    // just the two prices added.
    QCOMPARE(frm->txtkPrecio->text(), ui::FormatCurr(QStringLiteral("#,##0.00"), precioA + precioB));

    // The quantity is edited in place: "2" and Enter; "abc" changes nothing; Escape neither.
    frm->EditaCantidadJuego(0);
    QVERIFY(frm->EditLink());
    QCOMPARE(frm->EditLink()->Edit()->text(), QStringLiteral("1.00"));
    // Typed without selecting first: the result is 2 because the editor opens with its 1.00
    // selected. If it did not, the key would be added to the old text.
    QTest::keyClicks(frm->EditLink()->Edit(), QStringLiteral("2"));
    QTest::keyClick(frm->EditLink()->Edit(), Qt::Key_Return);
    QTRY_VERIFY(!frm->EditLink());
    QCOMPARE(frm->LineasJuego()[0]->Cantidad, c("2"));
    QCOMPARE(frm->LineasJuego()[0]->TotalPrecio, precioA * c("2"));
    QCOMPARE(frm->txtkPrecio->text(), ui::FormatCurr(QStringLiteral("#,##0.00"), precioA * c("2") + precioB));
    frm->EditaCantidadJuego(1);
    frm->EditLink()->Edit()->selectAll();
    QTest::keyClicks(frm->EditLink()->Edit(), QStringLiteral("abc"));
    // Enter confirms, but a text that is no number leaves the quantity at 1. Escape, tried next
    // with a valid 5, drops the change as well.
    QTest::keyClick(frm->EditLink()->Edit(), Qt::Key_Return);
    QTRY_VERIFY(!frm->EditLink());
    QCOMPARE(frm->LineasJuego()[1]->Cantidad, c("1"));
    frm->EditaCantidadJuego(1);
    frm->EditLink()->Edit()->selectAll();
    QTest::keyClicks(frm->EditLink()->Edit(), QStringLiteral("5"));
    QTest::keyClick(frm->EditLink()->Edit(), Qt::Key_Escape);
    QTRY_VERIFY(!frm->EditLink());
    QCOMPARE(frm->LineasJuego()[1]->Cantidad, c("1"));

    llenaNuevo(*frm, QStringLiteral("KIT01"), QStringLiteral("KIT DE PRUEBA"), QStringLiteral("100"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("KIT01"));
    QCOMPARE(valor(QStringLiteral("SELECT tipo FROM articulos WHERE clave = %1").arg(clave)), QStringLiteral("1"));
    // The lines of a kit are stored in juegos under the key of the kit, one row for each component
    // with its quantity: 2 of article 1 and 1 of article 2.
    QCOMPARE(
        valor(QStringLiteral("SELECT LIST(articulo || ':' || cantidad) FROM (SELECT * FROM juegos WHERE clave = %1 "
                             "ORDER BY articulo)")
                  .arg(clave)),
        QStringLiteral("1:2.0000,2:1.0000"));

    // A new public price of a component follows into every kit that holds it.
    abreArticulo(*frm, codB);
    frm->btnModificar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    // In margin mode the public price is locked, so the mode is switched off if the demo's article
    // has it; otherwise nothing could be typed in the field below.
    if (frm->chkPorcentaje->isChecked())
      frm->chkPorcentaje->click();
    escribe(frm->txtPrecioPublico, QStringLiteral("55.5"));
    frm->btnGuardar->click();
    // The kit keeps its own copy of the component's price, so saving the component must also
    // update that copy, without altering the quantity.
    QCOMPARE(monto(QStringLiteral("SELECT precio FROM juegos WHERE clave = %1 AND articulo = 2").arg(clave)),
             c("55.5"));
    QCOMPARE(monto(QStringLiteral("SELECT cantidad FROM juegos WHERE clave = %1 AND articulo = 2").arg(clave)), c("1"));
  }

  // A quantity past the maximum allowed (a code scanned into the cell) leaves the line as it
  // was: its totals would not fit an amount, and the window must go on.
  void cantidadDeJuegoSobreElMaximo() {
    auto frm = nuevoJuegoConUnaLinea();
    const QString total = frm->txtkPrecio->text();
    // The first quantity is the length of a scanned code; the second is just one above 10000000,
    // the limit that validarCantidades checks for prices. The line must keep 1 and the total its
    // text in both cases, the second time on the same line as the first.
    for (const QString& texto : {QStringLiteral("99999999999999"), QStringLiteral("10000001")}) {
      cantidadEnLinea(*frm, texto);
      QCOMPARE(frm->LineasJuego()[0]->Cantidad, c("1"));
      QCOMPARE(frm->txtkPrecio->text(), total);
    }
  }

  // The quantity box shows every decimal the line holds: opening it and confirming, or leaving
  // the grid with it open, keeps 0.125 instead of making it 0.13.
  void cantidadDeJuegoConMilesimas() {
    auto frm = nuevoJuegoConUnaLinea();
    cantidadEnLinea(*frm, QStringLiteral("0.125"));
    QCOMPARE(frm->LineasJuego()[0]->Cantidad, c("0.125"));
    // Opening the editor again and confirming without typing is the case that would lose the third
    // decimal, if the editor were filled with a text of two decimals.
    frm->EditaCantidadJuego(0);
    QCOMPARE(frm->EditLink()->Edit()->text(), QStringLiteral("0.125"));
    QTest::keyClick(frm->EditLink()->Edit(), Qt::Key_Return);
    QTRY_VERIFY(!frm->EditLink());
    QCOMPARE(frm->LineasJuego()[0]->Cantidad, c("0.125"));
    llenaNuevo(*frm, QStringLiteral("KIT02"), QStringLiteral("KIT DE MILESIMAS"), QStringLiteral("100"));
    frm->pgeOpciones->setCurrentWidget(frm->tabKits);
    // The editor is left open when Guardar is pressed, so the save has to take its content first.
    // The stored quantity must still be 0.125.
    frm->EditaCantidadJuego(0);
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(monto(QStringLiteral("SELECT cantidad FROM juegos WHERE clave = %1").arg(claveDe(QStringLiteral("KIT02")))),
             c("0.125"));
  }

  void juegoDentroDeJuego() {
    // Takes the first kit of the demo, that is, an article of type 1, with the description that
    // the message is expected to name.
    const QString kit = valor(
        "SELECT c.codigo FROM codigos c JOIN articulos a ON a.clave = c.articulo "
        "WHERE a.tipo = 1 AND c.tipo = 'P' ORDER BY a.clave ROWS 1");
    const QString nombre =
        valor(QStringLiteral("SELECT a.desc_larga FROM articulos a JOIN codigos c ON c.articulo = a.clave "
                             "WHERE c.codigo = '%1'")
                  .arg(kit));
    auto frm = abre();
    frm->btnInsertar->click();
    escoge(frm->cmbUnidades, QStringLiteral("KIT"));
    eligeArticulo(kit);
    // The line is accepted in the list; the refusal comes from Guardar, and nothing is stored. The
    // line stays there and is used by the steps that follow.
    frm->btnkAgregar->click();
    llenaNuevo(*frm, QStringLiteral("KIT02"), QStringLiteral("KIT CON KIT"), QStringLiteral("100"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList{QStringLiteral("El artículo ") + nombre +
                                    QStringLiteral(" es un juego. No es posible incluir un juego dentro de otro")});
    QCOMPARE(claveDe(QStringLiteral("KIT02")), 0);

    // A quantity typed and left by moving to another field is applied.
    activa(*frm);
    frm->pgeOpciones->setCurrentWidget(frm->tabKits);
    frm->EditaCantidadJuego(0);
    QVERIFY(frm->EditLink());
    frm->EditLink()->Edit()->selectAll();
    QTest::keyClicks(frm->EditLink()->Edit(), QStringLiteral("4"));
    // Leaving the editor for another field confirms the quantity, as Enter does. The focus must
    // stay where the user went and not be pulled back to the grid when the editor closes.
    frm->txtDescripCorta->setFocus();
    QTRY_VERIFY(!frm->EditLink());
    QCOMPARE(frm->LineasJuego()[0]->Cantidad, c("4"));
    QVERIFY(frm->txtDescripCorta->hasFocus());

    // Removing the last line leaves both totals at 0.
    frm->pgeOpciones->setCurrentWidget(frm->tabKits);
    frm->lstJuego->setCurrentIndex(frm->lstJuego->model()->index(0, 2));
    frm->btnkEliminar->click();
    QCOMPARE(frm->txtkPrecio->text(), QStringLiteral("0.00"));
    QCOMPARE(frm->txtkCosto->text(), QStringLiteral("0.00"));
  }

  void unidadNoInventariable() {
    auto frm = abre();
    frm->btnInsertar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    frm->chkCantidad->click();
    QVERIFY(frm->chkCantidad->isChecked());
    QVERIFY(frm->grpExistencia->isEnabled());
    // A service has no stock: choosing its unit unchecks the control, locks the box and with it
    // the group of quantities. The article is then stored as type 2 with the flag 'N'.
    escoge(frm->cmbUnidades, QStringLiteral("SERVICIO"));
    QVERIFY(!frm->chkCantidad->isChecked());
    QVERIFY(!frm->chkCantidad->isEnabled());
    QVERIFY(!frm->grpExistencia->isEnabled());
    llenaNuevo(*frm, QStringLiteral("SERV01"), QStringLiteral("SERVICIO DE PRUEBA"));
    frm->btnGuardar->click();
    const int clave = claveDe(QStringLiteral("SERV01"));
    QCOMPARE(valor(QStringLiteral("SELECT tipo FROM articulos WHERE clave = %1").arg(clave)), QStringLiteral("2"));
    QCOMPARE(valor(QStringLiteral("SELECT cantidad_cnt FROM almacen_existencia WHERE cvearticulo = %1").arg(clave)),
             QStringLiteral("N"));
  }

  // Passing over a unit that is not stocked (the arrows walk the unit list) and on to a stocked
  // one gives "Controlar existencia" back as it was: it can be checked again, and a box checked
  // before is stored checked.
  void unidadNoInventariableDepaso_data() {
    QTest::addColumn<bool>("marcada");
    QTest::newRow("marcada antes") << true;
    QTest::newRow("sin marcar") << false;
  }
  void unidadNoInventariableDepaso() {
    QFETCH(bool, marcada);
    auto frm = abre();
    frm->btnInsertar->click();
    escoge(frm->cmbUnidades, QStringLiteral("PIEZA"));
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    // A new article starts with the box unchecked, so one click marks it and no click leaves the
    // other case.
    if (marcada)
      frm->chkCantidad->click();
    escoge(frm->cmbUnidades, QStringLiteral("SERVICIO"));
    QVERIFY(!frm->chkCantidad->isEnabled());
    escoge(frm->cmbUnidades, QStringLiteral("PIEZA"));
    QVERIFY(frm->chkCantidad->isEnabled());
    // The box must remember its state from before SERVICIO, which forced it off. The group follows
    // the box, so both are compared with the starting state.
    QCOMPARE(frm->chkCantidad->isChecked(), marcada);
    QCOMPARE(frm->grpExistencia->isEnabled(), marcada);
    llenaNuevo(*frm, QStringLiteral("PIEZA01"), QStringLiteral("PIEZA DE PRUEBA"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT cantidad_cnt FROM almacen_existencia WHERE cvearticulo = %1")
                       .arg(claveDe(QStringLiteral("PIEZA01")))),
             marcada ? QStringLiteral("S") : QStringLiteral("N"));
  }

  // Loads article `clave` into the window while it edits, the two ways that happen: a clone
  // made after `antes` set the window up ("clon"), or the article shown again after a save
  // refused because another workstation changed its prices, `aqui` being what was changed here
  // on the page "Precios" ("recarga").
  void cargaEditando(TfrmArticulos& frm, const QString& caso, int clave, const std::function<void()>& antes,
                     const std::function<void()>& aqui) {
    // Both ways end with the window in insert or modify mode and article `clave` freshly loaded
    // over what the window showed before. `antes` is used in the clone case alone and `aqui` in
    // the other.
    const QString codigo =
        valor(QStringLiteral("SELECT codigo FROM codigos WHERE articulo = %1 AND tipo = 'P'").arg(clave));
    // `antes` leaves behind the state that must not survive, and it must end with the search
    // available, because the article is then searched for and cloned from the list.
    if (caso == QLatin1String("clon")) {
      antes();
      busca(frm, codigo);
      frm.mnuClonarArtculo->trigger();
      QVERIFY(frm.SystemStates().contains(Articulos::tmInsert));
      return;
    }
    abreArticulo(frm, codigo);
    frm.btnModificar->click();
    frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
    aqui();
    // The other workstation touches the second price. `aqui` must have changed something among the
    // prices too: without a conflict in that group the save would succeed and the article would
    // not be loaded again.
    ejecuta(QStringLiteral("UPDATE articulos SET precio2 = 66 WHERE clave = %1").arg(clave));
    frm.btnGuardar->click();
    QCOMPARE(errores().size(), 1);
    QVERIFY(frm.SystemStates().contains(Articulos::tmModify));
    // The message of the refused save was expected. It is cleared so that the caller's own checks
    // start with no records.
    DialogTester::clear();
  }

  // An article of a stocked unit loaded into an editing window (a clone, or the article shown
  // again after a refused save) while the window last had a unit that is not stocked: its
  // "Controlar existencia" shows as stored and can be changed, and what it shows is stored.
  void controlDeExistenciaAlCargarEditando_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("clon") << "clon";
    QTest::newRow("recargado") << "recarga";
  }
  void controlDeExistenciaAlCargarEditando() {
    QFETCH(QString, caso);
    // The stored flag is set to 'S' so that the expected state is known: the box must come up
    // checked although the unit shown before had it off and locked.
    ejecuta("UPDATE almacen_existencia SET cantidad_cnt = 'S' WHERE cvearticulo = 1");
    auto frm = abre();
    // Before the clone the window had a unit that is not stocked; modifying, one is chosen.
    cargaEditando(
        *frm, caso, 1,
        [&] {
          frm->btnInsertar->click();
          // Choosing SERVICIO turns the box off and locks it, and the new article is then
          // abandoned. The clone that follows must not inherit that lock.
          escoge(frm->cmbUnidades, QStringLiteral("SERVICIO"));
          frm->btnCancelar->click();
        },
        [&] {
          escoge(frm->cmbUnidades, QStringLiteral("SERVICIO"));
          // The price is typed to cause the conflict that forces the reload, which needs the price
          // mode. The unit chosen just before is the state that the reload has to undo.
          if (frm->chkPorcentaje->isChecked())
            frm->chkPorcentaje->click();
          escribe(frm->txtPrecioPublico, QStringLiteral("55"));
        });
    QCOMPARE(frm->cmbUnidades->currentText(), valor("SELECT u.nombre FROM unidades u JOIN articulos a ON "
                                                    "a.unidade = u.clave WHERE a.clave = 1"));
    QVERIFY(frm->chkCantidad->isChecked());
    QVERIFY(frm->chkCantidad->isEnabled());
    QVERIFY(frm->grpExistencia->isEnabled());
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    // A click shows that the box really answers, beyond being reported as enabled. The edit is
    // then cancelled, so nothing is stored.
    frm->chkCantidad->click();
    QVERIFY(!frm->chkCantidad->isChecked());
    frm->btnCancelar->click();
  }

  // --- Prices as typed -----------------------------------------------------------------------

  void precios_data() {
    // Empty cells mean that the field is not touched. Worked by hand: 10 × 1.25 × 1.16 = 14.50; 10
    // × 1.33 × 1.16 = 15.428, shown as 15.43; and backwards, 116 / 1.16 = 100, which over a cost
    // of 80 is a margin of 25 %. With no cost there is nothing to divide by and the margin stays
    // at 0.
    QTest::addColumn<bool>("margen");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QString>("porcentaje");
    QTest::addColumn<QString>("iva");
    QTest::addColumn<QString>("publico");
    QTest::addColumn<QString>("publicoEsperado");
    QTest::addColumn<QString>("porcentajeEsperado");
    QTest::newRow("margen: costo 10, 25 %, IVA 16") << true << "10"
                                                    << "25"
                                                    << "16"
                                                    << ""
                                                    << "14.50"
                                                    << "25.00";
    QTest::newRow("margen: costo 10, 33 %, IVA 16") << true << "10"
                                                    << "33"
                                                    << "16"
                                                    << ""
                                                    << "15.43"
                                                    << "33.00";
    QTest::newRow("precio: 116 con costo 80 e IVA 16") << false << "80"
                                                       << ""
                                                       << "16"
                                                       << "116"
                                                       << "116.00"
                                                       << "25.00";
    QTest::newRow("precio sin costo deja el margen") << false << ""
                                                     << ""
                                                     << "16"
                                                     << "116"
                                                     << "116.00"
                                                     << "0.00";
  }
  void precios() {
    QFETCH(bool, margen);
    QFETCH(QString, costo);
    QFETCH(QString, porcentaje);
    QFETCH(QString, iva);
    QFETCH(QString, publico);
    QFETCH(QString, publicoEsperado);
    QFETCH(QString, porcentajeEsperado);
    auto frm = abre();
    frm->btnInsertar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    // A second price is typed before anything is calculated, to prove at the end that neither
    // direction of the calculation alters the price levels.
    escribe(frm->txtPrecio2, QStringLiteral("3"));
    if (margen) {
      frm->chkPorcentaje->click();
      QVERIFY(!frm->txtPrecioPublico->isEnabled());
      QVERIFY(frm->btnCalculateMargen->isVisible());
    }
    if (!costo.isEmpty())
      escribe(frm->txtUltimoCos, costo);
    if (!porcentaje.isEmpty())
      escribe(frm->txtPorcentaje, porcentaje);
    escribe(frm->txtIva, iva);
    if (!publico.isEmpty())
      escribe(frm->txtPrecioPublico, publico);
    // The button takes the focus without being pressed. Leaving the last field is what gives its
    // text two decimals: "116" becomes "116.00".
    frm->btnGuardar->setFocus();
    QCOMPARE(frm->txtPrecioPublico->text(), publicoEsperado);
    QCOMPARE(frm->txtPorcentaje->text(), porcentajeEsperado);
    QCOMPARE(frm->txtPrecio2->Valor(), c("3"));
  }

  // An article loaded into an editing window (a clone, or the article shown again after
  // another workstation changed its prices) gets the price fields of its own mode: in margin
  // mode the percentage is typed and the public price follows; otherwise the public price is
  // typed. The fields do not keep the mode of what the window showed before.
  void modoDeMargenAlCargarEditando_data() {
    // There is no reload for an article in margin mode; a reload starts from article 2, which is
    // stored by price, and is switched to margin here.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("margen");  // the mode of the article loaded
    QTest::newRow("clon de uno por margen") << "clon" << true;
    QTest::newRow("clon de uno por precio") << "clon" << false;
    QTest::newRow("recargado por precio") << "recarga" << false;
  }
  void modoDeMargenAlCargarEditando() {
    QFETCH(QString, caso);
    QFETCH(bool, margen);
    // Article 1 by margin (cost 10, 25 %, IVA 16: 14.50), article 2 by price.
    ejecuta("UPDATE articulos SET ult_costo = 10, iva = 16, ieps = 0, porcentaje_precio = 25, "
            "precio_x_porcentaje = '1', precio1 = 14.5 WHERE clave = 1");
    ejecuta("UPDATE precios SET precio = 14.5 WHERE articulo = 1 AND unidad = (SELECT unidade FROM articulos "
            "WHERE clave = 1)");
    ejecuta("UPDATE articulos SET precio_x_porcentaje = '0' WHERE clave = 2");
    auto frm = abre();
    // Before the clone the window showed an article of the other mode; modifying article 2,
    // the box is switched to margin.
    cargaEditando(
        *frm, caso, margen ? 1 : 2,
        [&] {
          // The article of the opposite mode is shown first: article 2 before cloning 1, and
          // article 1 before cloning 2. Cancelar returns to the search, from where the clone is
          // made.
          abreArticulo(*frm, valor(QStringLiteral("SELECT codigo FROM codigos WHERE articulo = %1 AND tipo = 'P'")
                                       .arg(margen ? 2 : 1)));
          frm->btnCancelar->click();
        },
        [&] {
          // Article 2 is stored by price. Here it is switched to margin and the percentage
          // changed, so the reload has to bring back both the box and the fields that depend on
          // it.
          frm->chkPorcentaje->click();
          escribe(frm->txtPorcentaje, QStringLiteral("40"));
        });
    QCOMPARE(frm->chkPorcentaje->isChecked(), margen);
    QCOMPARE(frm->txtPorcentaje->isEnabled(), margen);
    QCOMPARE(frm->txtPorcentaje->isReadOnly(), !margen);
    QCOMPARE(frm->txtPrecioPublico->isEnabled(), !margen);
    QCOMPARE(frm->txtPrecioPublico->isReadOnly(), margen);
    // isVisibleTo asks whether the button would be seen if the window were, so the check does not
    // depend on the window's own visibility.
    QCOMPARE(frm->btnCalculateMargen->isVisibleTo(frm.get()), margen);
    // The field of the mode is typed in, and the other follows.
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    if (margen) {
      escribe(frm->txtPorcentaje, QStringLiteral("50"));
      // Cost 10 plus 50 % is 15, and with 16 % IVA it is 17.40. This also shows that cost and IVA
      // were loaded with the article.
      QCOMPARE(frm->txtPrecioPublico->text(), QStringLiteral("17.40"));
    } else {
      escribe(frm->txtPrecioPublico, QStringLiteral("116"));
      // Still without decimals, because the focus has not left the field.
      QCOMPARE(frm->txtPrecioPublico->text(), QStringLiteral("116"));
    }
    frm->btnCancelar->click();
  }

  // The arrow keys change IVA by value: in margin mode the product is not rounded to cents.
  void ivaPorFlechas() {
    auto frm = abre();
    frm->btnInsertar->click();
    frm->chkPorcentaje->click();
    escribe(frm->txtUltimoCos, QStringLiteral("10"));
    escribe(frm->txtPorcentaje, QStringLiteral("33"));
    escribe(frm->txtIva, QStringLiteral("15"));
    // One press raises 15 to 16. The value changes without any digit being typed, and the price
    // must follow it just the same.
    QTest::keyClick(frm->txtIva, Qt::Key_Up);
    QCOMPARE(frm->txtIva->Valor(), c("16"));
    // 10 × 1.33 × 1.16 = 15.428, kept with its third decimal.
    QCOMPARE(frm->txtPrecioPublico->Valor(), c("15.428"));
    frm->btnCalculateMargen->click();
    // The button works from the full price: 15.428 over a cost of 10 is 54.28 % more. It differs
    // from the 33 typed because the IVA is not taken out first.
    QCOMPARE(frm->txtPorcentaje->Valor(), c("54.28"));  // from the public price with taxes
  }

  void importesFueraDeLimite_data() {
    // `campo` is the object name of the field to alter. Each row spoils one amount of an article
    // that is otherwise valid, so one message is expected.
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("precio cero") << "txtPrecioPublico"
                                 << "0"
                                 << "El precio público no puede ser $0.0.";
    QTest::newRow("precio sobre el maximo") << "txtPrecioPublico"
                                            << "10000001"
                                            << "El precio público no puede ser mayor que la cantidad máxima permitida.";
    QTest::newRow("minimo sobre maximo") << "txtMinimo"
                                         << "10"
                                         << "El mínimo no puede ser mayor que el máximo";
    QTest::newRow("costo sobre el maximo") << "txtUltimoCos"
                                           << "10000001"
                                           << "El costo no puede ser mayor que la cantidad máxima permitida.";
  }
  void importesFueraDeLimite() {
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    auto frm = abre();
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000127"), QStringLiteral("LIMITES"));
    // Stock control is switched on so that the minimum can be typed; the maximum is left as a new
    // article has it.
    frm->chkCantidad->click();
    // The field is looked up by its object name, which has to be the same as the name of the
    // member: with any other name findChild gives a null pointer.
    escribe(frm->findChild<QLineEdit*>(campo), texto);
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList{mensaje});
    QCOMPARE(claveDe(QStringLiteral("7509990000127")), 0);
  }

  // --- Attributes ----------------------------------------------------------------------------

  void atributoNuevo() {
    auto frm = abre();
    // Two articles name the same brand, which does not exist at first. The first save creates it;
    // the second must find it and use it again, so the count below is 1 and the second article
    // points to the same key.
    for (const char* codigo : {"7509990000134", "7509990000141"}) {
      frm->btnInsertar->click();
      llenaNuevo(*frm, QString::fromLatin1(codigo), QStringLiteral("PLAYERA ") + QString::fromLatin1(codigo));
      frm->pgeOpciones->setCurrentWidget(frm->tabAtributos);
      escribe(frm->txtMarca, QStringLiteral("ACME"));
      // Enter in an attribute neither saves nor moves on.
      QTest::keyClick(frm->txtMarca, Qt::Key_Return);
      QVERIFY(frm->SystemStates().contains(Articulos::tmInsert));
      frm->btnGuardar->click();
      QCOMPARE(errores(), QStringList());
    }
    QCOMPARE(cuenta("SELECT COUNT(*) FROM marcas WHERE nombre = 'ACME' AND estatus = 'A'"), 1);
    const QString acme = valor("SELECT clave FROM marcas WHERE nombre = 'ACME'");
    QCOMPARE(valor(QStringLiteral("SELECT marca FROM articulos WHERE clave = %1")
                       .arg(claveDe(QStringLiteral("7509990000141")))),
             acme);
    // An attribute that was not filled in points to the row named DEFAULT of its list.
    QCOMPARE(valor(QStringLiteral("SELECT color FROM articulos WHERE clave = %1")
                       .arg(claveDe(QStringLiteral("7509990000141")))),
             valor("SELECT clave FROM colores WHERE nombre = 'DEFAULT'"));
  }

  // Each attribute takes no more than its list's names hold (50 characters): a longer text is
  // cut as it is typed, so the name shown is the name stored and the save goes through.
  void atributoLargoSeCortaAlDeLaLista() {
    auto frm = abre();
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000158"), QStringLiteral("PLAYERA LARGA"));
    frm->pgeOpciones->setCurrentWidget(frm->tabAtributos);
    // Ties each field to the table that holds its names and to the column of articulos that refers
    // to it, so that typing and checking go through the same list.
    const struct {
      QLineEdit* campo;
      const char* tabla;
      const char* columna;
    } atributos[] = {{frm->txtCatalogo, "catalogos", "catalogo"},
                     {frm->txtMarca, "marcas", "marca"},
                     {frm->txtModelo, "modelos", "modelo"},
                     {frm->txtColor, "colores", "color"},
                     {frm->txtTalla, "tallas", "talla"}};
    // Longer than 50 characters, and with Ñ and Ú among the first ones: a limit counted in bytes
    // would cut it somewhere else than left(50) does.
    const QString largo = QStringLiteral("ÑANDÚ AZUL MARINO CON RAYAS BLANCAS Y ROJAS EN LAS MANGAS");
    QVERIFY(largo.size() > 50);
    for (const auto& a : atributos) {
      // The field is emptied first, so that the typed text does not join what a new article may
      // already show there.
      escribe(a.campo, QString());
      fakes::Teclea(a.campo, largo);
      QCOMPARE(a.campo->text(), largo.left(50));
    }
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000158"));
    QVERIFY(clave > 0);
    // The stored name is reached through the key kept in the article, so this checks both that the
    // row was created with the cut name and that the article refers to it.
    for (const auto& a : atributos)
      QCOMPARE(valor(QStringLiteral("SELECT t.nombre FROM articulos a JOIN %1 t ON (t.clave = a.%2) WHERE a.clave = %3")
                         .arg(QLatin1String(a.tabla), QLatin1String(a.columna))
                         .arg(clave)),
               largo.left(50));
  }

  // --- Cancel, settings, maintenance ---------------------------------------------------------

  void cancelarVuelveABusqueda() {
    auto frm = abre();
    frm->btnInsertar->click();
    escribe(frm->txtCodigo, QStringLiteral("999"));
    // Escape in a window of its own does the same as in a tab: it cancels the entry, empties the
    // fields and goes back to the search without closing the window.
    QTest::keyClick(frm->txtCodigo, Qt::Key_Escape);
    QVERIFY(frm->SystemStates().isEmpty());
    QCOMPARE(frm->pgeArticulos->currentWidget(), frm->tabBusqueda);
    QVERIFY(frm->txtCodigo->text().isEmpty());
    QVERIFY(frm->isVisible());
  }

  // A new article starts empty: the SAT key, the tax object and the serial-number control of
  // the article shown before are not carried into it.
  void nuevoNoTomaLoDelAnterior_data() {
    // Two ways of leaving the previous article behind: just looking at it, or modifying it and
    // cancelling. In the second the fields must be empty already before Insertar.
    QTest::addColumn<bool>("cancelado");
    QTest::newRow("tras consultar otro") << false;
    QTest::newRow("tras cancelar la modificación de otro") << true;
  }
  void nuevoNoTomaLoDelAnterior() {
    QFETCH(bool, cancelado);
    // The demo's article gets a value in each of the fields under test, so that anything carried
    // over would be seen.
    ejecuta("UPDATE articulos SET ClaveSat = '50131704', ObjetoImpuesto = 'SI OBJETO DE IMPUESTO', "
            "ClaveObjetoImpuesto = '02', use_sn = '1' WHERE clave = 1");
    auto frm = abre();
    abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
    QCOMPARE(frm->txtClaveSat->text(), QStringLiteral("50131704"));
    QVERIFY(frm->chkUseSN->isChecked());
    if (cancelado) {
      frm->btnModificar->click();
      frm->btnCancelar->click();
      QVERIFY(frm->txtClaveSat->text().isEmpty());
      QVERIFY(frm->txtClaveObjetoImpuesto->text().isEmpty());
    }
    frm->btnInsertar->click();
    QVERIFY(frm->txtClaveSat->text().isEmpty());
    QVERIFY(frm->txtObjetoImpuesto->text().isEmpty());
    QVERIFY(!frm->chkUseSN->isChecked());
    llenaNuevo(*frm, QStringLiteral("7509990000394"), QStringLiteral("ARTICULO NUEVO SIN CLAVES"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000394"));
    QVERIFY(clave > 0);
    const QString donde = QStringLiteral(" FROM articulos WHERE clave = %1").arg(clave);
    // COALESCE and TRIM make null and blank alike. "|||0" is three empty texts and a serial-number
    // control of 0.
    QCOMPARE(valor("SELECT COALESCE(TRIM(ClaveSat), '') || '|' || COALESCE(TRIM(ObjetoImpuesto), '') || '|' || "
                   "COALESCE(TRIM(ClaveObjetoImpuesto), '') || '|' || use_sn" + donde),
             QStringLiteral("|||0"));
  }

  // "Agregar Nuevo..." (Ctrl+N) asks the articles tab for Insertar as if its button were
  // pressed: while an article is being typed or modified that button is off, and what was
  // typed stays on screen and is saved.
  void agregarNuevoMientrasSeEdita_data() {
    QTest::addColumn<bool>("modificando");
    QTest::newRow("modificando") << true;
    QTest::newRow("dando de alta") << false;
  }
  void agregarNuevoMientrasSeEdita() {
    QFETCH(bool, modificando);
    auto frm = abre();
    if (modificando) {
      abreArticulo(*frm, valor("SELECT codigo FROM codigos WHERE articulo = 1 AND tipo = 'P'"));
      frm->btnModificar->click();
      frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
      escribe(frm->txtPrecio3, QStringLiteral("7.77"));
    } else {
      frm->btnInsertar->click();
      llenaNuevo(*frm, QStringLiteral("7509990000400"), QStringLiteral("ALTA A MEDIAS"));
    }
    // The modes are noted before the request and compared after it: a request that got through
    // would change them, or start the entry again with empty fields.
    const Articulos::TMovimientos antes = frm->SystemStates();
    // The request is handed straight to the window, as a message and not as a click, so a disabled
    // button does not stop it by itself: the window has to look at its state.
    frm->MensajeAplicacion(Mensajes::TMensaje(Mensajes::WM_INSERTAARTICULO));
    QCOMPARE(frm->SystemStates(), antes);
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    if (modificando)
      QCOMPARE(monto("SELECT precio3 FROM articulos WHERE clave = 1"), c("7.77"));
    else
      QVERIFY(claveDe(QStringLiteral("7509990000400")) > 0);
  }

  void validarCantidades() {
    // Amounts above the limit are written straight to the tables, since the window would refuse
    // them: 20000000 in an article and 30000000 in a price row. Both are expected to come down to
    // 10000000.
    ejecuta("UPDATE articulos SET precio1 = 20000000 WHERE clave = 1");
    ejecuta("UPDATE precios SET precio = 30000000 WHERE articulo = 2");
    // A kit holds the article and another one whose price is within the limit.
    ejecuta("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (9001, 1, 2, 20000000)");
    // The second component costs 7, within the limit. It shows that the correction of a kit goes
    // line by line and does not give every component the same price.
    ejecuta("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (9001, 3, 1, 7)");
    auto frm = abre();
    frm->btnValidate->click();
    // One notice before and one after, neither with an answer queued.
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::records().at(0).text,
             QStringLiteral("Se revisará que las cantidades de la base de datos sean correctas"));
    QCOMPARE(DialogTester::records().at(1).text, QStringLiteral("Se revisaron correctamente"));
    QCOMPARE(DialogTester::records().at(1).caption, QStringLiteral("Aviso"));
    QCOMPARE(monto("SELECT precio1 FROM articulos WHERE clave = 1"), c("10000000"));
    QCOMPARE(monto("SELECT MAX(precio) FROM precios WHERE articulo = 2"), c("10000000"));
    // The kit records the public price the article has now; the other component keeps its own.
    QCOMPARE(monto("SELECT precio FROM juegos WHERE clave = 9001 AND articulo = 1"), c("10000000"));
    QCOMPARE(monto("SELECT precio FROM juegos WHERE clave = 9001 AND articulo = 3"), c("7"));
  }

  void configuracionAlCerrar() {
    {
      // The block destroys the window before config.ini is read, so the settings have been written
      // by then and the window opened below starts from the file.
      auto frm = abre();
      frm->chkDeptoBusq->setChecked(true);
      frm->rdgOrdenItems->button(2)->click();
      frm->close();
    }
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("Articulos"), QStringLiteral("DeptoBusq"), QString()), QStringLiteral("S"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Articulos"), QStringLiteral("Orden"), -1), 2);
    // CategBusq was left unchecked and has no entry in the file, while the checked DeptoBusq is
    // stored as "S".
    QVERIFY(!ini.ValueExists(QStringLiteral("Articulos"), QStringLiteral("CategBusq")));
    QVERIFY(ini.ValueExists(QStringLiteral("Articulos"), QStringLiteral("Posx")));
    auto otra = abre();
    QVERIFY(otra->chkDeptoBusq->isChecked());
    QCOMPARE(otra->rdgOrdenItems->checkedId(), 2);
  }

  // The window makes the DEFAULT rows a new article needs only where the lists are empty.
  void filasDefaultAlIniciar() {
    // Two lists are emptied and the units are left alone, so one opening shows both sides: the
    // missing rows are made and a list that has rows gets none added.
    ejecuta("DELETE FROM categorias");
    ejecuta("DELETE FROM departamentos");
    const int unidades = cuenta("SELECT COUNT(*) FROM unidades");
    auto frm = abre();
    QCOMPARE(valor("SELECT LIST(nombre || ':' || tipo || ':' || cuenta) FROM categorias"),
             QStringLiteral("DEFAULT:A:0"));
    QCOMPARE(valor("SELECT LIST(clave || ':' || nombre) FROM departamentos"), QStringLiteral("1:DEFAULT"));
    QCOMPARE(cuenta("SELECT COUNT(*) FROM unidades"), unidades);
    // The rows are made when the window opens, so it is closed, the units are emptied and another
    // one is opened.
    frm.reset();
    ejecuta("DELETE FROM unidades");
    frm = abre();
    QCOMPARE(valor("SELECT LIST(nombre || ':' || tipo) FROM unidades"), QStringLiteral("DEFAULT:2"));
  }

  // --- Search tab ----------------------------------------------------------------------------

  void busqueda_data() {
    // `tipoBusqueda` and `orden` are the ids of the radio buttons: 0 looks for the words together
    // as typed and 1 for each word on its own. `filtro` names one extra filter, with its value
    // after a colon if it needs one. `esperados` lists the codes in order. ZQ004 (inactive), ZQ005
    // (type 4) and ZQ007 (no stock row) are not in any of the lists.
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<int>("tipoBusqueda");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<int>("orden");
    QTest::addColumn<QStringList>("esperados");
    const QStringList z1{"ZQ001"};
    QTest::newRow("exacta") << ""
                            << "ZQ CAMISA" << 0 << "" << 0 << QStringList{"ZQ001", "ZQ002"};
    QTest::newRow("exacta, palabras juntas") << ""
                                             << "CAMISA ROJA" << 0 << "" << 0 << z1;
    QTest::newRow("exacta, otro orden no") << ""
                                           << "ROJA CAMISA" << 0 << "" << 0 << QStringList{};
    QTest::newRow("tokens en cualquier orden") << ""
                                               << "ROJA ZQ CAMISA" << 1 << "" << 0 << z1;
    // "ROJ" matches ROJA and ROJO, so words are compared by a part of them and not whole.
    QTest::newRow("tokens parciales") << ""
                                      << "ZQ ROJ" << 1 << "" << 0 << QStringList{"ZQ001", "ZQ003"};
    // The description holds an acute accent where the search has an apostrophe. The two must be
    // taken as the same, and the apostrophe must not break the query.
    QTest::newRow("apostrofo como acento") << ""
                                           << "ZQ D'AGUA" << 0 << "" << 0 << QStringList{"ZQ006"};
    // A whole long description that fills its column, and a text longer than the column.
    const QString completa = QStringLiteral("XW LARGA ") + QString(91, QLatin1Char('X'));
    QTest::newRow("descripcion completa") << "" << completa << 0 << "" << 0 << QStringList{"XW008"};
    QTest::newRow("mas larga que la columna") << "" << completa + QStringLiteral("X") << 0 << "" << 0
                                              << QStringList{};
    QTest::newRow("prefijo de codigo") << "ZQ00"
                                       << "" << 0 << "" << 0 << QStringList{"ZQ001", "ZQ002", "ZQ003", "ZQ006"};
    // The code typed is an alternate of ZQ003; the grid shows the article under its main code.
    QTest::newRow("codigo alterno, muestra el principal") << "77ZQ"
                                                          << "" << 0 << "" << 0 << QStringList{"ZQ003"};
    QTest::newRow("codigo de equivalencia") << "ZQ9003"
                                            << "" << 0 << "" << 0 << QStringList{"ZQ003"};
    // The stock must be above zero: 5 and 30 pass, while the 0 of ZQ002 and the -2 of ZQ006 do
    // not.
    QTest::newRow("con existencia") << ""
                                    << "ZQ" << 0 << "existencia" << 0 << QStringList{"ZQ001", "ZQ003"};
    QTest::newRow("departamento") << ""
                                  << "ZQ" << 0 << "departamento:ZQ ROPA" << 0 << QStringList{"ZQ001", "ZQ002"};
    QTest::newRow("departamento con apostrofo") << ""
                                                << "ZQ" << 0 << "departamento:ZQ D'MODA" << 0 << QStringList{"ZQ003"};
    QTest::newRow("proveedor") << ""
                               << "ZQ" << 0 << "proveedor" << 0 << z1;
    QTest::newRow("ubicacion") << ""
                               << "ZQ" << 0 << "ubicacion" << 0 << QStringList{"ZQ002"};
    QTest::newRow("marca") << ""
                           << "ZQ" << 0 << "marca" << 0 << z1;
    QTest::newRow("con equivalencias") << ""
                                       << "ZQ" << 0 << "equivalencias" << 0 << QStringList{"ZQ003"};
    QTest::newRow("orden por descripcion") << ""
                                           << "ZQ CAMISA" << 0 << "" << 2 << QStringList{"ZQ002", "ZQ001"};
    // The order follows the key of the department and not its name: 1, then 90 (ZQ ROPA), then 91
    // (ZQ D'MODA). Within department 90 the description decides, so AZUL comes before ROJA.
    QTest::newRow("orden por departamento") << ""
                                            << "ZQ" << 0 << "" << 4 << QStringList{"ZQ006", "ZQ002", "ZQ001", "ZQ003"};
    // ZQ001, ZQ006 and ZQ003 share PASILLO 1 and are sorted by description among themselves;
    // ZQ002, in PASILLO 2, comes last.
    QTest::newRow("orden por ubicacion") << ""
                                         << "ZQ" << 0 << "" << 5 << QStringList{"ZQ001", "ZQ006", "ZQ003", "ZQ002"};
    // From least to most: -2, 0, 5 and 30.
    QTest::newRow("orden por existencia") << ""
                                          << "ZQ" << 0 << "" << 6 << QStringList{"ZQ006", "ZQ002", "ZQ001", "ZQ003"};
  }
  void busqueda() {
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    QFETCH(int, tipoBusqueda);
    QFETCH(QString, filtro);
    QFETCH(int, orden);
    QFETCH(QStringList, esperados);
    // The articles, the department and the brand are created before the window opens, so that its
    // filter combos include them.
    creaArticulosBusqueda();
    auto frm = abre();
    frm->rgTipoBusquedaItems->button(tipoBusqueda)->setChecked(true);
    frm->rdgOrdenItems->button(orden)->setChecked(true);
    if (filtro == QLatin1String("existencia"))
      frm->chkConExistencia->setChecked(true);
    else if (filtro.startsWith(QLatin1String("departamento:"))) {
      frm->chkDeptoBusq->setChecked(true);
      // section takes what follows the first colon, so the name of the department reaches the
      // combo whole, apostrophe included.
      escoge(frm->cmbDeptoBusq, filtro.section(QLatin1Char(':'), 1));
    } else if (filtro == QLatin1String("proveedor")) {
      frm->chkProvBusq->setChecked(true);
      escoge(frm->cmbProvDesc, QStringLiteral("CENTRAL DE ABASTOS SAN JUAN"));
    } else if (filtro == QLatin1String("ubicacion")) {
      frm->chkUbicacionBusq->setChecked(true);
      escoge(frm->cmbUbicacionBusq, QStringLiteral("PASILLO 2"));
    } else if (filtro == QLatin1String("marca")) {
      frm->chkMarca->setChecked(true);
      escoge(frm->cmbMarca, QStringLiteral("ZQ ACME"));
    } else if (filtro == QLatin1String("equivalencias"))
      frm->chkConEquivalencias->setChecked(true);
    busca(*frm, codigo, descripcion);
    QCOMPARE(codigosGrid(*frm), esperados);
    // The counter on screen must agree with the rows listed, also when nothing is found.
    QCOMPARE(frm->txtRegistros->text(), QString::number(esperados.size()));
    QCOMPARE(errores(), QStringList());
  }

  void columnasDeLaRejilla() {
    creaArticulosBusqueda();
    auto frm = abre();
    busca(*frm, QString(), QStringLiteral("ZQ"));
    QAbstractItemModel* m = frm->lstArticulos->model();
    QCOMPARE(m->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Presentación"));
    // Finds a row by the main code in column 3, so the checks do not depend on the order of the
    // search. An unknown code gives -1, whose index is invalid and yields empty data, which the
    // comparisons turn down.
    const auto fila = [&](const QString& codigo) {
      for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 3).data().toString() == codigo)
          return r;
      return -1;
    };
    const int z3 = fila(QStringLiteral("ZQ003"));
    // The 30 pieces are told in the article's units from large to small: 2 boxes of 12 make 24 and
    // 6 single pieces remain.
    QCOMPARE(m->index(z3, 8).data().toString(), QStringLiteral("2 CAJA 6 PIEZA"));
    QCOMPARE(m->index(z3, 5).data().toString(), QStringLiteral("25.00"));
    // ZQ001 has a maximum of 0, taken as no maximum, so nothing is missing and dashes are shown.
    // ZQ003 has 40 and holds 30, so 10.00 is missing.
    QCOMPARE(m->index(fila(QStringLiteral("ZQ001")), 12).data().toString(), QStringLiteral("----"));
    QCOMPARE(m->index(z3, 12).data().toString(), QStringLiteral("10.00"));
    // Highlight by stock (the default), then by type.
    const QColor kit(0xF7, 0xA7, 0x99);
    // ZQ006 has a stock of -2, so this is the colour for less than zero. The same label is read
    // further down with the text "Menor que Cero".
    QCOMPARE(m->index(fila(QStringLiteral("ZQ006")), 4).data(Qt::BackgroundRole).value<QColor>(), kit);
    frm->rgResaltadoItems->button(0)->click();
    QVERIFY(frm->lblGranel->isHidden() == false);
    // ZQ002 is the article of type 0. Highlighting by type also shows the label lblGranel, which
    // is hidden again when highlighting by stock.
    QCOMPARE(m->index(fila(QStringLiteral("ZQ002")), 4).data(Qt::BackgroundRole).value<QColor>(),
             QColor(0xED, 0xE7, 0x94));
    frm->rgResaltadoItems->button(1)->click();
    QCOMPARE(frm->lblJuego->text(), QStringLiteral("Menor que Cero"));
    QVERIFY(frm->lblGranel->isHidden());
  }

  // An article with more units than the search loads for it (15) is listed once, and its stock
  // is told in its largest units: ZQ003 (30 pieces, a box of 12) gets 16 more units of 20 to 35.
  void masUnidadesQueLasCargadas() {
    creaArticulosBusqueda();
    const QString pieza = valor("SELECT clave FROM unidades WHERE nombre = 'PIEZA'");
    // Sixteen units more, with keys 9120 to 9135, each worth as many pieces as its name says. With
    // the box of 12 the article has seventeen, above the fifteen that are loaded.
    for (int n = 20; n <= 35; ++n) {
      ejecuta(QStringLiteral("INSERT INTO unidades (clave, nombre) VALUES (%1, 'ZQ DE %2')").arg(9100 + n).arg(n));
      ejecuta(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, unidad_base, cantidad_base, cantidad_equi, "
                             "codigo) VALUES (9003, %1, %2, %3, 1, 'ZQE%3')")
                  .arg(9100 + n)
                  .arg(pieza)
                  .arg(n));
    }
    auto frm = abre();
    busca(*frm, QString(), QStringLiteral("ZQ"));
    const QStringList codigos = codigosGrid(*frm);
    // The search must not give one row for each unit, and the counter must agree with the list.
    QCOMPARE(codigos.count(QStringLiteral("ZQ003")), 1);
    QCOMPARE(frm->txtRegistros->text(), QString::number(codigos.size()));
    QAbstractItemModel* m = frm->lstArticulos->model();
    const int fila = int(codigos.indexOf(QStringLiteral("ZQ003")));
    // Of the largest units, those of 35 to 31 do not fit in 30 pieces and the one of 30 fits
    // exactly once. Nothing remains, so no second unit follows; the space at the end is part of
    // the text.
    QCOMPARE(m->index(fila, 8).data().toString(), QStringLiteral("1 ZQ DE 30 "));
  }

private:
  // Articles of our own, so the cases do not depend on the demo's catalogue.
  void creaArticulosBusqueda() {
    // Must run before the window opens, as the combos are filled then. The keys from 90 and from
    // 9001 on are meant for these rows, and the doubled apostrophe is how SQL writes a single one.
    ejecuta("INSERT INTO departamentos (clave, nombre) VALUES (90, 'ZQ ROPA')");
    ejecuta("INSERT INTO departamentos (clave, nombre) VALUES (91, 'ZQ D''MODA')");
    ejecuta("INSERT INTO marcas (clave, nombre, estatus) VALUES (90, 'ZQ ACME', 'A')");
    const QString pieza = valor("SELECT clave FROM unidades WHERE nombre = 'PIEZA'");
    const QString caja = valor("SELECT clave FROM unidades WHERE nombre = 'CAJA'");
    const QString p1 = valor("SELECT clave FROM ubicaciones WHERE nombre = 'PASILLO 1'");
    const QString p2 = valor("SELECT clave FROM ubicaciones WHERE nombre = 'PASILLO 2'");
    // One row of the table below. A null desc stands for the long description built after the
    // table, and ubicacion points to one of the two local strings p1 and p2, which live as long as
    // the loop that reads them.
    struct A {
      int clave;
      const char* codigo;
      const char* desc;
      int tipo;
      const char* estatus;
      int depto;
      int marca;
      const char* existencia;  // null: no stock row in TIENDA
      const QString* ubicacion;
      const char* maximo;
    };
    const A articulos[] = {
        {9001, "ZQ001", "ZQ CAMISA ROJA CHICA", 3, "A", 90, 90, "5", &p1, "0"},
        {9002, "ZQ002", "ZQ CAMISA AZUL GRANDE", 0, "A", 90, 1, "0", &p2, "0"},
        {9003, "ZQ003", "ZQ PANTALON ROJO", 3, "A", 91, 1, "30", &p1, "40"},
        {9004, "ZQ004", "ZQ CAMISA VIEJA", 3, "I", 90, 1, "3", &p1, "0"},
        {9005, "ZQ005", "ZQ GASTO CAMISA", 4, "A", 1, 1, "1", &p1, "0"},
        {9006, "ZQ006", "ZQ D\u00B4AGUA CAMISA", 2, "A", 1, 1, "-2", &p1, "0"},
        {9007, "ZQ007", "ZQ CAMISA SIN FILA", 3, "A", 90, 1, nullptr, &p1, "0"},
        {9008, "XW008", nullptr, 3, "A", 1, 1, "1", &p1, "0"},
    };
    // 9008's long description fills its 100 characters.
    const QString larga = QStringLiteral("XW LARGA ") + QString(91, QLatin1Char('X'));
    // Each article gets its row, its main code and a price of 25 for a piece, and a stock row in
    // warehouse 1 unless `existencia` is null.
    for (const A& a : articulos) {
      // The description fills two columns: whole in the long one and cut to 50 in the short one,
      // which would not hold the 100 characters of 9008. It goes between quotes as it is, so no
      // description here may contain an apostrophe. It is read as UTF-8 because of the accent in
      // 9006.
      ejecuta(
          QStringLiteral("INSERT INTO articulos (clave, desc_corta, desc_larga, tipo, estatus, unidade, departamento, "
                         "categoria, marca, minimo, maximo) VALUES (%1, LEFT('%2', 50), '%2', %3, '%4', %5, %6, 1, %7, 0, %8)")
              .arg(a.clave)
              .arg(a.desc ? QString::fromUtf8(a.desc) : larga)
              .arg(a.tipo)
              .arg(QString::fromLatin1(a.estatus))
              .arg(pieza)
              .arg(a.depto)
              .arg(a.marca)
              .arg(QString::fromLatin1(a.maximo)));
      ejecuta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (%1, '%2', 'P')")
                  .arg(a.clave)
                  .arg(QString::fromLatin1(a.codigo)));
      ejecuta(
          QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, %2, 25)").arg(a.clave).arg(pieza));
      if (a.existencia)
        ejecuta(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia) "
                               "VALUES (1, %1, %2, %3)")
                    .arg(a.clave)
                    .arg(*a.ubicacion)
                    .arg(QString::fromLatin1(a.existencia)));
    }
    // ZQ001 is the one article here with a supplier, so the filter by supplier must give it alone.
    ejecuta("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (9001, 5, 3)");
    ejecuta("INSERT INTO codigos (articulo, codigo, tipo) VALUES (9003, '77ZQ', 'S')");
    // A box of ZQ003 is 12 pieces, with a code of its own. That code serves the search by
    // equivalence, and the quantity gives the presentation "2 CAJA 6 PIEZA".
    ejecuta(
        QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, unidad_base, cantidad_base, cantidad_equi, "
                       "codigo) VALUES (9003, %1, %2, 12, 1, 'ZQ9003')")
            .arg(caja)
            .arg(pieza));
  }
};

// The .moc file is included after this line because the class with Q_OBJECT is declared in a .cpp:
// moc's output for it has to be compiled here, where the class is known.
TOLVAR_TEST_MAIN(TestArticulos)
#include "tst_Articulos.moc"
