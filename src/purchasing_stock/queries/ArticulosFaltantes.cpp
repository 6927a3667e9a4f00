/*
 * Keeps the shop's list of missing articles: a grid over the ArtFaltantes table where a typed code
 * adds a line and menu commands change, delete, empty or print lines. A code goes through
 * BuscaArticulo, which resolves it to an article, stores the row and then shows it; the search
 * dialog joins the same path by filling the code box. A grid row's index doubles as its stored
 * orden, so edits to one line go through EnFilaVigente, which locks and compares the stored row
 * before writing. Several registers share the table, so a mismatch with the screen reloads the
 * grid through InicializaModulo.
 */
#include "purchasing_stock/queries/ArticulosFaltantes.h"

#include "cash_reports/ImpresionComun.h"
#include "catalogue/ArticuloBusq.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/dialogs/Cantidad.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Atajos.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Listas.h"
#include "platform/ui/Mayusculas.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using rezFunc::Recorta;

namespace ArticulosFaltantesTypes {

// Has to run again after a change to Precio, Descuento or Cantidad, since both results are stored
// and not worked out on reading. Descuento is a percentage: with Precio 80 and Descuento 25 the
// net price is 0.75 * 80 = 60, and a Cantidad of 2.5 gives an Importe of 150.
void TArticuloItem::Recalcula() {
  PrecioNeto = money::Currency::fromDouble((1.0 - Descuento / 100.0) * Precio.toDouble());
  // Uses the net price set just above, so the two assignments can't be swapped.
  Importe = PrecioNeto * money::Currency::fromDouble(Cantidad);
}

} // namespace ArticulosFaltantesTypes

namespace ArticulosFaltantes {

using ArticulosFaltantesTypes::TArticuloItem;

namespace {

// Wraps the handlers that Qt calls directly, the menu actions and Enter in the boxes: Qt does not
// support an exception leaving a slot or an event handler.
template <class F>
void Protege(F&& accion) {
  rezFunc::ProtegeAccion(std::forward<F>(accion), QStringLiteral("Error"));
}

db::TZConnection& Base() { return dm::dmDatos->sqlBase; }

// Empty text gives a null QChar, because at(0) on an empty string is out of range.
QChar Primera(const QString& texto) { return texto.isEmpty() ? QChar() : texto.at(0); }

// Stock and serial-number flag of the article (0 and false when it is gone).
void ExistenciaYSerie(TArticuloItem& item) {
  db::TSql s(Base(), QStringLiteral("SELECT a.existencia, a.use_SN FROM articulos a WHERE a.clave = :clave"));
  db::TZQuery& q = s.p(QStringLiteral("clave"), item.Clave).Abre();
  item.Existencia = q.Eof() ? 0 : q.Fields(0).AsFloat();
  // The flag is stored as text: "1" means true and other text false. The Eof test comes first so
  // that no field is read from an empty result.
  item.UseSN = !q.Eof() && Recorta(q.Fields(1).AsString()) == QLatin1String("1");
}

// The stored row (its articulo, codigo and unidad) is the screen's line: same article, code and
// unit.
bool MismaFila(const TArticuloItem& item, db::TZQuery& q) {
  // The query must stand on a row and select these three columns. A null articulo matches no line.
  // The texts pass through Recorta here as they did when the line was loaded, so both sides are
  // cut alike. The quantity is left out of the comparison: a line whose quantity changed elsewhere
  // still counts as the same line.
  const db::TZField& articulo = q.FieldByName(QStringLiteral("articulo"));
  return !articulo.IsNull() && articulo.AsInteger() == item.Clave &&
         Recorta(q.FieldByName(QStringLiteral("codigo")).AsString()) == item.Codigo &&
         Recorta(q.FieldByName(QStringLiteral("unidad")).AsString()) == item.NombreUnidad;
}

// Tells whether the unit is one of the article's equivalent units. The stored list row does not
// carry this, so a load has to ask again; the quantity dialog later uses it to allow decimals.
bool EsEquivalencia(int articulo, int unidad) {
  return !db::TSql(Base(), QStringLiteral("SELECT articulo FROM equivalencias WHERE unidad_equi = :u AND articulo = :a"))
              .p(QStringLiteral("u"), unidad)
              .p(QStringLiteral("a"), articulo)
              .Abre()
              .Eof();
}

} // namespace

// The callback does the first load. The constructor only builds the widgets and reads no data, so
// a form made without it shows an empty grid.
void Registra(Modulos::TRegistro& registro) {
  registro.RegistraModulo<TfrmArticulosFaltantes>(QStringLiteral("mnuFaltantes"), false, true,
                                                  [](TfrmArticulosFaltantes* frm) { frm->InicializaModulo(); });
}

// --- The grid ------------------------------------------------------------------------------

class TModeloFaltantes : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  // Owns the lines, in orden. Changes to its length go through Agrega, Quita and Vacia, which tell
  // the view about them; changing the vector directly would leave the view with stale rows.
  std::vector<std::unique_ptr<TArticuloItem>> Items;

