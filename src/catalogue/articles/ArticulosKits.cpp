// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Kits" page: the component lines of a kit article, their in-place
// quantity edit and the kit's totals.
#include "catalogue/ArticuloBusq.h"
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"
#include "platform/log/SynLog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Articulos {

namespace {

// The code picked last in the article picker of the kit page.
QString sUltimoCodigoJuego;

}  // namespace

// --- Construction --------------------------------------------------------------------------

QWidget* TfrmArticulos::CreaPaginaKits() {
  // The page is created without a parent and handed to the caller; ActualizaPestanaKits later
  // looks it up in pgeOpciones to show or hide its tab.
  tabKits = new QWidget;
  tabKits->setObjectName(QStringLiteral("tabKits"));
  auto* l = new QGridLayout(tabKits);
  lstJuego = Grid(QStringLiteral("lstJuego"), tabKits);
  lstJuego->setSelectionMode(QAbstractItemView::ExtendedSelection);
  using M = TModeloLista<TJuegoItem>;
  // The model reads FJuego through these two callbacks, and row n is FJuego[n]. After adding or
  // removing lines RefrescaJuego must be called, and after changing one line dataChanged must be
  // emitted. The column order matters too: counting from 0 with the two untitled ones, Cantidad is
  // column 4, and kColumnaCantidadJuego has to match it.
  modeloJuego_ =
      new M([this] { return int(FJuego.size()); }, [this](int i) { return FJuego[size_t(i)].get(); },
            {{QString(), {}},
             {QString(), {}},
             {QStringLiteral("Código"), Texto<TJuegoItem>([](const TJuegoItem& j) { return j.Codigo; })},
             {QStringLiteral("Descripción"), Texto<TJuegoItem>([](const TJuegoItem& j) { return j.Descripcion; })},
             {QStringLiteral("Cantidad"), Monto<TJuegoItem>([](const TJuegoItem& j) { return j.Cantidad; })},
             {QStringLiteral("Precio"), Monto<TJuegoItem>([](const TJuegoItem& j) { return j.Precio; })},
             {QStringLiteral("Total"), Monto<TJuegoItem>([](const TJuegoItem& j) { return j.TotalPrecio; })}},
            this);
  // The model has to be set before the selectionModel() connection below, because setModel gives
  // the view a new selection model and a connection to an earlier one would no longer hear the row
  // changes.
  lstJuego->setModel(modeloJuego_);
  lstJuego->setColumnWidth(0, 4);
  lstJuego->setColumnWidth(1, 4);
  lstJuego->setColumnWidth(3, 320);
  btnkAgregar = Boton(QStringLiteral("btnkAgregar"), QStringLiteral("Agregar"), tabKits);
  btnkEliminar = Boton(QStringLiteral("btnkEliminar"), QStringLiteral("Eliminar"), tabKits);
  txtkCosto = Edit(QStringLiteral("txtkCosto"), 0, tabKits);
  // The totals are calculated from the lines by CalculaTotalesJuego, so both boxes stay disabled
  // even while the article is edited.
  txtkCosto->setEnabled(false);
  txtkCosto->setAlignment(Qt::AlignRight);
  txtkPrecio = Edit(QStringLiteral("txtkPrecio"), 0, tabKits);
  txtkPrecio->setEnabled(false);
  txtkPrecio->setAlignment(Qt::AlignRight);
  l->addWidget(lstJuego, 0, 0, 1, 4);
  auto* b = new QVBoxLayout;
  b->addWidget(btnkAgregar);
  b->addWidget(btnkEliminar);
  b->addStretch();
  l->addLayout(b, 0, 4);
  l->addWidget(new QLabel(QStringLiteral("Costo Total:"), tabKits), 1, 0);
  l->addWidget(txtkCosto, 1, 1);
  l->addWidget(new QLabel(QStringLiteral("Precio Total:"), tabKits), 1, 2);
  l->addWidget(txtkPrecio, 1, 3);
  connect(btnkAgregar, &QPushButton::clicked, this, [this] { Protege([this] { btnkAgregarClick(); }); });
  connect(btnkEliminar, &QPushButton::clicked, this, [this] { Protege([this] { btnkEliminarClick(); }); });
  // Only a double click on the quantity opens the editor; the other columns are not edited in
  // place.
  connect(lstJuego, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.column() == ArticulosTypes::kColumnaCantidadJuego)
      EditaCantidadJuego(i.row());
  });
  connect(lstJuego->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    synlog::Log(synlog::sllInfo, QStringLiteral("Node Asignado"));
    // Moving to another line ends the edit, as the arrow keys of the editor do.
    if (FEditLink)
      TerminaEdicionJuego(true);
  });
  return tabKits;
}

