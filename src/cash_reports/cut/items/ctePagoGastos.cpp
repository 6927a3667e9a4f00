#include "cash_reports/cut/items/ctePagoGastos.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

namespace ctePagoGastos {

void TPagoGastos::ExecQuery()
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT a.clave, a.desc_larga, c.fecha, Sum(cd.cantidad * cd.costo) as importe"));
  q.SQL.Add(QStringLiteral("FROM comprasdet cd"));
  q.SQL.Add(QStringLiteral("LEFT JOIN articulos a ON (a.clave = cd.articulo)"));
  q.SQL.Add(QStringLiteral("LEFT JOIN compras c ON (c.clave = cd.compra)"));
  q.SQL.Add(QStringLiteral("WHERE c.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND c.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("c.caja"));
  q.SQL.Add(QStringLiteral("AND c.estatus = :activa"));
  q.SQL.Add(QStringLiteral("AND c.tipo = :gasto"));
  q.SQL.Add(QStringLiteral("GROUP BY c.fecha,"));
  q.SQL.Add(QStringLiteral("a.clave,"));
  q.SQL.Add(QStringLiteral("a.desc_larga,"));
  q.SQL.Add(QStringLiteral("c.hora"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("activa")).setAsString(QStringLiteral("A"));
  q.ParamByName(QStringLiteral("gasto")).setAsString(QStringLiteral("G"));
  q.Open();
  double total = 0;
  for (; !q.Eof(); q.Next()) {
    const QString nombre = q.FieldByName(QStringLiteral("desc_larga")).AsString().trimmed();
    const money::Currency importe = Dinero(q, QStringLiteral("importe"));
    total += importe.toDouble();
    EntregaRenglon([&] {
      auto r = std::make_unique<CorteCajaTypes::TGastoItem>();
      r->setNombre(nombre);
      r->setTipo(0);
      r->setImporte(importe);
      return r;
    });
  }
  q.Close();
  Results->Total = money::Currency::fromDouble(total);
  Results->Tarjeta = {};
}

} // namespace ctePagoGastos
