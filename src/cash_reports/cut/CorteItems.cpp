/*
 * Builds the item threads of a cash cut and runs them either concurrently or one by one. CreaItems
 * ties each item to its slot in the caller's result array, so that array, and the lists passed,
 * must stay in place until the items are done. Inicia starts such a set and reports through queued
 * notifications; CorreItems wraps both in a local event loop to give a blocking call. CalculaItems
 * never starts the threads and runs their work on the caller's connection instead.
 */
#include "cash_reports/cut/CorteItems.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/items/cteAbonosApartados.h"
#include "cash_reports/cut/items/cteAnticipoContado.h"
#include "cash_reports/cut/items/cteDolares.h"
#include "cash_reports/cut/items/cteEfectivoAbonosClientes.h"
#include "cash_reports/cut/items/cteEfectivoAdicional.h"
#include "cash_reports/cut/items/cteEfectivoDevoluciones.h"
#include "cash_reports/cut/items/cteEfectivoInicial.h"
#include "cash_reports/cut/items/ctePagoGastos.h"
#include "cash_reports/cut/items/ctePagoProveedores.h"
#include "cash_reports/cut/items/cteRecargas.h"
#include "cash_reports/cut/items/cteRetiroEfectivo.h"
#include "cash_reports/cut/items/cteRetiroEfectivoTarjeta.h"
#include "cash_reports/cut/items/cteVentasTarjetaCredito.h"
#include "cash_reports/cut/items/cteVentasTotales.h"
#include "cash_reports/cut/items/cteVentasVales.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>

using CteThreadUnit::TCorteComun;

namespace CorteItems {

// The caller takes ownership of the raw pointers: Inicia leaves the freeing to deleteLater,
// CalculaItems to unique_ptr.
std::vector<TCorteComun*> CreaItems(const QDateTime& ini, const QDateTime& fin, int caja, TResultadosCorte& r,
                                    const TListasCorte& l)
{
  std::vector<TCorteComun*> items;
  items.reserve(kItems);
  // A null list is passed on as null. Clearing is done here because no thread of the set has
  // started yet, so no new row can be wiped.
  auto lista = [](CorteCajaTypes::TListaDetalle* d) {
    if (d) d->Limpia();
    return d;
  };
  // The push order must match TItemCorte: TLoteCorte names a failed item by its position in this
  // vector, so a swap here would blame the wrong one.
  items.push_back(new cteAnticipoContado::TAnticipoContado(ini, fin, caja, &r[icAnticipoContado]));
  items.push_back(new cteEfectivoAbonosClientes::TEfectivoAbonosClientes(ini, fin, caja, &r[icEfectivoAbonoClientes],
                                                                         lista(l.lstClientes)));
  items.push_back(new cteEfectivoAdicional::TEfectivoAdicional(ini, fin, caja, &r[icEfectivoAdicional]));
  items.push_back(new cteEfectivoDevoluciones::TEfectivoDevoluciones(ini, fin, caja, &r[icEfectivoDevoluciones]));
  items.push_back(new cteEfectivoInicial::TEfectivoInicial(ini, fin, caja, &r[icEfectivoInicial]));
  items.push_back(new ctePagoGastos::TPagoGastos(ini, fin, caja, &r[icPagoGastos], lista(l.lstGastos)));
  items.push_back(
      new ctePagoProveedores::TPagoProveedores(ini, fin, caja, &r[icPagoProveedores], lista(l.lstProveedores)));
  items.push_back(
      new cteAbonosApartados::TAbonosApartados(ini, fin, caja, &r[icAbonosApartados], lista(l.lstAbonosApartados)));
  items.push_back(new cteRetiroEfectivo::TRetiroEfectivo(ini, fin, caja, &r[icRetiroEfectivo], lista(l.lstRetiros)));
  items.push_back(new cteVentasTarjetaCredito::TVentasTarjetaCredito(ini, fin, caja, &r[icVentasTarjetaCredito]));
  items.push_back(new cteVentasTotales::TVentasTotales(ini, fin, caja, &r[icVentasTotales]));
  items.push_back(new cteVentasVales::TVentasVales(ini, fin, caja, &r[icVentasVales]));
  items.push_back(new cteRetiroEfectivoTarjeta::TRetiroEfectivoTarjeta(ini, fin, caja, &r[icRetiroEfectivoTarjeta],
                                                                       lista(l.lstRetirosTarjeta)));
  items.push_back(new cteRecargas::TRecargasTotales(ini, fin, caja, &r[icRecargas]));
  items.push_back(new cteDolares::TDolares(ini, fin, caja, &r[icDolares]));
  return items;
}

void Inicia(const std::vector<TCorteComun*>& items, QObject* receptor,
            const std::function<void(TCorteComun*)>& ThreadDone)
{
  // All connections precede the first start, since a thread that ended before being connected
  // would go unreported.
  for (TCorteComun* t : items) {
    // The end notification runs before the thread object is freed.
    if (ThreadDone)
      QObject::connect(t, &QThread::finished, receptor, [t, ThreadDone] { ThreadDone(t); });
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
  }
  for (TCorteComun* t : items)
    t->start();
}

QStringList CorreItems(const QDateTime& ini, const QDateTime& fin, int caja, TResultadosCorte& r,
                       const TListasCorte& l)
{
  QStringList errores;
  QEventLoop espera;
  // Needs no lock: the callbacks run on this thread, through receptor. If CreaItems returned fewer
  // than kItems threads, the count would not reach 0 and the wait would not end.
  int pendientes = kItems;
  QObject receptor;
  Inicia(CreaItems(ini, fin, caja, r, l), &receptor, [&](TCorteComun* t) {
    if (!t->Exito())
      errores << QString::fromLatin1(t->Clase()) + QStringLiteral(": ") + t->Error();
    if (--pendientes == 0)
      espera.quit();
  });
  // Threads that end before this line are not missed, as their notifications stay queued until the
  // loop runs.
  espera.exec();
  // The threads free themselves from this loop's level; let them go before returning.
  while (CteThreadUnit::TCorteComun::Vivos() > 0) {
    QCoreApplication::sendPostedEvents();
    // A plain dispatch leaves deferred deletions to an outer event loop, so they are requested
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return errores;
}

void CalculaItems(db::TZConnection& conexion, const QDateTime& ini, const QDateTime& fin, int caja,
                  TResultadosCorte& r)
{
  // Unstarted threads emit no finished signal, so unique_ptr frees them, also when EjecutaCon
  // throws.
  std::vector<std::unique_ptr<TCorteComun>> items;
  for (TCorteComun* t : CreaItems(ini, fin, caja, r))
    items.emplace_back(t);
  for (const auto& item : items)
    item->EjecutaCon(conexion);
}

} // namespace CorteItems
