#include "purchasing_stock/queries/KardexTypes.h"

#include "purchasing_stock/LineaCompra.h"

namespace KardexTypes {

void SumaLineas(TCompraItem& Compra, const std::vector<TLineaArticulo>& Lineas) {
  const Currency cien(100);
  for (const TLineaArticulo& l : Lineas) {
    const Currency importe = ComprasTypes::NetoLinea(l.Cantidad, l.Costo, l.Descuento);
    Compra.Cantidad += l.Cantidad * l.Factor;
    Compra.Costo += importe;
    Compra.IVA += importe * l.TasaIva / cien;
    Compra.IEPS += importe * l.TasaIeps / cien;
  }
  // Money of a row is whole cents: the list, the totals under it and the export all take
  // these figures, so each total is the sum of the amounts shown.
  Compra.Costo = Compra.Costo.roundTo(2);
  Compra.IVA = Compra.IVA.roundTo(2);
  Compra.IEPS = Compra.IEPS.roundTo(2);
}

TTotales Totales(const std::vector<const TCompraItem*>& Filas) {
  TTotales t;
  for (const TCompraItem* f : Filas) {
    t.Cantidad += f->Cantidad;
    t.Costo += f->Costo;
    t.IVA += f->IVA;
    t.IEPS += f->IEPS;
  }
  return t;
}

} // namespace KardexTypes
