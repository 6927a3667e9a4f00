#pragma once
// The first-run wizard: on a workstation whose config.ini does not yet say that the
// initial set-up was done, it asks for the business name and the preferences of the sales
// and purchase screens, writes them to config.ini and the database, points the report
// templates at the database, and only then marks the set-up as done ([Config] StartUp),
// so an interrupted set-up comes back at the next start.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace dm {
class TdmDatos;
}

namespace AsistenteUnit {

// The pages, in order; each is the page of the same index of Notebook1.
enum TWizardPage { wpWelcome, wpDataBase, wpEmpresa, wpVentas, wpCompras, wpFinished };

// The database page's search for a database server: it probes the Firebird port of the
// machine the user names, or of this machine when none is named; never a sweep of the
// network. Results arrive on the thread that owns the object (the window's).
class TBuscaServidores : public QThread {
  Q_OBJECT
public:
  TBuscaServidores(QStringList candidatos, int puerto, int msEspera, QObject* owner = nullptr);
  ~TBuscaServidores() override;

Q_SIGNALS:
  void Encontrado(const QString& servidor);

protected:
  void run() override;

private:
  QStringList FCandidatos;
  int FPuerto;
  int FEspera;
};

// Whether config.ini says, as every installed one does, whether the set-up was done
// ([Config] StartUp as a number); false when the file is missing, empty or garbled.
bool ConfiguracionLegible();

// The machines a search probes for the text typed as server: that name, or this machine.
QStringList CandidatosServidor(const QString& sServidor);
// Whether a TCP connection to host:puerto is accepted within msEspera.
bool PruebaServidor(const QString& host, int puerto, int msEspera);

class TfrmAsistenteInicial : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAsistenteInicial(QWidget* owner = nullptr);
  ~TfrmAsistenteInicial() override;

  // Reads the preferences config.ini already has into the pages; run before showing.
  void CargaConfiguracion();

  TWizardPage CurPage = wpWelcome;
  int FIndexPage = 0;
  QString sTipoPago;      // default sale payment kind of table config
  QString sComprobante;   // default sale document letter of table config
  QString sSkinName;      // [Config] SkinName, applied when the settings are loaded
  // The wizard's own connection to the main database.
  dm::TdmDatos* DMDatos = nullptr;

  QStackedWidget* Notebook1 = nullptr;
  // Database page (passed over: the server comes from config.ini).
  QLineEdit* txtServidor = nullptr;
  QPushButton* btnBuscarServidor = nullptr;
  QListWidget* lstServidores = nullptr;
  // "Datos generales".
  QLineEdit* txtNombreComercio = nullptr;
  // Sales page.
  QCheckBox* chkBajoInventario = nullptr;
  QCheckBox* chkCantidad = nullptr;
  QCheckBox* chkAgrupar = nullptr;
  QCheckBox* chkCobrarEnter = nullptr;
  QCheckBox* chkEnablePromociones = nullptr;
  QCheckBox* chkExVShowDlgPrintTicket = nullptr;
  QComboBox* cmbComprobantes = nullptr;
  QComboBox* cmbTipoPago = nullptr;
  QComboBox* cmbTiposPrecio = nullptr;
  // Purchases page.
  QComboBox* cmbCompCompras = nullptr;
  QComboBox* cmbPagoCompras = nullptr;
  QCheckBox* chkCantCompras = nullptr;
  QCheckBox* chkArtProveedor = nullptr;
  QCheckBox* chkExCShowDlgPrintTicket = nullptr;
  // Last page.
  QProgressBar* barAvance = nullptr;

  QPushButton* BackButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* btnCancelar = nullptr;

  void NextButtonClick();
  void BackButtonClick();
  void btnCancelarClick();
  void btnBuscarServidorClick();

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void MuestraPagina();
  void EntraVentas();
  // Each answers false after telling the user what failed.
  bool GuardaConfiguracion();
  bool Finaliza();   // save, templates, the set-up mark; false when it stopped
  void ActualizaReportes();

  std::unique_ptr<TBuscaServidores> FBusqueda;
  QString FNombreEscrito;   // the business name this wizard stored, if it stored one
  bool FFinalizando = false;  // "Finalizar" is saving: the window takes no other command
};

// The wizard while it is shown (null otherwise).
extern TfrmAsistenteInicial* frmAsistenteInicial;

// The first-run gate of the program entry: true to go on starting the program, false to
// end it. Runs the wizard when [Config] StartUp is not set; cancelling it ends the program
// except on a workstation marked as server ([Config] IsServidor "S"), which is then marked
// as set up.
bool VerificaPrimerInicio();

}  // namespace AsistenteUnit
