// The article window's pickers of other catalogues, used as an administrator would on the
// demo shop: the SAT product key and the SAT tax object filled from their search windows and
// saved with the article, and the attribute lists opened from the tools menu with the
// article's proposals reloaded afterwards.
#include "support/TestEnv.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/Catalogos.h"
#include "catalogue/sat/Datos.h"
#include "catalogue/sat/Busqueda.h"
#include "core/controls/AutocompleteEdit.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

using Articulos::TfrmArticulos;
using ui::DialogTester;

namespace {

// Selecting all first makes the typed keys replace whatever the field held. Real key events are
// sent because setText would not emit textEdited, so code that reacts to typing would not run.
void escribe(QLineEdit* e, const QString& texto) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, texto);
}

// A SAT picker: searches the text (when it has a search box), takes the row with that key
// and accepts it. What the picker showed is kept for the test.
void eligeSat(const QString& texto, const QString& clave) {
  // The handler is only queued here, so a test calls this before the click that opens the picker.
  // Both strings are captured by value because this function has returned by the time the dialog
  // appears.
  DialogTester::queueModal([texto, clave](QDialog& d) {
    // The cast is unchecked: the next modal dialog to open after this call must be a SAT picker.
    auto& dlg = static_cast<Sat::Busqueda::TfrmBusquedaSat&>(d);
    // An empty text skips the search and chooses among the rows the picker already lists, as the
    // tests do for the tax object.
    if (!texto.isEmpty()) {
      dlg.txtBuscar->clear();
      fakes::Teclea(dlg.txtBuscar, texto);
      dlg.btnBuscar->click();
    }
    const QAbstractItemModel* m = dlg.lstData->model();
    // Column 2 is compared with the key. If no row matches, the current row stays as it was and
    // the picker is accepted all the same, so the caller has to check the resulting fields.
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->index(i, 2).data().toString() == clave)
        dlg.lstData->setCurrentIndex(m->index(i, 2));
    dlg.btnAceptar->click();
  });
}

// Serves one opening only; a test that opens two pickers queues it twice.
void cancelaSat() {
  DialogTester::queueModal([](QDialog& d) { static_cast<Sat::Busqueda::TfrmBusquedaSat&>(d).btnCancelar->click(); });
}

// A dialog counts as an error by its caption or by its type, and one that meets both conditions is
// listed once.
QStringList errores() {
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.caption == QLatin1String("Error") || d.dlgType == ui::mtError)
      r << d.text;
  return r;
}

}  // namespace

