#include "core/controls/JNKFormTabControl.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QTabBar>
#include <QVBoxLayout>

namespace JNKFormTabControl {

namespace {

// The first control of the form's Tab order that can take the focus: a form that has not
// focused one yet starts there, so that the keys reach a control.
QWidget* PrimerControl(QWidget* form)
{
  for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
    if (form->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      return w;
  return nullptr;
}

} // namespace

TJNKFormTabControl::TJNKFormTabControl(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FTabs = new QTabBar(this);
  FTabs->setObjectName(QStringLiteral("Tabs"));
  FTabs->setDocumentMode(true);
  FTabs->setExpanding(false);
  FTabs->setUsesScrollButtons(true);
  // A click on a tab must not pull the focus out of the work window.
  FTabs->setFocusPolicy(Qt::NoFocus);
  FTabs->installEventFilter(this);
  layout->addWidget(FTabs);

  FClient = new QWidget(this);
  FClient->setObjectName(QStringLiteral("Client"));
  FClient->installEventFilter(this);
  layout->addWidget(FClient, 1);

  connect(FTabs, &QTabBar::currentChanged, this, &TJNKFormTabControl::TabSelected);

  // Ctrl+Tab and Ctrl+Shift+Tab walk the windows wherever the focus is inside
  // the control; shortcuts see the key before the focused edit does.
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  next->setContext(Qt::WidgetWithChildrenShortcut);
  connect(next, &QShortcut::activated, this, [this] { SelectNextForm(true); });
  auto* prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
  prev->setContext(Qt::WidgetWithChildrenShortcut);
  connect(prev, &QShortcut::activated, this, [this] { SelectNextForm(false); });
}

TJNKFormTabControl::~TJNKFormTabControl()
{
  // The windows still hosted die with their parent after this body; they must
  // not call back into a control that is half gone.
  for (QWidget* form : std::as_const(FList)) {
    disconnect(form, nullptr, this, nullptr);
    form->removeEventFilter(this);
  }
  FList.clear();
}

int TJNKFormTabControl::AddForm(QWidget* aValue, bool Display)
{
  if (!aValue)
    return -1;
  if (const int existing = GetFormIndex(aValue); existing >= 0)
    return existing;

  FList.append(aValue);
  const int index = static_cast<int>(FList.size()) - 1;
  aValue->setParent(FClient, Qt::Widget); // a borderless child, no placement of its own
  aValue->hide();
  aValue->installEventFilter(this);
  connect(aValue, &QObject::destroyed, this, &TJNKFormTabControl::FormDestroyed);

  FUpdatingTabs = true;
  FTabs->addTab(aValue->windowTitle());
  FUpdatingTabs = false;
  SetTabIndex(FActiveIndex);

  if (Display)
    SetActiveFormIndex(index);
  return index;
}

void TJNKFormTabControl::SetActiveFormIndex(int Index)
{
  if (Index == FActiveIndex)
    return;
  if (Index < -1 || Index >= GetFormCount())
    return;

  if (OnChanging) {
    bool cancel = false;
    OnChanging(this, GetForms(Index), cancel);
    if (cancel)
      return;
  }

  if (QWidget* shown = GetActiveForm())
    HideForm(shown);

  FActiveIndex = Index;
  if (Index < 0)
    return;

  QWidget* form = FList.at(Index);
  form->setGeometry(FClient->rect());
  form->raise();
  SetTabIndex(Index);
  form->show();

  if (isVisible()) {
    QWidget* target = FLastFocus.value(form);
    if (!target)
      target = form->focusWidget();
    if (!target || !form->isAncestorOf(target) || !target->isVisible() || !target->isEnabled())
      target = PrimerControl(form);
    // A form without a control that takes the focus holds it itself.
    (target ? target : form)->setFocus(Qt::OtherFocusReason);
  }

  if (OnChange)
    OnChange(this);
}

void TJNKFormTabControl::SetActiveForm(QWidget* form)
{
  const int index = GetFormIndex(form);
  if (index >= 0)
    SetActiveFormIndex(index);
}

bool TJNKFormTabControl::SetActiveFormByName(const QString& Caption)
{
  for (int i = 0; i < FList.size(); ++i) {
    if (FList.at(i)->windowTitle() == Caption) {
      SetActiveFormIndex(i);
      return true;
    }
  }
  return false;
}

QWidget* TJNKFormTabControl::GetActiveForm() const { return GetForms(FActiveIndex); }

QWidget* TJNKFormTabControl::GetForms(int Index) const
{
  return Index >= 0 && Index < FList.size() ? FList.at(Index) : nullptr;
}

int TJNKFormTabControl::GetFormIndex(QWidget* form) const
{
  return form ? static_cast<int>(FList.indexOf(form)) : -1;
}

QWidget* TJNKFormTabControl::FindNextForm(QWidget* CurForm, bool GoForward) const
{
  const int index = GetFormIndex(CurForm);
  if (index < 0)
    return nullptr;
  return GetForms(GoForward ? index + 1 : index - 1);
}

void TJNKFormTabControl::SelectNextForm(bool GoForward)
{
  SetActiveForm(FindNextForm(GetActiveForm(), GoForward));
}

void TJNKFormTabControl::HideForm(QWidget* form)
{
  if (form && form == GetActiveForm())
    HideShown(form);
}

void TJNKFormTabControl::HideShown(QWidget* form)
{
  if (QWidget* focused = form->focusWidget(); focused && form->isAncestorOf(focused))
    FLastFocus.insert(form, focused);
  form->hide();
  FActiveIndex = -1;
}

void TJNKFormTabControl::MoveForm(QWidget* form, int NewIndex)
{
  const int index = GetFormIndex(form);
  if (index < 0 || NewIndex < 0 || NewIndex >= GetFormCount() || index == NewIndex)
    return;

  const int previous = FActiveIndex;
  QWidget* shown = GetActiveForm();
  FList.move(index, NewIndex);
  FUpdatingTabs = true;
  FTabs->moveTab(index, NewIndex);
  FUpdatingTabs = false;

  if (previous >= 0 && FList.at(previous) != shown) {
    // Another window now sits at the active position: that one is shown.
    HideShown(shown);
    SetActiveFormIndex(previous);
  }
  SetTabIndex(FActiveIndex);
}

void TJNKFormTabControl::RemoveForm(QWidget* aValue, bool FreeForm)
{
  const int index = GetFormIndex(aValue);
  if (index < 0)
    return;

  const bool wasShown = index == FActiveIndex;
  if (wasShown)
    HideForm(aValue);
  disconnect(aValue, nullptr, this, nullptr);
  aValue->removeEventFilter(this);

  FUpdatingTabs = true;
  FTabs->removeTab(index);
  FUpdatingTabs = false;
  FList.removeAt(index);
  FLastFocus.remove(aValue);

  if (wasShown) {
    const int count = GetFormCount();
    SetActiveFormIndex(index < count ? index : count - 1);
  } else if (FActiveIndex > index) {
    --FActiveIndex;
  }
  SetTabIndex(FActiveIndex);

  if (FreeForm) {
    QPointer<QWidget> form(aValue);
    form->close();
    // Later, not now: the removal may have been asked from inside one of
    // the window's own handlers.
    if (form)
      form->deleteLater();
  }
}

bool TJNKFormTabControl::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FClient) {
    if (event->type() == QEvent::Resize)
      FitActiveForm();
  } else if (watched == FTabs) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (OnMouseDown) {
        auto* me = static_cast<QMouseEvent*>(event);
        OnMouseDown(this, me->button(), me->modifiers(),
                    event->type() == QEvent::MouseButtonDblClick,
                    FTabs->mapTo(this, me->position().toPoint()));
      }
      break;
    case QEvent::ContextMenu:
      if (FPopupMenu) {
        FPopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
      break;
    default:
      break;
    }
  } else if (event->type() == QEvent::WindowTitleChange) {
    // The tab follows its window's caption.
    const int index = GetFormIndex(qobject_cast<QWidget*>(watched));
    if (index >= 0)
      FTabs->setTabText(index, FList.at(index)->windowTitle());
  }
  return QWidget::eventFilter(watched, event);
}

