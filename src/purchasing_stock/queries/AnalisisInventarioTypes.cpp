#include "purchasing_stock/queries/AnalisisInventarioTypes.h"

#include <map>

namespace AnalisisInventarioTypes {

namespace {

const char* const kNombres[] = {"Compra",
                                "Cancelación de Compra",
                                "Venta",
                                "Cancelación de Venta",
                                "Devolución",
                                "Mermas",
                                "Transferencia de Entrada",
                                "Transferencia de Salida",
                                "Cancelación de Transferencia de Entrada",
                                "Cancelación de Transferencia de Salida",
                                "Modificación en Actualizador",
                                "Modificación en Inventarios Físicos"};

// +1: the stock goes up by the quantity; -1: down; 0: the stock becomes the quantity.
const int kSigno[] = {1, -1, -1, 1, 1, -1, 1, -1, -1, 1, 0, 0};

bool Valido(int e) { return e >= 0 && e <= kUltimoEvento; }

} // namespace

QString NombreEvento(int Evento) { return Valido(Evento) ? QString::fromUtf8(kNombres[Evento]) : QString(); }

QString EtiquetaEvento(int Evento) { return Evento == 4 ? QStringLiteral("Devolucion") : NombreEvento(Evento); }

QStringList EventosFiltro() {
  QStringList r;
  for (int e = 0; e <= kUltimoEvento; ++e) r << NombreEvento(e).toUpper();
  return r;
}

std::optional<QString> VerificaExistencias(TDetalleManager& Antes, TDetalleManager& Cambio, TDetalleManager& Despues) {
  std::map<int, Currency> porArticulo;
  std::map<int, int> filas;
  for (int i = 0; i < Cambio.Count(); ++i) {
    TDetalleItem* c = Cambio.Items(i);
    c->ExistenciaTotal = c->Existencia * c->CantidadEqui;
    porArticulo[c->Clave] += c->ExistenciaTotal;
    ++filas[c->Clave];
  }
  for (int i = 0; i < Cambio.Count(); ++i) {
    TDetalleItem* c = Cambio.Items(i);
    c->IsMultidata = filas[c->Clave] > 1;
    if (c->IsMultidata) c->CantidadMultidata = porArticulo[c->Clave];
  }
  std::optional<QString> etiqueta;
  for (int i = 0; i < Despues.Count(); ++i) {
    TDetalleItem* d = Despues.Items(i);
    d->ErrorFound = false;
    if (!Valido(d->Evento)) continue;
    etiqueta = EtiquetaEvento(d->Evento);
    if (i >= Antes.Count() || i >= Cambio.Count()) {
      d->ErrorFound = true;
      continue;
    }
    const TDetalleItem* c = Cambio.Items(i);
    const Currency q = c->IsMultidata ? c->CantidadMultidata : c->ExistenciaTotal;
    const Currency antes = Antes.Items(i)->Existencia;
    const int signo = kSigno[d->Evento];
    const Currency esperado = signo > 0 ? antes + q : signo < 0 ? antes - q : q;
    d->ErrorFound = d->Existencia != esperado;
  }
  return etiqueta;
}

} // namespace AnalisisInventarioTypes
