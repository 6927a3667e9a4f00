/*
 * Lists stock movements from a date on and shows, for the chosen one, the stock before it, the
 * quantities it moves and the stock that should follow, side by side. btnBuscarClick fills
 * HistorialManager; a change of the current header row then makes lstHistorialChange load the
 * three phases through CargaFase and pass them to VerificaExistencias. The list models hold no
 * data of their own but read the managers by row number, so a change in a manager must be followed
 * by a Refresca of its model. FChanging marks a load in progress and mutes the handlers that tie
 * the lists together.
 */
#include "purchasing_stock/queries/AnalisisInventario.h"

#include "catalogue/ArticuloBusq.h"
#include "core/controls/ConsultasComun.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mensajes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using AnalisisInventarioTypes::TDetalleManager;
using AnalisisInventarioTypes::THistorialItem;
using ConsultasComun::TModeloLista;
using money::Currency;
using rezFunc::ProtegeAccion;

namespace AnalisisInventario {
using AnalisisInventarioTypes::TDetalleItem;

namespace {

QString Cantidad(Currency c) { return ui::CurrToStr(c); }

// Shown before the first check of a movement, and put back by each new search.
const QString kSinSeleccion = QStringLiteral("No Seleccionado");

} // namespace

// Builds the criteria, then models, views and connections in that order: the accessors need the
// managers, the views need their models, and the connections need the selection models of the
// views.
TfrmAnalisisInventario::TfrmAnalisisInventario(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmAnalisisInventario"));
  setWindowTitle(QStringLiteral("Análisis de Inventario"));
  pgeGeneral = new QTabWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabBusqueda"));
  pgeGeneral->addTab(tab, QStringLiteral("Búsqueda"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(pgeGeneral);

  // Top panel.
  auto* arriba = new QWidget(tab);
  arriba->setObjectName(QStringLiteral("pnlCriterios"));
  auto* g = new QGridLayout(arriba);
  dtInicio = ConsultasComun::Fecha(arriba, "dtInicio");
  lblTipomovimiento = new QLabel(kSinSeleccion, arriba);
  lblTipomovimiento->setObjectName(QStringLiteral("lblTipomovimiento"));
  chkMovimiento = new QCheckBox(QStringLiteral("Movimiento:"), arriba);
  chkMovimiento->setObjectName(QStringLiteral("chkMovimiento"));
  cmbMovimiento = new QComboBox(arriba);
  cmbMovimiento->setObjectName(QStringLiteral("cmbMovimiento"));
  cmbMovimiento->addItems(AnalisisInventarioTypes::EventosFiltro());
  cmbMovimiento->setCurrentIndex(0);
  chkArticulo = new QCheckBox(QStringLiteral("A&rticulo:"), arriba);
  chkArticulo->setObjectName(QStringLiteral("chkArticulo"));
  // The search goes by iClave, not by this text; btnArticulosClick sets the two together.
  txtArticulo = ConsultasComun::Campo(arriba, "txtArticulo", true);
  txtArticulo->setEnabled(false);
  btnArticulos = ui::Boton(arriba, QStringLiteral("Buscar Art."), QStringLiteral("btnArticulos"));
  // Tab passes over the button, while a click still gives it the focus.
  btnArticulos->setFocusPolicy(Qt::ClickFocus);
  btnBuscar = ui::Boton(arriba, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  g->addWidget(new QLabel(QStringLiteral("Fecha:"), arriba), 0, 0);
  g->addWidget(dtInicio, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Tipo Movimiento:"), arriba), 0, 2);
  g->addWidget(lblTipomovimiento, 0, 3);
  g->addWidget(chkMovimiento, 1, 0);
  g->addWidget(cmbMovimiento, 1, 1);
  g->addWidget(chkArticulo, 1, 2);
  auto* art = new QHBoxLayout;
  art->addWidget(txtArticulo, 1);
  art->addWidget(btnArticulos);
  g->addLayout(art, 1, 3);
  g->addWidget(btnBuscar, 1, 4);
  g->setColumnStretch(3, 1);
  ConsultasComun::Criterio(chkMovimiento, {cmbMovimiento}, cmbMovimiento);
  ConsultasComun::Criterio(chkArticulo, {txtArticulo, btnArticulos});

  // The four lists side by side under their titles, in a box wider than the tab.
  auto* caja = new QWidget;
  caja->setObjectName(QStringLiteral("pnlListas"));
  // Below this width the scroll area scrolls sideways instead of squeezing the four lists; in a
  // wider tab setWidgetResizable lets the box grow.
  caja->setMinimumWidth(1500);
  auto* gl = new QGridLayout(caja);
  // Returns a reference into the manager with no check of r, so the row count given to the model
  // must not exceed HistorialManager.Count(). The accessors of the other three lists work the same
  // way.
  auto h = [this](int r) -> const THistorialItem& { return *HistorialManager.Items(r); };
  // The Clave column shows CveMovimiento, the key of the document that moved the stock, and not
  // the header's own key, by which CargaFase loads the phases.
  modeloHistorial_ = new TModeloLista(
      this, {{QStringLiteral("Clave"), [h](int r) { return QString::number(h(r).CveMovimiento); }, true},
             {QStringLiteral("Fecha"), [h](int r) { return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), h(r).Fecha); }},
             {QStringLiteral("Hora"), [h](int r) { return ui::FormatDateTime(QStringLiteral("hh:nn"), h(r).Hora); }},
             {QStringLiteral("Evento"), [h](int r) { return h(r).NombreEvento; }}});
  auto antes = [this](int r) -> const TDetalleItem& { return *BeforeChangeManager.Items(r); };
  modeloAntes_ = new TModeloLista(
      this, {{QStringLiteral("Orden"), [antes](int r) { return QString::number(antes(r).Orden); }, true},
             {QStringLiteral("Artículo"), [antes](int r) { return antes(r).Articulo; }},
             {QStringLiteral("Existencia"), [antes](int r) { return Cantidad(antes(r).Existencia); }, true},
             {QStringLiteral("Unidad"), [antes](int r) { return antes(r).NombreUnidad; }}});
  auto cambio = [this](int r) -> const TDetalleItem& { return *OnChangeManager.Items(r); };
  // In this phase Existencia holds the quantity moved, not a stock level, hence the heading
  // Cantidad.
  modeloCambio_ = new TModeloLista(
      this, {{QStringLiteral("Orden"), [cambio](int r) { return QString::number(cambio(r).Orden); }, true},
             {QStringLiteral("Cantidad"), [cambio](int r) { return Cantidad(cambio(r).Existencia); }, true},
             {QStringLiteral("Unidad"), [cambio](int r) { return cambio(r).NombreUnidad; }}});
  auto despues = [this](int r) -> const TDetalleItem& { return *AfterChangeManager.Items(r); };
  modeloDespues_ = new TModeloLista(
      this, {{QStringLiteral("Orden"), [despues](int r) { return QString::number(despues(r).Orden); }, true},
             {QStringLiteral("Existencia"), [despues](int r) { return Cantidad(despues(r).Existencia); }, true},
             {QStringLiteral("Unidad"), [despues](int r) { return despues(r).NombreUnidad; }}});
  // The colour depends on ErrorFound, which CargaFase does not set. lstHistorialChange refreshes
  // this list after VerificaExistencias has run, so the rows are drawn with the outcome of the
  // check.
  modeloDespues_->Fondo = [despues](int r) -> QVariant {
    return despues(r).ErrorFound ? ConsultasComun::ColorCancelada() : ConsultasComun::ColorAmarillo();
  };
  lstHistorial = ConsultasComun::CreaLista(caja, "lstHistorial", modeloHistorial_);
  lstBeforeChange = ConsultasComun::CreaLista(caja, "lstBeforeChange", modeloAntes_);
  lstOnChange = ConsultasComun::CreaLista(caja, "lstOnChange", modeloCambio_);
  lstAfterChange = ConsultasComun::CreaLista(caja, "lstAfterChange", modeloDespues_);
  int col = 0;
  for (auto [titulo, lista] : {std::pair{"Tipo de Movimiento", lstHistorial},
                               std::pair{"Existencia de los artículos antes del movimiento", lstBeforeChange},
                               std::pair{"Cantidades a modificar", lstOnChange},
                               std::pair{"Existencia que debe haber después del movimiento", lstAfterChange}}) {
    // The titles are narrow literals with accented letters, so they are decoded as UTF-8
    // explicitly.
    auto* t = new QLabel(QString::fromUtf8(titulo), caja);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    gl->addWidget(t, 0, col);
    gl->addWidget(lista, 1, col);
    // The before list, the one that also shows article names, gets 2 of the 5 stretch shares and
    // the others 1 each.
    gl->setColumnStretch(col, col == 1 ? 2 : 1);
    ++col;
  }
  auto* scroll = new QScrollArea(tab);
  scroll->setObjectName(QStringLiteral("sbListas"));
  // caja was created without a parent; the scroll area takes ownership of it here.
  scroll->setWidget(caja);
  scroll->setWidgetResizable(true);
  // Only sideways scrolling belongs to the box, as each list scrolls its own rows.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* lt = new QVBoxLayout(tab);
  lt->addWidget(arriba);
  lt->addWidget(scroll, 1);

  // With this policy the actions added to the widget form its right-click menu, so addAction below
  // serves both the menu and the shortcuts.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  mnuGetDocumento = new QAction(QStringLiteral("Obtener el nombre del documento (Compras)"), this);
  mnuGetDocumento->setObjectName(QStringLiteral("mnuGetDocumento"));
  mnuGetDocumento->setShortcut(QKeySequence(Qt::Key_F2));
  mnuFolioVenta = new QAction(QStringLiteral("Obtener el folio de la venta"), this);
  mnuFolioVenta->setObjectName(QStringLiteral("mnuFolioVenta"));
  mnuFolioVenta->setShortcut(QKeySequence(Qt::Key_F3));
  for (QAction* a : {mnuGetDocumento, mnuFolioVenta}) {
    // F2 and F3 act while the focus is in this form or one of its children, so the same keys stay
    // free for other forms in the same window.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  }

  connect(btnBuscar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnArticulos, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnArticulosClick(); }); });
  ConsultasComun::TeclaArticulos(this, btnArticulos);
  // The combo index itself is bound as he.Evento in the search, so the order of EventosFiltro()
  // must match the event codes. An index of -1, when nothing is selected, becomes 0.
  connect(cmbMovimiento, &QComboBox::currentIndexChanged, this, [this](int i) { FEvento = std::max(0, i); });
  connect(mnuGetDocumento, &QAction::triggered, this, [this] { ProtegeAccion([this] { mnuGetDocumentoClick(); }); });
  connect(mnuFolioVenta, &QAction::triggered, this, [this] { ProtegeAccion([this] { mnuFolioVentaClick(); }); });
  // An invalid index is passed on as -1, which lstHistorialChange ignores. Giving the view another
  // model would replace its selection model and drop this connection.
  connect(lstHistorial->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) { ProtegeAccion([this, i] { lstHistorialChange(i.isValid() ? i.row() : -1); }); });
  SigueSeleccion(lstBeforeChange, BeforeChangeManager);
  SigueSeleccion(lstOnChange, OnChangeManager);
  SigueSeleccion(lstAfterChange, AfterChangeManager);
  // The moved quantities stay beside their before rows.
  connect(lstBeforeChange->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    // Copying the raw scroll value works because both phases are loaded in the same order. The
    // link goes one way: scrolling lstOnChange does not move lstBeforeChange.
    if (!FChanging) lstOnChange->verticalScrollBar()->setValue(v);
  });
  // Enter searches from the criteria; in the header list it does not search again.
  ConsultasComun::TeclaEnter(this, {arriba}, lstHistorial, [this] { btnBuscar->click(); }, {});
}

