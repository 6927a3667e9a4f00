#pragma once
// SHA-256 digest (32 bytes), e.g. to derive a cipher key from a pass phrase.
#include <QByteArray>

namespace crypto {

QByteArray sha256(const QByteArray& data);

} // namespace crypto
