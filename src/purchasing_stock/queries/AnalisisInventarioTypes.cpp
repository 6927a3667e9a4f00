#include "purchasing_stock/queries/AnalisisInventarioTypes.h"

#include <map>
#include <utility>
#include <vector>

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

constexpr int kEventoConteo = 11;   // "Modificación en Inventarios Físicos"

} // namespace

QString NombreEvento(int Evento) { return Valido(Evento) ? QString::fromUtf8(kNombres[Evento]) : QString(); }

QString EtiquetaEvento(int Evento) { return Evento == 4 ? QStringLiteral("Devolucion") : NombreEvento(Evento); }

QStringList EventosFiltro() {
  QStringList r;
  for (int e = 0; e <= kUltimoEvento; ++e) r << NombreEvento(e).toUpper();
  return r;
}

std::optional<QString> VerificaExistencias(TDetalleManager& Antes, TDetalleManager& Cambio, TDetalleManager& Despues) {
  // An article's stock row is one per warehouse: its lines into one warehouse move it together.
  using TExistencia = std::pair<int, int>;   // article, warehouse
  std::map<TExistencia, Currency> porArticulo;
  std::map<TExistencia, int> filas;
  for (int i = 0; i < Cambio.Count(); ++i) {
    TDetalleItem* c = Cambio.Items(i);
    c->ExistenciaTotal = c->Existencia * c->CantidadEqui;
    porArticulo[{c->Clave, c->Almacen}] += c->ExistenciaTotal;
    ++filas[{c->Clave, c->Almacen}];
  }
  for (int i = 0; i < Cambio.Count(); ++i) {
    TDetalleItem* c = Cambio.Items(i);
    c->IsMultidata = filas[{c->Clave, c->Almacen}] > 1;
    if (c->IsMultidata) c->CantidadMultidata = porArticulo[{c->Clave, c->Almacen}];
  }
  // The rows of one line and article in each phase, in the order read: the n-th after row of
  // a line and article is checked against the n-th before and on-change rows of the same, so
  // a row one phase lacks (a line whose article had no stock row) leaves the other lines
  // paired with their own rows.
  using TClave = std::pair<int, int>;
  auto porLinea = [](const TDetalleManager& m) {
    std::map<TClave, std::vector<const TDetalleItem*>> r;
    for (int i = 0; i < m.Count(); ++i) r[{m.Items(i)->Orden, m.Items(i)->Clave}].push_back(m.Items(i));
    return r;
  };
  const auto antesPorLinea = porLinea(Antes);
  const auto cambioPorLinea = porLinea(Cambio);
  auto pareja = [](const std::map<TClave, std::vector<const TDetalleItem*>>& m, const TClave& k, size_t n) {
    const auto f = m.find(k);
    return f != m.end() && n < f->second.size() ? f->second[n] : nullptr;
  };
  std::map<TClave, size_t> vistos;
  std::optional<QString> etiqueta;
  for (int i = 0; i < Despues.Count(); ++i) {
    TDetalleItem* d = Despues.Items(i);
    const TClave k{d->Orden, d->Clave};
    const size_t n = vistos[k]++;
    d->ErrorFound = false;
    if (!Valido(d->Evento)) continue;
    etiqueta = EtiquetaEvento(d->Evento);
    const TDetalleItem* a = pareja(antesPorLinea, k, n);
    const TDetalleItem* c = pareja(cambioPorLinea, k, n);
    if (!a || !c) {
      d->ErrorFound = true;
      continue;
    }
    const Currency q = c->IsMultidata ? c->CantidadMultidata : c->ExistenciaTotal;
    const Currency antes = a->Existencia;
    const int signo = kSigno[d->Evento];
    // An article without stock of its own stays as it was, whatever the document moved.
    const Currency esperado = signo != 0 && !d->MueveExistencia ? antes
                              : signo > 0                        ? antes + q
                              : signo < 0                        ? antes - q
                                                                 : q;
    d->ErrorFound = d->Existencia != esperado;
    if (d->ErrorFound && d->Evento == kEventoConteo && c->ExistenciaContada)
      d->ErrorFound = d->Existencia != antes + (q - *c->ExistenciaContada);
  }
  return etiqueta;
}

} // namespace AnalisisInventarioTypes
