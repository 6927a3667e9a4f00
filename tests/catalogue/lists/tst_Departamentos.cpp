// The departments window driven as an administrator would: the list, adding and renaming a
// department with the rows it writes, the name checks, DEFAULT that can be neither changed
// nor deleted, deleting (its articles move to DEFAULT, all or nothing), and the window's place
// in config.ini.
#include "support/Ventanas.h"

#include "catalogue/lists/Departamentos.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>

using Departamentos::TDepartamentosModel;
using Departamentos::TfrmDepartamentos;
using ui::DialogTester;

using testenv::clic;
using testenv::escribe;
using testenv::inserta;
using testenv::textos;

namespace {

// Drives the departments window with clicks and keys and then checks three things: the list, the
// mode the window is in, and the rows in the database. Each test opens a fresh demo, changes rows
// through exec() if it needs to, and calls abre(), which builds and shows the window; selecting a
// row by name comes before modifying or deleting it. Answers to confirmations are queued before
// the click that raises them, and the messages seen are read back through textos(). The tests also
// cover rows changed by another workstation between listing and saving.
QStringList nombres(const TfrmDepartamentos& w)
{
  return testenv::columna(w.lstDepartamentos, TDepartamentosModel::colNombre);
}

// Selects by visible name, since the position of a row changes when departments are added or
// renamed.
void clicFila(TfrmDepartamentos& w, const QString& nombre)
{
  testenv::clicNombre(w.lstDepartamentos, TDepartamentosModel::colNombre, nombre);
}

void dobleClicFila(TfrmDepartamentos& w, const QString& nombre)
{
  testenv::dobleClicNombre(w.lstDepartamentos, TDepartamentosModel::colNombre, nombre);
}

} // namespace

