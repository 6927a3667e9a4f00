#include "app/MainForm.h"

#include "app/MainTouch.h"
#include "app/Programa.h"
#include "app/Registro.h"
#include "cash_reports/cut/RetirosCls.h"
#include "catalogue/IndiceDescripciones.h"
#include "core/users/Acceso.h"
#include "core/data/BaseDato.h"
#include "core/devices/BasculaUnit.h"
#include "core/devices/ComPort.h"
#include "core/devices/LectorSerial.h"
#include "core/dialogs/EntradaEfectivo.h"
#include "core/data/FixedConnPool.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/users/MenuPermisos.h"
#include "core/Mensajes.h"
#include "core/startup/Skins.h"
#include "core/VentanaAlojada.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/data/dmLogUnit.h"
#include "core/startup/frmSplashLite.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "online/cloud/dmWebUpdate.h"
#include "online/topups/TaecelApi.Request.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"
#include "settings/config/Config.h"
#include "settings/Respaldo.h"

#include <QTimer>
#include <QDir>
#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace MainForm {

TfrmMainForm* frmMainForm = nullptr;

namespace {

VentanaAlojada::IVentanaAlojada* Alojada(QWidget* ventana)
{
  return dynamic_cast<VentanaAlojada::IVentanaAlojada*>(ventana);
}

// A hosted window's answer to "may you close now".
bool PreguntaCloseQuery(QWidget* ventana)
{
  auto* alojada = Alojada(ventana);
  return !alojada || alojada->CloseQuery();
}

// Whether table CONFIG has the optional column (the program never changes the schema, it
// only looks for what an installation has).
bool ExisteColumnaConfig(const QString& columna)
{
  return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT RDB$FIELD_NAME AS field_name\n"
                                                      "FROM RDB$RELATION_FIELDS\n"
                                                      "WHERE RDB$RELATION_NAME = 'CONFIG'\n"
                                                      "AND RDB$FIELD_NAME = :campo"))
      .p(QStringLiteral("campo"), columna)
      .Escalar()
      .isValid();
}

// The yearly reset of the loyalty cards' points: the settings window's own routine.
void ReiniciaMonedero()
{
  Config::ReiniciaPuntosTarjetas();
}

// Whether a shortcut of `accion` is in force while `foco` has the focus inside the work window
// `raiz`, by the action's context and the widgets (or menus) it is shown in.
bool AtajoEnVigor(QAction* accion, QWidget* raiz, QWidget* foco)
{
  const Qt::ShortcutContext contexto = accion->shortcutContext();
  std::function<bool(QAction*, int)> enVigor = [&](QAction* a, int nivel) {
    if (nivel > 8)
      return false;
    for (QObject* o : a->associatedObjects()) {
      if (auto* menu = qobject_cast<QMenu*>(o)) {
        // An entry of a menu counts where the menu's own entry does (a menu bar inside the
        // window), under the entry's context; a pop-up menu alone binds no key.
        if (enVigor(menu->menuAction(), nivel + 1))
          return true;
        continue;
      }
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || (w != raiz && !raiz->isAncestorOf(w)) || !w->isVisible())
        continue;
      switch (contexto) {
      case Qt::WidgetShortcut:
        if (w == foco)
          return true;
        break;
      case Qt::WidgetWithChildrenShortcut:
        if (w == foco || w->isAncestorOf(foco))
          return true;
        break;
      case Qt::WindowShortcut:
      case Qt::ApplicationShortcut:
        return true;
      }
    }
    return false;
  };
  return accion->isVisible() && enVigor(accion, 0);
}

// Whether the work window holding `foco` binds `tecla` itself (an action, a shortcut object or
// a button), enabled or not: the key is then the window's.
bool VentanaTieneAtajo(QWidget* raiz, QWidget* foco, const QKeySequence& tecla)
{
  QSet<QAction*> acciones;
  for (QAction* a : raiz->findChildren<QAction*>())
    acciones.insert(a);
  for (QWidget* w : raiz->findChildren<QWidget*>())
    for (QAction* a : w->actions())
      acciones.insert(a);
  for (QAction* a : raiz->actions())
    acciones.insert(a);
  for (QAction* a : acciones)
    if (a->shortcuts().contains(tecla) && AtajoEnVigor(a, raiz, foco))
      return true;
  for (QShortcut* s : raiz->findChildren<QShortcut*>()) {
    QWidget* w = qobject_cast<QWidget*>(s->parent());
    if (!w || !w->isVisible() || !s->keys().contains(tecla))
      continue;
    if (s->context() == Qt::WindowShortcut || s->context() == Qt::ApplicationShortcut ||
        (s->context() == Qt::WidgetShortcut && w == foco) ||
        (s->context() == Qt::WidgetWithChildrenShortcut && (w == foco || w->isAncestorOf(foco))))
      return true;
  }
  for (QAbstractButton* b : raiz->findChildren<QAbstractButton*>())
    if (b->isVisible() && !b->shortcut().isEmpty() && b->shortcut() == tecla)
      return true;
  return false;
}

// Whether a control shown and enabled in the work window `raiz` is underlined with the letter
// of `tecla` (Alt+letter): a button, a label with its field, a group box, a page tab or a menu
// bar of the window's own.
bool VentanaTieneLetra(QWidget* raiz, const QKeySequence& tecla)
{
  for (QWidget* w : raiz->findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->isEnabled())
      continue;
    QStringList textos;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      textos << b->text();
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
      textos << l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      textos << g->title();
    else if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i)
        textos << t->tabText(i);
    else if (auto* m = qobject_cast<QMenuBar*>(w))
      for (QAction* a : m->actions())
        if (a->isVisible())
          textos << a->text();
    for (const QString& texto : std::as_const(textos))
      if (QKeySequence::mnemonic(texto) == tecla)
        return true;
  }
  return false;
}

void MensajeError(const QString& texto)
{
  ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
}

// The yearly reset and its date in config.ini go together. The date is written first: a file
// that cannot take it would otherwise have every start of the year empty the cards again. A
// reset the database refuses puts the former date back, so the next start tries again. Either
// failure is told, and the start goes on.
void ReiniciaMonederoAnual(ini::TIniFile& ini, const QDateTime& ahora)
{
  const QString seccion = QStringLiteral("Config");
  const QString clave = QStringLiteral("FechaResetMonedero");
  const bool habia = ini.ValueExists(seccion, clave);
  const QString anterior = ini.ReadString(seccion, clave, QString());
  try {
    ini.WriteDateTime(seccion, clave, ahora);
  } catch (const ini::EIniFileException& e) {
    synlog::Log(synlog::sllError, e.message());
    MensajeError(QStringLiteral("No se pudo guardar en %1 la fecha del reinicio anual del monedero electrónico (%2); "
                                "los puntos de las tarjetas no se reiniciaron.")
                     .arg(QDir::toNativeSeparators(ini.FileName()), e.message()));
    return;
  }
  try {
    ReiniciaMonedero();
  } catch (const std::exception& e) {
    const QString motivo = QString::fromUtf8(e.what());
    synlog::Log(synlog::sllError, motivo);
    try {
      if (habia)
        ini.WriteString(seccion, clave, anterior);
      else
        ini.DeleteKey(seccion, clave);
    } catch (const ini::EIniFileException& e2) {
      synlog::Log(synlog::sllError, e2.message());
    }
    MensajeError(QStringLiteral("No se pudo hacer el reinicio anual del monedero electrónico (%1); "
                                "se intentará de nuevo en el próximo inicio.")
                     .arg(motivo));
  }
}

} // namespace

// --------------------------------------------------------------------------------------------

TCongelaPintado::TCongelaPintado(QWidget* ventana, bool activo) : FVentana(activo ? ventana : nullptr)
{
  if (FVentana) {
    FAntes = FVentana->updatesEnabled();
    FVentana->setUpdatesEnabled(false);
  }
}

TCongelaPintado::~TCongelaPintado()
{
  if (FVentana)
    FVentana->setUpdatesEnabled(FAntes);
}

// --- Creation ---------------------------------------------------------------------------------

