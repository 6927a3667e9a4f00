#pragma once
// The one main window: a menu bar over the tab host of the work windows, a status bar
// below. Work windows (sales, purchases, articles, counts, cash cut, queries, catalogue
// lists) live as tabs, at most one per window class; dialogs are shown modally on top.
//
// The menu commands of the work windows come from the subsystems' registrations
// (app/Registro, keyed by the menu item names); the main window reaches its tabs only
// through VentanaAlojada::IVentanaAlojada (closing, activation, leaving, the code box,
// application messages) and the sales tab through VentanaAlojada::IVentanaVentas, which
// also receives the relayed sales messages as Mensajes::TMensaje events.
#include "core/controls/JNKFormTabControl.h"
#include "core/Modulos.h"
#include "core/rezFunc.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;

namespace Mensajes {
class TMensaje;
}
namespace LectorSerial {
class TLectorSerial;
}

namespace MainForm {

class TfrmMainForm : public QMainWindow, public Modulos::IAnfitrion {
  Q_OBJECT

public:
  // FormCreate: builds the window, makes it the main window (hVentanaPrincipal), hooks the
  // application messages and reads its settings (CargaConfiguracion). The main data module
  // must be connected.
  explicit TfrmMainForm(QWidget* parent = nullptr);
  // FormDestroy.
  ~TfrmMainForm() override;

  // After creation, before the message loop: the log database, the Logging switch, the
  // start-up notice and the login. False when the login was refused or cancelled; the
  // caller then disconnects the database and frees the window.
  bool AfterFormCreate();

  // --- Parts of the window ------------------------------------------------------------
  QMenuBar* MainToolBar;
  QMenu* mnuModulos;
  QMenu* mnuCatalogos;
  QMenu* mnuReportes;
  QMenu* mnuConsultas;
  QMenu* mnuSeguridad;
  QMenu* mnuSistema;
  QMenu* mnuAyuda;
  QMenu* mnuRecargasServicios;   // Consultas -> Recargas y Servicios
  QMenu* mnuSkins;
  QMenu* mnuConfigRecargas;      // Sistema -> Configuración de Recargas y Servicios
  QMenu* mnuHerramientas;

  QAction* mnuCompras;
  QAction* mnuMermas;
  QAction* mnuCorteCaja;
  QAction* mnuDepositoEfectivo;
  QAction* mnuInventarios;
  QAction* mnuVentas;
  QAction* mnuArticulos;
  QAction* mnuCodigos;
  QAction* mnuDeptos;
  QAction* mnuEquivalencias;
  QAction* mnuGastos;
  QAction* mnuProveedores;
  QAction* mnuImpuestos;
  QAction* mnuListaPrecios;
  QAction* mnuRepCompras;
  QAction* mnuRepVentas;
  QAction* mnuRepArticulos;
  QAction* mnuRepCatalogos;
  QAction* mnuRepEstadisticas;
  QAction* mnuRepxCobrar;
  QAction* mnuRepComprobantes;
  QAction* mnuConsCompras;
  QAction* mnuConsVentas;
  QAction* SpTBXItem2;           // Cardex
  QAction* mnuAnalisisInventario;
  QAction* mnuRptActualizaciones;   // "Consultas de Inventarios"
  QAction* mnuProductosTaecel;
  QAction* mnuReporteOnline;
  QAction* mnuTaecelRecargasServicios;
  QAction* mnuCambiaPassword;
  QAction* mnuConfig;
  QAction* mnuEmpresa;
  QAction* mnuRecargasTaecel;
  QAction* SpTBXItem10;          // Reportar compra
  QAction* Permisos1;            // user administration
  QAction* mnuInicializar;       // data reset (Herramientas, gated by its bit)
  QAction* mnuReimprimir;        // reprint window (the masks count "Sistema" by position)
  QAction* mnuBaseDatos;         // the main database's connection dialog (after the reprint window)
  QAction* SpTBXItem8;           // Corregir Conexión Local
  QAction* mnuCheckUpdates;
  QAction* mnuServidorRemoto;
  QAction* mnuAcercade;
  QActionGroup* grpSkins;

  JNKFormTabControl::TJNKFormTabControl* TaskBar;
  QMenu* pmTabs;                 // the tab host's pop-up menu
  QAction* mnuCerrarVentana;
  QAction* mnuCerrarVentanas;
  QLabel* imgLogo;

  QStatusBar* StatusBar;
  QLabel* sbUserName;
  QLabel* lblUpdateMessages;
  QProgressBar* PB;
  QLabel* lblBascula;

