/*
 * Fills the editor's two tree widgets from the document and carries choices made in them back to
 * it. Items hold their meaning in data roles: a field item its expression text, a report item the
 * raw pointer of its node. The data tree is rebuilt when the document is replaced or Llena is
 * called, and hands a field on by drag or by the Enter key. The report tree is rebuilt at each
 * document change too, and its selection runs both ways, with sincronizando_ stopping one
 * direction from setting off the other.
 */
#include "cash_reports/designer/DesignerArboles.h"

#include "platform/report/design/Documento.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QUndoStack>

using report::design::TDocumento;
using report::design::TNodo;

namespace DesignerArboles {

namespace {
constexpr int kNodo = Qt::UserRole;
// Set on field items alone, so an empty value here tells branches, datasets, variables and
// functions from fields.
constexpr int kCampo = Qt::UserRole + 1;

TNodo* NodoDe(const QTreeWidgetItem* it) { return it ? static_cast<TNodo*>(it->data(0, kNodo).value<void*>()) : nullptr; }

QString Titulo(const TNodo* n)
{
  const QString nombre = n->Nombre();
  return nombre.isEmpty() ? n->Clase : QStringLiteral("%1: %2").arg(nombre, n->Clase);
}
} // namespace

// --- Data tree ---------------------------------------------------------------------------

TArbolDatos::TArbolDatos(TDocumento* doc, QWidget* parent) : QTreeWidget(parent), doc_(doc)
{
  setObjectName(QStringLiteral("ArbolDatos"));
  setHeaderHidden(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  // Other changes to the data or variables don't reach this tree by themselves: whoever makes them
  // has to call Llena.
  connect(doc_, &TDocumento::documentoReemplazado, this, &TArbolDatos::Llena);
  Llena();
}

void TArbolDatos::Llena()
{
  clear();
  const auto datos = doc_->ArbolDatos();
  auto* ramaDatos = new QTreeWidgetItem(this, {QStringLiteral("Datos")});
  ramaDatos->setFlags(Qt::ItemIsEnabled);
  for (const auto& ds : datos.Datasets) {
    auto* r = new QTreeWidgetItem(ramaDatos, {ds.Nombre});
    r->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (const QString& campo : ds.Campos) {
      auto* c = new QTreeWidgetItem(r, {campo});
      // Field Total of dataset Ventas is kept as Ventas."Total".
      c->setData(0, kCampo, QStringLiteral("%1.\"%2\"").arg(ds.Nombre, campo));
      c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
  }
  auto* ramaVariables = new QTreeWidgetItem(this, {QStringLiteral("Variables")});
  ramaVariables->setFlags(Qt::ItemIsEnabled);
  for (const auto& v : datos.Variables) {
    auto* it = new QTreeWidgetItem(ramaVariables, {v.Nombre.trimmed()});
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  auto* ramaFunciones = new QTreeWidgetItem(this, {QStringLiteral("Funciones")});
  ramaFunciones->setFlags(Qt::ItemIsEnabled);
  // These items keep the default flags, but have no kCampo: mimeData returns null for them and no
  // drag starts.
  for (const QString& f : datos.Funciones)
    new QTreeWidgetItem(ramaFunciones, {f});
  expandToDepth(1);
}

void TArbolDatos::keyPressEvent(QKeyEvent* e)
{
  const QString campo = currentItem() ? currentItem()->data(0, kCampo).toString() : QString();
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !campo.isEmpty()) {
    Q_EMIT campoElegido(campo);
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

QStringList TArbolDatos::mimeTypes() const { return {QString::fromLatin1(report::design::kMimeCampo)}; }

// Carries one field, the first among the items, in two forms: the bare expression under the
// editor's own type and, as plain text, the same in brackets, such as [Ventas."Total"].
QMimeData* TArbolDatos::mimeData(const QList<QTreeWidgetItem*>& items) const
{
  for (const QTreeWidgetItem* it : items) {
    const QString campo = it->data(0, kCampo).toString();
    if (campo.isEmpty())
      continue;
    auto* m = new QMimeData;
    m->setData(QString::fromLatin1(report::design::kMimeCampo), campo.toUtf8());
    m->setText(QLatin1Char('[') + campo + QLatin1Char(']'));
    return m;
  }
  return nullptr;
}

// --- Report tree -------------------------------------------------------------------------

TArbolReporte::TArbolReporte(TDocumento* doc, QWidget* parent) : QTreeWidget(parent), doc_(doc)
{
  setObjectName(QStringLiteral("ArbolReporte"));
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(doc_, &TDocumento::cambiado, this, &TArbolReporte::Llena);
  connect(doc_, &TDocumento::documentoReemplazado, this, &TArbolReporte::Llena);
  connect(doc_, &TDocumento::seleccionCambiada, this, &TArbolReporte::SincronizaSeleccion);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (sincronizando_)
      return;
    std::vector<TNodo*> nodos;
    TNodo* pagina = nullptr;
    for (QTreeWidgetItem* it : selectedItems()) {
      TNodo* n = NodoDe(it);
      if (!n)
        continue;
      // The first page reached going up from the chosen elements wins when they lie on several
      // pages.
      for (TNodo* p = n; p && !pagina; p = p->Padre)
        if (p->EsPagina())
          pagina = p;
      // A page is not itself selected: choosing only a page empties the document's selection.
      if (!n->EsPagina())
        nodos.push_back(n);
    }
    if (pagina)
      Q_EMIT paginaElegida(pagina);
    // Selecciona brings seleccionCambiada back here; without the flag the tree would rebuild the
    // selection the user is still making.
    sincronizando_ = true;
    doc_->Selecciona(nodos);
    sincronizando_ = false;
  });
  Llena();
}

void TArbolReporte::Llena()
{
  // Clearing the tree changes its selection; unflagged, that would empty the document's selection
  // too.
  sincronizando_ = true;
  clear();
  for (TNodo* pagina : doc_->Paginas()) {
    auto* p = new QTreeWidgetItem(this, {Titulo(pagina)});
    p->setData(0, kNodo, QVariant::fromValue<void*>(pagina));
    const bool dialogo = pagina->EsDialogo();
    const auto bandas = dialogo ? std::vector<TNodo*>{} : doc_->Bandas(pagina);
    for (TNodo* banda : bandas) {
      auto* b = new QTreeWidgetItem(p, {Titulo(banda)});
      b->setData(0, kNodo, QVariant::fromValue<void*>(banda));
      for (TNodo* o : doc_->Objetos(banda)) {
        auto* it = new QTreeWidgetItem(b, {Titulo(o)});
        it->setData(0, kNodo, QVariant::fromValue<void*>(o));
      }
    }
    if (dialogo)
      for (TNodo* o : doc_->Objetos(pagina)) {
        auto* it = new QTreeWidgetItem(p, {Titulo(o)});
        it->setData(0, kNodo, QVariant::fromValue<void*>(o));
      }
  }
  expandAll();
  // Lowered before the call, because SincronizaSeleccion returns at once while it is set.
  sincronizando_ = false;
  SincronizaSeleccion();
}

QTreeWidgetItem* TArbolReporte::Elemento(const TNodo* nodo) const
{
  for (QTreeWidgetItemIterator it(const_cast<TArbolReporte*>(this)); *it; ++it)
    if (NodoDe(*it) == nodo)
      return *it;
  return nullptr;
}

void TArbolReporte::SincronizaSeleccion()
{
  if (sincronizando_)
    return;
  sincronizando_ = true;
  clearSelection();
  QTreeWidgetItem* primero = nullptr;
  for (TNodo* n : doc_->Seleccion())
    if (QTreeWidgetItem* it = Elemento(n)) {
      it->setSelected(true);
      if (!primero)
        primero = it;
    }
  // The current item goes along, so that the arrows go on from the chosen element.
  if (primero) {
    // NoUpdate moves the current item without touching the selection, which may hold several
    // elements.
    setCurrentItem(primero, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(primero);
  }
  sincronizando_ = false;
}

} // namespace DesignerArboles
