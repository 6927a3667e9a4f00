#include "catalogue/articles/PresentacionExistencia.h"

#include "platform/ui/Formats.h"

#include <cmath>

namespace PresentacionExistencia {

namespace {

// An equivalence whose unit row is gone from the unit catalogue comes without a name: it
// tells nothing, so the text passes it over.
bool TieneNombre(const TUnidadEq& eq) { return !eq.NombreUnidadEqui.trimmed().isEmpty(); }

} // namespace

QString Desglose(int64_t n, money::Currency Fraccion, const QString& NombreUnidad,
                 const std::vector<TUnidadEq>& Equivalencias) {
  // Each level starts again from the largest unit; the list comes sorted largest first.
  for (const TUnidadEq& eq : Equivalencias) {
    if (eq.CantidadBase > double(n) || !TieneNombre(eq)) continue;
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
  // Without the base unit's name the loose units could not be told.
  if (Existencia <= money::Currency(1) || NombreUnidad.trimmed().isEmpty()) return QString();
  const double e = Existencia.toDouble();
  bool cabe = false;
  for (const TUnidadEq& eq : Equivalencias)
    if (eq.CantidadBase <= e && TieneNombre(eq)) { cabe = true; break; }
  if (!cabe) return QString();
  const int64_t enteras = Existencia.raw() / money::Currency::kScale;
  const money::Currency fraccion = Existencia - money::Currency::fromRaw(enteras * money::Currency::kScale);
  return Desglose(enteras, fraccion, NombreUnidad, Equivalencias);
}

} // namespace PresentacionExistencia