void TJNKFormTabControl::TabSelected(int index)
{
  if (FUpdatingTabs)
    return;
  SetActiveFormIndex(index);
  if (FActiveIndex != index) // refused: the selection goes back
    SetTabIndex(FActiveIndex);
}

void TJNKFormTabControl::SetTabIndex(int index)
{
  if (index < 0 || index >= FTabs->count() || FTabs->currentIndex() == index)
    return;
  FUpdatingTabs = true;
  FTabs->setCurrentIndex(index);
  FUpdatingTabs = false;
}

void TJNKFormTabControl::FitActiveForm()
{
  if (QWidget* form = GetActiveForm())
    form->setGeometry(FClient->rect());
}

void TJNKFormTabControl::FormDestroyed(QObject* object)
{
  // A window deleted by someone else takes its tab with it; the widget is
  // already half destroyed, so nothing of it is touched here.
  const int index = static_cast<int>(FList.indexOf(static_cast<QWidget*>(object)));
  if (index < 0)
    return;
  const bool wasShown = index == FActiveIndex;
  FUpdatingTabs = true;
  FTabs->removeTab(index);
  FUpdatingTabs = false;
  FList.removeAt(index);
  FLastFocus.remove(static_cast<QWidget*>(object));
  if (wasShown) {
    FActiveIndex = -1;
    const int count = GetFormCount();
    SetActiveFormIndex(index < count ? index : count - 1);
  } else if (FActiveIndex > index) {
    --FActiveIndex;
  }
  SetTabIndex(FActiveIndex);
}

} // namespace JNKFormTabControl