TfrmMainForm::TfrmMainForm(QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("frmMainForm"));
  setWindowTitle(QStringLiteral("Tolvar Punto de Ventas"));
  resize(1024, 700);
  Registro::RegistraModulos(FRegistro);
  CreaMenus();
  CreaAreaTrabajo();
  CreaBarraEstado();

  // FormCreate. Dates are always dd/mm/yyyy here (ui::Formats), whatever the machine says.
  frmMainForm = this;
  rezConsts::hVentanaPrincipal = this;
  if (QCoreApplication* app = QCoreApplication::instance())
    app->installEventFilter(this);
  CargaConfiguracion();
}

TfrmMainForm::~TfrmMainForm()
{
  // FormDestroy: the cash-withdrawal watcher goes with the main window.
  delete RetirosCls::RetiroControl;
  RetirosCls::RetiroControl = nullptr;
  if (QCoreApplication* app = QCoreApplication::instance())
    app->removeEventFilter(this);
  if (rezConsts::hVentanaPrincipal == this)
    rezConsts::hVentanaPrincipal = nullptr;
  if (frmMainForm == this)
    frmMainForm = nullptr;
}

QAction* TfrmMainForm::Comando(QMenu* menu, const char* nombre, const QString& texto,
                               void (TfrmMainForm::*manejador)(), const QKeySequence& atajo)
{
  QAction* a = menu->addAction(texto);
  a->setObjectName(QLatin1String(nombre));
  if (!atajo.isEmpty()) {
    a->setShortcut(atajo);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  connect(a, &QAction::triggered, this, [this, manejador] { (this->*manejador)(); });
  return a;
}

QMenu* TfrmMainForm::Submenu(QMenu* padre, const char* nombre, const QString& texto)
{
  QMenu* m = padre ? padre->addMenu(texto) : MainToolBar->addMenu(texto);
  m->setObjectName(QLatin1String(nombre));
  m->menuAction()->setObjectName(QLatin1String(nombre));
  return m;
}

void TfrmMainForm::CreaMenus()
{
  MainToolBar = new QMenuBar(this);
  MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
  setMenuBar(MainToolBar);

  mnuModulos = Submenu(nullptr, "mnuModulos", QStringLiteral("&Módulos"));
  mnuCompras = Comando(mnuModulos, "mnuCompras", QStringLiteral("C&ompras"), &TfrmMainForm::mnuComprasClick,
                       QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuMermas = Comando(mnuModulos, "mnuMermas", QStringLiteral("Control de mermas"), &TfrmMainForm::mnuMermasClick,
                      QKeySequence(Qt::CTRL | Qt::Key_M));
  mnuCorteCaja = Comando(mnuModulos, "mnuCorteCaja", QStringLiteral("Corte de caja"), &TfrmMainForm::mnuCorteCajaClick);
  mnuDepositoEfectivo = Comando(mnuModulos, "mnuDepositoEfectivo", QStringLiteral("Deposito de efectivo en caja"),
                                &TfrmMainForm::mnuDepositoEfectivoClick);
  mnuInventarios = Comando(mnuModulos, "mnuInventarios", QStringLiteral("&Inventarios físicos"),
                           &TfrmMainForm::mnuInventariosClick, QKeySequence(Qt::CTRL | Qt::Key_I));
  mnuVentas = Comando(mnuModulos, "mnuVentas", QStringLiteral("&Ventas"), &TfrmMainForm::mnuVentasClick,
                      QKeySequence(Qt::CTRL | Qt::Key_T));
  // Commands appended after the existing entries (stored permission masks number a menu's
  // items by position); they run what their subsystem registered under their name.
  auto registrado = [this](QMenu* menu, const char* nombre, const QString& texto) {
    QAction* a = menu->addAction(texto);
    a->setObjectName(QLatin1String(nombre));
    connect(a, &QAction::triggered, this, [this, a] { EjecutaComando(a); });
    return a;
  };
  registrado(mnuModulos, "mnuFaltantes", QStringLiteral("Artículos faltantes"));

  mnuCatalogos = Submenu(nullptr, "mnuCatalogos", QStringLiteral("Ca&tálogos"));
  mnuArticulos = Comando(mnuCatalogos, "mnuArticulos", QStringLiteral("&Artículos"), &TfrmMainForm::mnuArticulosClick,
                         QKeySequence(Qt::CTRL | Qt::Key_A));
  mnuCodigos = Comando(mnuCatalogos, "mnuCodigos", QStringLiteral("Editor de reportes"), &TfrmMainForm::mnuCodigosClick);
  mnuDeptos = Comando(mnuCatalogos, "mnuDeptos", QStringLiteral("&Departamentos"), &TfrmMainForm::mnuDeptosClick);
  mnuEquivalencias = Comando(mnuCatalogos, "mnuEquivalencias", QStringLiteral("Equivalencias"),
                             &TfrmMainForm::mnuEquivalenciasClick);
  mnuGastos = Comando(mnuCatalogos, "mnuGastos", QStringLiteral("&Gastos"), &TfrmMainForm::mnuGastosClick);
  mnuProveedores = Comando(mnuCatalogos, "mnuProveedores", QStringLiteral("&Proveedores"),
                           &TfrmMainForm::mnuProveedoresClick, QKeySequence(Qt::CTRL | Qt::Key_P));
  mnuImpuestos = Comando(mnuCatalogos, "mnuImpuestos", QStringLiteral("Impuestos"), &TfrmMainForm::mnuImpuestosClick);
  mnuListaPrecios = Comando(mnuCatalogos, "mnuListaPrecios", QStringLiteral("Lista de Precios"),
                            &TfrmMainForm::mnuListaPreciosClick);
  registrado(mnuCatalogos, "mnuCuentas", QStringLiteral("Cuentas de servicios"));

  mnuReportes = Submenu(nullptr, "mnuReportes", QStringLiteral("&Reportes"));
  mnuRepCompras = Comando(mnuReportes, "mnuRepCompras", QStringLiteral("C&ompras"), &TfrmMainForm::mnuRepComprasClick);
  mnuRepVentas = Comando(mnuReportes, "mnuRepVentas", QStringLiteral("&Ventas"), &TfrmMainForm::mnuRepVentasClick);
  mnuRepArticulos = Comando(mnuReportes, "mnuRepArticulos", QStringLiteral("Artículos"), &TfrmMainForm::mnuRepArticulosClick);
  mnuRepCatalogos = Comando(mnuReportes, "mnuRepCatalogos", QStringLiteral("Catálogos"), &TfrmMainForm::mnuRepCatalogosClick);
  mnuRepEstadisticas = Comando(mnuReportes, "mnuRepEstadisticas", QStringLiteral("Estadísticas"),
                               &TfrmMainForm::mnuRepEstadisticasClick);
  mnuRepxCobrar = Comando(mnuReportes, "mnuRepxCobrar", QStringLiteral("Cuentas por cobrar"), &TfrmMainForm::mnuRepxCobrarClick);
  mnuRepComprobantes = Comando(mnuReportes, "mnuRepComprobantes", QStringLiteral("Comprobantes"),
                               &TfrmMainForm::mnuRepComprobantesClick);

  mnuConsultas = Submenu(nullptr, "mnuConsultas", QStringLiteral("&Consultas"));
  mnuConsCompras = Comando(mnuConsultas, "mnuConsCompras", QStringLiteral("&Compras"), &TfrmMainForm::mnuConsComprasClick);
  mnuConsVentas = Comando(mnuConsultas, "mnuConsVentas", QStringLiteral("&Ventas"), &TfrmMainForm::mnuConsVentasClick);
  SpTBXItem2 = Comando(mnuConsultas, "SpTBXItem2", QStringLiteral("Cardex"), &TfrmMainForm::SpTBXItem2Click);
  mnuAnalisisInventario = Comando(mnuConsultas, "mnuAnalisisInventario", QStringLiteral("Análisis de Inventario"),
                                  &TfrmMainForm::mnuAnalisisInventarioClick);
  mnuRecargasServicios = Submenu(mnuConsultas, "mnuRecargasServicios", QStringLiteral("Recargas y Servicios"));
  mnuProductosTaecel = Comando(mnuRecargasServicios, "mnuProductosTaecel", QStringLiteral("Productos Taecel"),
                               &TfrmMainForm::mnuProductosTaecelClick);
  mnuReporteOnline = Comando(mnuRecargasServicios, "mnuReporteOnline", QStringLiteral("Recargas y Servicios en Linea"),
                             &TfrmMainForm::mnuReporteOnlineClick);
  mnuTaecelRecargasServicios =
      Comando(mnuRecargasServicios, "mnuTaecelRecargasServicios", QStringLiteral("Recargas y Servicios Local"),
              &TfrmMainForm::mnuTaecelRecargasServiciosClick);
  mnuRptActualizaciones = Comando(mnuConsultas, "mnuRptActualizaciones", QStringLiteral("Consultas de Inventarios"),
                                  &TfrmMainForm::mnuRptActualizacionesClick);

  mnuSeguridad = Submenu(nullptr, "mnuSeguridad", QStringLiteral("S&eguridad"));
  mnuCambiaPassword = Comando(mnuSeguridad, "mnuCambiaPassword", QStringLiteral("&Cambiar contraseña"),
                              &TfrmMainForm::mnuCambiaPasswordClick);

  mnuSistema = Submenu(nullptr, "mnuSistema", QStringLiteral("S&istema"));
  mnuConfig = Comando(mnuSistema, "mnuConfig", QStringLiteral("&Configuración"), &TfrmMainForm::mnuConfigClick);
  mnuEmpresa = Comando(mnuSistema, "mnuEmpresa", QStringLiteral("Datos de la &Empresa"), &TfrmMainForm::mnuEmpresaClick);
  mnuSkins = Submenu(mnuSistema, "mnuSkins", QStringLiteral("Skins"));
  grpSkins = new QActionGroup(this);
  grpSkins->setExclusive(true);
  for (const QString& nombre : Skins::ListaSkins()) {
    QAction* a = mnuSkins->addAction(nombre);
    a->setCheckable(true);
    a->setData(nombre);
    grpSkins->addAction(a);
    connect(a, &QAction::triggered, this, [this, a, nombre] {
      if (VerificaPermiso(a))
        Skins::SetSkin(nombre);
    });
  }
  mnuConfigRecargas = Submenu(mnuSistema, "mnuConfigRecargas", QStringLiteral("Configuración de Recargas y Servicios"));
  mnuRecargasTaecel = Comando(mnuConfigRecargas, "mnuRecargasTaecel", QStringLiteral("Recargas Telefónicas y Servicios"),
                              &TfrmMainForm::mnuRecargasTaecelClick);
  SpTBXItem10 = Comando(mnuConfigRecargas, "SpTBXItem10", QStringLiteral("Reportar compra"),
                        &TfrmMainForm::SpTBXItem10Click);
  mnuHerramientas = Submenu(mnuSistema, "mnuHerramientas", QStringLiteral("Herramientas"));
  Permisos1 = Comando(mnuHerramientas, "Permisos1", MenuPermisos::TextoMenuPermisos(), &TfrmMainForm::Permisos1Click);
  mnuInicializar = Comando(mnuHerramientas, "mnuInicializar", QStringLiteral("Inicializar datos"),
                           &TfrmMainForm::mnuInicializarClick);
  // Appended after the existing entries: the stored permission masks number the items of a
  // menu by position.
  mnuReimprimir = Comando(mnuSistema, "mnuReimprimir", QStringLiteral("Reimprimir comprobante"),
                          &TfrmMainForm::mnuReimprimirClick);
  mnuBaseDatos = Comando(mnuSistema, "mnuBaseDatos", QStringLiteral("&Base de datos"), &TfrmMainForm::mnuBaseDatosClick);

  mnuAyuda = Submenu(nullptr, "mnuAyuda", QStringLiteral("&Ayuda"));
  SpTBXItem8 = Comando(mnuAyuda, "SpTBXItem8", QStringLiteral("Corregir Conexión Local"), &TfrmMainForm::SpTBXItem8Click);
  mnuCheckUpdates = Comando(mnuAyuda, "mnuCheckUpdates", QStringLiteral("Comprobar actualizaciones"),
                            &TfrmMainForm::mnuCheckUpdatesClick);
  mnuServidorRemoto = Comando(mnuAyuda, "mnuServidorRemoto", QStringLiteral("Corregir Conexión Servidor Remoto"),
                              &TfrmMainForm::mnuServidorRemotoClick);
  mnuAyuda->addSeparator();
  mnuAcercade = Comando(mnuAyuda, "mnuAcercade", QStringLiteral("Acerca de ..."), &TfrmMainForm::mnuAcercadeClick);

  // The work windows' commands come from the subsystems' registrations: an item whose
  // window this build lacks stays in the menu, disabled. The main window's own commands
  // are always there.
  const QSet<QAction*> propios = {mnuConfig, SpTBXItem10, SpTBXItem8, mnuServidorRemoto, mnuBaseDatos};
  // A submenu is there when one of its commands is; the skins are the main window's own.
  std::function<bool(QMenu*)> marca = [&](QMenu* menu) {
    bool alguno = false;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator())
        continue;
      bool disponible = true;
      if (a->menu() && a->menu() != mnuSkins)
        disponible = marca(a->menu());
      else if (!a->menu() && !propios.contains(a))
        disponible = FRegistro.Contiene(a->objectName());
      MarcaDisponible(a, disponible);
      alguno = alguno || disponible;
    }
    return alguno;
  };
  for (QMenu* menu : MenusPrincipales())
    marca(menu);

  std::function<void(QMenu*)> atajos = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->menu())
        atajos(a->menu());
      else if (!a->shortcut().isEmpty())
        FAtajosMenu << a;
    }
  };
  for (QMenu* menu : MenusPrincipales())
    atajos(menu);
}

