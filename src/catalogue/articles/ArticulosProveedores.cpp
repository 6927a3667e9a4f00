// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Proveedores" page: the article's suppliers and their last cost.
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"
#include "catalogue/articles/ProveedArticulo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Articulos {

// --- Construction --------------------------------------------------------------------------

QWidget* TfrmArticulos::CreaPaginaProveedores() {
  tabProveedores = new QWidget;
  tabProveedores->setObjectName(QStringLiteral("tabProveedores"));
  auto* l = new QHBoxLayout(tabProveedores);
  lstProveedores = Grid(QStringLiteral("lstProveedores"), tabProveedores);
  lstProveedores->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The two lambdas read FProveedores itself, so grid row i is FProveedores[i]. Code that changes
  // the vector has to tell the model afterwards, through Refresca or dataChanged.
  modeloProveedores_ = new TModeloLista<TProveedorItem>(
      [this] { return int(FProveedores.size()); }, [this](int i) { return FProveedores[size_t(i)].get(); },
      {{QStringLiteral("Nombre"), Texto<TProveedorItem>([](const TProveedorItem& p) { return p.Nombre; })},
       {QStringLiteral("Ultimo Costo"), Monto<TProveedorItem>([](const TProveedorItem& p) { return p.Costo; })}},
      this);
  lstProveedores->setModel(modeloProveedores_);
  lstProveedores->setColumnWidth(0, 320);
  btnAddProv = Boton(QStringLiteral("btnAddProv"), QStringLiteral("Agregar"), tabProveedores);
  btnModProv = Boton(QStringLiteral("btnModProv"), QStringLiteral("Modificar"), tabProveedores);
  btnDelProv = Boton(QStringLiteral("btnDelProv"), QStringLiteral("Eliminar"), tabProveedores);
  l->addWidget(lstProveedores, 1);
  auto* b = new QVBoxLayout;
  b->addWidget(btnAddProv);
  b->addWidget(btnModProv);
  b->addWidget(btnDelProv);
  b->addStretch();
  l->addLayout(b);
  connect(btnAddProv, &QPushButton::clicked, this, [this] { Protege([this] { btnAddProvClick(); }); });
  connect(btnModProv, &QPushButton::clicked, this, [this] { Protege([this] { btnModProvClick(); }); });
  connect(btnDelProv, &QPushButton::clicked, this, [this] { Protege([this] { btnDelProvClick(); }); });
  // Connected after setModel because the view gets a new selection model with each model it is
  // given; a connection made earlier would hang on the old one.
  connect(lstProveedores->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lstProveedoresChange(); });
  return tabProveedores;
}

// --- Load ----------------------------------------------------------------------------------

void TfrmArticulos::CargaProveedores() {
  // The LEFT JOIN keeps a link row whose supplier is no longer in proveedores; its nombre is then
  // NULL, while key and cost still load.
  TSql s(
      QStringLiteral("SELECT proveedor, p.nombre, costo FROM articulo_proveedores ap\n"
                     "LEFT JOIN proveedores p ON (ap.proveedor = p.clave)\n"
                     "WHERE articulo = :clave"));
  s.p(QStringLiteral("clave"), iClave);
  // Rows are appended and nothing is emptied here, so FProveedores has to be empty before a load
  // or the suppliers would be listed twice.
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto p = std::make_unique<TProveedorItem>();
    p->Nombre = Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    p->Clave = q.FieldByName(QStringLiteral("proveedor")).AsInteger();
    p->Costo = q.FieldByName(QStringLiteral("costo")).AsCurrency();
    FProveedores.push_back(std::move(p));
  }
  RefrescaProveedores();
}

// --- Suppliers -----------------------------------------------------------------------------

void TfrmArticulos::RefrescaProveedores() {
  // The model is refreshed first, because lstProveedoresChange decides from the grid's current
  // index.
  modeloProveedores_->Refresca();
  lstProveedoresChange();
}

void TfrmArticulos::lstProveedoresChange() {
  // Modificar and Eliminar need edit mode, a non-empty list and a current row. Edit mode is read
  // only when this runs, so it has to be called again when that mode changes.
  const bool activo = Editando() && !FProveedores.empty() && lstProveedores->currentIndex().isValid();
  btnModProv->setEnabled(activo);
  btnDelProv->setEnabled(activo);
}