  // --- Fields -------------------------------------------------------------------------
  QString sUsuario;
  int iUsuario = 0;
  int32_t iCaja = 0;
  bool CloseTabs = false;
  rezFunc::TypPrinter TipoImpresora = rezFunc::tpPrnWindows;
  bool EnableCajon = false;
  bool EnableBascula = false;
  QString sEmpresa;

  // --- Operations other windows call ---------------------------------------------------
  void UpdateProgress(int Percent);
  void OnChangeMessageStatusLabel(const QString& Message);
  void OnChangeVisibilityProgressBar(bool Visible);
  void OnChangeVisibilityStatusLabel(bool Visible);

  // --- Menu commands (the touch menu calls seven of them) ------------------------------
  void mnuComprasClick();
  void mnuMermasClick();
  void mnuCorteCajaClick();
  void mnuDepositoEfectivoClick();
  void mnuInventariosClick();
  void mnuVentasClick();
  void mnuArticulosClick();
  void mnuCodigosClick();
  void mnuDeptosClick();
  void mnuEquivalenciasClick();
  void mnuGastosClick();
  void mnuProveedoresClick();
  void mnuImpuestosClick();
  void mnuListaPreciosClick();
  void mnuRepComprasClick();
  void mnuRepVentasClick();
  void mnuRepArticulosClick();
  void mnuRepCatalogosClick();
  void mnuRepEstadisticasClick();
  void mnuRepxCobrarClick();
  void mnuRepComprobantesClick();
  void mnuConsComprasClick();
  void mnuConsVentasClick();
  void SpTBXItem2Click();
  void mnuAnalisisInventarioClick();
  void mnuRptActualizacionesClick();
  void mnuProductosTaecelClick();
  void mnuReporteOnlineClick();
  void mnuTaecelRecargasServiciosClick();
  void mnuCambiaPasswordClick();
  void mnuConfigClick();
  void mnuEmpresaClick();
  void mnuRecargasTaecelClick();
  void SpTBXItem10Click();
  void Permisos1Click();
  void mnuInicializarClick();
  void mnuReimprimirClick();
  // The "Base de datos" dialog of [BaseDato]; once accepted, the work windows close and the
  // program opens its database where the dialog points, where the user logs in again. While
  // a window stays open, when the new database cannot be opened or nobody logs in there, the
  // program stays on the former database with its user, and [BaseDato] is put back.
  void mnuBaseDatosClick();
  void SpTBXItem8Click();
  void mnuCheckUpdatesClick();
  void mnuServidorRemotoClick();
  void mnuAcercadeClick();
  void mnuCerrarVentanaClick();
  void mnuCerrarVentanasClick();
  void mnuCloseTabClick();

  // --- Start-up and menu state -----------------------------------------------------------
  void CargaConfiguracion();
  void CargaLogo();
  void CargaFuentes();
  void ActualizaTitulo();
  void AplicaPermisosMenu();
  void HabilitaMenus(bool valor);
  bool VerificaRequisitosVenta() override;
  QWidget* VentanaPrincipal() override { return this; }
  // "SELECT monedamenor FROM config" gives a row: the shop has been set up.
  bool ConfiguracionInicialCompleta();
  // Probes the optional CONFIG column ENABLEPRODUCTIMAGES: whether the shop shows pictures.
  bool LeeImagenesProductos();
  // What start-up does with that switch: on, the picture database is opened; when it cannot
  // be, the switch goes off in the database and the pictures are off for this run.
  void AbreImagenesProductos();

  // --- Messages --------------------------------------------------------------------------
  // The application's message hook: sees every Mensajes::TMensaje posted to the application.
  void AppMessage(Mensajes::TMensaje& Msg, bool& Handled);
  void VerificaActualizacionInicial();
  // Messages 1807 and 1809: open or activate the touch menu tab.
  void AbreMenuTouch();

  // --- Tab host ---------------------------------------------------------------------------
  void TaskBarChanging(QWidget* NewForm, bool& Cancel);
  void TaskBarChange();
  void TaskBarMouseDown(Qt::MouseButton Button, bool DoubleClick);

  // Runs the registered command of a menu item (nothing when none is registered); a
  // command that fails shows the application's error box and the program goes on.
  // Unless bVerificaPermiso is false (the touch menu's price list, open to every user) the
  // logged-in user's permissions are checked first, whatever the menu shows: a refused
  // command says so and does nothing.
  void EjecutaComando(QAction* accion, bool bVerificaPermiso = true);
  // Whether the logged-in user (rezConsts::iUsuarioActual) may run a menu item, read from
  // table permisos now: the item's top-level menu must be granted and so must its position
  // in it (a submenu's items follow the submenu's bit). "&Ayuda" and items outside the menu
  // bar are open to every user; a user without rows gets nothing else. Before the shop is
  // set up only "&Configuración", "&Base de datos" and the granted items of "S&istema"
  // run.
  bool PermiteComando(QAction* accion) const;
  // PermiteComando, telling the user when it refuses.
  bool VerificaPermiso(QAction* accion);
  const Modulos::TRegistro& Registro() const { return FRegistro; }

