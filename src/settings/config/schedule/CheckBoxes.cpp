/*
 * Extends a combo box so that several items can be checked at once. The marks live in the items'
 * own data under kMarca, where the delegate reads them to paint the rows and eventFilter changes
 * them through Toggle and SetChecked. Changing a mark raises bCalcText, and CalcText later
 * rebuilds the count, the closed box's text and the tool tip in one go. That is also where the
 * default item gets its check, so Selected and SelectedIndexes, which do not call it, report the
 * marks as they stand.
 */
#include "settings/config/schedule/CheckBoxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace CheckBoxes {

namespace {

// The role holding an item's mark: 1 is checked, and anything else, missing data included, is not.
constexpr int kMarca = Qt::UserRole + 1;

// A list row: a flat check box 2 pixels from the left, a blank and the item's long form.
class TDelegado : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    p->fillRect(option.rect, (option.state & QStyle::State_Selected) ? option.palette.highlight() : option.palette.base());
    QStyleOptionButton caja;
    const int lado = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
    caja.rect = QRect(option.rect.left() + 2, option.rect.top() + (option.rect.height() - lado) / 2, lado, lado);
    caja.state = QStyle::State_Enabled
                 | (index.data(kMarca).toInt() == 1 ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caja, p, w);
    QString texto = index.data(Qt::DisplayRole).toString();
    if (const qsizetype i = texto.indexOf(QLatin1Char('|')); i >= 0)
      texto = texto.left(i).trimmed();
    p->setPen((option.state & QStyle::State_Enabled) ? option.palette.color(QPalette::Text)
                                                     : option.palette.color(QPalette::Disabled, QPalette::Text));
    p->drawText(option.rect.adjusted(lado + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, texto);
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect foco;
      foco.rect = option.rect;
      foco.palette = option.palette;
      style->drawPrimitive(QStyle::PE_FrameFocusRect, &foco, p, w);
    }
  }
};

} // namespace

TCheckComboBox::TCheckComboBox(QWidget* parent)
    : QComboBox(parent), FColorFocus(QColor(0xA6, 0xCA, 0xF0)), FColorNotFocus(QApplication::palette().color(QPalette::ToolTipBase))
{
  setItemDelegate(new TDelegado(this));
  // Mouse events reach the list's viewport and key events the list itself, so the filter goes on
  // both.
  view()->viewport()->installEventFilter(this);
  view()->installEventFilter(this);
  setAttribute(Qt::WA_AlwaysShowToolTips);
}

// How many items take part in the 32-bit mask. Below 256 items all do, sharing bits: with 40
// items, item 35 uses bit 35 % 32 = 3, as item 3 does.
int TCheckComboBox::Rango() const { return count() < 256 ? count() : qMin(32, count()); }

// CalcText runs at once, so the new default is checked here if no other mark is left. An index
// outside the list is stored too, and CalcText ignores it while it stays outside.
void TCheckComboBox::SetDefaultIndex(int index)
{
  if (index == FDefaultIndex)
    return;
  if (FDefaultIndex >= 0 && FDefaultIndex < count())
    setItemData(FDefaultIndex, 0, kMarca);
  FDefaultIndex = index;
  FCheckedCount = 0;
  bCalcText = true;
  CalcText();
  update();
}

void TCheckComboBox::SetCaption(const QString& text)
{
  if (text == FFixedText)
    return;
  FFixedText = text;
  bCalcText = true;
  CalcText();
  update();
}

void TCheckComboBox::SetHintPrefix(const QString& text)
{
  if (text == FHintPrefix)
    return;
  FHintPrefix = text;
  bCalcText = true;
  CalcText();
  update();
}

// Looks for a mark first and, finding none, checks the default; then it counts and collects. With
// "Lunes | Lun" and "Martes | Mar" checked, sHint becomes "Lun,Mar" and the tool tip FHintPrefix
// followed by "Lunes,Martes".
void TCheckComboBox::CalcText()
{
  if (!bCalcText)
    return;
  bCalcText = false;
  bool alguno = false;
  for (int i = 0; i < count() && !alguno; ++i)
    alguno = IsChecked(i);
  if (!alguno && FDefaultIndex >= 0 && FDefaultIndex < count())
    setItemData(FDefaultIndex, 1, kMarca);
  FCheckedCount = 0;
  QStringList cortos, largos;
  for (int i = 0; i < count(); ++i)
    if (IsChecked(i)) {
      ++FCheckedCount;
      cortos << GetShortString(i);
      largos << GetLongString(i);
    }
  sHint = cortos.join(QLatin1Char(','));
  setToolTip(FHintPrefix + largos.join(QLatin1Char(',')));
}

