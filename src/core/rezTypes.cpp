/*
 * Puts shuffled fragments back in order by using each index as a slot number; a repeated index
 * keeps the later fragment.
 */
#include "core/rezTypes.h"

#include <QStringList>

namespace rezTypes {

QString JuntaPiezas(std::span<const THexItem> tabla, int ultimoIndice) {
  if (ultimoIndice < 0)
    return {};
  QStringList enOrden(ultimoIndice + 1);
  for (const THexItem& item : tabla) {
    if (item.Index >= 0 && item.Index <= ultimoIndice)
      enOrden[item.Index] = item.Value;
  }
  return enOrden.join(QString());
}

} // namespace rezTypes
