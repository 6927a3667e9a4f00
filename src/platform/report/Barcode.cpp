/*
 * Turns a code into a list of bar and space widths, measured in modules. EncodeBarcode picks the
 * encoder by symbology; the encoder checks its data, maps characters to table patterns and adds
 * the guard, start, stop or check symbols. Bad data gives a TBarcode with Valid false and a
 * message in Error, not an exception. Widths alternate bar and space from the first entry, so the
 * encoders must keep that parity across symbol borders.
 */
#include "platform/report/Barcode.h"

#include <array>
#include <numeric>

namespace report {

// Adds bars and spaces alike: an EAN-13 gives 95 modules (3 + 42 + 5 + 42 + 3), an EAN-8 gives 67
// (3 + 28 + 5 + 28 + 3) and an invalid symbol gives 0.
int TBarcode::Modules() const { return std::accumulate(Widths.begin(), Widths.end(), 0); }

namespace {

// EAN digit patterns, seven modules each, 1 = bar.
constexpr std::array<const char*, 10> kEanL = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// G patterns are the R patterns read backwards: R for 0 is 1110010, so G for 0 is 0100111. L and G
// both start with a space and end with a bar, so neighbouring digits do not merge into one run.
constexpr std::array<const char*, 10> kEanG = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                               "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::array<const char*, 10> kEanR = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                               "1001110", "1010000", "1000100", "1001000", "1110100"};
// Parity of the left half of an EAN-13 by its first digit (L odd, G even).
constexpr std::array<const char*, 10> kEanFirst = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Code 128 symbols 0..106 as bar/space widths.
constexpr std::array<const char*, 107> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
// These values are also indexes into kCode128. Six widths per symbol, 11 modules, keep bar first
// in the next symbol; the stop has seven widths and 13 modules and ends on a bar.
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106, kCodeB = 100;

// Code 39: nine elements, bar first; 'w' wide, 'n' narrow.
struct Code39Char {
  char c;
  const char* pattern;
};
constexpr std::array<Code39Char, 44> kCode39 = {{
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"}, {'4', "nnnwwnnnw"},
    {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"}, {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"},
    {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"}, {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"},
    {'F', "nnwnwwnnn"}, {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"}, {'O', "wnnnwnnwn"},
    {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"}, {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"},
    {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"}, {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"},
    {'Z', "nwwnwnnnn"}, {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
}};
// A character's position here is its checksum value, 0 to 42, so the order must not change. The
// star is left out because it frames the symbol and carries no value.
constexpr char kCode39Order[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr int kWide = 3;

// Full-ASCII Code 39: the pair of basic characters that stands for each code 0..127.
QString extended39(QChar ch) {
  const int c = ch.unicode();
  if (c >= '0' && c <= '9') return QString(ch);
  if (c >= 'A' && c <= 'Z') return QString(ch);
  if (c == ' ' || c == '-' || c == '.') return QString(ch);
  if (c == 0) return QStringLiteral("%U");
  if (c >= 1 && c <= 26) return QStringLiteral("$") + QChar(u'A' + (c - 1));
  if (c >= 27 && c <= 31) return QStringLiteral("%") + QChar(u'A' + (c - 27));
  if (c >= 'a' && c <= 'z') return QStringLiteral("+") + QChar(u'A' + (c - 'a'));
  switch (c) {
    case '!': return QStringLiteral("/A");
    case '"': return QStringLiteral("/B");
    case '#': return QStringLiteral("/C");
    case '$': return QStringLiteral("/D");
    case '%': return QStringLiteral("/E");
    case '&': return QStringLiteral("/F");
    case '\'': return QStringLiteral("/G");
    case '(': return QStringLiteral("/H");
    case ')': return QStringLiteral("/I");
    case '*': return QStringLiteral("/J");
    case '+': return QStringLiteral("/K");
    case ',': return QStringLiteral("/L");
    case '/': return QStringLiteral("/O");
    case ':': return QStringLiteral("/Z");
    case ';': return QStringLiteral("%F");
    case '<': return QStringLiteral("%G");
    case '=': return QStringLiteral("%H");
    case '>': return QStringLiteral("%I");
    case '?': return QStringLiteral("%J");
    case '@': return QStringLiteral("%V");
    case '[': return QStringLiteral("%K");
    case '\\': return QStringLiteral("%L");
    case ']': return QStringLiteral("%M");
    case '^': return QStringLiteral("%N");
    case '_': return QStringLiteral("%O");
    case '`': return QStringLiteral("%W");
    case '{': return QStringLiteral("%P");
    case '|': return QStringLiteral("%Q");
    case '}': return QStringLiteral("%R");
    case '~': return QStringLiteral("%S");
    case 127: return QStringLiteral("%T");
    default: return {};
  }
}

// Bits ("1" bar, "0" space) to runs starting with a bar.
void appendBits(std::vector<int>& widths, const QString& bits) {
  for (QChar b : bits) {
    const bool bar = b == QLatin1Char('1');
    // An odd number of runs means that the last one is a bar, since runs start with a bar. The
    // bits 1101 therefore give the widths 2, 1, 1.
    const bool lastIsBar = widths.size() % 2 == 1;
    if (!widths.empty() && bar == lastIsBar) {
      ++widths.back();
    } else {
      if (widths.empty() && !bar) widths.push_back(0);   // keep "bar first"
      widths.push_back(1);
    }
  }
}

TBarcode invalid(const QString& why) {
  TBarcode b;
  b.Error = why;
  return b;
}

// Compares with the characters 0 to 9 because digitValue would also accept digits of other
// scripts. Empty text answers false, which lets the EAN encoder and EanCheckDigit reject it
// without a test of their own.
bool allDigits(const QString& s) {
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return !s.isEmpty();
}

TBarcode encodeEan(const QString& input, int length, bool calcCheckSum) {
  QString d = input.trimmed();
  if (!allDigits(d)) return invalid(QStringLiteral("el código \"%1\" debe tener sólo dígitos").arg(input));
  const int body = length - 1;
  if (calcCheckSum) {
    if (d.size() > length) return invalid(QStringLiteral("el código \"%1\" es demasiado largo").arg(input));
    // Short codes are padded on the left with zeros, and in a full-length one the last digit is
    // dropped and computed again. For EAN-8, 1234 becomes 0001234 and then 00012348.
    if (d.size() < body) d = QString(body - d.size(), QLatin1Char('0')) + d;
    d = d.left(body);
    d += QChar(u'0' + EanCheckDigit(d));
  } else if (d.size() != length) {
    return invalid(QStringLiteral("el código \"%1\" debe tener %2 dígitos").arg(input).arg(length));
  }
  QString bits = QStringLiteral("101");
  if (length == 13) {
    // The first digit is not drawn; it is carried by the L and G choice of the next six. A leading
    // 4 gives LGLLGG, so d[1] uses L and d[2] uses G.
    const char* parity = kEanFirst[size_t(d[0].digitValue())];
    for (int i = 1; i <= 6; ++i)
      bits += QLatin1String(parity[i - 1] == 'L' ? kEanL[size_t(d[i].digitValue())] : kEanG[size_t(d[i].digitValue())]);
    bits += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i) bits += QLatin1String(kEanR[size_t(d[i].digitValue())]);
  } else {
    for (int i = 0; i < 4; ++i) bits += QLatin1String(kEanL[size_t(d[i].digitValue())]);
    bits += QStringLiteral("01010");
    for (int i = 4; i < 8; ++i) bits += QLatin1String(kEanR[size_t(d[i].digitValue())]);
  }
  bits += QStringLiteral("101");
  TBarcode b;
  b.Valid = true;
  b.Text = d;
  appendBits(b.Widths, bits);
  return b;
}

TBarcode encode128(const QString& data, TBarType type) {
  if (data.isEmpty()) return invalid(QStringLiteral("el código está vacío"));
  std::vector<int> values;
  // Both sets map printable characters to code minus 32; set A places the control codes after
  // them, so a tab (9) becomes 73 and A (65) becomes 33.
  auto valueA = [](QChar ch) { const int c = ch.unicode(); return c < 32 ? c + 64 : c - 32; };
  auto valueB = [](QChar ch) { return int(ch.unicode()) - 32; };
  const bool digits = allDigits(data);
  bool controls = false, high = false;
  for (QChar ch : data) {
    if (ch.unicode() < 32) controls = true;
    if (ch.unicode() > 127) high = true;
  }
  if (high) return invalid(QStringLiteral("el código \"%1\" tiene caracteres que Code 128 no representa").arg(data));

  TBarType set = type;
  // Without a fixed set, digits go to C because it packs two in one symbol, control characters
  // need A and the rest goes to B. A single digit goes to B, as C works in pairs.
  if (type == TBarType::Code128) set = digits && data.size() >= 2 ? TBarType::Code128C : controls ? TBarType::Code128A : TBarType::Code128B;
  if (set == TBarType::Code128C) {
    if (!digits) return invalid(QStringLiteral("Code 128 C sólo lleva dígitos: \"%1\"").arg(data));
    values.push_back(kStartC);
    qsizetype i = 0;
    // For 123 the values are 105, 12, 100 and 19: start C, the pair 12, the switch to B and the
    // digit 3 as 51 - 32.
    for (; i + 1 < data.size(); i += 2) values.push_back(data.mid(i, 2).toInt());
    if (i < data.size()) {   // an odd digit left: finish in set B
      values.push_back(kCodeB);
      values.push_back(valueB(data[i]));
    }
  } else if (set == TBarType::Code128A) {
    values.push_back(kStartA);
    for (QChar ch : data) {
      if (ch.unicode() > 95) return invalid(QStringLiteral("Code 128 A no lleva minúsculas: \"%1\"").arg(data));
      values.push_back(valueA(ch));
    }
  } else {
    values.push_back(kStartB);
    for (QChar ch : data) {
      if (ch.unicode() < 32) return invalid(QStringLiteral("Code 128 B no lleva caracteres de control"));
      values.push_back(valueB(ch));
    }
  }
  // The start symbol weighs 1 and so does the first data symbol; after that the weight is the
  // position. For 123 the sum is 105 + 1 * 12 + 2 * 100 + 3 * 19 = 374, and 374 % 103 = 65 is the
  // check symbol.
  int sum = values[0];
  for (size_t i = 1; i < values.size(); ++i) sum += int(i) * values[i];
  values.push_back(sum % 103);
  values.push_back(kStop);

  TBarcode b;
  b.Valid = true;
  b.Text = data;
  for (int v : values)
    for (const char* p = kCode128[size_t(v)]; *p; ++p) b.Widths.push_back(*p - '0');
  return b;
}

TBarcode encode39(const QString& input, bool extended, bool checksum) {
  QString data;
  if (extended) {
    for (QChar ch : input) {
      const QString pair = extended39(ch);
      if (pair.isEmpty()) return invalid(QStringLiteral("el código \"%1\" tiene caracteres que Code 39 no representa").arg(input));
      data += pair;
    }
  } else {
    // Plain Code 39 has no lower case, so the letters are raised for the bars while Text keeps the
    // input as given.
    data = input.toUpper();
  }
  if (data.isEmpty()) return invalid(QStringLiteral("el código está vacío"));
  const QLatin1String order(kCode39Order);
  int sum = 0;
  for (QChar ch : data) {
    const qsizetype pos = order.indexOf(ch);
    if (pos < 0 || ch == QLatin1Char('*'))
      return invalid(QStringLiteral("el código \"%1\" tiene caracteres que Code 39 no representa").arg(input));
    // In extended mode the sum runs over the pairs, not the original characters. For A1 in plain
    // mode it is 10 + 1 = 11, so the check character is B.
    sum += int(pos);
  }
  QString symbols = QStringLiteral("*") + data;
  if (checksum) symbols += QChar(QLatin1Char(kCode39Order[sum % 43]));
  symbols += QLatin1Char('*');

  TBarcode b;
  b.Valid = true;
  b.Text = input;
  for (qsizetype i = 0; i < symbols.size(); ++i) {
    const char c = char(symbols[i].unicode());
    const char* pattern = nullptr;
    for (const Code39Char& e : kCode39)
      if (e.c == c) pattern = e.pattern;
    for (const char* p = pattern; *p; ++p) b.Widths.push_back(*p == 'w' ? kWide : 1);
    // Nine elements plus this one-module gap make ten, so the next character starts on a bar
    // again.
    if (i + 1 < symbols.size()) b.Widths.push_back(1);   // gap between characters
  }
  return b;
}

} // namespace

int EanCheckDigit(const QString& digits) {
  if (!allDigits(digits) || (digits.size() != 12 && digits.size() != 7)) return -1;
  // Weights 3 and 1 alternate from the rightmost digit, which weighs 3.
  int sum = 0;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    const qsizetype fromRight = digits.size() - 1 - i;
    sum += digits[i].digitValue() * (fromRight % 2 == 0 ? 3 : 1);
  }
  // The outer modulo turns 10 into 0 when the sum ends in zero. For 400638133393 the sum is 89, so
  // the digit is 1; for 1234567 it is 60, so the digit is 0.
  return (10 - sum % 10) % 10;
}

TBarcode EncodeBarcode(TBarType type, const QString& data, bool calcCheckSum) {
  switch (type) {
    case TBarType::EAN13: return encodeEan(data, 13, calcCheckSum);
    case TBarType::EAN8: return encodeEan(data, 8, calcCheckSum);
    case TBarType::Code128:
    case TBarType::Code128A:
    case TBarType::Code128B:
    case TBarType::Code128C:
      return encode128(data, type);
    case TBarType::Code39: return encode39(data, false, calcCheckSum);
    case TBarType::Code39Extended: return encode39(data, true, calcCheckSum);
    case TBarType::Unknown: break;
  }
  return invalid(QStringLiteral("tipo de código de barras no soportado"));
}

} // namespace report
