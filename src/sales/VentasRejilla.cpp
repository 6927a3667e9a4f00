#include "sales/VentasRejilla.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/Articulos.h"
#include "core/Autoriza.h"
#include "core/BasculaUnit.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ui/Formats.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/Ventas.h"
#include "sales/VentasAreas.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

#include <stdexcept>

namespace VentasRejilla {

using VentasTypes::TArticuloItem;

// The line a weight was asked for travels with the screen as a property: the scale answers
// later, and the answer must reach that line only while it is still in the shown ticket.
const char* const kRenglonPeso = "RenglonPesoId";

const QStringList& CaptionsPorOmision()
{
  static const QStringList captions = {QString(),
                                       QString(),
                                       QStringLiteral("Código"),
                                       QStringLiteral("Articulo"),
                                       QStringLiteral("Cantidad"),
                                       QStringLiteral("Unidad"),
                                       QStringLiteral("Precio Unit."),
                                       QStringLiteral("Descuento"),
                                       QStringLiteral("Precio Neto"),
                                       QStringLiteral("Importe"),
                                       QStringLiteral("Existencia")};
  return captions;
}

QString TextoCelda(const TArticuloItem& r, int Columna)
{
  const QString formato = QStringLiteral("#,##0.00");
  switch (Columna) {
  case colCodigo:
    return r.IsEquivalencia ? r.CodigoEq : r.Codigo;
  case colArticulo:
    return r.Articulo;
  case colCantidad:
    return ui::FormatCurr(formato, r.Cantidad);
  case colUnidad:
    return r.NombreUnidad;
  case colPrecio:
    return ui::FormatCurr(formato, r.Precio);
  case colDescuento:
    return ui::FormatCurr(formato, r.Descuento) + QStringLiteral("%");
  case colPrecioNeto:
    return ui::FormatCurr(formato, r.PrecioNeto);
  case colImporte:
    return ui::FormatCurr(formato, r.Importe);
  case colExistencia:
    // No stock, or less than none, asks the cashier to check the shelf.
    return r.Existencia > money::Currency() ? ui::FormatCurr(formato, r.Existencia) : QStringLiteral("CHECK");
  default:
    return QString();
  }
}

TModeloRenglones::TModeloRenglones(Ventas::TfrmVentas* Ventas, QTreeView* Vista)
    : QAbstractTableModel(Vista), FVentas(Ventas), FVista(Vista)
{
}

int TModeloRenglones::rowCount(const QModelIndex& parent) const
{
  if (parent.isValid() || !FVentas->CurrentTicket)
    return 0;
  return FVentas->CurrentTicket->Count();
}

int TModeloRenglones::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

TArticuloItem* TModeloRenglones::Renglon(int Fila) const
{
  if (!FVentas->CurrentTicket || Fila < 0 || Fila >= FVentas->CurrentTicket->Count())
    return nullptr;
  return FVentas->CurrentTicket->Items(Fila);
}

QVariant TModeloRenglones::data(const QModelIndex& index, int role) const
{
  if (!index.isValid())
    return {};
  const TArticuloItem* r = Renglon(index.row());
  if (!r)
    return {};
  const int col = index.column();
  switch (role) {
  case Qt::DisplayRole:
    try {
      return TextoCelda(*r, col);
    } catch (const std::exception&) {
      return QString();   // a value that does not format leaves the cell empty
    }
  case Qt::TextAlignmentRole:
    if (col == colCantidad || col == colPrecio || col == colDescuento || col == colPrecioNeto || col == colImporte ||
        col == colExistencia)
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
  case Qt::BackgroundRole: {
    if (FVentas->SystemStates.Contains(Ventas::stMostrarArticulosSat) && rezConsts::bMostrarArticulosSAT &&
        r->SatStates.Contains(FVentas->ArticuloRequerimientoSat))
      return ColorFaltaSat();
    if (col < FVentas->ColoresColumnas.size() && FVentas->ColoresColumnas.at(col).isValid())
      return FVentas->ColoresColumnas.at(col);
    return {};
  }
  default:
    return {};
  }
}

QVariant TModeloRenglones::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= colCount)
    return {};
  if (section < FVentas->CaptionsColumnas.size())
    return FVentas->CaptionsColumnas.at(section);
  return CaptionsPorOmision().at(section);
}

void TModeloRenglones::Reinicia()
{
  beginResetModel();
  endResetModel();
}

void TModeloRenglones::RepintaFila(int Fila)
{
  if (Fila >= 0 && Fila < rowCount())
    emit dataChanged(index(Fila, 0), index(Fila, columnCount() - 1));
}

void TModeloRenglones::RepintaTodo()
{
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void PesoPedidoPara(Ventas::TfrmVentas& Ventas, const TArticuloItem& Renglon)
{
  Ventas.RQPeso = true;
  Ventas.setProperty(kRenglonPeso, QVariant::fromValue(Renglon.Id));
}

void TModeloRenglones::RepintaEncabezado() { emit headerDataChanged(Qt::Horizontal, 0, colCount - 1); }

} // namespace VentasRejilla