// QTest runs init and cleanup around each test function, and around each data row of the tests
// that have a _data function, so a row inserted by one run is not meant to reach the next. The
// tests drive the window through its widgets and then check the outcome in the database over
// conn_.
class TestArticulosCatalogos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Declared after folder_, so it is also destroyed before it, the same order that cleanup
  // follows.
  std::unique_ptr<db::TZConnection> conn_;

  // Reads over the test's own connection, not through the window, so a check sees what was stored
  // and not what the form still holds in memory.
  QString valor(const QString& sql) { return testenv::scalar(*conn_, sql); }
  // A statement of another workstation, committed at once.
  void ejecuta(const QString& sql) { conn_->ExecuteDirect(sql); }
  QString valorSat(const QString& sql) {
    // Must come first, as the next line dereferences SatDmDatos and a test may ask for a SAT value
    // before any picker has been opened.
    Sat::Datos::ConectaBaseSat();
    return testenv::scalar(Sat::Datos::SatDmDatos->sqlBase, sql);
  }
  // Text that is not a number, an empty one included, converts to 0, which is why a caller can
  // test for a key above 0.
  int claveDe(const QString& codigo) {
    return valor(QStringLiteral("SELECT articulo FROM codigos WHERE tipo = 'P' AND codigo = '%1'").arg(codigo)).toInt();
  }

  std::unique_ptr<TfrmArticulos> abre() {
    auto frm = std::make_unique<TfrmArticulos>(nullptr);
    frm->show();
    frm->activateWindow();
    // Focus and typed keys depend on an active window. The result is deliberately ignored, so the
    // test goes on even where the platform never reports the activation.
    [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(frm.get());
    return frm;
  }

  // Finds the code on the search tab and shows its article.
  void abreArticulo(TfrmArticulos& frm, const QString& codigo) {
    // The code filter is switched on and the description filter off, so that the description plays
    // no part in the search.
    frm.chkCodigoBusq->setChecked(true);
    frm.txtCodigoBusq->setText(codigo);
    frm.chkDescripBusq->setChecked(false);
    frm.btnBuscar->click();
    // On failure QVERIFY returns from this helper alone: the test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(frm.Articulos().Count() > 0);
    // The first row is taken, so the code given should identify a single article.
    frm.lstArticulos->setCurrentIndex(frm.lstArticulos->model()->index(0, 2));
    frm.btnSeleccionar->click();
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    // The connection is obtained from the folder, so the folder has to exist first. The program's
    // own data module is connected separately on the next line.
    conn_ = folder_->connect();
    QVERIFY(dm::ConectaBaseDatos());
    rezConsts::iUsuarioActual = 1;  // ADMIN, who holds every privilege
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    DialogTester::clear();
  }
  void cleanup() {
    // A handler left in the queue means that a dialog the test expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    // The data modules go before the test's connection, and the folder goes last, once its users
    // have been released.
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    delete Sat::Datos::SatDmDatos;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
  }

  // A new article takes its SAT key and tax object from the pickers, saves them and shows
  // them again when it is reopened.
  void clavesSatDeUnArticuloNuevo() {
    // The window is local to the test, so it is destroyed before cleanup deletes the data modules
    // it works with.
    auto frm = abre();
    frm->btnInsertar->click();
    escribe(frm->txtCodigo, QStringLiteral("7509990000301"));
    escribe(frm->txtDescripCorta, QStringLiteral("LECHE DE PRUEBA"));
    escribe(frm->txtDescripLarga, QStringLiteral("LECHE DE PRUEBA 1 L"));
    // A field on a tab page that is not current is hidden and cannot take the focus, so the page
    // is brought forward before the price is typed.
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    escribe(frm->txtPrecioPublico, QStringLiteral("25"));

    eligeSat(QStringLiteral("leche en"), QStringLiteral("50131704"));
    frm->btnClaveSat->click();
    QCOMPARE(frm->txtClaveSat->text(), QStringLiteral("50131704"));

    // The expected description is read from the SAT database instead of being written here. The
    // check that it is not blank keeps the later comparisons from passing with two empty texts.
    const QString descripcion = valorSat(QStringLiteral("SELECT DESCRIPCION FROM C_OBJETOIMPUESTO WHERE ID = '02'"));
    QVERIFY(!descripcion.trimmed().isEmpty());
    eligeSat(QString(), QStringLiteral("02"));
    frm->btnObjetoImpuesto->click();
    QCOMPARE(frm->txtObjetoImpuesto->text(), descripcion.trimmed());
    QCOMPARE(frm->txtClaveObjetoImpuesto->text(), QStringLiteral("02"));

    frm->btnGuardar->click();
    // Comparing whole lists, not just their sizes, makes a failure show the text of the unexpected
    // error.
    QCOMPARE(errores(), QStringList());
    const int clave = claveDe(QStringLiteral("7509990000301"));
    QVERIFY(clave > 0);
    // Shared tail of the queries below; each one puts its own SELECT in front. TRIM keeps padding
    // in the stored value from affecting the comparison.
    const QString donde = QStringLiteral(" FROM articulos WHERE clave = %1").arg(clave);
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(ClaveSat)") + donde), QStringLiteral("50131704"));
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(ObjetoImpuesto)") + donde), descripcion.trimmed());
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(ClaveObjetoImpuesto)") + donde), QStringLiteral("02"));

    abreArticulo(*frm, QStringLiteral("7509990000301"));
    QCOMPARE(frm->txtClaveSat->text(), QStringLiteral("50131704"));
    QCOMPARE(frm->txtClaveObjetoImpuesto->text(), QStringLiteral("02"));
  }

  // Changing the keys of an article already saved; a picker closed with "Cancelar" leaves
  // its fields as they were.
  void clavesSatAlModificar() {
    // Takes the active article with the lowest key among those that qualify, so the test depends
    // on no particular demo code and picks the same article on every run.
    const QString codigo = valor(
        "SELECT FIRST 1 o.codigo FROM codigos o JOIN articulos a ON a.clave = o.articulo "
        "WHERE o.tipo = 'P' AND a.estatus = 'A' AND a.tipo = 0 ORDER BY a.clave");
    QVERIFY(!codigo.isEmpty());
    const int clave = claveDe(codigo);
    auto frm = abre();
    abreArticulo(*frm, codigo);
    frm->btnModificar->click();
    QVERIFY(frm->SystemStates().contains(Articulos::tmModify));
    // Known marker values are set directly, whatever the article had. They differ from the keys
    // chosen later, so both an unwanted write on cancel and a missing write on accept would show.
    frm->txtClaveSat->setText(QStringLiteral("01010101"));
    frm->txtObjetoImpuesto->setText(QStringLiteral("ANTES"));
    frm->txtClaveObjetoImpuesto->setText(QStringLiteral("99"));

    cancelaSat();
    frm->btnClaveSat->click();
    cancelaSat();
    frm->btnObjetoImpuesto->click();
    QCOMPARE(frm->txtClaveSat->text(), QStringLiteral("01010101"));
    QCOMPARE(frm->txtObjetoImpuesto->text(), QStringLiteral("ANTES"));
    QCOMPARE(frm->txtClaveObjetoImpuesto->text(), QStringLiteral("99"));

    // The same edit goes on after the cancelled pickers: 01010101 must become 50181900 and 99 must
    // become 01 in the saved row.
    eligeSat(QStringLiteral("pan"), QStringLiteral("50181900"));
    frm->btnClaveSat->click();
    eligeSat(QString(), QStringLiteral("01"));
    frm->btnObjetoImpuesto->click();
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const QString donde = QStringLiteral(" FROM articulos WHERE clave = %1").arg(clave);
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(ClaveSat)") + donde), QStringLiteral("50181900"));
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(ClaveObjetoImpuesto)") + donde), QStringLiteral("01"));
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(ObjetoImpuesto)") + donde),
             valorSat(QStringLiteral("SELECT TRIM(DESCRIPCION) FROM C_OBJETOIMPUESTO WHERE ID = '01'")));
  }

  // The pickers only serve an article being edited.
  void pickersSoloAlEditar() {
    auto frm = abre();
    QVERIFY(!frm->btnClaveSat->isEnabled());
    QVERIFY(!frm->btnObjetoImpuesto->isEnabled());
    frm->btnInsertar->click();
    QVERIFY(frm->btnClaveSat->isEnabled());
    QVERIFY(frm->btnObjetoImpuesto->isEnabled());
    // Cancelling the insertion must empty the set of states again, and the buttons are checked
    // once more to show that they follow it back.
    frm->btnCancelar->click();
    QVERIFY(frm->SystemStates().isEmpty());
    QVERIFY(!frm->btnClaveSat->isEnabled());
    QVERIFY(!frm->btnObjetoImpuesto->isEnabled());
  }

  // "Catalogos de Atributos": each item opens the list window of its attribute; a name added
  // there is proposed by the article's field and offered by the search filter at once.
  // Another workstation renames the article's department or category while the window shows
  // the article: saving another change keeps the article in the one it was in, as stored.
  void listaRenombradaEnOtraEstacion_data() {
    // Each row gives the list's table, the column of articulos that holds its key, and the object
    // name by which findChild locates the combo.
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("combo");
    QTest::newRow("departamento") << "departamentos" << "departamento" << "cmbDeptos";
    QTest::newRow("categoría") << "categorias" << "categoria" << "cmbCategorias";
  }
  void listaRenombradaEnOtraEstacion() {
    QFETCH(QString, tabla);
    QFETCH(QString, columna);
    QFETCH(QString, combo);
    const QString codigo = valor(
        "SELECT FIRST 1 o.codigo FROM codigos o JOIN articulos a ON a.clave = o.articulo "
        "WHERE o.tipo = 'P' AND a.estatus = 'A' AND a.tipo = 0 ORDER BY a.clave");
    const int clave = claveDe(codigo);
    // Only categorias gets the extra column: its statement ends in "fecha_umov, tipo) VALUES ('ZQ
    // LISTA', CURRENT_TIMESTAMP, 'A')", while for departamentos %2 and %3 become empty.
    ejecuta(QStringLiteral("INSERT INTO %1 (nombre, fecha_umov%2) VALUES ('ZQ LISTA', CURRENT_TIMESTAMP%3)")
                              .arg(tabla, tabla == QLatin1String("categorias") ? QStringLiteral(", tipo") : QString(),
                                   tabla == QLatin1String("categorias") ? QStringLiteral(", 'A'") : QString()));
    // The key is kept as text because it is spliced into SQL and later compared with the text that
    // valor returns.
    const QString lista = valor(QStringLiteral("SELECT clave FROM %1 WHERE nombre = 'ZQ LISTA'").arg(tabla));
    // Done before the window opens, so that it loads the article already assigned to the new
    // entry. The two strings fill %1 and %2 in one call, and the number then fills %3.
    ejecuta(QStringLiteral("UPDATE articulos SET %1 = %2 WHERE clave = %3").arg(columna, lista).arg(clave));

    auto frm = abre();
    abreArticulo(*frm, codigo);
    // Confirms that the window holds the old name before the rename. From then on no row bears
    // that name, so a save that looked the entry up by name would not find it.
    QCOMPARE(frm->findChild<QComboBox*>(combo)->currentText(), QStringLiteral("ZQ LISTA"));
    ejecuta(QStringLiteral("UPDATE %1 SET nombre = 'ZQ OTRO NOMBRE' WHERE clave = %2").arg(tabla, lista));

    frm->btnModificar->click();
    escribe(frm->txtDescripCorta, QStringLiteral("DESCRIPCION CAMBIADA"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const QString donde = QStringLiteral(" FROM articulos WHERE clave = %1").arg(clave);
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(desc_corta)") + donde), QStringLiteral("DESCRIPCION CAMBIADA"));
    // The key is compared, not the name, since the rename leaves the key unchanged.
    QCOMPARE(valor(QStringLiteral("SELECT %1").arg(columna) + donde), lista);
  }

  // A department or a tax another workstation deleted after the window listed it is not
  // stored for the article: the save says so and writes nothing.
  void eliminadoEnOtraEstacion_data() {
    // Selects which of the two the test deletes: true for the tax, false for the department.
    QTest::addColumn<bool>("impuesto");
    QTest::newRow("departamento") << false;
    QTest::newRow("impuesto") << true;
  }
  void eliminadoEnOtraEstacion() {
    QFETCH(bool, impuesto);
    const QString codigo = valor(
        "SELECT FIRST 1 o.codigo FROM codigos o JOIN articulos a ON a.clave = o.articulo "
        "WHERE o.tipo = 'P' AND a.estatus = 'A' AND a.tipo = 0 ORDER BY a.clave");
    const int clave = claveDe(codigo);
    const QString donde = QStringLiteral(" FROM articulos WHERE clave = %1").arg(clave);
    // These three values are read before the edit, to be compared with the same queries after the
    // refused save.
    const QString depto = valor(QStringLiteral("SELECT departamento") + donde);
    const QString descripcion = valor(QStringLiteral("SELECT desc_corta") + donde);
    const QString impuestos = valor(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave));
    // Both entries are created in either case, though only one is used. They must exist before the
    // window opens, or the department combo would not list the one to choose.
    ejecuta("INSERT INTO departamentos (nombre, fecha_umov) VALUES ('ZQ BORRADO', CURRENT_TIMESTAMP)");
    ejecuta("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, trasladadoretenido, "
                          "impuestolocal, clavesat) VALUES ('ZQIMP', 3, 'Tasa', '0.030000', 'T', '0', '003')");

    auto frm = abre();
    abreArticulo(*frm, codigo);
    frm->btnModificar->click();
    escribe(frm->txtDescripCorta, QStringLiteral("DESCRIPCION CAMBIADA"));
    if (impuesto) {
      // This dialog is handled through the object names of its children, so no cast to its class
      // is needed.
      DialogTester::queueModal([](QDialog& d) {
        auto* lista = d.findChild<QTreeView*>(QStringLiteral("lstImpuestos"));
        const QAbstractItemModel* m = lista->model();
        for (int i = 0; i < m->rowCount(); ++i)
          if (m->index(i, 2).data().toString() == QLatin1String("ZQIMP"))
            lista->setCurrentIndex(m->index(i, 2));
        d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
      });
      frm->btnAgregarImpuesto->click();
      // The tax just added is expected at the end of the list. Checking it here proves that the
      // choice reached the article before the row is deleted.
      QCOMPARE(frm->Impuestos().Items(frm->Impuestos().Count() - 1)->Nombre(), QStringLiteral("ZQIMP"));
      ejecuta("DELETE FROM impuestos WHERE nombre = 'ZQIMP'");
    } else {
      // The order matters: the entry is chosen while it still exists and deleted before the save,
      // so only the save can notice that it is gone.
      frm->cmbDeptos->setCurrentIndex(frm->cmbDeptos->findText(QStringLiteral("ZQ BORRADO")));
      ejecuta("DELETE FROM departamentos WHERE nombre = 'ZQ BORRADO'");
    }
    frm->btnGuardar->click();
    // Exactly one error is required. A different count ends the test here, so at(0) below is
    // reached only when there is an element to read.
    QCOMPARE(errores().size(), 1);
    QVERIFY2(errores().at(0).contains(QStringLiteral("otra estación")), qPrintable(errores().at(0)));
    QCOMPARE(valor(QStringLiteral("SELECT departamento") + donde), depto);
    // The description was changed in the same edit and is valid in itself, so finding the old one
    // shows that the save was refused as a whole.
    QCOMPARE(valor(QStringLiteral("SELECT desc_corta") + donde), descripcion);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave)), impuestos);
    // Looks through the whole table, not just this article, for links to a tax that no longer
    // exists.
    QCOMPARE(valor("SELECT COUNT(*) FROM articulosimpuestos a WHERE NOT EXISTS "
                   "(SELECT 1 FROM impuestos i WHERE i.clave = a.impuesto)"),
             QStringLiteral("0"));
  }

  void listasDeAtributos_data() {
    // The columns are the menu action, the list type it must open, the article's field, the search
    // filter and the table. The type travels as an int, which QTest handles without registering
    // the enum.
    QTest::addColumn<QString>("accion");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("tabla");
    QTest::newRow("catálogos") << "mnuCatCatalogos" << int(Catalogos::tcCatalogos) << "txtCatalogo" << "cmbCatalogo"
                               << "catalogos";
    QTest::newRow("colores") << "mnuCatColores" << int(Catalogos::tcColores) << "txtColor" << "cmbColor"
                             << "colores";
    QTest::newRow("marcas") << "mnuCatMarcas" << int(Catalogos::tcMarcas) << "txtMarca" << "cmbMarca" << "marcas";
    QTest::newRow("modelos") << "mnuCatModelos" << int(Catalogos::tcModelos) << "txtModelo" << "cmbModelo"
                             << "modelos";
    QTest::newRow("tallas") << "mnuCatTallas" << int(Catalogos::tcTallas) << "txtTalla" << "cmbTalla" << "tallas";
  }
  void listasDeAtributos() {
    QFETCH(QString, accion);
    QFETCH(int, tipo);
    QFETCH(QString, campo);
    QFETCH(QString, filtro);
    QFETCH(QString, tabla);
    auto frm = abre();
    auto* edit = frm->findChild<AutocompleteEdit::TAutocompleteEdit*>(campo);
    auto* combo = frm->findChild<QComboBox*>(filtro);
    auto* item = frm->findChild<QAction*>(accion);
    // findChild returns null when either the name or the class does not match, so all three are
    // checked before use.
    QVERIFY(edit && combo && item);
    QVERIFY(item->isEnabled());
    QCOMPARE(item->parent(), frm->mnuCatalogosAtributos);
    // A choice made in the search filter survives the reload.
    combo->setCurrentIndex(combo->findText(QStringLiteral("DEFAULT")));
    // findText gives -1 for a missing text, which would leave the combo without a selection. This
    // makes sure there really is a choice for the reload to preserve.
    QCOMPARE(combo->currentText(), QStringLiteral("DEFAULT"));

    const QString nuevo = QStringLiteral("ZQ NUEVO");
    // Stays at -1 if the handler never runs, and no such type is expected by the data rows.
    int tipoVisto = -1;
    // Capturing by reference works here because the handler runs inside trigger() below, while
    // these locals are still alive.
    DialogTester::queueModal([&](QDialog& d) {
      auto& lista = static_cast<Catalogos::TfrmCatalogos&>(d);
      tipoVisto = lista.Tipo;
      lista.btnInsertar->click();
      escribe(lista.txtNombre, nuevo);
      lista.btnGuardar->click();
      // The list window must be closed for trigger() to return. The new name has been saved by
      // then, so rejecting the dialog does not undo it.
      lista.reject();
    });
    item->trigger();
    QCOMPARE(tipoVisto, tipo);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nombre = '%2'").arg(tabla, nuevo)),
             QStringLiteral("1"));
    QStringList propuestas;
    // Asks the field's own autocompletion for the new name. Requiring a list with just that name
    // also rules out a duplicate left by the reload.
    QVERIFY(edit->AutocompleteMan()->IsRecognized(nuevo, propuestas));
    QCOMPARE(propuestas, QStringList{nuevo});
    QVERIFY(combo->findText(nuevo) >= 0);
    QCOMPARE(combo->currentText(), QStringLiteral("DEFAULT"));
  }
};

TOLVAR_TEST_MAIN(TestArticulosCatalogos)
#include "tst_ArticulosCatalogos.moc"