// --- State ---------------------------------------------------------------------------------

void TfrmArticulos::ActualizaPestanaKits() {
  // Sets the page up for the chosen unit. Type "1" shows the tab, type "2" hides it and also takes
  // away stock control, and other types just hide it. With no unit chosen only the stock group at
  // the end is updated.
  const int iKits = pgeOpciones->indexOf(tabKits);
  if (cmbUnidades->currentIndex() >= 0) {
    const QString tipo = Escalar(TSql(QStringLiteral("SELECT tipo FROM unidades WHERE clave = :clave"))
                                     .p(QStringLiteral("clave"), ClaveElegida(cmbUnidades, 3)))
                             .toString();
    if (tipo == QLatin1String("2")) {
      // The state of the box is saved only on entering the first unit of type "2". Going from one
      // such unit to another would otherwise save the box already cleared: checked, then "2", "2",
      // "1" must end checked again, which needs the value from before the first "2".
      if (!FSinControlPorUnidad) {
        FSinControlPorUnidad = true;
        FControlAntesDeUnidad = chkCantidad->isChecked();
      }
      chkCantidad->setChecked(false);
      chkCantidad->setEnabled(false);
    } else if (FSinControlPorUnidad) {
      // Left for a stocked unit (the arrows walk the unit list): the box is given back as it
      // was before the unit that is not stocked took it.
      FSinControlPorUnidad = false;
      if (Editando()) {
        chkCantidad->setEnabled(true);
        chkCantidad->setChecked(FControlAntesDeUnidad);
      }
    }
    if (tipo != QLatin1String("1")) {
      lstJuego->setEnabled(false);
      btnkAgregar->setEnabled(false);
      btnkEliminar->setEnabled(false);
      pgeOpciones->setTabVisible(iKits, false);
    } else {
      // Outside an edit the list can still be looked through, but lines can't be added or removed.
      const bool editando = Editando();
      lstJuego->setEnabled(true);
      btnkAgregar->setEnabled(editando);
      btnkEliminar->setEnabled(editando);
      pgeOpciones->setTabVisible(iKits, true);
    }
  }
  // Done last because the unit may have just changed chkCantidad, and setChecked does not emit the
  // clicked signal that would bring the group up to date.
  grpExistencia->setEnabled(chkCantidad->isChecked());
}

// --- Load ----------------------------------------------------------------------------------

void TfrmArticulos::CargaJuego() {
  // The left joins keep a kit line in the list even when its article or its 'P' code is not found.
  TSql s(
      QStringLiteral("SELECT a.clave, a.ult_costo, o.codigo, a.desc_larga, j.cantidad, j.precio FROM juegos j\n"
                     "LEFT JOIN articulos a ON a.clave = j.articulo\n"
                     "LEFT JOIN codigos o ON a.clave = o.articulo AND o.tipo = 'P'\n"
                     "WHERE j.clave = :clave ORDER BY a.desc_larga"));
  // The lines read are appended to FJuego, so it must be empty before this method is called or the
  // earlier lines stay in front.
  s.p(QStringLiteral("clave"), iClave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto j = std::make_unique<TJuegoItem>();
    j->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    j->Codigo = Recorta(q.FieldByName(QStringLiteral("codigo")).AsString());
    j->Descripcion = Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString());
    j->Cantidad = q.FieldByName(QStringLiteral("cantidad")).AsCurrency();
    j->Precio = q.FieldByName(QStringLiteral("precio")).AsCurrency();
    j->Costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
    // The totals of a line are derived, so they are calculated once quantity, price and cost are
    // all in place.
    j->CalculaTotales();
    FJuego.push_back(std::move(j));
  }
  RefrescaJuego();
  if (!FJuego.empty())
    CalculaTotalesJuego();
}

// --- Validation ----------------------------------------------------------------------------

