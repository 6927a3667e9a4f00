// The supplier catalogue driven as an administrator drives it, on the demo shop: the key
// proposed for a new supplier, saving and the checks before it (with the reactivation of an
// inactive supplier), a key stored by another register meanwhile, modifying with the key
// fixed, deleting, the searches, the last purchase, the fingerprints through the scripted
// reader, and the menu command of the main window.
#include "support/Autorizacion.h"
#include "support/OtraCaja.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/users/Acceso.h"
#include "core/users/Huellas.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/fingerprint/LectorSimulado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/suppliers/Proveedores.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

using Proveedores::TfrmProveedores;
using ui::DialogTester;

// Short names for the two input helpers used in nearly each test. They are plain function
// pointers, so any default argument of the helper is lost here and each call has to pass them all.
const auto clic = &testenv::clicActivo;
const auto escribe = &testenv::reescribe;
using testenv::columna;

// Qt Test runs the private slots only, so the helpers stand above that section and are never taken
// for tests. A slot ending in _data feeds its rows to the slot of the same name, and init() and
// cleanup() surround each row, so no row sees what another stored. A QVERIFY or QCOMPARE that
// fails inside a helper returns from the helper alone: the test goes on, already marked as failed.
class TestProveedores : public QObject, testenv::TiendaDemo {
  Q_OBJECT

  std::unique_ptr<TfrmProveedores> w_;
  // The scripted reader, shared with the fingerprint module. It is set only in the tests that
  // enrol or remove with a reader, and cleanup() takes it out of the module before letting it go.
  std::shared_ptr<fingerprint::TLectorSimulado> lector_;

  // Writes the row straight into the table, past the window and its checks, which is how a test
  // gets an inactive supplier or a given key. The trade name doubles as the fiscal name. Category,
  // telephone and last purchase stay unset, and both dates are fixed on 2023-01-02 so that a later
  // test can tell a kept capture date from a new one.
  void proveedor(int clave, const QString& nombre, const QString& estatus = QStringLiteral("A"),
                 const QString& rfc = QString()) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO proveedores (clave, nombre, nombrefiscal, rfc, estatus, fecha_cap, fecha_umov) "
                                 "VALUES (:c, :n, :n, :r, :e, '2023-01-02 10:00:00', '2023-01-02 10:00:00')"));
    q.ParamByName(QStringLiteral("c")).setAsInteger(clave);
    q.ParamByName(QStringLiteral("n")).setAsString(nombre);
    q.ParamByName(QStringLiteral("r")).setAsString(rfc);
    q.ParamByName(QStringLiteral("e")).setAsString(estatus);
    q.ExecSQL();
  }
  // No stored row names a supplier key: no purchases, payables, open purchases, article
  // links, fingerprints or warehouse exclusions.
  void sinReferencias() {
    // A key still named in one of these tables counts as taken when a new one is proposed. A test
    // that expects an exact key empties them first, or the demo shop's own rows could move the
    // result.
    for (const char* t : {"compras", "xpagar", "comprasbackupdet", "articulo_proveedores", "fingerproveedor",
                          "almacen_proveedores_excluidos"})
      ejecuta(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  }
  // Only the suppliers a test makes.
  void soloEstos(const QList<std::pair<int, QString>>& activos) {
    // Only the catalogue is emptied. Rows of other tables that name the deleted suppliers stay, so
    // a test that depends on the proposed key calls sinReferencias() as well.
    ejecuta(QStringLiteral("DELETE FROM proveedores"));
    for (const auto& [clave, nombre] : activos) proveedor(clave, nombre);
  }

  // The window as the menu command leaves it: prepared, the first search run.
  void abre() {
    // The steps keep this order: the window has to be on screen before it can take clicks and
    // focus, and prepared before its first search. Whatever a test wants the window to find at
    // opening (rows, current user, reader flag, config.ini) must be set before this call.
    w_ = std::make_unique<TfrmProveedores>();
    w_->resize(1100, 700);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->InicializaModulo();
    clic(w_->btnBuscar);
  }
  // The button is found by its id in the group: 0 orders by key, 1 by name, 2 by R.F.C.
  void eligeOrden(int orden) { clic(w_->rdgOrdenItems->button(orden)); }
  // A button of the data tab, clicked with that tab in front.
  void clicDatos(QAbstractButton* b) {
    // The page of a tab that is not current is hidden along with its buttons, so the data tab is
    // brought forward before the click.
    w_->pgeProveedores->setCurrentWidget(w_->tabDatos);
    clic(b);
  }
  // Finds the supplier by name and chooses it.
  void elige(const QString& nombre) {
    // Searches in name mode (button 1) and leaves the data tab in front, so the callers can click
    // its buttons directly with clic(). The supplier must be active, since the list shows no
    // others, and the name must be given exactly as stored.
    w_->pgeProveedores->setCurrentWidget(w_->tabBusqueda);
    clic(w_->rdgBuscarItems->button(1));
    escribe(w_->txtNombreBusq, nombre);
    clic(w_->btnBuscar);
    // The search may list several names that contain the text; the row is taken by the whole name
    // in column 1. With no such row indexOf gives -1, and the check stops here naming the supplier
    // looked for.
    const int fila = int(columna(w_->lstProveedores, 1).indexOf(nombre));
    QVERIFY2(fila >= 0, qPrintable(nombre));
    w_->lstProveedores->setCurrentIndex(w_->lstProveedores->model()->index(fila, 0));
    clic(w_->btnSeleccionar);
    QCOMPARE(w_->pgeProveedores->currentWidget(), w_->tabDatos);
  }
  // Each box since the last DialogTester::clear(), in order, as "caption: text". Questions are in
  // it as well as errors, so comparing the whole list also proves that no other box came up.
  QStringList mensajes() {
    QStringList r;
    for (const ui::DialogRecord& d : DialogTester::records()) r << d.caption + QStringLiteral(": ") + d.text;
    return r;
  }
  // A user with no row in privilegios, for the tests where a supervisor has to authorise.
  // RETURNING hands back the key the database gave, which the caller puts in iUsuarioActual.
  int creaVendedor() {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO usuarios (login, contra, nombre, tipousuario, estatus, fecha_cap, fecha_umov) "
                                 "VALUES ('VENDE', '', 'VENDEDOR', 2, 'A', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) RETURNING clave"));
    q.ExecSQL();
    return q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  // The template is mere filler: the tests that use this row count fingerprints and never read the
  // template back.
  void huella(int proveedor, int id) {
    ejecuta(QStringLiteral("INSERT INTO FingerProveedor (Proveedor, Id, Template) VALUES (%1, %2, 'AAAA')").arg(proveedor).arg(id));
  }