  void Agrega(std::unique_ptr<TArticuloItem> item) {
    // Announces the new row at the current size, before the vector grows, as Qt requires.
    beginInsertRows({}, int(Items.size()), int(Items.size()));
    Items.push_back(std::move(item));
    endInsertRows();
  }
  // Does not check the range: fila must be an existing row. The item is destroyed here, so
  // references to it end with this call.
  void Quita(int fila) {
    beginRemoveRows({}, fila, fila);
    Items.erase(Items.begin() + fila);
    endRemoveRows();
  }
  void Vacia() {
    // A model reset also drops the view's current index, so FilaActual gives -1 until Selecciona
    // picks a row again.
    beginResetModel();
    Items.clear();
    endResetModel();
  }
  // Needed after an item is edited in place, as the view does not see changes made through the
  // pointer.
  void Repinta(int fila) { emit dataChanged(index(fila, 0), index(fila, columnCount() - 1)); }
  // A valid parent has no children: the model is a flat table, not a tree, although a QTreeView
  // shows it.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(Items.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
  QVariant data(const QModelIndex& index, int role) const override {
    // An invalid index has row -1 and ends here too.
    if (index.row() < 0 || index.row() >= int(Items.size())) return {};
    const TArticuloItem& item = *Items[size_t(index.row())];
    if (role == Qt::TextAlignmentRole) {
      if (index.column() == 4) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (index.column() == 5) return int(Qt::AlignCenter);
      return {};
    }
    if (role != Qt::DisplayRole) return {};
    // Columns 0 and 1 have no text and fall through to the empty value, in line with their blank
    // titles.
    switch (index.column()) {
    case 2: return item.Codigo;
    case 3: return item.Articulo;
    case 4: return ui::FormatFloat(QStringLiteral("#,##0.00"), item.Cantidad);
    case 5: return item.NombreUnidad;
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titulos[] = {"", "", "Código", "Artículo", "Cantidad", "Unidad"};
    return section >= 0 && section < 6 ? QString::fromUtf8(titulos[section]) : QString();
  }
};

// --- Construction --------------------------------------------------------------------------

TfrmArticulosFaltantes::TfrmArticulosFaltantes(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmArticulosFaltantes"));
  setWindowTitle(QStringLiteral("Consulta de Faltantes"));
  // Comes before CreaControles, which hands the model to the grid.
  modelo_ = new TModeloFaltantes(this);
  CreaControles();
}

TfrmArticulosFaltantes::~TfrmArticulosFaltantes() = default;

const std::vector<std::unique_ptr<TArticuloItem>>& TfrmArticulosFaltantes::Lista() const { return modelo_->Items; }

// Gives -1 when no row is current; the commands test for that before they index the list.
int TfrmArticulosFaltantes::FilaActual() const {
  const int fila = lstArticulos->currentIndex().row();
  return fila >= 0 && fila < int(modelo_->Items.size()) ? fila : -1;
}

void TfrmArticulosFaltantes::CreaControles() {
  lstArticulos = ui::CreaLista(this, QStringLiteral("lstArticulos"), modelo_);
  lstArticulos->setColumnWidth(0, 12);
  lstArticulos->setColumnWidth(1, 12);
  lstArticulos->setColumnWidth(2, 150);
  lstArticulos->setColumnWidth(3, 350);
  lstArticulos->setColumnWidth(4, 100);
  lstArticulos->setColumnWidth(5, 90);
  // The filter on the grid and on both boxes feeds eventFilter, which keeps the focus in the code
  // box and passes the arrow keys to the grid.
  lstArticulos->installEventFilter(this);

  txtCodigo = new QLineEdit(this);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  txtCodigo->setMaxLength(20);
  ui::MayusculasAlEditar(txtCodigo);
  txtDescripcion = new QLineEdit(this);
  txtDescripcion->setObjectName(QStringLiteral("txtDescripcion"));
  txtDescripcion->setMaxLength(20);
  ui::MayusculasAlEditar(txtDescripcion);
  txtCodigo->installEventFilter(this);
  txtDescripcion->installEventFilter(this);

  btnEliminarTodos = ui::Boton(this, QStringLiteral("Eliminar Todos"), QStringLiteral("btnEliminarTodos"));
  btnCantidad = ui::Boton(this, QStringLiteral("Cantidad - F7"), QStringLiteral("btnCantidad"));
  btnArticulos = ui::Boton(this, QStringLiteral("Artículos - F9"), QStringLiteral("btnArticulos"));
  btnEliminar = ui::Boton(this, QStringLiteral("Eliminar - Supr"), QStringLiteral("btnEliminar"));
  btnImprimir = ui::Boton(this, QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"));

  pmArticulos = new QMenu(this);
  pmArticulos->setObjectName(QStringLiteral("pmArticulos"));
  // Builds one command: the action, its shortcut, its popup menu entry and the call to the method
  // through Protege. Whichever way the command is started, it ends in that one connection.
  auto accion = [this](const char* nombre, const QString& texto, const QKeySequence& atajo, void (TfrmArticulosFaltantes::*m)()) {
    auto* a = new QAction(texto, this);
    a->setObjectName(QLatin1String(nombre));
    a->setShortcut(atajo);
    // The key works while the focus is in this widget or one of its children, so the same key in
    // another window does not reach this list.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context is judged against the widgets the action belongs to, so being in the
    // popup menu alone would not make the key work here.
    addAction(a);
    pmArticulos->addAction(a);
    connect(a, &QAction::triggered, this, [this, m] { Protege([this, m] { (this->*m)(); }); });
    return a;
  };
  mnuCantidad = accion("mnuCantidad", QStringLiteral("Cantidad"), QKeySequence(Qt::Key_F7), &TfrmArticulosFaltantes::mnuCantidadClick);
  mnuArticulos = accion("mnuArticulos", QStringLiteral("Articulos"), QKeySequence(Qt::Key_F9), &TfrmArticulosFaltantes::mnuArticulosClick);
  mnuDelete = accion("mnuDelete", QStringLiteral("Eliminar"), QKeySequence(Qt::Key_Delete), &TfrmArticulosFaltantes::mnuDeleteClick);
  mnuDeleteAll = accion("mnuDeleteAll", QStringLiteral("Eliminar Todos"), QKeySequence(Qt::CTRL | Qt::Key_X),
                        &TfrmArticulosFaltantes::mnuDeleteAllClick);
  mnuImprimir = accion("mnuImprimir", QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P),
                       &TfrmArticulosFaltantes::mnuImprimirClick);
  lstArticulos->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the point arrives in viewport coordinates, hence the mapping through
  // viewport() and not through the grid itself.
  connect(lstArticulos, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmArticulos->popup(lstArticulos->viewport()->mapToGlobal(p)); });

