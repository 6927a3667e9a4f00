#pragma once
// A notice strip: an icon and a word-wrapped caption on a framed background.
// The sales window shows its cash-withdrawal reminder in one and the price
// check window its promotion notice.
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>

namespace FthHint {

using TNotifyEvent = std::function<void(QObject* Sender)>;

enum TFourthHintPanelImage { piError, piInformation, piQuestion, piWarning, piWarning2, piCustom };
enum TFourthHintPanelVertAlignment { vaTop, vaCenter, vaBottom };
enum TFourthHintPanelHorzAlignment { haLeft, haCenter, haRight };

class TFourthHintPanelOptions {
public:
  TFourthHintPanelOptions();

  QColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(const QColor& value);
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& value);
  int LeftBorder() const { return FLeftBorder; }
  void SetLeftBorder(int value);
  int TopBorder() const { return FTopBorder; }
  void SetTopBorder(int value);
  int RightBorder() const { return FRightBorder; }
  void SetRightBorder(int value);
  TFourthHintPanelImage PanelImage() const { return FPanelImage; }
  void SetPanelImage(TFourthHintPanelImage value);
  const QPixmap& CustomPanelImage() const { return FCustomPanelImage; }
  // Copies the picture; a null one is ignored.
  void SetCustomPanelImage(const QPixmap& value);
  // Invalid (the default) means none: the custom picture is drawn opaque.
  QColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(const QColor& value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TFourthHintPanelVertAlignment VertAlignment() const { return FVertAlignment; }
  void SetVertAlignment(TFourthHintPanelVertAlignment value);
  TFourthHintPanelHorzAlignment HorzAlignment() const { return FHorzAlignment; }
  void SetHorzAlignment(TFourthHintPanelHorzAlignment value);

  // The icon as it is drawn: the built-in one of PanelImage, or the custom
  // picture with its transparent colour applied.
  QPixmap Icon() const;

  std::function<void()> OnChange;

private:
  void Changed();

  QColor FBackgroundColor;
  QColor FBorderColor;
  int FLeftBorder = 3;
  int FTopBorder = 3;
  int FRightBorder = 3;
  TFourthHintPanelImage FPanelImage = piInformation;
  QPixmap FImage; // the built-in icon of FPanelImage
  QPixmap FCustomPanelImage;
  QColor FTransparentColor;
  bool FWordWrap = true;
  TFourthHintPanelVertAlignment FVertAlignment = vaTop;
  TFourthHintPanelHorzAlignment FHorzAlignment = haLeft;
};

class TFourthHintPanel : public QWidget {
  Q_OBJECT

public:
  explicit TFourthHintPanel(QWidget* parent = nullptr);
  ~TFourthHintPanel() override;

  TFourthHintPanelOptions* Options() const { return FOptions.get(); }
  QString Caption() const { return FCaption; }
  // Repaints only when the text differs from the current one.
  void SetCaption(const QString& value);

  // Where the caption goes (inside the borders, right of the icon) and the
  // lines drawn there: wrapped or single, the last one cut with an ellipsis
  // when the text does not fit.
  QRect TextRect() const;
  QStringList CaptionLines() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QRect BorderArea() const;

  std::unique_ptr<TFourthHintPanelOptions> FOptions;
  QString FCaption;
};

} // namespace FthHint
