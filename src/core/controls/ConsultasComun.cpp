/*
 * Supplies the shared building blocks of the query windows: a list model fed by callbacks, small
 * widget factories, layout helpers and key handling. A window keeps its own rows and hands
 * TModeloLista functions that read them by position, so it changes the rows first and then calls
 * Refresca to make the views read again. FilaCriterio lays out a criterion and leaves its showing
 * and hiding to Criterio. The Enter and calendar hooks are event filters, parented to an object
 * that outlives the call, and they pass on to the widget whatever they don't handle.
 */
#include "core/controls/ConsultasComun.h"

#include "platform/ui/Colores.h"
#include "platform/ui/Listas.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace ConsultasComun {

QColor ColorActiva() { return ui::StringToColor(QStringLiteral("$00DCBFA5")); }
QColor ColorCancelada() { return ui::StringToColor(QStringLiteral("$0099A7F7")); }
QColor ColorAmarillo() { return ui::StringToColor(QStringLiteral("$0094E7ED")); }

TModeloLista::TModeloLista(QObject* parent, std::vector<TColumna> columnas)
    : QAbstractTableModel(parent), FColumnas(std::move(columnas)) {}

// The reset makes attached views drop their selection and current row, even when the number of
// rows stays the same. The window's rows must already be in their new state, because views read
// them again once the reset ends.
void TModeloLista::Refresca(int filas) {
  beginResetModel();
  FFilas = filas;
  endResetModel();
}

// A valid parent is a row of the list, and rows have no children, so a tree view shows the model
// flat.
int TModeloLista::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FFilas; }
int TModeloLista::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FColumnas.size()); }

QVariant TModeloLista::data(const QModelIndex& index, int role) const {
  // Texto and Fondo are not called for a row at or past the count given to the last Refresca, so
  // that count must not exceed the rows the window holds.
  if (!index.isValid() || index.row() >= FFilas || index.column() >= int(FColumnas.size())) return {};
  const TColumna& c = FColumnas[size_t(index.column())];
  switch (role) {
  case Qt::DisplayRole: return c.Texto(index.row());
  case Qt::TextAlignmentRole: return c.Derecha ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
  case Qt::BackgroundRole: return Fondo ? Fondo(index.row()) : QVariant();
  // Fondo runs again here and may run several times for one cell while painting, so it should be
  // cheap and free of side effects. A row whose Fondo returns an invalid QVariant keeps the
  // style's letter colour.
  case Qt::ForegroundRole: return LetraNegra && Fondo && Fondo(index.row()).isValid() ? QVariant(QColor(Qt::black)) : QVariant();
  default: return {};
  }
}

QVariant TModeloLista::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(FColumnas.size())) return {};
  return FColumnas[size_t(section)].Titulo;
}

QTreeView* CreaLista(QWidget* parent, const char* nombre, QAbstractItemModel* modelo) {
  auto* v = ui::CreaLista(parent, QLatin1String(nombre), modelo);
  // In this mode the header sets the widths itself and the user cannot drag them; the last column
  // still takes the space left over.
  v->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  v->header()->setStretchLastSection(true);
  return v;
}

QLineEdit* Campo(QWidget* parent, const char* nombre, bool soloLectura, bool numerico) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(nombre));
  e->setReadOnly(soloLectura);
  if (numerico) e->setAlignment(Qt::AlignRight);
  return e;
}

QDateTimeEdit* Fecha(QWidget* parent, const char* nombre) {
  auto* d = new QDateTimeEdit(parent);
  d->setObjectName(QLatin1String(nombre));
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  // The time of day stays in the value though the format hides it, and DiasEntre counts it.
  d->setDateTime(QDateTime::currentDateTime());
  return d;
}

QLabel* Leyenda(QWidget* parent, const char* nombre, const QString& texto, const QColor& color) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QLatin1String(nombre));
  l->setAlignment(Qt::AlignCenter);
  // A label does not paint its own background by default; without this the Window colour set below
  // would not show.
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, color);
  p.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(p);
  l->setMinimumWidth(90);
  return l;
}

