#pragma once
// The settings window (Sistema > "&Configuración"): this workstation's settings in config.ini
// and the shop-wide settings in the database, on pages chosen from an option tree. "Aplicar"
// and "Aceptar" write what changed; the main window reloads the settings globals after the
// window has closed.
//
//   Config::TfrmConfig dlg(mainWindow);   // reads config.ini
//   ui::ExecModal(dlg);                    // the database half is read when it shows
#include "settings/config/ConfigArbol.h"
#include "settings/config/ConfigClaves.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <QSet>
#include <QString>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace WinTask {
class TWinTaskScheduler;
}
class QTreeWidgetItem;

namespace ini {
class TIniFile;
}

namespace Config {

enum TTreeChangeEstate { tcChanging };

// "Cantidad Máxima Aceptada:" of 0: a payment would refuse every amount.
inline const QString kCantidadMaximaInvalida = QStringLiteral("Introduce una cantidad máxima aceptada mayor que cero");

// The shop's settings or the cards' points held by another register for longer than a save
// waits (a save of the settings, of an article or a sale that does not end).
inline const QString kConfiguracionOcupada =
    QStringLiteral("No se pudo guardar la configuración de la tienda: otra caja la está ocupando (guarda la "
                   "configuración o un artículo). No se guardó nada de ella en la base de datos; vuelva a "
                   "guardar en un momento.");
inline const QString kPuntosOcupados =
    QStringLiteral("No se pudieron poner a cero los puntos: otra caja está usando una tarjeta en este momento. "
                   "Ninguna tarjeta cambió; vuelva a intentarlo en un momento.");

// Every loyalty card's points to zero ("UPDATE puntos SET puntos = 0"); also the main window's
// yearly reset of the electronic purse.
void ReiniciaPuntosTarjetas();

class TfrmConfig : public QDialog {
  Q_OBJECT
public:
  explicit TfrmConfig(QWidget* owner = nullptr);
  ~TfrmConfig() override;

  // --- Navigation ---------------------------------------------------------------------------
  QTreeWidget* MainTree = nullptr;
  QStackedWidget* pgeGeneral = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnAplicar = nullptr;
  QPushButton* btnCancelar = nullptr;

  // --- Database-bound controls (the rest are found by their object names) -----------------
  QComboBox* cmbCaja = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  QComboBox* cmbComprobantes = nullptr;
  QComboBox* cmbTipoPago = nullptr;
  QComboBox* cmbTiposPrecio = nullptr;
  QComboBox* cmbCompCompras = nullptr;
  QComboBox* cmbPagoCompras = nullptr;
  QComboBox* cmbXmlFile = nullptr;
  QListWidget* lstAceptados = nullptr;
  QListWidget* lstNoAceptados = nullptr;
  QPushButton* btnDer = nullptr;
  QPushButton* btnIzq = nullptr;
  QDoubleSpinBox* txtAnticipoForzoso = nullptr;
  QRadioButton* rdbCantidad = nullptr;
  QRadioButton* rdbPorcentaje = nullptr;
  QSpinBox* txtDiasApartado = nullptr;
  QCheckBox* chkEnableImagenesArticulos = nullptr;
  QCheckBox* chkLogging = nullptr;
  QCheckBox* chkCodigo = nullptr;
  QCheckBox* chkCantidadNegativa = nullptr;
  QCheckBox* chkLimiteCred = nullptr;
  QDoubleSpinBox* txtComisionUsuario = nullptr;
  QDoubleSpinBox* txtComisionVendedores = nullptr;
  QProgressBar* barAvance = nullptr;

  // --- Operations ---------------------------------------------------------------------------
  void LeeConfiguracion();
  void LeeConfigBaseDatos();
  void CargaCajas();
  void CargaAlmacenes();
  void CargaTiposPago();
  void CargaComprobantes();
  void CargaDescuentosPago();
  void CargaArchivosXml();
  bool ValidaConfiguracion();
  // config.ini first, then the database half in one transaction. False when the database
  // half failed (its error was shown and nothing of it was stored).
  bool GuardaConfiguracion();
  QString ClaveTipoPago(const QString& nombre);
  void CreaArbolOpciones();
  void MuestraGrupo(TreeOptionItem::TOptionItem* item);
  void MuestraPrimerPanel(TreeOptionItem::TOptionItem* item);
  void SincronizaArbol();
  void ConfiguraReportes();
  void MuestraOpcionPuntos();
  void MuestraEfectivoCaja();
  void StartWebServer();
  void RegistraVelmor();
  void QuitaVelmor();

