#include "catalogue/articles/PresentacionExistencia.h"

#include "platform/ui/Formats.h"

#include <cmath>

namespace PresentacionExistencia {

QString Desglose(int64_t n, money::Currency Fraccion, const QString& NombreUnidad,
                 const std::vector<TUnidadEq>& Equivalencias) {
  // Each level starts again from the largest unit; the list comes sorted largest first.
  for (const TUnidadEq& eq : Equivalencias) {
    if (eq.CantidadBase > double(n)) continue;
    const int64_t q = int64_t(std::trunc(eq.CantidadBase));
    if (q == 0) return QString();
    return QString::number(n / q) + QLatin1Char(' ') + eq.NombreUnidadEqui + QLatin1Char(' ') +
           Desglose(n % q, Fraccion, NombreUnidad, Equivalencias);
  }
  if (n <= 0) return QString();
  if (!Fraccion.isZero())
    return ui::FormatCurr(QStringLiteral("#,##0.00"), money::Currency::fromRaw(n * money::Currency::kScale) + Fraccion) +
           QLatin1Char(' ') + NombreUnidad;
  return QString::number(n) + QLatin1Char(' ') + NombreUnidad;
}

QString TextoPresentacion(money::Currency Existencia, const QString& NombreUnidad,
                          const std::vector<TUnidadEq>& Equivalencias) {
  if (Existencia <= money::Currency(1)) return QString();
  const double e = Existencia.toDouble();
  bool cabe = false;
  for (const TUnidadEq& eq : Equivalencias)
    if (eq.CantidadBase <= e) { cabe = true; break; }
  if (!cabe) return QString();
  const int64_t enteras = Existencia.raw() / money::Currency::kScale;
  const money::Currency fraccion = Existencia - money::Currency::fromRaw(enteras * money::Currency::kScale);
  return Desglose(enteras, fraccion, NombreUnidad, Equivalencias);
}

} // namespace PresentacionExistencia
