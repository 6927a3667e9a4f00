// The main window: its menus under the user's permissions, the first run, the module tabs
// and their closing rules, the relay of the application messages, the pre-sale checks and
// the shutdown.
#include "app/MainForm.h"
#include "app/MainTouch.h"

#include "core/controls/JNKFormTabControl.h"
#include "core/Mensajes.h"
#include "core/users/MenuPermisos.h"
#include "app/Programa.h"
#include "core/startup/Skins.h"
#include "core/VentanaAlojada.h"
#include "core/devices/BasculaUnit.h"
#include "core/devices/ComPort.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"
#include "fakes/SerialLink.h"
#include "support/SoloLectura.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <thread>
#include <unistd.h>

using MainForm::TfrmMainForm;

namespace fake {

// Work windows standing in for the ones of later subsystems: each records what the main
// window asked of it.
class TfrmVentas : public QWidget, public VentanaAlojada::IVentanaAlojada, public VentanaAlojada::IVentanaVentas {
  Q_OBJECT
public:
  // Each fake gives itself the title of its real counterpart. None of them shows a dialog, so what
  // a test finds in the dialog records comes from the program.
  explicit TfrmVentas(QWidget* parent = nullptr) : QWidget(parent) { setWindowTitle(QStringLiteral("Ventas")); }
  // Sub-codes in order of arrival, with the matching LParam at the same index in lParams. Only
  // messages delivered as TMensaje events land here; the commission, IVA and focus requests come
  // as interface calls and are counted apart, so a test can tell which of the two ways the main
  // window chose.
  QList<int> mensajes;
  QList<qintptr> lParams;
  int comision = 0;
  int iva = 0;
  int foco = 0;
  void ActivaControlesComisionTarjeta() override { ++comision; }
  void ActivaControlesIva() override { ++iva; }
  void CodigoFoco() override { ++foco; }
  QString NombrePantalla() const override { return QStringLiteral("Ventas"); }

protected:
  // The type is compared first because the cast below is unchecked. Returning true marks the
  // message as consumed; anything else must reach QWidget::event, or painting, showing and closing
  // would stop working.
  bool event(QEvent* e) override
  {
    if (e->type() == Mensajes::TMensaje::Tipo()) {
      auto* m = static_cast<Mensajes::TMensaje*>(e);
      mensajes << m->Msg;
      lParams << m->LParam;
      return true;
    }
    return QWidget::event(e);
  }
};

// A tab that can refuse to close: a test sets puedeCerrar to false and CloseQuery then vetoes the
// close, as a window with unsaved work would.
class TfrmCompras : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmCompras(QWidget* parent = nullptr) : QWidget(parent) { setWindowTitle(QStringLiteral("Compras")); }
  bool puedeCerrar = true;
  int preguntas = 0;
  bool CloseQuery() override
  {
    ++preguntas;
    return puedeCerrar;
  }
};

// Stands for a tab that gives up its work and closes without a question. CierraSinPreguntar
// answers true while CloseQuery answers false, so a main window that asked the second one would
// find the tab refusing and the test would fail.
class TfrmArticulos : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmArticulos(QWidget* parent = nullptr) : QWidget(parent) { setWindowTitle(QStringLiteral("Artículos")); }
  // Static because the close destroys the window before the test reads the count. It therefore
  // lasts from one test to the next, and a test that compares it must set it to 0 first.
  static inline int cancelaciones = 0;
  int inserciones = 0;
  int guardaFoco = 0;
  int cargaFoco = 0;
  bool CierraSinPreguntar() override
  {
    ++cancelaciones;
    return true;
  }
  // The result says whether the window took the message: false for any other message leaves it to
  // whoever offers it, true ends the matter.
  bool MensajeAplicacion(const Mensajes::TMensaje& m) override
  {
    if (m.Msg != Mensajes::WM_INSERTAARTICULO)
      return false;
    ++inserciones;
    return true;
  }
  // The pair counts the tab changes seen from the window: one call when it stops being the active
  // tab, the other when it becomes it.
  void AlSalir() override { ++guardaFoco; }
  void AlActivar() override { ++cargaFoco; }
  // Never asked: the articles tab closes after cancelling whatever it was doing.
  bool CloseQuery() override { return false; }
};

// A plain tab with nothing to lose, under the count window's name; the count window itself is
// tested in tests/purchasing_stock.
class TfrmInventario : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  // Overrides nothing of the interface, so it closes by the interface's default answers. The tests
  // also use it to push another tab into the background.
  explicit TfrmInventario(QWidget* parent = nullptr) : QWidget(parent) { setWindowTitle(QStringLiteral("Inventario")); }
};

} // namespace fake

namespace {

// A demo program folder with its database open as the program entry leaves it.
struct Entorno {
  // The folder is built in the initialiser list, so it exists before Inicializacion and the
  // connection run in the body. Tests that change a setting or a row for the start do it between
  // this constructor and muestra().
  explicit Entorno(const QString& plantilla = QStringLiteral("demo")) : carpeta(plantilla)
  {
    rezConsts::Inicializacion();
    conectada = dm::ConectaBaseDatos();
  }
  ~Entorno()
  {
    // The window goes first, while the program's data module is still there for it to use; Termina
    // follows. The folder is a member, so it is destroyed only after this body has ended.
    principal.reset();
    Programa::Termina();
  }
  // Runs on the program's own connection, so the main window sees the change without a second
  // session being involved. usuarioDadoDeBajaPierdeSusComandos needs the opposite and opens
  // another connection.
  void sql(const QString& texto) { dm::dmDatos->sqlBase.ExecuteDirect(texto); }
  QString valor(const QString& texto) { return testenv::scalar(dm::dmDatos->sqlBase, texto); }
  // Answers a new TIniFile over the same config.ini at each call, so a test can write through one
  // and read back through another what the window stored in between.
  ini::TIniFile ini() const { return ini::TIniFile(carpeta.file(QStringLiteral("config.ini"))); }
  // The main window of the logged-in user, shown (its first showing runs).
  TfrmMainForm* muestra(int usuario = 1)
  {
    // The user globals are set before the window is built, since its permissions and status bar
    // follow them. Login and name stay those of the administrator for whatever number is passed;
    // the permission tests therefore differ only in iUsuarioActual.
    rezConsts::iUsuarioActual = usuario;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
    principal = std::make_unique<TfrmMainForm>();
    principal->show();
    // The pointer is borrowed: principal keeps the ownership, and a second muestra() or the end of
    // the Entorno destroys the window behind it.
    return principal.get();
  }

  // The close backs up (AutoBackup) into a folder of the program's own, which it answers
  // (empty when it could not be made).
  QString respaldoAlCerrar()
  {
    // The folder is made before the two settings are written, so a failure leaves config.ini
    // untouched and the caller sees the empty answer. It must be called while config.ini can still
    // be written.
    const QString dir = carpeta.file(QStringLiteral("Respaldos"));
    if (!QDir().mkpath(dir)) return QString();
    ini().WriteBool(QStringLiteral("REZ"), QStringLiteral("AutoBackup"), true);
    // BackupDir is written with its closing slash, while the value returned has none, which is
    // what QDir in the callers expects to list.
    ini().WriteString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), dir + QLatin1Char('/'));
    return dir;
  }

  // Declared first, so it is built before the other members and destroyed after them.
  testenv::ProgramFolder carpeta;
  bool conectada = false;
  std::unique_ptr<TfrmMainForm> principal;
};

// A user with the given permission masks, one row per menu in menu order.
void CreaUsuario(Entorno& e, int clave, const QList<int>& permisos)
{
  // The one arg() fills each %1 in the text: for 50 the row is (50, 'U50', 'USUARIO 50', 2, 'A').
  // The status 'A' matters, because a user set to 'I' loses his commands.
  e.sql(QStringLiteral("INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) VALUES (%1, 'U%1', "
                       "'USUARIO %1', 2, 'A')")
            .arg(clave));
  // The list index is the menu number, counted from 0: {0, 0, 0, 0, 1, 16} writes 1 for menu 4 and
  // 16 for menu 5. An empty list writes no row at all, which is how a user without permissions is
  // made.
  for (int menu = 0; menu < permisos.size(); ++menu)
    e.sql(QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso) VALUES (%1, %2, 8, %3)")
              .arg(clave)
              .arg(menu)
              .arg(permisos.at(menu)));
}

// Keeps the order in which the dialogs appeared, so a test can compare the whole list and catch a
// missing, extra or misplaced message at once.
QStringList TextosMensajes()
{
  QStringList textos;
  for (const ui::DialogRecord& r : ui::DialogTester::records())
    textos << r.text;
  return textos;
}