// Members are destroyed after this body and the child widgets later still, in the QWidget
// destructor, so this is the place where the models can be emptied while the managers still exist.
TfrmAnalisisInventario::~TfrmAnalisisInventario() {
  // The lists read the managers, which go before the widgets do.
  for (TModeloLista* m : {modeloHistorial_, modeloAntes_, modeloCambio_, modeloDespues_}) m->Refresca(0);
}

// Copies the current row of a view into the focused item of its manager. For lstBeforeChange,
// FChanging works both ways: the handler does nothing during a load, and it raises the flag itself
// so that the scroll link stays quiet while it sets the item. The other two views follow without
// looking at the flag.
void TfrmAnalisisInventario::SigueSeleccion(QTreeView* vista, TDetalleManager& lista) {
  connect(vista->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, vista, &lista](const QModelIndex& i) {
    if (vista == lstBeforeChange) {
      if (FChanging) return;
      FChanging = true;
    }
    // Between a Clear and the following Refresca a view can still report a row the manager no
    // longer has; the bound turns that into no focused item.
    lista.SetFocusedItem(i.isValid() && i.row() < lista.Count() ? lista.Items(i.row()) : nullptr);
    if (vista == lstBeforeChange) FChanging = false;
  });
}

// Passes the current counts to the three phase models. The header list is not included, so code
// that changes HistorialManager refreshes modeloHistorial_ itself.
void TfrmAnalisisInventario::Refresca() {
  modeloAntes_->Refresca(BeforeChangeManager.Count());
  modeloCambio_->Refresca(OnChangeManager.Count());
  modeloDespues_->Refresca(AfterChangeManager.Count());
}

