/*
 * Enciphers and deciphers whole 16-byte blocks through OpenSSL. The constructor fixes the key at
 * 32 bytes, and both directions share run, which makes a new cipher context for each call and so
 * keeps no state between calls.
 */
#include "platform/crypto/Aes.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace crypto {

namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

QByteArray run(const QByteArray& key, const QByteArray& data, bool encrypt) {
  if (data.size() % Aes256::kBlockSize != 0)
    throw std::invalid_argument("AES: data is not a whole number of blocks");
  if (data.isEmpty())
    return {};
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx)
    throw std::runtime_error("AES: no cipher context");
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
    throw std::runtime_error("AES: cipher set-up failed");
  // OpenSSL pads by default, which would turn 32 bytes into 48 and overrun out; with padding off
  // the output is as long as the input.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  QByteArray out(data.size(), Qt::Uninitialized);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1)
    throw std::runtime_error("AES: cipher failed");
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1)
    throw std::runtime_error("AES: cipher failed");
  out.truncate(written + tail);
  return out;
}

} // namespace

// OpenSSL reads exactly 32 bytes from the key pointer, so the length is settled here: a 5-byte key
// gets 27 zero bytes, a 40-byte key loses its last 8.
Aes256::Aes256(const QByteArray& key) : key_(key.left(kKeySize)) {
  if (key_.size() < kKeySize)
    key_.append(QByteArray(kKeySize - key_.size(), '\0'));
}

QByteArray Aes256::encrypt(const QByteArray& data) const { return run(key_, data, true); }

QByteArray Aes256::decrypt(const QByteArray& data) const { return run(key_, data, false); }

} // namespace crypto
