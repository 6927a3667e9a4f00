// The serial-port component over a socat cable: terminator text, enumeration
// names, raw and line delivery, sending, opening and closing.
#include "core/devices/ComPort.h"
#include "fakes/SerialLink.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QThread>
#include <future>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace ComPort;


namespace {
const QString kIllegal = QStringLiteral(
    "Illegal terminator string.\rformat : #<asciicode>#<asciicode>#<...>\rexample: #13#10");
const QString kEmpty = QStringLiteral("Terminator string cannot be empty!");
}

class TestComPort : public QObject {
  Q_OBJECT

  std::unique_ptr<fakes::SerialLink> link;
  std::unique_ptr<fakes::FakeScale> peer;

  // A port on the program's end of the cable, collecting what it delivers.
  std::unique_ptr<TjnkComport> port(QList<QByteArray>* lines)
  {
    auto p = std::make_unique<TjnkComport>();
    p->Port = link->programEnd();
    if (lines)
      p->ReceiveCallBack = [lines](const QByteArray& d) { lines->append(d); };
    return p;
  }

private Q_SLOTS:
  void init()
  {
    // Tests of the text forms need no cable.
    const QByteArray test = QTest::currentTestFunction();
    if (test == "terminatorText" || test == "defaults" || test == "enumerationNames")
      return;
    link = std::make_unique<fakes::SerialLink>();
    QVERIFY2(link->isReady(), "socat did not make its pseudo-terminals");
    peer = std::make_unique<fakes::FakeScale>(link->deviceEnd());
    QVERIFY(peer->isOpen());
  }

  void cleanup()
  {
    peer.reset();
    link.reset();
  }

  void terminatorText_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shownAfter");

