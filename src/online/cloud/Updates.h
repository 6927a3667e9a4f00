#pragma once
// The update-available dialog: what the service offers against what is installed, the
// release notes behind "Info", and "Actualizar" / "Cancelar". Keeps its position in
// config.ini [Updates] Posx/Posy.
#include <QDialog>

class QLabel;
class QPushButton;

namespace mxWebUpdate {
class TmxWebUpdate;
}

namespace Updates {

class TfrmUpdates : public QDialog {
  Q_OBJECT

public:
  explicit TfrmUpdates(QWidget* parent = nullptr);

  mxWebUpdate::TmxWebUpdate* WebUpdate() const { return FWebUpdate; }
  // Keeps the component and fills the labels from it.
  void SetWebUpdate(mxWebUpdate::TmxWebUpdate* Value);

  QLabel* lbl_ProductName;
  QLabel* lbl_Author;
  QLabel* lbl_Email;
  QLabel* lbl_YourVersion;
  QLabel* lbl_WebVersion;
  QPushButton* btnInfo;
  QPushButton* btnAceptar;
  QPushButton* btnCancelar;

protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

private:
  void btnInfoClick();
  mxWebUpdate::TmxWebUpdate* FWebUpdate = nullptr;
};

} // namespace Updates
