#pragma once
// A copy in memory of every article's long description, so that a description search can name
// the few articles that may match instead of making the engine read the whole table.
//
//   auto claves = IndiceDescripciones::Candidatos(dm::dmDatos->sqlBase, palabras, 1000);
//   if (claves) ... "AND a.clave IN (...)" next to the LIKE conditions, which stay ...
//
// The copy only narrows a search down; the database keeps deciding what a row holds. One copy
// per database for the whole process, loaded on first use and brought up to date before every
// answer: new keys through the primary key, changed descriptions through the counter
// GEN_ARTICULOS_DESCRIPCION (its trigger moves it on with every update that changes a
// description or a key), other changes through the engine's own counters of inserted and
// deleted rows of ARTICULOS (the article saves do not mark their rows with a change time, so
// nothing in the rows themselves tells what changed). An update that changes no description,
// such as the last-sale key every sale writes, costs nothing. When a description changed, or
// the inserts are more than the new keys explain, the articles whose description was written
// since the last look are read, found through the transaction that marks each row of
// DESCRIPCIONES_BUSQUEDA (its trigger writes it with every insert and description change):
// their own rows, not a pass over the table (in a file restored from a backup, whose marks
// name transactions the database has not reached, the rows are found by the record version
// the engine keeps, in one pass); deleted rows, a key generator that went back (the data
// reset) or another opening of the database load everything again.
//
// The counters are those of the engine this process runs: the program opens its main database
// in-process, so every writer is one of its attachments. They are kept per opening, so the
// copy is meant for one connection (the main thread's); asked through another, it loads again.
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class TZConnection;
}

namespace IndiceDescripciones {

// Keys, ascending, of the articles whose desc_larga holds every one of Palabras the way
// "desc_larga LIKE '%word%'" tests it: the same characters, case-sensitive. A word with the
// LIKE wildcards % and _ narrows by its plain pieces (the keys may then be more than the
// engine's; it still decides).
// No answer (nullopt) when the copy cannot tell: no plain text to test, more than Limite keys,
// a transaction open on Conexion, or the database could not be read; the caller then asks
// the database alone, as it would without the copy.
std::optional<std::vector<int>> Candidatos(db::TZConnection& Conexion, const QStringList& Palabras, int Limite);

// The same search for a list that shows a limited number of articles: the Limite lowest keys
// of the articles that hold every word, and whether more articles hold them. No answer in the
// same cases as Candidatos, except that more keys than Limite is an answer here.
struct TCandidatos {
  std::vector<int> Claves;
  bool Recortados = false;
};
std::optional<TCandidatos> CandidatosHasta(db::TZConnection& Conexion, const QStringList& Palabras, int Limite);

// Loads the copy of Conexion's database in a thread of its own, on a connection of its own, so
// that the first search finds it ready; the program calls it once the main database is open.
// Until it is loaded Candidatos and CandidatosHasta give no answer (the caller asks the
// database, as without the copy) instead of loading it again and making the user wait.
void PreparaEnSegundoPlano(db::TZConnection& Conexion);
// Waits until every load started by PreparaEnSegundoPlano has ended.
void EsperaCargas();
// Whether a background load of Conexion's database is under way.
bool Cargando(const db::TZConnection& Conexion);
// Paused, a background load keeps what it read to itself until the pause ends, so that a test
// can search while it is still loading.
void PausaCargas(bool Value);

// Off, Candidatos and CandidatosHasta never answer (searches go to the database alone). On from the start.
void SetHabilitado(bool Value);
bool Habilitado();

} // namespace IndiceDescripciones
