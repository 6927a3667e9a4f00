// Barcode symbols: EAN check digits, EAN-13 bars read back by an independent decoder for
// every first digit, and the structure rules of Code 128 and Code 39 (module counts,
// wide elements, distinct symbols, check characters).
#include "support/TestEnv.h"

#include "fakes/PdfTools.h"
#include "platform/report/Barcode.h"

#include <QPainter>
#include <QSet>

using report::EncodeBarcode;
using report::TBarcode;
using report::TBarType;

namespace {

// The symbol drawn three pixels per module with a white margin, as a scanner would see it.
QImage draw(const TBarcode& b) {
  const int module = 3, margin = 30;
  QImage img(b.Modules() * module + 2 * margin, 20, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  int x = margin;
  for (size_t i = 0; i < b.Widths.size(); ++i) {
    if (i % 2 == 0) p.fillRect(x, 0, b.Widths[i] * module, img.height(), Qt::black);
    x += b.Widths[i] * module;
  }
  return img;
}

// Code 128 symbols as their six widths, split from the runs.
QStringList symbols128(const TBarcode& b) {
  QStringList out;
  QString cur;
  for (size_t i = 0; i < b.Widths.size(); ++i) {
    cur += QString::number(b.Widths[i]);
    if (cur.size() == 6 && i + 1 < b.Widths.size() - 1) {
      out << cur;
      cur.clear();
    }
  }
  out << cur;   // the stop symbol keeps its seven widths
  return out;
}

} // namespace

class TestBarcode : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void eanCheckDigit_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("check");
    QTest::newRow("ean13") << "400638133393" << 1;
    QTest::newRow("isbn") << "978020137962" << 4;
    QTest::newRow("tienda") << "750103131130" << 9;
    QTest::newRow("ean8") << "9638507" << 4;
    QTest::newRow("no dígitos") << "12345678901A" << -1;
    QTest::newRow("largo") << "123" << -1;
  }
  void eanCheckDigit() {
    QFETCH(QString, digits);
    QFETCH(int, check);
    QCOMPARE(report::EanCheckDigit(digits), check);
  }

  void ean13ReadsBack_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("read");
    // One code per first digit covers every parity pattern of the left half.
    for (int d = 0; d <= 9; ++d) {
      const QString body =
          QString::number(d) + QStringLiteral("12345678%1%2%3").arg((d + 3) % 10).arg((d * 7) % 10).arg(9 - d);
      const QString full = body + QString::number(report::EanCheckDigit(body));
      QTest::newRow(qPrintable(QStringLiteral("primer dígito %1").arg(d))) << body << full;
    }
    QTest::newRow("con su dígito") << "4006381333931" << "4006381333931";
    QTest::newRow("dígito equivocado se corrige") << "4006381333930" << "4006381333931";
    QTest::newRow("corto se completa con ceros") << "123" << "0000000001236";
  }
  void ean13ReadsBack() {
    QFETCH(QString, input);
    QFETCH(QString, read);
    const TBarcode b = EncodeBarcode(TBarType::EAN13, input, true);
    QVERIFY2(b.Valid, qPrintable(b.Error));
    QCOMPARE(b.Modules(), 95);
    QCOMPARE(b.Text, read);
    QCOMPARE(fakes::DecodeEan13Row(draw(b), 10), read);
  }

  void ean8Structure() {
    const TBarcode b = EncodeBarcode(TBarType::EAN8, QStringLiteral("9638507"), true);
    QVERIFY(b.Valid);
    QCOMPARE(b.Text, QStringLiteral("96385074"));
    QCOMPARE(b.Modules(), 67);
    QCOMPARE(b.Widths.size(), size_t(43));   // 22 bars and 21 spaces
  }

  void invalidDataIsRefused_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("checksum");
    QTest::newRow("ean con letras") << int(TBarType::EAN13) << "75010A" << true;
    QTest::newRow("ean demasiado largo") << int(TBarType::EAN13) << "75010313113099" << true;
    QTest::newRow("ean sin dígito de control") << int(TBarType::EAN13) << "750103131130" << false;
    QTest::newRow("code39 eñe") << int(TBarType::Code39) << "PIÑA" << true;
    QTest::newRow("code128 vacío") << int(TBarType::Code128) << "" << true;
    QTest::newRow("code128C letras") << int(TBarType::Code128C) << "12AB" << true;
  }
  void invalidDataIsRefused() {
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(bool, checksum);
    const TBarcode b = EncodeBarcode(TBarType(type), data, checksum);
    QVERIFY(!b.Valid);
    QVERIFY(!b.Error.isEmpty());
    QVERIFY(b.Widths.empty());
  }

  void code128SymbolsAreWellFormed() {
    // Every printable character in set B, and every digit pair in set C.
    QString ascii;
    for (char16_t c = 32; c < 127; ++c) ascii += QChar(c);
    QString pairs;
    for (int n = 0; n < 100; ++n) pairs += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    for (const auto& [type, data, dataSymbols] :
         {std::tuple{TBarType::Code128B, ascii, 95}, std::tuple{TBarType::Code128, pairs, 100}}) {
      const TBarcode b = EncodeBarcode(type, data, true);
      QVERIFY2(b.Valid, qPrintable(b.Error));
      const QStringList syms = symbols128(b);
      QCOMPARE(syms.size(), dataSymbols + 3);   // start, data, check, stop
      QCOMPARE(b.Modules(), 11 * (dataSymbols + 2) + 13);
      QCOMPARE(syms.last(), QStringLiteral("2331112"));
      for (int i = 0; i + 1 < syms.size(); ++i) {
        int modules = 0, bars = 0;
        for (int k = 0; k < 6; ++k) {
          modules += syms[i][k].digitValue();
          if (k % 2 == 0) bars += syms[i][k].digitValue();
        }
        QCOMPARE(modules, 11);
        QVERIFY2(bars % 2 == 0, qPrintable(syms[i]));   // the parity every Code 128 symbol keeps
      }
      // Different characters, different symbols.
      const QStringList dataPart = syms.mid(1, dataSymbols);
      QCOMPARE(QSet<QString>(dataPart.begin(), dataPart.end()).size(), dataSymbols);
    }
    // Set C for even digit runs, set B for text: the start symbols differ.
    QVERIFY(symbols128(EncodeBarcode(TBarType::Code128, QStringLiteral("123456"), true)).first() !=
            symbols128(EncodeBarcode(TBarType::Code128, QStringLiteral("ABC"), true)).first());
    // An odd digit count still encodes every digit.
    QVERIFY(EncodeBarcode(TBarType::Code128, QStringLiteral("12345"), true).Valid);
  }

  void code39CharactersAndCheck() {
    const TBarcode plain = EncodeBarcode(TBarType::Code39, QStringLiteral("CODE39"), false);
    const TBarcode checked = EncodeBarcode(TBarType::Code39, QStringLiteral("code39"), true);
    QVERIFY(plain.Valid && checked.Valid);
    // Nine elements per character plus the narrow gap between characters.
    auto chars = [](const TBarcode& b) {
      QStringList out;
      for (size_t i = 0; i < b.Widths.size(); i += 10) {
        QString c;
        int wide = 0;
        for (size_t k = i; k < i + 9; ++k) {
          c += QString::number(b.Widths[k]);
          if (b.Widths[k] > 1) ++wide;
        }
        if (wide != 3) return QStringList();
        if (i + 9 < b.Widths.size() && b.Widths[i + 9] != 1) return QStringList();
        out << c;
      }
      return out;
    };
    const QStringList p = chars(plain), c = chars(checked);
    QCOMPARE(p.size(), 8);          // *CODE39*
    QCOMPARE(c.size(), 9);          // *CODE39W*: C+O+D+E+3+9 = 75, 75 mod 43 = 32, "W"
    QCOMPARE(p.first(), p.last());  // the same start and stop character
    QCOMPARE(c.mid(0, 7), p.mid(0, 7));
    QCOMPARE(c[7], chars(EncodeBarcode(TBarType::Code39, QStringLiteral("W"), false))[1]);
    QCOMPARE(QSet<QString>(p.begin() + 1, p.end() - 1).size(), 6);
    // Full ASCII writes a lower-case letter as "+" and the letter.
    QCOMPARE(chars(EncodeBarcode(TBarType::Code39Extended, QStringLiteral("a"), false)).mid(1, 2),
             chars(EncodeBarcode(TBarType::Code39, QStringLiteral("+A"), false)).mid(1, 2));
  }
};

TOLVAR_TEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
