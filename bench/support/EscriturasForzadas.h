#pragma once
// Every benchmark measures on a database as the program creates it: forced writes on, so that
// each commit waits for the disk as it does at a till. The data a benchmark needs is loaded
// beforehand with forced writes off (the load is not what is measured), and then this turns
// them on for good, before anything is timed.
#include <QString>

namespace bench {

// Turns forced writes on in the database file's header and checks that they are; a database
// that stays without them ends the benchmark (its figures would not be a till's).
void ActivaEscriturasForzadas(const QString& Ruta);

// Whether the database file has forced writes on, as the engine reports it.
bool EscriturasForzadas(const QString& Ruta);

}  // namespace bench
