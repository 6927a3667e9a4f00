// The cash-drawer pulse and raw printing: the exact bytes for every drawer
// setting, in the port file and at the printer.
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/os/Paths.h"
#include "platform/os/RawPrinter.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rezFunc;

namespace {

// Port file: three lines, each ended by CR LF.
const QByteArray kPulsoPuerto = QByteArray::fromHex("1B40" "0D0A" "1B2101" "0D0A" "011B70003C78" "0D0A");
// Ticket printer: ESC @, ESC p 0 100 250.
const QByteArray kPulsoImpresora = QByteArray::fromHex("1B401B700064FA");

QByteArray readFile(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstCajon : public QObject {
  Q_OBJECT

  QTemporaryDir programa_;
  os::RecordingRawPrinter impresora_;
  std::unique_ptr<os::RawPrinterOverride> override_;

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(programa_.isValid());
    os::setProgramFolder(programa_.path());
    override_ = std::make_unique<os::RawPrinterOverride>(&impresora_);
  }
  void cleanupTestCase() { override_.reset(); }

  void init()
  {
    impresora_.clear();
    impresora_.setAccepting(true);
    QFile::remove(programa_.filePath(QStringLiteral("cajon.prn")));
    rezConsts::sPrinterTicketName = QStringLiteral("EPSON-TM-T20");
  }

  void drawerBytesForEverySetting_data()
  {
    QTest::addColumn<bool>("serial");
    QTest::addColumn<int>("conexion");
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QByteArray>("enPuerto");       // null: no file written
    QTest::addColumn<QByteArray>("enImpresora");    // null: no job
    const QString archivo = QStringLiteral("cajon.prn");
    QTest::newRow("port file") << false << 0 << archivo << kPulsoPuerto << QByteArray();
    QTest::newRow("port file, empty port") << false << 0 << QString() << QByteArray() << QByteArray();
    QTest::newRow("ticket printer") << false << 1 << archivo << QByteArray() << kPulsoImpresora;
    QTest::newRow("serial drawer wins over port") << true << 0 << archivo << QByteArray() << QByteArray();
    QTest::newRow("serial drawer wins over printer") << true << 1 << archivo << QByteArray() << QByteArray();
    QTest::newRow("other connection value") << false << 2 << archivo << QByteArray() << QByteArray();
    QTest::newRow("negative connection value") << false << -1 << archivo << QByteArray() << QByteArray();
  }
  void drawerBytesForEverySetting()
  {
    QFETCH(bool, serial);
    QFETCH(int, conexion);
    QFETCH(QString, puerto);
    QFETCH(QByteArray, enPuerto);
    QFETCH(QByteArray, enImpresora);
    rezConsts::bUseCajonSerial = serial;
    rezConsts::iIndexPrinterConection = conexion;
    // A relative port file is taken from the program folder.
    rezConsts::sPuertoCajon = puerto;
    AbreCajonDinero();

    const QString archivo = programa_.filePath(QStringLiteral("cajon.prn"));
    if (enPuerto.isNull())
      QVERIFY(!QFileInfo::exists(archivo));
    else
      QCOMPARE(readFile(archivo), enPuerto);

    const auto trabajos = impresora_.jobs();
    if (enImpresora.isNull()) {
      QVERIFY(trabajos.isEmpty());
    } else {
      QCOMPARE(trabajos.size(), 1);
      QCOMPARE(trabajos[0].printerName, QStringLiteral("EPSON-TM-T20"));
      QCOMPARE(trabajos[0].data, enImpresora);
    }
  }

  void portFileByAbsolutePathIsReplaced()
  {
    const QString archivo = programa_.filePath(QStringLiteral("puertos/lpt1"));
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    QFile f(archivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("contenido anterior mas largo que el pulso");
    f.close();
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 0;
    rezConsts::sPuertoCajon = archivo;
    AbreCajonDinero();
    QCOMPARE(readFile(archivo), kPulsoPuerto);
    // Twice: each pulse writes the same three lines afresh.
    AbreCajonDinero();
    QCOMPARE(readFile(archivo), kPulsoPuerto);
  }

  void unwritablePortRaises()
  {
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 0;
    rezConsts::sPuertoCajon = programa_.filePath(QStringLiteral("no/existe/lpt"));
    QVERIFY_THROWS_EXCEPTION(EInOutError, AbreCajonDinero());
  }

  // A port name whose device the machine does not have (no printer on that port) is told;
  // the device is never made up as a plain file that takes the pulse and opens nothing.
  void missingPortDeviceRaises_data()
  {
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QString>("dispositivo");
    QTest::newRow("LPT9") << QStringLiteral("LPT9") << QStringLiteral("/dev/lp8");
    QTest::newRow("COM99") << QStringLiteral("COM99") << QStringLiteral("/dev/ttyS98");
    QTest::newRow("device path") << QStringLiteral("/dev/lp7") << QStringLiteral("/dev/lp7");
  }
  void missingPortDeviceRaises()
  {
    QFETCH(QString, puerto);
    QFETCH(QString, dispositivo);
    if (QFileInfo::exists(dispositivo) || QFileInfo::exists(QStringLiteral("/dev/usb/lp8")))
      QSKIP("the machine has that device");
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 0;
    rezConsts::sPuertoCajon = puerto;
    bool lanzo = false;
    try {
      AbreCajonDinero();
    } catch (const EInOutError&) {
      lanzo = true;
    }
    const bool creado = QFileInfo(dispositivo).isFile();
    if (creado)
      QFile::remove(dispositivo);
    QVERIFY(!creado);
    QVERIFY(lanzo);
  }

  // The pulse through the ticket printer that the printer refuses (off, gone, its queue
  // stopped) is reported as the port's failure is, so the cashier knows the drawer stayed shut.
  void refusedPulseAtThePrinterRaises()
  {
    impresora_.setAccepting(false);
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 1;
    try {
      AbreCajonDinero();
      QFAIL("the refused pulse was not reported");
    } catch (const EInOutError& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("No se pudo abrir el cajón de dinero: la impresora EPSON-TM-T20 no recibió el pulso."));
    }
    // No ticket printer named: nothing is sent and nothing is reported, as with no port.
    rezConsts::sPrinterTicketName.clear();
    AbreCajonDinero();
    QVERIFY(impresora_.jobs().isEmpty());
  }

  // A drawer port that takes nothing (a device nobody reads, or one whose buffer is full
  // because the drawer's printer is off) is given up after a few seconds and reported; the
  // till never hangs on it.
  void portThatTakesNothingIsGivenUp_data()
  {
    QTest::addColumn<bool>("lleno");
    QTest::newRow("nobody reads the port") << false;
    QTest::newRow("the port's buffer is full") << true;
  }
  void portThatTakesNothingIsGivenUp()
  {
    QFETCH(bool, lleno);
    const QString ruta = programa_.filePath(QStringLiteral("lpt-sin-respuesta"));
    QFile::remove(ruta);
    QCOMPARE(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
    int lector = -1, relleno = -1;
    if (lleno) {
      lector = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK);
      QVERIFY(lector >= 0);
      relleno = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_NONBLOCK);
      QVERIFY(relleno >= 0);
      const QByteArray bloque(4096, 'x');
      while (::write(relleno, bloque.constData(), size_t(bloque.size())) > 0) {
      }
    }
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 0;
    rezConsts::sPuertoCajon = ruta;
    std::atomic<bool> termino{false};
    std::atomic<bool> reportado{false};
    std::thread pulso([&] {
      try {
        AbreCajonDinero();
      } catch (const EInOutError&) {
        reportado = true;
      }
      termino = true;
    });
    QElapsedTimer reloj;
    reloj.start();
    while (!termino && reloj.elapsed() < 20000)
      QThread::msleep(20);
    const bool aTiempo = termino;
    if (!aTiempo) {
      // Release the pulse so the test can end: a reader that takes everything.
      const int libera = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK);
      char basura[4096];
      while (!termino) {
        if (lector >= 0)
          while (::read(lector, basura, sizeof basura) > 0) {
          }
        if (libera >= 0)
          while (::read(libera, basura, sizeof basura) > 0) {
          }
        QThread::msleep(5);
      }
      if (libera >= 0)
        ::close(libera);
    }
    pulso.join();
    if (relleno >= 0)
      ::close(relleno);
    if (lector >= 0)
      ::close(lector);
    QVERIFY2(aTiempo, "the drawer pulse waited on the port with no time limit");
    QVERIFY(reportado);
    QVERIFY2(reloj.elapsed() < 10000, qPrintable(QString::number(reloj.elapsed())));
  }

  void escapeCodes_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");   // what reaches the printer (null: no job)
    QTest::addColumn<bool>("completo");
    QTest::newRow("drawer text") << QStringLiteral("\\x1B@\\027\\112\\000\\100\\250") << kPulsoImpresora << true;
    QTest::newRow("hex lower") << QStringLiteral("\\x1b") << QByteArray("\x1B") << true;
    QTest::newRow("hex upper X") << QStringLiteral("\\X1B") << QByteArray("\x1B") << true;
    QTest::newRow("decimal") << QStringLiteral("\\027") << QByteArray("\x1B") << true;
    QTest::newRow("decimal low byte") << QStringLiteral("\\300") << QByteArray("\x2C") << true;
    QTest::newRow("plain text") << QStringLiteral("Hola\r\n") << QByteArray("Hola\r\n") << true;
    QTest::newRow("latin-1 character") << QString::fromUtf8("Ñ") << QByteArray("\xD1") << true;
    QTest::newRow("bad escape stops after the bytes before it")
        << QStringLiteral("AB\\zzzCD") << QByteArray("AB") << false;
    QTest::newRow("bad hex digit") << QStringLiteral("A\\x1G") << QByteArray("A") << false;
    QTest::newRow("signed decimal") << QStringLiteral("A\\+12") << QByteArray("A") << false;
    QTest::newRow("escape cut at the end") << QStringLiteral("A\\x1") << QByteArray("A") << false;
    QTest::newRow("lone backslash") << QStringLiteral("\\") << QByteArray() << false;
    QTest::newRow("empty") << QString() << QByteArray() << true;
  }
  void escapeCodes()
  {
    QFETCH(QString, texto);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, completo);
    QCOMPARE(EnviaComandoImpresora(QStringLiteral("TICKET"), texto), completo);
    const auto trabajos = impresora_.jobs();
    if (bytes.isEmpty()) {
      QVERIFY(trabajos.isEmpty());
    } else {
      QCOMPARE(trabajos.size(), 1);
      QCOMPARE(trabajos[0].data, bytes);
      QCOMPARE(trabajos[0].printerName, QStringLiteral("TICKET"));
      QCOMPARE(trabajos[0].documentName, QStringLiteral("Printer Test"));
    }
  }

  void refusedJobAnswersFalse()
  {
    impresora_.setAccepting(false);
    QVERIFY(!EnviaComandoImpresora(QStringLiteral("NoExiste"), QStringLiteral("\\x1B@")));
  }

  void cupsPrinterRunsLpRaw()
  {
    // A stand-in "lp" first on the PATH records how it was called and what it got.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString salida = bin.filePath(QStringLiteral("datos"));
    const QString args = bin.filePath(QStringLiteral("args"));
    QFile lp(bin.filePath(QStringLiteral("lp")));
    QVERIFY(lp.open(QIODevice::WriteOnly));
    lp.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\ncat > '%2'\n[ \"$2\" = Falla ] && exit 1\nexit 0\n")
                 .arg(args, salida)
                 .toUtf8());
    lp.close();
    lp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);

    os::RawPrinterOverride cups(nullptr);   // the real CUPS printer
    QVERIFY(EnviaComandoImpresora(QStringLiteral("EPSON-TM-T20"), QStringLiteral("\\x1B@\\027\\112\\000\\100\\250")));
    QCOMPARE(readFile(salida), kPulsoImpresora);
    QCOMPARE(QString::fromUtf8(readFile(args)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"-d", "EPSON-TM-T20", "-o", "raw", "-t", "Printer Test"}));
    // A queue lp refuses.
    QVERIFY(!EnviaComandoImpresora(QStringLiteral("Falla"), QStringLiteral("x")));

    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 1;
    QFile::remove(salida);
    AbreCajonDinero();
    QCOMPARE(readFile(salida), kPulsoImpresora);
    qputenv("PATH", path);
  }
};

TOLVAR_TEST_MAIN(TstCajon)
#include "tst_cajon.moc"
