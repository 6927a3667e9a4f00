#pragma once
// A drop-down list whose items carry check marks (the days of the month, the weeks of the
// month and the weekdays of the task wizard). An item's text may hold a long and a short form
// separated by "|" ("Lunes | Lun"): the list shows the long forms, the closed box the short
// forms of the checked items joined by ",". A click on a row toggles it and keeps the list
// open; the space key toggles the current row. With nothing checked the default item becomes
// checked the next time the texts are computed (when the box is drawn or counted).
#include <QColor>
#include <QComboBox>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

namespace CheckBoxes {

class TCheckComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TCheckComboBox(QWidget* parent = nullptr);

  QColor ColorFocus() const { return FColorFocus; }
  void SetColorFocus(const QColor& c) { FColorFocus = c; update(); }
  QColor ColorNotFocus() const { return FColorNotFocus; }
  void SetColorNotFocus(const QColor& c) { FColorNotFocus = c; update(); }
  int DefaultIndex() const { return FDefaultIndex; }
  // A new default clears the old default's check and recounts.
  void SetDefaultIndex(int index);
  QString Caption() const { return FFixedText; }
  void SetCaption(const QString& text);
  QString HintPrefix() const { return FHintPrefix; }
  void SetHintPrefix(const QString& text);
  std::function<void(TCheckComboBox*)> OnCheckClick;

  int CheckedCount();
  // Bit i for each checked item i (i mod 32), over all items when fewer than 256, else the first 32.
  uint32_t Selected();
  void SetSelected(uint32_t mask);
  QSet<int> SelectedIndexes();
  void SetSelectedIndexes(const QSet<int>& indexes);
  void SetChecked(int index, bool checked);
  int AddChecked(const QString& text, bool checked);
  bool IsChecked(int index) const;
  void CheckAll(bool checked);
  QString GetLongString(int index) const;
  QString GetShortString(int index) const;
  // The text the closed box shows when Caption is empty.
  QString DisplayText();

  void hidePopup() override;

protected:
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CalcText();
  void Toggle(int index);
  int Rango() const;

  QColor FColorFocus;
  QColor FColorNotFocus;
  int FDefaultIndex = -1;
  int FCheckedCount = 0;
  QString FFixedText;
  QString FHintPrefix;
  QString sHint;
  bool bCalcText = true;
};

} // namespace CheckBoxes
