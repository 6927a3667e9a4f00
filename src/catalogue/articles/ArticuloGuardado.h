#pragma once
// The save of an article: the rows of one ArticulosTypes::TArticuloRegistro written as one
// transaction. The article window reads its form into the record and calls it; it needs no window.
#include "catalogue/ArticulosTypes.h"

#include <stdexcept>

namespace db {
class TZConnection;
}

namespace ArticuloGuardado {

// A modification refused because another workstation deleted the article, or changed a group
// this window changed too, since the window loaded it; nothing was written. The message says
// which, in the window's words.
class EArticuloCambiado : public std::runtime_error {
public:
  EArticuloCambiado(const QString& mensaje, bool eliminado)
      : std::runtime_error(mensaje.toStdString()), Eliminado(eliminado) {}
  bool Eliminado;  // the article no longer exists, or was deactivated
};

// The prints of article `clave`'s stored rows as committed (or as this transaction sees them).
ArticulosTypes::THuellasArticulo Huellas(db::TZConnection& conn, int clave);

// Writes the article: its row (a new one gets its key from the insert), the base unit's price,
// the main and alternate codes, suppliers, kit lines, taxes and stock rows, and adds the attribute
// names its lists do not hold yet. A modification rewrites codes, suppliers, kit lines and taxes,
// moves the old base unit's price and promotion lines to the new unit, and changes only the
// active warehouse's stock row (the stock itself and other warehouses' rows stay).
// All or nothing, under a db::TTransaccion on `conn` (joining one the caller has open).
// First it takes the catalogue's lock (the config row, which every article save takes) and
// checks the codes and the long description as committed: when another article has one of
// them, or a code new to the article is a unit's code (another workstation saved it
// meanwhile), nothing is written and the error says which, in the window's words.
// A modification that carries what the window showed (Mostrado, Huellas) re-reads the article's
// row and its active stock row under lock and writes only the fields changed in the window,
// keeping what another workstation stored in the rest; codes, suppliers, kit lines, taxes and
// the prices are each written as a whole only when changed in the window. When the article was
// deleted or deactivated meanwhile, or another workstation changed a group this window changed
// too, it throws EArticuloCambiado and writes nothing. A kit line new to the kit is checked as
// stored under the same lock: the kit itself, a kit or a deleted article is refused in the
// window's words, nothing written. Answers the article's key.
int GuardaArticulo(db::TZConnection& conn, const ArticulosTypes::TArticuloRegistro& registro);

// The key of `nombre` in an attribute list (catalogos, marcas, modelos, colores, tallas); a
// name not there yet is added (active, stamped now) and its new key answered. An empty name
// answers the list's DEFAULT row, invalid when it has none.
QVariant ClaveAtributo(db::TZConnection& conn, const QString& tabla, const QString& nombre);

} // namespace ArticuloGuardado
