/*
 * Puts article lines on the sales screen's ticket directly from the catalogue tables.
 * AgregaRenglon makes sure there is a ticket, fills a line from one query, adds its units, and
 * then lets the screen's own pricing, storing and selection code finish the work. ColumnaGuardada
 * reads the stored row back by the line's orden, the ticket, the till and the user, so a test can
 * compare the screen with the database.
 */
#include "support/RenglonesVentas.h"

#include "core/dm.h"
#include "platform/db/Sql.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasAreas.h"

namespace testenv {

using money::Currency;

VentasTypes::TVenta* AseguraTicket(Ventas::TfrmVentas& frm)
{
  if (frm.CurrentTicket)
    return frm.CurrentTicket;
  auto v = std::make_unique<VentasTypes::TVenta>(1, 0.0, 0.0, QString(), QStringLiteral("TICKET"), 0);
  v->Ticket = 1;
  v->TipoComprobante = QStringLiteral("T");
  v->VentaRef = QStringLiteral("null");
  // The manager takes ownership of the ticket; the screen and the caller keep a plain pointer that
  // must not be deleted.
  frm.CurrentTicket = frm.VentasManager->Add(std::move(v));
  frm.VentasManager->SetCurrentVenta(frm.CurrentTicket);
  frm.RefrescaLista();
  return frm.CurrentTicket;
}

QString CodigoDe(const QString& patron)
{
  // The ORDER BY makes FIRST 1 repeatable: the lowest article key wins, then its lowest code.
  // Without a match the result is an empty string.
  return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT FIRST 1 o.codigo FROM articulos a "
                                                       "JOIN codigos o ON o.articulo = a.clave "
                                                       "WHERE a.desc_larga LIKE :p AND o.tipo = 'P' ORDER BY a.clave, o.codigo"))
      .p(QStringLiteral("p"), patron)
      .Escalar()
      .toString()
      .trimmed();
}

VentasTypes::TArticuloItem* AgregaRenglon(Ventas::TfrmVentas& frm, const QString& codigo, Currency cantidad)
{
  VentasTypes::TVenta* v = AseguraTicket(frm);
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // Both joins are inner, so an article whose unit has no row in unidades gives no result, the
  // same as an unknown code.
  db::TSql sql(conn, QStringLiteral("SELECT a.clave, a.desc_larga, a.tipo, a.precio1, a.ult_costo, a.unidade, "
                                    "u.nombre, a.desc_auto, a.categoria, a.departamento "
                                    "FROM articulos a JOIN codigos o ON o.articulo = a.clave "
                                    "JOIN unidades u ON u.clave = a.unidade WHERE o.codigo = :codigo"));
  db::TZQuery& q = sql.p(QStringLiteral("codigo"), codigo).Abre();
  // Checked before v->Add(), so an unknown code leaves no half-filled line on the ticket. A ticket
  // made by AseguraTicket stays.
  if (q.Eof())
    return nullptr;
  VentasTypes::TArticuloItem* r = v->Add();
  r->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  r->Codigo = codigo;
  r->Articulo = q.FieldByName(QStringLiteral("desc_larga")).AsString();
  r->Tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
  r->Costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
  // The line starts in the base unit, so the current unit and the base unit are equal here, as are
  // their names below.
  r->ClaveUnidad = r->UnidadBase = q.FieldByName(QStringLiteral("unidade")).AsInteger();
  r->NombreUnidad = r->NombreUnidadBase = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
  r->DescuentoAutomatico = q.FieldByName(QStringLiteral("desc_auto")).AsString() == QStringLiteral("S");
  r->Categoria = q.FieldByName(QStringLiteral("categoria")).AsInteger();
  r->Departamento = q.FieldByName(QStringLiteral("departamento")).AsInteger();
  r->PrecioOriginal = r->Precio = r->PrecioBackup = q.FieldByName(QStringLiteral("precio1")).AsCurrency();
  r->Cantidad = cantidad;
  r->Existencia = Currency(10);
  // Counted after the line was added, so orden starts at zero: the first line has Count() 1 and
  // gets 0, the second gets 1.
  r->Orden = v->Count() - 1;
  r->Fecha = QDateTime::currentDateTime();
  r->UseBascula = db::TSql(conn, QStringLiteral("SELECT use FROM usebascula WHERE unidad = :u"))
                      .p(QStringLiteral("u"), r->ClaveUnidad)
                      .Escalar()
                      .toInt() == 1;

  // The base unit goes in first and the equivalences follow from the smallest cantidad_base up, so
  // list positions are predictable for a test.
  auto* base = r->EqManager().Add();
  base->Nombre = r->NombreUnidad;
  base->Unidad = r->ClaveUnidad;
  base->Articulo = QString::number(r->Clave);
  db::TSql eqs(conn, QStringLiteral("SELECT e.unidad_equi, u.nombre FROM equivalencias e "
                                    "JOIN unidades u ON u.clave = e.unidad_equi WHERE e.articulo = :a "
                                    "ORDER BY e.cantidad_base"));
  for (db::TZQuery& e = eqs.p(QStringLiteral("a"), r->Clave).Abre(); !e.Eof(); e.Next()) {
    auto* eq = r->EqManager().Add();
    eq->Unidad = e.Fields(0).AsInteger();
    eq->Nombre = e.Fields(1).AsString().trimmed();
    eq->Articulo = QString::number(r->Clave);
  }

  // The order matters: the price is settled before the line is stored, and the line is made the
  // focused one after the list refresh and before the selection is applied.
  frm.Motor->AplicaPrecio(*r);
  frm.Areas->GuardaRenglon(*v, *r);
  frm.RefrescaLista();
  v->FocusedItem = r;
  frm.SeleccionaRenglon();
  frm.CalculaTotales();
  return r;
}

QString ColumnaGuardada(const Ventas::TfrmVentas& frm, const VentasTypes::TArticuloItem& r, const QString& columna)
{
  // The column name is put into the text because SQL takes no parameter in place of an identifier;
  // the other values are bound. The screen must have a current ticket, since its number is part of
  // the search.
  return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT %1 FROM ventasareas WHERE orden = :o AND ticket = :t "
                                                       "AND caja = :c AND usuario = :u")
                                            .arg(columna))
      .p(QStringLiteral("o"), r.Orden)
      .p(QStringLiteral("t"), frm.CurrentTicket->Ticket)
      .p(QStringLiteral("c"), frm.iCaja)
      .p(QStringLiteral("u"), frm.iUsuario)
      .Escalar()
      .toString()
      .trimmed();
}

} // namespace testenv
