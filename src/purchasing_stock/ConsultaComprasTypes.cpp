/*
 * Judges a status by its first letter alone, case-sensitively: "A1" reads as active, while "a" or
 * an empty text gets no label.
 */
#include "purchasing_stock/ConsultaComprasTypes.h"

namespace ConsultaComprasTypes {

bool EsActiva(const QString& Estatus) { return Estatus.startsWith(QLatin1Char('A')); }

QString TextoEstatus(const QString& Estatus)
{
  if (Estatus.startsWith(QLatin1Char('A')))
    return QStringLiteral("ACTIVA");
  if (Estatus.startsWith(QLatin1Char('C')))
    return QStringLiteral("CANCELADA");
  return {};
}

} // namespace ConsultaComprasTypes
