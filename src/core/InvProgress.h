#pragma once
// The progress window long loops show (top-up catalogue load, inventory counts, cash cut):
// the caller creates it, shows it without waiting, drives it with Init and Step, and frees it.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace InvProgress {

class TfrmInvProgress : public QDialog {
  Q_OBJECT

public:
  // Centred on owner, or on the main window when there is no owner.
  explicit TfrmInvProgress(QWidget* owner = nullptr);

  // The bar's maximum becomes count and its position 0.
  void Init(int count);
  // One more step (never past the maximum), then pending window messages are processed so
  // the window repaints while the caller's loop runs.
  void Step();
  void UpdateCaption(const QString& text);
  void UpdateTitle(const QString& text);

  QProgressBar* barAvance;
  QLabel* lblCaption;

protected:
  void showEvent(QShowEvent* event) override;
};

} // namespace InvProgress
