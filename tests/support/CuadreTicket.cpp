/*
 * Recomputes a ticket's figures independently and reports each disagreement as a line of text.
 * Descuadres works on the open ticket: it goes from each line's net price and quantity to the
 * amount, the base and the taxes, and then checks the screen's totals against the sums. FigurasDe
 * keeps the shown figures before payment, and DescuadresGuardados later compares them with the
 * stored sale. Comparisons are exact except where separately cut amounts are added up again.
 */
#include "support/CuadreTicket.h"

#include "catalogue/ImpuestosTypes.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"

namespace testenv {

using money::Currency;

namespace {

// The 128-bit type carries into the products built on it, which multiply several scaled amounts
// and would overflow 64 bits.
constexpr __int128 kCien = 100 * Currency::kScale;   // 100 % in ten-thousandths

QString t(Currency c) { return c.toString(); }

Currency Valor(const QString& sql, int venta)
{
  // The query must name its parameter :venta and yield one value. A sum over no rows counts as
  // zero, so a sale without taxes matches a header of zero.
  const QVariant v = db::TSql(dm::dmDatos->sqlBase, sql).p(QStringLiteral("venta"), venta).Escalar();
  return v.isValid() ? v.value<Currency>() : Currency();
}

// a and b differ by at most cota.
bool Cerca(Currency a, Currency b, Currency cota)
{
  // Testing d and -d against cota stands for an absolute value. A cota of zero demands equality.
  const Currency d = a - b;
  return d <= cota && -d <= cota;
}

} // namespace

QStringList Descuadres(const Ventas::TfrmVentas& frm)
{
  QStringList r;
  const VentasTypes::TVenta* venta = frm.CurrentTicket;
  // Without an open ticket there is nothing to compare, and the empty list reads as agreement.
  if (!venta)
    return r;
  const money::RoundingMode abajo = money::RoundingMode::Down;
  Currency suma, subtotal, iva, ieps;
  int cortes = 0;
  for (const auto& l : venta->List()) {
    const QString quien = QStringLiteral("renglón %1 (%2)").arg(venta->IndexOf(l.get())).arg(l->Articulo);
    // Both raw values carry the scale, so their product carries it twice and one division by
    // kScale brings it back. 2.5 × 3 is 25000 × 30000 / 10000 = 75000, that is 7.5.
    const Currency neto = Currency::mulDiv(__int128(l->PrecioNeto.raw()) * l->Cantidad.raw(), 1, Currency::kScale, abajo);
    const Currency importe = frm.Config.bRedondeo && l->Tipo == 0 ? VentasTypes::RedondeaImporte(neto) : neto;
    if (l->Importe != importe)
      r << QStringLiteral("%1: importe %2, neto %3 × cantidad %4 = %5").arg(quien, t(l->Importe), t(l->PrecioNeto),
                                                                        t(l->Cantidad), t(importe));
    suma += l->Importe;

    Currency tasas;
    for (const auto& i : l->ImpuestosManager().List())
      tasas += i->Impuesto();
    // The price without taxes as an exact fraction neto / (1 + tasas / 100); each amount is
    // cut once, toward minus infinity. A line charged other than its net amount (rounded to
    // halves) splits what is charged.
    const __int128 den = kCien + tasas.raw();
    // Both branches give the charged amount at double scale. The unrounded product is preferred
    // because l->Importe has already lost the decimals beyond the fourth.
    const __int128 cobrado = l->Importe == neto ? __int128(l->PrecioNeto.raw()) * l->Cantidad.raw()
                                                : __int128(l->Importe.raw()) * Currency::kScale;
    // Returns factor percent of the price without taxes. Charging 10.00 with a 16 % tax, factor
    // 100 gives 8.6206 and factor 16 gives 1.3793. Multiplying everything before the single
    // division avoids cutting twice.
    auto importeBase = [&](Currency factor) {
      if (tasas.isZero())
        return Currency::mulDiv(cobrado, factor.raw(), __int128(Currency::kScale) * kCien, abajo);
      return Currency::mulDiv(cobrado * kCien, factor.raw(), __int128(Currency::kScale) * kCien * den, abajo);
    };
    subtotal += importeBase(Currency(100));
    ++cortes;
    for (const auto& i : l->ImpuestosManager().List()) {
      const bool esIva = i->ClaveSat().compare(ImpuestosTypes::kClaveSatIva, Qt::CaseInsensitive) == 0;
      const bool esIeps = i->ClaveSat().compare(ImpuestosTypes::kClaveSatIeps, Qt::CaseInsensitive) == 0;
      if (!esIva && !esIeps)
        continue;
      const Currency esperado = importeBase(i->Impuesto());
      // The zero bound makes this an exact match. The expected amount, not the line's own, goes
      // into the sums, so a wrong line tax cannot hide a wrong total on screen.
      if (!Cerca(i->ImporteImpuesto(), esperado, Currency::fromRaw(0)))
        r << QStringLiteral("%1: impuesto %2 de %3, el de su neto %4 es %5")
                 .arg(quien, i->ClaveSat(), t(i->ImporteImpuesto()), t(l->PrecioNeto), t(esperado));
      (esIva ? iva : ieps) += esperado;
      ++cortes;
    }
  }
  // Rounding the total comes before the limit for returns, so the limit applies to the rounded
  // figure.
  Currency total = frm.Config.bRedondeoTotal ? VentasTypes::RedondeaTotal(suma) : suma;
  // A return hands back no more than is left of its sale.
  if (venta->EsDevolucion())
    total = VentasTypes::TotalDevolucion(*venta, venta->PorDevolver, total);
  if (frm.rTotal != total)
    r << QStringLiteral("total %1, la suma de los renglones da %2").arg(t(frm.rTotal), t(total));
  if (frm.rSubtotal != subtotal || frm.rIva != iva || frm.rIeps != ieps)
    r << QStringLiteral("subtotal %1, IVA %2, IEPS %3; los renglones dan %4, %5, %6")
             .arg(t(frm.rSubtotal), t(frm.rIva), t(frm.rIeps), t(subtotal), t(iva), t(ieps));
  // The taxes split the amounts charged, rounded to half pesos or not.
  const Currency cota = Currency::fromRaw(cortes);
  if (!Cerca(frm.rSubtotal + frm.rIva + frm.rIeps, suma, cota))
    r << QStringLiteral("subtotal + IVA + IEPS = %1 y los renglones suman %2 (a lo más %3 de diferencia)")
             .arg(t(frm.rSubtotal + frm.rIva + frm.rIeps), t(suma), t(cota));
  return r;
}

// Copies the values, so later changes on the screen do not alter them. Take them before paying.
Figuras FigurasDe(const Ventas::TfrmVentas& frm) { return {frm.rSubtotal, frm.rIva, frm.rIeps, frm.rTotal}; }

QStringList DescuadresGuardados(int venta, const Figuras& m)
{
  QStringList r;
  const auto campo = [venta](const char* c) {
    // A column name cannot be a bound parameter, so it is placed in the text. The names come only
    // from the literals below.
    return Valor(QStringLiteral("SELECT %1 FROM ventas WHERE clave = :venta").arg(QLatin1String(c)), venta);
  };
  const Figuras g{campo("subtotal"), campo("iva"), campo("ieps"), campo("total")};
  if (g.subtotal != m.subtotal || g.iva != m.iva || g.ieps != m.ieps || g.total != m.total)
    r << QStringLiteral("guardado: subtotal %1, IVA %2, IEPS %3, total %4; mostrado: %5, %6, %7, %8")
             .arg(t(g.subtotal), t(g.iva), t(g.ieps), t(g.total), t(m.subtotal), t(m.iva), t(m.ieps), t(m.total));
  const Currency ivaLineas = Valor(QStringLiteral("SELECT SUM(iva) FROM ventasdet WHERE venta = :venta AND juego = 0"), venta);
  const Currency iepsLineas =
      Valor(QStringLiteral("SELECT SUM(ieps) FROM ventasdet WHERE venta = :venta AND juego = 0"), venta);
  // Lines and tax rows are checked against the stored header g, not the shown figures, so a fault
  // in the details is told apart from one in the header.
  if (ivaLineas != g.iva || iepsLineas != g.ieps)
    r << QStringLiteral("los renglones guardan IVA %1 e IEPS %2; el encabezado %3 y %4")
             .arg(t(ivaLineas), t(iepsLineas), t(g.iva), t(g.ieps));
  const Currency ivaFilas = Valor(
      QStringLiteral("SELECT SUM(importe) FROM VentasDetImpuestos WHERE venta = :venta AND ClaveSat = '002'"), venta);
  const Currency iepsFilas = Valor(
      QStringLiteral("SELECT SUM(importe) FROM VentasDetImpuestos WHERE venta = :venta AND ClaveSat = '003'"), venta);
  if (ivaFilas != g.iva || iepsFilas != g.ieps)
    r << QStringLiteral("VentasDetImpuestos suma IVA %1 e IEPS %2; el encabezado %3 y %4")
             .arg(t(ivaFilas), t(iepsFilas), t(g.iva), t(g.ieps));
  return r;
}

} // namespace testenv
