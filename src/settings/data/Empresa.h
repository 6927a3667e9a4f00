#pragma once
// The company data window "Empresa" (Sistema > "Datos de la &Empresa"): the one row of table
// empresa (fiscal data and address, the branch address, invoice series and default CFDI use),
// a copy of the fiscal address in the counter customer "VENTA AL PUBLICO EN GENERAL", the SAT
// certificate files with the key's password, the outgoing mail settings and the folders for
// invoices, the logo and cloud copies ([Empresa] and [Correo] of config.ini).
//
// "Guardar" writes empresa and the counter customer in one transaction (either both or
// neither), then config.ini. The row is re-read under lock: a box left as shown keeps the
// value stored now (another workstation may have saved meanwhile), a changed box is written,
// and the counter customer gets the address as stored; the mail keys only when they changed.
// It posts the logo message (1924/1974) when the logo path changed and the caption message
// (1975), and leaves bCambios and sNombre for the menu command.
//
// The certificate files for invoice cancellation (.cer.Pem, .key.Pem, .key.enc) are made in
// this process by crypto::CertificadoAPem / LlavePrivadaAPem.
#include "settings/TextoConfiguracion.h"

#include <QDialog>
#include <QHash>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace Empresa {

inline const QString kClienteMostrador = QStringLiteral("VENTA AL PUBLICO EN GENERAL");
inline const QString kPuertoIncorrecto = TextoConfiguracion::kPuertoIncorrecto;
inline const QString kFaltaServidor = QStringLiteral("Escriba el nombre del Servidor de Correo de Salida");
inline const QString kArchivosGenerados = QStringLiteral("Archivos generados exitosamente!!");
inline const QString kUbicacionLarga = QStringLiteral("La ubicación seleccionada supera los 230 caracteres.");

// The pass phrase the .enc key file is enciphered under (a stored enciphered constant).
QString FraseCancelacion();

class TfrmEmpresa : public QDialog {
  Q_OBJECT
public:
  explicit TfrmEmpresa(QWidget* owner = nullptr);

  // After "Guardar": the company name saved.
  bool bCambios = false;
  QString sNombre;

  QTabWidget* pgcEmpresa = nullptr;
  // "Datos de Facturación"
  QLineEdit *txtNombreEmp, *txtRfcEmp, *txtRegimenFiscal, *txtClaveRegimenFiscal, *txtCalleEmp, *txtNoExteriorEmp,
      *txtNoInteriorEmp, *txtColoniaEmp, *txtLocalidadEmp, *txtReferenciaEmp, *txtMunicipioEmp, *txtEstadoEmp,
      *txtPaisEmp, *txtClavePaisSat, *txtCpEmp, *txtTelefonoEmp, *txtFaxEmp, *txtCorreoEmp;
  QPushButton *btnRegimen, *btnPais;
  // "Datos de Sucursal"
  QLineEdit *txtCalleExp, *txtNoExteriorExp, *txtNoInteriorExp, *txtColoniaExp, *txtLocalidadExp, *txtReferenciaExp,
      *txtMunicipioExp, *txtEstadoExp, *txtPaisExp, *txtCPexp;
  // "Certificados SAT"
  QLineEdit *txtPrivateKey, *txtFileKey, *txtFileCer, *txtSerie, *txtUsoCFDI, *txtClaveUsoCFDI;
  QPushButton *btnFileKey, *btnFileCer, *btnGeneratePemFiles, *btnUsoCfdi;
  // "Configuración Adicional"
  QGroupBox* grpMailServer = nullptr;     // "Servidor de Correo"
  QButtonGroup* rdgMailServer = nullptr;  // 0 and 1 the preset providers, 2 "Otro"
  QGroupBox* grpSecurityMail = nullptr;   // "Tipo de Seguridad"
  QButtonGroup* rdgSecurityMail = nullptr;
  QLineEdit *txtEmailAcount, *txtEmailPass, *txtServerName, *txtPort, *txtAsuntoCorreo, *txtEmisorCorreo;
  QPlainTextEdit* txtMensajeCorreo = nullptr;
  QLabel *lblServer, *lblServerName, *lblPort;
  // "Ubicación de Facturas"
  QLineEdit *txtDirFacturas, *txtLogo, *txtMega, *txtDropBox;
  QPushButton *btnDirFacturas, *btnLogo, *btnMega, *btnDropBox;

  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCerrar = nullptr;

  void LeeConfiguracion();
  void LimpiaCampos();
  bool ValidaCorreo();
  // Every text the save writes to config.ini can be stored as typed (Windows-1252; one line but
  // the message); else the reason is shown, with the box's page and focus.
  bool ValidaTextos();
  static bool EsNumero(const QString& texto);
  // empresa and the counter customer in one transaction, then config.ini; when config.ini
  // cannot be written the error says the company data were stored and the settings were not.
  void GuardaEmpresa();
  // Each true when its files were written; a failure shows its message.
  bool ConvierteCertificado();
  bool ConvierteLlavePrivada();
  void btnGuardarClick();
  void btnGeneratePemFilesClick();
  void rdgMailServerClick();
  // After the invoices folder is chosen (or not): the length warning.
  void VerificaDirFacturas();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int r) override;

private:
  // The [Empresa] and [Correo] keys of a save.
  void GuardaConfiguracion();
  void FormShow();
  void EligeCarpeta(QLineEdit* caja);
  bool EligeArchivo(QLineEdit* caja, const QString& titulo, const QString& filtro);

  struct TSaveConfig {
    int TipoMailServer = 0;
    QString EmailAccount, EmailPass, ServerName;
    int Port = 465;
    int SecurityTLS = 0;
    QString EmisorCorreo, AsuntoCorreo, MensajeCorreo, Logo;
  } SaveConfig;
  // The empresa columns as the window showed them (column name -> trimmed text): a save
  // writes the boxes changed since, and keeps what another workstation stored in the rest.
  QHash<QString, QString> Mostrados;
  bool mostrado_ = false;
};

} // namespace Empresa
