/*
 * Derives keys from passwords, draws random bytes and compares secrets through OpenSSL; a failing
 * call throws, so no unfilled buffer is returned.
 */
#include "platform/crypto/Pbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace crypto {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  if (iterations < 1 || length < 1) throw std::runtime_error("PBKDF2: invalid arguments");
  QByteArray out(length, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                        EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

QByteArray randomBytes(int size) {
  QByteArray out(size, Qt::Uninitialized);
  // A size of 0 skips the generator and gives an empty array.
  if (size > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), size) != 1)
    throw std::runtime_error("random generator failed");
  return out;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
  // CRYPTO_memcmp reads the same count from both sides, so the lengths must match first; only a
  // difference in length returns early.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace crypto
