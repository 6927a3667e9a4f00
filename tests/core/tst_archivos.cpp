// File, process and network helpers: whole-file reads and writes, starting
// programs, the serial-port list, the version text, downloads (against a
// small HTTP server of the test's own) and unique temporary names.
#include "core/rezFunc.h"
#include "platform/os/SerialPorts.h"
#include "platform/os/Sound.h"
#include "platform/ui/Dialogs.h"
#include "support/DiscoLleno.h"
#include "support/TestEnv.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace rezFunc;

namespace {

// Answers one request per connection, by path:
//   /ok       200 with the body
//   /falta    404 with a short page
//   /corte    promises 1000 bytes, sends 10 and hangs up
//   /privado  401 until the request carries Basic usuario:secreto
//   /comprimido       200, the body deflate-encoded when the client offers deflate, with the
//                     Content-Length of the bytes sent
//   /comprimidoCorte  the same length promised, half of the encoded bytes sent, then hangs up
class HttpServer : public QTcpServer {
public:
  // The CR LF pairs would expose any line-end translation on the way to disk, and the long run of
  // one letter compresses well, so the encoded length is far from the decoded one: 15 + 15 + 5000
  // = 5030 bytes before encoding.
  QByteArray body = QByteArray("primera linea\r\nsegunda linea\r\n") + QByteArray(5000, 'x');

  // Valid only once the server listens, because the port is chosen at that moment. Data functions
  // may call it, since they run after initTestCase.
  QString url(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
  }

protected:
  // Taking the descriptor here bypasses the base class's queue of pending connections; each socket
  // is served by its own two handlers. They run in the thread that owns the server, so a client
  // call made from that same thread must keep its event loop turning or no answer is ever
  // produced.
  void incomingConnection(qintptr handle) override {
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      // A request can arrive in several pieces, so the bytes gather per socket until the blank
      // line that ends the headers. The first access creates an empty entry.
      QByteArray& pending = pending_[socket];
      pending += socket->readAll();
      if (!pending.contains("\r\n\r\n"))
        return;
      // Takes the entry out of the hash, so the reference above must not be used from here on.
      const QByteArray request = pending_.take(socket);
      answer(socket, request);
    });
    // Also drops the bytes of a request that never became complete. The socket is deleted later,
    // not at once, because this runs inside one of its own signals.
    connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      pending_.remove(socket);
      socket->deleteLater();
    });
  }

private:
  void answer(QTcpSocket* socket, const QByteArray& request) {
    // The second word of the request line: "GET /ok HTTP/1.1" gives "/ok". A request without one
    // gives an empty path, which ends in the 404 branch.
    const QByteArray path = request.split(' ').value(1);
    // The announced length is a parameter separate from the content, which is what lets a route
    // promise more than it sends.
    auto send = [socket](const QByteArray& status, const QByteArray& extra, const QByteArray& content,
                         qint64 length) {
      // Extra headers must be empty or end in CR LF themselves: the line break written after them
      // is the blank line that closes the header block.
      socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(length) +
                    "\r\nConnection: close\r\n" + extra + "\r\n" + content);
      socket->flush();
      // Closes only after the queued bytes have gone out, so a short answer reaches the client as
      // exactly the bytes given, followed by the end of the connection.
      socket->disconnectFromHost();
    };
    if (path == "/ok") {
      send("200 OK", "Content-Type: text/plain\r\n", body, body.size());
    } else if (path == "/corte") {
      send("200 OK", {}, body.left(10), 1000);
    } else if (path == "/comprimido" || path == "/comprimidoCorte") {
      // Encoded only when the client offers it, as a server does. HTTP "deflate" is the zlib
      // stream: qCompress without its 4-byte length prefix.
      QByteArray oferta;
      // The request is lowercased first, so the spelling of the header name does not matter.
      for (const QByteArray& linea : request.toLower().split('\n'))
        if (linea.startsWith("accept-encoding:")) oferta = linea;
      const bool codifica = oferta.contains("deflate");
      const QByteArray codificado = codifica ? qCompress(body).mid(4) : body;
      const QByteArray enviado = path == "/comprimido" ? codificado : codificado.left(codificado.size() / 2);
      // The length is always that of the complete encoded body, even when only half of it is sent;
      // that difference is the cut the client has to notice. Without an offer of deflate the same
      // path serves the plain body with its own length.
      send("200 OK", codifica ? "Content-Encoding: deflate\r\n" : "", enviado, codificado.size());
    } else if (path == "/privado") {
      // A client that first asks without credentials gets the challenge header and may ask again
      // with them; as every answer closes the connection, that second request comes through a new
      // socket.
      const QByteArray expected = "Authorization: Basic " + QByteArray("usuario:secreto").toBase64();
      if (request.contains(expected))
        send("200 OK", {}, "privado", 7);
      else
        send("401 Unauthorized", "WWW-Authenticate: Basic realm=\"tolvar\"\r\n", "no", 2);
    } else {
      send("404 Not Found", {}, "no existe", 9);
    }
  }

  QHash<QTcpSocket*, QByteArray> pending_;
};

