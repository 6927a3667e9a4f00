/*
 * Converts between bytes and Base64 text broken into lines, dropping the line breaks again before
 * decoding.
 */
#include "platform/crypto/Base64.h"

namespace crypto {

QByteArray base64Lines(const QByteArray& data) {
  const QByteArray flat = data.toBase64();
  QByteArray out;
  // Room for a CR LF per line: 100 bytes give 136 characters in three lines, 142 in all.
  out.reserve(flat.size() + (flat.size() / 64 + 1) * 2);
  for (qsizetype i = 0; i < flat.size(); i += 64) {
    out += flat.mid(i, 64);
    out += "\r\n";
  }
  return out;
}

std::optional<QByteArray> base64Decode(const QByteArray& text) {
  QByteArray clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
      continue;
    clean += c;
  }
  // Missing end padding is refused: "QQ==" passes, "QQ" does not.
  if (clean.size() % 4 != 0)
    return std::nullopt;
  auto result = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
  if (!result)
    return std::nullopt;
  return *result;
}

} // namespace crypto
