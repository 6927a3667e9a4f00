/*
 * Builds and wires the common parts of a document screen: tab bar, header, entry boxes, line grid,
 * print box and total. The Crea methods make or adopt the widgets, and FiltraEntradas and
 * ConectaPantalla run after them because they use those pointers. From then on, input arrives
 * through eventFilter or through handlers bound by Liga and ConectaPantalla, with commands run
 * inside Protege so their errors are reported there. Focus keeps returning to txtCodigo. Closing
 * goes through closeEvent or CierraAlDestruir, which both test FCerrado before calling FormClose.
 */
#include "core/PantallaDocumento.h"

#include "core/Mensajes.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/controls/rkAeroTabs.h"
#include "core/devices/BasculaUnit.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Atajos.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Documentos {

TPantallaDocumento::TPantallaDocumento(QWidget* owner) : QWidget(owner) {}

TPantallaDocumento::~TPantallaDocumento() = default;

// --- Building --------------------------------------------------------------------------------

QLineEdit* TPantallaDocumento::CajaSoloLectura(QWidget* padre, const char* nombre, int ancho)
{
  auto* e = new QLineEdit(padre);
  e->setObjectName(QString::fromLatin1(nombre));
  e->setReadOnly(true);
  // Tab passes over these boxes. A click can still focus them, and eventFilter then sends the
  // focus back if it watches the box.
  e->setFocusPolicy(Qt::ClickFocus);
  if (ancho > 0)
    e->setMinimumWidth(ancho);
  return e;
}

QLabel* TPantallaDocumento::Etiqueta(QWidget* padre, const char* nombre, const QString& texto)
{
  auto* l = new QLabel(texto, padre);
  l->setObjectName(QString::fromLatin1(nombre));
  return l;
}

QVBoxLayout* TPantallaDocumento::CreaPestanas()
{
  // A widget holds one layout, so this runs once per screen and the other parts are added to the
  // layout returned.
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(4, 2, 4, 4);
  raiz->setSpacing(3);
  TaskBar = new rkAeroTabs::TrkAeroTabs(this);
  TaskBar->setObjectName(QStringLiteral("TaskBar"));
  raiz->addWidget(TaskBar);
  return raiz;
}

QHBoxLayout* TPantallaDocumento::CreaEncabezado()
{
  // The panel is not placed in a layout here; the caller does that and fills the returned row.
  pnlEncabezado = new QWidget(this);
  pnlEncabezado->setObjectName(QStringLiteral("pnlEncabezado"));
  auto* enc = new QHBoxLayout(pnlEncabezado);
  enc->setContentsMargins(0, 0, 0, 0);
  enc->setSpacing(4);
  return enc;
}

QLineEdit* TPantallaDocumento::CajaEncabezado(QBoxLayout* fila, const char* NombreEtiqueta, const QString& Texto,
                                              const char* Nombre, int Ancho, int Maximo)
{
  // CreaEncabezado must have run, since the label and the box are both children of pnlEncabezado.
  fila->addWidget(Etiqueta(pnlEncabezado, NombreEtiqueta, Texto));
  QLineEdit* caja = CajaSoloLectura(pnlEncabezado, Nombre, Ancho);
  if (Maximo > 0)
    caja->setMaximumWidth(Maximo);
  fila->addWidget(caja);
  return caja;
}

void TPantallaDocumento::CreaEntradas(QVBoxLayout* raiz)
{
  GPanel1 = new QWidget(this);
  GPanel1->setObjectName(QStringLiteral("GPanel1"));
  auto* ent = new QHBoxLayout(GPanel1);
  ent->setContentsMargins(0, 0, 0, 0);
  auto* lblCodigo = Etiqueta(GPanel1, "lblCodigo", QStringLiteral("&Código:"));
  ent->addWidget(lblCodigo);
  txtCodigo = new QLineEdit(GPanel1);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  QFont grande = txtCodigo->font();
  grande.setPointSize(14);
  txtCodigo->setFont(grande);
  // The buddy makes Alt+C, from the & in the label, move the focus to the code box.
  lblCodigo->setBuddy(txtCodigo);
  // Stretch factors 2 and 3 share the width left by the labels: of 500 pixels, about 200 go to the
  // code and 300 to the description.
  ent->addWidget(txtCodigo, 2);
  auto* lblDescripcion = Etiqueta(GPanel1, "lblDescripcion", QStringLiteral("&Descripción:"));
  ent->addWidget(lblDescripcion);
  txtDescripcion = new QLineEdit(GPanel1);
  txtDescripcion->setObjectName(QStringLiteral("txtDescripcion"));
  txtDescripcion->setFont(grande);
  lblDescripcion->setBuddy(txtDescripcion);
  ent->addWidget(txtDescripcion, 3);
  raiz->addWidget(GPanel1);
}