// Empties the phases and the headers before querying, so a failed query leaves empty lists and not
// the results of the previous search.
void TfrmAnalisisInventario::btnBuscarClick() {
  BeforeChangeManager.Clear();
  OnChangeManager.Clear();
  AfterChangeManager.Clear();
  Refresca();
  lblTipomovimiento->setText(kSinSeleccion);
  HistorialManager.Clear();
  modeloHistorial_->Refresca(0);

  QStringList s;
  s << QStringLiteral("SELECT he.clave, he.ID, he.Fecha, he.Hora, he.CveMovto, he.Evento")
    << QStringLiteral("FROM HistorialExistencia he");
  const bool porEvento = chkMovimiento->isChecked();
  // A ticked box with no article chosen yet (iClave is 0) does not filter, and the search covers
  // all articles.
  const bool porArticulo = chkArticulo->isChecked() && iClave != 0;
  // A header is listed once when any of its rows, in any phase, names the article; the
  // headers come from the article's rows (an IN subquery would be evaluated once per header).
  if (porArticulo)
    s << QStringLiteral("JOIN (SELECT DISTINCT hed.Historial FROM HistorialExistenciaDet hed WHERE hed.articulo = :articulo) x")
      << QStringLiteral("ON x.Historial = he.clave");
  // The date is a lower bound with no upper one: the chosen day and everything after it are
  // listed, newest header key first.
  s << QStringLiteral("WHERE he.Fecha >= :fecha");
  if (porEvento) s << QStringLiteral("AND he.Evento = :evento");
  s << QStringLiteral("ORDER BY he.clave DESC");
  db::TSql q(dm::dmDatos->sqlBase, s.join(QLatin1Char('\n')));
  q.p(QStringLiteral("fecha"), dtInicio->date());
  // Each optional parameter is bound under the same condition that added its placeholder, so the
  // text and the values stay in step.
  if (porEvento) q.p(QStringLiteral("evento"), FEvento);
  if (porArticulo) q.p(QStringLiteral("articulo"), iClave);
  for (db::TZQuery& r = q.Abre(); !r.Eof(); r.Next()) {
    THistorialItem* h = HistorialManager.Add();
    h->Clave = r.Fields(0).AsInteger();
    // ID may be NULL, which becomes 0, and is read as a 64-bit number.
    h->ID = r.Fields(1).IsNull() ? 0 : r.Fields(1).Value().toLongLong();
    h->Fecha = r.Fields(2).AsDateTime();
    h->Hora = r.Fields(3).AsDateTime();
    // The meaning of this key depends on Evento: the purchase for events 0 and 1, the sale for 2,
    // the count for 11.
    h->CveMovimiento = r.Fields(4).AsInteger();
    h->Evento = r.Fields(5).AsInteger();
    h->NombreEvento = AnalisisInventarioTypes::NombreEvento(h->Evento);
  }
  for (int i = 0; i < HistorialManager.Count(); ++i) HistorialManager.Items(i)->Tag = i;
  modeloHistorial_->Refresca(HistorialManager.Count());
  if (pgeGeneral->currentIndex() == 0) lstHistorial->setFocus();
}

