/*
 * Translates document type and status letters into the texts shown, copies sale lines between
 * lists and adds up listed rows. One constant table serves both directions of the type
 * translation. The test that labels a row ACTIVA also decides whether it is summed, so label and
 * sums agree.
 */
#include "sales/queries/ConsultaventaTypes.h"

#include <set>

namespace ConsultaventaTypes {

void TArticulosManager::Assign(const TArticulosManager* Source) {
  // Adding to the list being iterated could reallocate its vector and invalidate the loop, hence
  // the self check.
  if (!Source || Source == this) return;
  for (const auto& origen : Source->List()) {
    VentasTypes::TArticuloItem* copia = Add();
    copia->Assign(origen.get());
  }
}

namespace {

struct TTipo {
  const char* Letra;
  const char* Nombre;
};
constexpr TTipo kTipos[] = {{"N", "NOTA"},       {"F", "FACTURA"},    {"C", "COTIZACION"}, {"A", "AJUSTE"},
                            {"T", "TICKET"},     {"D", "DEVOLUCION"}, {"P", "PEDIDO"},     {"R", "APARTADO"}};

} // namespace

QString NombreComprobante(const QString& Letra) {
  for (const TTipo& t : kTipos)
    if (Letra == QLatin1String(t.Letra)) return QLatin1String(t.Nombre);
  return Letra;
}

QString LetraComprobante(const QString& Nombre) {
  for (const TTipo& t : kTipos)
    if (Nombre == QLatin1String(t.Nombre)) return QLatin1String(t.Letra);
  return {};
}

QString NombreComprobanteDefault(const QString& Letra) {
  // D, P and R have names in the table but still give TICKET here.
  for (const char* l : {"N", "F", "C", "A"})
    if (Letra == QLatin1String(l)) return NombreComprobante(Letra);
  return QStringLiteral("TICKET");
}

bool EsActiva(const QString& Estatus) { return Estatus.startsWith(QLatin1Char('A')); }

QString TextoEstatusLista(const QString& Estatus) {
  if (EsActiva(Estatus)) return QStringLiteral("ACTIVA");
  if (Estatus.startsWith(QLatin1Char('C'))) return QStringLiteral("CANCELADA");
  return Estatus;
}

QString TextoEstatusComprobante(const QString& Estatus) {
  // Matches the whole text, unlike the list's prefix test: "AB" is ACTIVA there and empty here.
  if (Estatus == QLatin1String("A")) return QStringLiteral("Activa");
  if (Estatus == QLatin1String("C")) return QStringLiteral("Cancelada");
  return {};
}

TSumas SumaTotales(const std::vector<const TConsultaItem*>& Filas) {
  TSumas s;
  std::set<const TConsultaItem*> vistas;
  for (const TConsultaItem* f : Filas) {
    // Duplicates are recognised by address, not content: active row X of 100, cancelled Y of 50
    // and X again total 100.
    if (!f || !EsActiva(f->Estatus) || !vistas.insert(f).second) continue;
    s.SubTotal += f->Subtotal;
    s.Iva += f->IVA;
    s.Ieps += f->IEPS;
    s.Total += f->Total;
  }
  return s;
}

} // namespace ConsultaventaTypes
