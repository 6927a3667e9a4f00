#pragma once
// The about box: program name and version. It keeps its place on screen in config.ini
// [Acercade] Posx/Posy.
#include <QDialog>

class QLabel;
class QPushButton;

namespace AcercaDe {

class TfrmAcercaDe : public QDialog {
  Q_OBJECT

public:
  explicit TfrmAcercaDe(QWidget* owner = nullptr);

  QLabel* Image1;
  QLabel* lblProgramName;
  QLabel* lblVersion;
  QPushButton* btnAceptar;

public Q_SLOTS:
  // Every way of closing ends here: the position is written (always).
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormShow();
  void FormClose();
  bool FMostrado = false;
};

} // namespace AcercaDe
