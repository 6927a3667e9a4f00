// Starting an approved program with an argument list and text on its standard input: the
// arguments arrive as given (no shell), the input is readable to its end, and a program that
// cannot start is reported as such.
#include "support/Programa.h"
#include "platform/os/Lanzador.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstLanzador : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void iniciaConEntrada() {
    QTemporaryDir dir;
    const QString salida = dir.filePath(QStringLiteral("salida.txt"));
    // The script copies its input, then its arguments one per line, into the file.
    const QString script = QStringLiteral("cat > \"$1.tmp\"; shift; for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.tmp\"; done; mv \"$0.tmp\" \"$0\"");
    QVERIFY(os::startWithInput(QStringLiteral("sh"),
                               {QStringLiteral("-c"), script, salida, salida, QStringLiteral("/tmp/a b.deb"), QStringLiteral("$HOME;x")},
                               QByteArray("s3cr3t\n")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(salida), 10000);
    QFile f(salida);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("s3cr3t\n/tmp/a b.deb\n$HOME;x\n"));
  }

  void noInicia_data() {
    QTest::addColumn<QString>("programa");
    QTest::addColumn<int>("bytes");
    QTest::newRow("missing program") << "/nonexistent/instala-tolvar" << 4;
    QTest::newRow("not executable") << "/dev/null" << 4;
    QTest::newRow("empty name") << "" << 4;
    QTest::newRow("input larger than a pipe") << "true" << 70000;
  }
  void noInicia() {
    QFETCH(QString, programa);
    QFETCH(int, bytes);
    QVERIFY(!os::startWithInput(programa, {}, QByteArray(bytes, 'x')));
  }
};

TOLVAR_QTEST_GUILESS_MAIN(TstLanzador)
#include "tst_lanzador.moc"
