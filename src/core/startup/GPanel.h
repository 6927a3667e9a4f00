#pragma once
// A panel that paints a two-segment colour gradient behind its content; the
// start-up notice and the cash-cut windows use it as their background.
#include <QColor>
#include <QWidget>

class QPainter;

namespace GPanel {

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TGPanel : public QWidget {
  Q_OBJECT

public:
  explicit TGPanel(QWidget* parent = nullptr);

  bool Active() const { return FActive; }
  void SetActive(bool value);
  QColor Color_1() const { return FColor_1; }
  void SetColor_1(const QColor& value);
  QColor Color_2() const { return FColor_2; }
  void SetColor_2(const QColor& value);
  QColor Color_3() const { return FColor_3; }
  void SetColor_3(const QColor& value);
  bool Horizontal() const { return FHorizontal; }
  void SetHorizontal(bool value);
  // Share of the length taken by the first segment, kept within 1..100.
  int Percent() const { return FPercent; }
  void SetPercent(int value);

  // The panel's own colour and bevels, as any panel has them.
  QColor Color() const { return FColor; }
  void SetColor(const QColor& value);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int value);

  // The area inside the bevels, where the gradient goes.
  QRect InnerRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void DO_Gradient(QPainter& painter);

private:
  void PaintSegment(QPainter& painter, const QRect& inner, int start, int length,
                    const QColor& from, const QColor& to) const;

  bool FActive = true;
  QColor FColor_1;
  QColor FColor_2 = Qt::white;
  QColor FColor_3 = QColor(0, 0xFF, 0xFF); // aqua
  bool FHorizontal = true;
  int FPercent = 100;
  QColor FColor;
  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  int FBevelWidth = 1;
};

} // namespace GPanel