bool TfrmArticulos::ValidaJuego() {
  // True means there is no objection. Units of another type skip the check, whatever lines FJuego
  // holds.
  if (ObtieneTipoUnidad(ClaveElegida(cmbUnidades, 3)) != 1)
    return true;
  // A negative index means no nested kit was found; otherwise the index picks the line whose
  // description goes into the message.
  const int i = ArticulosTypes::BuscaJuegoAnidado(FJuego);
  if (i < 0)
    return true;
  ui::MessageDlg(ArticulosTypes::MensajeJuegoAnidado(FJuego[size_t(i)]->Descripcion), ui::mtInformation, ui::mbOK);
  return false;
}

// --- Kit lines -----------------------------------------------------------------------------

void TfrmArticulos::RefrescaJuego() {
  // Needed after each change in the number of lines, since the model keeps no list of its own.
  modeloJuego_->Refresca();
}

void TfrmArticulos::CalculaTotalesJuego() {
  // The sums are taken from the whole list each time instead of being adjusted, so this must
  // follow every change to a quantity or to the set of lines.
  const ArticulosTypes::TTotalesJuego t = ArticulosTypes::CalculaTotalesJuego(FJuego);
  txtkCosto->setText(Importe(t.Costo));
  txtkPrecio->setText(Importe(t.Precio));
}

// Closing the picker without a selection leaves the kit and the last picked code untouched.
void TfrmArticulos::btnkAgregarClick() {
  ArticuloBusq::TfrmArticuloBusq busqueda(this);
  busqueda.ShowModal();
  if (!busqueda.bSelec)
    return;
  sUltimoCodigoJuego = busqueda.GetCodigo();
  if (!sUltimoCodigoJuego.isEmpty())
    AgregaComponenteJuego(sUltimoCodigoJuego);
}

void TfrmArticulos::AgregaComponenteJuego(const QString& codigo) {
  // Any code of the article finds it here, not only the 'P' one that CargaJuego shows. The line
  // displays the code that was picked, so after a reload the same component may show a different
  // one.
  TSql s(
      QStringLiteral("SELECT clave, desc_larga, precio1, ult_costo, tipo, unidade FROM articulos\n"
                     "WHERE clave IN (SELECT articulo FROM codigos WHERE codigo = :codigo)"));
  s.p(QStringLiteral("codigo"), codigo);
  db::TZQuery& q = s.Abre();
  // An unknown code adds nothing and gives no message.
  if (q.Eof())
    return;
  auto j = std::make_unique<TJuegoItem>();
  j->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  j->Tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
  j->Unidad = q.FieldByName(QStringLiteral("unidade")).AsInteger();
  j->Codigo = codigo;
  j->Descripcion = Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString());
  j->Costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
  // A new line starts with one unit; the user changes it afterwards in the grid.
  j->Cantidad = Currency(1);
  // The price for the article's own unit comes first and precio1 is the fallback. With 95 in
  // precios and 100 in precio1 the line gets 95; with no row in precios it gets 100. A row counts
  // even if its price is zero.
  TSql p(QStringLiteral("SELECT precio FROM precios WHERE articulo = :articulo AND unidad = :unidad"));
  p.p(QStringLiteral("articulo"), j->Clave).p(QStringLiteral("unidad"), j->Unidad);
  db::TZQuery& qp = p.Abre();
  j->Precio = qp.Eof() ? q.FieldByName(QStringLiteral("precio1")).AsCurrency() : qp.Fields(0).AsCurrency();
  j->CalculaTotales();
  // The line is complete before it is moved, as j is empty from here on. No search for the same
  // article is made, so adding it twice gives two lines.
  FJuego.push_back(std::move(j));
  RefrescaJuego();
  CalculaTotalesJuego();
}

