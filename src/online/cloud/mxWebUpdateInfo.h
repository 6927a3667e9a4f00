#pragma once
// The information window of the update component's own path: the release's what's-new
// notes and the address of the update information as a link, a "check in the future" box,
// and OK / Cancel centred at the bottom.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace mxWebUpdateInfo {

class Tfrm_ShowInfoUpdate : public QDialog {
  Q_OBJECT

public:
  explicit Tfrm_ShowInfoUpdate(QWidget* parent = nullptr);

  // Captions, the check box, the notes (lines separated by carriage returns) and the address.
  void Prepara(const QString& ok, const QString& cancel, const QString& check, bool checkFuture,
               const QString& whatsNew, const QString& url);
  bool FutureUpdate() const;

  QPlainTextEdit* MemoNotas;
  QLabel* lblURL;
  QCheckBox* chk_FutureUpdate;
  QWidget* Panel_Bottom;
  QPushButton* btn_OK;
  QPushButton* btn_Cancel;
};

} // namespace mxWebUpdateInfo
