// User administration driven as an administrator drives it: users created, changed,
// deactivated and deleted with their menu masks and privileges, the ADMIN repair, and
// what a failure in the middle of a save leaves behind (nothing: the former rights).
#include "support/Autorizacion.h"
#include "support/TestEnv.h"
#include "fakes/Teclado.h"

#include "core/users/Acceso.h"
#include "core/users/Autoriza.h"
#include "core/users/Credenciales.h"
#include "core/users/Huellas.h"
#include "core/users/MenuPermisos.h"
#include "core/users/Permisos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/fingerprint/LectorSimulado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <thread>

using Permisos::TfrmPermisos;
using ui::DialogTester;

namespace {

// One user's row in permisos for one menu: opciones is how many items of that menu were counted
// when the row was written, and permiso is a bit mask with bit k for item k. In {0, 7, 32}, menu 0
// has seven counted items and only item 5 is granted, since 1 << 5 is 32.
struct FilaPermiso {
  int menu;
  int opciones;
  // Held as 64 bits, like the AsInt64 read in permisos(), so a mask is compared at the width it is
  // read with.
  qint64 permiso;
  // Compares all three fields, which lets QCOMPARE check whole lists of rows in one step; a row
  // with the right mask but a stale item count therefore still fails.
  bool operator==(const FilaPermiso&) const = default;
};

// Gives the reversible form of a password, which descifra can turn back into text. creaUsuario
// stores this form, so tests can tell a password left alone (still decipherable) from one typed in
// the window (a hash).
QString cifra(const QString& texto) { return rezFunc::CifraTexto(texto, rezFunc::ObtieneLlaveUsuarios()).trimmed(); }
// The inverse of cifra under the same key. It only makes sense on a password in the old form, so
// tests use it where the password is expected to be untouched; esHashDe covers the ones the window
// stored.
QString descifra(const QString& texto) { return rezFunc::DescifraTexto(texto.trimmed(), rezFunc::ObtieneLlaveUsuarios()).trimmed(); }
// Whether a stored password is a salted hash of contra.
bool esHashDe(const QString& guardada, const QString& contra) {
  // Both halves are needed: ContraseniaCorrecta also accepts a password in the old reversible
  // form, as modifyPassword relies on, so without the first check an unhashed password would pass.
  return !Credenciales::EsFormaAntigua(guardada) && Credenciales::ContraseniaCorrecta(guardada, contra);
}

// The 74 privilege codes a user can be granted, in their fixed order.
const QStringList kCodigos = QStringLiteral(
    "A01 A02 A03 A04 A05 A06 A07 C01 C02 C03 I01 I02 M01 M02 M03 M04 M05 M06 M07 M08 M20 P01 P02 P03 P10 P11 P12 "
    "R01 R02 R03 R04 R05 R06 R07 R08 R09 T01 T02 T03 T04 T50 T51 T52 T53 U01 U02 U03 U04 U05 U06 V01 V02 V03 V04 "
    "V05 V06 V07 V08 V09 V10 V11 V12 V13 V14 V15 V16 V17 V18 V19 V20 V21 V22 V23 V25").split(QLatin1Char(' '));

// What the repair of ADMIN writes: every item of every menu.
const QList<FilaPermiso> kPermisosAdmin{{0, 16, 65535}, {1, 21, 2097151}, {2, 7, 127}, {3, 13, 8191}, {4, 3, 7}, {5, 10, 1023}};

// Returns an empty string when the file cannot be opened. The seed test then finds no rows in the
// text and fails on its first comparison with kPermisosAdmin, so a wrong path does not go
// unnoticed.
QString fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Each test gets a program folder and a database connection of its own from init and drives a
// TfrmPermisos with mouse and keys. The window works on dm::dmDatos->sqlBase, while the checks and
// the changes made "at another workstation" go through conn_, so what the tests see is what other
// connections would see.
class TestPermisos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Declared after folder_ because members are destroyed in reverse order: the connection goes
  // before the folder it was opened from.
  std::unique_ptr<db::TZConnection> conn_;

  // --- Database helpers (a connection of their own: they see committed rows only) -------

  QString valor(const QString& sql) { return testenv::scalar(*conn_, sql); }
  // No transaction is opened here, and the tests count on the window's connection seeing the
  // change as soon as this returns. That is how a change from another station is placed between
  // two clicks.
  void ejecuta(const QString& sql) { conn_->ExecuteDirect(sql); }

  // Inserts the user straight into the table, without the window and without any rights rows, and
  // returns the key the engine gave. Tests that need masks or privileges call ponPermisos with
  // that key afterwards.
  int creaUsuario(const QString& login, const QString& nombre, const QString& contra, int tipo = 2,
                  const QString& estatus = QStringLiteral("A")) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO usuarios (login, contra, nombre, tipousuario, estatus, descuento, comision, "
                                 "sueldodiario, fecha_cap, fecha_umov) VALUES (:l, :c, :n, :t, :e, 5, 1.5, 200, "
                                 "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) RETURNING clave"));
    q.ParamByName(QStringLiteral("l")).setAsString(login);
    // The old reversible form on purpose: a save that keeps the password must leave this value
    // decipherable, and one that changes it must replace it with a hash.
    q.ParamByName(QStringLiteral("c")).setAsString(cifra(contra));
    q.ParamByName(QStringLiteral("n")).setAsString(nombre);
    q.ParamByName(QStringLiteral("t")).setAsInteger(tipo);
    q.ParamByName(QStringLiteral("e")).setAsString(estatus);
    q.ExecSQL();
    // The key comes from the RETURNING clause of the insert, so no second query is needed and the
    // test never has to guess the next key.
    return q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  // Replaces all the rights of a user: after the call the user has exactly these rows. An empty
  // list means no rows at all, which is different from rows with mask 0. The codes go into the SQL
  // text between quotes, so they must not contain a quote themselves.
  void ponPermisos(int usuario, const QList<FilaPermiso>& filas, const QStringList& privilegios) {
    ejecuta(QStringLiteral("DELETE FROM permisos WHERE usuario = %1").arg(usuario));
    ejecuta(QStringLiteral("DELETE FROM privilegios WHERE usuario = %1").arg(usuario));
    for (const FilaPermiso& f : filas)
      ejecuta(QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso) VALUES (%1, %2, %3, %4)")
                  .arg(usuario).arg(f.menu).arg(f.opciones).arg(f.permiso));
    for (const QString& c : privilegios)
      ejecuta(QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional) VALUES (%1, '%2', '')").arg(usuario).arg(c));
  }
  // Rows come ordered by menu. When a user has all six, the list index equals the menu number,
  // which checks such as permisos(cajero)[5] depend on.
  QList<FilaPermiso> permisos(int usuario) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT menu, opciones, permiso FROM permisos WHERE usuario = :u ORDER BY menu"));
    q.ParamByName(QStringLiteral("u")).setAsInteger(usuario);
    q.Open();
    QList<FilaPermiso> out;
    for (q.First(); !q.Eof(); q.Next())
      out.append({q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsInt64()});
    return out;
  }
  // Codes come sorted by clave, not in the order they were granted, so expected lists must be
  // written sorted: granting V01, A01, M06 reads back as A01, M06, V01.
  QStringList privilegios(int usuario) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT clave, adicional FROM privilegios WHERE usuario = :u ORDER BY clave"));
    q.ParamByName(QStringLiteral("u")).setAsInteger(usuario);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
      out << q.Fields(0).AsString().trimmed();
      // Rows are expected to carry an empty adicional. Anything else adds an extra entry to the
      // list, so every comparison with plain codes fails and the entry shows why.
      if (!q.Fields(1).AsString().isEmpty()) out << QStringLiteral("adicional?");
    }
    return out;
  }
  // Returns 0 when nobody has the login, which tests use as "does not exist". The login is pasted
  // into the SQL text, so a caller must double any quote in it: the user X'; DROP is looked up as
  // X''; DROP.
  int claveDe(const QString& login) {
    const QString v = valor(QStringLiteral("SELECT clave FROM usuarios WHERE login = '%1'").arg(login));
    return v.isEmpty() ? 0 : v.toInt();
  }
  // A save that fails in the middle: the engine refuses one privilege row.
  void privilegioQueFalla(const QString& codigo) {
    // The text of this exception is what the tests look for in the window's error box, which
    // proves that the failure shown is the provoked one and not some other error.
    ejecuta(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla provocada'"));
    // Refuses only the row with this code, so everything the save writes before it has already
    // been accepted by the engine when it fails. Nothing drops the trigger afterwards: init gives
    // the next test a new program folder.
    ejecuta(QStringLiteral("CREATE TRIGGER PRUEBA_FALLA FOR PRIVILEGIOS BEFORE INSERT AS BEGIN "
                           "IF (NEW.CLAVE = '%1') THEN EXCEPTION E_PRUEBA; END").arg(codigo));
  }

  // --- Window helpers ------------------------------------------------------------------------

  std::unique_ptr<TfrmPermisos> abre() {
    // The caller must have connected dm::dmDatos first, as the window reads its users from there.
    auto dlg = std::make_unique<TfrmPermisos>();
    dlg->show();
    dlg->activateWindow();
    // A window that is not active only leaves a warning. Tests that depend on the focus may then
    // fail later, and this line in the output points to the cause.
    if (!QTest::qWaitForWindowActive(dlg.get())) qWarning("window not active");
    return dlg;
  }
  // Clicks as a user could: a hidden or disabled button fails the test instead of being clicked. A
  // button on another tab page counts as hidden, so callers bring its page to the front first. A
  // failed check returns from this helper alone; the test goes on, already marked as failed.
  void click(QAbstractButton* b) {
    QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(b->objectName()));
    // A check box takes the click on its box, not on the empty width after its text.
    const QPoint punto = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, {}, punto);
  }
  // Takes the first item that begins with the text. Privilege items read like "A01-Eliminar
  // artículos (Articulos)", so passing the code with its hyphen is enough; user items are the bare
  // logins.
  void selecciona(QListWidget* lista, const QString& texto) {
    QList<QListWidgetItem*> items = lista->findItems(texto, Qt::MatchStartsWith);
    QVERIFY2(!items.isEmpty(), qPrintable(texto));
    // An item outside the visible part of the list has a rectangle outside the viewport, and a
    // click there would not reach it.
    lista->scrollToItem(items.first());
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(items.first()).center());
  }
  // Empties the field and then types the text key by key, so upper-casing, filtering and the jump
  // to the next field happen as they do for a user. With an empty text the field is simply left
  // blank, which the check tests use.
  void escribe(QLineEdit* e, const QString& texto) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    fakes::Teclea(e, texto);
  }
  // Leaves exactly the given items of the group checked: each one listed is ticked and each one
  // not listed is cleared. The positions are bit numbers, so {0, 2} ends up stored as mask 1 + 4 =
  // 5.
  void marcaGrupo(TfrmPermisos& dlg, int grupo, const QList<int>& opciones) {
    dlg.pgeGeneral->setCurrentWidget(dlg.tabPermisos);
    // The group goes on first because the panel with its items is hidden while the group is off,
    // and click refuses hidden boxes.
    if (!dlg.chkGrupos[grupo]->isChecked()) click(dlg.chkGrupos[grupo]);
    for (int k = 0; k < dlg.chkOpciones[grupo].size(); ++k) {
      QCheckBox* opc = dlg.chkOpciones[grupo][k];
      // Clicks only the boxes whose state differs from the wanted one, since a click toggles:
      // clicking a box that is already right would undo it.
      if (opc->isChecked() != opciones.contains(k)) click(opc);
    }
  }
  // Moves privileges from the available list to the granted one, one at a time, with the same
  // button a user presses. A code already granted is no longer in lstPrivTotal, so asking for it
  // again fails in selecciona.
  void otorga(TfrmPermisos& dlg, const QStringList& codigos) {
    dlg.pgeGeneral->setCurrentWidget(dlg.tabPrivilegios);
    for (const QString& c : codigos) {
      selecciona(dlg.lstPrivTotal, c + QLatin1Char('-'));
      click(dlg.btnDer);
    }
  }
  // The code is the first three characters of each item, the part before the hyphen. The order is
  // that of the list on screen.
  QStringList otorgados(TfrmPermisos& dlg) {
    QStringList out;
    for (int i = 0; i < dlg.lstPrivOtor->count(); ++i) out << dlg.lstPrivOtor->item(i)->text().left(3);
    return out;
  }
  // The window on the user with this login, in "Modificar".
  std::unique_ptr<TfrmPermisos> modifica(const QString& login) {
    // QVERIFY returns nothing, so it cannot be used in a function with a result; without a
    // database there is no window to test and the run stops here.
    if (!dm::ConectaBaseDatos()) qFatal("no database");
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, login);
    click(dlg->btnModificar);
    return dlg;
  }
  // "Asignar Huellas" (ADMIN holds U01: no supervisor is asked): finger 2 enrolled as dedo,
  // then antesDeGuardar, then the save button; the enrolment window closes if it stays.
  void enrolaDedo(TfrmPermisos& dlg, fingerprint::TLectorSimulado& lector, const QString& dedo,
                  const std::function<void()>& antesDeGuardar = {}) {
    // The handler is queued before the click because the enrolment window is modal: the click does
    // not return until that window has closed. The references captured stay valid for that reason.
    DialogTester::queueModal([&](QDialog& ventana) {
      auto* enrolamiento = qobject_cast<Huellas::TEnrollHuellas*>(&ventana);
      QVERIFY(enrolamiento);
      QVERIFY(lector.RegistraDedo(2, dedo));
      // Runs when the finger is already enrolled but not yet stored, the moment at which another
      // station deletes the user or takes the privilege away.
      if (antesDeGuardar) antesDeGuardar();
      QTest::mouseClick(enrolamiento->ToolButton1, Qt::LeftButton);
      // Without this, an enrolment window that stays open after its save would keep the click
      // below from ever returning.
      if (ventana.isVisible()) ventana.reject();
    });
    click(dlg.btnAsignarHuellas);
  }
  // Opens "Insertar" and fills the four fields a save demands, with the same password in both
  // boxes. It does not save: the test adds what it needs and presses Guardar itself.
  void llenaNuevo(TfrmPermisos& dlg, const QString& login, const QString& nombre, const QString& contra) {
    click(dlg.btnInsertar);
    escribe(dlg.txtUsuario, login);
    escribe(dlg.txtContra, contra);
    escribe(dlg.txtRepiteContra, contra);
    escribe(dlg.txtNombre, nombre);
  }