    QTest::newRow("carriage return") << "#13" << QByteArray("\r") << QString() << "#13";
    QTest::newRow("CR LF") << "#13#10" << QByteArray("\r\n") << QString() << "#13#10";
    QTest::newRow("three bytes") << "#2#65#3" << QByteArray("\x02" "A\x03") << QString() << "#2#65#3";
    QTest::newRow("hexadecimal code") << "#$0D" << QByteArray("\r") << QString() << "#13";
    QTest::newRow("empty text") << "" << QByteArray() << kEmpty << "";
    QTest::newRow("lone hash") << "#" << QByteArray() << kEmpty << "";
    QTest::newRow("letter after the digits") << "#13a" << QByteArray("\r\n") << kIllegal << "#13#10";
    QTest::newRow("letter in the second chunk") << "#13#1O" << QByteArray("\r\n") << kIllegal << "#13#10";
    QTest::newRow("empty chunk between hashes") << "#13##10" << QByteArray("\r\n") << kIllegal << "#13#10";
    QTest::newRow("trailing hash") << "#13#" << QByteArray("\r") << QString() << "#13";
  }

  void terminatorText()
  {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QString, shownAfter);

    TjnkComport p;
    p.SetTerminator(QStringLiteral("#65"));   // something to be replaced
    QString raised;
    try {
      p.SetTerminator(text);
    } catch (const EComError& e) {
      raised = e.Message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(p.TerminatorBytes(), bytes);
    QCOMPARE(p.GetTerminator(), shownAfter);
  }

  void defaults()
  {
    TjnkComport p;
    QCOMPARE(p.Port, QStringLiteral("COM1"));
    QCOMPARE(p.Baud, 9600u);
    QCOMPARE(p.DataBits, quint8(8));
    QCOMPARE(p.Parity, ptNONE);
    QCOMPARE(p.StopBits, sbONE);
    QCOMPARE(p.ReceiveMode, rmTERM);
    QCOMPARE(p.GetTerminator(), QStringLiteral("#13#10"));
    QVERIFY(!p.IsConected());
  }

  void enumerationNames_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    const char* parity[] = {"ptNONE", "ptODD", "ptEVEN", "ptMARK", "ptSPACE"};
    for (int i = 0; i < 5; ++i)
      QTest::addRow("%s", parity[i]) << "parity" << parity[i] << i;
    const char* stop[] = {"sbONE", "sbONE5", "sbTWO"};
    for (int i = 0; i < 3; ++i)
      QTest::addRow("%s", stop[i]) << "stop" << stop[i] << i;
    QTest::newRow("rmRAW") << "mode" << "rmRAW" << 0;
    QTest::newRow("rmTERM") << "mode" << "rmTERM" << 1;
    QTest::newRow("parity in lower case") << "parity" << "ptnone" << -1;
    QTest::newRow("stop bits of another type") << "stop" << "ptODD" << -1;
    QTest::newRow("empty mode") << "mode" << "" << -1;
  }

  void enumerationNames()
  {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, value);
    TjnkComport p;
    if (kind == QLatin1String("parity")) {
      QCOMPARE(int(StrToTParity(name)), value);
      QCOMPARE(int(p.StrToParity(name)), value);
      if (value >= 0)
        QCOMPARE(p.ParityToStr(TParity(value)), name);
    } else if (kind == QLatin1String("stop")) {
      QCOMPARE(int(StrToTStopBit(name)), value);
      QCOMPARE(int(p.StrToStopb(name)), value);
      if (value >= 0)
        QCOMPARE(p.StopbToStr(TStopBit(value)), name);
    } else {
      QCOMPARE(int(StrToTReceiveMode(name)), value);
      if (value >= 0)
        QCOMPARE(TReceiveModeToStr(TReceiveMode(value)), name);
    }
  }

  void rawModeDeliversBatchesOnTheMainThread()
  {
    QList<QByteArray> got;
    QList<QThread*> threads;
    auto p = port(nullptr);
    p->ReceiveMode = rmRAW;
    p->ReceiveCallBack = [&](const QByteArray& d) {
      got.append(d);
      threads.append(QThread::currentThread());
    };
    QVERIFY(p->Open());
    peer->write(QByteArray("12.5\r\n\x00\xff", 8));
    QTRY_COMPARE(got.join(), QByteArray("12.5\r\n\x00\xff", 8));
    for (QThread* t : threads)
      QCOMPARE(t, QCoreApplication::instance()->thread());
  }

  // A raw batch is what the device sent in one burst: a frame the cable hands over in two
  // pieces a few milliseconds apart still reaches the callback whole, since a window takes
  // each text as one reading ("  12." would read 12). Frames sent apart stay apart.
  void rawModeDeliversABurstWhole_data()
  {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QList<QByteArray>>("batches");
    QTest::newRow("a frame in two pieces") << QList<QByteArray>{"  12.", "50 kg\r"} << 8
                                           << QList<QByteArray>{"  12.50 kg\r"};
    QTest::newRow("a frame in three pieces") << QList<QByteArray>{"  1", "2.5", "0 kg\r"} << 8
                                             << QList<QByteArray>{"  12.50 kg\r"};
    QTest::newRow("two frames apart") << QList<QByteArray>{"  1.000 kg\r", "  2.000 kg\r"} << 300
                                      << QList<QByteArray>{"  1.000 kg\r", "  2.000 kg\r"};
  }

  void rawModeDeliversABurstWhole()
  {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, gapMs);
    QFETCH(QList<QByteArray>, batches);
    QList<QByteArray> got;
    auto p = port(&got);
    p->ReceiveMode = rmRAW;
    QVERIFY(p->Open());
    // Written from a thread of its own: the main thread is free to take each piece at once.
    auto device = std::async(std::launch::async, [&] {
      for (const QByteArray& piece : pieces) {
        peer->write(piece);
        QThread::msleep(gapMs);
      }
    });
    QTRY_COMPARE(got.join(), batches.join());
    device.get();
    QTest::qWait(300);
    QCOMPARE(got, batches);
  }

  void terminatorMode_data()
  {
    QTest::addColumn<QString>("terminator");
    QTest::addColumn<QList<QByteArray>>("batches");
    QTest::addColumn<QList<QByteArray>>("lines");

    QTest::newRow("line split over two batches")
        << "#13" << QList<QByteArray>{"12.5", "0\r"} << QList<QByteArray>{"12.50\r"};
    QTest::newRow("two lines in one batch, then part of a third")
        << "#13" << QList<QByteArray>{"1.0\r2.0\r", "3"} << QList<QByteArray>{"1.0\r", "2.0\r"};
    // Every complete line is delivered, each on its own, without waiting for more bytes: a
    // code reader that sends two codes at once, or a scale read late, is never left behind.
    QTest::newRow("two lines in the only batch") << "#13" << QList<QByteArray>{"1.0\r2.0\r"}
                                                 << QList<QByteArray>{"1.0\r", "2.0\r"};
    QTest::newRow("three lines and a rest, then the rest's end")
        << "#13" << QList<QByteArray>{"1\r2\r3\r4", "5\r"} << QList<QByteArray>{"1\r", "2\r", "3\r", "45\r"};
    QTest::newRow("two-byte terminator split between batches")
        << "#13#10" << QList<QByteArray>{"A\r", "\nB"} << QList<QByteArray>{"A\r\n"};
    QTest::newRow("no terminator yet") << "#13" << QList<QByteArray>{"0.750"} << QList<QByteArray>{};
    // A device that never sends the terminator (a setting that does not match it): what waits
    // for a line is bounded, its last 1024 bytes.
    QTest::newRow("no terminator for 5000 bytes") << "#13" << QList<QByteArray>{QByteArray(5000, 'x'), "12.5\r"}
                                                  << QList<QByteArray>{QByteArray(1024, 'x') + "12.5\r"};
  }

  void terminatorMode()
  {
    QFETCH(QString, terminator);
    QFETCH(QList<QByteArray>, batches);
    QFETCH(QList<QByteArray>, lines);

    QList<QByteArray> got;
    auto p = port(&got);
    p->SetTerminator(terminator);
    QVERIFY(p->Open());
    for (const QByteArray& batch : batches) {
      peer->write(batch);
      QTest::qWait(200);   // each write reaches the port as its own batch
    }
    QCOMPARE(got, lines);
  }

  // A line broken off (a frame cut short, a device that stalled mid-frame) is not glued to
  // the next bytes: bytes without their terminator whose next bytes come more than a second
  // later are dropped, and what comes up to the terminator with them, since it may be the
  // broken frame's rest. A scale's " 1" and then "  1.250 kg" would otherwise read 11.250; the
  // frame after them is read as it is.
  void aLineBrokenOffIsNotJoinedToTheNext()
  {
    QList<QByteArray> got;
    auto p = port(&got);
    p->SetTerminator(QStringLiteral("#13"));
    QVERIFY(p->Open());
    peer->write("  1");
    QTest::qWait(1500);
    peer->write("  1.250 kg\r");
    QTest::qWait(300);
    peer->write("  1.300 kg\r");
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(got.front(), QByteArray("  1.300 kg\r"));
  }

  // A device that ends its lines with CR LF on a CR terminator leaves each line's LF waiting.
  // That LF begins no line: the next line, seconds later (a scale asked again, the next code
  // of a reader), is read, without the LF when it came that late.
  void aLineEndingsRestIsNoBrokenLine()
  {
    QList<QByteArray> got;
    auto p = port(&got);
    p->SetTerminator(QStringLiteral("#13"));
    QVERIFY(p->Open());
    peer->write("  1.250 kg\r\n");
    QTRY_COMPARE(got.size(), 1);
    QTest::qWait(1500);
    peer->write("  1.300 kg\r\n");
    QTRY_COMPARE(got.size(), 2);
    QTest::qWait(300);
    peer->write("  1.350 kg\r\n");
    QTRY_COMPARE(got.size(), 3);
    QCOMPARE(got, (QList<QByteArray>{"  1.250 kg\r", "  1.300 kg\r", "\n  1.350 kg\r"}));
  }

  // How long a line took is counted from when its bytes came off the cable, not from when the
  // main thread got to read them. "<leído>": the main thread reads what came; "<ocupado>": it
  // is busy for 1.5 s, past the second a line may take, and reads nothing meanwhile.
  void aLineIsTimedByWhenItsBytesCame_data()
  {
    QTest::addColumn<QString>("terminator");
    QTest::addColumn<QList<QByteArray>>("steps");
    QTest::addColumn<QList<QByteArray>>("lines");
    // The frame came whole within a few milliseconds; only its reading was late.
    QTest::newRow("rest in time, read late")
        << "#13" << QList<QByteArray>{"  12.", "<leído>", "50 kg\r", "<ocupado>"} << QList<QByteArray>{"  12.50 kg\r"};
    // The frame's rest came 1.5 s after its start: neither half is a reading; the frame after
    // it is.
    QTest::newRow("rest late, start read")
        << "#13" << QList<QByteArray>{"  12.", "<leído>", "<ocupado>", "50 kg\r  13.000 kg\r"}
        << QList<QByteArray>{"  13.000 kg\r"};
    QTest::newRow("rest late, nothing read")
        << "#13" << QList<QByteArray>{"  12.", "<ocupado>", "50 kg\r  13.000 kg\r"} << QList<QByteArray>{"  13.000 kg\r"};
    QTest::newRow("rest late, its terminator split")
        << "#13#10" << QList<QByteArray>{"  12.", "<leído>", "<ocupado>", "50 kg\r", "\n  13.000 kg\r\n"}
        << QList<QByteArray>{"  13.000 kg\r\n"};
  }

  void aLineIsTimedByWhenItsBytesCame()
  {
    QFETCH(QString, terminator);
    QFETCH(QList<QByteArray>, steps);
    QFETCH(QList<QByteArray>, lines);
    QList<QByteArray> got;
    auto p = port(&got);
    p->SetTerminator(terminator);
    QVERIFY(p->Open());
    for (const QByteArray& step : steps) {
      if (step == "<leído>")
        QTest::qWait(150);
      else if (step == "<ocupado>")
        QThread::msleep(1500);
      else
        peer->write(step);
    }
    QTRY_COMPARE(got.size(), lines.size());
    QTest::qWait(300);
    QCOMPARE(got, lines);
  }

  void sendWritesTheBytesAsTheyAre()
  {
    auto p = port(nullptr);
    QVERIFY(p->Open());
    const QByteArray bytes("P\r\n\x00\x1b\x70\xfa", 7);
    p->Send(bytes);
    QTRY_COMPARE(peer->received(), bytes);
  }

  void sendOnAClosedPortDoesNothing()
  {
    auto p = port(nullptr);
    p->Send("never opened");
    QVERIFY(p->Open());
    p->Close();
    p->Send("closed again");
    QTest::qWait(300);
    QCOMPARE(peer->received(), QByteArray());
  }

  void openFailsWhenThePortIsAbsent_data()
  {
    QTest::addColumn<QString>("name");
    QTest::newRow("Windows name") << "COM1";
    QTest::newRow("missing device") << "/dev/ttyNoExiste9";
    QTest::newRow("empty name") << "";
    QTest::newRow("not a terminal") << "/dev/null";
  }

  void openFailsWhenThePortIsAbsent()
  {
    QFETCH(QString, name);
    TjnkComport p;
    p.Port = name;
    bool opened = false;
    p.OnPortOpen = [&] { opened = true; };
    QVERIFY(!p.Open());
    QVERIFY(!p.IsConected());
    QVERIFY(!opened);
  }

  void closeRightAfterOpenStopsTheReader()
  {
    QList<QByteArray> got;
    auto p = port(&got);
    p->ReceiveMode = rmRAW;
    int opens = 0, closes = 0;
    p->OnPortOpen = [&] { ++opens; };
    p->OnPortClose = [&] { ++closes; };

    QElapsedTimer clock;
    clock.start();
    QVERIFY(p->Open());
    p->Close();
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(!p->IsConected());
    QCOMPARE(opens, 1);
    QCOMPARE(closes, 1);

    peer->write("after close");
    QTest::qWait(300);
    QCOMPARE(got, QList<QByteArray>());

    // The device was released: it opens again and delivers.
    QVERIFY(p->Open());
    peer->write("again");
    QTRY_VERIFY(got.join().endsWith("again"));
  }

  void thePortIsNotShared()
  {
    auto first = port(nullptr);
    auto second = port(nullptr);
    QVERIFY(first->Open());
    QVERIFY(!second->Open());
    first->Close();
    QVERIFY(second->Open());
  }

  void aCallbackMayCloseItsOwnPort()
  {
    auto p = port(nullptr);
    p->ReceiveMode = rmRAW;
    int calls = 0;
    p->ReceiveCallBack = [&](const QByteArray&) {
      ++calls;
      p->Close();
    };
    QVERIFY(p->Open());
    peer->write("x");
    QTRY_COMPARE(calls, 1);
    QVERIFY(!p->IsConected());
    peer->write("y");
    QTest::qWait(200);
    QCOMPARE(calls, 1);
    QVERIFY(p->Open());   // the device was released
  }

  // Lines still waiting when a callback closes the port are dropped with the port: nothing of
  // them reaches the callback then, nor after the port is opened again.
  void closingFromTheCallbackDropsTheLinesWaiting()
  {
    QList<QByteArray> got;
    auto p = port(nullptr);
    p->SetTerminator(QStringLiteral("#13"));
    p->ReceiveCallBack = [&](const QByteArray& d) {
      got.append(d);
      if (d == "1\r")
        p->Close();
    };
    QVERIFY(p->Open());
    peer->write("1\r2\r3\r");
    QTRY_COMPARE(got, QList<QByteArray>{"1\r"});
    QTest::qWait(200);
    QCOMPARE(got, QList<QByteArray>{"1\r"});
    QVERIFY(p->Open());
    peer->write("4\r");
    QTRY_COMPARE(got, (QList<QByteArray>{"1\r", "4\r"}));
    QTest::qWait(200);
    QCOMPARE(got, (QList<QByteArray>{"1\r", "4\r"}));
  }

  void closeAfterTheCableIsPulled()
  {
    QList<QByteArray> got;
    auto p = port(&got);
    QVERIFY(p->Open());
    peer.reset();
    link->stop();
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    p->Close();
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(got.isEmpty());
  }

  // The device gone while the port is open: what it sent before is delivered, then the port
  // closes by itself and says so once, so that its owner can tell the user and open it again.
  void aLostDeviceClosesThePort()
  {
    QList<QByteArray> got;
    auto p = port(&got);
    int lost = 0;
    int closed = 0;
    p->OnPortLost = [&lost] { ++lost; };
    p->OnPortClose = [&closed] { ++closed; };
    p->SetTerminator(QStringLiteral("#13"));
    QVERIFY(p->Open());
    peer->write("1\r");
    QTRY_COMPARE(got, QList<QByteArray>{"1\r"});
    peer->write("2");   // half a line when the cable goes
    QTest::qWait(100);
    peer.reset();
    link->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!p->IsConected(), 3000);
    QCOMPARE(lost, 1);
    QCOMPARE(closed, 1);
    QTest::qWait(300);
    QCOMPARE(lost, 1);
    QCOMPARE(got, QList<QByteArray>{"1\r"});
    p->Close();
    QCOMPARE(closed, 1);
  }

  void settingsReachTheLine_data()
  {
    QTest::addColumn<uint>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<uint>("speed");
    QTest::addColumn<uint>("cflags");
    // A pseudo-terminal keeps the rate, the stop bits and the parity kind but
    // always reads as 8 data bits without parity, so those are not compared.

    QTest::newRow("9600 8N1") << 9600u << 8 << int(ptNONE) << int(sbONE) << uint(B9600) << 0u;
    QTest::newRow("19200 7E2") << 19200u << 7 << int(ptEVEN) << int(sbTWO) << uint(B19200) << uint(CSTOPB);
    QTest::newRow("4800 8O1") << 4800u << 8 << int(ptODD) << int(sbONE) << uint(B4800) << uint(PARODD);
    QTest::newRow("2400 5 mark 1.5") << 2400u << 5 << int(ptMARK) << int(sbONE5) << uint(B2400)
                                     << uint(PARODD | CMSPAR | CSTOPB);
    QTest::newRow("115200 8 space 1") << 115200u << 8 << int(ptSPACE) << int(sbONE) << uint(B115200)
                                      << uint(CMSPAR);
    // Refused settings leave the reader's start (9600, one stop bit, no odd or
    // stick parity): nothing of what was asked reaches the line.
    QTest::newRow("unsupported rate") << 12345u << 8 << int(ptODD) << int(sbTWO) << uint(B9600) << 0u;
    QTest::newRow("nine data bits") << 19200u << 9 << int(ptODD) << int(sbTWO) << uint(B9600) << 0u;
    QTest::newRow("unknown parity name") << 19200u << 8 << -1 << int(sbTWO) << uint(B9600) << 0u;
    QTest::newRow("1.5 stop bits with 8 data bits") << 19200u << 8 << int(ptMARK) << int(sbONE5) << uint(B9600)
                                                    << 0u;
    QTest::newRow("2 stop bits with 5 data bits") << 19200u << 5 << int(ptODD) << int(sbTWO) << uint(B9600) << 0u;
  }

  void settingsReachTheLine()
  {
    QFETCH(uint, baud);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    QFETCH(uint, speed);
    QFETCH(uint, cflags);

    // A second look at the same terminal, taken before the port makes it exclusive.
    const int look = ::open(QFile::encodeName(link->programEnd()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(look >= 0);
    auto p = port(nullptr);
    p->Baud = baud;
    p->DataBits = quint8(dataBits);
    p->Parity = TParity(parity);
    p->StopBits = TStopBit(stopBits);
    QVERIFY(p->Open());
    struct termios t {};
    QCOMPARE(::tcgetattr(look, &t), 0);
    ::close(look);
    QCOMPARE(uint(::cfgetospeed(&t)), speed);
    QCOMPARE(uint(t.c_cflag & (PARODD | CMSPAR | CSTOPB)), cflags);
    QVERIFY(!(t.c_cflag & CRTSCTS));
    QVERIFY(!(t.c_iflag & (IXON | IXOFF | INPCK)));
  }
};

TOLVAR_TEST_MAIN(TestComPort)
#include "tst_comport.moc"
