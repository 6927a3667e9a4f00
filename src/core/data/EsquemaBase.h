#pragma once
// The schema of the main database at start-up. A database carries its schema version in table
// VERSIONESQUEMA; the program works with kVersionEsquema. Before the log-in the program checks
// it: an up-to-date database costs one query, an older one (a shop's database from before the
// version record, without table FOLIOS, column VENTAS.PEDIDO, the unique stock key, the
// indexes and the filling triggers) is brought up to date, and a newer one is refused without
// writing anything.
//
// The upgrade runs in two transactions because Firebird does not let a transaction fill a
// table or column it created itself: the first only creates the new, empty objects (table
// VERSIONESQUEMA, table FOLIOS, columns VENTAS.PEDIDO, COMPRASBACKUPDET.CVECOMPRA,
// COMPRASDET.FACTOREXISTENCIA, INVENTARIOBACKUP.RENGLON, VENTAS.FECHAHORACANCELA and
// VENTAS.CAJACANCELA, DESCRIPCIONES_BUSQUEDA.TRANSACCION, VENTASAREAS.SINDESCUENTO and
// VENTASAREAS.TIPOPRECIO, sequences
// GEN_INVENTARIOBACKUP and GEN_ARTICULOS_DESCRIPCION); the
// second does everything else and records the version last. When the second fails, it is rolled back and the objects of the
// first are dropped again, so a failed upgrade leaves the database as it was. Every step
// looks before it acts, so running it again (or on a database half of whose objects an
// earlier build of this program already made) only adds what is missing.
#include <QString>

#include <functional>

namespace db {
class TZConnection;
}

namespace EsquemaBase {

// The schema version of this program; db/ventas/10-tables.sql records the same in a fresh
// database.
constexpr int kVersionEsquema = 13;

// The version recorded in the database; 0 for a database without the record.
int VersionBase(db::TZConnection& conn);

// Restores a backup of the main database (db::RestoreDatabase): into a new file first,
// checked by the engine's messages, then opened and its schema version read: a database of
// a newer schema than kVersionEsquema, or one whose version cannot be read, is refused.
// Only then does it replace destino (reemplaza) or take its name. EZDatabaseError saying why;
// destino stays as it was.
void RestauraRespaldo(const QString& respaldo, const QString& destino, bool reemplaza, const QString& host = {});

enum class TResultadoEsquema {
  Vigente,      // already at kVersionEsquema: nothing done
  Actualizada,  // brought from an older version to kVersionEsquema
  MasNueva,     // recorded version above kVersionEsquema: nothing done
};

// Checks and, for an older database, upgrades. A failed upgrade throws the engine's error
// (db::EZDatabaseError) after putting the database back as it was.
TResultadoEsquema ActualizaEsquema(db::TZConnection& conn);

// The start-up gate, after the main database has connected: ActualizaEsquema, and false when
// the program cannot go on, after an error box that says why (a newer database, a failed
// upgrade).
bool VerificaEsquema(db::TZConnection& conn);

// Test seam: called with the name of each upgrade step before it runs, inside its
// transaction; an exception thrown there fails the upgrade at that point. Empty by default.
using TGanchoPaso = std::function<void(const QString& paso)>;
void AsignaGanchoPaso(TGanchoPaso gancho);

} // namespace EsquemaBase