private Q_SLOTS:
  // The user and the reader flag are globals that some tests change (a seller as user, no reader),
  // so they are set again for each row. The shop has to be open before the data module connects to
  // it, and the dialog records are emptied last so that each test starts with none.
  void init() {
    AbreTienda();
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    Acceso::bLectorHuellas = true;
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
  }
  // Takes things down in the reverse order of their use: the window first, while the data module
  // and the reader it may call are still there, then the reader, the data module and the shop.
  void cleanup() {
    w_.reset();
    // Counted now because clear() below empties the queues. Anything left over means that a window
    // or question the test expected never opened.
    const int modales = DialogTester::pendingModals();
    const int respuestas = DialogTester::pendingAnswers();
    fingerprint::EstableceLector(nullptr);
    lector_.reset();
    // The pointer is global, so it is set to null after the delete; the next init() must not find
    // the address of a destroyed module.
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    CierraTienda();
    // Compared at the very end, because a failing QCOMPARE returns at once: placed higher, it
    // would skip the closing of the shop and spoil the next test as well.
    QCOMPARE(modales, 0);
    QCOMPARE(respuestas, 0);
  }

  // --- New suppliers ------------------------------------------------------------------------

  void claveNueva_data() {
    // The stored keys, in the order they are inserted, and the key the window must propose.
    QTest::addColumn<QList<int>>("claves");
    QTest::addColumn<QString>("propuesta");
    QTest::newRow("tabla vacía") << QList<int>{} << "1";
    // The highest key plus one: 57 + 1 = 58. Neither the gap at 1 nor the last key inserted (12)
    // matters, and claveNueva() stores 57 as inactive, so the keys of deactivated suppliers count
    // too.
    QTest::newRow("después de 57") << QList<int>{3, 57, 12} << "58";
    // The box holds four digits: past 9999 the lowest key free is proposed, whole.
    QTest::newRow("después de 9999") << QList<int>{1, 2, 9999} << "3";
    // With 9999 taken the search for a free key starts from the bottom: here 1 is free, while in
    // the row above 1 and 2 are taken and 3 comes out.
    QTest::newRow("después de 9999, el 1 libre") << QList<int>{2, 9999} << "1";
  }
  void claveNueva() {
    QFETCH(QList<int>, claves);
    QFETCH(QString, propuesta);
    // Catalogue and references are both emptied, so the proposal depends on nothing but the keys
    // of the row.
    ejecuta(QStringLiteral("DELETE FROM proveedores"));
    sinReferencias();
    // Key 57 is the one stored as inactive; the others are active.
    for (int c : claves) proveedor(c, QStringLiteral("PROV %1").arg(c), c == 57 ? QStringLiteral("I") : QStringLiteral("A"));
    abre();
    clicDatos(w_->btnInsertar);
    QCOMPARE(w_->txtClave->text(), propuesta);
    QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    QVERIFY(!w_->pgeProveedores->isTabVisible(w_->pgeProveedores->indexOf(w_->tabBusqueda)));
    // The company's locality and state, today's date, the first category.
    QCOMPARE(w_->txtLocalidad->text(), valor(QStringLiteral("SELECT TRIM(localidad) FROM empresa")));
    QCOMPARE(w_->txtEstado->text(), valor(QStringLiteral("SELECT TRIM(estado) FROM empresa")));
    QCOMPARE(w_->txtFechaCap->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(w_->cmbCategorias->currentText(), QStringLiteral("DEFAULT"));
    // The length of a GUID written with braces: 32 hexadecimal digits, 4 hyphens and 2 braces make
    // 38.
    QCOMPARE(w_->Guid().size(), 38);

    // The name is the only box filled in: a name is enough for a supplier to be saved under the
    // proposed key. It is typed in lower case and stored in capitals.
    escribe(w_->txtNombre, QStringLiteral("nuevo"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM proveedores WHERE clave = %1").arg(propuesta)), QStringLiteral("NUEVO"));
    // After the save the window stands on the supplier just stored, not on the one shown before.
    QCOMPARE(w_->Clave(), propuesta.toInt());
  }

  // Suppliers gone (the data reset's "&Proveedores" deletes them) whose purchases, payables
  // or open purchases stay: a new supplier takes none of the keys those rows still name,
  // neither the proposed key nor one typed.
  void claveDeProveedorBorrado_data() {
    // Each row names supplier 40 in one table only, so each of the three tables is proved on its
    // own.
    QTest::addColumn<QString>("fila");   // a stored row naming supplier 40
    QTest::newRow("compra") << "INSERT INTO compras (proveedor, documento, estatus) VALUES (40, 'F-1', 'A')";
    QTest::newRow("cuenta por pagar") << "INSERT INTO xpagar (compra, proveedor, importe) VALUES (1, 40, 100)";
    QTest::newRow("compra abierta") << "INSERT INTO comprasbackupdet (ticket, caja, usuario, cveproveedor, codigo, "
                                       "articulo, cantidad) VALUES (1, 1, 1, 40, 'X', 'X', 1)";
  }
  // The catalogue holds only supplier 3, yet 41 is proposed and not 4, because the stored row
  // still names 40. The 40 typed by hand is then refused, and 41 goes through in the same editing
  // session. The row is inserted after sinReferencias(), which would otherwise delete it.
  void claveDeProveedorBorrado() {
    QFETCH(QString, fila);
    soloEstos({{3, QStringLiteral("TRES")}});
    sinReferencias();
    ejecuta(fila);
    abre();
    clicDatos(w_->btnInsertar);
    QCOMPARE(w_->txtClave->text(), QStringLiteral("41"));
    escribe(w_->txtClave, QStringLiteral("40"));
    escribe(w_->txtNombre, QStringLiteral("NUEVO"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{QStringLiteral("Error: ") + Proveedores::kClaveEnUso});
    QCOMPARE(w_->focusWidget(), w_->txtClave);
    QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    // The refusal must leave no transaction open, or the register would go on holding what the
    // save had begun.
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores")), QStringLiteral("1"));
    // Drops the refusal, so that the next comparison speaks of the second save only.
    DialogTester::clear();
    escribe(w_->txtClave, QStringLiteral("41"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM proveedores WHERE clave = 41")), QStringLiteral("NUEVO"));
  }

  // What the window does to the text before storing it: capitals for the name and the street,
  // small letters for the mail, and both ' and \" turned into a backtick, so o'brien becomes
  // O`BRIEN and \"la paz\" becomes `LA PAZ`. The fiscal name is left empty and takes the value of
  // the name.
  void altaConComillasYNombreFiscalVacio() {
    abre();
    // The key of the category the window shows by default. It must exist, or the comparison
    // further down would be between two empty texts.
    const QString categoria = valor(QStringLiteral("SELECT clave FROM categorias WHERE tipo = 'P' AND nombre = 'DEFAULT'"));
    QVERIFY(!categoria.isEmpty());
    clicDatos(w_->btnInsertar);
    const QString clave = w_->txtClave->text();
    escribe(w_->txtNombre, QStringLiteral("abarrotes o'brien"));
    escribe(w_->txtCalle, QStringLiteral("av. \"la paz\" 12"));
    escribe(w_->txtCorreo, QStringLiteral("Ventas@OBrien.example"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT nombre, nombrefiscal, calle, ecorreo, categoria, estatus, Guid, fecha_cap "
                                 "FROM proveedores WHERE clave = :c"));
    // The key was read from the box before saving, so the row is looked up under the key that was
    // proposed.
    q.ParamByName(QStringLiteral("c")).setAsInteger(clave.toInt());
    q.Open();
    QVERIFY(!q.Eof());
    QCOMPARE(q.Fields(0).AsString(), QStringLiteral("ABARROTES O`BRIEN"));
    QCOMPARE(q.Fields(1).AsString(), QStringLiteral("ABARROTES O`BRIEN"));
    QCOMPARE(q.Fields(2).AsString(), QStringLiteral("AV. `LA PAZ` 12"));
    QCOMPARE(q.Fields(3).AsString(), QStringLiteral("ventas@obrien.example"));
    QCOMPARE(q.Fields(4).AsString(), categoria);
    QCOMPARE(q.Fields(5).AsString(), QStringLiteral("A"));
    // The identifier stored is the one the window already had, not another made while saving.
    QCOMPARE(q.Fields(6).AsString(), w_->Guid());
    QVERIFY(!q.Fields(7).IsNull());
    // Back in "Consulta" with the data still shown, and the new supplier in the list.
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    // A plain save stays on the data tab; a reactivation, tested further down, goes back to the
    // search tab.
    QCOMPARE(w_->pgeProveedores->currentWidget(), w_->tabDatos);
    QCOMPARE(w_->txtNombreFiscal->text(), QStringLiteral("ABARROTES O`BRIEN"));
    QVERIFY(w_->txtNombre->isReadOnly());
    QVERIFY(columna(w_->lstProveedores, 1).contains(QStringLiteral("ABARROTES O`BRIEN")));
  }

  // A failed check shows its message, stores nothing and leaves the window editing.
  void validaciones_data() {
    QTest::addColumn<QString>("clave");   // typed over the proposed key; "-" keeps it
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::newRow("sin clave") << "" << "NUEVO" << "Introduce la clave del proveedor" << "txtClave";
    // A zero counts as no key and gets the same message as an empty box.
    QTest::newRow("clave cero") << "0" << "NUEVO" << "Introduce la clave del proveedor" << "txtClave";
    // Three blanks are as good as no name. The key stays as proposed, so only the name can be at
    // fault.
    QTest::newRow("sin nombre") << "-" << "   " << "Introduce el nombre del proveedor" << "txtNombre";
    QTest::newRow("nombre de otro activo") << "-" << "LACTEOS" << "El nombre del proveedor ya existe" << "txtNombre";
    QTest::newRow("clave de otro activo") << "20" << "NUEVO" << "La clave del proveedor ya existe" << "txtClave";
  }
  // LACTEOS, with key 20, is the only supplier, so a count of 1 at the end proves that nothing was
  // stored. The name box must still hold exactly what was typed, even the three blanks, so that
  // the user can correct it.
  void validaciones() {
    QFETCH(QString, clave);
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    soloEstos({{20, QStringLiteral("LACTEOS")}});
    abre();
    clicDatos(w_->btnInsertar);
    if (clave != QLatin1String("-")) escribe(w_->txtClave, clave);
    escribe(w_->txtNombre, nombre);
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{QStringLiteral("Error: ") + mensaje});
    // Compared by object name because the data rows are built before the window exists and can
    // hold no pointer to a box.
    QCOMPARE(w_->focusWidget()->objectName(), foco);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores")), QStringLiteral("1"));
    QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    QCOMPARE(w_->txtNombre->text(), nombre);
  }

  // The key box takes digits only.
  void claveSoloDigitos() {
    abre();
    clicDatos(w_->btnInsertar);
    escribe(w_->txtClave, QStringLiteral("1a-2'"));
    QCOMPARE(w_->txtClave->text(), QStringLiteral("12"));
  }

  // Typing the key or the name of an inactive supplier offers to reactivate it.
  void reactivacion_data() {
    // The rows cross what was typed (the name or the key of the inactive supplier) with the answer
    // to the question. Estatus is what supplier 30 must have at the end.
    QTest::addColumn<bool>("porClave");
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QString>("estatus");
    QTest::addColumn<QStringList>("despues");   // boxes shown after the question
    QTest::newRow("nombre, sí") << false << ui::IDYES << "A" << QStringList{};
    QTest::newRow("nombre, no") << false << ui::IDNO << "I" << QStringList{"Error: El nombre del proveedor ya existe"};
    QTest::newRow("clave, sí") << true << ui::IDYES << "A" << QStringList{};
    QTest::newRow("clave, no") << true << ui::IDNO << "I" << QStringList{"Error: El nombre del proveedor ya existe"};
  }
  // Supplier 30 DORMIDO is inactive, so it is missing from the list until a Yes brings it back. A
  // Yes ends the insertion and discards what was typed; a No leaves the window inserting and the
  // supplier inactive.
  void reactivacion() {
    QFETCH(bool, porClave);
    QFETCH(int, respuesta);
    QFETCH(QString, estatus);
    QFETCH(QStringList, despues);
    soloEstos({{1, QStringLiteral("ACTIVO")}});
    proveedor(30, QStringLiteral("DORMIDO"), QStringLiteral("I"));
    abre();
    QCOMPARE(columna(w_->lstProveedores, 1), QStringList{QStringLiteral("ACTIVO")});
    clicDatos(w_->btnInsertar);
    if (porClave) {
      escribe(w_->txtClave, QStringLiteral("30"));
      escribe(w_->txtNombre, QStringLiteral("OTRO"));
    } else {
      // Typed in small letters on purpose: it still has to match DORMIDO as stored.
      escribe(w_->txtNombre, QStringLiteral("dormido"));
    }
    // Queued before the click, because the question opens and is answered inside it.
    DialogTester::queueAnswer(respuesta);
    clic(w_->btnGuardar);
    const QList<ui::DialogRecord> cajas = DialogTester::records();
    QVERIFY(!cajas.isEmpty());
    QCOMPARE(cajas[0].caption, QStringLiteral("Error"));
    QCOMPARE(cajas[0].text, porClave ? Proveedores::kClaveInactiva : Proveedores::kNombreInactivo);
    // The first box is the question itself, checked just above; mid(1) leaves what came after it.
    QCOMPARE(mensajes().mid(1), despues);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM proveedores WHERE clave = 30")), estatus);
    // Two suppliers before and two after: reactivating changes the row of 30 and inserts none,
    // whatever the answer.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores")), QStringLiteral("2"));
    if (respuesta == ui::IDYES) {
      QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
      QCOMPARE(w_->pgeProveedores->currentWidget(), w_->tabBusqueda);
      // The supplier comes back as it was: in the case by key OTRO had been typed, and the list
      // still shows DORMIDO.
      QCOMPARE(columna(w_->lstProveedores, 1), (QStringList{QStringLiteral("ACTIVO"), QStringLiteral("DORMIDO")}));
    } else {
      QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    }
  }

  // Another register stored a supplier under the same key after the checks: the save says
  // so, stores nothing and the window keeps editing.
  void claveTomadaEntreTanto() {
    // The supplier is stored before the trigger exists, since the trigger would make its insertion
    // fail too. When the window inserts MIO, the trigger first inserts OTRA CAJA under the same
    // key, so MIO then meets a duplicate. The IF on the name keeps the trigger from calling itself
    // again for its own row.
    soloEstos({{1, QStringLiteral("ACTIVO")}});
    sinReferencias();
    // The other register's row arrives inside our save, between the check and the insert.
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("CREATE TRIGGER T_OTRA_CAJA FOR proveedores BEFORE INSERT AS BEGIN "
                           "IF (NEW.nombre <> 'OTRA CAJA') THEN "
                           "INSERT INTO proveedores (clave, nombre, estatus) VALUES (NEW.clave, 'OTRA CAJA', 'A'); END"));
    abre();
    clicDatos(w_->btnInsertar);
    QCOMPARE(w_->txtClave->text(), QStringLiteral("2"));
    escribe(w_->txtNombre, QStringLiteral("MIO"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{QStringLiteral("Error: La clave del proveedor ya existe")});
    QCOMPARE(w_->focusWidget(), w_->txtClave);
    QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    // Only ACTIVO is left: the row written by the trigger belonged to the same save and was undone
    // with it.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores")), QStringLiteral("1"));
  }

  // Another workstation stores a supplier of the same name while this one saves: the save
  // waits for its commit, then refuses the name, stores nothing and keeps editing.
  void otraEstacionGuardaElMismoNombre_data() {
    // The three rows cover insert against insert, rename against rename, and rename against
    // insert. The inserts are written as a SELECT on :otro so that each statement takes the same
    // single parameter.
    QTest::addColumn<bool>("modifica");   // here: SIETE renamed MIO, or MIO inserted
    QTest::addColumn<QString>("otra");    // there, on the supplier :otro (OCHO)
    QTest::newRow("insertan los dos") << false
                                      << "INSERT INTO proveedores (clave, nombre, estatus) SELECT 50, 'MIO', 'A' "
                                         "FROM proveedores WHERE clave = :otro";
    QTest::newRow("renombran los dos") << true << "UPDATE proveedores SET nombre = 'MIO' WHERE clave = :otro";
    QTest::newRow("aquí se renombra, allá se inserta")
        << true << "INSERT INTO proveedores (clave, nombre, estatus) SELECT 50, 'MIO', 'A' FROM proveedores WHERE clave = :otro";
  }
  // Here the clash is on the name and not on the key: the other station uses key 50 or renames 8,
  // so no duplicate key can stop this save and the check of the name has to do it.
  void otraEstacionGuardaElMismoNombre() {
    QFETCH(bool, modifica);
    QFETCH(QString, otra);
    soloEstos({{7, QStringLiteral("SIETE")}, {8, QStringLiteral("OCHO")}});
    sinReferencias();
    abre();
    if (modifica) {
      elige(QStringLiteral("SIETE"));
      clic(w_->btnModificar);
    } else {
      clicDatos(w_->btnInsertar);
    }
    escribe(w_->txtNombre, QStringLiteral("MIO"));
    // Started before the click, so that its change is still uncommitted when this window saves,
    // and finished before the checks, so that they count what it stored.
    testenv::OtraCaja otraEstacion(*folder_, otra, 8, 700);
    clic(w_->btnGuardar);
    otraEstacion.Termina();
    QCOMPARE(mensajes(), QStringList{QStringLiteral("Error: El nombre del proveedor ya existe")});
    // Exactly one MIO, the one from the other station. Supplier 7 keeps its name in each case,
    // also where this window was renaming it.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores WHERE nombre = 'MIO'")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(nombre) FROM proveedores WHERE clave = 7")), QStringLiteral("SIETE"));
    QCOMPARE(w_->Modo(), modifica ? QStringLiteral("Modificar") : QStringLiteral("Insertar"));
    QCOMPARE(w_->txtNombre->text(), QStringLiteral("MIO"));
    QCOMPARE(w_->focusWidget(), w_->txtNombre);
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // --- Modify and delete --------------------------------------------------------------------

  void modificarConClaveFija() {
    // One editing session, taken step by step: the key cannot change, the name of another supplier
    // is refused, and its own name is accepted. The last point needs the check for repeated names
    // to leave out the supplier being edited.
    soloEstos({{7, QStringLiteral("SIETE")}, {8, QStringLiteral("OCHO")}});
    abre();
    elige(QStringLiteral("SIETE"));
    // No category stored: the first one is shown.
    QCOMPARE(w_->cmbCategorias->currentText(), QStringLiteral("DEFAULT"));
    clic(w_->btnModificar);
    QCOMPARE(w_->Modo(), QStringLiteral("Modificar"));
    QVERIFY(!w_->txtNombre->isReadOnly());
    // The stored key cannot be typed over.
    escribe(w_->txtClave, QStringLiteral("99"));
    QCOMPARE(w_->txtClave->text(), QStringLiteral("7"));
    // Another active supplier's name is refused.
    escribe(w_->txtNombre, QStringLiteral("OCHO"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{QStringLiteral("Error: El nombre del proveedor ya existe")});
    // Forgets the refusal, so that the save below can be checked for having shown no box at all.
    DialogTester::clear();
    // Its own name and key pass; the other fields change, the capture date stays.
    escribe(w_->txtNombre, QStringLiteral("SIETE"));
    escribe(w_->txtTelefono, QStringLiteral("4421234567"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT telefono FROM proveedores WHERE clave = 7")), QStringLiteral("4421234567"));
    // The supplier had no category. Saving stores the one the window was showing, though nobody
    // chose it.
    QCOMPARE(valor(QStringLiteral("SELECT categoria FROM proveedores WHERE clave = 7")),
             valor(QStringLiteral("SELECT clave FROM categorias WHERE tipo = 'P' AND nombre = 'DEFAULT'")));
    // The date as one number: 2023 * 10000 + 1 * 100 + 2 = 20230102, the day given by proveedor().
    // Today's number would mean that the save had overwritten the capture date.
    QCOMPARE(valor(QStringLiteral("SELECT EXTRACT(YEAR FROM fecha_cap) * 10000 + EXTRACT(MONTH FROM fecha_cap) * 100 + "
                                  "EXTRACT(DAY FROM fecha_cap) FROM proveedores WHERE clave = 7")),
             QStringLiteral("20230102"));
    // Still two suppliers: the change was made on the row itself and added no other.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores")), QStringLiteral("2"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores WHERE clave = 7 AND nombre = 'SIETE'")), QStringLiteral("1"));
  }

  // Another workstation saved the supplier while this window modified it: the boxes left as
  // shown keep what it stored; deleted (deactivated) meanwhile, the supplier is not brought back
  // nor taken as saved, the window says so and goes back to the search.
  void otraEstacionGuardoMientras_data() {
    // The change made by the other station, the boxes expected here, and the row as it must end.
    // In the first row 999 and CALLE DE OTRA come from there and ENCARGADO AQUI from here; in the
    // second the row stays inactive with nothing from this window.
    QTest::addColumn<QString>("otra");
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<QString>("queda");  // estatus|telefono|calle|encargado afterwards
    QTest::newRow("otros campos")
        << "UPDATE proveedores SET telefono = '999', calle = 'CALLE DE OTRA' WHERE clave = 7" << QStringList()
        << "A|999|CALLE DE OTRA|ENCARGADO AQUI";
    QTest::newRow("eliminado")
        << "UPDATE proveedores SET estatus = 'I' WHERE clave = 7"
        << QStringList{QStringLiteral(
               "Error: El proveedor fue eliminado en otra estación mientras se editaba aquí. No se guardó nada.")}
        << "I|||";
  }
  void otraEstacionGuardoMientras() {
    QFETCH(QString, otra);
    QFETCH(QStringList, mensajes);
    QFETCH(QString, queda);
    soloEstos({{7, QStringLiteral("SIETE")}, {8, QStringLiteral("OCHO")}});
    abre();
    elige(QStringLiteral("SIETE"));
    clic(w_->btnModificar);
    // Runs after Modificar, so the boxes still show the values from before the change. Saving each
    // box as shown would wipe out the other station's telephone and street.
    ejecuta(otra);
    escribe(w_->txtEncargado, QStringLiteral("ENCARGADO AQUI"));
    clic(w_->btnGuardar);
    // The fetched variable has the same name as the method and hides it, hence the this->.
    QCOMPARE(this->mensajes(), mensajes);
    // Joining a NULL with || gives NULL for the whole text, so each field that may be empty goes
    // through COALESCE.
    QCOMPARE(valor(QStringLiteral("SELECT estatus || '|' || COALESCE(telefono, '') || '|' || COALESCE(calle, '') || '|' || "
                                  "COALESCE(encargado, '') FROM proveedores WHERE clave = 7")),
             queda);
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    // SIETE must be in the list only in the row that expects no error; once deactivated it must be
    // gone from the refreshed list.
    QCOMPARE(columna(w_->lstProveedores, 1).contains(QStringLiteral("SIETE")), mensajes.isEmpty());
  }

  // Saved, then modified again without choosing it anew: a box set back to what it showed
  // before the first save is stored too; so is a box of a supplier just inserted that happens
  // to hold what the supplier shown before it held.
  void modificarOtraVez_data() {
    // Both rows go through the telephones 111, 222 and 111 again. If the window still compared
    // with what it showed at the start, the last 111 would look untouched and 222 would stay
    // stored.
    QTest::addColumn<bool>("insertado");
    QTest::newRow("modificado dos veces") << false;
    QTest::newRow("insertado y luego modificado") << true;
  }
  void modificarOtraVez() {
    QFETCH(bool, insertado);
    soloEstos({{7, QStringLiteral("SIETE")}});
    ejecuta(QStringLiteral("UPDATE proveedores SET telefono = '111' WHERE clave = 7"));
    abre();
    // SIETE is chosen in the insertion case too: its 111 is the old value that must not be
    // mistaken for that of the new supplier.
    elige(QStringLiteral("SIETE"));
    int clave = 7;
    if (insertado) {
      clicDatos(w_->btnInsertar);
      escribe(w_->txtNombre, QStringLiteral("OCHO"));
      escribe(w_->txtTelefono, QStringLiteral("222"));
      clic(w_->btnGuardar);
      clave = w_->Clave();
      QCOMPARE(valor(QStringLiteral("SELECT telefono FROM proveedores WHERE clave = %1").arg(clave)), QStringLiteral("222"));
    } else {
      clic(w_->btnModificar);
      escribe(w_->txtTelefono, QStringLiteral("222"));
      clic(w_->btnGuardar);
      QCOMPARE(valor(QStringLiteral("SELECT telefono FROM proveedores WHERE clave = 7")), QStringLiteral("222"));
    }
    // Goes straight from the save to Modificar, without elige(), which would load the values
    // afresh and hide what is being tested.
    clicDatos(w_->btnModificar);
    QCOMPARE(w_->Modo(), QStringLiteral("Modificar"));
    escribe(w_->txtTelefono, QStringLiteral("111"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT telefono FROM proveedores WHERE clave = %1").arg(clave)), QStringLiteral("111"));
  }

  // Enter in a box of the data tab saves, as "Guardar" does, from whichever box or list has the
  // focus; while consulting it saves nothing.
  void enterGuarda_data() {
    // The columns hold the mode in which Enter is typed, the object name of the box, and the value
    // to find stored.
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("caja");   // the box with the focus when Enter is typed
    QTest::addColumn<QString>("queda");  // telefono of supplier 7 afterwards; the new one's name
    QTest::newRow("insertar, en el nombre") << "Insertar" << "txtNombre" << "NUEVO";
    QTest::newRow("insertar, en las categorías") << "Insertar" << "cmbCategorias" << "NUEVO";
    QTest::newRow("modificar, en el teléfono") << "Modificar" << "txtTelefono" << "4421234567";
    QTest::newRow("modificar, en el correo") << "Modificar" << "txtCorreo" << "4421234567";
  }
  // The focus goes to a box that need not be the one changed: in the row for the mail it is the
  // telephone that was typed, and Enter must store it all the same.
  void enterGuarda() {
    QFETCH(QString, modo);
    QFETCH(QString, caja);
    QFETCH(QString, queda);
    soloEstos({{7, QStringLiteral("SIETE")}});
    abre();
    if (modo == QLatin1String("Insertar")) {
      clicDatos(w_->btnInsertar);
      escribe(w_->txtNombre, QStringLiteral("nuevo"));
    } else {
      elige(QStringLiteral("SIETE"));
      clic(w_->btnModificar);
      escribe(w_->txtTelefono, QStringLiteral("4421234567"));
    }
    // Looked up as a plain QWidget because one of the rows names a combo box and the others line
    // edits.
    auto* foco = w_->findChild<QWidget*>(caja);
    QVERIFY(foco);
    foco->setFocus();
    QTest::keyClick(foco, Qt::Key_Return);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    // Supplier 7 is the only other row, so the new one is found without knowing its key.
    if (modo == QLatin1String("Insertar"))
      QCOMPARE(valor(QStringLiteral("SELECT nombre FROM proveedores WHERE clave <> 7")), queda);
    else
      QCOMPARE(valor(QStringLiteral("SELECT telefono FROM proveedores WHERE clave = 7")), queda);
    // Consulting, Enter in a box stores nothing and asks nothing.
    QTest::keyClick(w_->txtNombre, Qt::Key_Return);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM proveedores")),
             modo == QLatin1String("Insertar") ? QStringLiteral("2") : QStringLiteral("1"));
  }

  // Deleting is a change of status: the row stays, marked I. A Cancel has to leave it at A, and
  // after an OK the data boxes are emptied and the supplier no longer turns up in any of the three
  // searches.
  void eliminar() {
    soloEstos({{7, QStringLiteral("SIETE")}, {8, QStringLiteral("OCHO")}});
    abre();
    elige(QStringLiteral("SIETE"));
    DialogTester::queueAnswer(ui::IDCANCEL);
    clic(w_->btnEliminar);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Eliminar"));
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se eliminará el proveedor seleccionado"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM proveedores WHERE clave = 7")), QStringLiteral("A"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w_->btnEliminar);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM proveedores WHERE clave = 7")), QStringLiteral("I"));
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    QCOMPARE(w_->txtNombre->text(), QString());
    for (int buscar = 0; buscar < 3; ++buscar) {
      w_->pgeProveedores->setCurrentWidget(w_->tabBusqueda);
      clic(w_->rdgBuscarItems->button(buscar));
      // Clears the search boxes first: SIETE is still written in the name box from elige(), and
      // searching with it would not list OCHO.
      clic(w_->btnLimpiar);
      clic(w_->btnBuscar);
      QCOMPARE(columna(w_->lstProveedores, 1), QStringList{QStringLiteral("OCHO")});
    }
  }

  // A command that needs a supplier says so when none is shown.
  void sinProveedor() {
    // abre() runs a search but chooses nothing, so no supplier is shown.
    abre();
    clicDatos(w_->btnModificar);
    clicDatos(w_->btnEliminar);
    // The handler is called directly because the button is enabled only while modifying, and a
    // click on a disabled button does nothing.
    w_->btnAsignarHuellasClick();
    QCOMPARE(mensajes(), (QStringList{QStringLiteral("Error: Seleccione un proveedor"),
                                      QStringLiteral("Error: Seleccione un proveedor"),
                                      QStringLiteral("Agregar huellas: ") + Proveedores::kSinProveedorHuellas}));
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
  }

  // --- Searches -----------------------------------------------------------------------------

  void busquedas_data() {
    // Each row has the kind of search, the text, the order, and the names expected in that order.
    // The expected lists leave out supplier 4, which is inactive, even when its key is typed in
    // full.
    QTest::addColumn<int>("buscar");   // 0 key, 1 name, 2 R.F.C.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("orden");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QStringList>("otros");   // more active suppliers, keys from 5
    const QString cafe = QStringLiteral("CAFÉ ÑANDÚ");
    const QString obrien = QStringLiteral("ABARROTES O`BRIEN");
    const QString carnes = QStringLiteral("CARNES DEL NORTE");
    QTest::newRow("clave") << 0 << "3" << 1 << QStringList{carnes} << QStringList{};
    QTest::newRow("clave vacía") << 0 << "" << 0 << QStringList{obrien, cafe, carnes} << QStringList{};
    QTest::newRow("clave inactiva") << 0 << "4" << 0 << QStringList{} << QStringList{};
    // \"caf\" also begins CAFETERA INACTIVA, so this row shows both that small letters match and
    // that inactive suppliers are left out.
    QTest::newRow("nombre") << 1 << "caf" << 1 << QStringList{cafe} << QStringList{};
    QTest::newRow("nombre con acentos") << 1 << "ñandú" << 1 << QStringList{cafe} << QStringList{};
    // The apostrophe typed has to be turned into a backtick, as it is when saving, or the stored
    // O`BRIEN would not be found.
    QTest::newRow("nombre con comilla") << 1 << "o'brien" << 1 << QStringList{obrien} << QStringList{};
    QTest::newRow("nombre vacío") << 1 << "" << 1 << QStringList{obrien, cafe, carnes} << QStringList{};
    // CAF030303CCC comes before CAR020202BBB, so by R.F.C. CARNES goes ahead of CAFÉ, the opposite
    // of the order by name.
    QTest::newRow("rfc") << 2 << "ca" << 2 << QStringList{carnes, cafe} << QStringList{};
    QTest::newRow("rfc vacío por rfc") << 2 << "" << 2 << QStringList{carnes, cafe, obrien} << QStringList{};
    // % and _ typed are looked for as they are, never as any text or any letter.
    const QString cien = QStringLiteral("DULCES 100% NATURAL");
    const QString guion = QStringLiteral("PAPELERIA A_B");
    // As a wildcard the % would also let in DULCES 1000 NATURAL, which is stored for this purpose;
    // only the name with the sign itself may appear.
    QTest::newRow("nombre con %") << 1 << "100%" << 1 << QStringList{cien}
                                  << QStringList{cien, QStringLiteral("DULCES 1000 NATURAL")};
    // As a wildcard the _ would stand for the X in AXB and list both names.
    QTest::newRow("nombre con _") << 1 << "a_b" << 1 << QStringList{guion}
                                  << QStringList{guion, QStringLiteral("PAPELERIA AXB")};
    // The only supplier with a % has a single one, so 45 in a row must find nothing, and must do
    // so without an error box. Read as wildcards they would list the whole catalogue.
    QTest::newRow("nombre de 45 %") << 1 << QString(45, QLatin1Char('%')) << 1 << QStringList{}
                                    << QStringList{cien};
  }
  // The suppliers are chosen so that the orders by name and by R.F.C. differ. The same list must
  // come out twice, once from the change of order and once from Enter, and the counter must agree
  // with it.
  void busquedas() {
    QFETCH(int, buscar);
    QFETCH(QString, texto);
    QFETCH(int, orden);
    QFETCH(QStringList, nombres);
    QFETCH(QStringList, otros);
    ejecuta(QStringLiteral("DELETE FROM proveedores"));
    proveedor(1, QStringLiteral("ABARROTES O`BRIEN"), QStringLiteral("A"), QStringLiteral("OBR010101AAA"));
    proveedor(2, QStringLiteral("CAFÉ ÑANDÚ"), QStringLiteral("A"), QStringLiteral("CAR020202BBB"));
    proveedor(3, QStringLiteral("CARNES DEL NORTE"), QStringLiteral("A"), QStringLiteral("CAF030303CCC"));
    proveedor(4, QStringLiteral("CAFETERA INACTIVA"), QStringLiteral("I"), QStringLiteral("CAF040404DDD"));
    // These keys start at 5, after the four fixed suppliers, and the rows are active with no
    // R.F.C.
    for (qsizetype i = 0; i < otros.size(); ++i) proveedor(5 + int(i), otros.at(i));
    abre();
    clic(w_->rdgBuscarItems->button(buscar));
    // Each kind of search has its own box, and choosing the kind must bring that box into view
    // before anything can be typed in it.
    QLineEdit* caja = buscar == 0 ? w_->txtClaveBusq : buscar == 1 ? w_->txtNombreBusq : w_->txtRfcBusq;
    QVERIFY(caja->isVisible());
    escribe(caja, texto);
    // Another order runs the search at once; Enter in the box runs it too.
    eligeOrden(orden);
    QCOMPARE(columna(w_->lstProveedores, 1), nombres);
    QTest::keyClick(caja, Qt::Key_Return);
    QCOMPARE(columna(w_->lstProveedores, 1), nombres);
    QCOMPARE(w_->txtRegistros->text(), QString::number(nombres.size()));
    QCOMPARE(mensajes(), QStringList());
  }

  // The kind of search and the order last used are kept in config.ini. They are written before the
  // window opens, which has to show them, then changed in the window and read back from the file
  // after it closes.
  void configuracion() {
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    ini.WriteInteger(QStringLiteral("Proveedores"), QStringLiteral("Buscar"), 2);
    ini.WriteInteger(QStringLiteral("Proveedores"), QStringLiteral("Orden"), 0);
    abre();
    QCOMPARE(w_->rdgBuscarItems->checkedId(), 2);
    QCOMPARE(w_->rdgOrdenItems->checkedId(), 0);
    QVERIFY(w_->txtRfcBusq->isVisible() && !w_->txtNombreBusq->isVisible() && !w_->txtClaveBusq->isVisible());
    clic(w_->rdgBuscarItems->button(0));
    clic(w_->rdgOrdenItems->button(1));
    w_->close();
    // Read as text with an empty default: if the window had written nothing, the comparison with 0
    // would fail, while a whole number with 0 as its default would pass unnoticed.
    QCOMPARE(ini.ReadString(QStringLiteral("Proveedores"), QStringLiteral("Buscar"), QString()), QStringLiteral("0"));
    QCOMPARE(ini.ReadString(QStringLiteral("Proveedores"), QStringLiteral("Orden"), QString()), QStringLiteral("1"));
  }

  // --- Last purchase ------------------------------------------------------------------------

  // A last purchase cancelled since is no purchase: the supplier's latest purchase still
  // standing is shown instead, or none.
  void ultimaCompra_data() {
    // Purchase 77 is always stored, and conCompra says whether the supplier points to it in
    // ultcompra.
    QTest::addColumn<bool>("conCompra");
    QTest::addColumn<QString>("anterior");    // status of an earlier purchase (76) of the supplier; "" none
    QTest::addColumn<QString>("estatus");     // of the last one (77)
    QTest::addColumn<QStringList>("cajas");   // date, document, amount
    // The amount is shown with a thousands separator and two decimals, so 1234.5 reads 1,234.50,
    // and the date with the day first. With no purchase the texts are empty and the amount is
    // 0.00.
    QTest::newRow("con compra") << true << "" << "A" << QStringList{"05/03/2024", "F-1234", "1,234.50"};
    // Purchase 77 exists and is in force, but the supplier does not point to it, so nothing is
    // shown.
    QTest::newRow("sin compra") << false << "" << "A" << QStringList{"", "", "0.00"};
    // The supplier points to 77, which is cancelled (C), so the earlier 76 takes its place: 1
    // March, F-1000, 500.00.
    QTest::newRow("la última cancelada") << true << "A" << "C" << QStringList{"01/03/2024", "F-1000", "500.00"};
    QTest::newRow("todas canceladas") << true << "C" << "C" << QStringList{"", "", "0.00"};
  }
  void ultimaCompra() {
    QFETCH(bool, conCompra);
    QFETCH(QString, anterior);
    QFETCH(QString, estatus);
    QFETCH(QStringList, cajas);
    soloEstos({{5, QStringLiteral("CINCO")}});
    if (!anterior.isEmpty())
      ejecuta(QStringLiteral("INSERT INTO compras (clave, proveedor, documento, fecha, total, estatus) "
                             "VALUES (76, 5, 'F-1000', '2024-03-01', 500, '%1')").arg(anterior));
    ejecuta(QStringLiteral("INSERT INTO compras (clave, proveedor, documento, fecha, total, estatus) "
                           "VALUES (77, 5, 'F-1234', '2024-03-05', 1234.5, '%1')").arg(estatus));
    if (conCompra) ejecuta(QStringLiteral("UPDATE proveedores SET ultcompra = 77 WHERE clave = 5"));
    abre();
    elige(QStringLiteral("CINCO"));
    QCOMPARE((QStringList{w_->txtFechaUltCompra->text(), w_->txtDocumento->text(), w_->txtImporte->text()}), cajas);
  }

  // --- Fingerprints -------------------------------------------------------------------------

  void botonesHuellas_data() {
    // The buttons are enabled in one case alone: modifying, with a reader present.
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("lector");
    QTest::addColumn<bool>("activos");
    QTest::newRow("consulta") << "Consulta" << true << false;
    QTest::newRow("insertar") << "Insertar" << true << false;
    QTest::newRow("modificar") << "Modificar" << true << true;
    QTest::newRow("modificar sin lector") << "Modificar" << false << false;
  }
  void botonesHuellas() {
    QFETCH(QString, modo);
    QFETCH(bool, lector);
    QFETCH(bool, activos);
    // Set before the window opens; init() puts it back to true for the next row.
    Acceso::bLectorHuellas = lector;
    soloEstos({{5, QStringLiteral("CINCO")}});
    abre();
    elige(QStringLiteral("CINCO"));
    // \"Consulta\" needs no click, since elige() already leaves the window in that mode.
    if (modo == QLatin1String("Insertar")) clicDatos(w_->btnInsertar);
    if (modo == QLatin1String("Modificar")) clic(w_->btnModificar);
    QCOMPARE(w_->Modo(), modo);
    QCOMPARE(w_->btnAsignarHuellas->isEnabled(), activos);
    QCOMPARE(w_->btnEliminarHuellas->isEnabled(), activos);
  }

  // The reader is in place before the window opens. The second supplier is there so that a
  // fingerprint stored under the wrong key would show.
  void asignarHuellas() {
    lector_ = std::make_shared<fingerprint::TLectorSimulado>();
    fingerprint::EstableceLector(lector_);
    soloEstos({{5, QStringLiteral("CINCO")}, {6, QStringLiteral("SEIS")}});
    abre();
    elige(QStringLiteral("CINCO"));
    clic(w_->btnModificar);
    // ADMIN holds U03: the enrolment window opens at once, for supplier 5.
    DialogTester::queueModal([&](QDialog& d) {
      auto* enrolamiento = qobject_cast<Huellas::TEnrollHuellas*>(&d);
      QVERIFY(enrolamiento);
      QVERIFY(lector_->RegistraDedo(3, QStringLiteral("CINCO-3")));
      QTest::mouseClick(enrolamiento->ToolButton1, Qt::LeftButton);
    });
    clic(w_->btnAsignarHuellas);
    // Counted over the whole table, so that the only fingerprint is the one of supplier 5 checked
    // below.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerProveedor")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT Id FROM FingerProveedor WHERE Proveedor = 5")), QStringLiteral("2"));
    // The template is stored enciphered. It is deciphered before being compared with the one the
    // simulated reader gives for that finger.
    QCOMPARE(Huellas::DescifraPlantilla(valor(QStringLiteral("SELECT Template FROM FingerProveedor WHERE Proveedor = 5"))),
             fingerprint::TLectorSimulado::Plantilla(QStringLiteral("CINCO-3")));
  }

  // Without the privilege the supervisor is asked; refused, nothing happens.
  void huellasSinPrivilegio_data() {
    QTest::addColumn<bool>("asignar");
    QTest::newRow("asignar") << true;
    QTest::newRow("eliminar") << false;
  }
  // A fingerprint is stored first, so that one count serves both rows: it must still be 1, neither
  // joined by another nor removed.
  void huellasSinPrivilegio() {
    QFETCH(bool, asignar);
    soloEstos({{5, QStringLiteral("CINCO")}});
    huella(5, 1);
    // The user changes before the window opens, to a seller with no privileges.
    rezConsts::iUsuarioActual = creaVendedor();
    rezConsts::sLoginUsuarioActual = QStringLiteral("VENDE");
    abre();
    elige(QStringLiteral("CINCO"));
    clic(w_->btnModificar);
    QString clase;
    DialogTester::queueModal([&](QDialog& d) {
      // The class name is copied while the dialog is alive and compared afterwards, once it may
      // have been destroyed.
      clase = QString::fromLatin1(d.metaObject()->className());
      d.reject();
    });
    clic(asignar ? w_->btnAsignarHuellas : w_->btnEliminarHuellas);
    QCOMPARE(clase, QStringLiteral("Autoriza::TfrmAutoriza"));
    // Only the request for authorisation came up: after the refusal neither the enrolment window
    // nor the question about removing may open.
    QCOMPARE(DialogTester::records().size(), 1);
    QVERIFY2(DialogTester::last().caption.startsWith(QStringLiteral("Autorización")), qPrintable(DialogTester::last().caption));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerProveedor WHERE Proveedor = 5")), QStringLiteral("1"));
  }

  // The leave to enrol (U03, the user's own) or remove (U06, a supervisor's) fingerprints taken
  // away at another workstation while the enrolment window or the question is open: the
  // fingerprints stay as they were and the window says why. Another privilege taken away does
  // not stand in the way.
  void huellasConLaAutorizacionRetirada_data() {
    // The statement run at the other workstation, and whether the command must go through in spite
    // of it.
    QTest::addColumn<bool>("asignar");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("guarda");
    QTest::newRow("asignar, sin U03") << true << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U03'" << false;
    QTest::newRow("asignar, desactivado") << true << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("asignar, sin U06") << true << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U06'" << true;
    QTest::newRow("eliminar, sin U06") << false << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U06'" << false;
    QTest::newRow("eliminar, desactivado") << false << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("eliminar, sin U03") << false << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U03'" << true;
  }
  // Enrolling is done by user 1 with its own privilege; removing, by a seller whom user 1
  // authorises. Either way the change falls on user 1, the one whose leave counts.
  void huellasConLaAutorizacionRetirada() {
    QFETCH(bool, asignar);
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    lector_ = std::make_shared<fingerprint::TLectorSimulado>();
    fingerprint::EstableceLector(lector_);
    soloEstos({{5, QStringLiteral("CINCO")}});
    if (!asignar) {
      huella(5, 1);
      rezConsts::iUsuarioActual = creaVendedor();
      rezConsts::sLoginUsuarioActual = QStringLiteral("VENDE");
    }
    abre();
    elige(QStringLiteral("CINCO"));
    clic(w_->btnModificar);
    // Only the boxes of the command itself are of interest from here on.
    DialogTester::clear();
    if (asignar) {
      DialogTester::queueModal([&](QDialog& d) {
        auto* enrolamiento = qobject_cast<Huellas::TEnrollHuellas*>(&d);
        QVERIFY(enrolamiento);
        QVERIFY(lector_->RegistraDedo(3, QStringLiteral("CINCO-3")));
        // Runs with the enrolment window already open, that is, after the first check of the
        // privilege has passed. Only a second check when storing can notice the change.
        ejecuta(cambio);
        QTest::mouseClick(enrolamiento->ToolButton1, Qt::LeftButton);
        // A refusal may leave the enrolment window open. It is closed here, or the click that
        // opened it would never return.
        if (d.isVisible()) d.reject();
      });
      clic(w_->btnAsignarHuellas);
    } else {
      // The authorisation comes first, then the change, then the OK to the question: the leave is
      // withdrawn between being granted and being used.
      testenv::AutorizaYLuego([&] { ejecuta(cambio); });
      DialogTester::queueAnswer(ui::IDOK);
      clic(w_->btnEliminarHuellas);
    }
    // Enrolling starts from 0 fingerprints and removing from 1. When the command goes through they
    // end at 1 and 0; when it is refused they stay at 0 and 1. Both cases come down to guarda ==
    // asignar giving 1.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerProveedor WHERE Proveedor = 5")),
             QString::number(guarda == asignar ? 1 : 0));
    if (guarda) return;
    QCOMPARE(DialogTester::last().text,
             testenv::AutorizacionRetirada(asignar ? QStringLiteral("U03") : QStringLiteral("U06"),
                                           asignar ? QStringLiteral(" No se guardaron las huellas.")
                                                   : QStringLiteral(" Las huellas no se eliminaron.")));
  }

  // Supplier 5 starts with two fingerprints: an OK leaves 0, a Cancel the same 2.
  void eliminarHuellas_data() {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QString>("quedanDelCinco");
    QTest::newRow("aceptar") << ui::IDOK << "0";
    QTest::newRow("cancelar") << ui::IDCANCEL << "2";
  }
  // Supplier 6 has a fingerprint with the same Id 1 as one of supplier 5. It must remain in both
  // rows, which proves that the removal goes by supplier and not by Id.
  void eliminarHuellas() {
    QFETCH(int, respuesta);
    QFETCH(QString, quedanDelCinco);
    soloEstos({{5, QStringLiteral("CINCO")}, {6, QStringLiteral("SEIS")}});
    huella(5, 1);
    huella(5, 4);
    huella(6, 1);
    abre();
    elige(QStringLiteral("CINCO"));
    clic(w_->btnModificar);
    DialogTester::queueAnswer(respuesta);
    clic(w_->btnEliminarHuellas);
    QCOMPARE(mensajes(), QStringList{QStringLiteral("Eliminar Huellas: ") + Proveedores::kEliminarHuellas});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerProveedor WHERE Proveedor = 5")), quedanDelCinco);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerProveedor WHERE Proveedor = 6")), QStringLiteral("1"));
  }

  // --- The main window's command ------------------------------------------------------------

  void comandoDelMenu() {
    // The program's global values are prepared before the main window is built. The inner block
    // destroys that window before Programa::Termina() runs.
    rezConsts::Inicializacion();
    {
      rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
      MainForm::TfrmMainForm principal;
      principal.resize(1200, 800);
      principal.show();
      // Boxes that may have come up while the main window opened are not part of this test.
      DialogTester::clear();
      QAction* accion = principal.mnuCatalogos->findChild<QAction*>(QStringLiteral("mnuProveedores"));
      QVERIFY(accion);
      QVERIFY(accion->isEnabled());
      QCOMPARE(accion->text(), QStringLiteral("&Proveedores"));
      QCOMPARE(accion->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
      accion->trigger();
      auto* ventana = qobject_cast<TfrmProveedores*>(principal.TaskBar->GetActiveForm());
      QVERIFY(ventana);
      QCOMPARE(ventana->pgeProveedores->currentWidget(), ventana->tabBusqueda);
      // The list is already filled when the command ends, with as many rows as there are active
      // suppliers, so opening from the menu also runs the first search.
      QCOMPARE(QString::number(ventana->Lista().size()),
               valor(QStringLiteral("SELECT COUNT(*) FROM proveedores WHERE estatus = 'A'")));
      QVERIFY(!ventana->Lista().empty());
      // A second use of the command must bring back the window already open and not add another.
      accion->trigger();
      QCOMPARE(principal.TaskBar->GetFormCount(), 1);
      QCOMPARE(mensajes(), QStringList());
    }
    Programa::Termina();
  }
};

// The class is declared in a source file, so its moc code is included at the end, where the full
// class is already known.
TOLVAR_TEST_MAIN(TestProveedores)
#include "tst_Proveedores.moc"
