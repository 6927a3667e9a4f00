// The sales screen's load of a stored sale into the current ticket (TfrmVentas::CargaVenta):
// the ticket the cashier turned into a return (DEVOLUCION) gets the customer of the sale it
// refers to (VentaRef) and that sale's lines still held by the customer, at their sold price,
// unit and discount, each with quantity 0, so that only the quantities coming back are typed.
// Any other document type loads the lines with their sold quantities. Kit components are never
// loaded: the kit line stands for them.
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasAreas.h"

#include <QLineEdit>

#include <vector>

namespace Ventas {

namespace {

using rezFunc::Recorta;

// The article's taxes as a typed line gets them.
void CargaImpuestosArticulo(db::TZConnection& conn, TArticuloItem& r)
{
  r.ImpuestosManager().Clear();
  db::TSql s(conn, QStringLiteral("SELECT i.clave, i.nombre, i.impuesto, i.tipofactor, i.ClaveSat "
                                  "FROM ArticulosImpuestos a LEFT JOIN Impuestos i ON (a.Impuesto = i.CLave) "
                                  "WHERE a.Articulo = :articulo ORDER BY nombre"));
  s.p(QStringLiteral("articulo"), r.Clave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    ImpuestosTypes::TImpuesto* i = r.ImpuestosManager().Add();
    i->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    i->SetNombre(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed());
    i->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    i->SetTipoFactor(q.FieldByName(QStringLiteral("tipofactor")).AsString().trimmed());
    i->SetClaveSat(q.FieldByName(QStringLiteral("ClaveSat")).AsString().trimmed());
  }
}

// The line's SAT state says whether it has taxes.
void MarcaImpuestos(TArticuloItem& r)
{
  if (r.ImpuestosManager().Count() > 0) {
    r.SatStates.Include(VentasTypes::arAssignedImpuestos);
    r.SatStates.Exclude(VentasTypes::arNoAssignedImpuestos);
  } else {
    r.SatStates.Exclude(VentasTypes::arAssignedImpuestos);
    r.SatStates.Include(VentasTypes::arNoAssignedImpuestos);
  }
}

// One stored line as read.
struct TRenglonCargado {
  int Clave = 0;
  QString Codigo, Articulo, Comentario, NombreUnidad;
  int Tipo = 0, Categoria = 0, Departamento = 0, Orden = 0, Unidad = 0;
  bool DescuentoAutomatico = false, ControlInventario = false;
  Currency Cantidad, Devolucion, Costo, Precio, Descuento;
  QDateTime Fecha;
};

} // namespace

void TfrmVentas::CargaVenta(bool Pendiente)
{
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.CargaVenta;"));
  if (!CurrentTicket)
    return;
  TVenta& venta = *CurrentTicket;
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  bool valida = false;
  const int clave = venta.VentaRef.trimmed().toInt(&valida);
  const QVariant ventaRef = valida ? QVariant(clave) : QVariant();

  // 1. The ticket starts empty.
  Areas->EliminaVentaGuardada(venta);
  ServicioComisionItem = nullptr;
  venta.FocusedItem = nullptr;
  venta.Clear();
  RefrescaLista();

  // 2. The customer of the sale, its discount and price level.
  {
    db::TSql s(conn, QStringLiteral("SELECT v.cliente, c.nombre, c.descuento, c.precio AS tipoprecio "
                                    "FROM ventas v LEFT JOIN clientes c ON v.cliente = c.clave WHERE v.clave = :venta"));
    s.p(QStringLiteral("venta"), ventaRef);
    db::TZQuery& q = s.Abre();
    const bool hay = !q.Eof();
    auto campo = [&](const char* nombre) -> const db::TZField& { return q.FieldByName(QString::fromLatin1(nombre)); };
    venta.Cliente = hay && !campo("cliente").IsNull() ? campo("cliente").AsInteger() : 0;
    venta.Descuento = hay && !campo("descuento").IsNull() ? campo("descuento").AsCurrency().toDouble() : 0.0;
    venta.NombreCliente = hay ? Recorta(campo("nombre").AsString()) : QString();
    const int nivel = hay && !campo("tipoprecio").IsNull() ? campo("tipoprecio").AsInteger() : 0;
    venta.TipoPrecio = nivel == 0 ? 1 : nivel;
  }
  txtCliente->setText(venta.NombreCliente);
  // The ticket keeps the customer's discount; the lines keep the discount they were sold with,
  // so the screen prices them with none of its own.
  rDescuento = Currency();
  Motor->rDescuento = rDescuento;
  txtDescuento->setText(ui::FormatCurr(QStringLiteral("#,##0.00"), rDescuento) + QStringLiteral("%"));
  RefrescaEncabezado();

  // 3. The lines; a return takes only what the customer still holds. The principal code is
  // taken once per line even when an article has several.
  const bool devolucion = txtComprobante->text() == QStringLiteral("DEVOLUCION");
  QString sql = QStringLiteral(
      "SELECT a.clave, (SELECT FIRST 1 o.codigo FROM codigos o WHERE o.articulo = a.clave AND o.tipo = 'P' "
      "ORDER BY o.codigo) AS codigo, a.desc_larga, a.tipo, a.desc_auto,\n"
      "a.categoria, a.departamento, v.cantidad, v.devolucion, v.costo, v.precio, v.fecha,\n"
      "v.unidad, v.descuento, v.orden, v.cantidad_cnt, m.comentario,\n"
      "u.nombre FROM ventasdet v\n"
      "JOIN articulos a ON v.articulo = a.clave\n"
      "LEFT JOIN ventascoment m ON v.comentario = m.clave\n"
      "LEFT JOIN unidades u ON u.clave = v.unidad\n"
      "WHERE v.venta = :venta AND v.juego = 0\n");
  if (devolucion)
    sql += QStringLiteral("AND v.cantidad - COALESCE(v.devolucion, 0) > 0\n");
  sql += QStringLiteral("ORDER BY v.orden");
  std::vector<TRenglonCargado> renglones;
  {
    db::TSql s(conn, sql);
    s.p(QStringLiteral("venta"), ventaRef);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      auto campo = [&](const char* nombre) -> const db::TZField& { return q.FieldByName(QString::fromLatin1(nombre)); };
      if (campo("clave").IsNull())
        continue;
      TRenglonCargado r;
      r.Clave = campo("clave").AsInteger();
      r.Codigo = campo("codigo").AsString().trimmed();
      r.Articulo = campo("desc_larga").AsString().trimmed();
      r.Tipo = campo("tipo").AsInteger();
      r.DescuentoAutomatico = campo("desc_auto").AsString().startsWith(QLatin1Char('S'));
      r.Categoria = campo("categoria").AsInteger();
      r.Departamento = campo("departamento").AsInteger();
      r.Cantidad = campo("cantidad").AsCurrency();
      r.Devolucion = campo("devolucion").IsNull() ? Currency() : campo("devolucion").AsCurrency();
      r.Costo = campo("costo").AsCurrency();
      r.Precio = campo("precio").AsCurrency();
      r.Fecha = campo("fecha").IsNull() ? QDateTime() : QDateTime(campo("fecha").AsDate(), QTime(0, 0));
      r.Unidad = campo("unidad").AsInteger();
      r.Descuento = campo("descuento").AsCurrency();
      r.Orden = campo("orden").AsInteger();
      r.ControlInventario = campo("cantidad_cnt").AsString().startsWith(QLatin1Char('S'));
      r.Comentario = Recorta(campo("comentario").AsString());
      r.NombreUnidad = campo("nombre").AsString().trimmed();
      renglones.push_back(std::move(r));
    }
  }

