#include "cash_reports/cut/ValuesInBoxUnit.h"

#include "cash_reports/CteThreadUnit.h"
#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "sales/motor/VentaGuardado.h"

#include <QCoreApplication>
#include <QDateTime>
#include <atomic>

using money::Currency;

namespace ValuesInBoxUnit {

namespace {

std::atomic<int> gVivos{0};

// A money column; NULL and no row count as 0.
Currency Dinero(db::TZQuery& q, const char* campo)
{
  if (q.Eof() || q.FieldByName(QLatin1String(campo)).IsNull())
    return {};
  return q.FieldByName(QLatin1String(campo)).AsCurrency();
}

int ClaveTipoPago(db::TZConnection& c, const QString& modo)
{
  const QVariant v = db::TSql(c, QStringLiteral("SELECT clave FROM tipopago WHERE modo = :modo")).p(QStringLiteral("modo"), modo).Escalar();
  return v.isValid() ? v.toInt() : -1;
}

} // namespace

QTime HoraUltimoCorte(db::TZConnection& conexion, int iCaja, const QDate& Fecha)
{
  const QVariant v = db::TSql(conexion, QStringLiteral("SELECT MAX(hora) AS hora FROM cortes WHERE caja = :caja AND fecha = :fecha"))
                         .p(QStringLiteral("caja"), iCaja)
                         .p(QStringLiteral("fecha"), Fecha)
                         .Escalar();
  return v.isValid() ? v.toTime() : QTime(0, 0, 0);
}

Currency CalculaEfectivoCaja(db::TZConnection& c, int iCaja, const QDate& Fecha, const QTime& HoraIni, const QTime& HoraFin)
{
  const QString caja = QStringLiteral("caja"), fecha = QStringLiteral("fecha"), ini = QStringLiteral("ini"),
                fin = QStringLiteral("fin");
  auto ventana = [&](db::TSql& s) -> db::TZQuery& {
    return s.p(caja, iCaja).p(fecha, Fecha).p(ini, HoraIni).p(fin, HoraFin).Abre();
  };

  // 1. Opening cash: the first row only; both ends of the window count.
  db::TSql s1(c, QStringLiteral("SELECT importe FROM entradaefectivo WHERE caja = :caja AND Tipo = 'I' AND fecha = :fecha "
                                "AND hora >= :ini AND hora <= :fin"));
  const Currency inicial = Dinero(ventana(s1), "importe");

  // 2. Additional cash.
  db::TSql s2(c, QStringLiteral("SELECT COUNT(*) AS cantidad, SUM(importe) AS importe FROM entradaefectivo WHERE fecha = :fecha "
                                "AND caja = :caja AND tipo = 'A' AND hora > :ini AND hora < :fin"));
  const Currency adicional = Dinero(ventana(s2), "importe");

  // 3. Customer account payments: card and credit-note payments are not cash.
  const int cveNota = ClaveTipoPago(c, QStringLiteral("NOTA DE CREDITO"));
  const int cveTarjeta = ClaveTipoPago(c, QStringLiteral("TARJETA"));
  db::TSql s3(c, QStringLiteral("SELECT xcp.importe AS importe, tp.clave AS tipo FROM xcobrarpagos xcp "
                                "LEFT JOIN xcobrar xc ON (xcp.xcobrar = xc.clave) "
                                "LEFT JOIN tipopago tp ON (xcp.tipopago = tp.clave) "
                                "WHERE xcp.fecha = :fecha AND xcp.caja = :caja AND xcp.hora > :ini AND xcp.hora < :fin"));
  Currency abonos;
  for (db::TZQuery& q = ventana(s3); !q.Eof(); q.Next()) {
    const bool sinTipo = q.FieldByName(QStringLiteral("tipo")).IsNull();
    const int tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
    if (!sinTipo && (tipo == cveTarjeta || tipo == cveNota))
      continue;
    abonos += Dinero(q, "importe");
  }

  // 4. Customer advances in cash, as the cash cut counts them; both ends count.
  db::TSql s4(c, QStringLiteral("SELECT SUM(cantidad) AS cantidad FROM saldosclientes WHERE caja = :caja AND fecha = :fecha "
                                "AND hora >= :ini AND hora <= :fin AND ") +
                     CteThreadUnit::SqlAnticipoEnEfectivo());
  const Currency anticipos = Dinero(ventana(s4), "cantidad");

  // 5 and 6. Cash withdrawals and card cash-back.
  auto retiros = [&](const QString& tabla) {
    db::TSql s(c, QStringLiteral("SELECT COUNT(*) AS cantidad, SUM(importe) AS importe FROM ") + tabla +
                      QStringLiteral(" WHERE fecha = :fecha AND caja = :caja AND hora > :ini AND hora < :fin"));
    db::TZQuery& q = ventana(s);
    return q.FieldByName(QStringLiteral("cantidad")).AsInteger() > 0 ? Dinero(q, "importe") : Currency();
  };
  const Currency retirado = retiros(QStringLiteral("retiros"));
  const Currency retiradoTarjeta = retiros(QStringLiteral("retirostarjeta"));

  // 7. Supplier payments in cash: purchases paid in cash (one count per cash payment row)
  // and payments of supplier accounts.
  db::TSql s7(c, QStringLiteral("SELECT c.total FROM compras c "
                                "LEFT JOIN compraspago cp ON (cp.compra = c.clave) "
                                "LEFT JOIN tipopago tp ON (tp.clave = cp.tipopago) "
                                "WHERE c.fecha = :fecha AND c.caja = :caja AND c.hora > :ini AND c.hora < :fin "
                                "AND c.estatus = 'A' AND c.tipo = 'M' AND tp.modo = 'CONTADO'"));
  Currency proveedores;
  for (db::TZQuery& q = ventana(s7); !q.Eof(); q.Next())
    proveedores += Dinero(q, "total");
  db::TSql s7b(c, QStringLiteral("SELECT xpp.importe FROM xpagarpagos xpp WHERE xpp.fecha = :fecha AND xpp.hora > :ini "
                                 "AND xpp.hora < :fin AND xpp.caja = :caja"));
  for (db::TZQuery& q = ventana(s7b); !q.Eof(); q.Next())
    proveedores += Dinero(q, "importe");

  // 8. Expenses.
  db::TSql s8(c, QStringLiteral("SELECT SUM(cd.cantidad * cd.costo) AS importe FROM comprasdet cd "
                                "LEFT JOIN compras c ON (c.clave = cd.compra) "
                                "WHERE c.fecha = :fecha AND c.caja = :caja AND c.hora > :ini AND c.hora < :fin "
                                "AND c.estatus = 'A' AND c.tipo = 'G'"));
  const Currency gastos = Dinero(ventana(s8), "importe");

  // 9. Returns: active sale and active document; what they paid out in cash, as the cash cut
  // counts it: their totals less what of them lowered what customers owed on the sales returned.
  const QString devueltas =
      QStringLiteral(" FROM ventas v LEFT JOIN comprobantes c ON (c.venta = v.clave) "
                     "WHERE v.fecha = :fecha AND v.caja = :caja AND v.hora > :ini AND v.hora < :fin "
                     "AND v.estatus = 'A' AND c.estatus = 'A' AND c.tipo = 'D'");
  db::TSql s9(c, QStringLiteral("SELECT SUM(v.total) AS total") + devueltas);
  db::TSql s9b(c, QStringLiteral("SELECT SUM(") + VentaGuardado::SqlAbonadoPorDevolucion(QStringLiteral("v")) +
                      QStringLiteral(") AS abonado") + devueltas);
  const Currency devoluciones = Dinero(ventana(s9), "total") - Dinero(ventana(s9b), "abonado");

  // 10. Cash sales of invoices, notes, tickets and layaways: the first cash payment kind only.
  // Active sales and active documents only: a renumbered or converted ticket keeps its old
  // document, cancelled, beside the new one, and a cancelled sale keeps its payments. A sale
  // another box cancelled stays: that box's drawer handed its money back, not this one.
  db::TSql s10(c, QStringLiteral("SELECT vp.tipopago, SUM(vp.importe) AS importe FROM ventas v "
                                 "LEFT JOIN ventaspago vp ON (v.clave = vp.venta) "
                                 "LEFT JOIN tipopago tp ON (tp.clave = vp.tipopago) "
                                 "WHERE v.fecha = :fecha AND v.hora > :ini "
                                 "AND v.hora < :fin AND v.caja = :caja AND tp.modo = 'CONTADO' "
                                 "AND (v.estatus = 'A' AND EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = v.clave "
                                 "AND c.tipo IN ('F', 'N', 'T', 'R') AND c.estatus = 'A') "
                                 "OR v.estatus = 'C' AND COALESCE(v.CajaCancela, v.caja) <> v.caja AND EXISTS (SELECT 1 "
                                 "FROM comprobantes c WHERE c.venta = v.clave AND c.tipo IN ('F', 'N', 'T', 'R'))) "
                                 "GROUP BY vp.tipopago"));
  const Currency ventasEfectivo = Dinero(ventana(s10), "importe");

  // 11. The change handed out against vouchers left the drawer in cash: as the cash cut counts
  // it, over this window (its end excluded, as above). A workstation without a box counts none.
  const Currency cambioVales =
      iCaja == 0 ? Currency()
                 : CteThreadUnit::CambioEnVales(c, iCaja, QDateTime(Fecha, HoraIni), QDateTime(Fecha, HoraFin), true);

  // 12. The cash the box's cancellations in the window handed back for sales an earlier cut
  // counted, as the cash cut counts it; layaways too, whose cash counts among the sales here.
  const Currency devuelto =
      iCaja == 0 ? Currency()
                 : CteThreadUnit::EfectivoDevuelto(c, iCaja, QDateTime(Fecha, HoraIni), QDateTime(Fecha, HoraFin), true,
                                                   true);

  return inicial + adicional + abonos + anticipos + (ventasEfectivo - cambioVales - devuelto - devoluciones) -
         (retirado + retiradoTarjeta + proveedores + gastos);
}

TCajaThread::TCajaThread(QObject* receptor)
{
  ++gVivos;
  const QString caja = ini::TIniFile(rezConsts::ArchivoConfiguracion())
                           .ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
  iCaja = caja.trimmed().toInt();
  // The result is delivered by the end notification, queued to the receiver's thread: this
  // thread never touches the receiver, and a receiver freed meanwhile gets nothing. The
  // thread object is freed after the notification has run.
  if (receptor)
    connect(this, &QThread::finished, receptor, [this] {
      if (Exito && OnNotifyData)
        OnNotifyData(Total);
    });
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TCajaThread::~TCajaThread() { --gVivos; }

int TCajaThread::Vivos() { return gVivos.load(); }

void TCajaThread::run()
{
  try {
    if (!rezConsts::PoolConexiones)
      return;
    FixedConnPool::TConnectionRef Connections = rezConsts::PoolConexiones->GetConnection();
    if (!Connections || !Connections->Connection())
      return;
    db::TZConnection& c = *Connections->Connection();
    // The server's clock, which stamps the box's movements: today and now as they were stamped.
    const QDateTime ahora = db::AhoraServidor(c);
    const QDate Fecha = ahora.date();
    const QTime HoraIni = HoraUltimoCorte(c, iCaja, Fecha);
    const QTime t = ahora.time();
    const QTime HoraFin(t.hour(), t.minute(), t.second());
    Total = CalculaEfectivoCaja(c, iCaja, Fecha, HoraIni, HoraFin);
    Exito = true;
  } catch (const std::exception& e) {
    // No result: the receiver keeps its estimate until the next computation.
    qWarning("Efectivo en caja: %s", e.what());
  }
}

} // namespace ValuesInBoxUnit
