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
  Currency Costo;       // the article's amount (cost × quantity)
  Currency Precio;
  QDateTime Fecha;
  Currency Total;
  QString Documento;
  int Proveedor = 0;
  Currency Cantidad;    // the article's quantity in the purchase
  int Caja = 0;
  int Usario = 0;
  Currency IVA;         // the article's IVA amount in the purchase
  Currency Subtotal;
};

// One line of the article in a purchase: quantity, unit cost, and its tax rates in percent.
struct TLineaArticulo {
  Currency Cantidad, Costo, TasaIva, TasaIeps;
};

// Adds the lines of the article in the purchase to its row: the quantities, the amounts
// (cost × quantity) and their taxes (amount × rate / 100).
void SumaLineas(TCompraItem& Compra, const std::vector<TLineaArticulo>& Lineas);

// The totals of the list, cancelled purchases included.
struct TTotales {
  Currency Cantidad, Costo, IVA, IEPS;
};
TTotales Totales(const std::vector<const TCompraItem*>& Filas);

} // namespace KardexTypes