void TPantallaDocumento::CreaRejilla(QTreeView* Rejilla)
{
  // The grid comes from the caller, who also places it in a layout; here it is only named and set
  // up.
  lstArticulos = Rejilla;
  lstArticulos->setObjectName(QStringLiteral("lstArticulos"));
  lstArticulos->setRootIsDecorated(false);
  // The view measures one row and uses that height for all, so rows of different heights would be
  // drawn wrongly.
  lstArticulos->setUniformRowHeights(true);
  lstArticulos->setAllColumnsShowFocus(true);
  lstArticulos->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstArticulos->setSelectionMode(QAbstractItemView::SingleSelection);
  lstArticulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstArticulos->header()->setSectionsMovable(true);
  lstArticulos->header()->setStretchLastSection(false);
}

void TPantallaDocumento::CreaImpresion(QBoxLayout* fila, const QString& Texto)
{
  chkPrintActive = new QCheckBox(Texto, this);
  chkPrintActive->setObjectName(QStringLiteral("chkPrintActive"));
  // Tab reaches it (Space ticks it); a click leaves the focus where it was, in the code box
  // that the scanner types into.
  chkPrintActive->setFocusPolicy(Qt::TabFocus);
  fila->addWidget(chkPrintActive);
}

void TPantallaDocumento::CreaTotal(QBoxLayout* fila, int Puntos, int Ancho)
{
  txtTotal = Etiqueta(this, "txtTotal", QStringLiteral("$0.00"));
  QFont ft = txtTotal->font();
  ft.setPointSize(Puntos);
  ft.setBold(true);
  txtTotal->setFont(ft);
  txtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txtTotal->setMinimumWidth(Ancho);
  // Kept as the lower limit PonTotal applies when the text changes.
  FAnchoTotal = Ancho;
  txtTotal->setStyleSheet(QStringLiteral("color: #000080;"));
  fila->addWidget(txtTotal);
}

// Changes a label's text without a layout pass at each update. The first call on a visible label
// fixes its size; later calls touch only the width. With AnchoMinimo 120, a text needing 150 gives
// 150, and a later one needing 90 brings it back to 120.
void TPantallaDocumento::PonEtiqueta(QLabel& Etiqueta, const QString& Texto, int AnchoMinimo)
{
  // Text set on a label of fixed size leaves the layouts alone.
  Etiqueta.setText(Texto);
  const int ancho = qMax(AnchoMinimo, Etiqueta.sizeHint().width());
  // Equal limits mark a label already fixed by an earlier call. Its width is set again only when
  // it differs, which avoids needless geometry work.
  if (Etiqueta.minimumSize() == Etiqueta.maximumSize()) {
    if (Etiqueta.maximumWidth() != ancho)
      Etiqueta.setFixedWidth(ancho);
    return;
  }
  if (!Etiqueta.isVisible()) {
    // Not laid out yet (the screen not shown): laid out with the rest, at its text's width.
    Etiqueta.setMinimumWidth(AnchoMinimo);
    return;
  }
  // The height the layout gives it now, with every change asked for so far laid out.
  if (QLayout* raiz = Etiqueta.window()->layout())
    raiz->activate();
  // The height is frozen too, so the equal limits send the following calls through the short
  // branch above.
  Etiqueta.setFixedSize(ancho, Etiqueta.height());
}

void TPantallaDocumento::PonTotal(const QString& Texto) { PonEtiqueta(*txtTotal, Texto, FAnchoTotal); }

int TPantallaDocumento::AnchoContador(const QLabel& Contador)
{
  // Room for five digits in the label's current font, so the font has to be set before asking.
  return Contador.fontMetrics().horizontalAdvance(QStringLiteral("00000"));
}