void TfrmMainForm::CreaAreaTrabajo()
{
  TaskBar = new JNKFormTabControl::TJNKFormTabControl(this);
  TaskBar->setObjectName(QStringLiteral("TaskBar"));
  setCentralWidget(TaskBar);

  imgLogo = new QLabel(TaskBar->ClientArea());
  imgLogo->setObjectName(QStringLiteral("imgLogo"));
  imgLogo->setAlignment(Qt::AlignCenter);
  imgLogo->setAttribute(Qt::WA_TranslucentBackground);
  imgLogo->setGeometry(TaskBar->ClientArea()->rect());
  imgLogo->lower();
  TaskBar->ClientArea()->installEventFilter(this);

  pmTabs = new QMenu(this);
  pmTabs->setObjectName(QStringLiteral("pmTabs"));
  mnuCerrarVentana = pmTabs->addAction(QStringLiteral("Cerrar ventana"));
  mnuCerrarVentana->setObjectName(QStringLiteral("mnuCerrarVentana"));
  connect(mnuCerrarVentana, &QAction::triggered, this, [this] { mnuCerrarVentanaClick(); });
  // Also from the keyboard: a key of the window, which a work window binding it keeps for itself
  // (ResuelveAtajo), as it does the menu bar's keys.
  mnuCerrarVentana->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  mnuCerrarVentana->setShortcutContext(Qt::WindowShortcut);
  addAction(mnuCerrarVentana);
  FAtajosMenu << mnuCerrarVentana;
  mnuCerrarVentanas = pmTabs->addAction(QStringLiteral("Cerrar todas las ventanas"));
  mnuCerrarVentanas->setObjectName(QStringLiteral("mnuCerrarVentanas"));
  connect(mnuCerrarVentanas, &QAction::triggered, this, [this] { mnuCerrarVentanasClick(); });
  TaskBar->SetPopupMenu(pmTabs);

  TaskBar->OnChanging = [this](QObject*, QWidget* nueva, bool& cancel) { TaskBarChanging(nueva, cancel); };
  TaskBar->OnChange = [this](QObject*) { TaskBarChange(); };
  TaskBar->OnMouseDown = [this](QObject*, Qt::MouseButton boton, Qt::KeyboardModifiers, bool doble, const QPoint&) {
    TaskBarMouseDown(boton, doble);
  };
}