std::pair<QLabel*, QLabel*> Leyendas(QWidget* parent, QBoxLayout* pie) {
  QLabel* activa = Leyenda(parent, "pnlActiva", QStringLiteral("Activa"), ColorActiva());
  QLabel* cancelada = Leyenda(parent, "pnlCancelada", QStringLiteral("Cancelada"), ColorCancelada());
  pie->addWidget(activa);
  pie->addWidget(cancelada);
  return {activa, cancelada};
}

void Rotulos(QBoxLayout* l, QWidget* parent, std::initializer_list<TRotulo> campos) {
  for (auto [texto, campo] : campos) {
    l->addWidget(new QLabel(QString::fromUtf8(texto), parent));
    l->addWidget(campo);
  }
}

// With three captions and fila 2, rows 2, 3 and 4 are filled and 5 is returned, ready to be the
// fila of the next call.
int Rotulos(QGridLayout* g, QWidget* parent, std::initializer_list<TRotulo> campos, int fila) {
  for (auto [texto, campo] : campos) {
    g->addWidget(new QLabel(QString::fromUtf8(texto), parent), fila, 0);
    g->addWidget(campo, fila++, 1);
  }
  return fila;
}

void DisponeBusqueda(QWidget* tab, QWidget* criterios, std::initializer_list<QWidget*> derecha, QWidget* lista,
                     QLayout* pie) {
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(criterios, 1);
  auto* columna = new QVBoxLayout;
  for (QWidget* w : derecha) columna->addWidget(w);
  columna->addStretch();
  arriba->addLayout(columna);
  // This installs the layout on tab, so tab must not have one yet.
  auto* l = new QVBoxLayout(tab);
  l->addLayout(arriba);
  l->addWidget(lista, 1);
  l->addLayout(pie);
}

QCheckBox* Casilla(QWidget* parent, const char* nombre, const QString& texto) {
  auto* c = new QCheckBox(texto, parent);
  c->setObjectName(QLatin1String(nombre));
  return c;
}

QHBoxLayout* EnLinea(std::initializer_list<QWidget*> widgets) {
  auto* h = new QHBoxLayout;
  h->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets)
    if (w) h->addWidget(w);
  // The stretch takes the spare width, so the widgets stay together at the left instead of
  // spreading out.
  h->addStretch();
  return h;
}

void FilaCriterio(QGridLayout* g, int& fila, QCheckBox* chk, std::initializer_list<QWidget*> entradas, QWidget* foco,
                  QComboBox* primera) {
  // Criterio calls setVisible on each entry without a null test, so the nulls are dropped here
  // first.
  std::vector<QWidget*> mostrar;
  for (QWidget* w : entradas)
    if (w) mostrar.push_back(w);
  g->addWidget(chk, fila, 0);
  // A lone widget goes straight into the cell and can fill the column. A list such as {campo,
  // nullptr} has size 2 and goes through EnLinea, whose stretch keeps it at the left.
  if (entradas.size() == 1 && mostrar.size() == 1) g->addWidget(mostrar.front(), fila, 1);
  else g->addLayout(EnLinea(entradas), fila, 1);
  ++fila;
  Criterio(chk, mostrar, foco, primera);
}

void Criterio(QCheckBox* chk, const std::vector<QWidget*>& entradas, QWidget* foco, QComboBox* primera) {
  // toggled fires only on a change, so the starting visibility is set here from the box's present
  // state, without moving the focus.
  for (QWidget* w : entradas) w->setVisible(chk->isChecked());
  // The list is copied into the lambda, but the widgets are held as plain pointers: they must live
  // as long as chk can be toggled.
  QObject::connect(chk, &QCheckBox::toggled, chk, [entradas, foco, primera](bool marcado) {
    for (QWidget* w : entradas) w->setVisible(marcado);
    // Unticking only hides the inputs; what they hold is kept for the next tick.
    if (!marcado) return;
    // The default is chosen before the focus moves, and a choice made earlier is left alone.
    if (primera && primera->currentIndex() < 0 && primera->count() > 0) primera->setCurrentIndex(0);
    if (foco) foco->setFocus();
  });
}

