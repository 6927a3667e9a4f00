#pragma once
// The progress window long loops show (top-up catalogue load, inventory counts, cash cut):
// the caller creates it, shows it without waiting, drives it with Init and Step, and frees it.
// While it shows, only it takes keys and clicks: the other windows wait for the task.
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace InvProgress {

class TfrmInvProgress : public QDialog {
  Q_OBJECT

public:
  // Centred on owner, or on the main window when there is no owner.
  explicit TfrmInvProgress(QWidget* owner = nullptr);

  // The bar's maximum becomes count and its position 0.
  void Init(int count);
  // One more step (never past the maximum); pending window messages are processed (the
  // window repaints) at most every kMsEntrePintados while the caller's loop runs, and at the
  // last step.
  void Step();
  void UpdateCaption(const QString& text);
  void UpdateTitle(const QString& text);
  // Shows the button "Cancelar": it (and Esc) marks the work called off, which the caller's
  // loop reads in Cancelado() and ends; the window stays until the caller closes it. Without
  // it the window offers no way to stop the work.
  void PermiteCancelar();
  bool Cancelado() const { return FCancelado; }

  QProgressBar* barAvance;
  QLabel* lblCaption;
  QPushButton* btnCancelar = nullptr;

  static constexpr int kMsEntrePintados = 100;

  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QElapsedTimer FPintado;
  bool FCancelado = false;
};

} // namespace InvProgress
