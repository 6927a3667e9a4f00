/*
 * Supplies the message texts for a wrong index and for an element not found.
 */
#include "catalogue/SatLista.h"

namespace SatLista {

QString IndiceIncorrecto() { return QStringLiteral("El Indice es incorrecto"); }
QString NoEncontrado() { return QStringLiteral("No se encontró el elemento"); }

} // namespace SatLista
