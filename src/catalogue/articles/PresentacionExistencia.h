#pragma once
// The stock of an article told in its larger units, for the "Presentación" column of the
// article search grid: 30 units of an article also sold by the box of 12 read
// "2 CAJA 6 PIEZA".
//
// The article window builds the unit list from its item's ItemsEq, in the item's order
// (largest CantidadBase first, as the search sorts them), and asks:
//
//   std::vector<PresentacionExistencia::TUnidadEq> eqs;
//   for (each unit u of item.ItemsEq) eqs.push_back({u.CantidadBase, u.NombreUnidadEqui});
//   QString texto = PresentacionExistencia::TextoPresentacion(item.Existencia, item.NombreUnidad, eqs);
#include "platform/money/Currency.h"

#include <QString>
#include <vector>

namespace PresentacionExistencia {

// One further unit of the article: base units in one of it, and its name.
struct TUnidadEq {
  double CantidadBase = 0;
  QString NombreUnidadEqui;
};

// Empty when the stock is 1 or less, the base unit has no name or no larger unit fits in it;
// otherwise Desglose of the stock. A unit without a name (its row gone from the unit
// catalogue) or holding less than one base unit is passed over here and in Desglose: no count
// is told with a blank name, and the text always adds up to the stock.
QString TextoPresentacion(money::Currency Existencia, const QString& NombreUnidad,
                          const std::vector<TUnidadEq>& Equivalencias);

// The quantity Resto of base units told in the first unit (from the largest) that fits, as
// many whole units of it as fit, then what is left the same way; what no unit takes is told
// in the base unit, shown "#,##0.00" when it has a fraction ("2 CAJA 6.50 PIEZA",
// "2 CAJA 0.50 PIEZA"). Nothing left ends the text with the blank that follows the last
// unit ("2 CAJA "). A unit holding 12.5 base units counts as 12.5, not as 12.
QString Desglose(money::Currency Resto, const QString& NombreUnidad, const std::vector<TUnidadEq>& Equivalencias);

} // namespace PresentacionExistencia
