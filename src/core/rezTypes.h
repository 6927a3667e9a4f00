#pragma once
// Small shared types of the application core.
#include <QString>
#include <cstdint>
#include <span>

namespace rezTypes {

// One fragment of a value compiled into the program: a stretch of the hex form of
// its cipher text and that stretch's position in it. The fragments of one value
// are kept in shuffled order, so the value never shows whole in the binary.
struct THexItem {
  QString Value;
  int32_t Index = 0;
};

// The fragments with Index 0..ultimoIndice joined in index order (a missing index
// contributes nothing).
QString JuntaPiezas(std::span<const THexItem> tabla, int ultimoIndice);

} // namespace rezTypes
