// The line grid of the purchase screen: what each column shows of a purchase line, the row
// colours, the selected line with its unit and warehouse menus, and the article counters.
#include "purchasing_stock/purchases/Compras.h"

#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ui/Formats.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

namespace Compras {

namespace {

using namespace ConfigCompras;

QString Monto(Currency v) { return ui::FormatCurr(QStringLiteral("#,##0.00"), v); }

// The current purchase of the screen, row by row.
class TDocumentoCompra : public VentasRejilla::TDocumentoPantalla {
public:
  explicit TDocumentoCompra(const TfrmCompras& f) : TDocumentoPantalla(f, colCount), F(f) {}

  int Lineas() const override { return F.CurrentCompra ? F.CurrentCompra->Count() : 0; }

  QVariantList Valores(int Linea) const override
  {
    const TArticuloItem& r = Item(Linea);
    return {r.Codigo, r.Articulo, r.NombreUnidad, r.NombreAlmacenToSave, qint64(r.Cantidad.raw()),
            qint64(r.Costo.raw()), qint64(r.Descuento.raw()), qint64(r.Importe.raw()), qint64(r.Precio.raw()),
            qint64(r.IVA.raw()), qint64(r.Utilidad.raw()), qint64(r.IEPS.raw()), int(r.Estatus)};
  }

protected:
  const Documentos::TRenglon& Renglon(int Linea) const override { return Item(Linea); }
  QString Texto(int Linea, int col) const override { return Texto(Item(Linea), col); }
  bool Numerica(int col) const override
  {
    return col == colCantidad || col == colCosto || col == colDescuento || col == colImporte || col == colPrecio ||
           col == colIva || col == colUtilidad || col == colIeps;
  }
  // A returned line is painted in the return colour in every column.
  QColor ColorLinea(int Linea) const override
  {
    return Item(Linea).Estatus == ComprasTypes::teDevolucion ? F.ColorDevolucion : QColor();
  }
  QString TituloPorOmision(int) const override { return QString(); }

private:
  const TArticuloItem& Item(int Linea) const { return *F.CurrentCompra->GetItem(Linea); }