  // The buttons trigger the actions instead of calling the methods, so a click also runs under
  // Protege.
  connect(btnEliminarTodos, &QPushButton::clicked, mnuDeleteAll, &QAction::trigger);
  connect(btnCantidad, &QPushButton::clicked, mnuCantidad, &QAction::trigger);
  connect(btnArticulos, &QPushButton::clicked, mnuArticulos, &QAction::trigger);
  connect(btnEliminar, &QPushButton::clicked, mnuDelete, &QAction::trigger);
  connect(btnImprimir, &QPushButton::clicked, mnuImprimir, &QAction::trigger);

  auto* campos = new QHBoxLayout;
  auto* lc = new QLabel(QStringLiteral("Código del producto:"), this);
  lc->setBuddy(txtCodigo);
  auto* ld = new QLabel(QStringLiteral("Descripción del producto:"), this);
  ld->setBuddy(txtDescripcion);
  campos->addWidget(lc);
  campos->addWidget(txtCodigo, 1);
  campos->addWidget(ld);
  campos->addWidget(txtDescripcion, 1);
  auto* botones = new QHBoxLayout;
  for (QPushButton* b : {btnEliminarTodos, btnCantidad, btnArticulos, btnEliminar, btnImprimir}) botones->addWidget(b);
  auto* l = new QVBoxLayout(this);
  l->addWidget(lstArticulos, 1);
  l->addLayout(campos);
  l->addLayout(botones);
}

void TfrmArticulosFaltantes::CodigoFoco() { txtCodigo->setFocus(); }