void TfrmArticulos::btnAddProvClick() {
  ProveedArticulo::TfrmProveedArticulo dlg(this);
  if (dlg.ShowModal() != ui::mrOk)
    return;
  // Duplicates are found by key, not by name. With keys 3 and 7 listed, choosing 7 shows the error
  // and drops the cost just typed; the list keeps its two lines.
  for (const auto& p : FProveedores)
    if (p->Clave == dlg.ClaveProveedor()) {
      MuestraError(QStringLiteral("El proveedor seleccionado ya se encuentra en la lista de proveedores."));
      return;
    }
  auto p = std::make_unique<TProveedorItem>();
  p->Clave = dlg.ClaveProveedor();
  p->Nombre = dlg.NombreProveedor();
  p->Costo = dlg.Costo();
  // The new supplier goes to the end of the list in memory; no SQL runs here.
  FProveedores.push_back(std::move(p));
  RefrescaProveedores();
}

void TfrmArticulos::btnModProvClick() {
  const QModelIndex actual = lstProveedores->currentIndex();
  // The row is checked against the vector as well, since an index past its end would make the
  // access below undefined.
  if (FProveedores.empty() || !actual.isValid() || actual.row() >= int(FProveedores.size()))
    return;
  // The vector keeps ownership. The pointer stays good as long as this element is not erased, even
  // if the vector reallocates, because only the unique_ptr moves.
  TProveedorItem* item = FProveedores[size_t(actual.row())].get();
  ProveedArticulo::TfrmProveedArticulo dlg(this);
  ProveedArticulo::TProveedorData datos{item};
  dlg.SetData(&datos);
  if (dlg.ShowModal() != ui::mrOk)
    return;
  dlg.GetData(&datos);
  // Just the edited row is announced, columns 0 to 1, which leaves selection and focus alone.
  // Another column in the model would need a wider range here.
  Q_EMIT modeloProveedores_->dataChanged(modeloProveedores_->index(actual.row(), 0),
                                         modeloProveedores_->index(actual.row(), 1));
}

void TfrmArticulos::btnDelProvClick() {
  const QModelIndex actual = lstProveedores->currentIndex();
  if (!actual.isValid() || FProveedores.empty())
    return;
  std::vector<int> filas;
  for (const QModelIndex& i : lstProveedores->selectionModel()->selectedRows())
    filas.push_back(i.row());
  // A row can be current without being selected, for example after Ctrl+click takes it out of the
  // selection; then that row alone is deleted.
  if (filas.empty())
    filas.push_back(actual.row());
  // Ascending order serves twice: binary_search requires it, and the erase loop walks it
  // backwards.
  std::sort(filas.begin(), filas.end());
  // The line after the focused one (else the one before) stays focused.
  TProveedorItem* siguiente = nullptr;
  const int foco = actual.row();
  const auto seleccionada = [&](int f) { return std::binary_search(filas.begin(), filas.end(), f); };
  // The item is remembered by pointer, since its row number shifts with the erasing. With rows 0
  // to 4, focus on 2 and rows 1 to 3 selected, the search down finds 4, which ends up as row 1.
  // With 2 to 4 selected it finds none, and the search up gives 1.
  for (int f = foco + 1; f < int(FProveedores.size()) && !siguiente; ++f)
    if (!seleccionada(f))
      siguiente = FProveedores[size_t(f)].get();
  for (int f = foco - 1; f >= 0 && !siguiente; --f)
    if (!seleccionada(f))
      siguiente = FProveedores[size_t(f)].get();
  // Erased from the highest row down so that the rows still to go keep their numbers. For rows 1
  // and 3, erasing 1 first would make index 3 the former row 4.
  for (auto it = filas.rbegin(); it != filas.rend(); ++it)
    if (*it >= 0 && *it < int(FProveedores.size()))
      FProveedores.erase(FProveedores.begin() + *it);
  modeloProveedores_->Refresca();
  // When every line was deleted, siguiente is null and the list is empty, so no row gets the focus
  // and the call below disables the buttons.
  for (size_t i = 0; i < FProveedores.size(); ++i)
    if (FProveedores[i].get() == siguiente) {
      lstProveedores->setCurrentIndex(modeloProveedores_->index(int(i), 0));
      lstProveedores->selectRow(int(i));
    }
  lstProveedoresChange();
}

}  // namespace Articulos
