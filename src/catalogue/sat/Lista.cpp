/*
 * Supplies the message texts that TListaSat puts into its ESatLista exceptions.
 */
#include "catalogue/sat/Lista.h"

namespace Sat::Lista {

QString IndiceIncorrecto() { return QStringLiteral("El Indice es incorrecto"); }
QString NoEncontrado() { return QStringLiteral("No se encontró el elemento"); }

} // namespace Sat::Lista