// Replaces Lista with the rows of one phase of a header: Modulo 0 is the stock before, 1 the
// quantities moved, 2 the stock after. The view is not refreshed here; the caller does that once
// the three phases are in. A database error can leave Lista empty or partly filled.
void TfrmAnalisisInventario::CargaFase(TDetalleManager& Lista, int Historial, int Modulo) {
  Lista.Clear();
  // The warehouse each row's line moves: a purchase (and its cancellation) receives each line
  // in the line's own warehouse (comprasdet.almacen, the header's when it names none), at the
  // line's position in the purchase; any other document moves the header's warehouse.
  db::TSql q(dm::dmDatos->sqlBase,
             QStringLiteral("SELECT hd.Articulo, hd.Orden, a.desc_larga, hd.Existencia, hd.CantidadEqui, u.nombre, he.Evento,\n"
                            "COALESCE(CASE WHEN he.Evento IN (0, 1) THEN\n"
                            " (SELECT FIRST 1 NULLIF(cd.almacen, 0) FROM comprasdet cd\n"
                            "  WHERE cd.compra = he.CveMovto AND cd.orden = hd.Orden) END, he.Almacen, 0) AS Almacen,\n"
                            // A count's header keeps the count's key: the stock each article was
                            // counted against is in the count's applied lines.
                            "CASE WHEN he.Evento = 11 AND hd.Modulo = 1 THEN\n"
                            " (SELECT FIRST 1 id.existencia FROM inventdet id\n"
                            "  WHERE id.inventario = he.CveMovto AND id.articulo = hd.Articulo) END AS Contada,\n"
                            "COALESCE(a.tipo, 3) AS Tipo\n"
                            "FROM HistorialExistencia he\n"
                            "JOIN HistorialExistenciaDet hd ON (hd.historial = he.clave)\n"
                            "LEFT JOIN Articulos a ON (hd.articulo = a.clave)\n"
                            "LEFT JOIN Unidades u ON (hd.unidad = u.clave)\n"
                            "WHERE he.Clave = :clave AND hd.Modulo = :modulo\n"
                            // The three phases in one order, so that their rows stand side by side.
                            "ORDER BY hd.Orden, hd.Articulo"));
  q.p(QStringLiteral("clave"), Historial).p(QStringLiteral("modulo"), Modulo);
  for (db::TZQuery& r = q.Abre(); !r.Eof(); r.Next()) {
    TDetalleItem* d = Lista.Add();
    // The left joins keep a row whose article or unit is gone from its table; its name is then
    // blank instead of the row missing from one phase.
    d->Clave = r.Fields(0).AsInteger();
    d->Orden = r.Fields(1).AsInteger();
    d->Articulo = r.Fields(2).AsString().trimmed();
    d->Existencia = r.Fields(3).AsCurrency();
    // The equivalent quantity is taken for the moved phase alone; elsewhere, or when NULL, the
    // item keeps the value Add gave it.
    if (Modulo == 1 && !r.Fields(4).IsNull()) d->CantidadEqui = r.Fields(4).AsCurrency();
    d->NombreUnidad = r.Fields(5).AsString().trimmed();
    d->Evento = r.Fields(6).AsInteger();
    // For a purchase line with warehouse 2 under a header with warehouse 3 this is 2. If the line
    // has 0 or NULL, NULLIF and COALESCE fall back to 3, and with no header warehouse either it is
    // 0.
    d->Almacen = r.Fields(7).AsInteger();
    // Filled just for the moved phase of a count (event 11) whose article has a line in inventdet;
    // otherwise the subquery gives NULL and the field is left alone.
    if (!r.Fields(8).IsNull()) d->ExistenciaContada = r.Fields(8).AsCurrency();
    // Kits and services keep no stock: sales list their lines, no document moves them.
    const int tipo = r.Fields(9).AsInteger();
    // Types 1 and 2 do not move stock. An article without a type, or no longer in Articulos,
    // arrives as 3 through COALESCE and so counts as moving it.
    d->MueveExistencia = tipo != 1 && tipo != 2;
    d->Tag = Lista.Count() - 1;
  }
}