private Q_SLOTS:
  // Runs before each test, and before each row of a data-driven one. The session user and the
  // reader flag are globals that some tests change, so they are set again here and no test
  // inherits them from another.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    // Key 1 is ADMIN in the delivered data, so the login and the key of the session name the same
    // user. Tests that switch users must change both.
    rezConsts::iUsuarioActual = 1;
    Acceso::bLectorHuellas = true;
    DialogTester::clear();
  }
  // Runs after the test function has returned, so its window is already destroyed. The data module
  // goes first, then conn_, and the folder last, once nothing shown here still uses its database.
  void cleanup() {
    // An answer or a modal handler still queued means that a dialog the test expected never
    // appeared; the test fails even if its own checks passed.
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    QCOMPARE(DialogTester::pendingModals(), 0);
    // Takes away the simulated reader a fingerprint test may have put in place, so the next test
    // does not find fingers enrolled by this one.
    fingerprint::EstableceLector(nullptr);
    delete dm::dmDatos;
    conn_.reset();
    DialogTester::clear();
    folder_.reset();
  }

  // --- The shared menu table ----------------------------------------------------------------

  void menuGroups_data() {
    // One row per menu. The order of the captions matters as much as their text: an item's
    // position is its bit in the stored mask, so swapping two items would give users the rights of
    // the other one.
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("textoMenu");
    QTest::addColumn<QStringList>("opciones");
    QTest::newRow("0") << 0 << "Módulos" << "&Módulos"
                       << QStringList{"Compras", "Control de mermas", "Corte de caja", "Deposito de efectivo en caja",
                                      "Inventarios físicos", "Ventas", "Artículos faltantes"};
    QTest::newRow("1") << 1 << "Catálogos" << "Ca&tálogos"
                       << QStringList{"Artículos", "Editor de reportes", "Departamentos", "Equivalencias", "Gastos",
                                      "Proveedores", "Impuestos", "Lista de Precios", "Cuentas de servicios"};
    QTest::newRow("2") << 2 << "Reportes" << "&Reportes"
                       << QStringList{"Compras", "Ventas", "Artículos", "Catálogos", "Estadísticas",
                                      "Cuentas por cobrar", "Comprobantes"};
    QTest::newRow("3") << 3 << "Consultas" << "&Consultas"
                       << QStringList{"Compras", "Ventas", "Cardex", "Análisis de Inventario", "Recargas y Servicios",
                                      "Consultas de Inventarios"};
    QTest::newRow("4") << 4 << "Seguridad" << "S&eguridad" << QStringList{"Cambiar contraseña"};
    QTest::newRow("5") << 5 << "Sistema" << "S&istema"
                       << QStringList{"Configuración", "Datos de la Empresa", "Skins",
                                      "Configuración de Recargas y Servicios", "Herramientas", "Reimprimir comprobante",
                                      "Base de datos"};
  }
  void menuGroups() {
    QFETCH(int, menu);
    QFETCH(QString, grupo);
    QFETCH(QString, textoMenu);
    QFETCH(QStringList, opciones);
    // Indexed by menu number; the next check makes sure the entry at that index really says it is
    // that menu, since rows in permisos are matched by the number.
    const MenuPermisos::TGrupoMenu& g = MenuPermisos::GruposMenu()[size_t(menu)];
    QCOMPARE(g.Menu, menu);
    QCOMPARE(g.Grupo, grupo);
    QCOMPARE(g.TextoMenu, textoMenu);
    QStringList captions;
    for (int k = 0; k < g.Opciones.size(); ++k) {
      captions << g.Opciones[k].Caption;
      // Item k is worth 1 << k: the first is 1, the second 2, the sixth 32. Stored masks are sums
      // of these values, so changing one would change the meaning of every mask already saved.
      QCOMPARE(g.Opciones[k].Valor, 1 << k);
      // The window's caption is the menu text without its accelerator mark.
      QCOMPARE(QString(g.Opciones[k].TextoMenu).remove(QLatin1Char('&')), g.Opciones[k].Caption);
    }
    // Comparing the whole list also catches an item added or removed, which the checks inside the
    // loop would not notice.
    QCOMPARE(captions, opciones);
  }

  // Cases for reading one item out of a stored row: the item is granted only when its bit is set
  // and its position lies below the stored count.
  void storedMaskReadBack_data() {
    QTest::addColumn<int>("opciones");
    QTest::addColumn<qint64>("permiso");
    QTest::addColumn<int>("indice");
    QTest::addColumn<bool>("marcada");
    // Mask 5 is binary 101: bits 0 and 2. Item 2 is set and lies within the six counted, so it is
    // granted; item 1, in the next row, is not.
    QTest::newRow("set and counted") << 6 << qint64(5) << 2 << true;
    QTest::newRow("clear bit") << 6 << qint64(5) << 1 << false;
    // Mask 7 has bit 2 set, but only two items were counted, positions 0 and 1. The count wins and
    // item 2 reads as not granted.
    QTest::newRow("beyond opciones") << 2 << qint64(7) << 2 << false;
    // The repair writes 16 items for menu 0, more than the seven the menu table has. A count
    // larger than the table must not get in the way of reading item 5.
    QTest::newRow("admin mask") << 16 << qint64(65535) << 5 << true;
    QTest::newRow("nothing granted") << 0 << qint64(0) << 0 << false;
  }
  void storedMaskReadBack() {
    QFETCH(int, opciones);
    QFETCH(qint64, permiso);
    QFETCH(int, indice);
    QFETCH(bool, marcada);
    QCOMPARE(MenuPermisos::OpcionMarcada(opciones, permiso, indice), marcada);
  }

  // --- The ADMIN repair ---------------------------------------------------------------------

  void adminRepairCreatesTheAdministrator() {
    // With all three tables empty the repair has to create the user as well as his rights. The
    // session user no longer exists either, which does not stop this button.
    ejecuta(QStringLiteral("DELETE FROM permisos"));
    ejecuta(QStringLiteral("DELETE FROM privilegios"));
    ejecuta(QStringLiteral("DELETE FROM usuarios"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnUpdateRules);

    // The key is looked up, not assumed to be 1: the engine may give the recreated user another
    // one.
    const int admin = claveDe(QStringLiteral("ADMIN"));
    QVERIFY(admin > 0);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM usuarios")), QStringLiteral("1"));
    QVERIFY(esHashDe(valor(QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(admin)), QStringLiteral("quilt")));
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = %1").arg(admin)), QStringLiteral("ADMINISTRADOR"));
    // The two columns joined: user type 1, the administrator's, and status A. Users made in the
    // window get type 2.
    QCOMPARE(valor(QStringLiteral("SELECT tipousuario || estatus FROM usuarios WHERE clave = %1").arg(admin)), QStringLiteral("1A"));
    // fecha_cap must be today at midnight, not the current time, and fecha_umov must be the same
    // value. The comparison is made by the engine, so its own date is the one that counts.
    QCOMPARE(valor(QStringLiteral("SELECT IIF(fecha_cap = CAST(CURRENT_DATE AS TIMESTAMP) AND fecha_umov = fecha_cap, 'hoy', 'no') "
                                  "FROM usuarios WHERE clave = %1").arg(admin)),
             QStringLiteral("hoy"));
    QCOMPARE(permisos(admin), kPermisosAdmin);
    // privilegios() sorts by code, so the expected list is sorted too before the two are compared.
    QStringList esperados = kCodigos;
    esperados.sort();
    QCOMPARE(privilegios(admin), esperados);
    // A repair that works shows no dialog at all, neither a question nor a notice.
    QVERIFY(DialogTester::records().isEmpty());
  }

  void adminRepairGivesTheRowsTheDeliveredDatabaseHas() {
    // The delivered database seeds ADMIN with what the repair writes; both must agree.
    const QString seed = fileText(testenv::fuente(QStringLiteral("/db/ventas/50-seed.sql")));
    QList<FilaPermiso> semillaPermisos;
    // Picks the rows of user 1 out of the SQL text, capturing menu, item count and mask. The match
    // is literal in spacing and case, so reformatting those statements in the seed file makes this
    // list come out empty and the test fail.
    QRegularExpression rePermiso(QStringLiteral("INSERT INTO PERMISOS \\(USUARIO, MENU, OPCIONES, PERMISO\\) VALUES \\(1, (\\d+), (\\d+), (\\d+)\\)"));
    for (auto it = rePermiso.globalMatch(seed); it.hasNext();) {
      const auto m = it.next();
      semillaPermisos.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toLongLong()});
    }
    QStringList semillaPrivilegios;
    QRegularExpression rePriv(QStringLiteral("INSERT INTO PRIVILEGIOS \\(USUARIO, CLAVE, ADICIONAL\\) VALUES \\(1, '(\\w+)', ''\\)"));
    for (auto it = rePriv.globalMatch(seed); it.hasNext();) semillaPrivilegios << it.next().captured(1);
    // Compared in file order against the constants used by the other tests, so the seed, the
    // repair and the expected values cannot drift apart unnoticed.
    QCOMPARE(semillaPermisos, kPermisosAdmin);
    QCOMPARE(semillaPrivilegios, kCodigos);

    // Damage ADMIN's rights, repair, and get exactly the seeded rows back.
    ponPermisos(1, {{0, 6, 1}, {3, 1, 0}}, {QStringLiteral("V23"), QStringLiteral("A01")});
    // At this point ADMIN has two wrong rows, lacks four menus and keeps two of his privileges, so
    // the repair must correct, add and not duplicate.
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnUpdateRules);
    QCOMPARE(permisos(1), semillaPermisos);
    QStringList ordenados = semillaPrivilegios;
    ordenados.sort();
    QCOMPARE(privilegios(1), ordenados);
  }

  void adminRepairKeepsAnExistingAdministrator() {
    // The password is set in the old reversible form. That it still deciphers after the repair
    // shows the repair did not touch it, not even to hash it.
    ejecuta(QStringLiteral("UPDATE usuarios SET contra = '%1', nombre = 'JEFA', estatus = 'A' WHERE clave = 1").arg(cifra(QStringLiteral("secreto"))));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnUpdateRules);
    // A second press must give the same result as the first: no second ADMIN, no duplicated
    // privileges and no error.
    click(dlg->btnUpdateRules);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE login = 'ADMIN'")), QStringLiteral("1"));
    QCOMPARE(descifra(valor(QStringLiteral("SELECT contra FROM usuarios WHERE clave = 1"))), QStringLiteral("secreto"));
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = 1")), QStringLiteral("JEFA"));
    QCOMPARE(permisos(1), kPermisosAdmin);
    QCOMPARE(privilegios(1).size(), 74);
  }

  // The repair replaces rights that exist, so a failure after the old rows have gone is the
  // dangerous moment. All the work has to be in one transaction for the former rows to come back.
  void adminRepairFailingMidwayChangesNothing() {
    ponPermisos(1, {{0, 6, 3}}, {QStringLiteral("A01"), QStringLiteral("V22")});
    // ADMIN is left with A01 alone, so a V22 or any other code found afterwards could only come
    // from the repair that failed.
    ejecuta(QStringLiteral("DELETE FROM privilegios WHERE clave = 'V22'"));
    privilegioQueFalla(QStringLiteral("V22"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    // V22 stands near the end of the codes in kCodigos, so a repair that writes them in that order
    // has stored dozens before the engine refuses this one.
    click(dlg->btnUpdateRules);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla provocada")), qPrintable(DialogTester::last().text));
    QCOMPARE(permisos(1), (QList<FilaPermiso>{{0, 6, 3}}));
    QCOMPARE(privilegios(1), QStringList{QStringLiteral("A01")});
    // The transaction must also be closed. One left open would keep its locks and swallow the next
    // save on the same connection.
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // --- Creating, changing, deactivating -------------------------------------------------------

  void createUserWithMasksAndPrivileges() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    // Typed in lower case with an accent and an apostrophe: the window turns login and name to
    // upper case, and the apostrophe must arrive in the database as a single character.
    llenaNuevo(*dlg, QStringLiteral("juan"), QStringLiteral("Juan Pérez O'Brien"), QStringLiteral("Clave7"));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Permisos - Insertar"));
    QCOMPARE(dlg->txtUsuario->text(), QStringLiteral("JUAN"));
    escribe(dlg->txtCalle, QStringLiteral("Av. Juárez 10"));
    escribe(dlg->txtCP, QStringLiteral("44100"));
    escribe(dlg->txtComision, QStringLiteral("2.5"));
    escribe(dlg->txtSueldoDiario, QStringLiteral("350.75"));
    // Every group as it comes, then the ones this seller gets.
    dlg->pgeGeneral->setCurrentWidget(dlg->tabPermisos);
    // A new user starts from the masks last shown, so the groups may come checked. Clearing them
    // all makes the result depend only on the choices that follow.
    for (int g = 0; g < dlg->chkGrupos.size(); ++g)
      if (dlg->chkGrupos[g]->isChecked()) click(dlg->chkGrupos[g]);
    marcaGrupo(*dlg, 0, {5});        // Ventas only
    marcaGrupo(*dlg, 1, {0, 2});     // Artículos and Departamentos
    marcaGrupo(*dlg, 4, {0});        // Cambiar contraseña
    otorga(*dlg, {QStringLiteral("V01"), QStringLiteral("A01"), QStringLiteral("M06")});
    escribe(dlg->txtDescuento, QStringLiteral("10"));
    click(dlg->btnGuardar);

    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    const int juan = claveDe(QStringLiteral("JUAN"));
    QVERIFY(juan > 0);
    QCOMPARE(dlg->ClaveUsuario(), juan);
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = %1").arg(juan)), QStringLiteral("JUAN PÉREZ O'BRIEN"));
    QVERIFY(esHashDe(valor(QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(juan)), QStringLiteral("Clave7")));
    QCOMPARE(valor(QStringLiteral("SELECT calle || '|' || cp || '|' || tipousuario || '|' || estatus FROM usuarios WHERE clave = %1").arg(juan)),
             QStringLiteral("AV. JUÁREZ 10|44100|2|A"));
    // The amounts read back with four decimals, so 10 is expected as 10.0000 and 350.75 as
    // 350.7500.
    QCOMPARE(valor(QStringLiteral("SELECT descuento || '|' || comision || '|' || sueldodiario FROM usuarios WHERE clave = %1").arg(juan)),
             QStringLiteral("10.0000|2.5000|350.7500"));
    // A user created in the window gets this fixed date in fecha_cap, unlike the ADMIN made by the
    // repair, who gets today's. Only fecha_umov tells when the row was written.
    QCOMPARE(valor(QStringLiteral("SELECT EXTRACT(YEAR FROM fecha_cap) || '-' || EXTRACT(MONTH FROM fecha_cap) || '-' || EXTRACT(DAY FROM fecha_cap) FROM usuarios WHERE clave = %1").arg(juan)),
             QStringLiteral("2000-1-1"));
    // The five-minute margin leaves room for a slow run; it still tells a time just written from
    // the fixed date in the other column.
    QCOMPARE(valor(QStringLiteral("SELECT IIF(fecha_umov >= DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP), 'ahora', 'antes') FROM usuarios WHERE clave = %1").arg(juan)),
             QStringLiteral("ahora"));
    // One row per menu, also for those switched off. Menu 0 with item 5 gives 1 << 5 = 32 of 7
    // items; menu 1 with items 0 and 2 gives 1 + 4 = 5 of 9. A group that is off is stored as
    // count 0 and mask 0.
    QCOMPARE(permisos(juan), (QList<FilaPermiso>{{0, 7, 32}, {1, 9, 5}, {2, 0, 0}, {3, 0, 0}, {4, 1, 1}, {5, 0, 0}}));
    QCOMPARE(privilegios(juan), (QStringList{"A01", "M06", "V01"}));
    // The list was read again after the save, so the new user can be chosen without reopening the
    // window.
    QVERIFY(!dlg->lstUsuarios->findItems(QStringLiteral("JUAN"), Qt::MatchExactly).isEmpty());
  }

  void modifyAndDeactivateUser() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("viejo1"));
    // The counts 6, 8, 2 and 5 are smaller than what the menu table has now, as in rows saved when
    // the menus had fewer items. Loading has to respect them and the save must bring them up to
    // date.
    ponPermisos(ana, {{0, 6, 63}, {1, 8, 1}, {2, 2, 3}, {3, 5, 0}, {4, 1, 1}, {5, 5, 0}}, {QStringLiteral("V01"), QStringLiteral("V02")});
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    QCOMPARE(dlg->ClaveUsuario(), ana);
    // The stored password never comes back as text.
    QCOMPARE(dlg->txtContra->text(), QString());
    QCOMPARE(dlg->txtRepiteContra->text(), QString());
    QCOMPARE(otorgados(*dlg), (QStringList{"V01", "V02"}));
    click(dlg->btnModificar);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Permisos - Modificar"));
    // The list is locked while a user is being edited: choosing another one would replace the
    // fields with the work still unsaved.
    QVERIFY(!dlg->lstUsuarios->isEnabled());
    escribe(dlg->txtNombre, QStringLiteral("Ana López"));
    dlg->cmbEstatus->setCurrentText(QStringLiteral("INACTIVO"));
    marcaGrupo(*dlg, 0, {0, 1});
    dlg->pgeGeneral->setCurrentWidget(dlg->tabPermisos);
    click(dlg->chkGrupos[2]);   // Reportes off: its options go with it
    QVERIFY(dlg->pnlGrupos[2]->isHidden());
    // Switching a group off clears its items as well as hiding them, so turning it on again does
    // not bring back rights nobody can see being granted.
    QVERIFY(!dlg->chkOpciones[2][0]->isChecked());
    dlg->pgeGeneral->setCurrentWidget(dlg->tabPrivilegios);
    selecciona(dlg->lstPrivOtor, QStringLiteral("V01-"));
    click(dlg->btnIzq);
    click(dlg->btnGuardar);

    QCOMPARE(claveDe(QStringLiteral("ANA")), ana);
    QCOMPARE(valor(QStringLiteral("SELECT nombre || '|' || estatus FROM usuarios WHERE clave = %1").arg(ana)), QStringLiteral("ANA LÓPEZ|I"));
    // Menu 0 keeps items 0 and 1, mask 3, with the count raised from 6 to 7. Menu 1 keeps its mask
    // and goes from 8 to 9. Menu 2 was switched off, and menus 3 and 5 had mask 0 and so loaded as
    // off: all three are written as 0, 0.
    QCOMPARE(permisos(ana), (QList<FilaPermiso>{{0, 7, 3}, {1, 9, 1}, {2, 0, 0}, {3, 0, 0}, {4, 1, 1}, {5, 0, 0}}));
    QCOMPARE(privilegios(ana), QStringList{QStringLiteral("V02")});
    // Both password boxes left empty: the password is kept.
    QCOMPARE(descifra(valor(QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(ana))), QStringLiteral("viejo1"));
    // An inactive user stays in the list and loads as such.
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    QCOMPARE(dlg->cmbEstatus->currentText(), QStringLiteral("INACTIVO"));
  }

  // A user being changed: the password boxes come empty; left so, the password stays.
  void modifyPassword_data() {
    QTest::addColumn<QString>("contra");
    QTest::addColumn<QString>("repite");
    QTest::addColumn<QString>("mensaje");  // empty: saved
    QTest::addColumn<QString>("guardada");  // the password stored afterwards
    // The one case in which empty boxes are accepted. For a new user they are refused, as
    // saveChecks shows; here they mean that the password is not being changed.
    QTest::newRow("both empty keep it") << "" << "" << "" << "viejo1";
    QTest::newRow("a new one") << "nueva9" << "nueva9" << "" << "nueva9";
    // Filling just one of the boxes is never taken as "keep it": the half-typed change is refused
    // and the old password stays until both boxes agree.
    QTest::newRow("only the repetition") << "" << "nueva9" << "Introduce la contraseña" << "viejo1";
    QTest::newRow("only the password") << "nueva9" << "" << "Repite la contraseña" << "viejo1";
    QTest::newRow("different") << "nueva9" << "nueva8" << "Las contraseñas no coinciden" << "viejo1";
  }
  void modifyPassword() {
    QFETCH(QString, contra);
    QFETCH(QString, repite);
    QFETCH(QString, mensaje);
    QFETCH(QString, guardada);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("viejo1"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    click(dlg->btnModificar);
    escribe(dlg->txtContra, contra);
    escribe(dlg->txtRepiteContra, repite);
    click(dlg->btnGuardar);
    // A successful save goes back to "Consulta" without any dialog. A refused one stays in
    // "Modificar", so the administrator can correct the boxes and save again.
    if (mensaje.isEmpty()) {
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
      QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    } else {
      QCOMPARE(DialogTester::last().text, mensaje);
      QCOMPARE(dlg->Modo(), QStringLiteral("Modificar"));
    }
    const QString almacenada = valor(QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(ana));
    // Checked with the same function for both outcomes, since it accepts the old form and the
    // hash; the next check tells which of the two is stored.
    QVERIFY(Credenciales::ContraseniaCorrecta(almacenada, guardada));
    // A password typed here is stored as a hash; a kept one is left as it was.
    QCOMPARE(Credenciales::EsFormaAntigua(almacenada), guardada == QLatin1String("viejo1"));
  }

  // The user changed her own password at her till while this window edited her: a password
  // typed here on the screen loaded before does not undo hers; left empty, the rest is saved.
  void aPasswordChangedElsewhereIsNotUndone_data() {
    QTest::addColumn<QString>("contra");
    QTest::addColumn<QString>("mensaje");  // empty: saved
    // With a password typed here the two changes collide and the whole save is refused, the new
    // name included. With the boxes empty there is no collision: the name is saved and the
    // password stored elsewhere stays.
    QTest::newRow("a new one typed here")
        << "admin1"
        << "Otra estación modificó al usuario ANA mientras se editaba: no se guardaron los cambios. Se muestra como está "
           "guardado ahora.";
    QTest::newRow("both boxes empty") << "" << "";
  }
  void aPasswordChangedElsewhereIsNotUndone() {
    QFETCH(QString, contra);
    QFETCH(QString, mensaje);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("viejo1"));
    auto dlg = modifica(QStringLiteral("ANA"));
    escribe(dlg->txtNombre, QStringLiteral("ANA MARIA"));
    escribe(dlg->txtContra, contra);
    escribe(dlg->txtRepiteContra, contra);
    // Must come after modifica has loaded the user and before Guardar, so that the window is
    // holding data older than the row. Stored through conn_, it is a change from another
    // connection.
    Credenciales::GuardaContrasenia(*conn_, ana, QStringLiteral("suya12"));
    DialogTester::clear();
    click(dlg->btnGuardar);
    const QString almacenada = valor(QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(ana));
    // Holds in both rows: whether the save goes through or is refused, the password she chose is
    // the one that opens her session afterwards.
    QVERIFY(Credenciales::ContraseniaCorrecta(almacenada, QStringLiteral("suya12")));
    // Also after the refusal: the window leaves the edit and shows the stored user, unlike a
    // refused field check, which keeps the edit open.
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    if (mensaje.isEmpty()) {
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
      QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = %1").arg(ana)), QStringLiteral("ANA MARIA"));
    } else {
      QCOMPARE(DialogTester::records().size(), 1);
      QCOMPARE(DialogTester::last().text, mensaje);
      // The refusal is total: the name typed in the same edit was not written either, so no half
      // of the change is left.
      QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = %1").arg(ana)), QStringLiteral("ANA LOPEZ"));
    }
  }

  void saveFailingMidwayKeepsFormerRights() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("viejo1"));
    // All six menus have a row here and their counts differ from the current ones, so any row the
    // failed save had left rewritten would show up in the comparison.
    const QList<FilaPermiso> antes{{0, 6, 63}, {1, 8, 255}, {2, 2, 3}, {3, 5, 31}, {4, 1, 1}, {5, 5, 31}};
    ponPermisos(ana, antes, {QStringLiteral("A01"), QStringLiteral("V01")});
    privilegioQueFalla(QStringLiteral("V22"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    click(dlg->btnModificar);
    escribe(dlg->txtNombre, QStringLiteral("OTRO NOMBRE"));
    marcaGrupo(*dlg, 0, {0});
    // V22 is written after A01 and V01 are already gone and rewritten.
    otorga(*dlg, {QStringLiteral("V22"), QStringLiteral("M01")});
    click(dlg->btnGuardar);

    // Copied before going on, because last() will answer with a later dialog once there is one.
    const ui::DialogRecord error = DialogTester::last();
    QCOMPARE(error.caption, QStringLiteral("Error"));
    QVERIFY2(error.text.contains(QStringLiteral("falla provocada")), qPrintable(error.text));
    // Nothing of the save stayed: row, masks and privileges as they were.
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = %1").arg(ana)), QStringLiteral("ANA LOPEZ"));
    QCOMPARE(permisos(ana), antes);
    QCOMPARE(privilegios(ana), (QStringList{"A01", "V01"}));
    // The administrator's work is still on screen to correct and save again.
    QCOMPARE(dlg->Modo(), QStringLiteral("Modificar"));
    QCOMPARE(dlg->txtNombre->text(), QStringLiteral("OTRO NOMBRE"));
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());

    // Without the failing privilege the same save goes through.
    dlg->pgeGeneral->setCurrentWidget(dlg->tabPrivilegios);
    selecciona(dlg->lstPrivOtor, QStringLiteral("V22-"));
    click(dlg->btnIzq);
    click(dlg->btnGuardar);
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = %1").arg(ana)), QStringLiteral("OTRO NOMBRE"));
    QCOMPARE(privilegios(ana), (QStringList{"A01", "M01", "V01"}));
    // The mask chosen before the failure is still the one saved now: item 0 alone, 1 of 7. The
    // administrator did not have to mark it again.
    QCOMPARE(permisos(ana)[0], (FilaPermiso{0, 7, 1}));
  }

  // A user changed or deleted at another workstation while this window edits him: the save
  // writes nothing over that change and says so; the window shows the user as stored.
  void anotherWorkstationsChangeIsNotOverwritten_data() {
    // Each row changes a single thing in one of the three tables: usuarios, permisos or
    // privilegios. The check made at save time must therefore cover all of them, since a change
    // seen in only one table would let the others be overwritten.
    QTest::addColumn<QStringList>("otraEstacion");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QStringList>("otorgadosDespues");
    const QString cambio = QStringLiteral("Otra estación modificó al usuario ANA mientras se editaba: no se guardaron los "
                                          "cambios. Se muestra como está guardado ahora.");
    QTest::newRow("privilege granted") << QStringList{"INSERT INTO privilegios (usuario, clave, adicional) VALUES (%1, 'V05', '')"}
                                       << cambio << QStringList{"V01", "V02", "V05"};
    QTest::newRow("privilege taken") << QStringList{"DELETE FROM privilegios WHERE usuario = %1 AND clave = 'V02'"} << cambio
                                     << QStringList{"V01"};
    // The granted list stays the same here, only a mask differs, so comparing privileges alone
    // would miss this change.
    QTest::newRow("menu mask changed") << QStringList{"UPDATE permisos SET permiso = 1 WHERE usuario = %1 AND menu = 0"}
                                       << cambio << QStringList{"V01", "V02"};
    QTest::newRow("deactivated") << QStringList{"UPDATE usuarios SET estatus = 'I' WHERE clave = %1"} << cambio
                                 << QStringList{"V01", "V02"};
    // The message still says ANA, the login he had when the window loaded him, which is the name
    // the administrator knows.
    QTest::newRow("renamed") << QStringList{"UPDATE usuarios SET login = 'ANITA' WHERE clave = %1"} << cambio
                             << QStringList{"V01", "V02"};
    // The three statements leave nothing of the user. The expected list is empty, which the test
    // also uses to know that he must be gone from the window.
    QTest::newRow("deleted") << QStringList{"DELETE FROM permisos WHERE usuario = %1", "DELETE FROM privilegios WHERE usuario = %1",
                                            "DELETE FROM usuarios WHERE clave = %1"}
                             << QStringLiteral("Otra estación eliminó al usuario ANA: no se guardaron los cambios.")
                             << QStringList();
  }
  void anotherWorkstationsChangeIsNotOverwritten() {
    QFETCH(QStringList, otraEstacion);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, otorgadosDespues);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("viejo1"));
    ponPermisos(ana, {{0, 6, 63}, {1, 8, 1}, {2, 2, 3}, {3, 5, 0}, {4, 1, 1}, {5, 5, 0}}, {QStringLiteral("V01"), QStringLiteral("V02")});
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    click(dlg->btnModificar);
    escribe(dlg->txtNombre, QStringLiteral("OTRO NOMBRE"));
    // Edits in masks, privileges and name, so that a save that went ahead in any table would be
    // noticed.
    marcaGrupo(*dlg, 1, {0, 1, 2});
    otorga(*dlg, {QStringLiteral("A01")});

    // %1 in each statement is the user's key, known only now. They run after the window has read
    // the user and before it saves.
    for (const QString& sql : otraEstacion) ejecuta(sql.arg(ana));
    // Taken after the other station's change: this, and not the data the test started with, is
    // what must still be there after the refused save.
    const QString usuarioAntes = valor(QStringLiteral("SELECT nombre || '|' || estatus FROM usuarios WHERE clave = %1").arg(ana));
    const QList<FilaPermiso> permisosAntes = permisos(ana);
    const QStringList privilegiosAntes = privilegios(ana);
    DialogTester::clear();
    click(dlg->btnGuardar);

    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(valor(QStringLiteral("SELECT nombre || '|' || estatus FROM usuarios WHERE clave = %1").arg(ana)), usuarioAntes);
    QCOMPARE(permisos(ana), permisosAntes);
    QCOMPARE(privilegios(ana), privilegiosAntes);
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    // If the user still exists the window shows him again, with the other station's privileges and
    // without the name typed here. If he was deleted he must have left the list.
    if (!otorgadosDespues.isEmpty()) {
      QCOMPARE(dlg->ClaveUsuario(), ana);
      QCOMPARE(otorgados(*dlg), otorgadosDespues);
      QCOMPARE(dlg->txtNombre->text(), QStringLiteral("ANA LOPEZ"));
    } else {
      QVERIFY(dlg->lstUsuarios->findItems(QStringLiteral("ANA"), Qt::MatchExactly).isEmpty());
    }
  }

  // A change made elsewhere while the user was only shown is what "Modificar" starts from.
  void modifyStartsFromTheUserAsStoredNow() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("viejo1"));
    ponPermisos(ana, {{0, 6, 63}, {1, 8, 1}, {2, 2, 3}, {3, 5, 0}, {4, 1, 1}, {5, 5, 0}}, {QStringLiteral("V01")});
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    QCOMPARE(otorgados(*dlg), QStringList{QStringLiteral("V01")});
    // Two changes after the user was loaded for viewing, before "Modificar" is pressed. The window
    // must read him again on entering the edit, or it would start from a list without V05.
    ejecuta(QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional) VALUES (%1, 'V05', '')").arg(ana));
    ejecuta(QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = %1").arg(ana));
    click(dlg->btnModificar);
    QCOMPARE(otorgados(*dlg), (QStringList{"V01", "V05"}));
    QCOMPARE(dlg->cmbEstatus->currentText(), QStringLiteral("INACTIVO"));
    escribe(dlg->txtNombre, QStringLiteral("OTRO NOMBRE"));
    DialogTester::clear();
    // Accepted without a conflict: what counts as changed elsewhere is measured from the moment
    // "Modificar" was pressed, not from when the user was first shown.
    click(dlg->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QCOMPARE(valor(QStringLiteral("SELECT nombre || '|' || estatus FROM usuarios WHERE clave = %1").arg(ana)),
             QStringLiteral("OTRO NOMBRE|I"));
    QCOMPARE(privilegios(ana), (QStringList{"V01", "V05"}));

    // Renamed elsewhere before "Modificar": he is changed under his new login, not taken for
    // deleted.
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    // The list still says ANA, so the window has to find him by key. A search by login would find
    // nobody and report him as deleted.
    ejecuta(QStringLiteral("UPDATE usuarios SET login = 'ANITA' WHERE clave = %1").arg(ana));
    DialogTester::clear();
    click(dlg->btnModificar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QCOMPARE(dlg->Modo(), QStringLiteral("Modificar"));
    QCOMPARE(dlg->ClaveUsuario(), ana);
    QCOMPARE(dlg->txtUsuario->text(), QStringLiteral("ANITA"));
    click(dlg->btnCancelar);
    // Back to ANA, and the list read again (Insertar, Cancelar).
    ejecuta(QStringLiteral("UPDATE usuarios SET login = 'ANA' WHERE clave = %1").arg(ana));
    click(dlg->btnInsertar);
    click(dlg->btnCancelar);

    // Deleted elsewhere before "Modificar": nothing to change, and the list no longer has him.
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    // Only the row in usuarios goes; his permisos and privilegios rows stay behind. That is enough
    // for him to count as deleted.
    ejecuta(QStringLiteral("DELETE FROM usuarios WHERE clave = %1").arg(ana));
    click(dlg->btnModificar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Otra estación eliminó al usuario ANA."));
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    QVERIFY(dlg->lstUsuarios->findItems(QStringLiteral("ANA"), Qt::MatchExactly).isEmpty());
  }

  // The window stores in the name of the user who opened it, who must still be an active user
  // granted "Usuarios y permisos" (Sistema, Herramientas) when a command stores: deactivated,
  // deleted or deprived of that option at another workstation while the window stayed open, he
  // stores nothing (he cannot, say, give himself back what was taken), is told why, and the
  // window closes. Another option taken from him does not stand in the way. ("Actualizar
  // Privilegios" asks nothing: it only gives ADMIN back what he must have.)
  void theAdministeringUserIsReadWhenStoring_data() {
    // comando says which button stores, cambio what happens to the administering user while the
    // window is open. Insert, modify and delete each have their rows because each must make the
    // check itself.
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("cambio");   // at another workstation; %1 is the administering user
    QTest::addColumn<QString>("mensaje");  // empty: the command is done
    const QString inactivo = QStringLiteral("Su usuario ya no está activo: se desactivó o se eliminó mientras esta "
                                            "ventana estaba abierta. No se guardó ningún cambio.");
    const QString sinOpcion = QStringLiteral("Su usuario ya no tiene permiso para la opción \"Usuarios y permisos\": se "
                                             "le quitó mientras esta ventana estaba abierta. No se guardó ningún cambio.");
    const QString desactiva = QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = %1");
    const QString elimina = QStringLiteral("DELETE FROM usuarios WHERE clave = %1");
    // 1023 is the full mask of the ten items the row counts. Taking away 16, which is 1 << 4,
    // leaves the other nine: item 4 of Sistema is Herramientas, the one the window belongs to.
    const QString sinHerramientas = QStringLiteral("UPDATE permisos SET permiso = 1023 - 16 WHERE usuario = %1 AND menu = 5");
    const QString sinSistema = QStringLiteral("UPDATE permisos SET permiso = 0 WHERE usuario = %1 AND menu = 5");
    QTest::newRow("modify, deactivated") << "modificar" << desactiva << inactivo;
    QTest::newRow("modify, deleted") << "modificar" << elimina << inactivo;
    QTest::newRow("modify, without Herramientas") << "modificar" << sinHerramientas << sinOpcion;
    // Mask 16 leaves Herramientas alone and removes everything else in the menu. Only the option
    // needed for this window is looked at, so the save goes through.
    QTest::newRow("modify, another option taken")
        << "modificar" << QStringLiteral("UPDATE permisos SET permiso = 16 WHERE usuario = %1 AND menu = 5") << QString();
    QTest::newRow("insert, deactivated") << "insertar" << desactiva << inactivo;
    QTest::newRow("insert, without Sistema") << "insertar" << sinSistema << sinOpcion;
    QTest::newRow("delete, deactivated") << "eliminar" << desactiva << inactivo;
    QTest::newRow("delete, without Herramientas") << "eliminar" << sinHerramientas << sinOpcion;
  }
  void theAdministeringUserIsReadWhenStoring() {
    QFETCH(QString, comando);
    QFETCH(QString, cambio);
    QFETCH(QString, mensaje);
    // The session belongs to PEPE and not to ADMIN, so that he can be deactivated, deleted or cut
    // down without touching the administrator.
    const int pepe = creaUsuario(QStringLiteral("PEPE"), QStringLiteral("PEPE"), QStringLiteral("pepe12"));
    // All the masks and no privileges: storing users depends on the menu option, not on a
    // privilege code.
    ponPermisos(pepe, kPermisosAdmin, {});
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("viejo1"));
    ponPermisos(ana, {{0, 6, 63}, {1, 8, 1}, {2, 2, 3}, {3, 5, 0}, {4, 1, 1}, {5, 5, 0}}, {QStringLiteral("V01")});
    rezConsts::sLoginUsuarioActual = QStringLiteral("PEPE");
    rezConsts::iUsuarioActual = pepe;
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    if (comando == QLatin1String("modificar")) {
      selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
      click(dlg->btnModificar);
      escribe(dlg->txtNombre, QStringLiteral("OTRO NOMBRE"));
      otorga(*dlg, {QStringLiteral("A01")});
    } else if (comando == QLatin1String("insertar")) {
      llenaNuevo(*dlg, QStringLiteral("LUIS"), QStringLiteral("LUIS PEREZ"), QStringLiteral("luis12"));
    } else if (comando == QLatin1String("eliminar")) {
      selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    }
    // After the form is filled and before the button, so the window opened with the option and
    // loses it only later. A check made just on opening would not see it.
    if (!cambio.isEmpty()) ejecuta(cambio.arg(pepe));
    DialogTester::clear();
    if (comando == QLatin1String("eliminar")) {
      // Deleting asks for confirmation before it does anything. The answer is yes, so what stops
      // the deletion is the check on the administering user and not the question.
      DialogTester::queueAnswer(ui::IDOK);
      click(dlg->btnEliminar);
    } else {
      click(dlg->btnGuardar);
    }

    const bool hecho = mensaje.isEmpty();
    // Only the error boxes are collected, because the confirmation of a delete is recorded as a
    // dialog too and would upset the comparison.
    const QStringList textos = [] {
      QStringList out;
      for (const auto& r : DialogTester::records())
        if (r.caption == QLatin1String("Error")) out << r.text;
      return out;
    }();
    QCOMPARE(textos, hecho ? QStringList{} : QStringList{mensaje});
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    // The window stays open when the command was done and closes when it was refused: someone
    // without the option has nothing more to do in it.
    QCOMPARE(dlg->isVisible(), hecho);
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = %1").arg(ana)),
             hecho && comando == QLatin1String("modificar") ? QStringLiteral("OTRO NOMBRE") : QStringLiteral("ANA LOPEZ"));
    QCOMPARE(privilegios(ana), hecho && comando == QLatin1String("modificar") ? (QStringList{"A01", "V01"})
                                                                             : QStringList{QStringLiteral("V01")});
    // LUIS may exist only if an insert was carried out. The rows that insert are all refusals, so
    // here it checks that he was not created.
    QCOMPARE(claveDe(QStringLiteral("LUIS")) != 0, hecho && comando == QLatin1String("insertar"));
    // Six rows in every case: a refused delete leaves ANA's masks, and the one save that is
    // accepted writes all six menus again.
    QCOMPARE(permisos(ana).size(), 6);
  }

  // The engine refuses the privilege after the user's own row has been sent, so the insert of the
  // user has to be undone with it.
  void newUserFailingMidwayIsNotCreated() {
    privilegioQueFalla(QStringLiteral("A01"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    llenaNuevo(*dlg, QStringLiteral("PEDRO"), QStringLiteral("PEDRO"), QStringLiteral("abc123"));
    otorga(*dlg, {QStringLiteral("A01")});
    click(dlg->btnGuardar);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(claveDe(QStringLiteral("PEDRO")), 0);
    // Looks for masks whose user does not exist. If only the user's row had been undone, his masks
    // would be left and would pass to whoever got that key later.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM permisos WHERE usuario NOT IN (SELECT clave FROM usuarios)")), QStringLiteral("0"));
    QCOMPARE(dlg->Modo(), QStringLiteral("Insertar"));
    // The key assigned during the failed save must not stay in the window. If it did, the next
    // Guardar would try to update a user who does not exist instead of inserting him.
    QCOMPARE(dlg->ClaveUsuario(), 0);
    QVERIFY(dlg->lstUsuarios->findItems(QStringLiteral("PEDRO"), Qt::MatchExactly).isEmpty());
  }

  // --- Checks -----------------------------------------------------------------------------------

  void saveChecks_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("contra");
    QTest::addColumn<QString>("repite");
    QTest::addColumn<QString>("mensaje");
    // campo is the object name of the field that must have the focus after the message, so the
    // administrator can type the correction at once.
    QTest::addColumn<QString>("campo");
    QTest::newRow("no login") << "" << "X" << "a" << "a" << "Introduce el nombre de entrada del usuario" << "txtUsuario";
    QTest::newRow("no name") << "LUIS" << "" << "a" << "a" << "Introduce el nombre del usuario" << "txtNombre";
    QTest::newRow("no password") << "LUIS" << "LUIS" << "" << "a" << "Introduce la contraseña" << "txtContra";
    QTest::newRow("no repetition") << "LUIS" << "LUIS" << "a" << "" << "Repite la contraseña" << "txtRepiteContra";
    // When the two passwords differ the focus goes to the first box, not the repetition, because
    // either of them may be the mistyped one.
    QTest::newRow("different") << "LUIS" << "LUIS" << "abc" << "abd" << "Las contraseñas no coinciden" << "txtContra";
    QTest::newRow("taken login") << "ADMIN" << "LUIS" << "a" << "a" << "El usuario ADMIN ya existe" << "txtUsuario";
  }
  void saveChecks() {
    QFETCH(QString, login);
    QFETCH(QString, nombre);
    QFETCH(QString, contra);
    QFETCH(QString, repite);
    QFETCH(QString, mensaje);
    QFETCH(QString, campo);
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnInsertar);
    escribe(dlg->txtUsuario, login);
    escribe(dlg->txtNombre, nombre);
    escribe(dlg->txtContra, contra);
    escribe(dlg->txtRepiteContra, repite);
    // Leaves another page in front on purpose: the field at fault is on the user page, so the
    // window has to bring that page back for the focus to be of use.
    dlg->pgeGeneral->setCurrentWidget(dlg->tabPermisos);
    const QString usuarios = valor(QStringLiteral("SELECT COUNT(*) FROM usuarios"));
    click(dlg->btnGuardar);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(dlg->pgeGeneral->currentWidget(), dlg->tabUsuario);
    QCOMPARE(dlg->focusWidget()->objectName(), campo);
    QCOMPARE(dlg->Modo(), QStringLiteral("Insertar"));
    // What was typed is still there after the refusal, in upper case as the field shows it;
    // nothing has to be entered twice.
    QCOMPARE(dlg->txtNombre->text(), nombre.toUpper());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM usuarios")), usuarios);
  }

  // After Guardar the window shows the user it saved, also under his new login, not the first
  // user of the list.
  void aRenamedUserIsShownAfterTheSave() {
    creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    const int beto = creaUsuario(QStringLiteral("BETO"), QStringLiteral("BETO"), QStringLiteral("x"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("BETO"));
    click(dlg->btnModificar);
    escribe(dlg->txtUsuario, QStringLiteral("ZETO"));
    click(dlg->btnGuardar);
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    // The new login has the same key: the save changed the row and did not create a second user,
    // so his rights still belong to him.
    QCOMPARE(claveDe(QStringLiteral("ZETO")), beto);
    QCOMPARE(dlg->ClaveUsuario(), beto);
    QCOMPARE(dlg->txtUsuario->text(), QStringLiteral("ZETO"));
    QVERIFY(dlg->lstUsuarios->currentItem());
    QCOMPARE(dlg->lstUsuarios->currentItem()->text(), QStringLiteral("ZETO"));
    QVERIFY(dlg->lstUsuarios->findItems(QStringLiteral("BETO"), Qt::MatchExactly).isEmpty());
    // Renamed at another workstation while this one changes him, Cancelar shows him as stored.
    click(dlg->btnModificar);
    ejecuta(QStringLiteral("UPDATE usuarios SET login = 'BETO' WHERE clave = %1").arg(beto));
    click(dlg->btnCancelar);
    QCOMPARE(dlg->ClaveUsuario(), beto);
    QCOMPARE(dlg->txtUsuario->text(), QStringLiteral("BETO"));
  }

  void renamingToAnotherUsersLoginIsRefused() {
    creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    const int beto = creaUsuario(QStringLiteral("BETO"), QStringLiteral("BETO"), QStringLiteral("x"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("BETO"));
    click(dlg->btnModificar);
    escribe(dlg->txtUsuario, QStringLiteral("ANA"));
    click(dlg->btnGuardar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El usuario ANA ya existe"));
    // The refused login is left selected, so the next one typed replaces it without having to
    // delete it first.
    QCOMPARE(dlg->txtUsuario->selectedText(), QStringLiteral("ANA"));
    QCOMPARE(claveDe(QStringLiteral("BETO")), beto);
  }

  // Two workstations save the same login at once: a new user at both, or a user renamed here
  // to the login a new user takes there, or ADMIN repaired at both on a database without him.
  // Each checks the login before writing and neither sees the other's uncommitted row. The
  // other workstation is saving now (its save takes a moment to commit): this one waits for
  // it, is refused with nothing written, and one user has the login.
  void sameLoginSavedAtTwoWorkstationsAtOnce_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("dos altas") << QStringLiteral("alta");
    QTest::newRow("cambio de nombre de entrada y alta") << QStringLiteral("cambio");
    QTest::newRow("dos reparaciones de ADMIN") << QStringLiteral("admin");
  }
  void sameLoginSavedAtTwoWorkstationsAtOnce() {
    QFETCH(QString, caso);
    const bool admin = caso == QLatin1String("admin");
    const QString login = admin ? QStringLiteral("ADMIN") : QStringLiteral("PEPE");
    // Only his row in usuarios goes, so both repairs have to create ADMIN and compete for the same
    // login.
    if (admin) ejecuta(QStringLiteral("DELETE FROM usuarios WHERE login = 'ADMIN'"));
    // Created in every case, but only the rename uses him: he is the user whose login is being
    // changed to PEPE.
    const int luis = creaUsuario(QStringLiteral("LUIS"), QStringLiteral("LUIS"), QStringLiteral("x"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    if (caso == QLatin1String("alta")) {
      llenaNuevo(*dlg, login, QStringLiteral("PEPE AQUI"), QStringLiteral("aqui1"));
    } else if (caso == QLatin1String("cambio")) {
      selecciona(dlg->lstUsuarios, QStringLiteral("LUIS"));
      click(dlg->btnModificar);
      escribe(dlg->txtUsuario, login);
    }

    // Set by the other thread and read by this one, so it is atomic. It means that the other save
    // has written its rows and has not committed them yet.
    std::atomic<bool> escrito = false;
    // A plain string is enough: the thread writes it and this one reads it only after join.
    QString errorOtra;
    std::thread otra([&] {
      try {
        // The thread opens a connection of its own, which makes it a separate workstation for the
        // engine. Sharing conn_ would put both saves on one connection and no wait would occur.
        auto c = folder_->connect();
        db::TTransaccion tr(*c);
        if (admin) {
          Permisos::ReparaAdministrador(*c);
        } else {
          Permisos::TUsuario u;
          u.Login = login;
          u.Nombre = QStringLiteral("PEPE ALLA");
          u.ContraCifrada = cifra(QStringLiteral("alla1"));
          u.Estatus = QStringLiteral("A");
          Permisos::GuardaUsuario(*c, u, 1);
        }
        // The order is what makes the test: first written, then announced, then held, then
        // committed. Announced after the commit, the window would see the finished row and the
        // wait would never be tried.
        escrito = true;
        QThread::msleep(500);   // still saving
        tr.Commit();
      } catch (const std::exception& e) {
        errorOtra = QString::fromUtf8(e.what());
        // Also set on failure, so the test does not sit out the whole wait; the error text is
        // checked after join and says what happened.
        escrito = true;
      }
    });
    QTRY_VERIFY(escrito.load());
    click(admin ? dlg->btnUpdateRules : dlg->btnGuardar);
    // Joined before any check, because a check that fails returns from the test, and destroying a
    // thread that was not joined ends the program.
    otra.join();
    QCOMPARE(errorOtra, QString());

    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE login = '%1'").arg(login)), QStringLiteral("1"));
    // For ADMIN the loser has nothing to complain about: the repair finds him already created and
    // gives him his rights, so no error is shown. For the other logins the second save has to be
    // refused.
    if (admin) {
      QVERIFY(DialogTester::records().isEmpty());
      QCOMPARE(permisos(claveDe(login)), kPermisosAdmin);
    } else {
      QCOMPARE(DialogTester::last().text, QStringLiteral("El usuario PEPE ya existe"));
      // The stored name tells which of the two saves won: the one that had written first, not the
      // one typed in this window.
      QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE login = 'PEPE'")), QStringLiteral("PEPE ALLA"));
      // In the rename case LUIS keeps his old login, since nothing of the refused save was
      // written. In the other cases he simply was not touched.
      QCOMPARE(valor(QStringLiteral("SELECT login FROM usuarios WHERE clave = %1").arg(luis)), QStringLiteral("LUIS"));
      // The window keeps what was typed, for another login.
      QCOMPARE(dlg->Modo(), caso == QLatin1String("alta") ? QStringLiteral("Insertar") : QStringLiteral("Modificar"));
      QCOMPARE(dlg->txtUsuario->selectedText(), login);
    }
  }

  void typedTextReachesTheDatabaseAsItIs() {
    // Quotes, semicolons and SQL words are data, never part of a statement.
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    llenaNuevo(*dlg, QStringLiteral("X'; DROP"), QStringLiteral("A' OR '1'='1"), QStringLiteral("pQr9"));
    escribe(dlg->txtColonia, QStringLiteral("--; DELETE"));
    click(dlg->btnGuardar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    // The quote is doubled only for claveDe, which pastes the login into its SQL. The stored login
    // has a single quote, as the selection from the list further down shows.
    const int clave = claveDe(QStringLiteral("X''; DROP"));
    QVERIFY(clave > 0);
    QCOMPARE(valor(QStringLiteral("SELECT nombre || '|' || colonia FROM usuarios WHERE clave = %1").arg(clave)),
             QStringLiteral("A' OR '1'='1|--; DELETE"));
    // ADMIN and the new user: nothing in the typed text ran as a statement against the table.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM usuarios")), QStringLiteral("2"));
    // And it loads back into the window.
    selecciona(dlg->lstUsuarios, QStringLiteral("X'; DROP"));
    QCOMPARE(dlg->txtNombre->text(), QStringLiteral("A' OR '1'='1"));
    QVERIFY(esHashDe(valor(QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(clave)), QStringLiteral("pQr9")));
  }

  // --- Loading ----------------------------------------------------------------------------------

  void groupWithoutPermissionLoadsUnchecked() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    // 33 is 32 + 1, items 5 and 0 of menu 0, and mask 2 in menu 2 is item 1. The other menus have
    // a row with a count but nothing granted, which must load as the group being off.
    ponPermisos(ana, {{0, 6, 33}, {1, 8, 0}, {2, 2, 2}, {3, 5, 0}, {4, 1, 0}, {5, 5, 0}}, {});
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    QVERIFY(dlg->chkGrupos[0]->isChecked());
    QVERIFY(!dlg->pnlGrupos[0]->isHidden());
    QCOMPARE(dlg->chkOpciones[0][0]->isChecked(), true);
    QCOMPARE(dlg->chkOpciones[0][1]->isChecked(), false);
    QCOMPARE(dlg->chkOpciones[0][5]->isChecked(), true);
    QVERIFY(!dlg->chkGrupos[1]->isChecked());
    // A group with nothing granted hides its items as well, the same as when the administrator
    // switches it off by hand.
    QVERIFY(dlg->pnlGrupos[1]->isHidden());
    click(dlg->btnModificar);
    click(dlg->btnGuardar);
    // A save with nothing edited keeps what is granted, 33 and 2, and refreshes the counts to 7
    // items each. The groups without permission go from a count with mask 0 to 0, 0.
    QCOMPARE(permisos(ana), (QList<FilaPermiso>{{0, 7, 33}, {1, 0, 0}, {2, 7, 2}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}));
  }

  void userWithoutRowsDoesNotShowThePreviousUsersRights() {
    creaUsuario(QStringLiteral("NUEVO"), QStringLiteral("NUEVO"), QStringLiteral("x"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    // ADMIN is shown first so that there is something to be left over: every group checked and all
    // the privileges granted.
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    QVERIFY(dlg->chkGrupos[0]->isChecked());
    selecciona(dlg->lstUsuarios, QStringLiteral("NUEVO"));
    for (QCheckBox* chk : dlg->chkGrupos) QVERIFY(!chk->isChecked());
    QVERIFY(dlg->lstPrivOtor->count() == 0);
    // isEnabledTo ignores the state of the containers above, which are locked while nobody is
    // being edited. It tells whether the panel itself was unlocked after ADMIN, whose rights
    // cannot be edited.
    QVERIFY(dlg->pnlMenus->isEnabledTo(dlg->tabPermisos));
    QVERIFY(dlg->cmbEstatus->isEnabledTo(dlg->grpEntrada));
  }

  void privilegesMissingFromTheListAreDroppedOnSave() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    // V24 is not one of the codes the window knows. It has no item in either list, so the
    // administrator sees only V01.
    ponPermisos(ana, {}, {QStringLiteral("V24"), QStringLiteral("V01")});
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    QCOMPARE(otorgados(*dlg), QStringList{QStringLiteral("V01")});
    click(dlg->btnModificar);
    click(dlg->btnGuardar);
    // The save replaces the stored privileges with those in the granted list. A code that is not
    // in the list cannot survive it, even when nothing was changed.
    QCOMPARE(privilegios(ana), QStringList{QStringLiteral("V01")});
  }

  // --- The administrator ----------------------------------------------------------------------

  void administratorKeepsLoginStatusAndRights() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    click(dlg->btnModificar);
    QVERIFY(dlg->txtUsuario->isReadOnly());
    QVERIFY(!dlg->cmbEstatus->isEnabled());
    QVERIFY(!dlg->pnlMenus->isEnabled());
    QVERIFY(!dlg->lstPrivTotal->isEnabled());
    QVERIFY(!dlg->btndertodos->isEnabled());
    // The name is among the data of ADMIN that can be changed. The save still has to write his
    // rights correctly although their controls are locked.
    escribe(dlg->txtNombre, QStringLiteral("Dueña"));
    QCOMPARE(dlg->focusWidget(), dlg->txtNombre);
    click(dlg->btnGuardar);
    QCOMPARE(valor(QStringLiteral("SELECT login || '|' || nombre || '|' || estatus || '|' || tipousuario FROM usuarios WHERE clave = 1")),
             QStringLiteral("ADMIN|DUEÑA|A|1"));
    // Every option shown granted is saved granted; every privilege stays.
    const QList<FilaPermiso> filas = permisos(1);
    QCOMPARE(filas.size(), 6);
    for (int n = 0; n < 6; ++n) {
      // The count and the mask now come from the menu table, not from the larger values of the
      // repair. Menu 0 has 7 items and is saved as 7 and (1 << 7) - 1 = 127 instead of 16 and
      // 65535.
      const int opciones = int(MenuPermisos::GruposMenu()[size_t(n)].Opciones.size());
      QCOMPARE(filas[n], (FilaPermiso{n, opciones, (qint64(1) << opciones) - 1}));
    }
    QCOMPARE(privilegios(1).size(), 74);
  }

  void insertingAfterTheAdministratorGivesEditableRights() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    // The new user is started straight from ADMIN, whose login, status and rights are locked.
    // Those locks must be lifted for him.
    llenaNuevo(*dlg, QStringLiteral("CAJERO"), QStringLiteral("CAJERO"), QStringLiteral("c1"));
    QVERIFY(!dlg->txtUsuario->isReadOnly());
    QVERIFY(dlg->cmbEstatus->isEnabled());
    // The new user starts from the masks last shown; they can be changed.
    QVERIFY(dlg->chkGrupos[5]->isChecked());
    dlg->pgeGeneral->setCurrentWidget(dlg->tabPermisos);
    click(dlg->chkGrupos[5]);
    click(dlg->btnGuardar);
    const int cajero = claveDe(QStringLiteral("CAJERO"));
    QCOMPARE(permisos(cajero)[5], (FilaPermiso{5, 0, 0}));
    // The masks of ADMIN were on screen and are carried over where they were not changed: seven
    // items of menu 0 give 127.
    QCOMPARE(permisos(cajero)[0], (FilaPermiso{0, 7, 127}));
    // The privileges, unlike the masks, are not carried over: a new user starts with none granted.
    QVERIFY(privilegios(cajero).isEmpty());
    QCOMPARE(valor(QStringLiteral("SELECT tipousuario FROM usuarios WHERE clave = %1").arg(cajero)), QStringLiteral("2"));
  }

  // --- Deleting ---------------------------------------------------------------------------------

  void deleteRemovesTheUserAndEverythingNamingIt() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    const int beto = creaUsuario(QStringLiteral("BETO"), QStringLiteral("BETO"), QStringLiteral("x"));
    ponPermisos(ana, kPermisosAdmin, {QStringLiteral("V01"), QStringLiteral("U01")});
    // BETO has the same kinds of rows as ANA, a fingerprint included. A delete that forgot to
    // limit itself to one user would take his too.
    ponPermisos(beto, kPermisosAdmin, {QStringLiteral("V01")});
    for (int u : {ana, beto})
      ejecuta(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (%1, 1, 'AAAA')").arg(u));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));

    // First the question is declined: nothing may have gone before the answer is given.
    DialogTester::queueAnswer(ui::IDCANCEL);
    click(dlg->btnEliminar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se eliminará al usuario ANA"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Eliminar"));
    QCOMPARE(claveDe(QStringLiteral("ANA")), ana);

    DialogTester::queueAnswer(ui::IDOK);
    click(dlg->btnEliminar);
    QCOMPARE(claveDe(QStringLiteral("ANA")), 0);
    QVERIFY(permisos(ana).isEmpty());
    QVERIFY(privilegios(ana).isEmpty());
    // The fingerprints have to go as well; left behind, a finger could still be recognised for a
    // user who is no longer there.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(ana)), QStringLiteral("0"));
    QVERIFY(dlg->lstUsuarios->findItems(QStringLiteral("ANA"), Qt::MatchExactly).isEmpty());
    // Nobody else lost anything.
    QCOMPARE(permisos(beto).size(), 6);
    QCOMPARE(privilegios(beto), QStringList{QStringLiteral("V01")});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(beto)), QStringLiteral("1"));
  }

  // Another workstation changes the user shown after he was loaded: "Eliminar" deletes only
  // the user as the window shows him, never one renamed meanwhile (to ADMIN among them), and
  // shows him again as stored.
  void aUserChangedElsewhereIsNotDeletedUnseen_data() {
    QTest::addColumn<QStringList>("cambios");
    QTest::addColumn<QString>("queda");  // the login the user has after the refusal
    QTest::newRow("renamed") << QStringList{QStringLiteral("UPDATE usuarios SET login = 'ANITA' WHERE login = 'ANA'")}
                             << "ANITA";
    // The original ADMIN is deleted first because a login belongs to one user only. After the
    // second statement the row the window shows as ANA is the administrator's, which must not be
    // deleted.
    QTest::newRow("renamed to ADMIN")
        << QStringList{QStringLiteral("DELETE FROM usuarios WHERE login = 'ADMIN'"),
                       QStringLiteral("UPDATE usuarios SET login = 'ADMIN' WHERE login = 'ANA'")}
        << "ADMIN";
    QTest::newRow("deactivated") << QStringList{QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE login = 'ANA'")}
                                 << "ANA";
  }
  void aUserChangedElsewhereIsNotDeletedUnseen() {
    QFETCH(QStringList, cambios);
    QFETCH(QString, queda);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    ponPermisos(ana, kPermisosAdmin, {QStringLiteral("V01")});
    // The window is run by a manager of his own: ADMIN is deleted in one of the rows.
    const int jefe = creaUsuario(QStringLiteral("JEFE"), QStringLiteral("JEFE"), QStringLiteral("x"));
    // JEFE needs the menu masks because the window checks its own user when it deletes. Without
    // them the refusal would come from that check and not from the change made to ANA.
    ponPermisos(jefe, kPermisosAdmin, {});
    rezConsts::sLoginUsuarioActual = QStringLiteral("JEFE");
    rezConsts::iUsuarioActual = jefe;
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    {
      // A connection opened just for this and closed at the end of the block, so the changes are
      // complete before Eliminar is pressed.
      auto otra = folder_->connect();
      for (const QString& sql : cambios) otra->ExecuteDirect(sql);
    }
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDOK);
    click(dlg->btnEliminar);
    // Two dialogs: the confirmation, answered yes, and then the refusal. The row is therefore
    // compared after the answer, when it is about to be deleted.
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(DialogTester::last().text, QStringLiteral("Otra estación modificó al usuario ANA mientras se mostraba: no se "
                                                       "eliminó. Se muestra como está guardado ahora."));
    // Found under the login he has now and with the same key, so it is the same row and not
    // another user.
    QCOMPARE(claveDe(queda), ana);
    QCOMPARE(permisos(ana).size(), 6);
    QCOMPARE(privilegios(ana), QStringList{QStringLiteral("V01")});
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    QVERIFY(!dlg->lstUsuarios->findItems(queda, Qt::MatchExactly).isEmpty());
    // What is shown is that user as stored, under the login he has now.
    QCOMPARE(dlg->ClaveUsuario(), ana);
    QCOMPARE(dlg->txtUsuario->text(), queda);
  }

  void administratorCannotBeDeleted() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    // No answer is queued because no question is expected: ADMIN is refused before any
    // confirmation is asked for.
    click(dlg->btnEliminar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se permite eliminar el usuario ADMIN"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(claveDe(QStringLiteral("ADMIN")), 1);
    QCOMPARE(permisos(1).size(), 6);
  }

  // The list still names a user another workstation deleted: choosing him (by mouse or by
  // keyboard) says so and shows the list as stored, never the user shown before under his
  // name, so "Eliminar" then cannot delete that other user (ADMIN, shown first, here).
  void aUserDeletedElsewhereIsNotTakenForTheOneShownBefore_data() {
    QTest::addColumn<bool>("teclado");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
  }
  void aUserDeletedElsewhereIsNotTakenForTheOneShownBefore() {
    QFETCH(bool, teclado);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("x"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    // ADMIN comes first in the list and ANA right after him, so a single Key_Down goes from one to
    // the other in the keyboard case.
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    QCOMPARE(dlg->ClaveUsuario(), 1);
    // Deleted once the window has read its list, so ANA's item is still there to be chosen.
    ejecuta(QStringLiteral("DELETE FROM usuarios WHERE clave = %1").arg(ana));
    DialogTester::clear();
    if (teclado) {
      dlg->lstUsuarios->setFocus();
      QTest::keyClick(dlg->lstUsuarios, Qt::Key_Down);
    } else {
      selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    }
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Otra estación eliminó al usuario ANA."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY(dlg->lstUsuarios->findItems(QStringLiteral("ANA"), Qt::MatchExactly).isEmpty());
    // What is shown is the user selected.
    QVERIFY(dlg->lstUsuarios->currentItem());
    QCOMPARE(dlg->txtUsuario->text(), dlg->lstUsuarios->currentItem()->text());
    // The key held by the window belongs to the login it shows. This is what the buttons act on,
    // so a mismatch here would make them work on the wrong user.
    QCOMPARE(dlg->ClaveUsuario(), claveDe(dlg->txtUsuario->text()));
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    QCOMPARE(claveDe(QStringLiteral("ADMIN")), 1);
    QCOMPARE(permisos(1).size(), 6);
  }

  // --- Fingerprints -------------------------------------------------------------------------

  void newUserGetsNoFingerprintsBeforeItsFirstSave() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    // Without an edit open the button is off even though there is a reader. It comes on in
    // "Insertar", where the message below explains why it cannot be used yet.
    QVERIFY(!dlg->btnAsignarHuellas->isEnabled());
    click(dlg->btnInsertar);
    click(dlg->btnAsignarHuellas);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El usuario ya debe existir para poder agregar huellas."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Agregar huellas"));
    // A single record: just the message. The enrolment window did not open, since there is no key
    // yet to store a finger under.
    QCOMPARE(DialogTester::records().size(), 1);
  }

  void fingerprintButtonsFollowTheReader() {
    // Set before the window is created. The buttons stay off in an edit, when a reader would have
    // enabled them. init sets the flag back for the next test.
    Acceso::bLectorHuellas = false;
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnInsertar);
    QVERIFY(!dlg->btnAsignarHuellas->isEnabled());
    QVERIFY(!dlg->btnEliminarHuellas->isEnabled());
  }

  void enrolAndRemoveFingerprintsOfAUser() {
    // Shared with the program: the test keeps its own pointer to enrol fingers on the same reader
    // that the window is using.
    auto lector = std::make_shared<fingerprint::TLectorSimulado>();
    fingerprint::EstableceLector(lector);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    auto dlg = modifica(QStringLiteral("ANA"));
    enrolaDedo(*dlg, *lector, QStringLiteral("ANA-indice"));
    QCOMPARE(valor(QStringLiteral("SELECT Id FROM FingerUsuario WHERE Usuario = %1").arg(ana)), QStringLiteral("1"));
    const QString plantilla = valor(QStringLiteral("SELECT Template FROM FingerUsuario WHERE Usuario = %1").arg(ana));
    // The column holds the template enciphered, so it is deciphered before being compared with the
    // one the simulated reader gives for that finger.
    QCOMPARE(Huellas::DescifraPlantilla(plantilla), fingerprint::TLectorSimulado::Plantilla(QStringLiteral("ANA-indice")));

    // Removal asks first. Cancelled, the finger is still there; accepted, it goes at once, without
    // waiting for Guardar.
    DialogTester::queueAnswer(ui::IDCANCEL);
    click(dlg->btnEliminarHuellas);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se eliminarán las huellas registradas del usuario seleccionado."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Eliminar Huellas"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(ana)), QStringLiteral("1"));
    DialogTester::queueAnswer(ui::IDOK);
    click(dlg->btnEliminarHuellas);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(ana)), QStringLiteral("0"));
  }

  // The user is deleted at another workstation while his fingers are enrolled here: the save
  // says so and stores no finger of a user who no longer exists (such a finger would be found
  // first and stop the search for the same person enrolled again as a new user).
  void fingersOfAUserDeletedMeanwhileAreNotStored() {
    auto lector = std::make_shared<fingerprint::TLectorSimulado>();
    fingerprint::EstableceLector(lector);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    auto dlg = modifica(QStringLiteral("ANA"));
    // The user disappears between the enrolment of the finger and its save, while the enrolment
    // window is open. Checking that he exists before opening it would not be enough.
    enrolaDedo(*dlg, *lector, QStringLiteral("ANA-indice"),
               [&] { ejecuta(QStringLiteral("DELETE FROM usuarios WHERE clave = %1").arg(ana)); });
    QCOMPARE(DialogTester::last().text, QStringLiteral("Otra estación eliminó al usuario: no se guardaron las huellas."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(ana)), QStringLiteral("0"));
    // The refusal must also end the transaction, or the next command of the window would run
    // inside it.
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // Removing fingerprints the engine refuses (a trigger here, a lock or a lost connection
  // alike) is told in the window's error box and the fingerprints stay.
  void refusedFingerprintRemovalIsTold() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    ejecuta(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (%1, 1, 'plantilla')").arg(ana));
    ejecuta(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla provocada'"));
    // Fires on any delete in the table, so the removal is certain to fail whatever user is chosen.
    ejecuta(QStringLiteral("CREATE TRIGGER PRUEBA_FALLA FOR FINGERUSUARIO BEFORE DELETE AS BEGIN EXCEPTION E_PRUEBA; END"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    click(dlg->btnModificar);
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDOK);
    click(dlg->btnEliminarHuellas);
    // The question, answered yes, and then the error box; the failure is reported once.
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla provocada")), qPrintable(DialogTester::last().text));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(ana)), QStringLiteral("1"));
    // The edit stays open after the error: the fingerprints have failed, not the changes the
    // administrator was making to the user.
    QCOMPARE(dlg->Modo(), QStringLiteral("Modificar"));
  }

  void fingerprintsNeedThePrivilegeOrASupervisor() {
    const int vendedor = creaUsuario(QStringLiteral("VENDE"), QStringLiteral("VENDE"), QStringLiteral("x"));
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    ejecuta(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (%1, 1, 'AAAA')").arg(ana));
    // VENDE has no privilege rows, so he cannot remove fingerprints on his own authority and a
    // supervisor is needed.
    rezConsts::sLoginUsuarioActual = QStringLiteral("VENDE");
    rezConsts::iUsuarioActual = vendedor;
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    click(dlg->btnModificar);
    // The supervisor dialog comes and is cancelled: nothing is removed, nothing asked.
    click(dlg->btnEliminarHuellas);
    const QList<ui::DialogRecord> shown = DialogTester::records();
    // Only the authorization dialog appeared. The question about removing the fingerprints comes
    // after it, and so is never reached when the authorization is cancelled.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, ui::DialogKind::Modal);
    QCOMPARE(shown[0].caption, QStringLiteral("Autorización - Eliminar huellas de usuarios (Permisos)"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(ana)), QStringLiteral("1"));
  }

  // The leave to enrol (U01) or remove (U04) fingerprints, the user's own or a supervisor's,
  // taken away at another workstation while the enrolment window or the question is open:
  // the fingerprints stay as they were and the window says why. Another privilege taken away
  // does not stand in the way.
  void fingerprintsNeedTheLeaveWhenStored_data() {
    QTest::addColumn<QString>("orden");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QString>("cambio");
    // True when the order is still carried out despite the change: the finger is stored for U01 or
    // deleted for U04.
    QTest::addColumn<bool>("guarda");
    const QString desactiva = QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1");
    QTest::newRow("U01 propio, retirado") << "U01" << false << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U01'"
                                          << false;
    QTest::newRow("U01 propio, desactivado") << "U01" << false << desactiva << false;
    QTest::newRow("U01 propio, sin U02") << "U01" << false << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U02'"
                                         << true;
    QTest::newRow("U01 supervisor, retirado") << "U01" << true
                                              << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U01'" << false;
    QTest::newRow("U04 supervisor, retirado") << "U04" << true
                                              << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U04'" << false;
    QTest::newRow("U04 supervisor, desactivado") << "U04" << true << desactiva << false;
    QTest::newRow("U04 supervisor, sin U02") << "U04" << true
                                             << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'U02'" << true;
  }
  void fingerprintsNeedTheLeaveWhenStored() {
    QFETCH(QString, orden);
    QFETCH(bool, supervisor);
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    auto lector = std::make_shared<fingerprint::TLectorSimulado>();
    fingerprint::EstableceLector(lector);
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("x"));
    // Removal needs something to remove: the stored finger is what shows whether it was done.
    // Enrolment starts from none.
    if (orden == QLatin1String("U04"))
      ejecuta(QStringLiteral("INSERT INTO FingerUsuario (Usuario, Id, Template) VALUES (%1, 1, 'AAAA')").arg(ana));
    // The session passes to a user without privileges, so the leave has to come from ADMIN as
    // supervisor. The changes in the table above are made to user 1, who gave it.
    if (supervisor) {
      rezConsts::sLoginUsuarioActual = QStringLiteral("VENDE");
      rezConsts::iUsuarioActual = creaUsuario(QStringLiteral("VENDE"), QStringLiteral("VENDE"), QStringLiteral("x"));
    }
    auto dlg = modifica(QStringLiteral("ANA"));
    DialogTester::clear();
    const auto otraEstacion = [this, cambio] { ejecuta(cambio); };
    if (orden == QLatin1String("U01")) {
      // Queued ahead of the enrolment handler because the authorization dialog is the first to
      // open. Nothing is changed at this point; the change comes later, with the finger already
      // enrolled.
      if (supervisor) testenv::AutorizaYLuego({});
      enrolaDedo(*dlg, *lector, QStringLiteral("ANA-indice"), otraEstacion);
    } else {
      // Here the change is made right after the authorization, so the leave is gone before the
      // question is answered and the fingerprints are deleted.
      testenv::AutorizaYLuego(otraEstacion);
      DialogTester::queueAnswer(ui::IDOK);
      click(dlg->btnEliminarHuellas);
    }
    const QString huellas = valor(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario WHERE Usuario = %1").arg(ana));
    // One finger is left when it was stored (U01, guarda) or not deleted (U04, refused), and none
    // in the other two cases. Both expected-one cases are those where guarda and "the order is
    // U01" have the same value.
    QCOMPARE(huellas, QString::number(guarda == (orden == QLatin1String("U01")) ? 1 : 0));
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
    if (guarda) return;
    // The message names the privilege withdrawn and ends by saying what was not done, which
    // differs between storing and removing.
    QCOMPARE(DialogTester::last().text,
             testenv::AutorizacionRetirada(orden, orden == QLatin1String("U01")
                                                      ? QStringLiteral(" No se guardaron las huellas.")
                                                      : QStringLiteral(" Las huellas no se eliminaron.")));
  }

  // --- Field behaviour ------------------------------------------------------------------------

  void fullFieldMovesTheFocusOn() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnInsertar);
    QCOMPARE(dlg->focusWidget(), dlg->txtUsuario);
    // Nine letters do not fill the field and the focus stays. The tenth does and moves it on to
    // the password, without Tab.
    fakes::Teclea(dlg->txtUsuario, QStringLiteral("abcdefghi"));
    QCOMPARE(dlg->focusWidget(), dlg->txtUsuario);
    fakes::Teclea(dlg->txtUsuario, QStringLiteral("j"));
    QCOMPARE(dlg->txtUsuario->text(), QStringLiteral("ABCDEFGHIJ"));
    QCOMPARE(dlg->focusWidget(), dlg->txtContra);
    // A full field left with the arrows or End keeps the focus.
    dlg->txtCP->setFocus();
    // Four digits and then End: moving the cursor does not count as filling the field. The fifth
    // digit does, and the focus leaves.
    fakes::Teclea(dlg->txtCP, QStringLiteral("4410"));
    QTest::keyClick(dlg->txtCP, Qt::Key_End);
    QCOMPARE(dlg->focusWidget(), dlg->txtCP);
    QTest::keyClick(dlg->txtCP, Qt::Key_0);
    QVERIFY(dlg->focusWidget() != dlg->txtCP);
  }

  void repeatedPasswordTakesLettersAndDigitsOnly() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnInsertar);
    dlg->txtRepiteContra->setFocus();
    // The hyphen, the space, the ñ and the dot are dropped as they are typed; a, b, 1 and Z stay,
    // with their case.
    fakes::Teclea(dlg->txtRepiteContra, QStringLiteral("a-b ñ1.Z"));
    QCOMPARE(dlg->txtRepiteContra->text(), QStringLiteral("ab1Z"));
    // A letter folds what is already there.
    dlg->txtRepiteContra->setText(QStringLiteral("camión"));
    // setText puts the accented text in without going through the keys, as a paste would. The
    // cursor goes to the end so that the next letter is added after it.
    dlg->txtRepiteContra->end(false);
    fakes::Teclea(dlg->txtRepiteContra, QStringLiteral("x"));
    // The letter typed cleans the whole field, not just itself: the ó already there becomes o.
    QCOMPARE(dlg->txtRepiteContra->text(), QStringLiteral("camionx"));
  }

  // A repetition typed wrong is typed again over it, as in any field: what is selected is
  // replaced, not kept in front of the new letters.
  void retypingTheRepetitionReplacesWhatIsSelected() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnInsertar);
    dlg->txtRepiteContra->setFocus();
    fakes::Teclea(dlg->txtRepiteContra, QStringLiteral("abc124"));
    dlg->txtRepiteContra->selectAll();
    fakes::Teclea(dlg->txtRepiteContra, QStringLiteral("abc123"));
    QCOMPARE(dlg->txtRepiteContra->text(), QStringLiteral("abc123"));
    // Three characters from position 3: the "123" of "abc123". Only those are replaced by X9 and
    // "abc" stays in front.
    dlg->txtRepiteContra->setSelection(3, 3);
    fakes::Teclea(dlg->txtRepiteContra, QStringLiteral("X9"));
    QCOMPARE(dlg->txtRepiteContra->text(), QStringLiteral("abcX9"));
    // Also over a pasted text that the letter folds.
    dlg->txtRepiteContra->setText(QStringLiteral("camión"));
    // Positions 4 and 5 of "camión" are "ón". They are replaced by the x, so there is no accent
    // left to fold and the result is "camix".
    dlg->txtRepiteContra->setSelection(4, 2);
    fakes::Teclea(dlg->txtRepiteContra, QStringLiteral("x"));
    QCOMPARE(dlg->txtRepiteContra->text(), QStringLiteral("camix"));
    // Reached with Tab, the whole field is selected and a new repetition replaces it.
    dlg->txtContra->setFocus();
    // Reached with a real Tab key, because a line edit selects its contents when the focus comes
    // from Tab; setFocus alone would not select them.
    QTest::keyClick(dlg->txtContra, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg->txtRepiteContra);
    fakes::Teclea(dlg->txtRepiteContra, QStringLiteral("clave7"));
    QCOMPARE(dlg->txtRepiteContra->text(), QStringLiteral("clave7"));
  }

  void movingPrivilegesKeepsThePlace() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnInsertar);
    dlg->pgeGeneral->setCurrentWidget(dlg->tabPrivilegios);
    selecciona(dlg->lstPrivTotal, QStringLiteral("A02-"));
    click(dlg->btnDer);
    // After the move the next item takes the place, so pressing the button again grants the
    // following privilege without choosing it.
    QCOMPARE(dlg->lstPrivTotal->currentItem()->text().left(3), QStringLiteral("A03"));
    QCOMPARE(dlg->focusWidget(), dlg->lstPrivTotal);
    selecciona(dlg->lstPrivTotal, QStringLiteral("V25-"));
    click(dlg->btnDer);
    // V25 is the last one, so there is no next item and the selection goes to the one before. That
    // is V23, since V24 is not in the list.
    QCOMPARE(dlg->lstPrivTotal->currentItem()->text().left(3), QStringLiteral("V23"));
    QCOMPARE(otorgados(*dlg), (QStringList{"A02", "V25"}));
    click(dlg->btndertodos);
    QCOMPARE(dlg->lstPrivOtor->count(), 74);
    QCOMPARE(dlg->lstPrivTotal->count(), 0);
    click(dlg->btnizqtodos);
    QCOMPARE(dlg->lstPrivTotal->count(), 74);
    // Taken back all together they return to their original order, with A01 first again, not in
    // the order in which they were granted.
    QCOMPARE(dlg->lstPrivTotal->item(0)->text(), QStringLiteral("A01-Eliminar artículos (Articulos)"));
  }

  // The database fails while the window reads users (here the connection is gone; a lock or
  // a network fault alike): the window says so in its error box and stays usable, the error
  // never escaping the command.
  void aFailedReadingIsToldByTheWindow_data() {
    QTest::addColumn<QString>("orden");
    QTest::newRow("choosing a user") << QStringLiteral("lista");
    QTest::newRow("Cancelar") << QStringLiteral("cancelar");
  }
  void aFailedReadingIsToldByTheWindow() {
    QFETCH(QString, orden);
    creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("x"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    // Cancelar reads the user again, so it needs an edit to leave; the other case reads when a
    // user is chosen.
    if (orden == QLatin1String("cancelar")) click(dlg->btnModificar);
    // Cuts only the window's connection. conn_ is a different one, so the test itself can go on
    // using the database.
    dm::dmDatos->sqlBase.Disconnect();
    DialogTester::clear();
    // An exception that leaves the click is caught here and reported as a failure with its text,
    // instead of ending the test run.
    try {
      if (orden == QLatin1String("lista"))
        selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
      else
        click(dlg->btnCancelar);
    } catch (const std::exception& e) {
      QFAIL(qPrintable(QStringLiteral("escaped: ") + QString::fromUtf8(e.what())));
    }
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("No hay conexión con la base de datos")),
             qPrintable(DialogTester::last().text));
    // After a failed reading the window is out of the edit in both cases, including Cancelar,
    // which had to leave it without being able to load the user.
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    QVERIFY(dlg->isVisible());
  }

  // The engine fails while ANA is being chosen, after ADMIN was shown, and is back before
  // Eliminar: the question names ANA, so nothing of ADMIN may be deleted by it.
  void aUserWhoseReadingFailedIsNotActedOn() {
    const int ana = creaUsuario(QStringLiteral("ANA"), QStringLiteral("ANA LOPEZ"), QStringLiteral("x"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    QCOMPARE(dlg->ClaveUsuario(), 1);
    dm::dmDatos->sqlBase.Disconnect();
    DialogTester::clear();
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    // The connection is back before Eliminar, so a delete would work if the window still held the
    // key of ADMIN.
    dm::dmDatos->sqlBase.Connect();
    DialogTester::clear();
    // The answer is ready in case the window does ask. With a yes waiting, a wrong question would
    // really delete somebody and the checks below would notice.
    DialogTester::queueAnswer(ui::IDOK);
    click(dlg->btnEliminar);
    // Nothing is shown for the user chosen: there is no user to delete.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Selecciona un usuario"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Eliminar"));
    DialogTester::clear();
    QCOMPARE(claveDe(QStringLiteral("ADMIN")), 1);
    QCOMPARE(permisos(1).size(), 6);
    QCOMPARE(claveDe(QStringLiteral("ANA")), ana);
    QVERIFY(dlg->txtUsuario->text().isEmpty());
    // Nor are ADMIN's rights shown for the user chosen.
    QCOMPARE(dlg->lstPrivOtor->count(), 0);
    // Empty lists and unchecked groups: with no user loaded there must be nothing on screen that
    // could be taken for the rights of ANA.
    for (QCheckBox* chk : dlg->chkGrupos) QVERIFY(!chk->isChecked());
    // Chosen again once the engine answers, ANA is shown and can be deleted.
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    selecciona(dlg->lstUsuarios, QStringLiteral("ANA"));
    QCOMPARE(dlg->ClaveUsuario(), ana);
    QCOMPARE(dlg->txtUsuario->text(), QStringLiteral("ANA"));
  }

  void modifyWithoutAUserSelected() {
    // With no users the list is empty and there is nothing to select. Modificar and Eliminar give
    // the same message, each under its own caption, and the window stays in "Consulta".
    ejecuta(QStringLiteral("DELETE FROM usuarios"));
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    click(dlg->btnModificar);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Selecciona un usuario"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Modificar"));
    QCOMPARE(dlg->Modo(), QStringLiteral("Consulta"));
    click(dlg->btnEliminar);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Eliminar"));
  }

  void cancelReturnsToConsultaWithoutSaving() {
    QVERIFY(dm::ConectaBaseDatos());
    auto dlg = abre();
    selecciona(dlg->lstUsuarios, QStringLiteral("ADMIN"));
    click(dlg->btnModificar);
    escribe(dlg->txtNombre, QStringLiteral("NADIE"));
    click(dlg->btnCancelar);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Permisos"));
    QVERIFY(dlg->txtNombre->isReadOnly());
    QVERIFY(!dlg->grpEntrada->isEnabled());
    // The typed name is replaced by the stored one: Cancelar loads the user again and does not
    // merely lock the fields.
    QCOMPARE(dlg->txtNombre->text(), QStringLiteral("ADMINISTRADOR"));
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = 1")), QStringLiteral("ADMINISTRADOR"));
  }

  void positionIsKept() {
    // Only one of the two coordinates is written at first, so the window has to ignore it and open
    // at its default place.
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Permisos"), QStringLiteral("Posx"), QStringLiteral("130"));
    QVERIFY(dm::ConectaBaseDatos());
    {
      TfrmPermisos dlg;
      QCOMPARE(dlg.pos(), QPoint(0, 0));   // one value alone is not a position
    }
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Permisos"), QStringLiteral("Posy"), QStringLiteral("90"));
    auto dlg = abre();
    QCOMPARE(dlg->pos(), QPoint(130, 90));
    dlg->move(40, 50);
    // The position is written on leaving with Salir, after the window has been moved, and both
    // coordinates are saved together.
    click(dlg->btnSalir);
    const ini::TIniFile f(folder_->file(QStringLiteral("config.ini")));
    QCOMPARE(f.ReadString(QStringLiteral("Permisos"), QStringLiteral("Posx"), QString()), QStringLiteral("40"));
    QCOMPARE(f.ReadString(QStringLiteral("Permisos"), QStringLiteral("Posy"), QString()), QStringLiteral("50"));
  }

  void describesPrivilegesWithoutBeingShown() {
    QVERIFY(dm::ConectaBaseDatos());
    // Never shown: the privilege list is filled when the window is constructed, so other code can
    // ask for a description without opening it.
    TfrmPermisos dlg;
    QCOMPARE(dlg.BuscaAutoriza(QStringLiteral("V10")), QStringLiteral("Retirar efectivo (Ventas)"));
    QCOMPARE(dlg.BuscaAutoriza(QStringLiteral("V23")), QStringLiteral("Apartado sin el anticipo forzoso (Ventas)"));
    // A code that is not in the list gives an empty string, not an error.
    QCOMPARE(dlg.BuscaAutoriza(QStringLiteral("V24")), QString());
    QCOMPARE(dlg.lstPrivTotal->count(), 74);
  }
};

// The test class carries Q_OBJECT and is defined in this .cpp and not in a header, so the moc file
// has to be included at the end, after the class.
TOLVAR_TEST_MAIN(TestPermisos)
#include "tst_permisos.moc"