  // The item a tree node shows.
  TreeOptionItem::TOptionItem* ItemDe(QTreeWidgetItem* nodo) const;
  QString GrupoActual() const { return sGrupoActual; }

  // Handlers bound to the controls.
  void btnAplicarClick(QPushButton* sender);
  void btnDerClick();
  void btnIzqClick();
  void BuscaReporte(QPushButton* sender);
  void rgChoiceClick();
  void btnSetCeroClick();
  void btnConfigurarClick() { ConfiguraReportes(); }
  void btnImagenesPromocionesClick();
  void btnTestDBLoggingClick();
  void btnDBImagenesClick();
  void btnLoggingDataBaseClick();
  void btnStartVelmorClick();
  void btnCloseVelmorClick();
  void btnCloseFacturadorClick();
  void chkStartClick();
  void btnStartWebSocketClick();
  void btnClienteClick();
  void btnServicioEntregaClick();
  void txtMonedaSubEditButton0Click();

  // The file a picker asks for (a seam for the tests: by default the file dialog).
  std::function<QString(const QString& titulo, const QString& filtro, const QString& carpeta)> PideArchivo;
  std::function<QString(const QString& carpeta)> PideCarpeta;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

private:
  void CreaControles();
  void CreaPaginaGeneral();
  void CreaPaginaVentas();
  void CreaPaginaCompras();
  void CreaPaginaComprobantes();
  void CreaPaginaDescuentos();
  void CreaPaginaReportes();
  void CreaPaginaDispositivos();
  void CreaPaginasSerie();
  void CreaPaginaFacturacion();
  void ConectaAcciones();
  void ActualizaCajon();
  void ActualizaPuntos();
  void FormShow();
  void FormClose();
  void GuardaBaseDatos();
  // The shop-wide values the window shows, keyed "table.column" (and "descuentospago"), as
  // the database half would store them; SaveBase holds them as loaded or last saved.
  QHash<QString, QVariant> ValoresBaseDatos();
  // The payment kinds moved between the lists since `antes` (the accepted ones as loaded).
  void GuardaDescuentosPago(const QStringList& antes);
  // A register number typed in cmbCaja that the shop lacks becomes a row of cajas.
  void AgregaCaja();
  void EfectosInmediatos(const QStringList& escritas);
  void MainTreeChange(QTreeWidgetItem* nodo);
  void LlenaNodos(TreeOptionItem::TOptionItem* item, QTreeWidgetItem* padre);
  TreeOptionItem::TOptionItem* BuscaOpcionPagina(TreeOptionItem::TOptionItem* item, QWidget* pagina);
  void MuevePago(QListWidget* origen, QListWidget* destino);
  bool ExisteColumnaConfig(const QString& columna);
  bool ExisteSyncCatalogos();
  void MuestraPagina(QWidget* pagina, QWidget* foco = nullptr);

  template <class T>
  T* W(const char* nombre) const
  {
    return findChild<T*>(QLatin1String(nombre));
  }

  TreeOptionItem::TOptionsManager OptionsManager;
  QSet<TTreeChangeEstate> TreeEstate;
  QString sGrupoActual;
  ConfigClaves::TSaveConfig SaveConfig;
  QHash<QString, QVariant> SaveBase;
  // The default payment kinds shown without being the ones stored (the stored one is none of
  // those listed): their SaveBase keys, left out so that a save stores what is shown.
  QStringList FPagosSinGuardar;
  QString xmlFile;
  // The ticket printer stored (as loaded or last saved): the one in force once the window is
  // closed, whatever was chosen and not saved.
  QString FImpresoraTicket;
  QString sCaja, sAlmacen, sTipoPago, sPagoCompras, sComprobante, sCompCompras;
  bool bAnticipo = false, bDiasApartado = false, bTipoAnticipo = false, bEnableProductImages = false,
       bLogging = false;
  QString sEnableProductImages;
  int LastChoice = 0;
  bool IsShowing = false;
  // The user's task scheduler for "Configurar respaldos", started with the window; the code
  // of that start (0 when it answered) is said when the button cannot go on.
  std::unique_ptr<WinTask::TWinTaskScheduler> WinTasks;
  int32_t codigoTareas = 0;
  bool FMostrada = false;
  bool FCerrada = false;
  QHash<QWidget*, QList<QGroupBox*>> FGruposPagina;   // the overlapping group boxes of a page
};

} // namespace Config
