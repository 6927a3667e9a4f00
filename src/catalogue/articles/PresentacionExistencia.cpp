#include "catalogue/articles/PresentacionExistencia.h"

#include "platform/ui/Formats.h"

namespace PresentacionExistencia {

namespace {

using money::Currency;

// How many base units one of the unit holds, as the stock is kept (four decimals).
Currency Contenido(const TUnidadEq& eq) { return Currency::fromDouble(eq.CantidadBase); }

// A unit that can tell part of a stock: it has a name (a unit whose row is gone from the unit
// catalogue comes without one) and holds at least one base unit (a smaller one is no larger
// unit of the article).
bool Cuenta(const TUnidadEq& eq) {
  return !eq.NombreUnidadEqui.trimmed().isEmpty() && Contenido(eq) >= Currency(1);
}

} // namespace

QString Desglose(Currency Resto, const QString& NombreUnidad, const std::vector<TUnidadEq>& Equivalencias) {
  // Each level starts again from the largest unit; the list comes sorted largest first.
  for (const TUnidadEq& eq : Equivalencias) {
    const Currency contenido = Contenido(eq);
    if (!Cuenta(eq) || contenido > Resto) continue;
    // Exact in ten-thousandths: the units that fit whole, and what they leave.
    const int64_t cuantas = Resto.raw() / contenido.raw();
    const Currency sobra = Currency::fromRaw(Resto.raw() - cuantas * contenido.raw());
    return QString::number(cuantas) + QLatin1Char(' ') + eq.NombreUnidadEqui + QLatin1Char(' ') +
           Desglose(sobra, NombreUnidad, Equivalencias);
  }
  if (Resto <= Currency()) return QString();
  const int64_t enteras = Resto.raw() / Currency::kScale;
  if (Resto.raw() % Currency::kScale != 0)
    return ui::FormatCurr(QStringLiteral("#,##0.00"), Resto) + QLatin1Char(' ') + NombreUnidad;
  return QString::number(enteras) + QLatin1Char(' ') + NombreUnidad;
}

QString TextoPresentacion(Currency Existencia, const QString& NombreUnidad,
                          const std::vector<TUnidadEq>& Equivalencias) {
  // Without the base unit's name the loose units could not be told.
  if (Existencia <= Currency(1) || NombreUnidad.trimmed().isEmpty()) return QString();
  bool cabe = false;
  for (const TUnidadEq& eq : Equivalencias)
    if (Cuenta(eq) && Contenido(eq) <= Existencia) {
      cabe = true;
      break;
    }
  if (!cabe) return QString();
  return Desglose(Existencia, NombreUnidad, Equivalencias);
}

} // namespace PresentacionExistencia
