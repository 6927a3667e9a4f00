#pragma once
// The names of the SAT catalogue keys, for the documents the program prints: tax regimes,
// payment forms, CFDI uses, currencies and tax objects as stored in DBSat/CatalogoSat.fdb,
// plus the short SAT lists that database does not hold (payment methods, document types,
// taxes). Loaded once at program start into a snapshot that never changes afterwards, so
// any thread (the print threads included) may read it at any time without a lock:
//
//   Sat::Nombres::CargaDeCarpeta();               // false when the file is missing
//   Sat::Nombres::CargaDeCarpetaEnSegundoPlano(); // start-up: the same in a thread of its own
//   Sat::Nombres::Regimen("601");                 // "General de Ley Personas Morales"
//   Sat::Nombres::Impuesto("002", "Tasa", "0.160000");   // "IVA Tasa 16.00%"
//
// Before a load, and for a key the catalogue does not know, every look-up answers an empty
// text. A later load replaces the snapshot whole; readers keep the one they hold. While a
// background load is under way, every look-up (and Actual, Cargado) waits for it to end.
#include <QHash>
#include <QString>
#include <memory>

namespace db {
class TZConnection;
}

namespace Sat::Nombres {

// One snapshot: key -> description for each list.
struct TNombres {
  QHash<QString, QString> Regimenes;
  QHash<QString, QString> FormasPago;
  QHash<QString, QString> UsosCfdi;
  QHash<QString, QString> Monedas;
  QHash<QString, QString> ObjetosImpuesto;
  QHash<QString, QString> MetodosPago;       // built in: PUE, PPD
  QHash<QString, QString> TiposComprobante;  // built in: I, E, T, N, P
  QHash<QString, QString> Impuestos;         // built in: 001 ISR, 002 IVA, 003 IEPS
};

// Reads the five catalogue tables on the connection given (an open connection to the SAT
// catalogue database) and publishes the snapshot. A table that cannot be read (a catalogue
// file of an older edition lacks it) leaves only its own list empty; false then, and false
// with nothing published when no table can be read.
bool Carga(db::TZConnection& conn);
// The same through a short connection of its own to DBSat/CatalogoSat.fdb of the program
// folder, with the stored server values. False, silently, when the file is missing or
// cannot be opened.
bool CargaDeCarpeta();
// CargaDeCarpeta in a thread of its own, so that the program's first window does not wait
// for it (nothing before that window needs the names). A load already under way is waited
// for first.
void CargaDeCarpetaEnSegundoPlano();
// Waits until a background load has ended.
void EsperaCarga();
// Forgets the snapshot (program end, tests), after a background load has ended.
void Descarga();

// The current snapshot; null before a load.
std::shared_ptr<const TNombres> Actual();
bool Cargado();

QString Regimen(const QString& id);
QString FormaPago(const QString& id);
QString UsoCfdi(const QString& id);
QString Moneda(const QString& id);
QString ObjetoImpuesto(const QString& id);
QString MetodoPago(const QString& id);
QString TipoComprobante(const QString& id);
QString NombreImpuesto(const QString& id);
// A tax as a document shows it: the tax name, the factor type and the rate or fee,
// "IVA Tasa 16.00%", "IEPS Cuota 1.50", "IVA Exento"; empty for an unknown tax key.
QString Impuesto(const QString& clave, const QString& tipo, const QString& tasaCuota);

} // namespace Sat::Nombres
