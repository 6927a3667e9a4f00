#pragma once
// The rows of the per-article purchase history (Cardex): one purchase with the figures of the
// article in it. Display records only; Precio is kept and never filled.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace KardexTypes {

using money::Currency;

class TCompraItem {
public:
  QString Estatus;      // "A" active, "C" cancelled
  int Clave = 0;        // compras.clave
  Currency IEPS;        // the article's IEPS amount in the purchase
  Currency Costo;       // the article's amount (cost × quantity less the line's discount)
  Currency Precio;
  QDateTime Fecha;
  Currency Total;
  QString Documento;
  int Proveedor = 0;
  Currency Cantidad;    // the article's quantity in the purchase, in its base unit
  int Caja = 0;
  int Usario = 0;
  Currency IVA;         // the article's IVA amount in the purchase
  Currency Subtotal;
};

// One stored line of the article in a purchase: quantity and cost in the line's unit, its
// discount and tax rates in percent, and the base units in one unit of the line.
struct TLineaArticulo {
  Currency Cantidad, Costo, TasaIva, TasaIeps, Descuento;
  Currency Factor = Currency(1);
};

// Adds the lines of the article in the purchase to its row as the purchase counted them: the
// quantities in base units (a box of 12 counts 12), the amounts by the purchase line's own
// formula (less the discount) and their taxes (amount × rate / 100, as the save taxes a line).
// The row's amount, IVA and IEPS are then rounded to cents (what the list shows and the
// totals add up); its quantity keeps its four decimals (a bulk line's 0.125 kg).
void SumaLineas(TCompraItem& Compra, const std::vector<TLineaArticulo>& Lineas);

// The totals of the list, cancelled purchases included.
struct TTotales {
  Currency Cantidad, Costo, IVA, IEPS;
};
TTotales Totales(const std::vector<const TCompraItem*>& Filas);

} // namespace KardexTypes
