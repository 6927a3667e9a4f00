/*
 * Copies payments field by field, turns them into JSON text and back, converts dollars to pesos
 * and keeps lists that own their items. A copy between lists goes through two levels: the list
 * appends a blank item for each source payment, and the item then takes over the source's fields.
 * Text conversion pairs one writer with one reader that share nothing but their key names, so a
 * field added to one has to be added to the other under the same key. Pointers handed out by a
 * list stay usable until that list is cleared or destroyed.
 */
#include "catalogue/PagoTypes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace PagoTypes {

void TPagoItem::Assign(const TPagoItem* Source)
{
  if (!Source || Source == this) return;
  const int tag = FTag;
  *this = *Source;
  // The whole-object assignment above has overwritten the tag, so the saved one goes back. Fields
  // added to the class later are copied without touching this method.
  FTag = tag;
}

namespace {

// Money travels as a JSON number with its four decimals.
double Numero(money::Currency c) { return double(c.raw()) / double(money::Currency::kScale); }
// A missing key or a value that is not a number reads as 0, so it becomes zero money and not an
// error.
money::Currency Dinero(const QJsonValue& v) { return money::Currency::fromDouble(v.toDouble()); }

} // namespace

money::Currency PesosDeDolares(money::Currency Dolares, money::Currency TipoCambio)
{
  using money::Currency;
  // Ten-thousandths times ten-thousandths, over the ten-thousandths of a cent: whole cents.
  const Currency centavos = Currency::mulDiv(Dolares.raw(), TipoCambio.raw(), __int128(Currency::kScale) * 100);
  // The quotient counts cents, so it is scaled back to ten-thousandths. For 10 dollars at 18.5678:
  // 100000 * 185678 / 1000000 = 18567.8, rounded to 18568 cents, times 100 gives raw 1856800,
  // which is 185.68 pesos.
  return centavos * (Currency::kScale / 100);
}

