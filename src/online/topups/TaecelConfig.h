#pragma once
// The top-up settings window (Sistema > "Recargas Telefónicas y Servicios"): switches the
// top-up feature on, its options in config.ini [TaecelConfig], the two service balances, the
// service key and NIP, the catalogue download and the registration of a service account.
#include "online/topups/TaecelApi.Balance.h"
#include "online/topups/TaecelRegistro.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QTabWidget;

namespace Modulos {
class TRegistro;
}

namespace TaecelApi::Config {

// The registered customer (TAECELDATOSCLIENTE), read once at construction.
class TTaecelDatosCliente {
public:
  TTaecelDatosCliente();
  QString Nombre, Apellidos, NombreComercio, Telefono, Email;
  bool Success = false;
};

// Typing the service key and NIP by hand. Aceptar stores both (trimmed) in the registration
// row, creating it when there is none, and closes with mrOk; Cancelar closes with mrCancel.
class TfrmKeyNip : public QDialog {
  Q_OBJECT
public:
  explicit TfrmKeyNip(QWidget* owner = nullptr);
  bool ValidaDatos();
  void btnAceptarClick();

  QLineEdit* txtKey;
  QLineEdit* txtNip;
  QPushButton* btnAceptar;
  QPushButton* btnCancelar;

  void done(int r) override;

protected:
  void showEvent(QShowEvent* e) override;
};

struct TSaveConfig {
  int Left = 100, Top = 100;
  bool IsRecargasEnabled = false;
  bool IsAutoClose = false;
  int Modo = 0;
  int TipoComision = 0;
};

class TfrmTaecelConfig : public QDialog {
  Q_OBJECT
public:
  explicit TfrmTaecelConfig(QWidget* owner = nullptr);
  ~TfrmTaecelConfig() override;

  void LeeConfiguracion();
  void GuardaConfiguracion();
  void MuestraSaldos();

  void btnAceptarClick();
  void btnCatalogoProductsClick();
  void SpTBXButton3Click();   // "Configurar Key y Nip"
  bool ValidaRegistro();
  void btnTaecelActivacionClick();
  void btnTaecelExportarClick();
  void btnTaecelImportarClick();
  // Stores the reply and the registration boxes as they stand.
  void GuardaRegistro(const RegistrarCliente::TTaecelRequestManager& manager);

  // The window's wait for the balances when it opens.
  static constexpr int kTimeoutSaldosMs = 10000;

  QTabWidget* pgcConfig;
  QCheckBox* chkIsRecargasEnabled;
  QCheckBox* chkIsAutoClose;
  QButtonGroup* rgModo;
  QButtonGroup* rgTipoComision;
  QLabel* lblSaldoRecargas;
  QLabel* lblSaldoPagoServicios;
  QPushButton* btnCatalogoProducts;
  QLineEdit* txtKey;
  QLineEdit* txtNip;
  QPushButton* SpTBXButton3;
  QLineEdit* txtNombre;
  QLineEdit* txtApellidos;
  QLineEdit* txtCorreo;
  QLineEdit* txtTelefono;
  QLineEdit* txtNombreComercial;
  QPushButton* btnTaecelImportar;
  QPushButton* btnTaecelExportar;
  QPushButton* btnTaecelActivacion;
  QPushButton* btnAceptar;
  QPushButton* btnCancelar;

  void done(int r) override;

private:
  QString FKey, FNip;
  TSaveConfig FSaveConfig;
  std::unique_ptr<Balance::TTaecelBalanceManager> FBalance;
  void LeeLlaves();
  // Shows the balances as not read when the stored key or NIP is no longer the pair they
  // were read with (FKey, FNip).
  void OlvidaSaldosDeOtraCuenta();
};

// Sistema > "Recargas Telefónicas y Servicios": the window, modal, then the settings globals
// reloaded.
void Registra(Modulos::TRegistro& registro);

} // namespace TaecelApi::Config
