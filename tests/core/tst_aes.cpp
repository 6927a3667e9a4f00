// The cipher building blocks under the stored passwords: AES-256 against the
// standard's example, SHA-256, and the base64 line layout of the stored texts.
#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Sha256.h"
#include "support/TestEnv.h"

#include <QtTest>

// Checks each building block alone: cipher, digest, then base64. Every cipher case builds its own
// Aes256 from a key, so no state passes from one case to another and their order does not matter.
class TstAes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void fips197Aes256Vector()
  {
    // FIPS-197, appendix C.3 (AES-256).
    const crypto::Aes256 aes(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray cipher = QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
    // Both directions are compared with fixed bytes. A round trip alone would also pass for a
    // cipher that is wrong in the same way both times.
    QCOMPARE(aes.encrypt(plain), cipher);
    QCOMPARE(aes.decrypt(cipher), plain);
  }

  void blocksAreEncipheredOnTheirOwn()
  {
    // Electronic code book: two equal blocks give two equal cipher blocks.
    const crypto::Aes256 aes(QByteArrayLiteral("clave"));
    const QByteArray block = QByteArrayLiteral("0123456789abcdef");
    const QByteArray twice = aes.encrypt(block + block);
    // 32 bytes in, 32 bytes out: no padding block is added and nothing is put in front of the
    // ciphertext.
    QCOMPARE(twice.size(), 32);
    QCOMPARE(twice.left(16), aes.encrypt(block));
    QCOMPARE(twice.mid(16), twice.left(16));
  }

  void shortKeyIsZeroFilledLongKeyCut()
  {
    const QByteArray block(16, 'x');
    // The 3 key bytes plus 29 zeros make the 32 that AES-256 needs.
    QCOMPARE(crypto::Aes256(QByteArrayLiteral("abc")).encrypt(block),
             crypto::Aes256(QByteArray("abc") + QByteArray(29, '\0')).encrypt(block));
    const QByteArray key32(32, 'k');
    QCOMPARE(crypto::Aes256(key32 + "ignored").encrypt(block), crypto::Aes256(key32).encrypt(block));
    // 31 bytes are filled with a zero, so this key differs from key32 in its last byte only; the
    // results must differ, which proves that byte is used.
    QVERIFY(crypto::Aes256(key32).encrypt(block) != crypto::Aes256(QByteArray(31, 'k')).encrypt(block));
  }

  void partialBlockIsRefused()
  {
    const crypto::Aes256 aes(QByteArrayLiteral("k"));
    // Input must be a multiple of 16 bytes. One byte over and one byte under both throw; the
    // caller does any padding.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, aes.encrypt(QByteArray(17, 'a')));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, aes.decrypt(QByteArray(15, 'a')));
  }

  void sha256Vectors_data()
  {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray()
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The message has 56 bytes. SHA-256 adds at least 9 more for padding and length, 65 in all,
    // which no longer fits one block of 64.
    QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  }
  void sha256Vectors()
  {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, digest);
    QCOMPARE(crypto::sha256(data).toHex(), digest);
  }

  void base64LineLayout_data()
  {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QList<int>>("lineLengths");
    QTest::newRow("4 bytes") << 4 << QList<int>{8};
    QTest::newRow("48 bytes, one full line") << 48 << QList<int>{64};
    QTest::newRow("49 bytes") << 49 << QList<int>{64, 4};
    // Each full line carries 48 bytes as 64 characters. After two of them 20 bytes remain, which
    // make 7 groups of 4 characters, or 28.
    QTest::newRow("116 bytes") << 116 << QList<int>{64, 64, 28};
  }
  void base64LineLayout()
  {
    QFETCH(int, bytes);
    QFETCH(QList<int>, lineLengths);
    QByteArray data(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
      data[i] = char(i * 7 + 3);
    const QByteArray text = crypto::base64Lines(data);
    QVERIFY(text.endsWith("\r\n"));
    // Splitting at LF leaves the CR on each line, hence the minus one in the length check below.
    QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());   // after the last CR LF
    QCOMPARE(lines.size(), lineLengths.size());
    for (int i = 0; i < lines.size(); ++i) {
      QVERIFY(lines[i].endsWith('\r'));
      QCOMPARE(lines[i].size() - 1, lineLengths[i]);
    }
    QCOMPARE(crypto::base64Decode(text).value(), data);
  }

  void base64DecodeToleratesBreaksRefusesJunk()
  {
    QCOMPARE(crypto::base64Decode("AAEC\r\nAw==").value(), QByteArray::fromHex("00010203"));
    QCOMPARE(crypto::base64Decode(" AAEC Aw==\n").value(), QByteArray::fromHex("00010203"));
    QVERIFY(!crypto::base64Decode("AAE*Aw==").has_value());
    // Five characters do not make whole groups of four.
    QVERIFY(!crypto::base64Decode("AAECA").has_value());
    // Padding may stand only at the end, so an equals sign inside the text is refused.
    QVERIFY(!crypto::base64Decode("AA=CAw==").has_value());
  }
};

TOLVAR_TEST_MAIN(TstAes)
#include "tst_aes.moc"
