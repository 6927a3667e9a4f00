#pragma once
// A small prompt for a date, a cash register, or both. The register list offers the
// registers that sold on the day the prompt was created.
//
//   FechaUnit::TfrmFecha dlg(this);
//   dlg.sTitulo = "Caja del Corte";                 // the caption
//   dlg.SetDialogType(FechaUnit::dtOnlyBox);        // optional; dtDateBox by default
//   dlg.SetCaptionGroup("Fecha");                   // optional, after the type
//   if (dlg.ShowModal() == ui::mrOk) { dlg.dteFecha; dlg.GetCaja().toInt(); }
//
// The result is OK (mrOk) after "Aceptar", Cancel (mrCancel) otherwise. While the register
// box shows, "Aceptar" takes only a whole number, 0 (every register) or more, so GetCaja always converts.
#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace FechaUnit {

enum TDialogType {
  dtDateBox,   // date and cash register
  dtOnlyDate,  // date only
  dtOnlyBox    // cash register only
};

class TfrmFecha : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmFecha(QWidget* owner = nullptr);
  ~TfrmFecha() override;

  // Shows the prompt modally (through the dialog service) with sTitulo as its caption.
  int ShowModal();

  TDialogType DialogType() const { return FDialogType; }
  // Stores the type and lays the window out for it.
  void SetDialogType(TDialogType Value);
  void SetCaptionGroup(const QString& Caption);
  // The text of the register box.
  QString GetCaja() const;

  QString sTitulo;
  // The picker's date, set by "Aceptar".
  QDate dteFecha;

  void FormCreate();
  void FormShow();
  void FormClose();
  void btnAceptarClick();

  // This workstation's register from config.ini [Config] Caja; 0 when not configured.
  int Caja() const { return iCaja; }

  QGroupBox* grpFecha = nullptr;
  QLabel* lblFecha = nullptr;
  QDateEdit* dtInicio = nullptr;
  QLabel* lblCaja = nullptr;
  QComboBox* cmbCajas = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  // "Cancelar", Escape and the close box end with Cancel.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void RecuperaConfig();
  void CargaCajas();
  void Acomoda();

  int iCaja = 0;
  TDialogType FDialogType = dtDateBox;
};

} // namespace FechaUnit
