#include "cash_reports/cut/items/cteRecargas.h"

#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"

namespace cteRecargas {

QStringList RecargasSinPago(db::TZConnection& conexion, int Caja, const QDateTime& Desde, const QDateTime& Hasta) {
  QString texto = QStringLiteral("SELECT r.TransID, r.Telefono, r.Monto, r.FechaLocal FROM TAECELRECARGAS r "
                                 "WHERE UPPER(r.Status) = 'EXITOSA' AND NOT EXISTS "
                                 "(SELECT 1 FROM TaecelPagos p WHERE p.venta = r.Clave)");
  if (Caja != 0) texto += QStringLiteral(" AND r.Caja = :caja");
  const bool ventana = Desde.isValid() && Hasta.isValid();
  if (ventana) texto += QStringLiteral(" AND r.FechaLocal > :ini AND r.FechaLocal <= :fin");
  db::TSql sql(conexion, texto + QStringLiteral(" ORDER BY r.Clave"));
  if (Caja != 0) sql.p("caja", CteThreadUnit::CajaSql(Caja));
  if (ventana) sql.p("ini", Desde).p("fin", Hasta);
  QStringList r;
  for (db::TZQuery& q = sql.Abre(); !q.Eof(); q.Next())
    r << QStringLiteral("TransID %1, número %2, monto %3, %4")
             .arg(q.FieldByName(QStringLiteral("TransID")).AsString().trimmed(),
                  q.FieldByName(QStringLiteral("Telefono")).AsString().trimmed(),
                  q.FieldByName(QStringLiteral("Monto")).AsString().trimmed(),
                  q.FieldByName(QStringLiteral("FechaLocal")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
  return r;
}

QString TextoRecargasSinPago(const QStringList& SinPago) {
  return QStringLiteral("Recargas realizadas sin pago registrado:\r") + SinPago.join(QStringLiteral("\r"));
}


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
  // A top-up paid while its outcome was unknown and then refused by the service: the cashier
  // was told to give the money back, so its payments are no longer in the drawer.
  q.SQL.Add(QStringLiteral("AND UPPER(COALESCE(v.Status, '')) <> 'FRACASADA'"));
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
  const QStringList sinPago = RecargasSinPago(Conexion(), Caja, FechaInicial, FechaFinal);
  Results->Total = total;
  Results->Tarjeta = tarjeta;
  Results->Avisos = sinPago;
}

} // namespace cteRecargas
