#include "cash_reports/cut/items/ctePagoGastos.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

#include <QDate>
#include <QTime>
#include <map>
#include <tuple>
#include <vector>

using money::Currency;

namespace ctePagoGastos {

namespace {

// One line of an expense: its article and what it cost with its taxes (its weight).
struct TLinea {
  int articulo = 0;
  QString nombre;
  Currency peso;
};

// Shares the cash among the lines by their weights, exactly: the last line takes what the
// others' rounding left. Without weights the first line takes it all.
std::vector<Currency> Reparte(Currency efectivo, const std::vector<TLinea>& lineas)
{
  std::vector<Currency> partes(lineas.size());
  if (lineas.empty())
    return partes;
  Currency pesos;
  for (const TLinea& l : lineas)
    pesos += l.peso;
  if (pesos.isZero()) {
    partes.front() = efectivo;
    return partes;
  }
  Currency repartido;
  for (size_t i = 0; i + 1 < lineas.size(); ++i) {
    partes[i] = Currency::mulDiv(efectivo.raw(), lineas[i].peso.raw(), pesos.raw(), money::RoundingMode::Nearest);
    repartido += partes[i];
  }
  partes.back() = efectivo - repartido;
  return partes;
}

} // namespace

void TPagoGastos::ExecQuery()
{
  // The expenses paid at least in part in cash, each at the cash it took out of the drawer (its
  // total, taxes included, less what other kinds paid: CteThreadUnit::SqlEfectivoDeCompra) in
  // the window it was stored in, or brought back in the window it was cancelled in
  // (CteThreadUnit::SqlEfectivoDeCompraEnVentana), as the merchandise purchases are counted. The cash is shared among an expense's lines by what
  // each cost with its taxes, and listed once per article, date and time.
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT c.clave AS compra, c.fecha, c.hora, a.clave, a.desc_larga,"));
  q.SQL.Add(QStringLiteral("cd.cantidad, cd.costo, cd.descuento, cd.iva, cd.ieps,"));
  q.SQL.Add(CteThreadUnit::SqlEfectivoDeCompraEnVentana(QStringLiteral("c"), ConCaja()) + QStringLiteral(" AS efectivo"));
  q.SQL.Add(QStringLiteral("FROM compras c"));
  q.SQL.Add(QStringLiteral("JOIN comprasdet cd ON (cd.compra = c.clave)"));
  q.SQL.Add(QStringLiteral("LEFT JOIN articulos a ON (a.clave = cd.articulo)"));
  q.SQL.Add(QStringLiteral("WHERE ") + CteThreadUnit::SqlCompraEnVentana(QStringLiteral("c"), ConCaja()));
  q.SQL.Add(QStringLiteral("AND c.tipo = :gasto"));
  q.SQL.Add(QStringLiteral("AND ") + CteThreadUnit::SqlCompraConEfectivo(QStringLiteral("c")));
  q.SQL.Add(QStringLiteral("ORDER BY c.clave, cd.orden"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("gasto")).setAsString(QStringLiteral("G"));

  // The rows of the list, keyed as they are listed: date, article, description, time.
  using TClave = std::tuple<QDate, int, QString, QTime>;
  std::map<TClave, Currency> renglones;
  Currency total;
  int compra = -1;
  QDate fecha;
  QTime hora;
  Currency efectivo;
  std::vector<TLinea> lineas;
  const auto cierra = [&] {
    const std::vector<Currency> partes = Reparte(efectivo, lineas);
    for (size_t i = 0; i < lineas.size(); ++i)
      renglones[TClave(fecha, lineas[i].articulo, lineas[i].nombre, hora)] += partes[i];
    total += efectivo;
    lineas.clear();
  };
  q.Open();
  for (; !q.Eof(); q.Next()) {
    if (q.FieldByName(QStringLiteral("compra")).AsInteger() != compra) {
      cierra();
      compra = q.FieldByName(QStringLiteral("compra")).AsInteger();
      fecha = q.FieldByName(QStringLiteral("fecha")).AsDateTime().date();
      hora = q.FieldByName(QStringLiteral("hora")).AsDateTime().time();
      efectivo = Dinero(q, QStringLiteral("efectivo"));
    }
    // What the line cost with its taxes, as the purchase's total counts it.
    const double peso = Flotante(q, QStringLiteral("cantidad")) * Flotante(q, QStringLiteral("costo")) *
                        (1 - Flotante(q, QStringLiteral("descuento")) / 100) *
                        (1 + (Flotante(q, QStringLiteral("iva")) + Flotante(q, QStringLiteral("ieps"))) / 100);
    lineas.push_back({q.FieldByName(QStringLiteral("clave")).AsInteger(),
                      q.FieldByName(QStringLiteral("desc_larga")).AsString().trimmed(), Currency::fromDouble(peso)});
  }
  q.Close();
  cierra();

  for (const auto& [clave, importe] : renglones) {
    const QString nombre = std::get<2>(clave);
    EntregaRenglon([&] {
      auto r = std::make_unique<CorteCajaTypes::TGastoItem>();
      r->setNombre(nombre);
      r->setTipo(0);
      r->setImporte(importe);
      return r;
    });
  }
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace ctePagoGastos