void TfrmMainForm::CreaBarraEstado()
{
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(StatusBar);

  sbUserName = new QLabel(QStringLiteral("Usuario:"), StatusBar);
  sbUserName->setObjectName(QStringLiteral("sbUserName"));
  lblUpdateMessages = new QLabel(QStringLiteral("Buscando actualizaciones"), StatusBar);
  lblUpdateMessages->setObjectName(QStringLiteral("lblUpdateMessages"));
  lblUpdateMessages->setVisible(false);
  PB = new QProgressBar(StatusBar);
  PB->setObjectName(QStringLiteral("PB"));
  PB->setRange(0, 100);
  PB->setMaximumWidth(160);
  PB->setVisible(false);
  lblBascula = new QLabel(QStringLiteral("Bascula:"), StatusBar);
  lblBascula->setObjectName(QStringLiteral("lblBascula"));
  QFont negrita = lblBascula->font();
  negrita.setBold(true);
  lblBascula->setFont(negrita);

  StatusBar->addWidget(sbUserName, 1);
  StatusBar->addWidget(lblUpdateMessages);
  StatusBar->addWidget(PB);
  if (dmWebUpdate::dmUpdate) {
    // The update module outlives this window: its calls find the window gone and do nothing.
    QPointer<TfrmMainForm> yo(this);
    dmWebUpdate::dmUpdate->BarraEstado = {[yo](int p) { if (yo) yo->UpdateProgress(p); },
                                          [yo](const QString& m) { if (yo) yo->OnChangeMessageStatusLabel(m); },
                                          [yo](bool v) { if (yo) yo->OnChangeVisibilityStatusLabel(v); },
                                          [yo](bool v) { if (yo) yo->OnChangeVisibilityProgressBar(v); },
                                          [yo](bool activo) { if (yo) yo->PB->setRange(0, activo ? 0 : 100); }};
  }
  StatusBar->addPermanentWidget(lblBascula);
}

// --- Start-up -----------------------------------------------------------------------------------

bool TfrmMainForm::AfterFormCreate()
{
  dmLogUnit::ActivaLogBaseDatos();
  LeeAjustesBase();

  {
    frmSplashLite::TFormSplashLite aviso(nullptr);
    // The article picker's description index loads while the start-up notice and the login
    // are on screen, so the cashier's first description search finds it ready; it starts once
    // the notice is up, so that its reading does not hold the notice back.
    QTimer::singleShot(0, this, [] {
      if (dm::dmDatos) IndiceDescripciones::PreparaEnSegundoPlano(dm::dmDatos->sqlBase);
    });
    ui::ExecModal(aviso);
  }
  if (Programa::TerminacionSolicitada())
    return false;

  return IniciaSesion();
}

bool TfrmMainForm::IniciaSesion()
{
  Acceso::TfrmAcceso acceso(this);
  ui::ExecModal(acceso);
  if (!acceso.AccesoConcedido())
    return false;
  rezConsts::sNombreUsuarioActual = acceso.GetUserName();
  rezConsts::sLoginUsuarioActual = acceso.GetUserLogin();
  rezConsts::iUsuarioActual = acceso.GetUserCve();
  rezConsts::TipoUsuarioActual = acceso.GetUserType();
  return true;
}

void TfrmMainForm::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  if (FPrimeraVez) {
    FPrimeraVez = false;
    FormShow();
  }
}

void TfrmMainForm::FormShow()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.FormShow"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmMainForm.FormShow(Sender: TObject);"));

  AplicaSesion();

  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  if (ini.ReadBool(QStringLiteral("Touch"), QStringLiteral("SystemTouch"), false))
    Mensajes::PostMessageVentana(this, Mensajes::WM_ABREMENUTOUCH);

  // The one cash-withdrawal watcher of the run.
  if (!RetirosCls::RetiroControl)
    RetirosCls::RetiroControl = new RetirosCls::TRetiro();

  AbreImagenesProductos();

  // Top-ups an earlier run left pending are asked about again, in the background: a paid one
  // the service refused is told to the cashier now, not only once a top-up window opens.
  if (rezConsts::bIsRecargasEnabled)
    TaecelApi::Request::ConciliaPendientes();

  Mensajes::PostMessageAplicacion(Mensajes::WM_VERIFICAACTUALIZACION);
}

void TfrmMainForm::AplicaSesion()
{
  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;
  EntradaEfectivo::VerificaEfectivoInicial(iCaja, iUsuario, TipoImpresora, EnableCajon, this);
  sbUserName->setText(QStringLiteral("Usuario: ") + rezConsts::sNombreUsuarioActual);

  FSinConfiguracion = false;
  AplicaPermisosMenu();
  CargaLogo();
  CargaFuentes();
  ActualizaTitulo();

  if (!ConfiguracionInicialCompleta()) {
    ui::MessageBox(QStringLiteral("Esta es la primera vez que se entra al sistema, ") + QLatin1Char('\n') +
                       QStringLiteral("establezca los parámetros iniciales en Sistema->Configuración"),
                   QStringLiteral("Configuración"), ui::MB_OK | ui::MB_ICONINFORMATION);
    HabilitaMenus(false);
    AsignaEstado(mnuConfig, true);
    AsignaEstado(mnuBaseDatos, true);
  }
}

void TfrmMainForm::LeeAjustesBase()
{
  bool logging = false;
  if (ExisteColumnaConfig(QStringLiteral("LOGGING"))) {
    db::TSql config(dm::dmDatos->sqlBase, QStringLiteral("SELECT Logging FROM config"));
    db::TZQuery& q = config.Abre();
    logging = !q.Eof() && q.FieldByName(QStringLiteral("Logging")).AsString() == QLatin1String("S");
  }
  rezConsts::bLoggingActivo = logging;
}

void TfrmMainForm::AbreImagenesProductos()
{
  rezConsts::bImagenesProductos = LeeImagenesProductos();
  if (rezConsts::bImagenesProductos) {
    if (!dmImagesPromo::dmImages)
      dmImagesPromo::dmImages = new dmImagesPromo::TdmImages(QCoreApplication::instance());
    if (!dmImagesPromo::dmImages->ActivaConex()) {
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE CONFIG SET EnableProductImages = '0'")).Ejecuta();
      // Without its database there are no pictures to show in this run either.
      rezConsts::bImagenesProductos = false;
    }
  }
}

bool TfrmMainForm::LeeImagenesProductos()
{
  if (!ExisteColumnaConfig(QStringLiteral("ENABLEPRODUCTIMAGES")))
    return false;
  db::TSql config(dm::dmDatos->sqlBase, QStringLiteral("SELECT * FROM config"));
  db::TZQuery& q = config.Abre();
  return !q.Eof() && q.FieldByName(QStringLiteral("EnableProductImages")).AsString() == QLatin1String("1");
}

bool TfrmMainForm::ConfiguracionInicialCompleta()
{
  return !db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT monedamenor FROM config")).Abre().Eof();
}

void TfrmMainForm::CargaConfiguracion()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  CloseTabs = ini.ReadBool(QStringLiteral("Ventas"), QStringLiteral("CloseTabs"), false);
  QString caja = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
  if (caja.isEmpty())
    caja = QStringLiteral("1");
  iCaja = caja.toInt();

  Skins::SetSkin(ini.ReadString(QStringLiteral("Config"), QStringLiteral("SkinName"), Skins::SkinPorOmision()));
  for (QAction* a : grpSkins->actions())
    a->setChecked(a->data().toString() == Skins::SkinActual());

  const QString tipoPrinter = ini.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString());
  if (!tipoPrinter.isEmpty())
    TipoImpresora = rezFunc::StrToTypPrinter(tipoPrinter);
  EnableCajon = ini.ReadString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("N")) ==
                QLatin1String("S");

  EnableBascula = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("Bascula"), false);
  if (EnableBascula)
    AbreBascula();
  AbreLectorSerial();

  if (ini.ReadBool(QStringLiteral("Config"), QStringLiteral("CaducidadMonederoElectronico"), false)) {
    const QDateTime ultima = ini.ReadDateTime(QStringLiteral("Config"), QStringLiteral("FechaResetMonedero"),
                                              QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    const QDateTime ahora = QDateTime::currentDateTime();
    if (ultima < ahora && ultima.date().year() < ahora.date().year())
      ReiniciaMonederoAnual(ini, ahora);
  }

  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;
}