QPushButton* TPantallaDocumento::Boton(const QString& Nombre, const QString& Texto)
{
  // pnlBotones must exist by now. Without keyboard focus on the button, a click leaves the typing
  // position in the code box.
  auto* b = new QPushButton(Texto, pnlBotones);
  b->setObjectName(Nombre);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

void TPantallaDocumento::FiltraEntradas()
{
  txtCodigo->installEventFilter(this);
  txtDescripcion->installEventFilter(this);
  lstArticulos->installEventFilter(this);
  // Mouse events of a scroll area arrive at its viewport and focus events at the view itself, so
  // both need the filter.
  lstArticulos->viewport()->installEventFilter(this);
}

// --- Menu and wiring -------------------------------------------------------------------------

void TPantallaDocumento::CreaMenuUnidades()
{
  UnidadesPopupMenu = new QMenu(this);
  UnidadesPopupMenu->setObjectName(QStringLiteral("UnidadesPopupMenu"));
}

void TPantallaDocumento::ErrorDeComando(const std::exception& e)
{
  rezFunc::MuestraErrorAplicacion(e);
}

// Runs a command called from Qt. An exception must not travel through Qt's event dispatch, so
// those derived from std::exception end here and are passed to ErrorDeComando.
void TPantallaDocumento::Protege(const std::function<void()>& Comando)
{
  try {
    Comando();
  } catch (const std::exception& e) {
    // The answer to an error must not raise one of its own out of a slot.
    rezFunc::ProtegeAccion([this, &e] { ErrorDeComando(e); });
  }
}

// Binds a handler to an action's triggered or a button's clicked signal; another kind of object
// gets no connection. The handler is copied into the connection because it runs long after this
// call returns.
void TPantallaDocumento::Liga(QObject* Origen, const std::function<void()>& Manejador)
{
  auto protegido = [this, Manejador] { Protege(Manejador); };
  if (auto* a = qobject_cast<QAction*>(Origen))
    connect(a, &QAction::triggered, this, protegido);
  else if (auto* b = qobject_cast<QPushButton*>(Origen))
    connect(b, &QPushButton::clicked, this, protegido);
}

void TPantallaDocumento::TeclasPestanas(const QString& Nombre, const QString& Siguiente, const QString& Anterior,
                                        const std::function<bool()>& Cargados)
{
  const auto tecla = [&](const QString& sufijo, const QString& texto, QKeyCombination combinacion, int paso) {
    auto* accion = new QAction(texto, this);
    accion->setObjectName(Nombre + sufijo);
    accion->setShortcut(QKeySequence(combinacion));
    addAction(accion);
    // Captured by value, unlike in the enclosing lambda, because this handler outlives the call.
    Liga(accion, [this, paso, Cargados] {
      const int i = TaskBar->ActiveTab() + paso;
      // There is no wrapping: with 3 tabs, a step forward from index 2 gives 3 and the tab stays.
      // The focus goes to the code box either way.
      if (Cargados() && i >= 0 && i < TaskBar->TabCount())
        TaskBar->SetActiveTab(i);
      CodigoFoco();
    });
  };
  tecla(QStringLiteral("Siguiente"), Siguiente, Qt::CTRL | Qt::Key_PageDown, 1);
  tecla(QStringLiteral("Anterior"), Anterior, Qt::CTRL | Qt::Key_PageUp, -1);
}

void TPantallaDocumento::ConectaPantalla(QMenu* Menu, QAction* Barra)
{
  FMenu = Menu;
  // The narrower context makes a key work only while the focus is inside this screen, so equal
  // keys elsewhere in the same window do not become ambiguous. Only actions already added are
  // covered, so TeclasPestanas has to run earlier.
  for (QAction* a : actions())
    if (!a->shortcut().isEmpty())
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Only later toggles are followed; the action's present state is not applied to the panel here.
  connect(Barra, &QAction::toggled, pnlBotones, &QWidget::setVisible);

  TaskBar->OnTabChange = [this](QObject*) { Protege([this] { TaskBarTabChange(); }); };
  TaskBar->OnAddClick = [this](QObject*) { Protege([this] { TaskBarAddClick(); }); };
  TaskBar->OnCloseTab = [this](QObject*, int i, bool& cerrar) {
    // Set before the call, so the tab stays open if TaskBarCloseTab throws before deciding.
    cerrar = false;
    Protege([this, i, &cerrar] { TaskBarCloseTab(i, cerrar); });
  };

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { FMenu->popup(mapToGlobal(p)); });
  lstArticulos->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstArticulos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Chosen at each request, so filling or emptying the units menu takes effect at the next
    // click.
    QMenu* menu = UnidadesPopupMenu->isEmpty() ? FMenu : UnidadesPopupMenu;
    // A scroll area reports this position in viewport coordinates; mapping from the grid itself
    // would shift the menu by the header's height.
    menu->popup(lstArticulos->viewport()->mapToGlobal(p));
  });
  // The selection model exists only once the grid has a model, and setting another model creates a
  // new one. The grid's model must therefore be set before this call, and the connection does not
  // follow a later change.
  connect(lstArticulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex&, const QModelIndex&) { Protege([this] { lstArticulosChange(); }); });
}

// --- Keys and focus --------------------------------------------------------------------------

void TPantallaDocumento::txtCodigoKeyDown(QKeyEvent* e, bool& Consumida)
{
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Set before the command runs, so Enter counts as consumed even when the command throws and
    // Protege catches it.
    Consumida = true;
    if (!txtCodigo->text().isEmpty())
      AgregaCodigo();
    else
      EnterSinCodigo();
    break;
  case Qt::Key_Up:
  case Qt::Key_Down:
    // The arrows move in the grid while the focus stays in the code box.
    PasaTeclaRejilla(e);
    Consumida = true;
    break;
  default:
    break;
  }
}

