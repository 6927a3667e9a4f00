#pragma once
// The what's-new dialog of the update road: the release's notes in a fixed-pitch memo.
// Keeps its position in config.ini [UpdateInformation] Posx/Posy.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace UpdateInformation {

class TfrmUpdateInformation : public QDialog {
  Q_OBJECT

public:
  explicit TfrmUpdateInformation(QWidget* parent = nullptr);
  // The notes, one memo line per carriage-return-separated line.
  void SetInformation(const QString& s);

  QPlainTextEdit* MemoInfo;
  QPushButton* btnAceptar;

protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
};

} // namespace UpdateInformation