void TfrmMainForm::AbreBascula()
{
  bool activa = false;
  if (rezConsts::oBascula) {
    activa = BasculaUnit::AbreBascula(*rezConsts::oBascula);
    // A scale unplugged while the program runs is no longer active: the status bar says so.
    rezConsts::oBascula->RS232()->OnPortLost = [etiqueta = QPointer<QLabel>(lblBascula)] {
      if (etiqueta)
        etiqueta->setText(BasculaUnit::TextoEstadoBascula(false));
    };
  }
  lblBascula->setText(BasculaUnit::TextoEstadoBascula(activa));
}

void TfrmMainForm::AbreLectorSerial()
{
  if (FLectorSerial)
    FLectorSerial->Close();
  if (!LectorSerial::LectorSerialActivo())
    return;
  if (!FLectorSerial)
    FLectorSerial = std::make_unique<LectorSerial::TLectorSerial>();
  LectorSerial::AbreLectorSerial(*FLectorSerial);
}

void TfrmMainForm::CargaLogo()
{
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QString ruta = ini.ReadString(QStringLiteral("Empresa"), QStringLiteral("RutaLogo"), QString());
  if (ruta.isEmpty())
    return;
  if (QFileInfo(ruta).isRelative())
    ruta = os::programPath(ruta);
  QPixmap logo;
  if (QFileInfo(ruta).isFile() && logo.load(ruta))
    imgLogo->setPixmap(logo);
}

void TfrmMainForm::CargaFuentes()
{
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString seccion = QStringLiteral("Personalizar");
  QFont fuente(ini.ReadString(seccion, QStringLiteral("NombreFuente"), QStringLiteral("MS Sans Serif")));
  bool ok = false;
  const int tamano = ini.ReadString(seccion, QStringLiteral("TamanoFuente"), QStringLiteral("10")).toInt(&ok);
  fuente.setPointSize(ok && tamano > 0 ? tamano : 10);
  fuente.setBold(ini.ReadBool(seccion, QStringLiteral("Bold"), false));
  fuente.setItalic(ini.ReadBool(seccion, QStringLiteral("Italic"), false));
  fuente.setUnderline(ini.ReadBool(seccion, QStringLiteral("Underline"), false));
  fuente.setStrikeOut(ini.ReadBool(seccion, QStringLiteral("StrikeOut"), false));

  QColor color = report::ColorFromTemplate(ini.ReadString(seccion, QStringLiteral("ColorFuente"), QStringLiteral("10")));
  if (!color.isValid())
    color = Qt::black;
  MainToolBar->setStyleSheet(QStringLiteral("QMenuBar::item { color: %1; } QMenuBar::item:disabled { color: #9a9a9a; }")
                                 .arg(color.name()));
  // After the style sheet: setting a sheet re-polishes the bar and would drop the font.
  MainToolBar->setFont(fuente);
}

void TfrmMainForm::ActualizaTitulo()
{
  sEmpresa = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT nombre FROM empresa")).Escalar().toString();
  QString titulo = QStringLiteral("Tolvar Punto de Ventas");
  if (!sEmpresa.isEmpty())
    titulo += QStringLiteral(" - ") + sEmpresa;
  setWindowTitle(titulo);
}

// --- Menus under permissions ------------------------------------------------------------------

QList<QMenu*> TfrmMainForm::MenusPrincipales() const
{
  return {mnuModulos, mnuCatalogos, mnuReportes, mnuConsultas, mnuSeguridad, mnuSistema, mnuAyuda};
}

void TfrmMainForm::MarcaDisponible(QAction* accion, bool disponible)
{
  if (disponible)
    FNoDisponibles.remove(accion);
  else
    FNoDisponibles.insert(accion);
  accion->setEnabled(disponible && accion->isVisible());
}

bool TfrmMainForm::Disponible(QAction* accion) const { return !FNoDisponibles.contains(accion); }

void TfrmMainForm::AsignaEstado(QAction* accion, bool valor)
{
  accion->setVisible(valor);
  accion->setEnabled(valor && Disponible(accion));
}

void TfrmMainForm::AplicaPermisosMenu()
{
  // Every restricted menu takes a mask, also those without a row (0: hidden).
  const auto permisos = MenuPermisos::LeePermisos(dm::dmDatos->sqlBase, iUsuario);
  const QList<QMenu*> menus = MenusPrincipales();
  for (int n = 0; n < MenuPermisos::kMenusConPermiso && n < menus.size(); ++n) {
    const int64_t permiso = permisos[size_t(n)];
    QMenu* menu = menus.at(n);
    AsignaEstado(menu->menuAction(), MenuPermisos::MenuPermitido(permiso));
    int indice = 0;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || item->text() == QLatin1String("-"))
        continue;
      AsignaEstado(item, MenuPermisos::OpcionPermitida(permiso, indice++));
    }
  }
}

void TfrmMainForm::HabilitaMenus(bool valor)
{
  FSinConfiguracion = !valor;
  const QList<QMenu*> menus = MenusPrincipales();
  for (int i = 0; i < menus.size() - 2; ++i) {
    AsignaEstado(menus.at(i)->menuAction(), valor);
    for (QAction* item : menus.at(i)->actions())
      if (!item->isSeparator())
        AsignaEstado(item, valor);
  }
  if (!valor)
    AsignaEstado(mnuSistema->menuAction(), true);
}

namespace {

// Whether accion is menu's own item or lies in one of its submenus.
bool Contiene(const QMenu* menu, const QAction* accion)
{
  for (QAction* a : menu->actions())
    if (a == accion || (a->menu() && Contiene(a->menu(), accion)))
      return true;
  return false;
}

} // namespace

bool TfrmMainForm::PermiteComando(QAction* accion) const
{
  if (!accion)
    return false;
  const QList<QMenu*> menus = MenusPrincipales();
  for (int n = 0; n < menus.size(); ++n) {
    QMenu* menu = menus.at(n);
    if (accion == menu->menuAction() || !Contiene(menu, accion))
      continue;
    if (n >= MenuPermisos::kMenusConPermiso)
      return true;  // "&Ayuda" is never restricted
    if (FSinConfiguracion) {
      if (menu != mnuSistema)
        return false;
      if (accion == mnuConfig || accion == mnuBaseDatos)
        return true;  // what there is to do before the shop is set up (the menu shows both)
    }
    // The position of the item, or of the submenu holding it, among the menu's items.
    int indice = 0;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || item->text() == QLatin1String("-"))
        continue;
      if (item == accion || (item->menu() && Contiene(item->menu(), accion)))
        break;
      ++indice;
    }
    const int64_t permiso =
        MenuPermisos::LeePermisos(dm::dmDatos->sqlBase, rezConsts::iUsuarioActual)[size_t(n)];
    return MenuPermisos::MenuPermitido(permiso) && MenuPermisos::OpcionPermitida(permiso, indice);
  }
  // The tab host's pop-up and the other commands outside the menu bar.
  return true;
}

bool TfrmMainForm::VerificaPermiso(QAction* accion)
{
  bool permitido = false;
  // A database failure while reading the permissions refuses the command, after the
  // application's error box.
  rezFunc::ProtegeAccion([&] { permitido = PermiteComando(accion); });
  if (!permitido) {
    QString opcion = accion ? accion->text() : QString();
    opcion.remove(QLatin1Char('&'));
    ui::MessageBox(QStringLiteral("No tiene permiso para usar la opción \"") + opcion +
                       QStringLiteral("\". Pida al administrador que se la asigne en Usuarios y permisos."),
                   QStringLiteral("Permisos"), ui::MB_OK | ui::MB_ICONWARNING);
  }
  return permitido;
}

