#pragma once
// Every benchmark measures on a database as the program creates it: forced writes on, so that
// each commit waits for the disk as it does at a till. The data a benchmark needs is loaded
// beforehand with forced writes off (the load is not what is measured), and then this turns
// them on for good, before anything is timed.
#include <QString>

namespace db {
class TZConnection;
}

namespace bench {

// Turns forced writes on in the database file's header and checks that they are; a database
// that stays without them ends the benchmark (its figures would not be a till's).
void ActivaEscriturasForzadas(const QString& Ruta);

// Whether the database file has forced writes on, as the engine reports it.
bool EscriturasForzadas(const QString& Ruta);

// Pages the engine has written to the database file since it opened it (MON$IO_STATS of the
// database), read in a transaction of its own. The read itself costs a few pages (its
// transaction): ConteoPaginas subtracts what two reads in a row cost.
qint64 PaginasEscritas(db::TZConnection& conn);

// Pages written per operation over a stretch of a benchmark: Empieza before the loop,
// PorOperacion(n) after it.
class ConteoPaginas {
public:
  explicit ConteoPaginas(db::TZConnection& conn);
  void Empieza();
  double PorOperacion(qint64 operaciones) const;
  // What one probe costs.
  qint64 Propias() const { return propias_; }

private:
  db::TZConnection& conn_;
  qint64 propias_ = 0;
  qint64 inicio_ = 0;
};

}  // namespace bench