void TPantallaDocumento::PasaTeclaRejilla(QKeyEvent* e)
{
  // sendEvent delivers at once, so a copy on the stack is enough. The copy passes through
  // eventFilter as well, where a key press on the grid matches no case and goes on to the view.
  QKeyEvent copia(QEvent::KeyPress, e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
  QCoreApplication::sendEvent(lstArticulos, &copia);
}

bool TPantallaDocumento::EsEntrada(QObject* watched) const
{
  return watched == txtCodigo || watched == txtDescripcion;
}

bool TPantallaDocumento::event(QEvent* e)
{
  // The type is tested first because Msg exists only in a TMensaje. The search uses the code box's
  // text at delivery, not at posting.
  if (e->type() == Mensajes::TMensaje::Tipo() && static_cast<Mensajes::TMensaje*>(e)->Msg == WM_BUSCADESCRIPCION) {
    Protege([this] { BuscaDescripcion(txtCodigo->text()); });
    return true;
  }
  return QWidget::event(e);
}

// Sorts events by the watched widget: entry boxes, grid, then the remaining read-only boxes.
// Answering true keeps the event from the widget.
bool TPantallaDocumento::eventFilter(QObject* watched, QEvent* e)
{
  const auto tipo = e->type();
  if (EsEntrada(watched)) {
    if (tipo == QEvent::ContextMenu) {
      // The Menu key (or the right button) in an entry box opens the screen's menu, not the
      // box's own edit menu.
      auto* box = static_cast<QWidget*>(watched);
      FMenu->popup(box->mapToGlobal(QPoint(0, box->height())));
      return true;
    }
    // The screen's command keys win over the entry boxes' own (Ctrl+C, Ctrl+A, Ctrl+Z, ...);
    // Del edits a box that has text and deletes the selected line from an empty one.
    if (tipo == QEvent::ShortcutOverride &&
        ui::AtajoDeLaVentana(*this, *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(e)))
      return true;
    // Key presses in the code box end in this branch and do not reach FiltraEntrada; those of the
    // description box do.
    if (watched == txtCodigo && tipo == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      // Stays false for keys txtCodigoKeyDown does not handle, so the box receives them as normal
      // typing.
      bool consumida = false;
      Protege([this, k, &consumida] { txtCodigoKeyDown(k, consumida); });
      return consumida;
    }
    return FiltraEntrada(watched, e);
  }
  // In both branches the focus change is queued, so the widget finishes handling the current click
  // or focus event before CodigoFoco runs.
  if (watched == lstArticulos || watched == lstArticulos->viewport()) {
    // The grid never keeps the focus: the code box keeps the keyboard.
    if (tipo == QEvent::FocusIn || tipo == QEvent::MouseButtonRelease)
      QMetaObject::invokeMethod(this, [this] { CodigoFoco(); }, Qt::QueuedConnection);
  } else if (tipo == QEvent::FocusIn || tipo == QEvent::MouseButtonPress) {
    // The read-only boxes send the focus back to the code box.
    QMetaObject::invokeMethod(this, [this] { CodigoFoco(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, e);
}

// --- Scale and closing -----------------------------------------------------------------------

void TPantallaDocumento::ConectaBascula()
{
  // Without a scale object nothing is registered. The callback holds this, so DesconectaBascula
  // must run before the screen is destroyed, while NombrePantalla still gives the same name.
  if (rezConsts::oBascula)
    rezConsts::oBascula->RegisterReceiveCallBack(NombrePantalla(), [this](const QByteArray& datos) {
      // Latin-1 maps each byte to one character, so the data keeps its length.
      Protege([this, &datos] { RS232ReceiveCallBack(QString::fromLatin1(datos)); });
    });
}

void TPantallaDocumento::DesconectaBascula()
{
  if (rezConsts::oBascula)
    rezConsts::oBascula->UnRegisterReceiveCallBack(NombrePantalla());
}

void TPantallaDocumento::closeEvent(QCloseEvent* e)
{
  // An error in FormClose is contained here, so the base class still gets the close event.
  if (!FCerrado)
    rezFunc::ProtegeAccion([this] { FormClose(); });
  QWidget::closeEvent(e);
}

// Closing for use during destruction, where an escaping exception would end the program: a failure
// is logged instead of shown. Aviso needs a %1 for the error text.
void TPantallaDocumento::CierraAlDestruir(const QString& Aviso)
{
  if (!FCerrado) {
    try {
      FormClose();
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, Aviso.arg(QString::fromUtf8(e.what())));
    }
  }
  // The grid's model reads the documents: let it go first.
  if (lstArticulos)
    lstArticulos->setModel(nullptr);
  // Reached whether FormClose ran now, had run earlier or failed with a logged error.
  SueltaDocumentos();
}

} // namespace Documentos
