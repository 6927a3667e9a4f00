/*
 * Changes and reads the stock of one article in one warehouse, held as a row of
 * almacen_existencia. A movement first tries an UPDATE, creates the row if there is none, and
 * updates once more if another connection created it in between, so callers need not know whether
 * the row exists. Suma and Fija take this path through Mueve, while SumaConAntes follows the same
 * steps to report the earlier stock too. No function here starts or commits a transaction; that is
 * left to the owner of the connection.
 */
#include "catalogue/Existencias.h"

#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"

namespace Existencias {

namespace {

using db::TSql;
using money::Currency;

using db::EsDuplicado;

// UPDATE of the row: the stock it leaves, read back by the update itself; nothing without a row.
std::optional<Currency> Actualiza(db::TZConnection& conn, bool suma, int almacen, int articulo, Currency valor) {
  // With a stock of 10 and a valor of -3, suma leaves 7, while the other form leaves -3. The
  // addition is done inside the statement, so two connections adding at once do not overwrite each
  // other's result as a separate read and write could.
  TSql upd(conn, suma ? QStringLiteral("UPDATE almacen_existencia SET existencia = existencia + :valor\n"
                                       "WHERE cveArticulo = :articulo AND cveAlmacen = :almacen\n"
                                       "RETURNING existencia")
                      : QStringLiteral("UPDATE almacen_existencia SET existencia = :valor\n"
                                       "WHERE cveArticulo = :articulo AND cveAlmacen = :almacen\n"
                                       "RETURNING existencia"));
  upd.c(QStringLiteral("valor"), valor).p(QStringLiteral("articulo"), articulo).p(QStringLiteral("almacen"), almacen);
  // No row touched means that the row is missing, which the callers answer by creating it; the
  // returned field is read only when there is one.
  if (upd.Ejecuta() == 0) return std::nullopt;
  return upd.q.Fields(0).AsCurrency();
}

// The missing row, holding valor. False when another connection created it first.
bool Crea(db::TZConnection& conn, int almacen, int articulo, Currency valor) {
  try {
    // The SELECT gives one row when both the article and the warehouse exist and none otherwise,
    // so the insertion also checks both keys. Location and cantidad_cnt are copied from the
    // article.
    const int n =
        TSql(conn, QStringLiteral("INSERT INTO almacen_existencia (cveAlmacen, cveArticulo, cveUbicacion, existencia, "
                                  "cantidad_cnt)\n"
                                  "SELECT w.clave, a.clave, a.ubicacion, :valor, a.cantidad_cnt\n"
                                  "FROM articulos a, almacenes w\n"
                                  "WHERE a.clave = :articulo AND w.clave = :almacen"))
            .c(QStringLiteral("valor"), valor)
            .p(QStringLiteral("articulo"), articulo)
            .p(QStringLiteral("almacen"), almacen)
            .Ejecuta();
    if (n == 0) {
      // Nothing was inserted, so one of the keys is unknown. This query finds out which to name;
      // if both are missing, the message names the article.
      const bool hayArticulo =
          TSql(conn, QStringLiteral("SELECT clave FROM articulos WHERE clave = :c")).p(QStringLiteral("c"), articulo)
              .Escalar()
              .isValid();
      throw EExistenciaError(hayArticulo ? QStringLiteral("No existe el almacén %1").arg(almacen)
                                         : QStringLiteral("No existe el artículo %1").arg(articulo));
    }
    return true;
  } catch (const EExistenciaError&) {
    throw;
  } catch (const db::EZDatabaseError& e) {
    // A duplicate key is the one failure reported as false, so that the caller can update the row
    // the other connection made.
    if (EsDuplicado(e)) return false;
    throw;
  }
}

// The stock the movement leaves.
Currency Mueve(db::TZConnection& conn, bool suma, int almacen, int articulo, Currency valor) {
  // Without a row, valor itself is the resulting stock for both kinds of movement: adding 5 to
  // nothing and setting 5 both leave 5.
  if (auto despues = Actualiza(conn, suma, almacen, articulo, valor)) return *despues;
  if (Crea(conn, almacen, articulo, valor)) return valor;
  // Another connection created the row between our update and our insert: it is committed
  // now (our insert waited for it), so the update finds it.
  if (auto despues = Actualiza(conn, suma, almacen, articulo, valor)) return *despues;
  // Reached when the insertion met a duplicate and the second update still found no row. There is
  // no further attempt.
  throw EExistenciaError(QStringLiteral("No se pudo actualizar la existencia del artículo %1").arg(articulo));
}

} // namespace

money::Currency Suma(db::TZConnection& conn, int cveAlmacen, int cveArticulo, money::Currency Cantidad) {
  return Mueve(conn, true, cveAlmacen, cveArticulo, Cantidad);
}

TMovimiento SumaConAntes(db::TZConnection& conn, int cveAlmacen, int cveArticulo, money::Currency Cantidad) {
  // Written once because it runs twice, before and after the attempt to create the row. Both
  // values come from the same statement, so no other movement can fall between them: 10 with a
  // Cantidad of -3 gives 10 and 7.
  auto actualiza = [&]() -> std::optional<TMovimiento> {
    TSql upd(conn, QStringLiteral("UPDATE almacen_existencia SET existencia = existencia + :valor\n"
                                  "WHERE cveArticulo = :articulo AND cveAlmacen = :almacen\n"
                                  "RETURNING OLD.existencia, NEW.existencia"));
    upd.c(QStringLiteral("valor"), Cantidad).p(QStringLiteral("articulo"), cveArticulo).p(QStringLiteral("almacen"), cveAlmacen);
    if (upd.Ejecuta() == 0) return std::nullopt;
    return TMovimiento{upd.q.Fields(0).AsCurrency(), upd.q.Fields(1).AsCurrency()};
  };
  if (auto m = actualiza()) return *m;
  // An empty earlier stock tells the caller that the row was created now, as opposed to a row that
  // held 0.
  if (Crea(conn, cveAlmacen, cveArticulo, Cantidad)) return TMovimiento{std::nullopt, Cantidad};
  // Another connection created the row between our update and our insert (see Mueve).
  if (auto m = actualiza()) return *m;
  throw EExistenciaError(QStringLiteral("No se pudo actualizar la existencia del artículo %1").arg(cveArticulo));
}

std::optional<money::Currency> Bloquea(db::TZConnection& conn, int cveAlmacen, int cveArticulo) {
  // Setting the stock to itself changes no value but takes the row's write lock, which lasts until
  // the transaction ends, and returns the stock under that lock. Without a row nothing is locked
  // and the result is empty.
  TSql upd(conn, QStringLiteral("UPDATE almacen_existencia SET existencia = existencia\n"
                                "WHERE cveArticulo = :articulo AND cveAlmacen = :almacen\n"
                                "RETURNING existencia"));
  upd.p(QStringLiteral("articulo"), cveArticulo).p(QStringLiteral("almacen"), cveAlmacen);
  if (upd.Ejecuta() == 0) return std::nullopt;
  return upd.q.Fields(0).AsCurrency();
}

// Sets the stock outright and creates the row if it is missing; the resulting value is the
// argument itself, so it is not returned.
void Fija(db::TZConnection& conn, int cveAlmacen, int cveArticulo, money::Currency Existencia) {
  Mueve(conn, false, cveAlmacen, cveArticulo, Existencia);
}

money::Currency Existencia(db::TZConnection& conn, int cveAlmacen, int cveArticulo) {
  const QVariant v = TSql(conn, QStringLiteral("SELECT existencia FROM almacen_existencia\n"
                                               "WHERE cveArticulo = :articulo AND cveAlmacen = :almacen"))
                         .p(QStringLiteral("articulo"), cveArticulo)
                         .p(QStringLiteral("almacen"), cveAlmacen)
                         .Escalar();
  // A missing row reads as zero here, whereas Bloquea tells the two apart. This read takes no
  // write lock, so the stock may change before the caller uses it.
  return v.isValid() ? v.value<Currency>() : Currency();
}

} // namespace Existencias
