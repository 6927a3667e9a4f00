// The attribute lists window driven as an administrator would, for each of the five lists:
// its captions and messages, adding and renaming names, DEFAULT that cannot be deleted,
// deleting a name (its articles move to DEFAULT, all or nothing), and the shared position.
#include "support/Ventanas.h"

#include "catalogue/Catalogos.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using Catalogos::TCatalogosModel;
using Catalogos::TfrmCatalogos;
using ui::DialogTester;

using testenv::clic;
using testenv::escribe;
using testenv::inserta;
using testenv::textos;

namespace {

// Reads the names through the window's own view, so a check made with it covers what the user
// sees; the stored rows are checked apart, with scalar() and clave().
QStringList nombres(const TfrmCatalogos& w) { return testenv::columna(w.lstCatalogos, TCatalogosModel::colNombre); }

// Picks the row by its name and not by its position, so the tests don't depend on the order in
// which the window lists the names.
void clicFila(TfrmCatalogos& w, const QString& nombre)
{
  testenv::clicNombre(w.lstCatalogos, TCatalogosModel::colNombre, nombre);
}

} // namespace

// The tests put their rows in the tables before abre(), so that the window lists them when it
// shows. Several tests and data rows insert the same names again, so each run relies on init()
// giving it a demo database without the rows of the one before.
class TestCatalogos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Holds one window at a time. The reference that abre() returns is good only until the next
  // abre() or cleanup().
  std::unique_ptr<TfrmCatalogos> w_;

  // Works on the program's shared connection, which is there only between init() and cleanup().
  QString scalar(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }
  void exec(const QString& sql) { dm::dmDatos->sqlBase.ExecuteDirect(sql); }
  // Gives the key of the row with that name, or -1 when no row has it; the deletion checks rely on
  // the -1.
  int clave(const QString& tabla, const QString& nombre) { return testenv::clave(dm::dmDatos->sqlBase, tabla, nombre); }
  // The column's name is put into the text because an SQL parameter can stand for a value but not
  // for a column. With "color" and 5 the condition reads WHERE color = 5.
  int articulosCon(const QString& columna, int valor)
  {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE %1 = %2").arg(columna).arg(valor)).toInt();
  }
  // Gives the first n active articles the attribute.
  void asigna(const QString& columna, int valor, int n)
  {
    // ORDER BY clave makes FIRST pick the same articles on each run. The tests later expect
    // exactly n articles with the value, so the demo data must hold at least n active ones.
    exec(QStringLiteral("UPDATE articulos SET %1 = %2 WHERE clave IN (SELECT FIRST %3 clave FROM articulos "
                        "WHERE estatus = 'A' ORDER BY clave)")
             .arg(columna)
             .arg(valor)
             .arg(n));
  }

  // Opens the window on one list, the way the program would: build it, say which list, show it. A
  // second call in the same test replaces the first window.
  TfrmCatalogos& abre(int tipo)
  {
    w_ = std::make_unique<TfrmCatalogos>();
    // Tipo has to be set before the window shows, because the captions, the table read and the
    // messages all depend on it.
    w_->Tipo = tipo;
    testenv::muestra(w_.get());
    return *w_;
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    // The window goes first, while the demo's data module and connection that it works with are
    // still open.
    w_.reset();
    testenv::CierraDemo(folder_);
  }

  // The messages are written out in full for each list because the article changes with the noun
  // ("Un Catálogo", "Una Marca") and so does the punctuation. The type is given as a plain number
  // from 0 to 4, which fixes the values and not just the names of the constants.
  void cadaLista_data()
  {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("vacio");
    QTest::addColumn<QString>("duplicado");
    QTest::addColumn<QString>("msgDefault");
    QTest::newRow("catálogos") << 0 << "Catálogos" << "Catálogo" << "catalogos" << "catalogo"
                               << "Introduce un Catálogo" << "El Catálogo ya existe"
                               << "No se puede Eliminar el Catálogo DEFAULT.";
    QTest::newRow("marcas") << 1 << "Marcas" << "Marca" << "marcas" << "marca" << "Introduce una Marca"
                            << "La Marca ya existe" << "No se puede Eliminar la Marca DEFAULT.";
    QTest::newRow("modelos") << 2 << "Modelos" << "Modelo" << "modelos" << "modelo" << "Introduce un Modelo"
                             << "El Modelo ya existe" << "No se puede Eliminar el Modelo DEFAULT.";
    QTest::newRow("colores") << 3 << "Colores" << "Color" << "colores" << "color" << "Introduce un Color"
                             << "El Color ya existe" << "No se puede Eliminar el Color DEFAULT.";
    // This last message has no full stop, unlike the other four, and the comparison is exact.
    QTest::newRow("tallas") << 4 << "Tallas" << "Talla" << "tallas" << "talla" << "Introduce una Talla"
                            << "La Talla ya existe" << "No se puede Eliminar la Talla DEFAULT";
  }
  // One list from end to end: captions, an empty and a repeated name refused, a name added,
  // given to articles, DEFAULT refused, the name deleted and its articles moved to DEFAULT.
  void cadaLista()
  {
    QFETCH(int, tipo);
    QFETCH(QString, titulo);
    QFETCH(QString, campo);
    QFETCH(QString, tabla);
    QFETCH(QString, columna);
    QFETCH(QString, vacio);
    QFETCH(QString, duplicado);
    QFETCH(QString, msgDefault);

    TfrmCatalogos& w = abre(tipo);
    QCOMPARE(w.windowTitle(), titulo);
    // The group box and the column header carry the singular, while the window title carries the
    // plural.
    QCOMPARE(w.grpCatalogo->title(), campo);
    QCOMPARE(w.lstCatalogos->model()->headerData(TCatalogosModel::colNombre, Qt::Horizontal).toString(), campo);
    // The key stays in the model as a column of its own, but the user must not see it.
    QVERIFY(w.lstCatalogos->isColumnHidden(TCatalogosModel::colClave));
    QVERIFY(nombres(w).contains(QStringLiteral("DEFAULT")));
    // The label is compared with a count of the whole table, with no condition on estatus.
    QCOMPARE(w.lblRegistros->text(),
             QStringLiteral("Registros: %1").arg(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla))));
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QCOMPARE(w.height(), TfrmCatalogos::kAlturaConsulta);

    // An empty name goes the whole way to the save, so the refusal comes from the window's own
    // check.
    inserta(w, QString());
    QCOMPARE(textos(), QStringList{QStringLiteral("Error: ") + vacio});
    // After a refusal the cursor is back in the name box, ready for another try.
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);
    // The recorded messages pile up until they are cleared, and textos() is compared as a whole
    // list. Cancelling then leaves the insertion, so that the next inserta() starts from Consulta.
    DialogTester::clear();
    clic(w.btnCancelar);

    inserta(w, QStringLiteral("DEFAULT"));
    QCOMPARE(textos(), QStringList{QStringLiteral("Error: ") + duplicado});
    // A refused name doesn't end the insertion: the window stays in Insertar until the user
    // corrects it or cancels.
    QCOMPARE(w.Modo(), QStringLiteral("Insertar"));
    DialogTester::clear();
    clic(w.btnCancelar);

    // The second of slack allows for a stored time that loses its fraction. A save at 10:00:05.300
    // read back as 10:00:05.000 is still later than 10:00:04.300.
    const QDateTime desde = QDateTime::currentDateTime().addSecs(-1);
    inserta(w, QStringLiteral("prueba"));
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));
    // The name was typed in lower case and is looked up in capitals, so this also shows that the
    // window stores it in capitals.
    const int nueva = clave(tabla, QStringLiteral("PRUEBA"));
    QVERIFY(nueva > 0);
    QCOMPARE(scalar(QStringLiteral("SELECT estatus FROM %1 WHERE clave = %2").arg(tabla).arg(nueva)), QStringLiteral("A"));
    // A query of its own, and not scalar(), so that the time is compared as a date and not as
    // text.
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral("SELECT fecha_umov FROM %1 WHERE clave = %2").arg(tabla).arg(nueva));
    q.Open();
    QVERIFY(q.Fields(0).AsDateTime() >= desde);
    QVERIFY(nombres(w).contains(QStringLiteral("PRUEBA")));
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));

    const int claveDefault = clave(tabla, QStringLiteral("DEFAULT"));
    asigna(columna, nueva, 3);
    // Counted after asigna(), because the three articles may have been on DEFAULT before. If 10
    // were there, 7 are left now, and the deletion further down must bring the count back to 7 + 3
    // = 10.
    const int enDefault = articulosCon(columna, claveDefault);

    clicFila(w, QStringLiteral("DEFAULT"));
    // The answer must be queued before the click, since the question is asked and answered while
    // the click is being handled.
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    // The refusal comes after the user has confirmed, so there are two messages in this order. The
    // question says "Catalogo", without the accent, for all five lists.
    QCOMPARE(textos(), (QStringList{QStringLiteral("Eliminar: Se eliminará el Catalogo seleccionado"),
                                    QStringLiteral("Error: ") + msgDefault}));
    // The same key as before shows that the row was left alone and not deleted and made again.
    QCOMPARE(clave(tabla, QStringLiteral("DEFAULT")), claveDefault);

    DialogTester::clear();
    clicFila(w, QStringLiteral("PRUEBA"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    QCOMPARE(textos(), QStringList{QStringLiteral("Eliminar: Se eliminará el Catalogo seleccionado")});
    QCOMPARE(clave(tabla, QStringLiteral("PRUEBA")), -1);
    // Both counts are needed: no article may still point at the deleted key, and the three must
    // have landed on DEFAULT and not somewhere else.
    QCOMPARE(articulosCon(columna, nueva), 0);
    QCOMPARE(articulosCon(columna, claveDefault), enDefault + 3);
    QVERIFY(!nombres(w).contains(QStringLiteral("PRUEBA")));
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
  }

  // Takes the same path as the deletion in cadaLista() up to the answer. With IDCANCEL both the
  // row and the two articles that use it must stay as they were.
  void eliminarCanceladoNoCambiaNada()
  {
    exec(QStringLiteral("INSERT INTO colores (nombre, estatus) VALUES ('ROJO', 'A')"));
    const int rojo = clave(QStringLiteral("colores"), QStringLiteral("ROJO"));
    asigna(QStringLiteral("color"), rojo, 2);
    TfrmCatalogos& w = abre(Catalogos::tcColores);
    clicFila(w, QStringLiteral("ROJO"));
    DialogTester::queueAnswer(ui::IDCANCEL);
    clic(w.btnEliminar);
    QCOMPARE(clave(QStringLiteral("colores"), QStringLiteral("ROJO")), rojo);
    QCOMPARE(articulosCon(QStringLiteral("color"), rojo), 2);
  }

  // A name another workstation renamed or deleted after this window listed it is neither
  // renamed nor deleted here in silence: the window says so and lists the names as stored.
  void otraEstacionLoCambio_data()
  {
    QTest::addColumn<bool>("elimina");
    QTest::addColumn<QString>("otra");
    QTest::addColumn<QString>("mensaje");
    // The names other than DEFAULT that the table must hold at the end, empty when there are none.
    QTest::addColumn<QString>("queda");
    QTest::newRow("renombrar uno renombrado")
        << false << "UPDATE colores SET nombre = 'ROJO OSCURO' WHERE nombre = 'ROJO'"
        << "Error: Otra estación cambió el registro mientras se editaba aquí. No se guardó nada." << "ROJO OSCURO";
    QTest::newRow("eliminar uno eliminado") << true << "DELETE FROM colores WHERE nombre = 'ROJO'"
                                            << "Error: El registro ya no existe: otra estación lo eliminó." << "";
  }
  void otraEstacionLoCambio()
  {
    QFETCH(bool, elimina);
    QFETCH(QString, otra);
    QFETCH(QString, mensaje);
    QFETCH(QString, queda);
    exec(QStringLiteral("INSERT INTO colores (nombre, estatus) VALUES ('ROJO', 'A')"));
    TfrmCatalogos& w = abre(Catalogos::tcColores);
    clicFila(w, QStringLiteral("ROJO"));
    // The lambda makes the other station's change after this window has listed ROJO, so the window
    // acts on a row that is out of date. One message is expected, which for the deletion means
    // that the usual question is not part of the returned list.
    QCOMPARE(testenv::actuaTrasOtraEstacion(w, elimina, [&] { exec(otra); }, QStringLiteral("GUINDA")),
             QStringList{mensaje});
    // LIST joins the names with commas, so the single value also shows that nothing else, such as
    // GUINDA, was stored. This counts on the demo's colours holding just DEFAULT.
    QCOMPARE(scalar(QStringLiteral("SELECT LIST(nombre) FROM colores WHERE nombre <> 'DEFAULT'")), queda);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    // In the rename the grid must show ROJO OSCURO, which it can only know by reading the table
    // again. In the deletion queda is empty and both sides are false, so no blank name may be
    // listed.
    QCOMPARE(nombres(w).contains(queda), !queda.isEmpty());
  }

  // Another workstation stores the same name while this window saves it: the save waits for
  // the other one's commit, then refuses the name with the list's message, stores nothing and
  // keeps it typed for editing.
  void otraEstacionGuardaElMismoNombre_data()
  {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<bool>("renombra");  // here: the row VIEJO renamed NUEVO, or NUEVO inserted
    QTest::addColumn<QString>("otra");   // there, on the row :otro (OTRO)
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("colores, insertan los dos")
        << int(Catalogos::tcColores) << "colores" << false
        << "INSERT INTO colores (nombre, estatus) SELECT 'NUEVO', 'A' FROM colores WHERE clave = :otro"
        << "Error: El Color ya existe";
    QTest::newRow("marcas, renombran los dos") << int(Catalogos::tcMarcas) << "marcas" << true
                                               << "UPDATE marcas SET nombre = 'NUEVO' WHERE clave = :otro"
                                               << "Error: La Marca ya existe";
  }
  void otraEstacionGuardaElMismoNombre()
  {
    QFETCH(int, tipo);
    QFETCH(QString, tabla);
    QFETCH(bool, renombra);
    QFETCH(QString, otra);
    QFETCH(QString, mensaje);
    // Both rows are made in both cases, although the insertion has no need to rename VIEJO, so
    // that the steps and checks below are the same for the two.
    for (const char* nombre : {"VIEJO", "OTRO"})
      exec(QStringLiteral("INSERT INTO %1 (nombre, estatus) VALUES ('%2', 'A')").arg(tabla, QLatin1String(nombre)));
    const int viejo = clave(tabla, QStringLiteral("VIEJO"));
    TfrmCatalogos& w = abre(tipo);
    clicFila(w, QStringLiteral("VIEJO"));
    // Takes the folder and not a connection, because the other station has to work apart from this
    // window for its uncommitted change to make the save wait.
    QCOMPARE(testenv::guardaMientrasOtraEstacion(w, renombra, QStringLiteral("NUEVO"), *folder_, otra,
                                                 clave(tabla, QStringLiteral("OTRO"))),
             QStringList{mensaje});
    // Exactly one NUEVO: the other station's row was committed and this window's was not stored
    // beside it.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nombre = 'NUEVO'").arg(tabla)), QStringLiteral("1"));
    // VIEJO keeps its name in both cases: the rename was refused, and the insertion had no
    // business with that row.
    QCOMPARE(scalar(QStringLiteral("SELECT nombre FROM %1 WHERE clave = %2").arg(tabla).arg(viejo)), QStringLiteral("VIEJO"));
    // The window stays in the mode it was in, unlike in otraEstacionLoCambio(), where it goes back
    // to Consulta. Here the row is still there and another name is enough to go on.
    QCOMPARE(w.Modo(), renombra ? QStringLiteral("Modificar") : QStringLiteral("Insertar"));
    QCOMPARE(w.txtNombre->text(), QStringLiteral("NUEVO"));
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);
  }

  // The steps build on each other: CHICA is saved unchanged, refused as GRANDE, then stored with
  // an apostrophe, and DEFAULT comes last.
  void renombrar()
  {
    exec(QStringLiteral("INSERT INTO tallas (nombre, estatus) VALUES ('CHICA', 'A')"));
    exec(QStringLiteral("INSERT INTO tallas (nombre, estatus) VALUES ('GRANDE', 'A')"));
    const int chica = clave(QStringLiteral("tallas"), QStringLiteral("CHICA"));
    TfrmCatalogos& w = abre(Catalogos::tcTallas);

    // Its own name passes the duplicate check.
    clicFila(w, QStringLiteral("CHICA"));
    // Modificar works on the row clicked just before, and fills the name box from it.
    clic(w.btnModificar);
    QCOMPARE(w.Modo(), QStringLiteral("Modificar"));
    QCOMPARE(w.height(), TfrmCatalogos::kAlturaEdicion);
    QCOMPARE(w.txtNombre->text(), QStringLiteral("CHICA"));
    clic(w.btnGuardar);
    QVERIFY(DialogTester::records().isEmpty());

    // The save before this one ended the edit, so the row has to be chosen and opened again.
    clicFila(w, QStringLiteral("CHICA"));
    clic(w.btnModificar);
    escribe(w.txtNombre, QStringLiteral("GRANDE"));
    clic(w.btnGuardar);
    QCOMPARE(textos(), QStringList{QStringLiteral("Error: La Talla ya existe")});
    // The refusal left the window editing the same row, so the next name is typed straight over
    // GRANDE with no new click on Modificar.
    DialogTester::clear();

    // Apostrophes are names like any other.
    escribe(w.txtNombre, QStringLiteral("CH'ICA"));
    clic(w.btnGuardar);
    QVERIFY(DialogTester::records().isEmpty());
    // Looked up by key because the apostrophe in CH'ICA would end the quoted text early if the
    // name were put into the SQL.
    QCOMPARE(scalar(QStringLiteral("SELECT nombre FROM tallas WHERE clave = %1").arg(chica)), QStringLiteral("CH'ICA"));

    // DEFAULT may be renamed; only its deletion is refused.
    clicFila(w, QStringLiteral("DEFAULT"));
    clic(w.btnModificar);
    escribe(w.txtNombre, QStringLiteral("SIN TALLA"));
    clic(w.btnGuardar);
    QVERIFY(DialogTester::records().isEmpty());
    // The demo's DEFAULT size has key 1. Renaming keeps the key, so the articles that point at it
    // now read SIN TALLA.
    QCOMPARE(clave(QStringLiteral("tallas"), QStringLiteral("SIN TALLA")), 1);
  }

  // Blanks around a name are not part of it: the grid and the article window show names
  // trimmed and look them up trimmed, so a name of blanks is empty and a name with a blank
  // before it is the name without it.
  void nombresConBlancos_data()
  {
    QTest::addColumn<bool>("renombra");   // Modificar on CHICA, else Insertar
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("mensaje");   // empty: stored
    // Left empty in the refused cases, where the test returns before using it.
    QTest::addColumn<QString>("guardado");
    QTest::newRow("only blanks") << false << "   " << "Introduce una Talla" << "";
    QTest::newRow("new with blanks around") << false << "  MEDIANA " << "" << "MEDIANA";
    // Compared as typed, " GRANDE" would differ from GRANDE and pass. The refusal shows that the
    // blanks go before the duplicate check and not after it.
    QTest::newRow("new, another's name after a blank") << false << " GRANDE" << "La Talla ya existe" << "";
    QTest::newRow("renamed to blanks") << true << "  " << "Introduce una Talla" << "";
    QTest::newRow("renamed, another's name after a blank") << true << " GRANDE" << "La Talla ya existe" << "";
    QTest::newRow("renamed with blanks around") << true << " CHIQUITA  " << "" << "CHIQUITA";
  }
  void nombresConBlancos()
  {
    QFETCH(bool, renombra);
    QFETCH(QString, tecleado);
    QFETCH(QString, mensaje);
    QFETCH(QString, guardado);
    exec(QStringLiteral("INSERT INTO tallas (nombre, estatus) VALUES ('CHICA', 'A')"));
    exec(QStringLiteral("INSERT INTO tallas (nombre, estatus) VALUES ('GRANDE', 'A')"));
    const int chica = clave(QStringLiteral("tallas"), QStringLiteral("CHICA"));
    // Taken before the window acts, so that a refused name can be shown to have added no row.
    const QString cuantas = scalar(QStringLiteral("SELECT COUNT(*) FROM tallas"));
    TfrmCatalogos& w = abre(Catalogos::tcTallas);
    if (renombra) {
      clicFila(w, QStringLiteral("CHICA"));
      clic(w.btnModificar);
    } else {
      clic(w.btnInsertar);
    }
    escribe(w.txtNombre, tecleado);
    clic(w.btnGuardar);
    // The refused cases end inside this block. The count catches a row added by mistake, and the
    // name read by key catches a rename made by mistake.
    if (!mensaje.isEmpty()) {
      QCOMPARE(textos(), QStringList{QStringLiteral("Error: ") + mensaje});
      QCOMPARE(QApplication::focusWidget(), w.txtNombre);
      QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tallas")), cuantas);
      QCOMPARE(scalar(QStringLiteral("SELECT nombre FROM tallas WHERE clave = %1").arg(chica)), QStringLiteral("CHICA"));
      return;
    }
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));
    // The brackets make stray blanks show. In SQL, = ignores blanks at the end, so the WHERE would
    // also find "CHIQUITA  ", but the result would then be "[CHIQUITA  ]" and not "[CHIQUITA]".
    QCOMPARE(scalar(QStringLiteral("SELECT '[' || nombre || ']' FROM tallas WHERE nombre = '%1'").arg(guardado)),
             QStringLiteral("[%1]").arg(guardado));
    // The new name must sit on CHICA's old key: a rename changes the row and doesn't replace it.
    if (renombra) QCOMPARE(clave(QStringLiteral("tallas"), guardado), chica);
  }

  // Without a DEFAULT row deleting stops with an error and changes nothing.
  void sinDefaultNoSeElimina()
  {
    // Renaming the row takes DEFAULT away while the articles that use it keep a valid key.
    exec(QStringLiteral("UPDATE marcas SET nombre = 'GENERICA' WHERE nombre = 'DEFAULT'"));
    exec(QStringLiteral("INSERT INTO marcas (nombre, estatus) VALUES ('ACME', 'A')"));
    const int acme = clave(QStringLiteral("marcas"), QStringLiteral("ACME"));
    asigna(QStringLiteral("marca"), acme, 2);
    TfrmCatalogos& w = abre(Catalogos::tcMarcas);
    clicFila(w, QStringLiteral("ACME"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    // The question and then the error. Only the word DEFAULT is looked for in the error, so its
    // wording is free to change.
    QCOMPARE(DialogTester::records().size(), 2);
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("DEFAULT")), qPrintable(DialogTester::last().text));
    QCOMPARE(clave(QStringLiteral("marcas"), QStringLiteral("ACME")), acme);
    QCOMPARE(articulosCon(QStringLiteral("marca"), acme), 2);
  }

  // The row cannot go (the database refuses): the articles keep their name.
  void unBorradoFallidoNoMueveArticulos()
  {
    exec(QStringLiteral("INSERT INTO modelos (nombre, estatus) VALUES ('M1', 'A')"));
    exec(QStringLiteral("CREATE EXCEPTION E_PRUEBA_BORRADO 'borrado rechazado'"));
    // The trigger refuses the deletion inside the database, whatever the window checked before. If
    // the articles have already been moved by then, only undoing the whole transaction gives them
    // their model back. The exception has to exist before the trigger that names it.
    exec(QStringLiteral("CREATE TRIGGER T_PRUEBA_BORRADO FOR modelos BEFORE DELETE AS BEGIN "
                        "EXCEPTION E_PRUEBA_BORRADO; END"));
    const int m1 = clave(QStringLiteral("modelos"), QStringLiteral("M1"));
    asigna(QStringLiteral("modelo"), m1, 4);
    TfrmCatalogos& w = abre(Catalogos::tcModelos);
    clicFila(w, QStringLiteral("M1"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    QCOMPARE(DialogTester::records().size(), 2);
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("borrado rechazado")));
    QCOMPARE(articulosCon(QStringLiteral("modelo"), m1), 4);
    QCOMPARE(clave(QStringLiteral("modelos"), QStringLiteral("M1")), m1);
    // The failure must also end the transaction; one left open would take in whatever the program
    // does next on this shared connection.
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // Clicks the second row because the first might carry the mark just from opening the window. The
  // icon comes from the model, in its colMarca column, and the row without focus must give no
  // decoration at all.
  void laFilaEnfocadaLlevaLaMarca()
  {
    TfrmCatalogos& w = abre(Catalogos::tcMarcas);
    QVERIFY(nombres(w).size() >= 2);
    clicFila(w, nombres(w).at(1));
    auto* m = w.lstCatalogos->model();
    QVERIFY(!m->index(1, TCatalogosModel::colMarca).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(m->index(0, TCatalogosModel::colMarca).data(Qt::DecorationRole).isNull());
  }

  // The key goes to the window itself and not to one of its controls, and no question may keep it
  // open.
  void escapeCierraLaVentana()
  {
    TfrmCatalogos& w = abre(Catalogos::tcMarcas);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }

  // One position for every list.
  void recuerdaSuPosicion()
  {
    const QString ini = folder_->file(QStringLiteral("config.ini"));
    {
      // The block ends the file object before the window opens and reads the same config.ini.
      ini::TIniFile f(ini);
      f.WriteInteger(QStringLiteral("Catalogos"), QStringLiteral("Posx"), 150);
      f.WriteInteger(QStringLiteral("Catalogos"), QStringLiteral("Posy"), 70);
    }
    {
      // Another block, so that this reference can't be used after the abre() below has destroyed
      // the window behind it.
      TfrmCatalogos& w = abre(Catalogos::tcColores);
      QCOMPARE(w.pos(), QPoint(150, 70));
      w.move(210, 130);
      // Closing is what stores 210, 130. The next window is of another list and must open there,
      // since the section has one Posx and one Posy with no list in their names.
      w.close();
    }
    TfrmCatalogos& w = abre(Catalogos::tcTallas);
    QCOMPARE(w.pos(), QPoint(210, 130));
  }
};

// The class has Q_OBJECT and is defined in a .cpp, so the moc file has to be included here at the
// end for the test to link.
TOLVAR_TEST_MAIN(TestCatalogos)
#include "tst_Catalogos.moc"
