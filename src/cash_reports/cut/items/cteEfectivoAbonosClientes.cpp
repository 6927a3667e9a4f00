#include "cash_reports/cut/items/cteEfectivoAbonosClientes.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

using money::Currency;

namespace cteEfectivoAbonosClientes {

namespace {
// The key of the first payment kind of a mode; -1 when there is none.
int ClaveModo(db::TZConnection& c, const QString& modo)
{
  db::TZQuery q(&c);
  q.SQL.Add(QStringLiteral("SELECT clave FROM tipopago WHERE modo = :modo"));
  q.ParamByName(QStringLiteral("modo")).setAsString(modo);
  q.Open();
  return q.Eof() ? -1 : q.FieldByName(QStringLiteral("clave")).AsInteger();
}
} // namespace

void TEfectivoAbonosClientes::ExecQuery()
{
  const int cveNota = ClaveModo(Conexion(), QStringLiteral("NOTA DE CREDITO"));
  const int cveTarjeta = ClaveModo(Conexion(), QStringLiteral("TARJETA"));

  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT xcp.IMPORTE as importe, c.nombre as nombre, tp.clave, tp.nombre as ModoPago"));
  q.SQL.Add(QStringLiteral("FROM XCOBRARPAGOS xcp"));
  q.SQL.Add(QStringLiteral("left join xCobrar xc on (xcp.xcobrar = xc.clave)"));
  q.SQL.Add(QStringLiteral("left join clientes c on (xc.cliente = c.clave)"));
  q.SQL.Add(QStringLiteral("left join tipopago tp on (xcp.tipopago = tp.clave)"));
  q.SQL.Add(QStringLiteral("WHERE xcp.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND xcp.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("xcp.caja"));
  AsignaVentana(q);
  q.Open();
  Currency total, tarjeta;
  for (; !q.Eof(); q.Next()) {
    const QString nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    const QString tipo = q.FieldByName(QStringLiteral("ModoPago")).AsString().trimmed();
    const Currency importe = Dinero(q, QStringLiteral("importe"));
    // A payment with no kind matches neither key and counts as cash.
    const bool sinClave = q.FieldByName(QStringLiteral("clave")).IsNull();
    const int clave = sinClave ? -2 : q.FieldByName(QStringLiteral("clave")).AsInteger();
    if (clave == cveTarjeta)
      tarjeta += importe;
    else if (clave != cveNota)
      total += importe;
    // Credit notes are listed too, though counted in neither total.
    EntregaRenglon([&] {
      auto r = std::make_unique<CorteCajaTypes::TClienteItem>();
      r->setNombre(nombre);
      r->setTipoPago(tipo);
      r->setImporte(importe);
      return r;
    });
  }
  q.Close();
  Results->Total = total;
  Results->Tarjeta = tarjeta;
}

} // namespace cteEfectivoAbonosClientes