namespace Ventas {

namespace {

// Digits and "." of a scale text.
QString SoloPeso(const QString& Texto)
{
  QString r;
  for (const QChar c : Texto)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
      r += c;
  return r;
}

// The scale sends its weight with a decimal point whatever the regional settings say.
Currency PesoDeTexto(const QString& Texto)
{
  const std::optional<Currency> v = Currency::parse(Texto);
  if (!v)
    throw std::runtime_error(QStringLiteral("'%1' no es un valor numérico válido").arg(Texto).toStdString());
  return *v;
}

// The line of the ticket with that Id, or null when it left the ticket.
TArticuloItem* RenglonPorId(const TVenta* Venta, quint64 Id)
{
  if (!Venta)
    return nullptr;
  for (const auto& r : Venta->List())
    if (r->Id == Id)
      return r.get();
  return nullptr;
}

// The ticket's focused line when it is still one of its lines.
TArticuloItem* RenglonEnfocado(const TVenta* Venta)
{
  if (!Venta || !Venta->FocusedItem || Venta->IndexOf(Venta->FocusedItem) < 0)
    return nullptr;
  return Venta->FocusedItem;
}

// Takes every item off the menu or toolbar; the ones it owns are freed.
void VaciaAcciones(QWidget* w)
{
  for (QAction* a : w->actions()) {
    w->removeAction(a);
    if (a->parent() == w)
      a->deleteLater();
  }
}

} // namespace

void TfrmVentas::RefrescaLista() { Modelo->Reinicia(); }

void TfrmVentas::SeleccionaRenglon()
{
  const int n = Modelo->rowCount();
  if (n == 0)
    return;
  int fila = CurrentTicket && CurrentTicket->FocusedItem ? CurrentTicket->IndexOf(CurrentTicket->FocusedItem) : -1;
  if (fila < 0 || fila >= n)
    fila = n - 1;
  const QModelIndex i = Modelo->index(fila, VentasRejilla::colArticulo);
  lstArticulos->setCurrentIndex(i);
  lstArticulos->scrollTo(i);
}

void TfrmVentas::RepintaRenglon(const TArticuloItem* Renglon)
{
  if (CurrentTicket && Renglon)
    Modelo->RepintaFila(CurrentTicket->IndexOf(Renglon));
}

void TfrmVentas::lstArticulosChange()
{
  // The items go later: this may run inside the handler of one of them.
  for (QWidget* w : {static_cast<QWidget*>(UnidadesPopupMenu), static_cast<QWidget*>(mnuEquivalencias)})
    VaciaAcciones(w);
  EqToolbar->setUpdatesEnabled(false);
  VaciaAcciones(EqToolbar);
  EqToolbar->setUpdatesEnabled(true);

  const QModelIndex actual = lstArticulos->currentIndex();
  TArticuloItem* r = actual.isValid() ? Modelo->Renglon(actual.row()) : nullptr;
  if (!r) {
    LimpiaEquivalencias();
    return;
  }
  CurrentTicket->FocusedItem = r;
  lblVentasSemana->setText(r->CantidadVendidaSemanal);

  // A line sold below its cost shows its selection in the warning colour.
  QPalette p = lstArticulos->palette();
  const QColor seleccion = r->Precio >= r->Costo ? SelectionColor : ErrorPrecioColor;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Highlight, seleccion);
    p.setColor(g, QPalette::HighlightedText, SelectionTextColor);
  }
  lstArticulos->setPalette(p);

  int k = 0;
  for (const auto& eq : r->EqManager().List()) {
    ++k;
    const int unidad = eq->Unidad;
    const QString atajo = QStringLiteral("Ctrl+") + QString::number(k);
    auto cambia = [this, unidad] { rezFunc::ProtegeAccion([this, unidad] { CambiaUnidad(unidad); }); };
    for (QMenu* menu : {UnidadesPopupMenu, mnuEquivalencias}) {
      auto* a = new QAction(eq->Nombre, menu);
      a->setData(unidad);
      a->setShortcut(QKeySequence(atajo));
      // Shown in the menus; the keys themselves reach the toolbar item.
      a->setShortcutContext(Qt::WidgetShortcut);
      connect(a, &QAction::triggered, this, cambia);
      menu->addAction(a);
    }
    if (k > 1)
      EqToolbar->addSeparator();
    auto* t = new QAction(eq->Nombre + QStringLiteral("       ") + atajo, EqToolbar);
    t->setData(unidad);
    t->setShortcut(QKeySequence(atajo));
    t->setShortcutContext(Qt::WindowShortcut);
    connect(t, &QAction::triggered, this, cambia);
    EqToolbar->addAction(t);
  }
  if (k == 0)
    LimpiaEquivalencias();
}

void TfrmVentas::LimpiaEquivalencias()
{
  VaciaAcciones(EqToolbar);
  auto* na = new QAction(QStringLiteral("N/A"), EqToolbar);
  EqToolbar->addAction(na);
}

