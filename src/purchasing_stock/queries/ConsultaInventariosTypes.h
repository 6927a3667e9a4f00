#pragma once
// The rows of the count check: an article not counted, a counted article whose count differed
// from the system stock, and a recorded adjustment line; and the shortage and surplus totals.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace ConsultaInventariosTypes {

using money::Currency;

class TArticuloInventarioItem {
public:
  QString NombreArticulo;
  int ClaveArticulo = 0;
  QString CodigoArticulo;
  double Existencia = 0;
};

class TArticuloErrorItem {
public:
  Currency Diferencia;      // counted − system: 0 or less is a shortage
  Currency Costo, Precio;   // the article's current cost and price
  Currency ExistenciaReal, TotalCosto, TotalPrecio, ExistenciaSys;
  // What the stock moved between the count and its apply (sales, purchases, shrinkage made
  // meanwhile), in base units; unknown for counts applied without it on record.
  Currency Movido;
  bool HayMovido = false;
  QString NombreArticulo, CodigoArticulo;
  int ClaveArticulo = 0;
};

class TArticuloAjusteItem {
public:
  double Existencia_Old = 0, Existencia_New = 0, Costo_Old = 0, Costo_New = 0, Precio_Old = 0, Precio_New = 0;
  QDateTime Fecha;
  QString NombreArticulo, NombreUsuario, CodigoArticulo;
  int ClaveArticulo = 0;   // the adjustment's key
};

// Diferencia, TotalCosto and TotalPrecio of a row from its stocks, cost and price.
void CalculaDiferencia(TArticuloErrorItem& Item);

struct TTotales {
  Currency FaltanteCosto, SobranteCosto, FaltantePrecio, SobrantePrecio;
  Currency DiferenciaCosto() const { return FaltanteCosto + SobranteCosto; }
  Currency DiferenciaPrecio() const { return FaltantePrecio + SobrantePrecio; }
};
// Surpluses (Diferencia > 0) and shortages (0 or less, negative amounts) over the rows.
TTotales Totales(const std::vector<const TArticuloErrorItem*>& Filas);

} // namespace ConsultaInventariosTypes
