#pragma once
// The start-up notice shown once before the login. Its "Aceptar" counts down five seconds
// before it can be pressed, so the notice is read at least that long.
#include <QDialog>
#include <cstdint>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace GPanel {
class TGPanel;
}

namespace frmSplashLite {

class TFormSplashLite : public QDialog {
  Q_OBJECT

public:
  explicit TFormSplashLite(QWidget* owner = nullptr);

  // One second passed: counts down; at 0 the button is enabled and the timer stops.
  void Timer1Timer();
  void btnAceptarClick();

  GPanel::TGPanel* pnlFondo;
  QLabel* lblAviso;
  QPushButton* btnAceptar;
  QTimer* Timer1;
  int16_t t = 5;

public Q_SLOTS:
  // Escape and the window's close are refused until the countdown is over.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  // Enter pressed during the countdown is kept: the notice closes as soon as it may.
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool FEnterPendiente = false;
};

} // namespace frmSplashLite
