#pragma once
// AES-256 block cipher (FIPS-197), electronic code book without padding: the
// stored passwords and constants encipher every 16-byte block on its own.
#include <QByteArray>

namespace crypto {

class Aes256 {
public:
  static constexpr int kBlockSize = 16;
  static constexpr int kKeySize = 32;

  // The key's first 32 bytes; a shorter key is filled up with zero bytes.
  explicit Aes256(const QByteArray& key);

  const QByteArray& key() const { return key_; }

  // data.size() must be a multiple of 16 (std::invalid_argument otherwise);
  // each block is enciphered on its own. Safe to call from several threads.
  QByteArray encrypt(const QByteArray& data) const;
  QByteArray decrypt(const QByteArray& data) const;

private:
  QByteArray key_;
};

} // namespace crypto