// w_ is declared after folder_, so the window is also destroyed before the demo it works on.
class TestDepartamentos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TfrmDepartamentos> w_;

  // Reads through the program's own connection and gives the value as text. The tests rely on an
  // empty string when no row matches.
  QString scalar(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }
  void exec(const QString& sql) { dm::dmDatos->sqlBase.ExecuteDirect(sql); }
  // Gives the key of a department, or -1 when no row has that name; the tests use -1 to show that
  // a name is not stored.
  int clave(const QString& nombre)
  {
    return testenv::clave(dm::dmDatos->sqlBase, QStringLiteral("departamentos"), nombre);
  }
  // Counts by key and not by name, so it still works after the department was renamed or deleted.
  int articulosDe(int departamento)
  {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE departamento = %1").arg(departamento)).toInt();
  }

  // The window lists the rows as they are at this moment, so changes made with exec() to prepare a
  // test must come first. The reference is good until the next abre() or cleanup().
  TfrmDepartamentos& abre()
  {
    w_ = std::make_unique<TfrmDepartamentos>();
    testenv::muestra(w_.get());
    return *w_;
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  // The window must go first: it works with the data module that CierraDemo shuts down.
  void cleanup()
  {
    w_.reset();
    testenv::CierraDemo(folder_);
  }

  void muestraLosDepartamentosPorNombre()
  {
    TfrmDepartamentos& w = abre();
    QCOMPARE(w.windowTitle(), QStringLiteral("Departamentos"));
    const QStringList lista = nombres(w);
    QCOMPARE(lista.size(), scalar(QStringLiteral("SELECT COUNT(*) FROM departamentos")).toInt());
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: %1").arg(lista.size()));
    // The expected order is built from the same names, so the test does not depend on which
    // departments the demo has.
    QStringList ordenada = lista;
    std::sort(ordenada.begin(), ordenada.end());
    QCOMPARE(lista, ordenada);
    QVERIFY(lista.contains(QStringLiteral("DEFAULT")));
    QVERIFY(lista.contains(QStringLiteral("VINOS Y LICORES")));
    // The key column is part of the model but is not shown to the user.
    QVERIFY(w.lstDepartamentos->isColumnHidden(TDepartamentosModel::colClave));
    QCOMPARE(w.lstDepartamentos->model()->headerData(TDepartamentosModel::colNombre, Qt::Horizontal).toString(),
             QStringLiteral("Departamento"));

    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    // While browsing, the editing buttons are off and the name is read-only; insert and modify
    // turn this round and make the window taller.
    QVERIFY(w.btnInsertar->isEnabled() && w.btnModificar->isEnabled() && w.btnEliminar->isEnabled());
    QVERIFY(!w.btnGuardar->isEnabled() && !w.btnCancelar->isEnabled());
    QVERIFY(w.txtNombre->isReadOnly());
    QVERIFY(!w.grpDepartamento->isVisible());
    QCOMPARE(w.height(), TfrmDepartamentos::kAlturaConsulta);
  }

  void sinFilasNoSePuedeModificarNiEliminar()
  {
    // The articles let go of their departments first, so that no article points at a deleted row.
    exec(QStringLiteral("UPDATE articulos SET departamento = NULL"));
    exec(QStringLiteral("DELETE FROM departamentos"));
    TfrmDepartamentos& w = abre();
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 0"));
    QVERIFY(w.btnInsertar->isEnabled());
    QVERIFY(!w.btnModificar->isEnabled() && !w.btnEliminar->isEnabled());
    // The handlers are called directly because a click on a disabled button does nothing. They
    // have to return on their own with no row selected: no message and no change of mode.
    w.btnModificarClick();
    w.btnEliminarClick();
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QVERIFY(DialogTester::records().isEmpty());
  }

  // A new name is stored trimmed, with a GUID in braces and the time of the change; names
  // with apostrophes are stored as they are.
  void insertaUnDepartamento_data()
  {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("simple") << "CARNES" << "CARNES";
    // Inserted names are stored in capitals.
    QTest::newRow("minúsculas") << "farmacia" << "FARMACIA";
    QTest::newRow("blancos alrededor") << "  JUGUETES " << "JUGUETES";
    QTest::newRow("apóstrofo") << "D'LUJO" << "D'LUJO";
    // Quotes and a semicolon must end up as plain text in the name and not as part of a statement.
    QTest::newRow("comillas y punto y coma") << "\"X\"; DROP" << "\"X\"; DROP";
  }
  void insertaUnDepartamento()
  {
    QFETCH(QString, tecleado);
    QFETCH(QString, guardado);
    TfrmDepartamentos& w = abre();
    // Counted before inserting, because the demo's own number of departments is not fixed here.
    const int antes = int(nombres(w).size());
    clic(w.btnInsertar);
    QCOMPARE(w.Modo(), QStringLiteral("Insertar"));
    QCOMPARE(w.height(), TfrmDepartamentos::kAlturaInsertar);
    QVERIFY(w.grpDepartamento->isVisible());
    QVERIFY(!w.btnInsertar->isEnabled() && !w.btnModificar->isEnabled() && !w.btnEliminar->isEnabled());
    QVERIFY(w.btnGuardar->isEnabled() && w.btnCancelar->isEnabled());
    // The name box takes the focus by itself, so the user can type straight after pressing insert.
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);
    QTest::keyClicks(w.txtNombre, tecleado);
    // One second of margin, so that a stored time cut to whole seconds does not fall before the
    // start of the save.
    const QDateTime desde = QDateTime::currentDateTime().addSecs(-1);
    // Enter saves: "Guardar" is the default button.
    QTest::keyClick(w.txtNombre, Qt::Key_Return);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));

    const int nueva = clave(guardado);
    QVERIFY(nueva > 0);
    // The window points at the new row after saving, not at the one selected before.
    QCOMPARE(w.Clave(), nueva);
    const QString guid = scalar(QStringLiteral("SELECT guid FROM departamentos WHERE clave = %1").arg(nueva));
    // Capital hexadecimal digits in groups of 8, 4, 4, 4 and 12, inside braces.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")).match(guid).hasMatch(),
             qPrintable(guid));
    // scalar() gives text; a query of its own is needed to read the column as a date and compare
    // it.
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral("SELECT fecha_umov FROM departamentos WHERE clave = %1").arg(nueva));
    q.Open();
    const QDateTime fecha = q.Fields(0).AsDateTime();
    QVERIFY2(fecha >= desde && fecha <= QDateTime::currentDateTime(), qPrintable(fecha.toString(Qt::ISODate)));

    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QCOMPARE(w.height(), TfrmDepartamentos::kAlturaConsulta);
    QVERIFY(w.txtNombre->text().isEmpty());
    QCOMPARE(nombres(w).size(), antes + 1);
    QVERIFY(nombres(w).contains(guardado));
    // The focus returns to the insert button, so several departments can be added one after
    // another.
    QCOMPARE(QApplication::focusWidget(), w.btnInsertar);
  }

  void nombresRechazados_data()
  {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("vacío") << "" << "Introduce el nombre del departamento";
    QTest::newRow("solo blancos") << "   " << "Introduce el nombre del departamento";
    QTest::newRow("repetido") << "BEBIDAS" << "El departamento ya existe";
    // Inserted names are trimmed before the search for duplicates, so blanks do not get a repeated
    // name through.
    QTest::newRow("repetido con blancos") << "  BEBIDAS " << "El departamento ya existe";
    QTest::newRow("DEFAULT") << "DEFAULT" << "El departamento ya existe";
  }
  void nombresRechazados()
  {
    QFETCH(QString, tecleado);
    QFETCH(QString, mensaje);
    TfrmDepartamentos& w = abre();
    // Compared again at the end to show that a refused name adds no row.
    const QString cuantos = scalar(QStringLiteral("SELECT COUNT(*) FROM departamentos"));
    clic(w.btnInsertar);
    QTest::keyClicks(w.txtNombre, tecleado);
    clic(w.btnGuardar);
    // textos() joins caption and text as "Error: ...", and comparing the whole list also proves
    // that no second message appeared.
    QCOMPARE(textos(), QStringList{QStringLiteral("Error: ") + mensaje});
    QCOMPARE(w.Modo(), QStringLiteral("Insertar"));
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM departamentos")), cuantos);
  }

  void modificaUnDepartamento()
  {
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    const QString guid = scalar(QStringLiteral("SELECT guid FROM departamentos WHERE clave = %1").arg(bebidas));
    // A double click on a row starts the edit, the same as selecting it and pressing modify.
    dobleClicFila(w, QStringLiteral("BEBIDAS"));
    QCOMPARE(w.Modo(), QStringLiteral("Modificar"));
    QCOMPARE(w.height(), TfrmDepartamentos::kAlturaModificar);
    QCOMPARE(w.txtNombre->text(), QStringLiteral("BEBIDAS"));
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);
    // Its own name passes the duplicate check.
    clic(w.btnGuardar);
    QVERIFY(DialogTester::records().isEmpty());

    // The save above went back to browsing, so the row is selected again before the next edit.
    clicFila(w, QStringLiteral("BEBIDAS"));
    clic(w.btnModificar);
    // LACTEOS belongs to another department, so this rename has to be refused and the edit kept
    // open.
    escribe(w.txtNombre, QStringLiteral("LACTEOS"));
    clic(w.btnGuardar);
    QCOMPARE(textos(), QStringList{QStringLiteral("Error: El departamento ya existe")});
    QCOMPARE(w.Modo(), QStringLiteral("Modificar"));

    DialogTester::clear();
    // A modified name is stored as typed, its blanks included; the key and GUID stay.
    escribe(w.txtNombre, QStringLiteral(" REFRESCOS"));
    clic(w.btnGuardar);
    QVERIFY(DialogTester::records().isEmpty());
    // The brackets make the leading blank visible and keep it from being lost on the way: the
    // stored value is " REFRESCOS".
    QCOMPARE(scalar(QStringLiteral("SELECT '[' || nombre || ']' FROM departamentos WHERE clave = %1").arg(bebidas)),
             QStringLiteral("[ REFRESCOS]"));
    QCOMPARE(scalar(QStringLiteral("SELECT guid FROM departamentos WHERE clave = %1").arg(bebidas)), guid);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    // The list shows the same name without its blank.
    QVERIFY(nombres(w).contains(QStringLiteral("REFRESCOS")));
    QVERIFY(!nombres(w).contains(QStringLiteral("BEBIDAS")));
  }

  // A modified name is stored as typed, but blanks around it do not make another
  // department's name new: the list and the filters show names trimmed.
  void renombradoConElNombreDeOtro_data()
  {
    QTest::addColumn<QString>("tecleado");
    QTest::newRow("as it is") << "LACTEOS";
    QTest::newRow("blank before") << " LACTEOS";
    QTest::newRow("blanks around") << "  LACTEOS ";
  }
  void renombradoConElNombreDeOtro()
  {
    QFETCH(QString, tecleado);
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    clicFila(w, QStringLiteral("BEBIDAS"));
    clic(w.btnModificar);
    escribe(w.txtNombre, tecleado);
    clic(w.btnGuardar);
    QCOMPARE(textos(), QStringList{QStringLiteral("Error: El departamento ya existe")});
    QCOMPARE(w.Modo(), QStringLiteral("Modificar"));
    // Read by key: the refused rename left the stored name as it was, not just the list.
    QCOMPARE(scalar(QStringLiteral("SELECT nombre FROM departamentos WHERE clave = %1").arg(bebidas)),
             QStringLiteral("BEBIDAS"));
  }

  void unDepartamentoSinGuidRecibeUno()
  {
    const int lacteos = clave(QStringLiteral("LACTEOS"));
    // Prepares a row that has no GUID; saving a change is what gives it one.
    exec(QStringLiteral("UPDATE departamentos SET guid = NULL WHERE clave = %1").arg(lacteos));
    TfrmDepartamentos& w = abre();
    clicFila(w, QStringLiteral("LACTEOS"));
    clic(w.btnModificar);
    escribe(w.txtNombre, QStringLiteral("LECHE"));
    clic(w.btnGuardar);
    QVERIFY(DialogTester::records().isEmpty());
    const QString guid = scalar(QStringLiteral("SELECT guid FROM departamentos WHERE clave = %1").arg(lacteos));
    // 38 characters: 32 hexadecimal digits, 4 hyphens and 2 braces.
    QVERIFY2(guid.startsWith(QLatin1Char('{')) && guid.size() == 38, qPrintable(guid));
  }

  void defaultNoSeModifica()
  {
    TfrmDepartamentos& w = abre();
    // COALESCE is needed because joining text with NULL gives NULL, which would hide the name as
    // well. Key 1 is DEFAULT in the demo.
    const QString antes = scalar(QStringLiteral("SELECT nombre || '|' || COALESCE(guid, '') FROM departamentos WHERE clave = 1"));
    clicFila(w, QStringLiteral("DEFAULT"));
    clic(w.btnModificar);
    escribe(w.txtNombre, QStringLiteral("GENERAL"));
    clic(w.btnGuardar);
    QCOMPARE(textos(), QStringList{QStringLiteral("Error: No se puede Modificar el departamento DEFAULT.")});
    // The refusal leaves the window in its edit, so the user has to cancel or correct the name.
    QCOMPARE(w.Modo(), QStringLiteral("Modificar"));
    QCOMPARE(scalar(QStringLiteral("SELECT nombre || '|' || COALESCE(guid, '') FROM departamentos WHERE clave = 1")), antes);

    // After "Cancelar" a new department goes in as usual.
    DialogTester::clear();
    // Leaving the refused edit must not carry anything over into the insert that follows.
    clic(w.btnCancelar);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    inserta(w, QStringLiteral("CARNES"));
    QVERIFY(DialogTester::records().isEmpty());
    QVERIFY(clave(QStringLiteral("CARNES")) > 0);
  }

  void defaultVacioDaLosDosMensajes()
  {
    TfrmDepartamentos& w = abre();
    clicFila(w, QStringLiteral("DEFAULT"));
    clic(w.btnModificar);
    escribe(w.txtNombre, QString());
    clic(w.btnGuardar);
    // Both checks run and each one speaks, the empty name first; the first refusal does not cut
    // off the second.
    QCOMPARE(textos(), (QStringList{QStringLiteral("Error: Introduce el nombre del departamento"),
                                    QStringLiteral("Error: No se puede Modificar el departamento DEFAULT.")}));
    QCOMPARE(scalar(QStringLiteral("SELECT nombre FROM departamentos WHERE clave = 1")), QStringLiteral("DEFAULT"));
  }

  void eliminarMueveLosArticulosADefault()
  {
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    const int suyos = articulosDe(bebidas);
    const int enDefault = articulosDe(1);
    // Without articles of its own the move to DEFAULT would prove nothing.
    QVERIFY(suyos > 0);
    clicFila(w, QStringLiteral("BEBIDAS"));
    // The answer has to be waiting before the click, because the confirmation blocks until it is
    // answered.
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    QCOMPARE(textos(), QStringList{QStringLiteral("Eliminar: Se eliminará el departamento seleccionado")});
    QCOMPARE(DialogTester::last().flags & ui::MB_TYPEMASK, ui::MB_OKCANCEL);
    QCOMPARE(clave(QStringLiteral("BEBIDAS")), -1);
    QCOMPARE(articulosDe(bebidas), 0);
    // Every article arrives: with 4 in BEBIDAS and 10 in DEFAULT, for instance, DEFAULT must end
    // with 14.
    QCOMPARE(articulosDe(1), enDefault + suyos);
    QVERIFY(!nombres(w).contains(QStringLiteral("BEBIDAS")));
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: %1").arg(nombres(w).size()));
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
  }

  // Another workstation deleted or renamed the department after this window listed it: a
  // rename or a delete of it here is not done in silence; the window says so, writes nothing
  // and lists the departments as stored.
  void otraEstacionLoCambio_data()
  {
    // The two flags cross into four cases, each with its own message; the rename ones add that
    // nothing was saved, the delete of a renamed row that it was not deleted.
    QTest::addColumn<bool>("elimina");  // here: delete, or rename to REFRESCOS
    QTest::addColumn<bool>("borrado");  // there: deleted (its articles moved to DEFAULT), or renamed BEBIDAS FRIAS
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("renombrar uno eliminado")
        << false << true << "Error: El registro ya no existe: otra estación lo eliminó. No se guardó nada.";
    QTest::newRow("renombrar uno renombrado")
        << false << false << "Error: Otra estación cambió el registro mientras se editaba aquí. No se guardó nada.";
    QTest::newRow("eliminar uno eliminado") << true << true << "Error: El registro ya no existe: otra estación lo eliminó.";
    QTest::newRow("eliminar uno renombrado")
        << true << false << "Error: Otra estación cambió el registro después de mostrarlo aquí. No se eliminó.";
  }
  void otraEstacionLoCambio()
  {
    QFETCH(bool, elimina);
    QFETCH(bool, borrado);
    QFETCH(QString, mensaje);
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    const int suyos = articulosDe(bebidas);
    clicFila(w, QStringLiteral("BEBIDAS"));
    // The lambda plays the other workstation: its change lands after BEBIDAS was listed and
    // selected here and before this window writes its own.
    const QStringList dicho = testenv::actuaTrasOtraEstacion(
        w, elimina,
        [&] {
          if (borrado) {
            // The articles are moved before the row is deleted, the same result a delete in this
            // window leaves.
            exec(QStringLiteral("UPDATE articulos SET departamento = 1 WHERE departamento = %1").arg(bebidas));
            exec(QStringLiteral("DELETE FROM departamentos WHERE clave = %1").arg(bebidas));
          } else {
            exec(QStringLiteral("UPDATE departamentos SET nombre = 'BEBIDAS FRIAS' WHERE clave = %1").arg(bebidas));
          }
        },
        QStringLiteral("REFRESCOS"));
    QCOMPARE(dicho, QStringList{mensaje});
    // For the deleted case the query finds no row and scalar() gives an empty string, so one
    // comparison serves both cases.
    const QString queda = borrado ? QString() : QStringLiteral("BEBIDAS FRIAS");
    QCOMPARE(scalar(QStringLiteral("SELECT nombre FROM departamentos WHERE clave = %1").arg(bebidas)), queda);
    QCOMPARE(clave(QStringLiteral("REFRESCOS")), -1);
    // When the row was deleted there, its articles are already in DEFAULT; when it was only
    // renamed, they must all still be here, also after the refused delete.
    QCOMPARE(articulosDe(bebidas), borrado ? 0 : suyos);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    // The window reloads after the refusal: the other workstation's name is listed if the row is
    // still there, and the old BEBIDAS is gone either way.
    QCOMPARE(nombres(w).contains(queda), !borrado);
    QVERIFY(!nombres(w).contains(QStringLiteral("BEBIDAS")));
  }

  // Another workstation stores the same name while this window saves it: the save waits for
  // the other one's commit, then refuses the name, stores nothing and keeps it typed for editing.
  void otraEstacionGuardaElMismoNombre_data()
  {
    QTest::addColumn<bool>("renombra");  // here: BEBIDAS renamed CARNES, or CARNES inserted
    // Each statement takes the key :otro so that all three can be run alike. In the inserts,
    // selecting from the row with that key yields exactly one new row.
    QTest::addColumn<QString>("otra");   // there, on the row :otro (LACTEOS)
    QTest::newRow("insertan los dos") << false
                                      << "INSERT INTO departamentos (nombre) SELECT 'CARNES' FROM departamentos "
                                         "WHERE clave = :otro";
    QTest::newRow("renombran los dos") << true << "UPDATE departamentos SET nombre = 'CARNES' WHERE clave = :otro";
    QTest::newRow("aquí se renombra, allá se inserta")
        << true << "INSERT INTO departamentos (nombre) SELECT 'CARNES' FROM departamentos WHERE clave = :otro";
  }
  void otraEstacionGuardaElMismoNombre()
  {
    QFETCH(bool, renombra);
    QFETCH(QString, otra);
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    const QString cuantos = scalar(QStringLiteral("SELECT COUNT(*) FROM departamentos"));
    // Only the rename cases act on this selection; inserting does not need it.
    clicFila(w, QStringLiteral("BEBIDAS"));
    QCOMPARE(testenv::guardaMientrasOtraEstacion(w, renombra, QStringLiteral("CARNES"), *folder_, otra,
                                                 clave(QStringLiteral("LACTEOS"))),
             QStringList{QStringLiteral("Error: El departamento ya existe")});
    // Exactly one CARNES: the other workstation's. Two would mean that both saves passed the
    // duplicate check at the same time.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM departamentos WHERE nombre = 'CARNES'")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT nombre FROM departamentos WHERE clave = %1").arg(bebidas)),
             QStringLiteral("BEBIDAS"));
    // If the other side inserted, there is one row more than before; if it renamed, the count
    // stays. This window adds none in either case.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM departamentos")),
             otra.startsWith(QStringLiteral("INSERT")) ? QString::number(cuantos.toInt() + 1) : cuantos);
    // The refused save keeps its mode and the typed name, so the user can correct it without
    // starting again.
    QCOMPARE(w.Modo(), renombra ? QStringLiteral("Modificar") : QStringLiteral("Insertar"));
    QCOMPARE(w.txtNombre->text(), QStringLiteral("CARNES"));
    QCOMPARE(QApplication::focusWidget(), w.txtNombre);

    // Once corrected, the name is stored as usual.
    DialogTester::clear();
    escribe(w.txtNombre, QStringLiteral("CARNES FRIAS"));
    clic(w.btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));
    QVERIFY(clave(QStringLiteral("CARNES FRIAS")) > 0);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
  }

  void eliminarCanceladoNoCambiaNada()
  {
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    const int suyos = articulosDe(bebidas);
    clicFila(w, QStringLiteral("BEBIDAS"));
    // Cancelling the confirmation must leave both the row and its articles alone.
    DialogTester::queueAnswer(ui::IDCANCEL);
    clic(w.btnEliminar);
    QCOMPARE(clave(QStringLiteral("BEBIDAS")), bebidas);
    QCOMPARE(articulosDe(bebidas), suyos);
  }

  void defaultNoSeElimina()
  {
    TfrmDepartamentos& w = abre();
    const int enDefault = articulosDe(1);
    clicFila(w, QStringLiteral("DEFAULT"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    // The confirmation comes first and the refusal only after it is accepted, so two messages are
    // expected.
    QCOMPARE(textos(), (QStringList{QStringLiteral("Eliminar: Se eliminará el departamento seleccionado"),
                                    QStringLiteral("Error: No se puede Eliminar el departamento DEFAULT.")}));
    // DEFAULT keeps its key as well, so articles that point at 1 stay valid.
    QCOMPARE(clave(QStringLiteral("DEFAULT")), 1);
    QCOMPARE(articulosDe(1), enDefault);
  }

  // The row cannot go (the database refuses): the articles stay in their department.
  void unBorradoFallidoNoMueveArticulos()
  {
    // The exception and the trigger make the database refuse any delete in this table, a failure
    // the window cannot foresee. Both belong to this test's own demo.
    exec(QStringLiteral("CREATE EXCEPTION E_PRUEBA_BORRADO 'borrado rechazado'"));
    exec(QStringLiteral("CREATE TRIGGER T_PRUEBA_BORRADO FOR departamentos BEFORE DELETE AS BEGIN "
                        "EXCEPTION E_PRUEBA_BORRADO; END"));
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    const int suyos = articulosDe(bebidas);
    clicFila(w, QStringLiteral("BEBIDAS"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    // The confirmation and then the error with the text of the database.
    QCOMPARE(DialogTester::records().size(), 2);
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("borrado rechazado")), qPrintable(DialogTester::last().text));
    QCOMPARE(clave(QStringLiteral("BEBIDAS")), bebidas);
    // If the articles had been moved and kept without the delete, this count would have dropped to
    // 0.
    QCOMPARE(articulosDe(bebidas), suyos);
    // A transaction left open would hold its locks and take in later statements, so the failure
    // has to end it.
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    QVERIFY(nombres(w).contains(QStringLiteral("BEBIDAS")));
  }

  // Without a DEFAULT row there is nowhere to move articles to: deleting and modifying stop
  // with an error and change nothing.
  void sinDefaultNoSeEliminaNiSeModifica()
  {
    // Key 1 still exists, now called GENERAL. The refusals below therefore show that DEFAULT is
    // looked for by its name and not by its key.
    exec(QStringLiteral("UPDATE departamentos SET nombre = 'GENERAL' WHERE clave = 1"));
    TfrmDepartamentos& w = abre();
    const int bebidas = clave(QStringLiteral("BEBIDAS"));
    const int suyos = articulosDe(bebidas);
    clicFila(w, QStringLiteral("BEBIDAS"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
    QCOMPARE(DialogTester::records().size(), 2);
    // Only the missing name is looked for in the text, since the exact wording is not what matters
    // here.
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("DEFAULT")));
    QCOMPARE(clave(QStringLiteral("BEBIDAS")), bebidas);
    QCOMPARE(articulosDe(bebidas), suyos);

    DialogTester::clear();
    clicFila(w, QStringLiteral("BEBIDAS"));
    clic(w.btnModificar);
    escribe(w.txtNombre, QStringLiteral("REFRESCOS"));
    clic(w.btnGuardar);
    // Modifying asks for no confirmation, so the error is the only record.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(clave(QStringLiteral("BEBIDAS")), bebidas);
  }

  // Escape is "Cancelar": it leaves the edit and keeps the window; a second Escape, while
  // browsing, closes the window as Cancel.
  void escapeCancelaLaEdicion()
  {
    TfrmDepartamentos& w = abre();
    clic(w.btnInsertar);
    QTest::keyClicks(w.txtNombre, QStringLiteral("CARNES"));
    // Sent to the name box, where the user would be typing; it must reach the window as a cancel
    // of the edit and not close it.
    QTest::keyClick(w.txtNombre, Qt::Key_Escape);
    QCOMPARE(w.Modo(), QStringLiteral("Consulta"));
    QCOMPARE(clave(QStringLiteral("CARNES")), -1);
    QVERIFY(w.isVisible());
    // Sent to the window itself, now browsing, where the same key closes it.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
  }

  void recuerdaSuPosicion()
  {
    const QString ini = folder_->file(QStringLiteral("config.ini"));
    {
      ini::TIniFile f(ini);
      f.WriteInteger(QStringLiteral("Departamentos"), QStringLiteral("Posx"), 140);
      f.WriteInteger(QStringLiteral("Departamentos"), QStringLiteral("Posy"), 90);
    }
    TfrmDepartamentos& w = abre();
    QCOMPARE(w.pos(), QPoint(140, 90));
    // The place is saved on closing, so the window is moved first and the file read only after
    // close().
    w.move(200, 120);
    w.close();
    // A new reader, so the values come from the file; the default 0 differs from both numbers and
    // would reveal a missing key.
    const ini::TIniFile f(ini);
    QCOMPARE(f.ReadInteger(QStringLiteral("Departamentos"), QStringLiteral("Posx"), 0), 200);
    QCOMPARE(f.ReadInteger(QStringLiteral("Departamentos"), QStringLiteral("Posy"), 0), 120);
  }
};

// The class has Q_OBJECT and lives in this .cpp, so its moc output is included right after.
TOLVAR_TEST_MAIN(TestDepartamentos)
#include "tst_Departamentos.moc"