// A missing file and an empty one both give an empty array, so a test that cares about the
// difference has to check existence as well.
QByteArray readFile(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& name, const QByteArray& data) {
  QFile f(name);
  // A failed check here marks the test as failed but returns only from this helper; the caller
  // goes on.
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

// Builds a RIFF/WAVE image in memory with its sizes and rates derived from the arguments, so that
// a format can be refused for its bit depth and not for an inconsistent header. For 16 bits, mono,
// 8000 Hz: 16000 bytes per second and 2 bytes per frame; for 8 bits, stereo, 22050 Hz: 44100 and
// 2.
QByteArray waveImage(int bits, int channels, int rate, const QByteArray& samples) {
  QByteArray fmt(16, '\0');
  qToLittleEndian<quint16>(1, fmt.data());
  qToLittleEndian<quint16>(quint16(channels), fmt.data() + 2);
  qToLittleEndian<quint32>(quint32(rate), fmt.data() + 4);
  qToLittleEndian<quint32>(quint32(rate * channels * bits / 8), fmt.data() + 8);
  qToLittleEndian<quint16>(quint16(channels * bits / 8), fmt.data() + 12);
  qToLittleEndian<quint16>(quint16(bits), fmt.data() + 14);
  // A chunk is a four-letter id, a little-endian 32-bit length and the data. No padding byte is
  // added, so the data must have an even length, as it does for every chunk built here.
  auto chunk = [](const char* id, const QByteArray& data) {
    QByteArray c(id, 4);
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(data.size()), size.data());
    return c + size + data;
  };
  // The LIST chunk ahead of "fmt " makes a reader walk the chunks: "fmt " starts at byte 24 and
  // not at the usual 12.
  const QByteArray inner = QByteArray("WAVE") + chunk("LIST", "info") + chunk("fmt ", fmt) + chunk("data", samples);
  QByteArray size(4, '\0');
  // The outer size leaves out the "RIFF" id and the size field itself. With 800 bytes of samples
  // it is 4 + 12 + 24 + 808 = 848, for an image of 856 bytes.
  qToLittleEndian<quint32>(quint32(inner.size()), size.data());
  return QByteArray("RIFF") + size + inner;
}

} // namespace