// Returning true consumes the event; whatever is not handled here goes on to QWidget. For a
// ShortcutOverride the decision is left to AtajoDeLaVentana.
bool TfrmArticulosFaltantes::eventFilter(QObject* watched, QEvent* event) {
  // The window's command keys (Ctrl+X "Eliminar Todos") win over the boxes' own editing keys;
  // Del edits a box that has text.
  if (event->type() == QEvent::ShortcutOverride && (watched == txtCodigo || watched == txtDescripcion) &&
      ui::AtajoDeLaVentana(*this, *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event)))
    return true;
  // The focus change is queued so that it runs after the grid has dealt with its own FocusIn; the
  // event itself is not consumed.
  if (event->type() == QEvent::FocusIn && watched == lstArticulos) {
    // The grid only shows the list: the typing goes on in the code box.
    QMetaObject::invokeMethod(this, [this] { txtCodigo->setFocus(); }, Qt::QueuedConnection);
  } else if (event->type() == QEvent::KeyPress && (watched == txtCodigo || watched == txtDescripcion)) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
      // A copy of the key goes straight to the grid, which moves its current row while the focus
      // stays in the box. sendEvent delivers before it returns, so a local event object is enough.
      QKeyEvent copia(QEvent::KeyPress, k->key(), k->modifiers());
      QCoreApplication::sendEvent(lstArticulos, &copia);
      return true;
    }
    // Enter is consumed even when the box is empty and nothing is searched.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (watched == txtCodigo && !txtCodigo->text().isEmpty())
        Protege([this] { BuscaArticulo(); });
      else if (watched == txtDescripcion && !txtDescripcion->text().trimmed().isEmpty())
        Protege([this] { txtDescripcionEnter(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A row out of range, such as the -1 that callers pass for an empty list, leaves the selection
// alone and just moves the focus.
void TfrmArticulosFaltantes::Selecciona(int fila) {
  if (fila >= 0 && fila < modelo_->rowCount()) lstArticulos->setCurrentIndex(modelo_->index(fila, 2));
  txtCodigo->setFocus();
}

// --- Load ----------------------------------------------------------------------------------

void TfrmArticulosFaltantes::InicializaModulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulosFaltantes.InicializaModulo"));
  // Emptying first lets the method serve as a reload as well, as ListaCambiada and BuscaArticulo
  // use it. It destroys the old items, so a caller can't keep references to them across this call.
  modelo_->Vacia();
  // The unit is stored by name and several units may share one: one key per row, so every
  // stored row comes back exactly once.
  db::TSql s(Base(), QStringLiteral("SELECT v.orden, v.articulo, v.codigo, v.descrip, v.cantidad, v.precio, v.comentario, "
                                    "v.unidad, (SELECT FIRST 1 u.clave FROM unidades u WHERE u.nombre = v.unidad "
                                    "ORDER BY u.clave) AS cveunidad, a.ult_costo, a.tipo "
                                    "FROM ArtFaltantes v LEFT JOIN articulos a ON v.articulo = a.clave ORDER BY v.orden"));
  // Rows are appended in orden, which is what lets the grid index stand for the stored position.
  // The left join keeps rows whose article no longer exists.
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    // A row without an article key is not shown; MismaFila could not match it, and
    // mnuDeleteAllClick leaves such rows out of its comparison too.
    if (q.FieldByName(QStringLiteral("articulo")).IsNull()) continue;
    auto item = std::make_unique<TArticuloItem>();
    item->Clave = q.FieldByName(QStringLiteral("articulo")).AsInteger();
    item->Codigo = Recorta(q.FieldByName(QStringLiteral("codigo")).AsString());
    item->Articulo = Recorta(q.FieldByName(QStringLiteral("descrip")).AsString());
    item->Comentario = Recorta(q.FieldByName(QStringLiteral("comentario")).AsString());
    item->NombreUnidad = Recorta(q.FieldByName(QStringLiteral("unidad")).AsString());
    item->Cantidad = q.FieldByName(QStringLiteral("cantidad")).AsFloat();
    item->Precio = q.FieldByName(QStringLiteral("precio")).AsCurrency();
    item->ClaveUnidad = q.FieldByName(QStringLiteral("cveunidad")).AsInteger();
    item->Costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
    // The article's type keeps deciding, as when the row was added, whether its quantity
    // takes a fraction.
    item->Tipo = q.FieldByName(QStringLiteral("tipo")).IsNull() ? 0 : q.FieldByName(QStringLiteral("tipo")).AsInteger();
    // Follows the reading of price and quantity, which it needs.
    item->Recalcula();
    ExistenciaYSerie(*item);
    // Needs both Clave and ClaveUnidad, so it comes after they are filled.
    item->IsEquivalencia = EsEquivalencia(item->Clave, item->ClaveUnidad);
    modelo_->Agrega(std::move(item));
  }
  // Puts the last line in view; an empty list gives -1, which only sets the focus.
  Selecciona(modelo_->rowCount() - 1);
}

// --- Adding --------------------------------------------------------------------------------

QString TfrmArticulosFaltantes::Prefijo() const {
  // Returns the typed quantity with its asterisk, so that a code picked in the dialog can be put
  // behind it: "3*AB" gives "3*", "AB" gives an empty string.
  const QString texto = txtCodigo->text();
  const int estrella = int(texto.indexOf(QLatin1Char('*')));
  return estrella < 0 ? QString() : texto.left(estrella + 1);
}

void TfrmArticulosFaltantes::BuscaArticulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulosFaltantes.BuscaArticulo"));
  // Splits the text at its first asterisk: "2.5*ABC" is quantity 2.5 of code ABC, while "ABC"
  // alone means a quantity of 1. A second asterisk stays in the code.
  const QString texto = txtCodigo->text();
  QString textoCantidad = QStringLiteral("1");
  QString codigo = texto.trimmed();
  const int estrella = int(texto.indexOf(QLatin1Char('*')));
  if (estrella >= 0) {
    textoCantidad = texto.left(estrella).trimmed();
    codigo = texto.mid(estrella + 1).trimmed();
    // An asterisk with nothing before it gets no message; the text is just selected for retyping.
    if (textoCantidad.isEmpty()) {
      txtCodigo->selectAll();
      txtCodigo->setFocus();
      return;
    }
  }
  bool ok = false;
  double cantidad = textoCantidad.toDouble(&ok);
  // Only a quantity above 0 and up to the largest one the shop takes ([Config] CantidadMaxima)
  // makes a line, as the quantity command asks.
  auto rechaza = [this] {
    // Shared by the check of the typed number and the later one that depends on the article's
    // type. The text stays in the box, selected, so typing replaces it.
    ui::MessageBox(kCantidadIncorrecta, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    txtCodigo->selectAll();
    txtCodigo->setFocus();
  };
  if (!ok || !std::isfinite(cantidad) || cantidad <= 0 || cantidad > Cantidad::CantidadMaxima()) {
    rechaza();
    return;
  }

  auto item = std::make_unique<TArticuloItem>();
  QString codigoArticulo = codigo;
  {
    // Looks first among the codes of equivalent units. A hit fixes the unit and swaps the typed
    // code for one of the article's own, because the next query searches the codigos table. FIRST
    // 1 is needed as an article can have several codes.
    db::TSql s(Base(), QStringLiteral("SELECT FIRST 1 e.articulo, e.unidad_equi, c.codigo AS cveArticulo, u.nombre AS nombreUnidad "
                                      "FROM equivalencias e LEFT JOIN codigos c ON (e.articulo = c.articulo) "
                                      "LEFT JOIN unidades u ON (u.clave = e.unidad_equi) WHERE e.codigo = :codigo"));
    db::TZQuery& q = s.p(QStringLiteral("codigo"), codigo).Abre();
    if (!q.Eof()) {
      item->IsEquivalencia = true;
      item->ClaveUnidad = q.FieldByName(QStringLiteral("unidad_equi")).AsInteger();
      item->NombreUnidad = Recorta(q.FieldByName(QStringLiteral("nombreUnidad")).AsString());
      codigoArticulo = Recorta(q.FieldByName(QStringLiteral("cveArticulo")).AsString());
    }
  }

  // The subquery finds the article by any of its codes and the outer query reads its data, so the
  // codigo returned may be another code of the same article. Articles with an estatus other than
  // 'A' or of tipo 4 are not found, nor is one without a matching unit, as the joins are inner
  // ones.
  db::TSql s(Base(), QStringLiteral("SELECT FIRST 1 a.clave, a.desc_larga, a.tipo, a.desc_auto, a.cantidad_cnt, a.categoria, "
                                    "a.departamento, a.iva, a.precio1, a.ult_costo, a.costoprom, a.existencia, a.Use_SN, "
                                    "c.codigo, u.nombre, u.clave AS unidad FROM articulos a, codigos c, unidades u "
                                    "WHERE u.clave = a.unidade AND a.clave = c.articulo AND a.estatus = 'A' AND a.tipo <> 4 "
                                    "AND a.clave IN (SELECT articulo FROM codigos WHERE codigo = :codigo)"));
  db::TZQuery& q = s.p(QStringLiteral("codigo"), codigoArticulo).Abre();
  if (q.Eof()) {
    ui::MessageBox(kNoExiste, QStringLiteral("Cancelar"), ui::MB_OK | ui::MB_ICONERROR);
    txtCodigo->setFocus();
    return;
  }
  item->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  item->Codigo = Recorta(q.FieldByName(QStringLiteral("codigo")).AsString());
  item->Articulo = Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString());
  item->Tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
  item->IVA = q.FieldByName(QStringLiteral("iva")).AsFloat();
  item->DescuentoAutomatico = Primera(Recorta(q.FieldByName(QStringLiteral("desc_auto")).AsString()));
  item->ControlInventario = Primera(Recorta(q.FieldByName(QStringLiteral("cantidad_cnt")).AsString()));
  item->Categoria = q.FieldByName(QStringLiteral("categoria")).AsInteger();
  item->Departamento = q.FieldByName(QStringLiteral("departamento")).AsInteger();
  item->Costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
  item->CostoPromedio = q.FieldByName(QStringLiteral("costoprom")).AsCurrency();
  item->Existencia = q.FieldByName(QStringLiteral("existencia")).AsFloat();
  item->UseSN = Recorta(q.FieldByName(QStringLiteral("Use_SN")).AsString()) == QLatin1String("1");
  // The unit found through an equivalent code takes precedence over the article's base unit.
  if (!item->IsEquivalencia) {
    item->NombreUnidad = Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    item->ClaveUnidad = q.FieldByName(QStringLiteral("unidad")).AsInteger();
  }
  // Read before the query is closed; it is the fallback price below.
  const money::Currency precio1 = q.FieldByName(QStringLiteral("precio1")).AsCurrency();
  q.Close();
  // Articles counted in whole units drop the fraction; less than one of them, or less than
  // the list's four decimals keep, is no quantity.
  if (item->Tipo > 2) cantidad = std::trunc(cantidad);
  // With Tipo 3, a typed 2.7 became 2 just above and passes, while 0.5 became 0 and is turned
  // down. Comparing as Currency also catches amounts such as 0.00001, which are above zero as a
  // double but nothing once stored.
  if (money::Currency::fromDouble(cantidad) <= money::Currency()) {
    rechaza();
    return;
  }
  item->Cantidad = cantidad;
  // A price set for this article in this unit comes first; precio1 serves when there is none or
  // its text can't be parsed.
  const QVariant precio = db::TSql(Base(), QStringLiteral("SELECT precio FROM precios WHERE articulo = :a AND unidad = :u"))
                              .p(QStringLiteral("a"), item->Clave)
                              .p(QStringLiteral("u"), item->ClaveUnidad)
                              .Escalar();
  item->Precio = precio.isValid() ? money::Currency::parse(precio.toString()).value_or(precio1) : precio1;
  item->Fecha = QDate::currentDate();
  // Comes after price and quantity are final.
  item->Recalcula();

  // The list is one for the shop: the new row goes after the last stored one, whatever this
  // screen shows. The shop-wide lock of shared lists is taken first (an empty list has no row
  // to lock), then the last row, so two registers adding at once take one position each.
  int fila = 0;
  // The block may be run again, so the position is worked out inside it from a fresh read and not
  // carried over. The item is not added to the model here, or a repeat could show it twice.
  db::ConReintentos(Base(), {}, [&] {
    ReglasCatalogo::BloqueaCatalogo(Base());
    const QVariant ultima = db::ConEspera([&] {
      return db::TSql(Base(), QStringLiteral("SELECT FIRST 1 orden FROM ArtFaltantes ORDER BY orden DESC "
                                             "FOR UPDATE WITH LOCK"))
          .Escalar();
    });
    // Positions start at 0: an empty table gives 0, and a last orden of 6 gives 7.
    fila = ultima.isValid() && !ultima.isNull() ? ultima.toInt() + 1 : 0;
    db::TSql(Base(), QStringLiteral("INSERT INTO ArtFaltantes (orden, articulo, codigo, descrip, cantidad, precio, comentario, unidad) "
                                    "VALUES (:orden, :articulo, :codigo, :descrip, :cantidad, :precio, :comentario, :unidad)"))
        .p(QStringLiteral("orden"), fila)
        .p(QStringLiteral("articulo"), item->Clave)
        .p(QStringLiteral("codigo"), item->Codigo)
        .p(QStringLiteral("descrip"), item->Articulo)
        .c(QStringLiteral("cantidad"), money::Currency::fromDouble(item->Cantidad))
        .c(QStringLiteral("precio"), item->Precio)
        .p(QStringLiteral("comentario"), item->Comentario)
        .p(QStringLiteral("unidad"), item->NombreUnidad)
        .Ejecuta();
  });
  // Cleared once the row is stored, so a failed insert leaves the typed text to try again.
  txtCodigo->clear();
  // With an unchanged list the new position equals the number of rows shown. If the screen shows 5
  // rows (0 to 4) and another register has added one at 5, this row gets 6, which differs from 5,
  // and the list is reloaded.
  if (fila != modelo_->rowCount()) {
    // Other registers changed the list meanwhile: the stored list, with the new row.
    InicializaModulo();
    Selecciona(fila);
    return;
  }
  modelo_->Agrega(std::move(item));
  Selecciona(fila);
}

