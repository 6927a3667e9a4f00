#include "cash_reports/cut/items/cteEfectivoDevoluciones.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"
#include "sales/motor/VentaGuardado.h"

namespace cteEfectivoDevoluciones {

void TEfectivoDevoluciones::ExecQuery()
{
  // The returns' totals, less what of them lowered what customers owed on the sales returned
  // (a return against a sale not wholly paid): what they paid out in cash.
  auto suma = [this](const QString& seleccion, const QString& campo) {
    db::TZQuery q(&Conexion());
    q.SQL.Add(seleccion);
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
    const money::Currency r = Dinero(q, campo);
    q.Close();
    return r;
  };
  const money::Currency total =
      suma(QStringLiteral("SELECT SUM(total) AS total FROM comprobantes c"), QStringLiteral("total"));
  const money::Currency abonado =
      suma(QStringLiteral("SELECT SUM(") + VentaGuardado::SqlAbonadoPorDevolucion(QStringLiteral("v")) +
               QStringLiteral(") AS abonado FROM comprobantes c"),
           QStringLiteral("abonado"));
  Results->Total = total - abonado;
  Results->Tarjeta = {};
}

} // namespace cteEfectivoDevoluciones
