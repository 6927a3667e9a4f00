/*
 * An atomic counter numbers lines from 1, so concurrent constructors get different Ids.
 */
#include "core/Renglon.h"

#include <atomic>

namespace Documentos {

namespace {
std::atomic<quint64> gSiguienteId{1};
}

TRenglon::TRenglon() : Id(gSiguienteId.fetch_add(1)) {}

} // namespace Documentos