  // What the sale has left to give back bounds the return's total (VentasTypes::Totales).
  venta.PorDevolver = devolucion && valida ? VentaGuardado::LeePorDevolver(conn, clave) : VentasTypes::TPorDevolver{};

  // 4. Nothing to load.
  if (renglones.empty()) {
    ui::MessageBox(QStringLiteral("Esta venta no tiene artículos para recuperar"), QStringLiteral("Recuperar"),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
    RefrescaLista();
    CalculaTotales();
    return;
  }

  // 5. One line per stored line, at its sold price.
  for (const TRenglonCargado& c : renglones) {
    TArticuloItem* r = venta.Add();
    r->Parent = &venta;
    r->Clave = c.Clave;
    r->Codigo = c.Codigo;
    r->Articulo = c.Articulo;
    r->Cantidad = !devolucion ? c.Cantidad : Pendiente ? c.Cantidad - c.Devolucion : Currency();
    r->Precio = r->PrecioOriginal = r->PrecioBackup = c.Precio;
    r->Tipo = c.Tipo;
    r->DescuentoAutomatico = c.DescuentoAutomatico;
    r->Descuento = c.Descuento;
    r->DescuentoFechas = Currency();
    // The discount the sale gave stays the line's own: the screen's totals recompute every
    // line's discount from its sources, and a return refunds what was paid.
    r->DescuentoUsuario = c.Descuento;
    r->DescuentoManual = c.Descuento;
    r->Categoria = c.Categoria;
    r->Departamento = c.Departamento;
    // Its own place in this ticket, and for a return the sold line it gives back.
    r->Orden = venta.IndexOf(r);
    r->OrdenVentaRef = devolucion ? c.Orden : -1;
    r->Comentario = c.Comentario;
    r->Fecha = c.Fecha;
    r->ControlInventario = c.ControlInventario;
    r->NombreUnidad = c.NombreUnidad;
    r->ClaveUnidad = c.Unidad;
    r->Costo = c.Costo;
    r->Promocion = -1;
    // A return gives back the taxes the sale charged; a copy sells at the article's today.
    if (devolucion)
      VentaDetalle::CargaImpuestosVendidos(conn, *r, clave, c.Orden);
    else
      CargaImpuestosArticulo(conn, *r);
    MarcaImpuestos(*r);
    AplicaPrecio(*r);
    Areas->GuardaRenglon(venta, *r);
  }

  // 6. The grid and the totals.
  RefrescaLista();
  if (!venta.List().empty()) {
    venta.FocusedItem = venta.List().front().get();
    SeleccionaRenglon();
  }
  CalculaTotales();
}

} // namespace Ventas