  // Whether a command's window exists in this build (the item has a registered command or
  // is one of the main window's own). A command whose window does not is kept in the menu,
  // disabled, whatever the user's permissions say.
  void MarcaDisponible(QAction* accion, bool disponible);
  bool Disponible(QAction* accion) const;
  // Shows or hides a menu entry by the user's permissions; it is enabled only when shown
  // and available.
  void AsignaEstado(QAction* accion, bool valor);
  // The seven top-level menus in menu-bar order.
  QList<QMenu*> MenusPrincipales() const;

protected:
  // The tab host as Modulos::IAnfitrion sees it.
  QWidget* BuscaAlojada(const std::function<bool(QWidget*)>& es) const override;
  void ActivaAlojada(QWidget* ventana) override;
  QWidget* Aloja(const std::function<QWidget*(QWidget* area)>& crea, const std::function<void(QWidget*)>& inicia,
                 bool bloqueado) override;

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A key of the menu bar that the focused work window also binds goes to the work window;
  // elsewhere (an entry box included) it runs the menu's command. Called for every shortcut
  // override; true when the event is taken so that the menu's shortcut fires.
  bool ResuelveAtajo(QKeyEvent* tecla);
  // The menu bar's underlined letters (Alt+letter) yield to the focused work window's: while
  // a control of that window is underlined with the key's letter, the menu bar steps aside
  // for this one key (Qt would otherwise alternate between the two). Called for every
  // shortcut override; RecuperaLetrasMenu puts the menu bar back once the key is dispatched.
  void CedeLetraMenu(QKeyEvent* tecla);
  void RecuperaLetrasMenu();
  // The work window (tab) holding `foco`, or none.
  QWidget* VentanaDelFoco(QWidget* foco) const;
  void CreaMenus();
  void CreaAreaTrabajo();
  void CreaBarraEstado();
  QAction* Comando(QMenu* menu, const char* nombre, const QString& texto, void (TfrmMainForm::*manejador)(),
                   const QKeySequence& atajo = QKeySequence());
  QMenu* Submenu(QMenu* padre, const char* nombre, const QString& texto);

  void FormShow();
  // The login on the database now open: fills the logged-in user's globals; false when it
  // was refused or cancelled.
  bool IniciaSesion();
  // What the window takes from the logged-in user and the database: the user fields, the
  // opening cash, the status bar, the menus under the user's permissions (or the first-run
  // state), the logo, the fonts and the title.
  void AplicaSesion();
  // The settings the program keeps from the database it has just opened (start-up, a switch):
  // whether log lines are also stored (config.Logging; off without the column or the row).
  void LeeAjustesBase();
  bool FormCloseQuery();
  void FormClose();

  // Closes one tab by the closing rules; the touch menu resists unless cerrarTouch.
  bool CierraVentana(QWidget* ventana, bool cerrarTouch);
  void ActualizaLogo();
  void AbreBascula();
  // The serial barcode reader ([REZ] LectorSerial): opened with the settings, closed around
  // the settings window.
  void AbreLectorSerial();
  std::unique_ptr<LectorSerial::TLectorSerial> FLectorSerial;

  Modulos::TRegistro FRegistro;
  bool FPrimeraVez = true;
  bool FSinConfiguracion = false;  // HabilitaMenus(false): the shop is not set up yet
  bool FCerrando = false;
  QSet<QAction*> FNoDisponibles;
  QList<QAction*> FAtajosMenu;   // the menu bar's commands that have a shortcut, and "Cerrar ventana"
  bool FLetrasCedidas = false;   // the menu bar is disabled for the key being dispatched
};

// The main window of the process, set while it exists.
extern TfrmMainForm* frmMainForm;

// Freezes the main window's painting while a tab is created and added.
class TCongelaPintado {
public:
  TCongelaPintado(QWidget* ventana, bool activo);
  ~TCongelaPintado();
  TCongelaPintado(const TCongelaPintado&) = delete;
  TCongelaPintado& operator=(const TCongelaPintado&) = delete;

private:
  QPointer<QWidget> FVentana;
  bool FAntes = true;
};

} // namespace MainForm
