#pragma once
// A tab strip whose pages are whole work windows. The main window keeps every
// module window (sales, purchases, articles, ...) in one of these; at most one
// hosted window is shown, filling the area under the tabs, the others hidden.
#include <QMenu>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QTabBar;

namespace JNKFormTabControl {

using TNotifyEvent = std::function<void(QObject* Sender)>;
// Asked before another window is shown; setting Cancel refuses the change.
using TJNKFormDisplayChangeEvent =
    std::function<void(QObject* Sender, QWidget* NewForm, bool& Cancel)>;
// A mouse press on the tab strip; DoubleClick is the second press of a double click.
using TMouseDownEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, bool DoubleClick,
                                           const QPoint& Pos)>;

class TJNKFormTabControl : public QWidget {
  Q_OBJECT

public:
  explicit TJNKFormTabControl(QWidget* parent = nullptr);
  ~TJNKFormTabControl() override;

  // Appends a window as a new tab (its window title is the caption) and
  // answers its index. The window becomes a borderless child of the control;
  // with Display it is shown at once.
  int AddForm(QWidget* aValue, bool Display);

  // Creates a window of class T owned by the control and adds it; the Ext
  // form sets its caption first when Caption is not empty.
  template <class T>
  T* AddFormClass(bool Display)
  {
    return AddFormClassExt<T>(Display, QString());
  }
  template <class T>
  T* AddFormClassExt(bool Display, const QString& Caption)
  {
    auto* form = new T(ClientArea());
    if (!Caption.isEmpty())
      form->setWindowTitle(Caption);
    AddForm(form, Display);
    return form;
  }

  void SetActiveFormIndex(int Index);
  void SetActiveForm(QWidget* form);
  bool SetActiveFormByName(const QString& Caption);

  int ActiveFormIndex() const { return FActiveIndex; }
  QWidget* GetActiveForm() const;
  QWidget* ActiveForm() const { return GetActiveForm(); }
  QWidget* GetForms(int Index) const;
  int GetFormIndex(QWidget* form) const;
  int GetFormCount() const { return static_cast<int>(FList.size()); }
  int FormCount() const { return GetFormCount(); }

  QWidget* FindNextForm(QWidget* CurForm, bool GoForward) const;
  void SelectNextForm(bool GoForward);

  void HideForm(QWidget* form);
  void MoveForm(QWidget* form, int NewIndex);
  // Takes the window out of the control; with FreeForm it is closed (its
  // closeEvent runs, its answer is not asked) and deleted.
  void RemoveForm(QWidget* aValue, bool FreeForm);

  // Kept for the callers that set it; Qt widgets have no window handle to
  // release while hidden, so it changes nothing.
  bool SaveResources() const { return FSaveResources; }
  void SetSaveResources(bool value) { FSaveResources = value; }

  // The menu shown on a right click on the tabs (none by default).
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

  // The area under the tabs where the windows live; a background picture
  // (the company logo) may be placed here, under the windows.
  QWidget* ClientArea() const { return FClient; }
  QTabBar* TabBar() const { return FTabs; }

  TJNKFormDisplayChangeEvent OnChanging;
  TNotifyEvent OnChange;
  TMouseDownEvent OnMouseDown;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void HideShown(QWidget* form);
  void TabSelected(int index);
  void SetTabIndex(int index);
  void FitActiveForm();
  void FormDestroyed(QObject* form);

  QList<QWidget*> FList;
  int FActiveIndex = -1;
  bool FSaveResources = false;
  bool FUpdatingTabs = false;
  QTabBar* FTabs = nullptr;
  QWidget* FClient = nullptr;
  QPointer<QMenu> FPopupMenu;
  // The control that had the focus inside each hidden window, given back
  // when the window is shown again.
  QHash<QWidget*, QPointer<QWidget>> FLastFocus;
};

} // namespace JNKFormTabControl