// Loads and checks the movement of a header row. Row -1, or one past the end while a search
// empties the list, is ignored. FChanging goes up before the managers are cleared, so the scroll
// link and the selection handler of the before list do not act on half-replaced rows.
void TfrmAnalisisInventario::lstHistorialChange(int row) {
  if (row < 0 || row >= HistorialManager.Count()) return;
  THistorialItem* h = HistorialManager.Items(row);
  HistorialManager.SetFocusedItem(h);
  FChanging = true;
  try {
    CargaFase(BeforeChangeManager, h->Clave, 0);
    CargaFase(OnChangeManager, h->Clave, 1);
    CargaFase(AfterChangeManager, h->Clave, 2);
  } catch (...) {
    // Without this reset a failed load would leave the before list's selection and scroll link
    // switched off. Refresca then matches the models to whatever was loaded, and the error goes on
    // to the caller.
    FChanging = false;
    Refresca();
    throw;
  }
  // The check compares the phases with one another, so it has to wait until all three are loaded,
  // and it runs before Refresca so that its marks on the items are shown.
  if (const auto etiqueta = AnalisisInventarioTypes::VerificaExistencias(BeforeChangeManager, OnChangeManager, AfterChangeManager))
    lblTipomovimiento->setText(*etiqueta);
  Refresca();
  // Lowered after Refresca, since resetting the models can itself move selections and scroll bars.
  FChanging = false;
}