bool TfrmMainForm::VerificaRequisitosVenta()
{
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QString caja = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
  if (caja.isEmpty())
    caja = QStringLiteral("1");
  const QString almacen = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QString());
  const bool recargas = ini.ReadBool(QStringLiteral("TaecelConfig"), QStringLiteral("IsRecargasEnabled"), false);

  db::TZQuery q(&dm::dmDatos->sqlBase);
  auto abre = [&q](const QString& sql) {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
  };
  bool correcto = false;
  abre(QStringLiteral("SELECT * FROM config"));
  q.Open();
  if (q.Eof()) {
    MensajeError(QStringLiteral("No se ha configurado el sistema, hágalo en Sistema->Configuración"));
  } else {
    bool esNumero = false;
    const int numero = caja.trimmed().toInt(&esNumero);
    abre(QStringLiteral("SELECT * FROM cajas WHERE numero = :numero"));
    q.ParamByName(QStringLiteral("numero")).setAsInteger(numero);
    q.Open();
    if (!esNumero || q.Eof()) {
      MensajeError(QStringLiteral("Número de caja incorrecto, corríjalo en Sistema->Configuración->General"));
    } else {
      abre(QStringLiteral("SELECT * FROM tipopago"));
      q.Open();
      if (q.Eof()) {
        MensajeError(QStringLiteral("Se requiere al menos un tipo de pago, corríjalo en Catálogos->Tipos de Pago"));
      } else {
        abre(QStringLiteral("SELECT * FROM Almacenes WHERE Nombre = :nombre"));
        q.ParamByName(QStringLiteral("nombre")).setAsString(almacen);
        q.Open();
        if (q.Eof())
          MensajeError(
              QStringLiteral("El Almacén seleccionado es incorrecto, corríjalo en Sistema->Configuración->General"));
        else
          correcto = true;
      }
    }
  }

  if (recargas) {
    abre(QStringLiteral("SELECT Aplica FROM tipopago"));
    q.Open();
    bool hayPagoRecargas = false;
    for (; !q.Eof() && !hayPagoRecargas; q.Next())
      hayPagoRecargas = q.FieldByName(QStringLiteral("Aplica")).AsString().contains(QLatin1Char('R'));
    if (!hayPagoRecargas) {
      MensajeError(QStringLiteral(
          "No existen tipos de pagos asignados a las recargas, corríjalo en Catálogos->Tipos de Pago"));
      correcto = false;
    }
  }
  q.Close();
  return correcto;
}

// --- Operations of the update module ------------------------------------------------------------

void TfrmMainForm::UpdateProgress(int Percent) { PB->setValue(Percent); }

void TfrmMainForm::OnChangeMessageStatusLabel(const QString& Message) { lblUpdateMessages->setText(Message); }

void TfrmMainForm::OnChangeVisibilityProgressBar(bool Visible) { PB->setVisible(Visible); }

void TfrmMainForm::OnChangeVisibilityStatusLabel(bool Visible) { lblUpdateMessages->setVisible(Visible); }

// --- Menu commands --------------------------------------------------------------------------------
// The work windows' commands run what their subsystem registered under the item's name.

void TfrmMainForm::EjecutaComando(QAction* accion, bool bVerificaPermiso)
{
  const Modulos::TComando* comando = accion ? FRegistro.Busca(accion->objectName()) : nullptr;
  if (!comando)
    return;
  if (bVerificaPermiso && !VerificaPermiso(accion))
    return;
  // A command that fails (a database error while a window loads) shows the application's
  // error box and leaves the program running.
  rezFunc::ProtegeAccion([this, comando] { (*comando)(*this); });
}

void TfrmMainForm::mnuComprasClick() { EjecutaComando(mnuCompras); }
void TfrmMainForm::mnuMermasClick() { EjecutaComando(mnuMermas); }
void TfrmMainForm::mnuCorteCajaClick() { EjecutaComando(mnuCorteCaja); }
void TfrmMainForm::mnuInventariosClick() { EjecutaComando(mnuInventarios); }
void TfrmMainForm::mnuVentasClick() { EjecutaComando(mnuVentas); }
void TfrmMainForm::mnuCodigosClick() { EjecutaComando(mnuCodigos); }
void TfrmMainForm::mnuGastosClick() { EjecutaComando(mnuGastos); }
void TfrmMainForm::mnuProveedoresClick() { EjecutaComando(mnuProveedores); }
void TfrmMainForm::mnuRepComprasClick() { EjecutaComando(mnuRepCompras); }
void TfrmMainForm::mnuRepVentasClick() { EjecutaComando(mnuRepVentas); }
void TfrmMainForm::mnuRepArticulosClick() { EjecutaComando(mnuRepArticulos); }
void TfrmMainForm::mnuRepCatalogosClick() { EjecutaComando(mnuRepCatalogos); }
void TfrmMainForm::mnuRepEstadisticasClick() { EjecutaComando(mnuRepEstadisticas); }
void TfrmMainForm::mnuRepxCobrarClick() { EjecutaComando(mnuRepxCobrar); }
void TfrmMainForm::mnuRepComprobantesClick() { EjecutaComando(mnuRepComprobantes); }
void TfrmMainForm::mnuConsComprasClick() { EjecutaComando(mnuConsCompras); }
void TfrmMainForm::mnuConsVentasClick() { EjecutaComando(mnuConsVentas); }
void TfrmMainForm::SpTBXItem2Click() { EjecutaComando(SpTBXItem2); }
void TfrmMainForm::mnuAnalisisInventarioClick() { EjecutaComando(mnuAnalisisInventario); }
void TfrmMainForm::mnuRptActualizacionesClick() { EjecutaComando(mnuRptActualizaciones); }
void TfrmMainForm::mnuProductosTaecelClick() { EjecutaComando(mnuProductosTaecel); }
void TfrmMainForm::mnuReporteOnlineClick() { EjecutaComando(mnuReporteOnline); }
void TfrmMainForm::mnuTaecelRecargasServiciosClick() { EjecutaComando(mnuTaecelRecargasServicios); }
void TfrmMainForm::mnuEmpresaClick()
{
  EjecutaComando(mnuEmpresa);
  CargaLogo();   // the company window may have changed it
}
void TfrmMainForm::mnuRecargasTaecelClick() { EjecutaComando(mnuRecargasTaecel); }
void TfrmMainForm::mnuCheckUpdatesClick() { EjecutaComando(mnuCheckUpdates); }
void TfrmMainForm::mnuArticulosClick() { EjecutaComando(mnuArticulos); }
void TfrmMainForm::mnuDeptosClick() { EjecutaComando(mnuDeptos); }
void TfrmMainForm::mnuEquivalenciasClick() { EjecutaComando(mnuEquivalencias); }
void TfrmMainForm::mnuImpuestosClick() { EjecutaComando(mnuImpuestos); }
void TfrmMainForm::mnuListaPreciosClick() { EjecutaComando(mnuListaPrecios); }
void TfrmMainForm::mnuCambiaPasswordClick() { EjecutaComando(mnuCambiaPassword); }
void TfrmMainForm::Permisos1Click() { EjecutaComando(Permisos1); }
void TfrmMainForm::mnuInicializarClick() { EjecutaComando(mnuInicializar); }
void TfrmMainForm::mnuReimprimirClick() { EjecutaComando(mnuReimprimir); }

