/*
 * Hashes the data in one OpenSSL call and throws on failure or any length but 32, so callers can
 * rely on 32 bytes.
 */
#include "platform/crypto/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace crypto {

QByteArray sha256(const QByteArray& data) {
  QByteArray out(32, Qt::Uninitialized);
  unsigned int size = 0;
  if (EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char*>(out.data()), &size,
                 EVP_sha256(), nullptr) != 1 || size != 32)
    throw std::runtime_error("SHA-256 failed");
  return out;
}

} // namespace crypto
