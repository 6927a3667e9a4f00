/*
 * Converts between Windows-1252 bytes and UTF-16 text, and lists the characters that would be
 * lost. Both directions share one table for 0x80..0x9F, and the two functions that take text rely
 * on encodeChar, so they agree on what can be stored.
 */
#include "platform/ini/Cp1252.h"

#include <array>

namespace ini {
namespace {

// The 0x80..0x9F block, the only part that differs from Latin-1.
constexpr std::array<char16_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

int encodeChar(char32_t c)
{
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
    return int(c);
  // The position in the table gives the byte: U+20AC is entry 0, hence 0x80. U+0081 is entry 1 and
  // returns to 0x81.
  for (int i = 0; i < int(kHighBlock.size()); ++i)
    if (kHighBlock[i] == c)
      return 0x80 + i;
  return -1;
}

} // namespace

QString fromCp1252(const QByteArray& bytes)
{
  QString out(bytes.size(), Qt::Uninitialized);
  // Read as unsigned, since a plain char may be negative from 0x80 up and would spoil the table
  // index.
  const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
  auto* dst = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
    const unsigned char b = src[i];
    // The mask keeps the top three bits, which are 100 just for 0x80..0x9F; 0x93 takes entry 19,
    // U+201C.
    dst[i] = (b & 0xE0) == 0x80 ? kHighBlock[b - 0x80] : char16_t(b);
  }
  return out;
}

QByteArray toCp1252(const QString& text)
{
  QByteArray out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ch = text[i];
    if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      out.append('?');   // outside the BMP: never in the code page
      ++i;
      continue;
    }
    // A lone surrogate also ends here, gets -1 and becomes one "?".
    const int b = encodeChar(ch.unicode());
    out.append(b < 0 ? '?' : char(b));
  }
  return out;
}

QString unmappableCp1252(const QString& text)
{
  QString out;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    QString ch(text[i]);
    if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
      ch += text[++i];
    else if (encodeChar(text[i].unicode()) >= 0)
      continue;
    if (!out.contains(ch))
      out += ch;
  }
  return out;
}

} // namespace ini