void TfrmMainForm::mnuBaseDatosClick()
{
  if (!VerificaPermiso(mnuBaseDatos))
    return;
  // The connection as config.ini holds it now: it is put back whenever the program does not
  // move to the new one, so that config.ini always names the database the user works on.
  const BaseDato::TConexionGuardada anterior(QStringLiteral("BaseDato"));
  BaseDato::TfrmBaseDatos dlg(this);
  dlg.SetTipoBase(QStringLiteral("BaseDato"));
  ui::ExecModal(dlg);
  if (!dlg.bAceptar)
    return;
  const QString caption = QStringLiteral("Base de datos");
  // The work windows hold documents of the database they were opened on: they close (each by
  // its closing rules, the touch menu too) before the program opens another one.
  for (int i = TaskBar->GetFormCount() - 1; i >= 0; --i)
    CierraVentana(TaskBar->GetForms(i), true);
  // The touch menu went with them: a touch-screen till gets it back, made for the user logged
  // in once the switch is over, whether it was made or not.
  const auto menuTouch = qScopeGuard([this] {
    try {
      if (ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadBool(QStringLiteral("Touch"), QStringLiteral("SystemTouch"), false))
        AbreMenuTouch();
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, QStringLiteral("No se abrió el menú táctil: ") + QString::fromUtf8(e.what()));
    }
  });
  if (TaskBar->GetFormCount() > 0) {
    anterior.Restaura();
    ui::MessageBox(QStringLiteral("Cierre las ventanas abiertas para cambiar de base de datos; la conexión no se cambió."),
                   caption, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  const auto abre = [] {
    dm::dmDatos->DesconectaInter();
    if (rezConsts::PoolConexiones)
      rezConsts::PoolConexiones->LimpiaInactivas(QDateTime::currentDateTime().addYears(100));
    return dm::ConectaBaseDatos();
  };
  // The new database is made ready as at start-up before anyone logs in there: a damaged
  // file, a newer schema or a failed upgrade is refused with start-up's message. The
  // logged-in user is a user of the former database: the new one takes its own login.
  if (!Programa::ArchivoPrincipalDanado() && abre() && Programa::PreparaBaseAbierta() && IniciaSesion()) {
    AplicaSesion();
    LeeAjustesBase();
    // The cash-withdrawal watcher starts over on the new database's cash, as at start-up
    // (after the opening cash AplicaSesion may have recorded).
    delete RetirosCls::RetiroControl;
    RetirosCls::RetiroControl = new RetirosCls::TRetiro();
    // The pictures as the new database has them, their database opened (on its server) as at
    // start-up.
    AbreImagenesProductos();
    return;
  }
  // Not reached, refused, or nobody logged in there: back to the database and user the program had
  // (config.ini that cannot be put back would open the new one: then no database at all).
  if (anterior.Restaura())
    abre();
  else
    dm::dmDatos->DesconectaInter();
  ui::MessageBox(QStringLiteral("No se cambió la base de datos: el programa sigue con la anterior y su conexión en "
                                "config.ini quedó como estaba."),
                 caption, ui::MB_OK | ui::MB_ICONWARNING);
}
void TfrmMainForm::mnuAcercadeClick() { EjecutaComando(mnuAcercade); }

void TfrmMainForm::mnuDepositoEfectivoClick()
{
  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;
  EjecutaComando(mnuDepositoEfectivo);
}

void TfrmMainForm::mnuConfigClick()
{
  if (!VerificaPermiso(mnuConfig))
    return;
  if (rezConsts::oBascula)
    BasculaUnit::SuspendeBascula(*rezConsts::oBascula);
  if (FLectorSerial)
    FLectorSerial->Close();

  {
    Config::TfrmConfig dlg(this);
    ui::ExecModal(dlg);
  }

  rezConsts::CargaConfiguracionGlobal();
  if (RetirosCls::RetiroControl)
    RetirosCls::RetiroControl->ReloadConfig();

  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  EnableBascula = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("Bascula"), false);
  if (EnableBascula)
    AbreBascula();
  else
    lblBascula->setText(BasculaUnit::TextoEstadoBascula(false));
  AbreLectorSerial();

  rezConsts::bImagenesProductos = LeeImagenesProductos();
}

void TfrmMainForm::SpTBXItem10Click()
{
  if (!VerificaPermiso(SpTBXItem10))
    return;
  db::TSql registro(dm::dmDatos->sqlBase, QStringLiteral("SELECT ReportarCompraUrl FROM TAECELDATOSREGISTRO"));
  db::TZQuery& q = registro.Abre();
  if (q.Eof()) {
    MensajeError(QStringLiteral("El servicio no se encuentra configurado."));
    return;
  }
  const QString direccion = q.FieldByName(QStringLiteral("ReportarCompraUrl")).AsString().trimmed();
  if (direccion.isEmpty())
    return;
  // Only a web page: the stored text must never start a local program.
  const QUrl url = QUrl::fromUserInput(direccion);
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
    QDesktopServices::openUrl(url);
}

void TfrmMainForm::SpTBXItem8Click()
{
  dm::dmDatos->DesconectaInter();
  dm::ConectaBaseDatos();
}

void TfrmMainForm::mnuServidorRemotoClick()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.mnuServidorRemotoClick"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmMainForm.mnuServidorRemotoClick(Sender: TObject);"));
  log.Log(synlog::sllInfo, QStringLiteral("llamamos a la funcion ConnectWebSocket"));
}

// --- Tabs ---------------------------------------------------------------------------------------

QWidget* TfrmMainForm::BuscaAlojada(const std::function<bool(QWidget*)>& es) const
{
  for (int i = 0; i < TaskBar->GetFormCount(); ++i)
    if (es(TaskBar->GetForms(i)))
      return TaskBar->GetForms(i);
  return nullptr;
}

void TfrmMainForm::ActivaAlojada(QWidget* ventana) { TaskBar->SetActiveForm(ventana); }

QWidget* TfrmMainForm::Aloja(const std::function<QWidget*(QWidget* area)>& crea,
                             const std::function<void(QWidget*)>& inicia, bool bloqueado)
{
  TCongelaPintado congela(this, bloqueado);
  QWidget* ventana = crea(TaskBar->ClientArea());
  TaskBar->AddForm(ventana, true);
  ActualizaLogo();
  if (inicia)
    inicia(ventana);
  return ventana;
}

void TfrmMainForm::ActualizaLogo() { imgLogo->setVisible(TaskBar->GetFormCount() == 0); }

bool TfrmMainForm::CierraVentana(QWidget* ventana, bool cerrarTouch)
{
  if (!ventana)
    return false;
  if (qobject_cast<MainTouch::TfrmMainTouch*>(ventana) && !cerrarTouch)
    return false;
  auto* alojada = Alojada(ventana);
  const bool sinPreguntar = alojada && alojada->CierraSinPreguntar();
  if (!sinPreguntar && !PreguntaCloseQuery(ventana))
    return false;
  TaskBar->RemoveForm(ventana, true);
  ActualizaLogo();
  return true;
}

void TfrmMainForm::mnuCerrarVentanaClick() { CierraVentana(TaskBar->GetActiveForm(), false); }

void TfrmMainForm::mnuCerrarVentanasClick()
{
  for (int i = TaskBar->GetFormCount() - 1; i >= 0; --i)
    CierraVentana(TaskBar->GetForms(i), false);
}

void TfrmMainForm::mnuCloseTabClick() { CierraVentana(TaskBar->GetActiveForm(), true); }

void TfrmMainForm::TaskBarChanging(QWidget* /*NewForm*/, bool& /*Cancel*/)
{
  if (auto* saliente = Alojada(TaskBar->GetActiveForm()))
    saliente->AlSalir();
}

void TfrmMainForm::TaskBarChange()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.TaskBarChange"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmMainForm.TaskBarChange(Sender: TObject);"));
  ActualizaLogo();
  QWidget* activa = TaskBar->GetActiveForm();
  if (!activa)
    return;
  auto* alojada = Alojada(activa);
  if (!alojada)
    return;
  const QString pantalla = alojada->NombrePantalla();
  if (!pantalla.isEmpty())
    log.Log(synlog::sllInfo, QStringLiteral("Cambiamos la pantalla de ") + pantalla);
  alojada->AlActivar();
}

void TfrmMainForm::TaskBarMouseDown(Qt::MouseButton Button, bool DoubleClick)
{
  if (Button == Qt::LeftButton && DoubleClick && CloseTabs)
    mnuCloseTabClick();
}

void TfrmMainForm::AbreMenuTouch()
{
  if (auto* touch = BuscaModulo<MainTouch::TfrmMainTouch>()) {
    TaskBar->SetActiveForm(touch);
    return;
  }
  auto* touch = new MainTouch::TfrmMainTouch(this, TaskBar->ClientArea());
  TaskBar->AddForm(touch, true);
  ActualizaLogo();
}