  static QString Texto(const TArticuloItem& r, int col)
  {
    switch (col) {
    case colCodigo:
      return r.Codigo;
    case colArticulo:
      return r.Articulo;
    case colCantidad:
      return Monto(r.Cantidad);
    case colUnidad:
      return r.NombreUnidad;
    case colCosto:
      return Monto(r.Costo);
    case colDescuento:
      return Monto(r.Descuento) + QStringLiteral("%");
    case colImporte:
      return Monto(r.Importe);
    case colPrecio:
      return Monto(r.Precio);
    case colIva:
      return Monto(r.IVA);
    case colUtilidad:
      return Monto(r.Utilidad) + QStringLiteral("%");
    case colNotas:
      return r.Estatus == ComprasTypes::teDevolucion ? QStringLiteral("DEVOLUCION") : QString();
    case colAlmacen:
      return r.NombreAlmacenToSave;
    case colIeps:
      return Monto(r.IEPS);
    default:
      return QString();
    }
  }

private:
  const TfrmCompras& F;
};

// Takes every item off the menu or toolbar; the ones it owns are freed later (this may run
// inside the handler of one of them).
void VaciaAcciones(QWidget* w)
{
  for (QAction* a : w->actions()) {
    w->removeAction(a);
    if (a->parent() == w)
      a->deleteLater();
  }
}

} // namespace

std::unique_ptr<VentasRejilla::IDocumentoRejilla> TfrmCompras::CreaDocumentoRejilla()
{
  return std::make_unique<TDocumentoCompra>(*this);
}

void TfrmCompras::RefrescaLista() { Modelo->Sincroniza(); }

void TfrmCompras::MuestraLineas()
{
  RefrescaLista();
  SeleccionaRenglon();
  CalculaTotales();
  CuentaArticulos();
}

TArticuloItem* TfrmCompras::RenglonActual() const
{
  const QModelIndex actual = lstArticulos->currentIndex();
  if (!actual.isValid() || !CurrentCompra)
    return nullptr;
  const int linea = Modelo->Linea(actual.row());
  return linea < 0 ? nullptr : CurrentCompra->GetItem(linea);
}

void TfrmCompras::SeleccionaRenglon()
{
  const int n = Modelo->rowCount();
  if (n == 0 || !CurrentCompra)
    return;
  int fila = CurrentCompra->FocusedItem ? CurrentCompra->IndexOf(CurrentCompra->FocusedItem) : -1;
  if (fila < 0 || fila >= n)
    fila = n - 1;
  const QModelIndex i = Modelo->index(fila, ConfigCompras::colArticulo);
  lstArticulos->setCurrentIndex(i);
  lstArticulos->scrollTo(i);
}

void TfrmCompras::lstArticulosChange()
{
  // The unit items on show stay when the selected line has the same units (the warehouse
  // submenu does not depend on the line).
  if (TArticuloItem* r = RenglonActual(); r && r->EqManager().Count() > 0 &&
      VentasRejilla::MismasUnidades(*eqToolBar, {UnidadesPopupMenu, mnuEquivalencias}, &r->EqManager())) {
    CurrentCompra->FocusedItem = r;
    CodigoFoco();
    return;
  }
  // The unit items leave the window too, so that their shortcuts go with them.
  for (QAction* a : UnidadesPopupMenu->actions())
    removeAction(a);
  for (QWidget* w : {static_cast<QWidget*>(mnuEquivalencias), static_cast<QWidget*>(UnidadesPopupMenu)})
    VaciaAcciones(w);
  if (auto* previo = UnidadesPopupMenu->findChild<QMenu*>(QStringLiteral("mnuAlmacenes"), Qt::FindDirectChildrenOnly)) {
    previo->setObjectName(QString());
    previo->deleteLater();
  }
  eqToolBar->setUpdatesEnabled(false);
  VaciaAcciones(eqToolBar);
  eqToolBar->setUpdatesEnabled(true);
  TArticuloItem* r = RenglonActual();
  if (!r) {
    LimpiaEquivalencias();
    return;
  }
  CurrentCompra->FocusedItem = r;
  ComprasAreas::CargaUnidades(dm::dmDatos->sqlBase, *r);

  // One item per unit, in both menus and on the window (its Ctrl+k works anywhere in the
  // window); the toolbar has its own.
  eqToolBar->setUpdatesEnabled(false);
  int k = 0;
  for (const auto& eq : r->EqManager().List()) {
    ++k;
    const QKeySequence atajo = k < 10 ? QKeySequence(QStringLiteral("Ctrl+") + QString::number(k)) : QKeySequence();
    const int unidad = eq->Unidad;
    auto cambia = [this, unidad] { Protege([this, unidad] { CambiaUnidadClick(unidad); }); };
    auto* a = new QAction(eq->Nombre, UnidadesPopupMenu);
    a->setData(unidad);
    a->setShortcut(atajo);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, cambia);
    UnidadesPopupMenu->addAction(a);
    mnuEquivalencias->addAction(a);
    addAction(a);
    if (k > 1)
      eqToolBar->addSeparator();
    auto* t = new QAction(eq->Nombre + QStringLiteral("       Ctrl+") + QString::number(k), eqToolBar);
    t->setData(unidad);
    connect(t, &QAction::triggered, this, cambia);
    eqToolBar->addAction(t);
  }
  if (k == 0)
    LimpiaEquivalencias();
  eqToolBar->setUpdatesEnabled(true);

  UnidadesPopupMenu->addSeparator();
  QMenu* almacenes = UnidadesPopupMenu->addMenu(QStringLiteral("Almacén"));
  almacenes->setObjectName(QStringLiteral("mnuAlmacenes"));
  db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave, nombre FROM almacenes ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto* a = new QAction(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed(), almacenes);
    const int clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    a->setData(clave);
    connect(a, &QAction::triggered, this,
            [this, clave] { Protege([this, clave] { CambiaAlmacenClick(clave); }); });
    almacenes->addAction(a);
  }
  CodigoFoco();
}

void TfrmCompras::LimpiaEquivalencias()
{
  eqToolBar->setUpdatesEnabled(false);
  VaciaAcciones(eqToolBar);
  eqToolBar->addAction(new QAction(QStringLiteral("N/A"), eqToolBar));
  eqToolBar->setUpdatesEnabled(true);
}

void TfrmCompras::CuentaArticulos()
{
  ComprasTypes::TCuentaArticulos c;
  if (CurrentCompra)
    c = ComprasTypes::CuentaArticulos(*CurrentCompra);
  // Each counter keeps the width of five digits: a count that gains a digit (the 10th or 100th
  // line) then does not lay the counters' row out again, which would repaint its toolbar and
  // make that one scan cost more than the others.
  PonEtiqueta(*lblCount, QString::number(c.Compra), AnchoContador(*lblCount));
  PonEtiqueta(*lblCountDev, QString::number(c.Devueltos), AnchoContador(*lblCountDev));
}

} // namespace Compras
