/*
 * Runs poppler's command-line tools on a PDF and turns their output into text, page images and
 * page sizes, and reads EAN-13 symbols out of images. FindEan13 goes down an image row by row and
 * stops at the first one that DecodeEan13Row can read. That function measures the runs of dark and
 * light pixels, turns them into 95 bits and leaves the digits to decodeBits. A tool's failure ends
 * the process, whereas an unreadable symbol gives an empty string.
 */
#include "fakes/PdfTools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace fakes {

namespace {

// A tool that is missing or fails stops the test program: an empty text would let every
// "must not contain" check pass.
QByteArray run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(30000))
    qFatal("%s could not be started (is poppler-utils installed?): %s", qPrintable(program),
           qPrintable(p.errorString()));
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    qFatal("%s %s failed: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
           p.readAllStandardError().constData());
  return p.readAllStandardOutput();
}

// The standard EAN digit codes, written out only for the left odd set; the others follow
// from it (right set: inverted; left even set: the right set reversed).
const char* const kOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
// Indexed by the first digit, which has no bars of its own: the mix of odd and even codes in the
// left half tells it. OOEOEE, for example, means a leading 1.
const char* const kParity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                 "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};

QString inverted(const QString& s) {
  QString r = s;
  for (QChar& c : r) c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
  return r;
}

// Returns thirteen digits or nothing. The 95 bits are guard 3, six codes of 7, centre 5, six codes
// of 7, guard 3, so the left codes start at bit 3 and the right ones at bit 50.
QString decodeBits(const QString& bits) {
  if (bits.size() != 95 || bits.left(3) != QLatin1String("101") || bits.mid(45, 5) != QLatin1String("01010") ||
      bits.right(3) != QLatin1String("101"))
    return {};
  QString digits, parity;
  for (int k = 0; k < 6; ++k) {
    const QString code = bits.mid(3 + 7 * k, 7);
    int found = -1;
    for (int d = 0; d < 10 && found < 0; ++d) {
      if (code == QLatin1String(kOdd[d])) {
        found = d;
        parity += QLatin1Char('O');
      } else {
        // Digit 1 is 0011001 in the odd set; inverted it is 1100110, and that reversed is 0110011,
        // its even code.
        QString even = inverted(QLatin1String(kOdd[d]));
        std::reverse(even.begin(), even.end());
        if (code == even) {
          found = d;
          parity += QLatin1Char('E');
        }
      }
    }
    if (found < 0) return {};
    digits += QChar(u'0' + found);
  }
  int first = -1;
  for (int d = 0; d < 10; ++d)
    if (parity == QLatin1String(kParity[d])) first = d;
  if (first < 0) return {};
  for (int k = 0; k < 6; ++k) {
    const QString code = bits.mid(50 + 7 * k, 7);
    int found = -1;
    for (int d = 0; d < 10; ++d)
      if (code == inverted(QLatin1String(kOdd[d]))) found = d;
    if (found < 0) return {};
    digits += QChar(u'0' + found);
  }
  digits.prepend(QChar(u'0' + first));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
  // Weights go 1, 3, 1, 3 from the left. For 123456789012 the sum is 92, so the check digit must
  // be 8; the outer % 10 turns 10 into 0 when the sum ends in 0.
  if ((10 - sum % 10) % 10 != digits[12].digitValue()) return {};
  return digits;
}

} // namespace

QString PdfText(const QString& pdf, bool layout) {
  QStringList args;
  if (layout) args << QStringLiteral("-layout");
  args << pdf << QStringLiteral("-");
  return QString::fromUtf8(run(QStringLiteral("pdftotext"), args));
}

QImage PdfPageImage(const QString& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("pagina"));
  // With -singlefile the output name is exactly the prefix plus .png, with no page number added.
  run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                   QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), pdf, prefix});
  return QImage(prefix + QStringLiteral(".png"));
}

QList<QSizeF> PdfPageSizes(const QString& pdf) {
  QList<QSizeF> sizes;
  const QString info = QString::fromUtf8(
      run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"), pdf}));
  // Matches the numbered line pdfinfo prints for each page when given a page range; without -f and
  // -l the line has no number.
  static const QRegularExpression re(QStringLiteral("Page\\s+\\d+\\s+size:\\s+([\\d.]+) x ([\\d.]+) pts"));
  auto it = re.globalMatch(info);
  while (it.hasNext()) {
    const auto m = it.next();
    sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
  return sizes;
}

QString DecodeEan13Row(const QImage& image, int y) {
  struct Run {
    bool dark;
    int length;
  };
  std::vector<Run> runs;
  for (int x = 0; x < image.width(); ++x) {
    const bool dark = qGray(image.pixel(x, y)) < 128;
    if (!runs.empty() && runs.back().dark == dark) ++runs.back().length;
    else runs.push_back({dark, 1});
  }
  // 30 bars and 29 spaces, 95 modules in all.
  for (size_t i = 0; i + 59 <= runs.size(); ++i) {
    if (!runs[i].dark) continue;
    double total = 0;
    for (size_t k = i; k < i + 59; ++k) total += runs[k].length;
    // The scale comes from the symbol itself, so no resolution is needed: 59 runs covering 190
    // pixels give a module of 2, and a run of 6 pixels is 3 bits. No EAN bar or space is wider
    // than 4 modules.
    const double module = total / 95.0;
    QString bits;
    bool ok = true;
    for (size_t k = i; k < i + 59 && ok; ++k) {
      const int n = int(std::lround(runs[k].length / module));
      if (n < 1 || n > 4) ok = false;
      bits += QString(n, runs[k].dark ? QLatin1Char('1') : QLatin1Char('0'));
    }
    if (!ok) continue;
    const QString digits = decodeBits(bits);
    if (!digits.isEmpty()) return digits;
  }
  return {};
}

QString FindEan13(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const QString d = DecodeEan13Row(image, y);
    if (!d.isEmpty()) return d;
  }
  return {};
}

} // namespace fakes
