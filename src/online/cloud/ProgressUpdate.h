#pragma once
// The download progress dialog of the update component's own download: a header and a bar.
// Keeps its position in config.ini [ProgressUpdates] Posx/Posy (100, 100 the first time).
#include <QDialog>

class QLabel;
class QProgressBar;

namespace ProgressUpdate {

class TfrmProgressUpdate : public QDialog {
  Q_OBJECT

public:
  explicit TfrmProgressUpdate(QWidget* parent = nullptr);

  void Init(int aValue);   // maximum, position 0
  void SetPosition(int Value);
  void Step();             // one more, and pending window messages run
  void UpdateCaption(const QString& aCaption);

  QLabel* lblCaption;
  QProgressBar* barAvance;

protected:
  void hideEvent(QHideEvent* e) override;
};

} // namespace ProgressUpdate