// --- Messages -------------------------------------------------------------------------------------

void TfrmMainForm::AppMessage(Mensajes::TMensaje& Msg, bool& Handled)
{
  using namespace Mensajes;
  switch (Msg.Msg) {
  case WM_INSERTAARTICULO:
    // The first tab that takes it (the articles tab).
    BuscaAlojada([&Msg](QWidget* ventana) {
      auto* alojada = Alojada(ventana);
      return alojada && alojada->MensajeAplicacion(Msg);
    });
    break;
  case WM_MESSAGESVENTAS:
    if (QWidget* ventas = BuscaAlojada([](QWidget* ventana) {
          return dynamic_cast<VentanaAlojada::IVentanaVentas*>(ventana) != nullptr;
        })) {
      auto* receptor = dynamic_cast<VentanaAlojada::IVentanaVentas*>(ventas);
      switch (Msg.WParam) {
      case WM_LOCKWINDOW:
      case WM_UNLOCKWINDOW:
      case WM_CANCELTIMERMESSAGE:
      case WM_EVENTRETIRO:
        PostMessageVentana(ventas, int(Msg.WParam));
        break;
      case WM_ACTIVACOMISIONTARJETA:
        receptor->ActivaControlesComisionTarjeta();
        break;
      case WM_ACTIVAIVA:
        receptor->ActivaControlesIva();
        break;
      case WM_PINTALOGO:
        PostMessageVentana(ventas, WM_PINTALOGO, 0, Msg.LParam);
        break;
      default:
        break;
      }
    }
    Handled = true;
    break;
  case WM_ACTUALIZATITULO:
    ActualizaTitulo();
    break;
  case WM_VERIFICAACTUALIZACION:
    VerificaActualizacionInicial();
    break;
  default:
    break;
  }
}

void TfrmMainForm::VerificaActualizacionInicial()
{
  // Online: the update module takes the service's address over HTTPS and, with updates
  // enabled and an update address set, runs the silent check.
  dmWebUpdate::VerificaActualizacionInicial();
}

bool TfrmMainForm::event(QEvent* event)
{
  if (event->type() == Mensajes::TMensaje::Tipo()) {
    switch (static_cast<Mensajes::TMensaje*>(event)->Msg) {
    case Mensajes::WM_ABREMENUTOUCH:
    case Mensajes::WM_ABREMENUTOUCH2:
      AbreMenuTouch();
      break;
    case Mensajes::WM_CIERRAPESTANA:
      mnuCloseTabClick();
      break;
    default:
      break;
    }
    return true;
  }
  return QMainWindow::event(event);
}

QWidget* TfrmMainForm::VentanaDelFoco(QWidget* foco) const
{
  for (int i = 0; foco && i < TaskBar->GetFormCount(); ++i)
    if (QWidget* f = TaskBar->GetForms(i); f && (f == foco || f->isAncestorOf(foco)))
      return f;
  return nullptr;
}

void TfrmMainForm::CedeLetraMenu(QKeyEvent* tecla)
{
  bool cede = false;
  QWidget* foco = QApplication::focusWidget();
  if (tecla->modifiers() == Qt::AltModifier && foco && foco->window() == this) {
    const QKeySequence secuencia(tecla->keyCombination());
    bool delMenu = false;
    for (QAction* a : MainToolBar->actions())
      delMenu = delMenu || (a->isVisible() && QKeySequence::mnemonic(a->text()) == secuencia);
    QWidget* raiz = delMenu ? VentanaDelFoco(foco) : nullptr;
    cede = raiz && VentanaTieneLetra(raiz, secuencia);
  }
  if (!cede) {
    RecuperaLetrasMenu();
    return;
  }
  if (FLetrasCedidas)
    return;
  // A disabled menu bar answers no letter; it is enabled again as soon as the key has found
  // its control, before anything is painted.
  FLetrasCedidas = true;
  MainToolBar->setEnabled(false);
  QTimer::singleShot(0, this, [this] { RecuperaLetrasMenu(); });
}

void TfrmMainForm::RecuperaLetrasMenu()
{
  if (!FLetrasCedidas)
    return;
  FLetrasCedidas = false;
  MainToolBar->setEnabled(true);
}

bool TfrmMainForm::ResuelveAtajo(QKeyEvent* tecla)
{
  const QKeySequence secuencia(tecla->keyCombination());
  QList<QAction*> delMenu;
  for (QAction* a : std::as_const(FAtajosMenu))
    if (a->shortcuts().contains(secuencia))
      delMenu << a;
  if (delMenu.isEmpty())
    return false;
  QWidget* foco = QApplication::focusWidget();
  if (foco ? foco->window() != this : QApplication::activeWindow() != this)
    return false;   // a dialog or another window: its own keys
  // Nothing focused (the last tab has just closed): no work window binds the key, and a
  // menu key a closed window took for itself is the menu's again.
  QWidget* raiz = foco ? VentanaDelFoco(foco) : nullptr;
  const bool deLaVentana = raiz && VentanaTieneAtajo(raiz, foco, secuencia);
  // The menu's shortcut steps aside (only the open menu itself would take it) while the
  // focused window binds the key; Qt would otherwise see two commands and run neither.
  for (QAction* a : delMenu) {
    const Qt::ShortcutContext contexto = deLaVentana ? Qt::WidgetShortcut : Qt::WindowShortcut;
    if (a->shortcutContext() != contexto)
      a->setShortcutContext(contexto);
  }
  if (deLaVentana)
    return false;
  // The menu's command: an entry box keeps no menu key for its own editing (Ctrl+A).
  for (QAction* a : delMenu)
    if (a->isEnabled() && a->isVisible()) {
      tecla->ignore();
      return true;
    }
  return false;
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::ShortcutOverride) {
    CedeLetraMenu(static_cast<QKeyEvent*>(event));
    if (ResuelveAtajo(static_cast<QKeyEvent*>(event)))
      return true;
  } else if (FLetrasCedidas && (event->type() == QEvent::Shortcut || event->type() == QEvent::KeyPress)) {
    RecuperaLetrasMenu();
  }
  if (event->type() == Mensajes::TMensaje::Tipo() && watched == QCoreApplication::instance()) {
    bool handled = false;
    AppMessage(*static_cast<Mensajes::TMensaje*>(event), handled);
    if (handled)
      return true;
  } else if (watched == TaskBar->ClientArea() && event->type() == QEvent::Resize) {
    imgLogo->setGeometry(TaskBar->ClientArea()->rect());
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Shutdown -------------------------------------------------------------------------------------

bool TfrmMainForm::FormCloseQuery()
{
  while (TaskBar->GetFormCount() > 0) {
    QWidget* ventana = TaskBar->GetActiveForm();
    if (!ventana)
      ventana = TaskBar->GetForms(0);
    if (!PreguntaCloseQuery(ventana))
      return false;
    TaskBar->RemoveForm(ventana, true);
  }
  ActualizaLogo();
  QCoreApplication::processEvents();
  return true;
}

void TfrmMainForm::FormClose()
{
  dm::dmDatos->DesconectaInter();
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // The skin is only remembered for the next start: a config.ini that cannot take it (a full
  // disk, a file that is read-only) is logged, and the close goes on, backup included.
  try {
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("SkinName"), Skins::SkinActual());
  } catch (const ini::EIniFileException& e) {
    synlog::Log(synlog::sllWarning, QStringLiteral("No se guardó la apariencia al cerrar: ") + e.message());
  }
  const bool respaldo = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("AutoBackup"), false);
  hide();
  // With AutoBackup the automatic backup runs here, modally and without owner, once no
  // connection of this process holds the main database (gbak opens the file on its own).
  if (respaldo) {
    if (rezConsts::PoolConexiones)
      rezConsts::PoolConexiones->LimpiaInactivas(QDateTime::currentDateTime().addYears(100));
    Respaldo::TfrmRespaldo dlg;
    ui::ExecModal(dlg);
  }
}

void TfrmMainForm::closeEvent(QCloseEvent* event)
{
  if (FCerrando) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FCerrando = true;
  FormClose();
  event->accept();
}

} // namespace MainForm
