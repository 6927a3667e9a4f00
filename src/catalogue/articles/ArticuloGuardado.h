#pragma once
// The save of an article: the rows of one ArticulosTypes::TArticuloRegistro written as one
// transaction. The article window reads its form into the record and calls it; it needs no window.
#include "catalogue/ArticulosTypes.h"

namespace db {
class TZConnection;
}

namespace ArticuloGuardado {

// Writes the article: its row (a new one gets its key from the insert), the base unit's price,
// the main and alternate codes, suppliers, kit lines, taxes and stock rows, and adds the attribute
// names its lists do not hold yet. A modification rewrites codes, suppliers, kit lines and taxes,
// moves the old base unit's price and promotion lines to the new unit, and changes only the
// active warehouse's stock row (the stock itself and other warehouses' rows stay).
// All or nothing, under a db::TTransaccion on `conn` (joining one the caller has open).
// First it takes the catalogue's lock (the config row, which every article save takes) and
// checks the codes and the long description as committed: when another article has one of
// them, or a code new to the article is a unit's code (another workstation saved it
// meanwhile), nothing is written and the error says which, in the window's words. Answers the article's key.
int GuardaArticulo(db::TZConnection& conn, const ArticulosTypes::TArticuloRegistro& registro);

// The key of `nombre` in an attribute list (catalogos, marcas, modelos, colores, tallas); a
// name not there yet is added (active, stamped now) and its new key answered. An empty name
// answers the list's DEFAULT row, invalid when it has none.
QVariant ClaveAtributo(db::TZConnection& conn, const QString& tabla, const QString& nombre);

} // namespace ArticuloGuardado