// Goes by the current row of the view and gives nullptr when there is none. The item belongs to
// HistorialManager, so the pointer must not be kept past the next search.
const THistorialItem* TfrmAnalisisInventario::HeaderEnfocado() const {
  const QModelIndex i = lstHistorial->currentIndex();
  if (!i.isValid() || i.row() >= HistorialManager.Count()) return nullptr;
  return HistorialManager.Items(i.row());
}

void TfrmAnalisisInventario::btnArticulosClick() {
  ArticuloBusq::TfrmArticuloBusq dlg(this);
  dlg.ShowModal();
  // Leaving the dialog without a choice keeps the previous article, both its text and its key.
  if (!dlg.bSelec) return;
  txtArticulo->setText(dlg.GetDescripcion());
  iClave = dlg.GetClave();
}

void TfrmAnalisisInventario::mnuGetDocumentoClick() {
  const THistorialItem* h = HeaderEnfocado();
  // Event 0 is a purchase, the one kind whose CveMovimiento is looked up in compras here; for
  // other events the command does nothing.
  if (!h || h->Evento != 0) return;
  const QVariant v = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT documento FROM compras WHERE clave = :clave"))
                         .p(QStringLiteral("clave"), h->CveMovimiento)
                         .Escalar();
  if (!v.isValid()) return;
  ui::MessageBox(v.toString().trimmed(), QStringLiteral("Nombre de documento"), ui::MB_OK);
}

// Answers for sales alone (event 2). The sort puts status A first and then the highest key: with
// document 10 in force and 12 cancelled it shows the folio of 10, and with both cancelled that of
// 12.
void TfrmAnalisisInventario::mnuFolioVentaClick() {
  const THistorialItem* h = HeaderEnfocado();
  if (!h || h->Evento != 2) return;
  // A sale converted or renumbered keeps its former document, cancelled: the folio is the one
  // in force (the latest when none is).
  const QVariant v = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT FIRST 1 numero FROM comprobantes WHERE venta = :venta\n"
                                                                   "ORDER BY IIF(estatus = 'A', 0, 1), clave DESC"))
                         .p(QStringLiteral("venta"), h->CveMovimiento)
                         .Escalar();
  // A sale with no row in comprobantes shows no message.
  if (!v.isValid()) return;
  ui::MessageBox(v.toString().trimmed(), QStringLiteral("Folio de la venta"), ui::MB_OK);
}

} // namespace AnalisisInventario
