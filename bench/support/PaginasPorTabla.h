#pragma once
// Which pages of the database file an operation changed, by what they hold: the data pages
// of each table, the index pages of each index, the transaction inventory, the header, the
// pointer and page-inventory pages. Read from the file itself, page by page, before and after
// the operation (committed pages are on disk: the engine writes a transaction's pages at its
// commit), and told apart by the page header the engine writes on every page: its type, and
// for a data page its table, for an index page its table and index.
//
//   bench::PaginasPorTabla mapa(conn);
//   mapa.Toma();            // before
//   ... the committed operation ...
//   for (auto& [que, n] : mapa.Cambios()) ...   // "VENTAS", "IX_VENTAS_FECHA", "(TIP)", "(punteros VENTAS)", ...
//
// A measuring tool of the benchmarks: reading the whole file twice per operation, it is slow
// on a large database and times nothing.
#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace db {
class TZConnection;
}

namespace bench {

class PaginasPorTabla {
public:
  explicit PaginasPorTabla(db::TZConnection& conn);
  // The file's pages as they are now.
  void Toma();
  // The pages changed since Toma (or added to the file), by what they hold; the next Cambios
  // compares with this state.
  std::map<QString, int> Cambios();

private:
  std::vector<quint64> Huellas() const;
  QString Nombre(const char* pagina) const;

  QString ruta_;
  int tamPagina_ = 0;
  QHash<int, QString> tablas_;                 // relation id -> table
  QHash<quint32, QString> indices_;            // (relation id << 8 | index id) -> index
  std::vector<quint64> huellas_;
};

}  // namespace bench
