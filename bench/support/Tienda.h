#pragma once
// A shop with a large catalogue: N articles (100 000 by default), each with its main code, its
// price row, the taxes IVA 16 % and IEPS 8 % and a stock row in the TIENDA warehouse, written
// by the database itself in one EXECUTE BLOCK (no round trip per row). What the benchmarks
// need beyond that (their own descriptions, prices, stock, categories, per-article rows such
// as quantity tiers or promotions) comes in through OpcionesTienda.
//
// The shop is either the demo shop's program folder (config.ini, base/ with the demo's
// catalogue, the articles added to it) or a bare main database with only the delivered rows.
// The program folder is set to the shop's folder either way. The database is loaded with
// forced writes off and ends with them on, as the program creates it, before anything is
// timed (EscriturasForzadas.h).
//
//   bench::OpcionesTienda o;
//   o.descripcion = QStringLiteral("'ARTICULO ' || :i");
//   static bench::TiendaArticulos tienda(o);
//   ... tienda.Codigo(42), tienda.claves[42], tienda.ruta
#include "platform/db/ZConnection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace bench {

struct OpcionesTienda {
  int articulos = 100000;
  // The demo shop's program folder; false: a bare main database (ventas.fdb in the folder).
  bool carpetaDemo = true;
  // Main code of article i: the prefix and i in 10 digits. The demo's own codes begin with
  // 750, so its articles keep another prefix.
  QString prefijo = QStringLiteral("779");

  // SQL expressions over the article's number :i (0 to articulos - 1); all but precio may use
  // its price :p as well.
  QString precio = QStringLiteral("10 + MOD(:i, 400) * 0.05");   // prices 1 to 4 and the price row
  QString costo = QStringLiteral(":p * 0.7");                   // last and average cost
  QString descripcion = QStringLiteral("'ARTICULO DE PRUEBA ' || :i");   // desc_larga, up to 100
  QString descripcionCorta;   // desc_corta; empty: the description's first 50 characters
  QString categoria = QStringLiteral("1");
  QString departamento = QStringLiteral("1");
  QString existencia = QStringLiteral("50");   // stock in the TIENDA warehouse
  // Unit key of the articles and their price rows; 0: PIEZA.
  int unidad = 0;

  // PSQL run for every article once all are in, in a second block: statements ending in ";"
  // over :i, :a (the article's key) and :p.
  QString porArticulo;
  // Statements run after the articles (DDL too), before forced writes go on.
  QStringList despues;

  // A bare main database (carpetaDemo false) may be kept between runs under a name of the
  // benchmark's (say "articulobusq"): the first run builds it and keeps a copy in the build
  // folder's bench/cache; later runs with the same options and the same schema scripts copy
  // that file instead of loading the articles again (a million articles take minutes). The
  // name of the copy carries a digest of both, so a change of either builds it anew.
  QString cache;
};

struct TiendaArticulos {
  explicit TiendaArticulos(const OpcionesTienda& Opciones = OpcionesTienda());

  // The main code of article i.
  QString Codigo(int i) const;

  OpcionesTienda opciones;
  QTemporaryDir dir;
  QString ruta;               // the main database
  // Left disconnected, its Database set to ruta: for a bench that reads on a connection of
  // its own instead of the data module's.
  db::TZConnection conn;
  std::vector<int> claves;    // article key of article i
  double segundos = 0;        // what the load (or the copy of the kept file) took

 private:
  void Carga();
  void LeeClaves();
  QString ArchivoCache() const;
};

}  // namespace bench