// Puts the chosen code in the code box behind any quantity typed there, and returns false, with
// the box untouched, when the dialog closes without a choice. The caller then runs BuscaArticulo,
// which reads the box.
bool TfrmArticulosFaltantes::Elige(const QString& descripcion) {
  ArticuloBusq::TfrmArticuloBusq dlg(this);
  if (!descripcion.isEmpty()) dlg.sArticulo = descripcion;
  dlg.ShowModal();
  if (!dlg.bSelec) return false;
  txtCodigo->setText(Prefijo() + dlg.GetCodigo());
  return true;
}

void TfrmArticulosFaltantes::mnuArticulosClick() {
  if (Elige(QString())) BuscaArticulo();
  txtCodigo->setFocus();
}

void TfrmArticulosFaltantes::txtDescripcionEnter() {
  if (Elige(txtDescripcion->text().trimmed())) BuscaArticulo();
  // The description is cleared whether or not an article was chosen.
  txtDescripcion->clear();
  txtCodigo->setFocus();
}

// --- Changing ------------------------------------------------------------------------------

bool TfrmArticulosFaltantes::EnFilaVigente(int fila, const std::function<void()>& Cambio) {
  // Refers into the model, so it is good until ListaCambiada reloads the list at the end. Callers
  // must likewise not touch their own item when this method returns false.
  const TArticuloItem& item = *modelo_->Items[size_t(fila)];
  bool vigente = false;
  db::ConReintentos(Base(), {}, [&] {
    // Reset on each run, so a repeat does not keep the answer of an earlier attempt.
    vigente = false;
    int filas = 0;
    db::ConEspera([&] {
      filas = 0;
      db::TSql s(Base(), QStringLiteral("SELECT articulo, codigo, unidad FROM ArtFaltantes WHERE orden = :orden "
                                        "FOR UPDATE WITH LOCK"));
      s.p(QStringLiteral("orden"), fila);
      // Reads, and so locks, each row stored at this position. With no row, vigente stays false.
      for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
        ++filas;
        vigente = MismaFila(item, q);
      }
      return 0;
    });
    // Two stored rows at one position are no longer the one line this screen shows.
    vigente = vigente && filas == 1;
    // Runs in the same block as the lock, so no other register can alter the row between the
    // comparison and the write. As the block can repeat, Cambio should only write to the database;
    // callers update the model after this method returns true.
    if (vigente) Cambio();
  });
  // The message waits until the block has ended, so it does not hold up the locked work while the
  // user reads it.
  if (!vigente) {
    synlog::Log(synlog::sllWarning, QStringLiteral("La fila %1 de faltantes ya no es la de la pantalla").arg(fila));
    ListaCambiada();
  }
  return vigente;
}

