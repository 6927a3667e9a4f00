#pragma once
// The price-level captions dialog: the shop names its price levels 2, 3 and 4 and switches
// each on or off. It keeps nothing but config.ini [CaptionPrecios]; each window that shows
// price levels reads those keys with defaults of its own. Level 1 is always the public price.
//
//   CaptionPrecios::TfrmCaptionPrecios dlg(this);
//   if (ui::ExecModal(dlg) == ui::mrOk) ...   // mrOk after "Aceptar", mrCancel otherwise
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace CaptionPrecios {

// The values as read on creation; "Aceptar" writes only what differs.
struct TSaveConfig {
  int Posy = 100;
  int Posx = 100;
  QString CaptionPrecio2;
  QString CaptionPrecio3;
  QString CaptionPrecio4;
  QString CaptionPrecio;  // not used by this dialog
  bool Precio2Active = false;
  bool Precio3Active = false;
  bool Precio4Active = false;
};

class TfrmCaptionPrecios : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmCaptionPrecios(QWidget* owner = nullptr);
  ~TfrmCaptionPrecios() override;

  void FormCreate();
  void FormShow() {}
  void FormClose();
  void btnAceptarClick();

  const TSaveConfig& Guardado() const { return SaveConfig; }

  // Level 1, shown disabled: "Precio Público", "Activo" checked.
  QLineEdit* txtPrecio1 = nullptr;
  QCheckBox* chkPrecio1 = nullptr;
  QLineEdit* txtPrecio2 = nullptr;
  QLineEdit* txtPrecio3 = nullptr;
  QLineEdit* txtPrecio4 = nullptr;
  QCheckBox* chkPrecio2 = nullptr;
  QCheckBox* chkPrecio3 = nullptr;
  QCheckBox* chkPrecio4 = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

protected:
  void done(int result) override;

private:
  void CargaTitulos();
  bool ValidaTitulos();
  void GuardaTitulos();

  TSaveConfig SaveConfig;
};

} // namespace CaptionPrecios