// The folder and the server are shared by all the tests of the run. Several tests reuse the same
// file name in the folder, so each writes the contents it starts from; the download tests that
// list a whole folder use one of their own.
class TstArchivos : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  HttpServer server_;

  QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(dir_.isValid());
    // No port is given, so the system picks a free one and parallel runs do not collide.
    QVERIFY(server_.listen(QHostAddress::LocalHost));
  }
  // Runs before every test and every data row, so the counts of recorded dialogs start from zero.
  void init() { ui::DialogTester::clear(); }

  // --- Files ------------------------------------------------------------------------

  void leeArchivoGivesEveryByte()
  {
    QByteArray datos;
    // Runs through all 256 byte values, zero, CR, LF and those above 127 included, so a read that
    // stops at or converts any of them is caught.
    for (int i = 0; i < 1000; ++i)
      datos += char(i % 256);
    writeFile(path("sonido.wav"), datos);
    QCOMPARE(LeeArchivo(path("sonido.wav")), datos);
    QCOMPARE(LeeArchivo(path("sonido.wav")).size(), 1000);
  }

  void leeArchivoMissingRaises()
  {
    QVERIFY_THROWS_EXCEPTION(EInOutError, LeeArchivo(path("no-existe.wav")));
  }

  void guardaTextoEnArchivoIsOneAnsiLine()
  {
    // The old contents are longer than the new text, so leftover bytes would show if the file were
    // not replaced entirely.
    writeFile(path("cuenta.jsn"), QByteArray(500, 'v'));
    GuardaTextoEnArchivo(path("cuenta.jsn"), QString::fromUtf8("{\"nombre\":\"Abarrotes Peña\"}"));
    // The ñ becomes the single byte F1 and a CR LF is added at the end. The literal is split
    // because the "a" that follows would otherwise be read as one more hex digit.
    QCOMPARE(readFile(path("cuenta.jsn")), QByteArray("{\"nombre\":\"Abarrotes Pe\xF1" "a\"}\r\n"));
    QVERIFY_THROWS_EXCEPTION(EInOutError, GuardaTextoEnArchivo(path("no/hay/carpeta.txt"), QStringLiteral("x")));
  }

  // A text with characters the file's code page has no byte for (an account's password typed
  // with "✓", a name in another script) would be written with "?" in their place and read back
  // as another text: it is refused with those characters named, and the file there stays.
  void guardaTextoEnArchivoRefusesWhatItCannotWrite()
  {
    writeFile(path("cuenta.jsn"), QByteArray("{\"anterior\":1}\r\n"));
    QString mensaje;
    try {
      GuardaTextoEnArchivo(path("cuenta.jsn"), QString::fromUtf8("{\"Password\":\"clave✓Ω\"}"));
    } catch (const EInOutError& e) {
      // The message stays empty when nothing is thrown, so the check below fails in that case too.
      mensaje = QString::fromUtf8(e.what());
    }
    QVERIFY2(mensaje.contains(path("cuenta.jsn")) && mensaje.contains(QString::fromUtf8("✓Ω")), qPrintable(mensaje));
    QCOMPARE(readFile(path("cuenta.jsn")), QByteArray("{\"anterior\":1}\r\n"));
  }

  // A disk that takes no more (here: this process may not write files beyond 16 bytes) fails
  // the write with its reason, and the file that was there stays whole: the text is written
  // in full or not at all.
  void guardaTextoEnArchivoDiscoLlenoFallaYConservaElAnterior()
  {
    // These contents are exactly 16 bytes, the limit set below, while the new text has 200
    // characters and cannot fit.
    writeFile(path("cuenta.jsn"), QByteArray("{\"anterior\":1}\r\n"));
    bool fallo = false;
    {
      // The guard lives only inside this block, so the file comparisons further down run after it
      // is destroyed.
      testenv::DiscoLleno lleno(16);
      try {
        GuardaTextoEnArchivo(path("cuenta.jsn"), QString(200, QLatin1Char('v')));
      } catch (const EInOutError& e) {
        fallo = true;
        QVERIFY2(QString::fromUtf8(e.what()).contains(path("cuenta.jsn")), e.what());
      }
    }
    QVERIFY(fallo);
    QCOMPARE(readFile(path("cuenta.jsn")), QByteArray("{\"anterior\":1}\r\n"));
    // The wildcard and the hidden files bring in any temporary sibling whose name begins with that
    // of the target: a failed write must leave none behind.
    QCOMPARE(QDir(path(".")).entryList({QStringLiteral("cuenta.jsn*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("cuenta.jsn")});
  }

  // --- Processes ----------------------------------------------------------------------

  void ejecutaProgramaStartsWithoutWaiting()
  {
    const QString marca = path("ejecutado.txt");
    // The shell creates the file only after the pause, so its absence right after the call shows
    // that the call did not wait. The path is in single quotes inside the double-quoted argument,
    // which must reach sh as one piece.
    EjecutaPrograma(QStringLiteral("sh -c \"sleep 0.2; echo hecho > '%1'\"").arg(marca), SW_SHOWNORMAL);
    // It returned before the program finished.
    QVERIFY(!QFileInfo::exists(marca));
    // Compares the contents and not mere existence, because the redirection creates the file empty
    // a moment before the text arrives.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(marca) == "hecho\n", 5000);
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  void ejecutaProgramaFailureMessage_data()
  {
    QTest::addColumn<QString>("comando");
    QTest::newRow("missing program") << QStringLiteral("/no/existe/TolvarBackup.exe /silencio");
    QTest::newRow("empty") << QString();
  }
  void ejecutaProgramaFailureMessage()
  {
    QFETCH(QString, comando);
    EjecutaPrograma(comando, SW_HIDE);
    // Exactly one box: an empty command is reported just like a missing program, neither ignored
    // nor told twice.
    QCOMPARE(ui::DialogTester::records().size(), 1);
    const ui::DialogRecord box = ui::DialogTester::last();
    QCOMPARE(box.text, QStringLiteral("No se pudo ejecutar la aplicación"));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    // Only the icon bits are compared; the others may carry buttons or options.
    QCOMPARE(box.flags & ui::MB_ICONMASK, ui::MB_ICONWARNING);
  }

  // --- Serial ports --------------------------------------------------------------------

  void serialPortsOnlyRealDevices()
  {
    // A sysfs tree as the kernel shows it: one UART that answered, three 8250
    // placeholders, a USB adapter, an ACM modem, consoles and a pseudo-terminal.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString sys = root.filePath(QStringLiteral("sys"));
    const QString dev = root.filePath(QStringLiteral("dev"));
    QDir().mkpath(dev);
    // Each argument adds one trait of a port: the "device" entry, the "type" file (none when null)
    // and the node under dev. The nodes are plain files, so the search has to accept them by
    // existence, without asking for a character device.
    auto entry = [&](const QString& name, bool device, const char* type, bool node) {
      QDir().mkpath(sys + QLatin1Char('/') + name);
      if (device)
        QDir().mkpath(sys + QLatin1Char('/') + name + QStringLiteral("/device"));
      if (type)
        writeFile(sys + QLatin1Char('/') + name + QStringLiteral("/type"), type);
      if (node)
        writeFile(dev + QLatin1Char('/') + name, {});
    };
    entry(QStringLiteral("ttyS0"), true, "4\n", true);
    entry(QStringLiteral("ttyS1"), true, "0\n", true);
    entry(QStringLiteral("ttyS2"), true, "0\n", true);
    entry(QStringLiteral("ttyS10"), true, "4\n", true);
    entry(QStringLiteral("ttyUSB1"), true, nullptr, true);
    entry(QStringLiteral("ttyUSB0"), true, nullptr, true);
    entry(QStringLiteral("ttyACM0"), true, nullptr, true);
    entry(QStringLiteral("ttyUSB5"), true, nullptr, false);   // unplugged: no node
    entry(QStringLiteral("tty0"), false, nullptr, true);
    entry(QStringLiteral("console"), false, nullptr, true);
    entry(QStringLiteral("ptmx"), false, nullptr, true);
    // The result is in name order, not in the order of creation: ttyUSB1 was made before ttyUSB0.
    // ttyS1 and ttyS2 drop out for their type 0, ttyUSB5 for its missing node, and the last three
    // for having no "device".
    QCOMPARE(os::serialPorts(sys, dev),
             (QStringList{dev + "/ttyACM0", dev + "/ttyS0", dev + "/ttyS10", dev + "/ttyUSB0", dev + "/ttyUSB1"}));
  }

  void serialPortsNoneOnAMachineWithout()
  {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir().mkpath(root.filePath(QStringLiteral("sys/tty0")));
    QDir().mkpath(root.filePath(QStringLiteral("sys/ttyS0/device")));   // placeholder without a type
    QCOMPARE(os::serialPorts(root.filePath(QStringLiteral("sys")), root.filePath(QStringLiteral("dev"))), QStringList());
    // Without the sysfs tree the answer is empty even though the real /dev exists: names found
    // there are not used as a substitute.
    QCOMPARE(os::serialPorts(root.filePath(QStringLiteral("no-sysfs")), QStringLiteral("/dev")), QStringList());
  }

  void listaPuertosSerieClearsTheList()
  {
    QStringList lista{QStringLiteral("COM9"), QStringLiteral("basura")};
    ListaPuertosSerie(lista);
    QVERIFY(!lista.contains(QStringLiteral("COM9")));
    // What is found depends on the machine, so the list is compared with a direct query; it may be
    // empty, and then the loop below checks nothing.
    QCOMPARE(lista, os::serialPorts());
    for (const QString& p : lista)
      QVERIFY(p.startsWith(QStringLiteral("/dev/tty")));
  }

  // --- Version --------------------------------------------------------------------------

  void versionArchivo_data()
  {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("texto");
    QTest::newRow("four parts") << "4.1.0.12" << "4.1.0.12";
    QTest::newRow("two parts") << "4.1" << "4.1.0.0";
    QTest::newRow("leading zeros") << "04.01.00.012" << "4.1.0.12";
    QTest::newRow("none") << "" << "";
    QTest::newRow("not a version") << "4.1-beta" << "";
    QTest::newRow("too many parts") << "1.2.3.4.5" << "";
  }
  void versionArchivo()
  {
    QFETCH(QString, version);
    QFETCH(QString, texto);
    // The application version is global to the process, so the earlier value is put back after the
    // comparison.
    const QString antes = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(version);
    QCOMPARE(VersionArchivo(), texto);
    QCoreApplication::setApplicationVersion(antes);
  }

  // --- Downloads ---------------------------------------------------------------------------

  void descargaArchivoWholeFile()
  {
    QVERIFY(DescargaArchivo(server_.url("/ok"), QString(), QString(), path("productos.json")));
    QCOMPARE(readFile(path("productos.json")), server_.body);
  }

  // The server may encode the body (the client offers it): the file holds the decoded body, and
  // the announced length is that of the encoded bytes, so a whole transfer is no failure and a
  // short one is.
  void descargaArchivoEncodedAnswer()
  {
    QTemporaryDir destino;
    QVERIFY(destino.isValid());
    const QString archivo = destino.filePath(QStringLiteral("productos.json"));
    QVERIFY(DescargaArchivo(server_.url("/comprimido"), QString(), QString(), archivo));
    QCOMPARE(readFile(archivo), server_.body);

    // Aims at the file the first download wrote, so the comparison after it shows that a cut
    // transfer does not touch the earlier copy.
    QVERIFY(!DescargaArchivo(server_.url("/comprimidoCorte"), QString(), QString(), archivo));
    QCOMPARE(readFile(archivo), server_.body);
    QCOMPARE(QDir(destino.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"productos.json"});
  }

  void descargaArchivoWithAccount()
  {
    QVERIFY(DescargaArchivo(server_.url("/privado"), QStringLiteral("usuario"), QStringLiteral("secreto"),
                            path("privado.txt")));
    QCOMPARE(readFile(path("privado.txt")), QByteArray("privado"));
  }

  void descargaArchivoFailuresLeaveNoPartialFile_data()
  {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("usuario");
    // The rows cover an HTTP error, a broken transfer, rejected credentials, a refused connection
    // and an address with no host; all must end in the same false result.
    QTest::newRow("404") << server_.url("/falta") << QString();
    QTest::newRow("cut short") << server_.url("/corte") << QString();
    QTest::newRow("refused account") << server_.url("/privado") << QStringLiteral("otro");
    QTest::newRow("no account") << server_.url("/privado") << QString();
    QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/lista.json") << QString();
    QTest::newRow("bad address") << QStringLiteral("http://") << QString();
  }
  void descargaArchivoFailuresLeaveNoPartialFile()
  {
    QFETCH(QString, url);
    QFETCH(QString, usuario);
    QTemporaryDir destino;
    QVERIFY(destino.isValid());
    const QString nuevo = destino.filePath(QStringLiteral("nuevo.json"));
    // First with no file at the destination: the folder must stay empty, hidden temporaries
    // included. The password is passed even in the rows without a user, where it must not change
    // the outcome.
    QVERIFY(!DescargaArchivo(url, usuario, QStringLiteral("malo"), nuevo));
    QVERIFY(QDir(destino.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());

    // An earlier complete file stays as it was.
    const QString anterior = destino.filePath(QStringLiteral("anterior.json"));
    writeFile(anterior, "[lista completa]");
    QVERIFY(!DescargaArchivo(url, usuario, QStringLiteral("malo"), anterior));
    QCOMPARE(readFile(anterior), QByteArray("[lista completa]"));
    QCOMPARE(QDir(destino.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"anterior.json"});
  }

  void descargaArchivoUnwritableDestinationRaises()
  {
    // The server answers this path correctly, so the failure can only come from the destination.
    // That one is raised, while a failed transfer returns false.
    QVERIFY_THROWS_EXCEPTION(EInOutError,
                             DescargaArchivo(server_.url("/ok"), QString(), QString(), path("no/hay/carpeta.json")));
  }

  void nombreArchivoUrl_data()
  {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("nombre");
    // The name is whatever follows the last slash: the whole text when there is none, and nothing
    // when the address ends in one.
    QTest::newRow("path") << "a/b/c.zip" << "c.zip";
    QTest::newRow("address") << "https://servicios.tolvar.invalid/descargas/Setup41.exe" << "Setup41.exe";
    QTest::newRow("no slash") << "lista.json" << "lista.json";
    QTest::newRow("trailing slash") << "https://x/y/" << "";
  }
  void nombreArchivoUrl()
  {
    QFETCH(QString, url);
    QFETCH(QString, nombre);
    QCOMPARE(NombreArchivoUrl(url), nombre);
  }

  // --- Temporary names -----------------------------------------------------------------------

  void nombreArchivoTemporalIsNewEveryCall()
  {
    const QString a = NombreArchivoTemporal(QStringLiteral(".exe"));
    const QString b = NombreArchivoTemporal(QStringLiteral(".exe"));
    // Twelve letters or digits plus the extension exactly as passed, dot included.
    const QRegularExpression nombre(QStringLiteral("^[A-Za-z0-9]{12}\\.exe$"));
    for (const QString& f : {a, b}) {
      const QFileInfo info(f);
      QVERIFY2(nombre.match(info.fileName()).hasMatch(), qPrintable(f));
      QVERIFY(info.absoluteDir().exists());
      // Dropping the last path section gives the parent: each name comes in a folder of its own,
      // directly under the temporary folder.
      QCOMPARE(info.absoluteDir().absolutePath().section(QLatin1Char('/'), 0, -2), QDir(QDir::tempPath()).absolutePath());
      // The folder's name must read as a UUID; text that does not parse gives a null one.
      QVERIFY(!QUuid::fromString(info.absoluteDir().dirName()).isNull());
      // The folder is created but the file is not, so the caller finds the name free.
      QVERIFY(!info.exists());
    }
    QVERIFY(QFileInfo(a).absolutePath() != QFileInfo(b).absolutePath());
    QVERIFY(QFileInfo(a).fileName() != QFileInfo(b).fileName());
    // The call leaves its folder on disk, so whoever asks for a name has to remove it.
    QDir(QFileInfo(a).absolutePath()).removeRecursively();
    QDir(QFileInfo(b).absolutePath()).removeRecursively();
  }

  // A TMPDIR naming a folder that does not exist yet: the new folders go under it (created),
  // never at the filesystem root or in the current folder.
  void nombreArchivoTemporalUnderMissingTmpdir()
  {
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString tmpdir = base.filePath(QStringLiteral("no/existe"));
    // Saved because the change affects the whole process. Both ways out restore it, and in the
    // handler that must come before QFAIL, which returns from the test.
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmpdir));
    QString archivo;
    try {
      archivo = NombreArchivoTemporal(QStringLiteral(".exe"));
    } catch (const EInOutError& e) {
      qputenv("TMPDIR", antes);
      QFAIL(e.what());
    }
    qputenv("TMPDIR", antes);
    const QFileInfo info(archivo);
    // One single slash in an absolute path means a folder directly under the root. It is removed
    // before the comparison, since a failed comparison returns at once.
    if (QDir::cleanPath(info.absolutePath()).count(QLatin1Char('/')) == 1 && QDir::isAbsolutePath(archivo))
      QDir(info.absolutePath()).removeRecursively();   // do not leave a folder at the root
    QCOMPARE(info.absoluteDir().absolutePath().section(QLatin1Char('/'), 0, -2), QDir::cleanPath(tmpdir));
    QVERIFY(info.absoluteDir().exists());
  }

  // --- Sound ---------------------------------------------------------------------------------

  void waveImages_data()
  {
    QTest::addColumn<QByteArray>("imagen");
    QTest::addColumn<bool>("valida");
    const QByteArray samples(800, '\x10');
    QTest::newRow("16-bit mono") << waveImage(16, 1, 8000, samples) << true;
    QTest::newRow("8-bit stereo") << waveImage(8, 2, 22050, samples) << true;
    // Well formed in every other respect, so only the sample size can be the reason for the
    // refusal.
    QTest::newRow("24-bit") << waveImage(24, 1, 8000, samples) << false;
    QTest::newRow("text") << QByteArray("no es un wav") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Twenty bytes hold the 12-byte RIFF header and the id and length of LIST, whose data is then
    // missing.
    QTest::newRow("header only") << waveImage(16, 1, 8000, samples).left(20) << false;
  }
  void waveImages()
  {
    QFETCH(QByteArray, imagen);
    QFETCH(bool, valida);
    os::WaveInfo info;
    // For the accepted formats the sample data must be the 800 bytes of the "data" chunk, a count
    // of bytes and not of frames: in 16-bit mono they are 400 frames. Valid images are only parsed
    // here, never played.
    QCOMPARE(os::parseWave(imagen, info), valida);
    if (valida)
      QCOMPARE(info.samples.size(), 800);
    else
      QVERIFY(!ReproduceSonido(imagen));   // nothing plays in its place
  }
};

TOLVAR_TEST_MAIN(TstArchivos)
#include "tst_archivos.moc"