void TfrmArticulos::EditaCantidadJuego(int fila) {
  // A double click arrives here even when the article is only being viewed, hence the check of the
  // edit state.
  if (!Editando() || !lstJuego->isEnabled() || fila < 0 || fila >= int(FJuego.size()))
    return;
  // An open edit is accepted first. Selecting the cell below can fire the row-change handler,
  // which ends any edit it finds, so the new editor must be created only after that selection or
  // it would be closed at once.
  TerminaEdicionJuego(true);
  const QModelIndex celda = modeloJuego_->index(fila, ArticulosTypes::kColumnaCantidadJuego);
  lstJuego->setCurrentIndex(celda);
  // The first callback delivers the text to lstJuegoNewText, the second asks for the end of the
  // edit. That end is queued because TerminaEdicionJuego destroys the link, which must not happen
  // while the link is still running the call.
  FEditLink = std::make_unique<ui::TPropertyEditLink>(
      ArticulosTypes::kColumnaCantidadJuego, QStringLiteral("edtCantidadJuego"),
      [this](const QModelIndex& i, const QString& t) { lstJuegoNewText(i, t); },
      [this](bool aceptar) {
        // Ends after the key that asked for it has been handled.
        QMetaObject::invokeMethod(
            this, [this, aceptar] { Protege([this, aceptar] { TerminaEdicionJuego(aceptar); }); },
            Qt::QueuedConnection);
      });
  FEditLink->PrepareEdit(lstJuego, celda, ArticulosTypes::kColumnaCantidadJuego);
  FEditLink->SetBounds(lstJuego->visualRect(celda));
  FEditLink->BeginEdit();
}

void TfrmArticulos::TerminaEdicionJuego(bool aceptar) {
  if (!FEditLink)
    return;
  // Taking the link out of FEditLink first makes a nested call, for instance from a row or focus
  // change while the box closes, return at the check above. The link itself lives until this
  // method returns.
  std::unique_ptr<ui::TPropertyEditLink> link = std::move(FEditLink);
  // Enter or Escape in the box give the focus back to the grid; a click elsewhere keeps it there.
  const bool enCaja = link->Edit() && link->Edit()->hasFocus();
  if (aceptar)
    link->EndEdit();
  else
    link->CancelEdit();
  // The focus was read before closing, since the box can't tell afterwards. A hidden grid, as when
  // another tab is in front, does not get it.
  if (enCaja && lstJuego->isVisible())
    lstJuego->setFocus();
}

void TfrmArticulos::lstJuegoNewText(const QModelIndex& index, const QString& texto) {
  // The row is checked against the current list, because the index comes from the editor and
  // FJuego may have become shorter.
  if (!index.isValid() || index.column() != ArticulosTypes::kColumnaCantidadJuego ||
      index.row() >= int(FJuego.size()))
    return;
  // The text is judged against CantidadMaxima, converted from double to Currency. Without a result
  // the line keeps its former quantity.
  const std::optional<Currency> cantidad =
      ArticulosTypes::CantidadJuego(texto, Currency::fromDouble(CantidadMaxima, money::RoundingMode::Nearest));
  if (!cantidad)
    return;
  TJuegoItem& linea = *FJuego[size_t(index.row())];
  linea.Cantidad = *cantidad;
  linea.CalculaTotales();
  // The whole row is announced because the total changes along with the quantity. The number of
  // rows is the same, so no RefrescaJuego is needed.
  Q_EMIT modeloJuego_->dataChanged(modeloJuego_->index(index.row(), 0),
                                   modeloJuego_->index(index.row(), modeloJuego_->columnCount() - 1));
  CalculaTotalesJuego();
}

void TfrmArticulos::btnkEliminarClick() {
  // An open edit is dropped, not accepted: its line may be among those removed, and the rows after
  // a removed line move up.
  TerminaEdicionJuego(false);
  if (!FJuego.empty() && lstJuego->currentIndex().isValid()) {
    std::vector<int> filas;
    for (const QModelIndex& i : lstJuego->selectionModel()->selectedRows())
      filas.push_back(i.row());
    // selectedRows lists only rows selected across all columns, so with single cells selected it
    // can be empty; the current row is then the one removed.
    if (filas.empty())
      filas.push_back(lstJuego->currentIndex().row());
    // Sorting through reverse iterators leaves the highest row first, so an erase does not move
    // the rows still to go. For rows 1 and 3, 3 goes first and then 1; the other way round, old
    // row 3 would already be at 2 and the wrong line would be erased.
    std::sort(filas.rbegin(), filas.rend());
    for (int f : filas)
      if (f >= 0 && f < int(FJuego.size()))
        FJuego.erase(FJuego.begin() + f);
    RefrescaJuego();
  }
  // Runs even when nothing was removed, and also after the last line has gone, so the boxes follow
  // the list as it now stands.
  CalculaTotalesJuego();
}

}  // namespace Articulos