QString TCheckComboBox::DisplayText()
{
  CalcText();
  return sHint;
}

int TCheckComboBox::CheckedCount()
{
  CalcText();
  return FCheckedCount;
}

uint32_t TCheckComboBox::Selected()
{
  uint32_t mask = 0;
  for (int i = 0; i < Rango(); ++i)
    if (IsChecked(i))
      mask |= 1u << (i % 32);
  return mask;
}

// Items 32 apart get the same mark, and items beyond Rango keep theirs. OnCheckClick is not
// called.
void TCheckComboBox::SetSelected(uint32_t mask)
{
  for (int i = 0; i < Rango(); ++i)
    setItemData(i, (mask >> (i % 32)) & 1u ? 1 : 0, kMarca);
  bCalcText = true;
  update();
}

QSet<int> TCheckComboBox::SelectedIndexes()
{
  QSet<int> r;
  for (int i = 0; i < qMin(256, count()); ++i)
    if (IsChecked(i))
      r.insert(i);
  return r;
}

void TCheckComboBox::SetSelectedIndexes(const QSet<int>& indexes)
{
  if (indexes == SelectedIndexes())
    return;
  for (int i = 0; i < qMin(256, count()); ++i)
    setItemData(i, indexes.contains(i) ? 1 : 0, kMarca);
  bCalcText = true;
  update();
}

// The one place that calls OnCheckClick, whether the user toggles a row or the program sets a
// mark.
void TCheckComboBox::SetChecked(int index, bool checked)
{
  if (index < 0 || index >= count())
    return;
  setItemData(index, checked ? 1 : 0, kMarca);
  bCalcText = true;
  update();
  if (OnCheckClick)
    OnCheckClick(this);
}

int TCheckComboBox::AddChecked(const QString& text, bool checked)
{
  addItem(text);
  setItemData(count() - 1, checked ? 1 : 0, kMarca);
  bCalcText = true;
  return count() - 1;
}

bool TCheckComboBox::IsChecked(int index) const
{
  return index >= 0 && index < count() && itemData(index, kMarca).toInt() == 1;
}

void TCheckComboBox::CheckAll(bool checked)
{
  for (int i = 0; i < count(); ++i)
    setItemData(i, checked ? 1 : 0, kMarca);
  bCalcText = true;
  update();
}

QString TCheckComboBox::GetLongString(int index) const
{
  const QString t = itemText(index);
  const qsizetype i = t.indexOf(QLatin1Char('|'));
  return (i >= 0 ? t.left(i) : t).trimmed();
}

// Without a bar the whole text serves as both the long and the short form.
QString TCheckComboBox::GetShortString(int index) const
{
  const QString t = itemText(index);
  const qsizetype i = t.indexOf(QLatin1Char('|'));
  return (i >= 0 ? t.mid(i + 1) : t).trimmed();
}

// A click below the last row arrives as row -1 and is ignored.
void TCheckComboBox::Toggle(int index)
{
  if (index < 0 || index >= count())
    return;
  SetChecked(index, !IsChecked(index));
  view()->update(view()->model()->index(index, 0));
}

// CheckedCount runs CalcText, which checks the default if the user left nothing checked. If the
// count is still 0 there is no usable default, and the flag goes up again so that the next drawing
// retries.
void TCheckComboBox::hidePopup()
{
  QComboBox::hidePopup();
  if (CheckedCount() == 0)
    bCalcText = true;
  update();
}

// Returning true keeps the event from the combo box, whose own handling would pick the row and
// close the list.
bool TCheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == view()->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton) {
        Toggle(view()->indexAt(m->position().toPoint()).row());
        return true;   // the list stays open
      }
    }
  } else if (watched == view() && event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
      Toggle(view()->currentIndex().row());
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

// The style draws the frame and the arrow; the field and its text are painted here, since the
// stock label would show the current item and not the checked ones. CalcText must come first, or
// the text could be stale.
void TCheckComboBox::paintEvent(QPaintEvent*)
{
  CalcText();
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  p.fillRect(campo, hasFocus() ? FColorFocus : FColorNotFocus);
  p.setPen(isEnabled() ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text));
  p.drawText(campo, Qt::AlignVCenter | Qt::AlignLeft, QLatin1Char(' ') + (FFixedText.isEmpty() ? sHint : FFixedText));
}

} // namespace CheckBoxes
