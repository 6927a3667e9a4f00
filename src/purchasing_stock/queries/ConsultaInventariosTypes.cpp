/*
 * Values the gap between counted and system stock on each row, then adds rows into surplus and
 * shortage totals; Totales reads what CalculaDiferencia stored, so that has to run first.
 */
#include "purchasing_stock/queries/ConsultaInventariosTypes.h"

namespace ConsultaInventariosTypes {

void CalculaDiferencia(TArticuloErrorItem& Item) {
  // Counted 8, system 10, cost 5: Diferencia is -2 and TotalCosto -10.
  Item.Diferencia = Item.ExistenciaReal - Item.ExistenciaSys;
  Item.TotalCosto = Item.Diferencia * Item.Costo;
  Item.TotalPrecio = Item.Diferencia * Item.Precio;
}

TTotales Totales(const std::vector<const TArticuloErrorItem*>& Filas) {
  TTotales t;
  for (const TArticuloErrorItem* f : Filas) {
    if (f->Diferencia > Currency()) {
      t.SobranteCosto += f->TotalCosto;
      t.SobrantePrecio += f->TotalPrecio;
    } else {
      t.FaltanteCosto += f->TotalCosto;
      t.FaltantePrecio += f->TotalPrecio;
    }
  }
  return t;
}

} // namespace ConsultaInventariosTypes
