#include "cash_reports/cteRecargas.h"

#include "online/TaecelApi.Request.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"

namespace cteRecargas {

void TRecargasTotales::ExecQuery()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("procedure TRecargasTotales.ExecQuery;"));
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT tp.modo, vp.importe"));
  q.SQL.Add(QStringLiteral("FROM TaecelRecargas v"));
  q.SQL.Add(QStringLiteral("LEFT JOIN TaecelPagos vp ON (v.clave = vp.venta)"));
  q.SQL.Add(QStringLiteral("LEFT JOIN TipoPago tp ON (tp.clave = vp.tipopago)"));
  // The window applies to the register's local time stamp.
  q.SQL.Add(QStringLiteral("WHERE v.FechaLocal > :ini"));
  q.SQL.Add(QStringLiteral("AND v.FechaLocal <= :fin"));
  AgregaCaja(q, QStringLiteral("v.caja"));
  AsignaVentana(q);
  log.Log(synlog::sllInfo, q.SQL.Text());
  q.Open();
  money::Currency total, tarjeta;
  for (; !q.Eof(); q.Next()) {
    const QString modo = q.FieldByName(QStringLiteral("modo")).AsString().trimmed();
    if (modo.compare(QLatin1String("CONTADO"), Qt::CaseInsensitive) == 0)
      total += Dinero(q, QStringLiteral("importe"));
    else if (modo.compare(QLatin1String("TARJETA"), Qt::CaseInsensitive) == 0)
      tarjeta += Dinero(q, QStringLiteral("importe"));
  }
  q.Close();
  // A completed top-up without a payment leaves this cut short of its cash: the cut lists it
  // for the cashier, as the top-up screen does.
  const QStringList sinPago = TaecelApi::Request::RecargasSinPago(Conexion(), Caja, FechaInicial, FechaFinal);
  Results->Total = total;
  Results->Tarjeta = tarjeta;
  Results->Avisos = sinPago;
}

} // namespace cteRecargas