void TfrmVentas::lstArticulosDblClick()
{
  TArticuloItem* r = RenglonEnfocado(CurrentTicket);
  if (!r)
    return;
  const QString mensaje =
      QStringLiteral("(Caja ") + QString::number(iCaja) + QStringLiteral(", artículo: ") + r->Articulo + QStringLiteral(")");
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("V22"), mensaje))
    return;
  const quint64 id = r->Id;
  const int clave = r->Clave;
  if (!Articulos::TfrmArticulos::AbreParaModificar(this, clave))
    return;
  // The article window may have run a while: the line must still be in the ticket.
  r = RenglonPorId(CurrentTicket, id);
  if (!r)
    return;
  // The line is read again from the changed article in the quantity and unit it has.
  const QString codigo = r->IsEquivalencia && !r->CodigoEq.isEmpty() ? r->CodigoEq : r->Codigo;
  AgregaArticulo(r->Cantidad.toSqlText() + QStringLiteral("*") + codigo, r);
}

void TfrmVentas::BuscaDescripcion(const QString& Texto)
{
  rezFunc::QuitaComillasEdit(txtDescripcion);
  ArticuloBusq::TfrmArticuloBusq picker(this);
  picker.sArticulo = Texto.trimmed();
  picker.ShowModal();
  if (picker.bSelec) {
    const QString codigo = picker.GetCodigo();
    if (Config.Enfoque)
      KeyFocus = tkCodigo;
    const QString caja = txtCodigo->text();
    const int asterisco = caja.indexOf(QLatin1Char('*'));
    if (asterisco >= 0) {
      // A quantity typed before the search stays in front of the code.
      txtCodigo->setText(caja.left(asterisco + 1) + codigo);
      if (asterisco == 0) {
        txtCodigo->selectAll();
        txtCodigo->setFocus();
      }
    } else {
      txtCodigo->setText(codigo);
    }
    AgregaArticulo();
  } else {
    txtCodigo->clear();
    if (Config.Enfoque)
      KeyFocus = tkCodigo;
  }
  txtDescripcion->clear();
  CodigoFoco();
}

void TfrmVentas::txtDescripcionKeyPress(QKeyEvent* e, bool& Consumida)
{
  const int k = e->key();
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  if (Config.bLetras) {
    Consumida = enter;
    return;
  }
  // Digits and backspace only; the keys that move or leave the box keep working.
  if (k == Qt::Key_Backspace || k == Qt::Key_Tab || k == Qt::Key_Backtab)
    return;
  if (e->matches(QKeySequence::Paste)) {
    Consumida = true;
    return;
  }
  const QString t = e->text();
  if (enter) {
    Consumida = true;
    return;
  }
  if (t.isEmpty() || e->modifiers().testFlag(Qt::ControlModifier) || e->modifiers().testFlag(Qt::AltModifier))
    return;
  if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))
    return;
  Consumida = true;
}

void TfrmVentas::txtDescripcionKeyDown(QKeyEvent* e, bool& Consumida)
{
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    PasaTeclaRejilla(e);
    Consumida = true;
  }
}

void TfrmVentas::txtDescripcionKeyUp(QKeyEvent* e)
{
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !txtDescripcion->text().isEmpty())
    BuscaDescripcion(txtDescripcion->text());
}

void TfrmVentas::PasaTeclaRejilla(QKeyEvent* e)
{
  // The grid moves its current row; the focus stays in the entry box.
  QKeyEvent copia(QEvent::KeyPress, e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
  QCoreApplication::sendEvent(lstArticulos, &copia);
}

void TfrmVentas::RS232ReceiveCallBack(const QString& Texto)
{
  const QString peso = SoloPeso(Texto);
  if (Config.bShowBascula)
    lblPesoBascula->setText(peso);
  if (!RQPeso)
    return;
  RQPeso = false;
  const QVariant pedido = property(VentasRejilla::kRenglonPeso);
  setProperty(VentasRejilla::kRenglonPeso, QVariant());

  const Currency cantidad = PesoDeTexto(peso);
  if (Config.EnableSensorPesoMinimo && cantidad < Config.SensorPesoMinimo)
    return;   // the request is used up: the cashier asks again

  // The weight goes to the line that asked for it while it is still in the shown ticket;
  // without a recorded request, to the focused line.
  TArticuloItem* r = pedido.isValid() ? RenglonPorId(CurrentTicket, pedido.toULongLong()) : RenglonEnfocado(CurrentTicket);
  if (!r || r->Tipo != 0)
    return;
  r->Cantidad = cantidad;
  if (Config.AutoPrecio)
    Motor->AplicaMultiPrecio(*r);
  Motor->AplicaDescuentoVolumen(*r);
  Motor->VerificaExistencia(*CurrentTicket, *r);
  PreciaRenglon(*r);
}

void TfrmVentas::SolicitarPeso1Click()
{
  TArticuloItem* r = RenglonEnfocado(CurrentTicket);
  if (!r || !rezConsts::bBascula || r->Tipo != 0 || !r->UseBascula)
    return;
  VentasRejilla::PesoPedidoPara(*this, *r);
  BasculaUnit::TBascula* b = rezConsts::oBascula;
  if (!b)
    return;
  if (b->TipoEscaneo() != 0)
    RS232ReceiveCallBack(QString::fromLatin1(b->GetWeight()));
  else
    b->Send(QStringLiteral("P"));
}

} // namespace Ventas
