#pragma once
// The fifteen items of a cash cut, created in the order the cut windows start them, so the
// end-of-day cut, the shift cut, the list of stored cuts and the benchmark share one list.
#include "cash_reports/CteThreadUnit.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace CorteCajaTypes {
class TListaDetalle;
}
namespace db {
class TZConnection;
}

namespace CorteItems {

// Index of each item's result in TResultadosCorte: the start order.
enum TItemCorte {
  icAnticipoContado,
  icEfectivoAbonoClientes,
  icEfectivoAdicional,
  icEfectivoDevoluciones,
  icEfectivoInicial,
  icPagoGastos,
  icPagoProveedores,
  icAbonosApartados,
  icRetiroEfectivo,
  icVentasTarjetaCredito,
  icVentasTotales,
  icVentasVales,
  icRetiroEfectivoTarjeta,
  icRecargas,
  icDolares
};
inline constexpr int kItems = 15;

// One result record per item (fAnticipoContado ... fDolares), indexed by TItemCorte.
using TResultadosCorte = std::array<CteThreadUnit::TResults, kItems>;

// The six detail lists; any may be nullptr (the shift cut has none).
struct TListasCorte {
  CorteCajaTypes::TListaDetalle* lstClientes = nullptr;
  CorteCajaTypes::TListaDetalle* lstGastos = nullptr;
  CorteCajaTypes::TListaDetalle* lstProveedores = nullptr;
  CorteCajaTypes::TListaDetalle* lstAbonosApartados = nullptr;
  CorteCajaTypes::TListaDetalle* lstRetiros = nullptr;
  CorteCajaTypes::TListaDetalle* lstRetirosTarjeta = nullptr;
};

// Creates the fifteen threads, not started, in start order, each with its result record and
// list; each list is cleared just before its thread is created. Main thread.
std::vector<CteThreadUnit::TCorteComun*> CreaItems(const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                                                   int Caja, TResultadosCorte& Resultados,
                                                   const TListasCorte& Listas = {});

// Gives each thread its end notification (ThreadDone with the thread, run in receptor's
// thread), then frees it, and starts them in order.
void Inicia(const std::vector<CteThreadUnit::TCorteComun*>& Items, QObject* receptor,
            const std::function<void(CteThreadUnit::TCorteComun*)>& ThreadDone);

// Creates, starts and waits for the fifteen items, processing events meanwhile (the rows
// handed back need the main thread). The failures as "Clase: message", empty when all
// items wrote their results.
QStringList CorreItems(const QDateTime& FechaInicial, const QDateTime& FechaFinal, int Caja,
                       TResultadosCorte& Resultados, const TListasCorte& Listas = {});

// The fifteen items one after the other on the calling thread, over a connection the caller
// holds (a worker thread's), with no detail list; the first failure is thrown.
void CalculaItems(db::TZConnection& conexion, const QDateTime& FechaInicial, const QDateTime& FechaFinal, int Caja,
                  TResultadosCorte& Resultados);

} // namespace CorteItems