// The reload destroys the shown items, so pointers and row numbers taken before this call no
// longer hold.
void TfrmArticulosFaltantes::ListaCambiada() {
  ui::MessageBox(kListaCambiada, QStringLiteral("Información"), ui::MB_OK | ui::MB_ICONINFORMATION);
  InicializaModulo();
}

void TfrmArticulosFaltantes::mnuCantidadClick() {
  const int fila = FilaActual();
  if (fila < 0) {
    ui::MessageBox(kSeleccionaArticulo, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    txtCodigo->setFocus();
    return;
  }
  // Stays usable after EnFilaVigente only when that returns true, since the list is not reloaded
  // then.
  TArticuloItem& item = *modelo_->Items[size_t(fila)];
  Cantidad::TfrmCantidad dlg(this);
  dlg.rCantidad = item.Cantidad;
  dlg.sTitulo = QStringLiteral("Cantidad");
  // Fractions are allowed for articles of Tipo 0 and for lines in an equivalent unit.
  dlg.bDecimales = item.Tipo == 0 || item.IsEquivalencia;
  // A quantity of 0 or less leaves the line as it was, without a message.
  if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.rCantidad > 0) {
    const double cantidad = dlg.rCantidad;
    const bool cambiada = EnFilaVigente(fila, [&] {
      // Only the quantity is new; price, unit and comment are written back with the values the
      // screen holds.
      db::TSql(Base(), QStringLiteral("UPDATE ArtFaltantes SET precio = :precio, cantidad = :cantidad, unidad = :unidad, "
                                      "comentario = :comentario WHERE orden = :orden"))
          .c(QStringLiteral("precio"), item.Precio)
          .c(QStringLiteral("cantidad"), money::Currency::fromDouble(cantidad))
          .p(QStringLiteral("unidad"), item.NombreUnidad)
          .p(QStringLiteral("comentario"), item.Comentario)
          .p(QStringLiteral("orden"), fila)
          .Ejecuta();
    });
    // The shown line changes after the stored one, so a refused or failed update leaves the grid
    // on the old quantity.
    if (cambiada) {
      item.Cantidad = cantidad;
      item.Recalcula();
      modelo_->Repinta(fila);
    }
  }
  txtCodigo->setFocus();
}

