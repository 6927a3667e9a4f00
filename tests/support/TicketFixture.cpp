/*
 * Builds sale lines in memory from the article tables, so a ticket can be priced without a window.
 * AgregaLinea resolves a code to its article, copies the article's data, settles unit and price,
 * loads the taxes and only then runs the shared price arithmetic and the ticket's totals. CodigoDe
 * and UnidadDe turn the readable names of the test data into the code and unit key it takes.
 */
#include "support/TicketFixture.h"

#include "platform/db/Sql.h"
#include "support/VentasFixture.h"

#include <stdexcept>

namespace testenv {

using money::Currency;

QString CodigoDe(db::TZConnection& conn, const QString& descLarga) {
  return db::TSql(conn, QStringLiteral("SELECT o.codigo FROM articulos a JOIN codigos o ON o.articulo = a.clave "
                                       "AND o.tipo = 'P' WHERE a.desc_larga = :d"))
      .p(QStringLiteral("d"), descLarga)
      .Escalar()
      .toString();
}

int UnidadDe(db::TZConnection& conn, const QString& nombre) {
  return db::TSql(conn, QStringLiteral("SELECT clave FROM unidades WHERE nombre = :n"))
      .p(QStringLiteral("n"), nombre)
      .Escalar()
      .toInt();
}

VentasTypes::TArticuloItem* AgregaLinea(db::TZConnection& conn, VentasTypes::TVenta& venta, const QString& codigo,
                                        Currency cantidad, int unidad, Currency precio) {
  const int articulo = ArticuloDeCodigo(conn, codigo);
  // Checked before Add, so an unknown code throws with the ticket still unchanged.
  if (articulo < 0) throw std::runtime_error("no article has code " + codigo.toStdString());
  db::TSql a(conn, QStringLiteral("SELECT unidade, precio1, ult_costo, tipo, cantidad_cnt, desc_larga FROM articulos "
                                  "WHERE clave = :clave"));
  db::TZQuery& q = a.p(QStringLiteral("clave"), articulo).Abre();
  VentasTypes::TArticuloItem* l = venta.Add();
  l->Clave = articulo;
  l->Codigo = codigo;
  l->Articulo = q.Fields(5).AsString();
  l->UnidadBase = q.Fields(0).AsInteger();
  l->ClaveUnidad = unidad ? unidad : l->UnidadBase;
  // With unidad 0 the line takes the base unit and this is false; it is true only when the caller
  // names a different unit.
  l->IsEquivalencia = l->ClaveUnidad != l->UnidadBase;
  l->Costo = q.Fields(2).AsCurrency();
  l->Tipo = q.Fields(3).AsInteger();
  l->ControlInventario = q.Fields(4).AsString() == QStringLiteral("S");
  l->Cantidad = cantidad;
  l->Orden = venta.Count() - 1;
  l->Fecha = QDateTime::currentDateTime();
  // ClaveUnidad must be settled by now, as it is half of the key of this lookup. Zero stands for
  // "not given", so a caller cannot ask for a free line by passing 0.
  if (precio.isZero()) {
    const QVariant p = db::TSql(conn, QStringLiteral("SELECT precio FROM precios WHERE articulo = :a AND unidad = :u"))
                           .p(QStringLiteral("a"), articulo)
                           .p(QStringLiteral("u"), l->ClaveUnidad)
                           .Escalar();
    precio = p.isValid() ? p.value<Currency>() : q.Fields(1).AsCurrency();
  }
  l->PrecioOriginal = precio;
  db::TSql t(conn, QStringLiteral("SELECT i.clave, i.nombre, i.clavesat, i.impuesto, i.tipofactor FROM "
                                  "articulosimpuestos ai JOIN impuestos i ON i.clave = ai.impuesto "
                                  "WHERE ai.articulo = :a ORDER BY i.clavesat"));
  for (db::TZQuery& r = t.p(QStringLiteral("a"), articulo).Abre(); !r.Eof(); r.Next()) {
    ImpuestosTypes::TImpuesto* i = l->ImpuestosManager().Add();
    i->SetClave(r.Fields(0).AsInteger());
    i->SetNombre(r.Fields(1).AsString());
    i->SetClaveSat(r.Fields(2).AsString());
    i->SetImpuesto(r.Fields(3).AsCurrency());
    i->SetTipoFactor(r.Fields(4).AsString());
  }
  // The arithmetic comes after quantity, price and tax list are filled in, and SubTotal last, so
  // that the ticket's totals take in the finished line.
  VentasTypes::AplicaPrecio(*l, false);
  VentasTypes::CalculaPrecioBase(*l);
  venta.SubTotal();
  return l;
}

} // namespace testenv
