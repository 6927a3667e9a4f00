#pragma once
// PBKDF2 with HMAC-SHA-256 and random bytes from the system's generator, over OpenSSL.
#include <QByteArray>

namespace crypto {

// The derived key of `length` bytes for password and salt after `iterations` rounds.
// Throws std::runtime_error when OpenSSL fails (or the arguments are out of its range).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// `size` bytes from the cryptographic random generator; throws std::runtime_error when it fails.
QByteArray randomBytes(int size);

// Compares two byte strings in a time that does not depend on where they first differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace crypto