// Stands for the desktop's browser.
class Navegador : public QObject {
  Q_OBJECT
public:
  int abiertas = 0;
public Q_SLOTS:
  // QDesktopServices finds this method by its name at run time, so it has to be a slot and keep
  // the name passed to setUrlHandler.
  void abre(const QUrl&) { ++abiertas; }
};

// Whether a menu item can be reached: it and every menu above it shown.
bool Alcanzable(QAction* accion)
{
  // Looks at visibility only, not at whether the item is enabled. It climbs from the item to the
  // menu holding it, then to that menu's own action, and so on; the menu bar is no QMenu, so the
  // climb ends there with true. The first menu found decides, which suits items that sit in a
  // single menu.
  if (!accion->isVisible())
    return false;
  for (QObject* o : accion->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(o))
      return Alcanzable(menu->menuAction());
  return true;
}

// A window released with deleteLater lives until its deferred event is delivered, and no event
// loop runs between the lines of a test. Without this call the QPointer checks after a close would
// still find the window.
void BorraDiferidos() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class tst_mainform : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The dialog records belong to the whole process, so they are emptied before each test or data
  // row; otherwise last() could answer with a dialog of the one before.
  void init() { ui::DialogTester::clear(); }

  void menuBar_data()
  {
    // The columns hold object names, not captions, for menu and item; an empty shortcut means that
    // the item must have none.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("atajo");
    QTest::newRow("compras") << "mnuModulos" << "mnuCompras" << "C&ompras" << "Ctrl+O";
    QTest::newRow("mermas") << "mnuModulos" << "mnuMermas" << "Control de mermas" << "Ctrl+M";
    QTest::newRow("inventarios") << "mnuModulos" << "mnuInventarios" << "&Inventarios físicos" << "Ctrl+I";
    QTest::newRow("ventas") << "mnuModulos" << "mnuVentas" << "&Ventas" << "Ctrl+T";
    QTest::newRow("articulos") << "mnuCatalogos" << "mnuArticulos" << "&Artículos" << "Ctrl+A";
    QTest::newRow("proveedores") << "mnuCatalogos" << "mnuProveedores" << "&Proveedores" << "Ctrl+P";
    QTest::newRow("editor") << "mnuCatalogos" << "mnuCodigos" << "Editor de reportes" << "";
    QTest::newRow("cardex") << "mnuConsultas" << "SpTBXItem2" << "Cardex" << "";
    QTest::newRow("contraseña") << "mnuSeguridad" << "mnuCambiaPassword" << "&Cambiar contraseña" << "";
    QTest::newRow("configuración") << "mnuSistema" << "mnuConfig" << "&Configuración" << "";
    QTest::newRow("empresa") << "mnuSistema" << "mnuEmpresa" << "Datos de la &Empresa" << "";
    QTest::newRow("acerca") << "mnuAyuda" << "mnuAcercade" << "Acerca de ..." << "";
  }
  void menuBar()
  {
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, texto);
    QFETCH(QString, atajo);
    Entorno e;
    TfrmMainForm* f = e.muestra();
    auto* m = f->MainToolBar->findChild<QMenu*>(menu);
    QVERIFY(m);
    QAction* encontrado = nullptr;
    // Goes through the menu's direct entries only, so an item that had slipped into a submenu
    // counts as missing.
    for (QAction* a : m->actions())
      if (a->objectName() == item)
        encontrado = a;
    QVERIFY2(encontrado, qPrintable(item + " is not in " + menu));
    QCOMPARE(encontrado->text(), texto);
    QCOMPARE(encontrado->shortcut().toString(), atajo);
  }

  void menusPrincipalesEnOrden()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    QStringList titulos;
    for (QAction* a : f->MainToolBar->actions())
      titulos << a->text();
    // The order is more than appearance: the position of a menu here is the number of its row in
    // permisos, so moving one would hand its rights to another. The ampersands are part of the
    // text compared.
    QCOMPARE(titulos, QStringList({"&Módulos", "Ca&tálogos", "&Reportes", "&Consultas", "S&eguridad", "S&istema",
                                   "&Ayuda"}));
  }

  // The n-th permisos row masks the n-th menu, bit k the k-th item that is not a separator.
  void permisos_data()
  {
    QTest::addColumn<QList<int>>("mascaras");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("visibles");
    QTest::addColumn<bool>("menuVisible");
    // Six masks for seven menus: the last one, Ayuda, takes none.
    const QList<int> todo = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // 5 is binary 101, so bits 0 and 2 are set and the first and third items of menu 1 stay. The
    // other masks of the row are there only to give the user a complete set.
    QTest::newRow("catálogos 5: primero y tercero")
        << QList<int>({0xFFFF, 5, 3, 31, 1, 31}) << "mnuCatalogos" << QStringList({"mnuArticulos", "mnuDeptos"})
        << true;
    // With no bit set the whole menu disappears from the bar, rather than staying as an empty one.
    QTest::newRow("módulos 0: menú oculto") << QList<int>({0, 0xFF, 3, 31, 1, 31}) << "mnuModulos" << QStringList()
                                            << false;
    // 40 is 32 + 8, that is bits 5 and 3: the sixth and the fourth item. The expected list follows
    // the menu order, so the fourth comes first.
    QTest::newRow("módulos 40: depósito y ventas")
        << QList<int>({40, 0xFF, 3, 31, 1, 31}) << "mnuModulos" << QStringList({"mnuDepositoEfectivo", "mnuVentas"})
        << true;
    // 16 is bit 4, the fifth item. The bit governs the entry of the submenu itself, and the
    // commands inside Herramientas hang from it.
    QTest::newRow("sistema 16: sólo herramientas")
        << QList<int>({1, 1, 1, 1, 1, 16}) << "mnuSistema" << QStringList({"mnuHerramientas"}) << true;
    // 3 sets bits 0 and 1, the first two items.
    QTest::newRow("sistema 3: configuración y empresa")
        << QList<int>({1, 1, 1, 1, 1, 3}) << "mnuSistema" << QStringList({"mnuConfig", "mnuEmpresa"}) << true;
    // 32 is bit 5, the sixth item, right after the one that 16 gives.
    QTest::newRow("sistema 32: sólo reimprimir comprobante")
        << QList<int>({1, 1, 1, 1, 1, 32}) << "mnuSistema" << QStringList({"mnuReimprimir"}) << true;
    // 0xFFFF has sixteen bits and this menu seven items; the bits left over must have no effect.
    QTest::newRow("todo") << todo << "mnuReportes"
                          << QStringList({"mnuRepCompras", "mnuRepVentas", "mnuRepArticulos", "mnuRepCatalogos",
                                          "mnuRepEstadisticas", "mnuRepxCobrar", "mnuRepComprobantes"})
                          << true;
  }
  void permisos()
  {
    QFETCH(QList<int>, mascaras);
    QFETCH(QString, menu);
    QFETCH(QStringList, visibles);
    QFETCH(bool, menuVisible);
    Entorno e;
    // The rows have to be there before the window is shown, because its menus are set up from them
    // at that moment.
    CreaUsuario(e, 50, mascaras);
    TfrmMainForm* f = e.muestra(50);
    auto* m = f->MainToolBar->findChild<QMenu*>(menu);
    QVERIFY(m);
    QCOMPARE(m->menuAction()->isVisible(), menuVisible);
    QStringList vistos;
    // Separators are left out because they take no bit; counting them would shift the items behind
    // them.
    for (QAction* a : m->actions())
      if (!a->isSeparator() && a->isVisible())
        vistos << a->objectName();
    QCOMPARE(vistos, visibles);
    // Ayuda has no row and is never restricted.
    QVERIFY(f->mnuAyuda->menuAction()->isVisible());
    QVERIFY(f->mnuAcercade->isEnabled());
  }

  // A permitted command whose window does not exist in this build stays visible, disabled.
  void permitidoPeroNoDisponible()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra(1);
    // The three items are enabled to begin with, so the change seen further down comes from the
    // mark and from nothing else.
    QVERIFY(f->mnuConfig->isEnabled());
    QVERIFY(f->SpTBXItem10->isEnabled());
    QVERIFY(f->mnuMermas->isEnabled());
    // An item the user may use whose window is not there: shown, disabled.
    QVERIFY(f->mnuReporteOnline->isEnabled());
    // The right and the existence of the window are separate conditions. Taking the window away
    // must grey the item without hiding it, which is the difference from a missing right;
    // AplicaPermisosMenu puts both together after each mark.
    f->MarcaDisponible(f->mnuReporteOnline, false);
    f->AplicaPermisosMenu();
    QVERIFY(f->mnuReporteOnline->isVisible());
    QVERIFY(!f->mnuReporteOnline->isEnabled());
    f->MarcaDisponible(f->mnuReporteOnline, true);
    f->AplicaPermisosMenu();
    QVERIFY(f->mnuReporteOnline->isEnabled());
  }

  // The top-up submenus: available with their registered items; hidden without the right.
  void recargasServicios_data()
  {
    QTest::addColumn<int>("consultas");   // mask of Consultas
    QTest::addColumn<bool>("visible");
    QTest::newRow("administrador") << 0xFFFF << true;
    // 0xFFFF without 16 is 0xFFEF: bit 4 is off, so the fifth entry of Consultas is the one
    // withheld and the remaining ones stay allowed.
    QTest::newRow("sin el bit 16") << (0xFFFF & ~16) << false;
  }
  void recargasServicios()
  {
    QFETCH(int, consultas);
    QFETCH(bool, visible);
    Entorno e;
    // The fourth value is menu 3, Consultas; the others are left full so that nothing else can
    // hide the submenu.
    CreaUsuario(e, 52, {0xFFFF, 0xFFFF, 0xFFFF, consultas, 0xFFFF, 0xFFFF});
    TfrmMainForm* f = e.muestra(52);
    QCOMPARE(f->mnuRecargasServicios->menuAction()->isVisible(), visible);
    if (visible) {
      QVERIFY(f->mnuRecargasServicios->menuAction()->isEnabled());
      QVERIFY(f->mnuTaecelRecargasServicios->isEnabled());
      QVERIFY(f->mnuProductosTaecel->isEnabled());
    }
    // Checked in both rows: the settings submenu hangs from another menu, so the missing bit in
    // Consultas must not touch it.
    QVERIFY(f->mnuConfigRecargas->menuAction()->isVisible());
    QVERIFY(f->mnuConfigRecargas->menuAction()->isEnabled());
    QVERIFY(f->mnuRecargasTaecel->isEnabled());
  }

  void primeraVezSinConfig()
  {
    Entorno e;
    // An empty config table is what makes a start the first one. The row has to go before
    // muestra(), since the check is part of the first showing.
    e.sql(QStringLiteral("DELETE FROM config"));
    TfrmMainForm* f = e.muestra(1);
    const ui::DialogRecord aviso = ui::DialogTester::last();
    QCOMPARE(aviso.caption, QStringLiteral("Configuración"));
    QCOMPARE(aviso.text, QStringLiteral("Esta es la primera vez que se entra al sistema, \n"
                                        "establezca los parámetros iniciales en Sistema->Configuración"));
    // The user is the administrator, so it is the missing set-up and not a missing right that
    // closes these menus. Both properties are checked, as an enabled but hidden menu could still
    // be reached by its shortcuts.
    for (QMenu* m : {f->mnuModulos, f->mnuCatalogos, f->mnuReportes, f->mnuConsultas, f->mnuSeguridad})
      QVERIFY2(!m->menuAction()->isVisible() && !m->menuAction()->isEnabled(), qPrintable(m->objectName()));
    QVERIFY(f->mnuSistema->menuAction()->isVisible());
    QVERIFY(f->mnuSistema->menuAction()->isEnabled());
    QVERIFY(f->mnuAyuda->menuAction()->isVisible());
    QVERIFY(f->mnuConfig->isVisible());
    QVERIFY(f->mnuConfig->isEnabled());
  }

  void primeraVezConConfigNoAvisa()
  {
    Entorno e;
    e.muestra(1);
    // Looks for the notice among all messages instead of asking for none, so other dialogs of the
    // start do not break the test.
    QVERIFY(!TextosMensajes().join('|').contains(QStringLiteral("primera vez")));
  }

  void tituloConEmpresa()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // The title is the program name, then " - " and the company's name from the table empresa.
    QCOMPARE(f->windowTitle(), QStringLiteral("Tolvar Punto de Ventas - ABARROTES LA ESPERANZA"));
    QCOMPARE(f->sEmpresa, QStringLiteral("ABARROTES LA ESPERANZA"));
    QCOMPARE(f->sbUserName->text(), QStringLiteral("Usuario: ADMINISTRADOR"));
    // Without a company row the title loses the dash as well as the name. Calling ActualizaTitulo
    // directly shows that it reads the table again and does not keep the name found at the start.
    e.sql(QStringLiteral("DELETE FROM empresa"));
    f->ActualizaTitulo();
    QCOMPARE(f->windowTitle(), QStringLiteral("Tolvar Punto de Ventas"));
  }

  void moduloSeAbreUnaVez()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    int primeras = 0;
    // The callback is for the work that a window needs just once, right after it is made; the
    // counter tells how often it ran.
    auto* compras = f->AbreModulo<fake::TfrmCompras>(false, true, [&](fake::TfrmCompras*) { ++primeras; });
    QVERIFY(compras);
    // The logo belongs to the empty main window, so the first tab hides it.
    QVERIFY(f->imgLogo->isHidden());
    auto* inventario = f->AbreModulo<fake::TfrmInventario>(false, false);
    QVERIFY(inventario);
    QCOMPARE(f->TaskBar->GetActiveForm(), inventario);
    // Asking for a window that is already open brings its tab to the front and answers null, and
    // the callback is not run again. A caller must therefore read null as "no new window", not as
    // "no window".
    QCOMPARE(f->AbreModulo<fake::TfrmCompras>(false, true, [&](fake::TfrmCompras*) { ++primeras; }), nullptr);
    QCOMPARE(f->TaskBar->GetFormCount(), 2);
    QCOMPARE(f->TaskBar->GetActiveForm(), compras);
    QCOMPARE(primeras, 1);
    // Checked after the call that answered null, so that way out must leave the repainting of the
    // main window on too.
    QVERIFY(f->updatesEnabled());
  }

  void moduloEsperaRequisitos()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // Written after the window was shown: the sale check has to look at the setting as it is when
    // the tab is asked for, not at the one read at the start.
    e.ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("9"));
    // The first argument asks for the sale requirements. When they fail no tab is made and the
    // answer is null, the same answer as for a window that is already open.
    QCOMPARE(f->AbreModulo<fake::TfrmVentas>(true, true), nullptr);
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QCOMPARE(ui::DialogTester::last().text,
             QStringLiteral("Número de caja incorrecto, corríjalo en Sistema->Configuración->General"));
  }

  void requisitosVenta_data()
  {
    QTest::addColumn<QStringList>("sql");
    // Each entry is split at the bars into section, key and value, so none of the three may
    // contain one.
    QTest::addColumn<QStringList>("ini");   // section|key|value
    QTest::addColumn<bool>("pasa");
    QTest::addColumn<QStringList>("mensajes");
    const QString sinConfig = QStringLiteral("No se ha configurado el sistema, hágalo en Sistema->Configuración");
    const QString caja = QStringLiteral("Número de caja incorrecto, corríjalo en Sistema->Configuración->General");
    const QString pagos = QStringLiteral("Se requiere al menos un tipo de pago, corríjalo en Catálogos->Tipos de Pago");
    const QString almacen =
        QStringLiteral("El Almacén seleccionado es incorrecto, corríjalo en Sistema->Configuración->General");
    const QString recargas = QStringLiteral(
        "No existen tipos de pagos asignados a las recargas, corríjalo en Catálogos->Tipos de Pago");
    const QString conRecargas = QStringLiteral("TaecelConfig|IsRecargasEnabled|1");
    QTest::newRow("todo en orden") << QStringList() << QStringList() << true << QStringList();
    // An empty register means register 1, which the demo has, so the sale may go on.
    QTest::newRow("caja vacía es la 1") << QStringList() << QStringList({"Config|Caja|"}) << true << QStringList();
    QTest::newRow("sin fila de config") << QStringList({"DELETE FROM config"}) << QStringList() << false
                                        << QStringList({sinConfig});
    QTest::newRow("caja inexistente") << QStringList() << QStringList({"Config|Caja|2"}) << false
                                      << QStringList({caja});
    // Put into a query as it stands, this text would form a condition that is true for each row.
    // It has to be judged as a register number and refused like any other wrong one.
    QTest::newRow("caja que no es número") << QStringList() << QStringList({"Config|Caja|1 OR 1=1"}) << false
                                           << QStringList({caja});
    QTest::newRow("sin tipos de pago") << QStringList({"DELETE FROM tipopago"}) << QStringList() << false
                                       << QStringList({pagos});
    QTest::newRow("almacén incorrecto") << QStringList() << QStringList({"Config|Almacen|BODEGA"}) << false
                                        << QStringList({almacen});
    // The apostrophe would end a quoted SQL text too early. What is expected is the ordinary
    // message for an unknown warehouse, not a database error.
    QTest::newRow("almacén con comilla") << QStringList() << QStringList({"Config|Almacen|D'ANGELO"}) << false
                                         << QStringList({almacen});
    QTest::newRow("recargas con pago R") << QStringList() << QStringList({conRecargas}) << true << QStringList();
    // The payment types apply to what the letters in aplica say, and top-ups need one with an R.
    // 'VC' has none, but that counts only while top-ups are enabled, which is why the setting goes
    // with it.
    QTest::newRow("recargas sin pago R") << QStringList({"UPDATE tipopago SET aplica = 'VC'"})
                                         << QStringList({conRecargas}) << false << QStringList({recargas});
    // A first failure does not end the check: the missing configuration and the missing top-up
    // payment are both reported, in this order, so that the user can correct them together.
    QTest::newRow("dos mensajes seguidos")
        << QStringList({"DELETE FROM config", "UPDATE tipopago SET aplica = 'V'"}) << QStringList({conRecargas})
        << false << QStringList({sinConfig, recargas});
  }
  void requisitosVenta()
  {
    QFETCH(QStringList, sql);
    QFETCH(QStringList, ini);
    QFETCH(bool, pasa);
    QFETCH(QStringList, mensajes);
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // The changes come after the window is shown, so the start itself runs on the intact demo data
    // and only the check meets the fault.
    for (const QString& s : sql)
      e.sql(s);
    for (const QString& linea : ini) {
      const QStringList p = linea.split(QLatin1Char('|'));
      e.ini().WriteString(p.at(0), p.at(1), p.at(2));
    }
    // Drops whatever the start itself displayed; the list compared below must hold the messages of
    // the check alone.
    ui::DialogTester::clear();
    QCOMPARE(f->VerificaRequisitosVenta(), pasa);
    QCOMPARE(TextosMensajes(), mensajes);
    for (const ui::DialogRecord& r : ui::DialogTester::records())
      QCOMPARE(r.caption, QStringLiteral("Error"));
  }

  void cerrarTodasSeDetieneEnLaQueRehusa()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // QPointer turns null when its window is destroyed, which lets the test ask about a window
    // that may no longer exist.
    QPointer<fake::TfrmVentas> ventas = f->AbreModulo<fake::TfrmVentas>(false, true);
    QPointer<fake::TfrmCompras> compras = f->AbreModulo<fake::TfrmCompras>(false, true);
    QPointer<fake::TfrmInventario> inventario = f->AbreModulo<fake::TfrmInventario>(false, false);
    // Compras was opened between the other two. Both neighbours are expected to go while it stays,
    // so its refusal protects its own tab and no other.
    compras->puedeCerrar = false;
    f->mnuCerrarVentanas->trigger();
    BorraDiferidos();
    QVERIFY(!inventario);
    QVERIFY(!ventas);
    QVERIFY(compras);
    QCOMPARE(f->TaskBar->GetFormCount(), 1);
    // One tab is left, so the logo must not come back yet; it does after the second round, when
    // the count reaches 0.
    QVERIFY(f->imgLogo->isHidden());
    compras->puedeCerrar = true;
    f->mnuCerrarVentanas->trigger();
    BorraDiferidos();
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QVERIFY(!f->imgLogo->isHidden());
  }

  void articulosCancelaYCierraSinPreguntar()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // The counter is static and may still hold the closes of an earlier test.
    fake::TfrmArticulos::cancelaciones = 0;
    QPointer<fake::TfrmArticulos> articulos = f->AbreModulo<fake::TfrmArticulos>(false, true);
    // CloseQuery of this fake answers false, so the window can only have gone through
    // CierraSinPreguntar, and the count of 1 shows that it was called just once.
    f->mnuCerrarVentana->trigger();
    BorraDiferidos();
    QVERIFY(!articulos);
    QCOMPARE(fake::TfrmArticulos::cancelaciones, 1);
  }

  void menuTouchSoloSeCierraPorMensajeODobleClic()
  {
    Entorno e;
    e.ini().WriteBool(QStringLiteral("Touch"), QStringLiteral("SystemTouch"), true);
    TfrmMainForm* f = e.muestra();
    // The touch menu is not there yet when show() returns: it is opened by a message the window
    // has waiting, which this call delivers.
    QCoreApplication::sendPostedEvents(f);
    QPointer<QWidget> touch = f->BuscaModulo<MainTouch::TfrmMainTouch>();
    QVERIFY(touch);
    QCOMPARE(touch->windowTitle(), QStringLiteral("Principal"));
    // 1809 activates the open one, it does not add another.
    f->AbreModulo<fake::TfrmInventario>(false, false);
    // Sent while another tab is in front. The count staying at 2 shows that nothing was added, and
    // the active form that the existing menu came forward.
    Mensajes::PostMessageVentana(f, Mensajes::WM_ABREMENUTOUCH2);
    QCoreApplication::sendPostedEvents(f);
    QCOMPARE(f->TaskBar->GetFormCount(), 2);
    QCOMPARE(f->TaskBar->GetActiveForm(), touch.data());

    // The first command meets the touch menu as the active tab and must leave it. The second
    // closes the inventory but again not the menu, so the count goes from 2 to 1.
    f->mnuCerrarVentana->trigger();
    f->mnuCerrarVentanas->trigger();
    BorraDiferidos();
    QVERIFY(touch);
    QCOMPARE(f->TaskBar->GetFormCount(), 1);

    // The message closes the active tab, which by now can only be the touch menu. Unlike the two
    // commands, it does not spare it.
    Mensajes::PostMessageVentana(f, Mensajes::WM_CIERRAPESTANA);
    QCoreApplication::sendPostedEvents(f);
    BorraDiferidos();
    QVERIFY(!touch);
  }

  void dobleClicCierraSoloConCloseTabs_data()
  {
    QTest::addColumn<bool>("closeTabs");
    QTest::newRow("CloseTabs") << true;
    QTest::newRow("sin CloseTabs") << false;
  }
  void dobleClicCierraSoloConCloseTabs()
  {
    QFETCH(bool, closeTabs);
    Entorno e;
    // CloseTabs is read when the window starts, so it is written before muestra().
    e.ini().WriteBool(QStringLiteral("Ventas"), QStringLiteral("CloseTabs"), closeTabs);
    TfrmMainForm* f = e.muestra();
    QCOMPARE(f->CloseTabs, closeTabs);
    QPointer<fake::TfrmInventario> inventario = f->AbreModulo<fake::TfrmInventario>(false, false);
    QTabBar* barra = f->TaskBar->TabBar();
    // There is a single tab, so index 0 is the inventory. The click goes to the tab bar itself, at
    // the middle of that tab, as a user's would.
    QTest::mouseDClick(barra, Qt::LeftButton, {}, barra->tabRect(0).center());
    BorraDiferidos();
    // The pointer is null exactly when the tab was closed, so one comparison covers both rows.
    QCOMPARE(inventario.isNull(), closeTabs);
  }

  void cambioDePestana()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    auto* ventas = f->AbreModulo<fake::TfrmVentas>(false, true);
    auto* articulos = f->AbreModulo<fake::TfrmArticulos>(false, true);
    // Opening a tab also activates it, which already counts as one AlActivar.
    QCOMPARE(articulos->cargaFoco, 1);
    // The sales window may have received the focus call while it was being opened, so only the
    // increase by one is compared, not a total.
    const int focoAntes = ventas->foco;
    f->TaskBar->SetActiveForm(ventas);
    QCOMPARE(articulos->guardaFoco, 1);
    QCOMPARE(ventas->foco, focoAntes + 1);
  }

  void mensajesVentas_data()
  {
    QTest::addColumn<int>("subcodigo");
    QTest::addColumn<qintptr>("lParam");
    QTest::addColumn<QList<int>>("recibidos");
    QTest::addColumn<int>("comision");
    QTest::addColumn<int>("iva");
    // Three treatments are told apart: 1925 to 1928 and 1974 are passed on as messages, 1930 and
    // 1931 become a call of the sales interface and leave no message, and 1929, which lies between
    // them, does nothing.
    QTest::newRow("bloquea") << 1925 << qintptr(0) << QList<int>({1925}) << 0 << 0;
    QTest::newRow("desbloquea") << 1926 << qintptr(0) << QList<int>({1926}) << 0 << 0;
    QTest::newRow("oculta recordatorio") << 1927 << qintptr(0) << QList<int>({1927}) << 0 << 0;
    QTest::newRow("recordatorio") << 1928 << qintptr(0) << QList<int>({1928}) << 0 << 0;
    QTest::newRow("comisión tarjeta") << 1930 << qintptr(0) << QList<int>() << 1 << 0;
    QTest::newRow("iva") << 1931 << qintptr(0) << QList<int>() << 0 << 1;
    // The value 1 travels in LParam and must arrive unchanged; this is the case in which the test
    // compares it.
    QTest::newRow("logo sin ruta") << 1974 << qintptr(1) << QList<int>({1974}) << 0 << 0;
    QTest::newRow("sub-código desconocido") << 1929 << qintptr(0) << QList<int>() << 0 << 0;
  }
  void mensajesVentas()
  {
    QFETCH(int, subcodigo);
    QFETCH(qintptr, lParam);
    QFETCH(QList<int>, recibidos);
    QFETCH(int, comision);
    QFETCH(int, iva);
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // The sales tab is opened and then left for another one, so the relay has to look for it among
    // the tabs and cannot just use the active one.
    f->AbreModulo<fake::TfrmInventario>(false, false);
    auto* ventas = f->AbreModulo<fake::TfrmVentas>(false, true);
    f->AbreModulo<fake::TfrmInventario>(false, false);
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, subcodigo, lParam);
    // A message goes first to the main window and from there to the tab. The second call covers
    // one that is posted only while the first is being handled.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ventas->mensajes, recibidos);
    if (subcodigo == Mensajes::WM_PINTALOGO)
      QCOMPARE(ventas->lParams, QList<qintptr>({lParam}));
    QCOMPARE(ventas->comision, comision);
    QCOMPARE(ventas->iva, iva);
  }

  // The cash-withdrawal watcher posts from its own thread; the relay happens on the main one.
  void mensajeDesdeOtroHilo()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    auto* ventas = f->AbreModulo<fake::TfrmVentas>(false, true);
    std::thread hilo([] {
      Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_EVENTRETIRO);
      Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_LOCKWINDOW);
    });
    // The thread has ended before anything is checked, so both messages are already posted.
    // QTRY_COMPARE then runs the event loop of this thread until they arrive, and the order of
    // sending must be kept.
    hilo.join();
    QTRY_COMPARE(ventas->mensajes, QList<int>({Mensajes::WM_EVENTRETIRO, Mensajes::WM_LOCKWINDOW}));
  }

  // Without a sales tab a 1924 message is still handled (swallowed); 1975 is not.
  void mensajeVentasSinPestanaSeTraga()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->AbreModulo<fake::TfrmInventario>(false, false);
    // AppMessage is called directly because its second argument, passed by reference, is what the
    // test is about: it tells whether the message ends there or goes on to the normal handling.
    bool handled = false;
    Mensajes::TMensaje bloqueo(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_LOCKWINDOW);
    f->AppMessage(bloqueo, handled);
    QVERIFY(handled);
    // Set back to false, since a true left from the first message would spoil the check of the
    // second.
    handled = false;
    Mensajes::TMensaje titulo(Mensajes::WM_ACTUALIZATITULO);
    f->AppMessage(titulo, handled);
    QVERIFY(!handled);
  }

  void mensajeInsertaArticulo()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->AbreModulo<fake::TfrmInventario>(false, false);
    auto* articulos = f->AbreModulo<fake::TfrmArticulos>(false, true);
    // Tab 0 is the inventory. The articles tab is in the background when the message comes and
    // still has to receive it.
    f->TaskBar->SetActiveForm(f->TaskBar->GetForms(0));
    Mensajes::PostMessageAplicacion(Mensajes::WM_INSERTAARTICULO);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(articulos->inserciones, 1);
  }

  void mensajeActualizaTitulo()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // The table changes first and the message only announces it: it carries no name, so the window
    // must read empresa again.
    e.sql(QStringLiteral("UPDATE empresa SET nombre = 'MISCELANEA DOÑA LUPE'"));
    Mensajes::PostMessageAplicacion(Mensajes::WM_ACTUALIZATITULO);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f->windowTitle(), QStringLiteral("Tolvar Punto de Ventas - MISCELANEA DOÑA LUPE"));
  }

  void cierreRechazadoNoDesconecta()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    QPointer<fake::TfrmCompras> compras = f->AbreModulo<fake::TfrmCompras>(false, true);
    QPointer<fake::TfrmInventario> inventario = f->AbreModulo<fake::TfrmInventario>(false, false);
    compras->puedeCerrar = false;
    // The refusal of one tab makes close() answer false. The tabs closed on the way stay closed,
    // but the window and the connection must survive, since the user goes on working.
    QVERIFY(!f->close());
    BorraDiferidos();
    QVERIFY(f->isVisible());
    QVERIFY(dm::dmDatos->sqlBase.Connected());
    QVERIFY(compras);
    QVERIFY(!inventario);
  }

  void cierreDesconectaYGuardaSkin()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->AbreModulo<fake::TfrmCompras>(false, true);
    // Changes the skin of the running program only; config.ini learns of it when the window
    // closes.
    Skins::SetSkin(QStringLiteral("Aluminum"));
    e.ini().WriteBool(QStringLiteral("REZ"), QStringLiteral("AutoBackup"), true);
    // Closing hides the window without destroying it, as Entorno still owns it, so its members can
    // be read afterwards.
    QVERIFY(f->close());
    QVERIFY(!f->isVisible());
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QVERIFY(!dm::dmDatos->sqlBase.Connected());
    QCOMPARE(e.ini().ReadString(QStringLiteral("Config"), QStringLiteral("SkinName"), QString()),
             QStringLiteral("Aluminum"));
  }

  // With AutoBackup the close backs the database up with gbak, which opens the file alone: no
  // connection of this process may still hold it.
  void cierreRespaldaConGbak()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // Called with the window already open: the backup settings must be read at the close, not kept
    // from the start.
    const QString dir = e.respaldoAlCerrar();
    QVERIFY(!dir.isEmpty());
    ui::DialogTester::clear();
    // Queued before close(), which shows the backup dialog and does not return until it ends. The
    // handler presses nothing: it waits up to 30 seconds for the dialog to finish by itself.
    ui::DialogTester::queueModal([](QDialog& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 30000); });
    QVERIFY(f->close());
    // Exactly one file, so the backup was neither skipped nor made twice; the backup dialog being
    // the last record means that no message followed it.
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 1);
    QCOMPARE(ui::DialogTester::last().objectName, QStringLiteral("frmRespaldo"));
  }

  // A config.ini that cannot be written at the close (here bound read-only over itself; a full
  // disk or a locked-down file does the same) does not keep the close from backing up: the
  // backup runs all the same.
  void cierreConConfigIniDeSoloLecturaRespalda()
  {
    if (::geteuid() != 0)
      QSKIP("making config.ini read-only for root needs a bind mount");
    Entorno e;
    TfrmMainForm* f = e.muestra();
    const QString dir = e.respaldoAlCerrar();
    QVERIFY(!dir.isEmpty());
    // Gives the close something to write into config.ini, so that it really meets the file that
    // refuses it.
    Skins::SetSkin(QStringLiteral("Aluminum"));
    const QString config = e.carpeta.file(QStringLiteral("config.ini"));
    // Must come after respaldoAlCerrar and its writes. It is declared after the Entorno and so
    // destroyed before it: the file is writable again when the folder goes.
    testenv::SoloLectura soloLectura(config);
    if (!soloLectura.Activo())
      QSKIP("no bind mount here");
    // Proves that writing does fail now. Without this check the test could pass with an ordinary
    // file and show nothing.
    QVERIFY_THROWS_EXCEPTION(ini::EIniFileException,
                             e.ini().WriteString(QStringLiteral("Config"), QStringLiteral("Prueba"), QStringLiteral("1")));
    ui::DialogTester::clear();
    ui::DialogTester::queueModal([](QDialog& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 30000); });
    QVERIFY(f->close());
    QVERIFY(!f->isVisible());
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 1);
    QCOMPARE(ui::DialogTester::last().objectName, QStringLiteral("frmRespaldo"));
  }

  // "Inicializar datos" follows the user administration in Herramientas, under its bit.
  void inicializarEnHerramientas()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    const QList<QAction*> items = f->mnuHerramientas->actions();
    // The position is compared relative to its neighbour, so items added elsewhere in the submenu
    // do not break the test.
    QCOMPARE(items.indexOf(f->mnuInicializar), items.indexOf(f->Permisos1) + 1);
    QCOMPARE(f->mnuInicializar->text(), QStringLiteral("Inicializar datos"));
    QVERIFY(f->mnuInicializar->isEnabled());
  }

  // The picture database does not open: the shop's switch goes off in the database and the
  // pictures are off for this run too.
  void imagenesSinBaseDeDatos()
  {
    Entorno e;
    e.sql(QStringLiteral("UPDATE config SET EnableProductImages = '1'"));
    // Only the file of the pictures is removed; the main database is another one and stays
    // connected.
    QVERIFY(QFile::remove(e.carpeta.file(QStringLiteral("base/imgpromos.fdb"))));
    // Set to true by hand, so that the false found afterwards must come from the start of the
    // window.
    rezConsts::bImagenesProductos = true;
    e.muestra();
    QVERIFY(!rezConsts::bImagenesProductos);
    // The switch is stored too, so the next start does not try the missing database again.
    QCOMPARE(e.valor(QStringLiteral("SELECT EnableProductImages FROM config")), QStringLiteral("0"));
    QVERIFY(TextosMensajes().contains(QStringLiteral("No se puede conectar con la base de datos de Imágenes")));
  }

  void imagenesConBaseDeDatos()
  {
    Entorno e;
    // The counterpart of the test above: with the picture file in place the same start must leave
    // both the stored switch and the one in memory on.
    e.sql(QStringLiteral("UPDATE config SET EnableProductImages = '1'"));
    e.muestra();
    QVERIFY(rezConsts::bImagenesProductos);
    QCOMPARE(e.valor(QStringLiteral("SELECT EnableProductImages FROM config")), QStringLiteral("1"));
  }

  void reinicioAnualMonedero_data()
  {
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<bool>("reinicia");
    // The dates are built from the current year, so the rows keep their meaning in later years.
    const QDate hoy = QDate::currentDate();
    QTest::newRow("año pasado") << QStringLiteral("15/06/%1").arg(hoy.year() - 1) << true;
    // The first of January is the edge of the rule: what counts is the calendar year of the last
    // reset, not whether twelve months have gone by.
    QTest::newRow("este año") << QStringLiteral("01/01/%1").arg(hoy.year()) << false;
    // An empty date means that the key is not written at all, which counts as a reset that is due.
    QTest::newRow("nunca") << QString() << true;
  }
  void reinicioAnualMonedero()
  {
    QFETCH(QString, ultimo);
    QFETCH(bool, reinicia);
    Entorno e;
    e.sql(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (1, 'T-1', 250)"));
    e.ini().WriteBool(QStringLiteral("Config"), QStringLiteral("CaducidadMonederoElectronico"), true);
    if (!ultimo.isEmpty())
      e.ini().WriteString(QStringLiteral("Config"), QStringLiteral("FechaResetMonedero"), ultimo);
    e.muestra();
    // The cast removes any decimals, so the value can be compared as the plain text "250" or "0".
    QCOMPARE(e.valor(QStringLiteral("SELECT CAST(puntos AS INTEGER) FROM puntos")),
             reinicia ? QStringLiteral("0") : QStringLiteral("250"));
    // After a reset the date must be today's. Otherwise it is the one the test wrote, of which
    // only the year is compared.
    const QDateTime escrito = e.ini().ReadDateTime(QStringLiteral("Config"), QStringLiteral("FechaResetMonedero"), {});
    if (reinicia)
      QCOMPARE(escrito.date(), QDate::currentDate());
    else
      QCOMPARE(escrito.date().year(), QDate::currentDate().year());
  }

  // The yearly reset that cannot be recorded in config.ini, or that the database refuses,
  // neither stops the start nor leaves the cards and the recorded date out of step: with the
  // date unwritable the points are kept (otherwise every start of the year would empty them
  // again), with the update refused the former date stays so the next start tries again.
  void reinicioAnualMonederoFallido_data()
  {
    QTest::addColumn<QString>("falla");
    QTest::newRow("config.ini de solo lectura") << "ini";
    QTest::newRow("la base lo rechaza") << "base";
  }
  void reinicioAnualMonederoFallido()
  {
    QFETCH(QString, falla);
    Entorno e;
    e.sql(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (1, 'T-1', 250)"));
    e.ini().WriteBool(QStringLiteral("Config"), QStringLiteral("CaducidadMonederoElectronico"), true);
    // Written with its time, because the test later compares the stored text as a whole and any
    // rewriting of the date would show.
    const QString anterior = QStringLiteral("15/06/%1 10:00:00").arg(QDate::currentDate().year() - 1);
    e.ini().WriteString(QStringLiteral("Config"), QStringLiteral("FechaResetMonedero"), anterior);
    std::unique_ptr<testenv::SoloLectura> soloLectura;
    if (falla == QLatin1String("ini")) {
      if (::geteuid() != 0)
        QSKIP("making config.ini read-only for root needs a bind mount");
      // Comes after the two settings above are written, since from here on config.ini refuses
      // them.
      soloLectura = std::make_unique<testenv::SoloLectura>(e.carpeta.file(QStringLiteral("config.ini")));
      if (!soloLectura->Activo())
        QSKIP("no bind mount here");
    } else {
      e.sql(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'puntos bloqueados'"));
      // The trigger raises its exception before any update of the table, so the row can still be
      // read but the points cannot be emptied.
      e.sql(QStringLiteral("CREATE TRIGGER PRUEBA_PUNTOS FOR PUNTOS BEFORE UPDATE AS BEGIN EXCEPTION E_PRUEBA; END"));
    }
    ui::DialogTester::clear();
    TfrmMainForm* f = nullptr;
    try {
      // An exception that leaves the start is turned into a failure with its own text, so the
      // report says what stopped the window.
      f = e.muestra();
    } catch (const std::exception& ex) {
      QFAIL(qPrintable(QStringLiteral("the main window did not open: ") + QString::fromUtf8(ex.what())));
    }
    QVERIFY(f->isVisible());
    // Both failures end alike, with 250 points and the former date: points and date change
    // together or not at all.
    QCOMPARE(e.valor(QStringLiteral("SELECT CAST(puntos AS INTEGER) FROM puntos")), QStringLiteral("250"));
    // Lifts the read-only state before the file is read again; in the database row the pointer is
    // empty and this does nothing.
    soloLectura.reset();
    QCOMPARE(e.ini().ReadString(QStringLiteral("Config"), QStringLiteral("FechaResetMonedero"), QString()), anterior);
    const QStringList textos = TextosMensajes();
    // The user must be told about the card points, and before any other message of the start.
    QVERIFY2(textos.size() >= 1 && textos.first().contains(QStringLiteral("monedero electrónico")),
             qPrintable(textos.join(QLatin1Char('|'))));
  }

  void configuracionLeida()
  {
    Entorno e;
    ini::TIniFile ini = e.ini();
    // The demo has a single register, yet iCaja must become 3: the start takes the number as
    // written, and whether it exists is left to VerificaRequisitosVenta.
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("3"));
    // This switch is stored as the letter S, unlike those written with WriteBool.
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("S"));
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("SkinName"), QStringLiteral("Office 2007 Silver"));
    ini.WriteString(QStringLiteral("Personalizar"), QStringLiteral("TamanoFuente"), QStringLiteral("14"));
    ini.WriteBool(QStringLiteral("Personalizar"), QStringLiteral("Bold"), true);
    TfrmMainForm* f = e.muestra();
    QCOMPARE(f->iCaja, 3);
    QVERIFY(f->EnableCajon);
    QCOMPARE(f->TipoImpresora, rezFunc::tpPrnNone);
    QCOMPARE(Skins::SkinActual(), QStringLiteral("Office 2007 Silver"));
    QCOMPARE(f->MainToolBar->font().pointSize(), 14);
    QVERIFY(f->MainToolBar->font().bold());
  }

  void impresoraVaciaQuedaWindows()
  {
    Entorno e;
    // The key is present but empty, which is not the same as a printer of type none: the window
    // falls back to the Windows printer.
    e.ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString());
    TfrmMainForm* f = e.muestra();
    QCOMPARE(f->TipoImpresora, rezFunc::tpPrnWindows);
    QVERIFY(!f->EnableCajon);
    QCOMPARE(f->iCaja, 1);
  }

  void configuracionReleeBascula()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // The settings window opens and closes inside trigger(), and the configuration is read again
    // afterwards; that is why a change made in config.ini shows after the next trigger().
    f->mnuConfig->trigger();
    QCOMPARE(f->lblBascula->text(), QStringLiteral("Báscula Inactiva"));
    QVERIFY(!f->EnableBascula);
    // A scale on a port that does not exist: inactive, with its message.
    e.ini().WriteBool(QStringLiteral("REZ"), QStringLiteral("Bascula"), true);
    e.ini().WriteString(QStringLiteral("REZ"), QStringLiteral("Port"), QStringLiteral("/dev/no-existe"));
    f->mnuConfig->trigger();
    // The two facts are kept apart: EnableBascula repeats the setting, while the label tells
    // whether the port could be opened.
    QVERIFY(f->EnableBascula);
    QCOMPARE(f->lblBascula->text(), QStringLiteral("Báscula Inactiva"));
    QCOMPARE(ui::DialogTester::last().text, QStringLiteral("No se pudo abrir el puerto de la Báscula."));
  }

  // A scale unplugged while the program runs: the status bar no longer calls it active.
  void basculaDesconectada()
  {
    fakes::SerialLink cable;
    QVERIFY(cable.isReady());
    // Held by pointer so that the test can remove the scale while the program goes on running.
    auto equipo = std::make_unique<fakes::FakeScale>(cable.deviceEnd());
    QVERIFY(equipo->isOpen());
    Entorno e;
    e.ini().WriteBool(QStringLiteral("REZ"), QStringLiteral("Bascula"), true);
    e.ini().WriteString(QStringLiteral("REZ"), QStringLiteral("Port"), cable.programEnd());
    // Has to exist, and rezConsts::oBascula has to point to it, before the window is shown,
    // because the start opens the scale through that global.
    BasculaUnit::TBascula bascula;
    rezConsts::oBascula = &bascula;
    // At the end of the test the objects go in reverse order: this guard, then the scale, then the
    // Entorno with its window. The global must be null by then, or the window would still reach a
    // scale that no longer exists.
    const auto suelta = qScopeGuard([] { rezConsts::oBascula = nullptr; });
    TfrmMainForm* f = e.muestra();
    QCOMPARE(f->lblBascula->text(), QStringLiteral("Báscula Activa"));
    equipo.reset();
    // Both the device and its line are gone now. Nothing in the test tells the window, which has
    // to notice by itself within the 3 seconds.
    cable.stop();
    QTRY_COMPARE_WITH_TIMEOUT(f->lblBascula->text(), QStringLiteral("Báscula Inactiva"), 3000);
  }

  // With the serial reader on, the main window opens its port: a code read there is typed
  // into the focused field. Around the settings window the port is closed (and given back).
  void lectorSerial()
  {
    fakes::SerialLink cable;
    QVERIFY(cable.isReady());
    // Used here only to write into the device end of the line; it plays the barcode reader.
    fakes::FakeScale lector(cable.deviceEnd());
    QVERIFY(lector.isOpen());
    Entorno e;
    e.ini().WriteBool(QStringLiteral("REZ"), QStringLiteral("LectorSerial"), true);
    e.ini().WriteString(QStringLiteral("REZ"), QStringLiteral("PortLS"), cable.programEnd());
    TfrmMainForm* f = e.muestra();
    // A window apart from the main one: the code read must go to whichever field has the focus,
    // not to a field of the main window.
    QWidget ventana;
    auto* codigo = new QLineEdit(&ventana);
    ventana.show();
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    codigo->setFocus();
    // The carriage return ends the code and is not part of it, so the field must hold the digits
    // alone.
    lector.write("7501234567890\r");
    QTRY_COMPARE(codigo->text(), QStringLiteral("7501234567890"));

    // While the settings window is open the port is free; afterwards the reader works again.
    bool libre = false;
    // Runs while the settings window is open. A second port object can open the line only if the
    // main window has let go of it, and it closes it again at once so that the main window can
    // take it back.
    ui::DialogTester::queueModalResult([&](QDialog&) -> int {
      ComPort::TjnkComport otro;
      otro.Port = cable.programEnd();
      libre = otro.Open();
      otro.Close();
      // The dialog is cancelled, so the reader must come back even when no setting was accepted.
      return int(QDialog::Rejected);
    });
    f->mnuConfig->trigger();
    QVERIFY(libre);
    // The modal dialog took the activation away, so window and field have to be focused again
    // before the second code is sent.
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    codigo->clear();
    codigo->setFocus();
    lector.write("111\r");
    QTRY_COMPARE(codigo->text(), QStringLiteral("111"));
  }

  void reportarCompraSinServicio()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // The registration table has no row for the service, so the command ends in a message instead
    // of opening a page.
    f->SpTBXItem10->trigger();
    QCOMPARE(ui::DialogTester::last().text, QStringLiteral("El servicio no se encuentra configurado."));
    QCOMPARE(ui::DialogTester::last().caption, QStringLiteral("Error"));
  }

  void reportarCompraAbreSoloPaginasWeb_data()
  {
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<int>("abiertas");
    QTest::newRow("https") << "https://taecel.example/reportar" << 1;
    QTest::newRow("vacía") << "" << 0;
    QTest::newRow("programa local") << "file:///usr/bin/xterm" << 0;
  }
  void reportarCompraAbreSoloPaginasWeb()
  {
    QFETCH(QString, direccion);
    QFETCH(int, abiertas);
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // Inserted with the window already open: the address must be read when the command runs.
    e.sql(QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (ReportarCompraUrl) VALUES ('%1')").arg(direccion));
    Navegador navegador;
    // Catches the three schemes so that nothing is really opened. The handler for file is needed
    // even though 0 is expected there: an opening by mistake is then counted instead of starting a
    // program.
    for (const char* esquema : {"http", "https", "file"})
      QDesktopServices::setUrlHandler(QLatin1String(esquema), &navegador, "abre");
    f->SpTBXItem10->trigger();
    // The handlers belong to the whole process and point to a local object, so they are taken off
    // before it goes out of scope.
    for (const char* esquema : {"http", "https", "file"})
      QDesktopServices::unsetUrlHandler(QLatin1String(esquema));
    QCOMPARE(navegador.abiertas, abiertas);
  }

  // The menu bar and the permission table of the user administration agree item by item:
  // the k-th option of group n is the k-th entry of the n-th menu that takes a bit.
  void menuComoTablaDePermisos()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    const QList<QMenu*> menus = f->MenusPrincipales();
    QCOMPARE(menus.size(), MenuPermisos::kMenusPrincipales);
    for (const MenuPermisos::TGrupoMenu& g : MenuPermisos::GruposMenu()) {
      // g.Menu is the position in the list of main menus and also the number of the row in
      // permisos, so both sides must count alike.
      QMenu* menu = menus.at(g.Menu);
      QCOMPARE(menu->objectName(), g.Nombre);
      QCOMPARE(menu->title(), g.TextoMenu);
      QList<QAction*> items;
      for (QAction* a : menu->actions())
        if (!a->isSeparator())
          items << a;
      // Compared before the loop, because a failed QCOMPARE leaves the test: below it, each k is a
      // valid index in both lists.
      QCOMPARE(items.size(), g.Opciones.size());
      for (int k = 0; k < items.size(); ++k) {
        QCOMPARE(items.at(k)->objectName(), g.Opciones.at(k).Nombre);
        QCOMPARE(items.at(k)->text(), g.Opciones.at(k).TextoMenu);
      }
    }
    // The help menu is in no group, as it takes no mask; it must be the last one, so that it does
    // not shift the numbers of the others.
    QCOMPARE(menus.last()->objectName(), MenuPermisos::NombreMenuAyuda());
    QCOMPARE(f->Permisos1->text(), MenuPermisos::TextoMenuPermisos());
    QCOMPARE(f->Permisos1->objectName(), MenuPermisos::NombreMenuPermisos());
  }

  // The first showing asks the opening cash of this register for this user before anything
  // else it shows.
  void efectivoInicialAlMostrar()
  {
    Entorno e;
    e.sql(QStringLiteral("DELETE FROM config"));
    // Queued before muestra(), since the cash dialog appears while the window is being shown and
    // waits there for its answer. The amount is typed and accepted as a user would do it.
    ui::DialogTester::queueModal([](QDialog& d) {
      auto* importe = d.findChild<QLineEdit*>(QStringLiteral("txtCantidad"));
      QVERIFY(importe);
      QTest::keyClicks(importe, QStringLiteral("350"));
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")), Qt::LeftButton);
    });
    e.ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    CreaUsuario(e, 50, {1, 1, 1, 1, 1, 1});
    e.muestra(50);
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QVERIFY(r.size() >= 2);
    // With config emptied the start also shows the first-run notice. The cash question must be the
    // first record and the notice the last.
    QCOMPARE(r.at(0).objectName, QStringLiteral("frmCantidad"));
    QCOMPARE(r.last().caption, QStringLiteral("Configuración"));
    // Joins the columns into one text to check the row in a single comparison: user 50, register
    // 1, amount 350, type I. A second row would not be expected either, as the table is read
    // without a filter.
    QCOMPARE(e.valor(QStringLiteral("SELECT usuario || '|' || caja || '|' || CAST(importe AS INTEGER) || '|' || tipo "
                                    "FROM entradaefectivo")),
             QStringLiteral("50|1|350|I"));
  }

  void comandosDeUsuarios_data()
  {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("ventana");
    QTest::newRow("depósito") << "mnuDepositoEfectivo" << "frmCantidadComent";
    QTest::newRow("contraseña") << "mnuCambiaPassword" << "frmContrasenia";
    QTest::newRow("usuarios y permisos") << "Permisos1" << "frmPermisos";
  }
  void comandosDeUsuarios()
  {
    QFETCH(QString, item);
    QFETCH(QString, ventana);
    Entorno e;
    TfrmMainForm* f = e.muestra();
    auto* accion = f->findChild<QAction*>(item);
    QVERIFY(accion);
    QVERIFY(accion->isVisible());
    QVERIFY(accion->isEnabled());
    // Forgets the dialogs of the start, so that last() can only be the one this command opens.
    ui::DialogTester::clear();
    accion->trigger();
    QCOMPARE(ui::DialogTester::last().objectName, ventana);
  }

  // Commands run straight through the dispatch (as a shortcut, the touch menu or a stale
  // menu would reach them) check the user's permissions there: a user without rows gets
  // only "Ayuda"; one with rows gets exactly his items; the administrator everything.
  void comandosBajoPermisos_data()
  {
    QTest::addColumn<int>("usuario");          // 1: ADMIN
    QTest::addColumn<QList<int>>("mascaras");  // the rows of a new user; none for ADMIN
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("ventana");      // what the command shows when it runs
    QTest::addColumn<bool>("corre");
    const QList<int> sinFilas;
    // The 1 in row 4 is the first item of Seguridad, and the 16 in row 5 is the fifth of Sistema.
    // That is the submenu Herramientas, and Permisos1 inside it is allowed through it.
    const QList<int> algunas = {0, 0, 0, 0, 1, 16};  // Cambiar contraseña; Herramientas
    struct Comando {
      const char* item;
      const char* ventana;
    };
    // The second text is the object name of the dialog a command opens, or the message itself for
    // the one that only shows a message; the check below accepts either.
    const Comando comandos[] = {
        {"Permisos1", "frmPermisos"},
        {"mnuCambiaPassword", "frmContrasenia"},
        {"mnuDepositoEfectivo", "frmCantidadComent"},
        {"SpTBXItem10", "El servicio no se encuentra configurado."},
        {"mnuAcercade", "frmAcercaDe"},
    };
    for (const Comando& c : comandos) {
      const QString item = QLatin1String(c.item);
      const QString ventana = QString::fromUtf8(c.ventana);
      QTest::addRow("sin filas: %s", c.item) << 51 << sinFilas << item << ventana << (item == "mnuAcercade");
      QTest::addRow("algunas filas: %s", c.item)
          << 52 << algunas << item << ventana
          << (item == "Permisos1" || item == "mnuCambiaPassword" || item == "mnuAcercade");
      QTest::addRow("administrador: %s", c.item) << 1 << sinFilas << item << ventana << true;
    }
  }
  void comandosBajoPermisos()
  {
    QFETCH(int, usuario);
    QFETCH(QList<int>, mascaras);
    QFETCH(QString, item);
    QFETCH(QString, ventana);
    QFETCH(bool, corre);
    Entorno e;
    // The administrator is already in the demo database, so only the other users are created.
    if (usuario != 1)
      CreaUsuario(e, usuario, mascaras);
    TfrmMainForm* f = e.muestra(usuario);
    auto* accion = f->findChild<QAction*>(item);
    QVERIFY(accion);
    // What the menu shows agrees with what the dispatch allows.
    QCOMPARE(Alcanzable(accion), corre);
    // Menu and dispatch are compared with the same expectation, so neither can offer what the
    // other refuses.
    QCOMPARE(f->PermiteComando(accion), corre);
    ui::DialogTester::clear();
    // This command is entered through its own click method instead of the common dispatch, to show
    // that the check stands on that way too.
    if (item == QLatin1String("SpTBXItem10"))
      f->SpTBXItem10Click();
    else
      f->EjecutaComando(accion);
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    // One dialog in either case: the window of the command or the refusal. Two would mean that a
    // refused command ran all the same.
    QCOMPARE(r.size(), 1);
    if (corre) {
      QVERIFY2(r.at(0).objectName == ventana || r.at(0).text == ventana, qPrintable(r.at(0).text));
    } else {
      QCOMPARE(r.at(0).caption, QStringLiteral("Permisos"));
      QVERIFY2(r.at(0).text.startsWith(QStringLiteral("No tiene permiso para usar la opción \"")), qPrintable(r.at(0).text));
    }
  }

  // Before the shop is set up only "Configuración" runs, whatever the rows say, and the
  // items of "Sistema" the user holds.
  void primeraVezSoloConfiguracion()
  {
    Entorno e;
    e.sql(QStringLiteral("DELETE FROM config"));
    CreaUsuario(e, 53, {0, 0, 0, 0, 1, 16});
    TfrmMainForm* f = e.muestra(53);
    // The user's mask for Sistema is 16, without bit 0, so it is the pending set-up that opens
    // this item to him.
    QVERIFY(f->PermiteComando(f->mnuConfig));
    // The menu offers the database settings before the set-up, to every user.
    QVERIFY(Alcanzable(f->mnuBaseDatos));
    QVERIFY(f->PermiteComando(f->mnuBaseDatos));
    QVERIFY(f->PermiteComando(f->Permisos1));
    // Row 4 does give him this item, but Seguridad stays closed until the shop is set up.
    QVERIFY(!f->PermiteComando(f->mnuCambiaPassword));
    // Bit 1 is not in 16, so in Sistema the items other than the set-up ones still follow his
    // mask.
    QVERIFY(!f->PermiteComando(f->mnuEmpresa));
    QVERIFY(f->PermiteComando(f->mnuAcercade));
  }

  // "Base de datos" points the program at another database: it runs only for a user who holds
  // it now, also from a menu shown at log-in whose right was taken away since.
  void baseDeDatosBajoPermisos()
  {
    Entorno e;
    // 64 is bit 6, the seventh item of Sistema.
    CreaUsuario(e, 54, {0, 0, 0, 0, 1, 64});
    TfrmMainForm* f = e.muestra(54);
    QVERIFY(Alcanzable(f->mnuBaseDatos));
    QVERIFY(f->PermiteComando(f->mnuBaseDatos));
    ui::DialogTester::clear();
    // The dialog is dismissed, so the test does not move the program to another database. The
    // pending count of 0 below shows that it really came up.
    ui::DialogTester::queueModalResult(QDialog::Rejected);
    f->mnuBaseDatos->trigger();
    QCOMPARE(ui::DialogTester::pendingModals(), 0);
    QCOMPARE(ui::DialogTester::last().objectName, QStringLiteral("frmBaseDatos"));

    // Menu 5 is Sistema. The right disappears with the session open, and the menus are not set up
    // again.
    e.sql(QStringLiteral("UPDATE permisos SET permiso = 0 WHERE usuario = 54 AND menu = 5"));
    // The item still looks usable, so the refusal can only come from the check made when the
    // command runs, which must read the permissions again.
    QVERIFY(f->mnuBaseDatos->isEnabled());
    ui::DialogTester::clear();
    f->mnuBaseDatos->trigger();
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.at(0).caption, QStringLiteral("Permisos"));
    QCOMPARE(r.at(0).text, QStringLiteral("No tiene permiso para usar la opción \"Base de datos\". Pida al administrador "
                                          "que se la asigne en Usuarios y permisos."));
  }

  // The logged-in user is deactivated or deleted at another workstation: his menu rights end
  // there, whatever rows of permisos are left behind.
  void usuarioDadoDeBajaPierdeSusComandos_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::newRow("desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 55";
    // The rows of permisos remain without their user, so it is not enough to look at them: the
    // user must exist and be active as well.
    QTest::newRow("eliminado, filas sueltas") << "DELETE FROM usuarios WHERE clave = 55";
  }
  void usuarioDadoDeBajaPierdeSusComandos()
  {
    QFETCH(QString, cambio);
    Entorno e;
    CreaUsuario(e, 55, {0, 0, 0, 0, 1, 16});
    TfrmMainForm* f = e.muestra(55);
    QVERIFY(f->PermiteComando(f->mnuCambiaPassword));
    QVERIFY(f->PermiteComando(f->Permisos1));
    // Goes through a connection of its own, as a change from another workstation would. The next
    // question to PermiteComando must already see it.
    e.carpeta.connect()->ExecuteDirect(cambio);
    QVERIFY(!f->PermiteComando(f->mnuCambiaPassword));
    QVERIFY(!f->PermiteComando(f->Permisos1));
    // The help menu depends on no row, so it survives the loss of the user.
    QVERIFY(f->PermiteComando(f->mnuAcercade));
    ui::DialogTester::clear();
    f->EjecutaComando(f->Permisos1);
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.at(0).caption, QStringLiteral("Permisos"));
    QVERIFY2(r.at(0).text.startsWith(QStringLiteral("No tiene permiso para usar la opción \"")), qPrintable(r.at(0).text));
  }

  void corregirConexionLocal()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    // Cuts the program's connection under the open window, the state that the command is meant to
    // repair.
    dm::dmDatos->DesconectaInter();
    f->SpTBXItem8->trigger();
    QVERIFY(dm::dmDatos->sqlBase.Connected());
    // Asks through the same connection object, so it shows not only that the connection is marked
    // open but that it answers queries: the demo has one register.
    QCOMPARE(e.valor(QStringLiteral("SELECT COUNT(*) FROM cajas")), QStringLiteral("1"));
  }

  void acercaDeDesdeElMenu()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->mnuAcercade->trigger();
    QCOMPARE(ui::DialogTester::last().objectName, QStringLiteral("frmAcercaDe"));
  }
};

// The moc file is included after it because the classes with Q_OBJECT are declared in this source
// and not in a header.
TOLVAR_TEST_MAIN(tst_mainform)
#include "tst_mainform.moc"