void TfrmArticulosFaltantes::mnuDeleteClick() {
  const int fila = FilaActual();
  if (fila < 0) {
    ui::MessageBox(kSeleccionaArticulo, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    txtCodigo->setFocus();
    return;
  }
  if (ui::MessageBox(kPreguntaEliminar, QStringLiteral("Eliminar"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK) {
    const bool quitada = EnFilaVigente(fila, [&] {
      // The delete has to come before the renumbering: if row 3 moved to 2 first, it would share
      // that position with the row being removed and go with it.
      db::TSql(Base(), QStringLiteral("DELETE FROM ArtFaltantes WHERE orden = :orden")).p(QStringLiteral("orden"), fila).Ejecuta();
      // Closes the gap, so index and orden stay equal: with rows 0 to 4, removing 2 turns 3 and 4
      // into 2 and 3, just as Quita shifts the grid.
      db::TSql(Base(), QStringLiteral("UPDATE ArtFaltantes SET orden = orden - 1 WHERE orden > :orden"))
          .p(QStringLiteral("orden"), fila)
          .Ejecuta();
    });
    if (quitada) {
      modelo_->Quita(fila);
      // Selects the line that moved into the place, or the new last one when the last was removed.
      // An empty list gives -1, which selects nothing.
      Selecciona(fila < modelo_->rowCount() ? fila : modelo_->rowCount() - 1);
    }
  }
  txtCodigo->setFocus();
}

void TfrmArticulosFaltantes::mnuDeleteAllClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulosFaltantes.mnuDeleteAllClick"));
  // The list emptied is the one on the screen. Under the lock the adding registers take, every
  // stored row is looked for among the screen's lines: a row another register added meanwhile,
  // never shown here, leaves the list as stored, shown again to be emptied knowingly. Rows
  // already removed elsewhere stand in nobody's way.
  bool vigente = false;
  db::ConReintentos(Base(), {}, [&] {
    ReglasCatalogo::BloqueaCatalogo(Base());
    vigente = db::ConEspera([&] {
      db::TSql s(Base(), QStringLiteral("SELECT articulo, codigo, unidad FROM ArtFaltantes WHERE articulo IS NOT NULL "
                                        "ORDER BY orden FOR UPDATE WITH LOCK"));
      // Built inside the repeated step, so each attempt starts again with all the lines on the
      // screen.
      std::vector<const TArticuloItem*> mostradas;
      for (const auto& item : modelo_->Items) mostradas.push_back(item.get());
      for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
        const auto vista = std::find_if(mostradas.begin(), mostradas.end(),
                                        [&](const TArticuloItem* item) { return MismaFila(*item, q); });
        if (vista == mostradas.end()) return false;
        // Each shown line can account for one stored row. If the screen has an article once and
        // the table now has it twice with the same code and unit, the second row finds no partner
        // and the list is not emptied.
        mostradas.erase(vista);
      }
      return true;
    });
    // Runs in the same block as the comparison, while its locks are held, so no row can be added
    // between the check and the delete.
    if (vigente) db::TSql(Base(), QStringLiteral("DELETE FROM ArtFaltantes")).Ejecuta();
  });
  if (!vigente) {
    synlog::Log(synlog::sllWarning, QStringLiteral("La lista de faltantes cambió en otra caja: no se vació"));
    ListaCambiada();
    txtCodigo->setFocus();
    return;
  }
  // Reached only when the stored list was emptied, so screen and table agree.
  modelo_->Vacia();
  txtCodigo->setFocus();
}

// --- Printing ------------------------------------------------------------------------------

void TfrmArticulosFaltantes::mnuImprimirClick() {
  if (ui::MessageBox(kPreguntaImprimir, QStringLiteral("Imprime faltantes"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES) {
    // The template reads ArtFaltantes through its own connection to the shop's database.
    ImpresionComun::TTrabajo t;
    t.ArchivoPlantilla = kPlantilla;
    t.Mensaje = kSinPlantilla;
    t.Impresora = rezConsts::sPrinterTicketName;
    t.Conexion = &Base();
    const ImpresionComun::TResultado r = t.Ejecuta();
    // A missing template gets no message here, since the job was given kSinPlantilla for its
    // message. Other failures are shown when the job has an error text.
    if (r != ImpresionComun::TResultado::Hecho && r != ImpresionComun::TResultado::SinPlantilla && !t.Error().isEmpty())
      ui::MessageBox(t.Error(), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
  txtCodigo->setFocus();
}

} // namespace ArticulosFaltantes