namespace {

// One instance serves the criteria widgets and the list alike, telling them apart by the watched
// object. Enter with a modifier held is passed on untouched.
class TFiltroEnter : public QObject {
public:
  TFiltroEnter(QObject* dueno, QTreeView* lista, std::function<void()> buscar, std::function<void()> seleccionar)
      : QObject(dueno), FLista(lista), FBuscar(std::move(buscar)), FSeleccionar(std::move(seleccionar)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->modifiers() != Qt::NoModifier) return false;
    // A calendar takes its own Enter.
    for (QObject* o = watched; o; o = o->parent())
      if (qobject_cast<QCalendarWidget*>(o)) return false;
    if (watched == FLista) {
      if (FSeleccionar) FSeleccionar();
      // Enter is consumed in the list even without FSeleccionar, so neither the view nor a default
      // button acts on it.
      return true;
    }
    if (FBuscar) FBuscar();
    return true;
  }

private:
  QTreeView* FLista;
  std::function<void()> FBuscar;
  std::function<void()> FSeleccionar;
};

class TFiltroCierre : public QObject {
public:
  TFiltroCierre(QObject* dueno, std::function<void()> alCerrar) : QObject(dueno), FAlCerrar(std::move(alCerrar)) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && FAlCerrar) FAlCerrar();
    // The filter only listens; the popup must still receive its Hide event.
    return false;
  }

private:
  std::function<void()> FAlCerrar;
};

} // namespace

void TeclaArticulos(QWidget* ventana, QAbstractButton* boton)
{
  auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), ventana);
  f9->setObjectName(QStringLiteral("atajoArticulos"));
  f9->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(f9, &QShortcut::activated, boton, [boton] {
    // click() already ignores a disabled button but would still press a hidden one, hence the
    // visibility test.
    if (boton->isVisible() && boton->isEnabled())
      boton->click();
  });
}

void TeclaEnter(QObject* dueno, const std::vector<QWidget*>& criterios, QTreeView* lista, std::function<void()> buscar,
                std::function<void()> seleccionar) {
  auto* f = new TFiltroEnter(dueno, lista, std::move(buscar), std::move(seleccionar));
  for (QWidget* c : criterios) {
    c->installEventFilter(f);
    // The children are collected at this moment, at any depth. Widgets added to the criteria later
    // are not watched, so call this once they are built.
    for (QWidget* w : c->findChildren<QWidget*>()) w->installEventFilter(f);
  }
  if (lista) lista->installEventFilter(f);
}

void AlCerrarCalendario(QDateTimeEdit* picker, std::function<void()> alCerrar) {
  QCalendarWidget* cal = picker->calendarWidget();
  // The picker has no calendar unless its calendar popup is on, as Fecha sets it; alCerrar is then
  // dropped.
  if (!cal) return;
  auto* f = new TFiltroCierre(picker, std::move(alCerrar));
  // The drop-down is a window around the calendar, and closing it hides that window, so the filter
  // goes there.
  QWidget* popup = cal->window();
  (popup && popup != cal ? popup : static_cast<QWidget*>(cal))->installEventFilter(f);
}

// The division drops the part day: 30 days and 23 hours are 2,674,800 seconds and count as 30,
// which ReglaTreintaDias accepts; 31 full days count as 31 and make it act.
qint64 DiasEntre(const QDateTime& a, const QDateTime& b) { return qAbs(a.secsTo(b)) / 86400; }

void ReglaTreintaDias(QDateTimeEdit* inicio, const QDateTimeEdit* fin) {
  if (DiasEntre(inicio->dateTime(), fin->dateTime()) > 30)
    inicio->setDateTime(QDateTime::currentDateTime().addSecs(-720 * 3600));
}

} // namespace ConsultasComun