QString TPagoItem::ToJsonString() const
{
  QJsonObject o;
  o.insert(QStringLiteral("clave"), FClave);
  o.insert(QStringLiteral("enganche"), Numero(FEnganche));
  o.insert(QStringLiteral("montoMinimo"), Numero(FMontoMinimo));
  o.insert(QStringLiteral("tipoInteres"), FTipoInteres);
  o.insert(QStringLiteral("intMoratorio"), Numero(FIntMoratorio));
  o.insert(QStringLiteral("pagos"), FPagos);
  o.insert(QStringLiteral("interes"), Numero(FInteres));
  o.insert(QStringLiteral("tipoPlazo"), FTipoPlazo);
  o.insert(QStringLiteral("abrirCajon"), FAbrirCajon);
  o.insert(QStringLiteral("nombre"), FNombre);
  o.insert(QStringLiteral("referencia"), FReferencia);
  o.insert(QStringLiteral("plazo"), FPlazo);
  o.insert(QStringLiteral("modo"), FModo);
  o.insert(QStringLiteral("importe"), Numero(FImporte));
  o.insert(QStringLiteral("tipoPago"), FTipoPago);
  // The tag does travel in the text, although Assign leaves it out.
  o.insert(QStringLiteral("tag"), FTag);
  o.insert(QStringLiteral("fechaPrimerPago"), FFechaPrimerPago);
  o.insert(QStringLiteral("montoParcialidades"), Numero(FMontoParcialidades));
  o.insert(QStringLiteral("montoConIntereses"), Numero(FMontoConIntereses));
  o.insert(QStringLiteral("cveNotaCredito"), FCveNotaCredito);
  o.insert(QStringLiteral("numeroNotaCredito"), FNumeroNotaCredito);
  o.insert(QStringLiteral("claveSat"), FClaveSat);
  o.insert(QStringLiteral("dolares"), Numero(FDolares));
  o.insert(QStringLiteral("tipoCambio"), Numero(FTipoCambio));
  o.insert(QStringLiteral("importeReal"), Numero(FImporteReal));
  o.insert(QStringLiteral("comision"), Numero(FComision));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::unique_ptr<TPagoItem> TPagoItem::FromJsonString(const QString& Text)
{
  const QJsonDocument doc = QJsonDocument::fromJson(Text.toUtf8());
  // Malformed or empty text parses to a null document, so it throws here just as an array does.
  if (!doc.isObject()) throw std::invalid_argument("El texto no es un objeto JSON");
  const QJsonObject o = doc.object();
  auto p = std::make_unique<TPagoItem>();
  // From here on absent keys or values of another type give 0, false or an empty string, and
  // unknown keys are ignored.
  p->FClave = o.value(QStringLiteral("clave")).toInt();
  p->FEnganche = Dinero(o.value(QStringLiteral("enganche")));
  p->FMontoMinimo = Dinero(o.value(QStringLiteral("montoMinimo")));
  p->FTipoInteres = o.value(QStringLiteral("tipoInteres")).toString();
  p->FIntMoratorio = Dinero(o.value(QStringLiteral("intMoratorio")));
  p->FPagos = o.value(QStringLiteral("pagos")).toInt();
  p->FInteres = Dinero(o.value(QStringLiteral("interes")));
  p->FTipoPlazo = o.value(QStringLiteral("tipoPlazo")).toInt();
  p->FAbrirCajon = o.value(QStringLiteral("abrirCajon")).toBool();
  p->FNombre = o.value(QStringLiteral("nombre")).toString();
  p->FReferencia = o.value(QStringLiteral("referencia")).toString();
  p->FPlazo = o.value(QStringLiteral("plazo")).toInt();
  p->FModo = o.value(QStringLiteral("modo")).toString();
  p->FImporte = Dinero(o.value(QStringLiteral("importe")));
  p->FTipoPago = o.value(QStringLiteral("tipoPago")).toString();
  p->FTag = o.value(QStringLiteral("tag")).toInt();
  p->FFechaPrimerPago = o.value(QStringLiteral("fechaPrimerPago")).toString();
  p->FMontoParcialidades = Dinero(o.value(QStringLiteral("montoParcialidades")));
  p->FMontoConIntereses = Dinero(o.value(QStringLiteral("montoConIntereses")));
  p->FCveNotaCredito = o.value(QStringLiteral("cveNotaCredito")).toInt();
  p->FNumeroNotaCredito = o.value(QStringLiteral("numeroNotaCredito")).toInt();
  p->FClaveSat = o.value(QStringLiteral("claveSat")).toString();
  p->FDolares = Dinero(o.value(QStringLiteral("dolares")));
  p->FTipoCambio = Dinero(o.value(QStringLiteral("tipoCambio")));
  p->FImporteReal = Dinero(o.value(QStringLiteral("importeReal")));
  p->FComision = Dinero(o.value(QStringLiteral("comision")));
  return p;
}

TPagoItem* TListaPagos::Add(std::unique_ptr<TPagoItem> Item)
{
  // The vector may move its pointers as it grows, but the items stay where they are on the heap,
  // so the returned address survives later additions.
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

TPagoItem* TListaPagos::Add() { return Add(std::make_unique<TPagoItem>()); }

void TListaPagos::Clear()
{
  // Dropped first so that it never points at a freed item. The loop then pops from the back
  // because vector's own clear promises no order.
  FFocusedItem = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

TPagoItem* TListaPagos::Items(int Index) const
{
  return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

void TPagosManager::Assign(const TListaPagos* Source)
{
  // The cast gives null both for a null Source and for a list of another class. The self check
  // matters because appending while iterating over the same vector would invalidate the loop.
  const auto* origen = dynamic_cast<const TPagosManager*>(Source);
  if (!origen || origen == this) return;
  // Each copy starts with tag 0, since the item's Assign skips it, and the source's focused item
  // is not carried over.
  for (const auto& pago : origen->FItems) Add()->Assign(*pago);
}

} // namespace PagoTypes
