#include "cash_reports/cut/items/cteEfectivoDevoluciones.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"
#include "sales/motor/VentaGuardado.h"

namespace cteEfectivoDevoluciones {

void TEfectivoDevoluciones::ExecQuery()
{
  db::TZQuery q(&Conexion());
  // What the returns paid out in cash: a return against a sale not wholly paid first lowered
  // what the customer owed on it.
  q.SQL.Add(QStringLiteral("SELECT SUM(") + VentaGuardado::SqlEfectivoDeDevolucion(QStringLiteral("v")) +
            QStringLiteral(") AS total FROM comprobantes c"));
  q.SQL.Add(QStringLiteral("LEFT JOIN ventas v ON (c.venta = v.clave)"));
  q.SQL.Add(QStringLiteral("WHERE v.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND v.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("v.caja"));
  q.SQL.Add(QStringLiteral("AND v.estatus = :activa"));
  q.SQL.Add(QStringLiteral("AND c.estatus = :activa"));
  q.SQL.Add(QStringLiteral("AND c.tipo = :devolucion"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("activa")).setAsString(QStringLiteral("A"));
  q.ParamByName(QStringLiteral("devolucion")).setAsString(QStringLiteral("D"));
  q.Open();
  const money::Currency total = Dinero(q, QStringLiteral("total"));
  q.Close();
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteEfectivoDevoluciones
