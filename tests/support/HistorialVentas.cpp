/*
 * Checks the stock history left by sales and returns one text per mismatch, so an empty list means
 * that all agrees. It gathers the rows into one record per header and article, tests the
 * arithmetic of each record, and then chains each article's sales from its initial stock to its
 * final one.
 */
#include "support/HistorialVentas.h"

#include "core/rezConsts.h"
#include "platform/db/Sql.h"

#include <algorithm>
#include <vector>

namespace testenv {

using money::Currency;

QStringList DescuadresHistorial(db::TZConnection& conn, int ventaInicial, const std::map<int, Currency>& inicial,
                                const std::map<int, Currency>& final, int* Historias) {
  struct Fases {
    Currency antes, movido, despues;
    int filas = 0;
  };
  std::map<std::pair<int, int>, Fases> historial;  // (header, article)
  db::TSql h(conn, QStringLiteral("SELECT h.clave, d.articulo, d.modulo, d.existencia, d.cantidadequi "
                                  "FROM historialexistencia h JOIN historialexistenciadet d ON d.historial = h.clave "
                                  "WHERE h.cvemovto > :m"));
  h.p(QStringLiteral("m"), ventaInicial);
  for (db::TZQuery& q = h.Abre(); !q.Eof(); q.Next()) {
    Fases& f = historial[{q.Fields(0).AsInteger(), q.Fields(1).AsInteger()}];
    const Currency existencia = q.Fields(3).AsCurrency();
    switch (q.Fields(2).AsInteger()) {
    case rezConsts::seBeforeChange: f.antes = existencia; break;
    // The quantity moved is a product: an existencia of 2 with a cantidadequi of 12 moves 24, so
    // 100 before must leave 76 after.
    case rezConsts::seOnChange: f.movido = existencia * q.Fields(4).AsCurrency(); break;
    case rezConsts::seAfterChange: f.despues = existencia; break;
    }
    // Counts rows of any modulo, so a missing, repeated or foreign row fails the test for three.
    ++f.filas;
  }
  if (Historias) *Historias = int(historial.size());
  QStringList descuadres;
  std::map<int, std::vector<std::pair<Currency, Currency>>> porArticulo;  // (before, after) of each sale
  for (const auto& [llave, f] : historial) {
    if (f.filas != 3 || f.antes - f.movido != f.despues)
      descuadres << QStringLiteral("history %1 article %2: %3 rows, before %4 - moved %5 != after %6")
                        .arg(llave.first)
                        .arg(llave.second)
                        .arg(f.filas)
                        .arg(f.antes.toString(), f.movido.toString(), f.despues.toString());
    porArticulo[llave.second].push_back({f.antes, f.despues});
  }
  for (auto& [art, ventas] : porArticulo) {
    // Sales only take stock out, so the order of the sales is the order of their before.
    std::sort(ventas.begin(), ventas.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto ini = inicial.find(art);
    // An article absent from inicial is expected to start from zero.
    Currency esperado = ini == inicial.end() ? Currency() : ini->second;
    for (const auto& [antes, despues] : ventas) {
      if (antes != esperado)
        descuadres << QStringLiteral("article %1: a sale starts from %2, the previous one left %3")
                          .arg(art)
                          .arg(antes.toString(), esperado.toString());
      // Goes on from what this sale recorded, so one gap gives one message instead of one for each
      // later sale.
      esperado = despues;
    }
    const auto fin = final.find(art);
    // An article absent from final is a mismatch too, shown with a question mark.
    if (fin == final.end() || esperado != fin->second)
      descuadres << QStringLiteral("article %1: the last sale left %2, the stock is %3")
                        .arg(art)
                        .arg(esperado.toString(), fin == final.end() ? QStringLiteral("?") : fin->second.toString());
  }
  return descuadres;
}

} // namespace testenv
