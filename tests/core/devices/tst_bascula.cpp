// The scale driver against a fake scale behind a socat cable: settings from
// config.ini [REZ], polling with "P", delivery to the named callbacks, and
// the main window's opening, which must not stop the program.
#include "core/devices/BasculaUnit.h"
#include "fakes/SerialLink.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <optional>

using namespace BasculaUnit;
using ComPort::EComError;

namespace {
const QByteArray kFrame = QByteArrayLiteral("  1.250 kg\r");
}

class TestBascula : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<fakes::SerialLink> link;
  std::unique_ptr<fakes::FakeScale> scale;

  ini::TIniFile config() const { return ini::TIniFile(os::programPath(QStringLiteral("config.ini"))); }

  // [REZ] for the fake scale; extra keys override.
  void writeRez(const QList<QPair<QString, QString>>& extra = {})
  {
    ini::TIniFile ini = config();
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("Bascula"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("Port"), link->programEnd());
    for (const auto& kv : extra)
      ini.WriteString(QStringLiteral("REZ"), kv.first, kv.second);
  }

private Q_SLOTS:
  // The weight's digits and points out of the frames scales send.
  void soloPeso_data()
  {
    QTest::addColumn<QString>("trama");
    QTest::addColumn<QString>("peso");
    QTest::newRow("blancos y unidad") << "  1.250 kg\r" << "1.250";
    QTest::newRow("pegado") << "1.250kg\r" << "1.250";
    QTest::newRow("signo y estado") << "ST,GS,+001.250kg\r\n" << "001.250";
    QTest::newRow("sin digitos") << "kg\r" << "";
    QTest::newRow("coma") << "1,250 kg" << "1250";
    QTest::newRow("digitos no ascii") << QString::fromUtf8("\u0661.\u0662 kg") << ".";
  }
  void soloPeso()
  {
    QFETCH(QString, trama);
    QFETCH(QString, peso);
    QCOMPARE(SoloPeso(trama), peso);
  }

  // The weight a frame gives a weighing window, and the refusal of one that gives none. A
  // quantity is counted in kilograms: a scale switched to pounds (its own kg/lb key) or grams
  // gave 2.756 kg for a kilogram, or 1000 kg.
  void pesoLeido_data()
  {
    QTest::addColumn<QString>("trama");
    QTest::addColumn<QString>("peso");      // empty: refused
    QTest::addColumn<QString>("mensaje");   // the refusal; empty when taken
    QTest::newRow("kg") << "  1.250 kg\r" << "1.25" << "";
    QTest::newRow("KG pegado") << "1.250KG\r" << "1.25" << "";
    QTest::newRow("estado y kg") << "ST,GS,+001.250kg\r\n" << "1.25" << "";
    QTest::newRow("sin unidad") << "001.250\r" << "1.25" << "";
    QTest::newRow("marco STX ETX") << "\x02  0.750 kg\x03\r" << "0.75" << "";
    QTest::newRow("negativo") << "-0.500kg\r" << "" << "'-0.500kg' no es un valor numérico válido";
    QTest::newRow("sin numero") << "kg\r" << "" << "'kg' no es un valor numérico válido";
    QTest::newRow("libras") << "  2.756 lb\r" << ""
                            << "La báscula envió el peso en lb ('2.756 lb'); póngala en kilogramos (kg).";
    QTest::newRow("LBS pegado") << "ST,GS,+002.756LBS\r\n" << ""
                                << "La báscula envió el peso en LBS ('ST,GS,+002.756LBS'); póngala en kilogramos (kg).";
    QTest::newRow("onzas") << "  44.09 oz\r" << ""
                           << "La báscula envió el peso en oz ('44.09 oz'); póngala en kilogramos (kg).";
    QTest::newRow("gramos") << "  1250 g\r" << ""
                            << "La báscula envió el peso en g ('1250 g'); póngala en kilogramos (kg).";
    QTest::newRow("gr") << "1250gr\r" << "" << "La báscula envió el peso en gr ('1250gr'); póngala en kilogramos (kg).";
  }
  void pesoLeido()
  {
    QFETCH(QString, trama);
    QFETCH(QString, peso);
    QFETCH(QString, mensaje);
    const std::optional<money::Currency> leido = PesoLeido(trama);
    QCOMPARE(leido.has_value(), !peso.isEmpty());
    if (leido)
      QCOMPARE(*leido, money::Currency::parse(peso).value());
    bool avisado = false;
    try {
      QCOMPARE(PesoDelPedido(trama, avisado), leido);
      QVERIFY(mensaje.isEmpty());
    } catch (const std::runtime_error& e) {
      QCOMPARE(QString::fromUtf8(e.what()), mensaje);
      QVERIFY(avisado);
      // Told once per request: the same reading again gives nothing, in silence.
      QVERIFY(!PesoDelPedido(trama, avisado));
    }
  }

  void init()
  {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    os::setProgramFolder(folder->path());
    link = std::make_unique<fakes::SerialLink>();
    QVERIFY2(link->isReady(), "socat did not make its pseudo-terminals");
    scale = std::make_unique<fakes::FakeScale>(link->deviceEnd());
    QVERIFY(scale->isOpen());
    scale->setFrame(kFrame);
    ui::DialogTester::clear();
  }

  void cleanup()
  {
    scale.reset();
    link.reset();
    folder.reset();
  }

  void createdClosedWithoutPolling()
  {
    TBascula b;
    QCOMPARE(b.Weight(), QByteArray("0.0"));
    QVERIFY(!b.RS232()->IsConected());
    QVERIFY(!b.Scanning());
  }

  void settingsDefaultWithoutConfig()
  {
    TBascula b;
    b.LoadConfigValues();
    ComPort::TjnkComport* p = b.RS232();
    QCOMPARE(p->Port, QStringLiteral("COM1"));
    QCOMPARE(p->Baud, 9600u);
    QCOMPARE(p->Parity, ComPort::ptNONE);
    QCOMPARE(p->DataBits, quint8(8));
    QCOMPARE(p->StopBits, ComPort::sbONE);
    QCOMPARE(p->ReceiveMode, ComPort::rmTERM);
    QCOMPARE(p->GetTerminator(), QStringLiteral("#13"));
    QCOMPARE(b.Terminator(), QByteArray("\r"));
    QVERIFY(!b.SendTerminator());
    QCOMPARE(b.SpeedScan(), 100);
    QCOMPARE(b.TipoEscaneo(), 0);
  }

  void settingsReadFromRez()
  {
    writeRez({{"Baud", "19200"}, {"Parity", "ptEVEN"}, {"DataBits", "7"}, {"StopBits", "sbTWO"},
              {"ReceiveMode", "rmRAW"}, {"Terminator", "#13#10"}, {"SendDelimiter", "1"},
              {"SpeedScan", "250"}, {"TipoEscaneo", "1"}});
    TBascula b;
    b.LoadConfigValues();
    ComPort::TjnkComport* p = b.RS232();
    QCOMPARE(p->Port, link->programEnd());
    QCOMPARE(p->Baud, 19200u);
    QCOMPARE(p->Parity, ComPort::ptEVEN);
    QCOMPARE(p->DataBits, quint8(7));
    QCOMPARE(p->StopBits, ComPort::sbTWO);
    QCOMPARE(p->ReceiveMode, ComPort::rmRAW);
    QCOMPARE(p->TerminatorBytes(), QByteArray("\r\n"));
    QCOMPARE(b.Terminator(), QByteArray("\r\n"));
    QVERIFY(b.SendTerminator());
    QCOMPARE(b.SpeedScan(), 250);
    QCOMPARE(b.TipoEscaneo(), 1);
  }

  void onRequestTheWindowAsksAndTheCallbacksGetTheAnswer()
  {
    writeRez();
    TBascula b;
    QStringList order;
    QList<QByteArray> ventas, compras;
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray& d) { ventas << d; order << "Ventas"; });
    b.RegisterReceiveCallBack(QStringLiteral("Compras"), [&](const QByteArray& d) { compras << d; order << "Compras"; });
    b.LoadConfigValues();
    QVERIFY(b.Open());
    QCOMPARE(b.SpeedScan(), 5000);
    QVERIFY(b.Scanning());

    b.Send(QStringLiteral("P"));
    QTRY_COMPARE(ventas, QList<QByteArray>{kFrame});   // the terminator stays at the end
    QCOMPARE(compras, QList<QByteArray>{kFrame});
    QCOMPARE(order, (QStringList{"Ventas", "Compras"}));
    QCOMPARE(b.Weight(), QByteArray("0.0"));

    // Nothing else is asked before the 5-second poll.
    QTest::qWait(1200);
    QCOMPARE(scale->received(), QByteArray("P"));
    QCOMPARE(b.Weight(), QByteArray("0.0"));
  }

  void continuousPollsAtSpeedScanAndKeepsTheWeight()
  {
    writeRez({{"TipoEscaneo", "1"}, {"SpeedScan", "100"}});
    TBascula b;
    QList<QByteArray> got;
    QByteArray seenInside;
    b.RegisterReceiveCallBack(QStringLiteral("Inventario"), [&](const QByteArray& d) {
      got << d;
      seenInside = b.Weight();   // the lock is held here and must let its holder read
    });
    b.LoadConfigValues();
    QVERIFY(b.Open());
    QCOMPARE(b.SpeedScan(), 100);
    QTest::qWait(1000);
    QVERIFY2(scale->polls() >= 4 && scale->polls() <= 14, qPrintable(QString::number(scale->polls())));
    QVERIFY(!got.isEmpty());
    QCOMPARE(got.first(), kFrame);
    QCOMPARE(b.Weight(), kFrame);
    QCOMPARE(seenInside, kFrame);

    // Readable from another thread, as a worker would.
    auto other = std::async(std::launch::async, [&b] { return b.Weight(); });
    QCOMPARE(other.get(), kFrame);

    scale->setFrame("  2.000 kg\r");
    QTRY_COMPARE(b.Weight(), QByteArray("  2.000 kg\r"));
  }

  // Frames the scale sent while the program was busy reach the port together: each is passed
  // on in order, and the weight kept is the latest, not one left waiting behind the others.
  void framesArrivingTogetherLeaveTheLatestWeight()
  {
    writeRez({{"TipoEscaneo", "1"}, {"SpeedScan", "100"}});
    scale->setFrame(QByteArray());   // only what the test writes
    TBascula b;
    QList<QByteArray> got;
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray& d) { got << d; });
    b.LoadConfigValues();
    QVERIFY(b.Open());
    scale->write("  1.000 kg\r  2.000 kg\r  3.000 kg\r");
    QTRY_COMPARE(b.Weight(), QByteArray("  3.000 kg\r"));
    QCOMPARE(got, (QList<QByteArray>{"  1.000 kg\r", "  2.000 kg\r", "  3.000 kg\r"}));
  }

  // Frames that wait in the port while the main thread is busy are delivered when asked for,
  // all of them, in order, before the event loop runs again; the reader's own hand-over, served
  // afterwards, delivers none of them a second time.
  void framesWaitingInThePortDeliveredWhenAsked()
  {
    writeRez({{"TipoEscaneo", "1"}, {"SpeedScan", "100"}});
    scale->setFrame(QByteArray());   // only what the test writes
    TBascula b;
    QList<QByteArray> got;
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray& d) { got << d; });
    b.LoadConfigValues();
    QVERIFY(b.Open());
    b.RecibePendiente();   // nothing waits: nothing delivered
    QVERIFY(got.isEmpty());
    QVERIFY(!b.PesoReciente());

    scale->write("  1.000 kg\r  2.0");
    scale->write("00 kg\r  3.000 kg\r  4.0");
    QThread::msleep(300);   // through the cable; the main thread does not look
    QVERIFY(got.isEmpty());
    b.RecibePendiente();
    QCOMPARE(got, (QList<QByteArray>{"  1.000 kg\r", "  2.000 kg\r", "  3.000 kg\r"}));
    QCOMPARE(b.PesoReciente().value_or(QByteArray()), QByteArray("  3.000 kg\r"));

    QTest::qWait(300);
    QCOMPARE(got.size(), 3);
    scale->write("00 kg\r");
    QTRY_COMPARE(b.Weight(), QByteArray("  4.000 kg\r"));
    QCOMPARE(got.size(), 4);
  }

  // A weight request open while the scale's frame broke off: its start came, the main thread
  // was then busy past the second a frame may take, and its rest came with the next frame.
  // The request takes the next frame, never the rest ("50 kg") nor the two halves glued.
  void aRequestTakesNoHalfOfABrokenFrame()
  {
    writeRez();
    scale->setFrame(QByteArray());   // only what the test writes
    TBascula b;
    std::optional<QByteArray> pedido;   // the window takes the first text after its request
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray& d) {
      if (!pedido)
        pedido = d;
    });
    b.LoadConfigValues();
    QVERIFY(b.Open());
    b.Send(QStringLiteral("P"));
    scale->write("  12.");
    QTest::qWait(150);
    QThread::msleep(1500);
    scale->write("50 kg\r  13.000 kg\r");
    QTRY_VERIFY(pedido.has_value());
    QCOMPARE(*pedido, QByteArray("  13.000 kg\r"));
    QCOMPARE(PesoLeido(QString::fromLatin1(*pedido)).value_or(money::Currency()).toString(),
             money::Currency(13).toString());
  }

  void scanTypeOtherThanOneStillPollsEveryFiveSeconds()
  {
    writeRez({{"TipoEscaneo", "2"}, {"SpeedScan", "100"}});
    TBascula b;
    b.LoadConfigValues();
    QVERIFY(b.Open());
    QCOMPARE(b.SpeedScan(), 5000);
  }

  void pauseTwiceThenResume()
  {
    writeRez({{"TipoEscaneo", "1"}, {"SpeedScan", "100"}});
    TBascula b;
    b.LoadConfigValues();
    QVERIFY(b.Open());
    QTRY_VERIFY(scale->polls() > 0);

    b.SetPause(true);
    b.SetPause(true);
    QVERIFY(b.Pause());
    QVERIFY(!b.Scanning());
    QTest::qWait(150);
    scale->clear();
    QTest::qWait(400);
    QCOMPARE(scale->polls(), 0);

    b.SetPause(false);
    QVERIFY(b.Scanning());
    QTRY_VERIFY(scale->polls() >= 2);
  }

  // A sampling interval of 0 (the settings box goes down to it) or less is no interval: nothing
  // is polled, and a scale that sends its weight by itself is still read. A timer without an
  // interval sent "P" on every turn of the event loop.
  void samplingIntervalOfNoTimePollsNothing_data()
  {
    QTest::addColumn<QString>("speedScan");
    QTest::newRow("0") << "0";
    QTest::newRow("negative") << "-100";
  }
  void samplingIntervalOfNoTimePollsNothing()
  {
    QFETCH(QString, speedScan);
    writeRez({{"TipoEscaneo", "1"}, {"SpeedScan", speedScan}});
    scale->setFrame(QByteArray());   // a scale that streams: it answers no "P"
    TBascula b;
    b.LoadConfigValues();
    QVERIFY(b.Open());
    QTest::qWait(500);
    QCOMPARE(scale->polls(), 0);
    QVERIFY(!b.Scanning());

    scale->write("  1.500 kg\r");
    QTRY_COMPARE(b.Weight(), QByteArray("  1.500 kg\r"));
    QCOMPARE(b.PesoReciente().value_or(QByteArray()), QByteArray("  1.500 kg\r"));

    // Paused and resumed, it still polls nothing; a real interval set later polls again.
    b.SetPause(true);
    b.SetPause(false);
    QTest::qWait(300);
    QCOMPARE(scale->polls(), 0);
    b.SetSpeedScan(100);
    QVERIFY(b.Scanning());
    QTRY_VERIFY(scale->polls() >= 2);
    b.SetSpeedScan(0);
    QVERIFY(!b.Scanning());
  }

  void sendWithAndWithoutTheDelimiter_data()
  {
    QTest::addColumn<QString>("sendDelimiter");
    QTest::addColumn<QString>("terminator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("P with CR") << "1" << "#13" << "P" << QByteArray("P\r");
    QTest::newRow("P alone") << "0" << "#13" << "P" << QByteArray("P");
    QTest::newRow("CR LF") << "1" << "#13#10" << "T" << QByteArray("T\r\n");
    QTest::newRow("accented text as 8-bit") << "0" << "#13" << "Báscula" << QByteArray("B\xe1scula");
  }

  void sendWithAndWithoutTheDelimiter()
  {
    QFETCH(QString, sendDelimiter);
    QFETCH(QString, terminator);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    scale->setFrame(QByteArray());
    writeRez({{"SendDelimiter", sendDelimiter}, {"Terminator", terminator}});
    TBascula b;
    b.LoadConfigValues();
    QVERIFY(b.RS232()->Open());   // the port alone: no polling in the way
    b.Send(text);
    QTRY_COMPARE(scale->received(), bytes);
    QTest::qWait(100);
    QCOMPARE(scale->received(), bytes);
  }

  void registrationByName()
  {
    writeRez();
    TBascula b;
    QList<QByteArray> first, second, other;
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray& d) { first << d; });
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray& d) { second << d; });
    b.RegisterReceiveCallBack(QStringLiteral("Mermas"), [&](const QByteArray& d) { other << d; });
    b.UnRegisterReceiveCallBack(QStringLiteral("NoExiste"));
    b.LoadConfigValues();
    QVERIFY(b.RS232()->Open());
    b.Send(QStringLiteral("P"));
    QTRY_COMPARE(first.size(), 1);
    QCOMPARE(second.size(), 0);   // the first one of the name was kept
    QTRY_COMPARE(other.size(), 1);

    b.UnRegisterReceiveCallBack(QStringLiteral("Ventas"), [](const QByteArray&) {});
    b.Send(QStringLiteral("P"));
    QTRY_COMPARE(other.size(), 2);
    QCOMPARE(first.size(), 1);
  }

  void aCallbackRemovingItselfWhileATextIsDelivered()
  {
    writeRez();
    TBascula b;
    QStringList calls;
    b.RegisterReceiveCallBack(QStringLiteral("Conteo"), [&](const QByteArray&) {
      calls << "Conteo";
      b.UnRegisterReceiveCallBack(QStringLiteral("Conteo"));
    });
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray&) {
      calls << "Ventas";
      b.UnRegisterReceiveCallBack(QStringLiteral("Compras"));
    });
    b.RegisterReceiveCallBack(QStringLiteral("Compras"), [&](const QByteArray&) { calls << "Compras"; });
    b.LoadConfigValues();
    QVERIFY(b.RS232()->Open());
    b.Send(QStringLiteral("P"));
    QTRY_COMPARE(calls, (QStringList{"Conteo", "Ventas"}));
    b.Send(QStringLiteral("P"));
    QTRY_COMPARE(calls, (QStringList{"Conteo", "Ventas", "Ventas"}));
  }

  void reloadWhileOpenReopens()
  {
    writeRez({{"TipoEscaneo", "1"}, {"SpeedScan", "100"}});
    TBascula b;
    QList<QByteArray> got;
    b.RegisterReceiveCallBack(QStringLiteral("Ventas"), [&](const QByteArray& d) { got << d; });
    b.LoadConfigValues();
    QVERIFY(b.Open());
    writeRez({{"Baud", "19200"}});
    b.LoadConfigValues();
    QVERIFY(b.RS232()->IsConected());
    QCOMPARE(b.RS232()->Baud, 19200u);
    got.clear();
    QTRY_VERIFY(!got.isEmpty());   // callbacks stay registered across close and reopen
  }

  void absentPortLeavesTheScaleInactive()
  {
    writeRez({{"Port", "/dev/ttyNoExiste9"}});
    TBascula b;
    QVERIFY(!AbreBascula(b));
    QVERIFY(!b.RS232()->IsConected());
    const ui::DialogRecord shown = ui::DialogTester::last();
    QCOMPARE(shown.text, QStringLiteral("No se pudo abrir el puerto de la Báscula."));
    QCOMPARE(shown.caption, QStringLiteral("Error al abrir el Puerto Serial"));
    QCOMPARE(TextoEstadoBascula(false), QStringLiteral("Báscula Inactiva"));
  }

  void openingThroughTheMainWindowRoutine()
  {
    writeRez();
    TBascula b;
    QVERIFY(AbreBascula(b));
    QVERIFY(b.RS232()->IsConected());
    QVERIFY(ui::DialogTester::records().isEmpty());
    QCOMPARE(TextoEstadoBascula(true), QStringLiteral("Báscula Activa"));

    SuspendeBascula(b);
    QVERIFY(!b.RS232()->IsConected());
    QVERIFY(!b.Scanning());
    QVERIFY(AbreBascula(b));   // after the settings window
    QVERIFY(b.Scanning());
  }

  void malformedTerminator_data()
  {
    QTest::addColumn<QString>("terminator");
    QTest::addColumn<QString>("error");
    QTest::newRow("letter") << "#13x" << "Illegal terminator string.\rformat : #<asciicode>#<asciicode>#<...>\rexample: #13#10";
    QTest::newRow("no digits") << "#" << "Terminator string cannot be empty!";
    QTest::newRow("words") << "CR" << "Illegal terminator string.\rformat : #<asciicode>#<asciicode>#<...>\rexample: #13#10";
  }

  void malformedTerminator()
  {
    QFETCH(QString, terminator);
    QFETCH(QString, error);
    writeRez({{"Terminator", terminator}});

    // The loader itself reports it to its caller...
    {
      TBascula b;
      QString raised;
      try {
        b.LoadConfigValues();
      } catch (const EComError& e) {
        raised = e.Message();
      }
      QCOMPARE(raised, error);
    }

    // ...and the opening routine turns it into an inactive scale, not an end of the program.
    TBascula b;
    bool threw = false;
    bool opened = true;
    try {
      opened = AbreBascula(b);
    } catch (...) {
      threw = true;
    }
    QVERIFY(!threw);
    QVERIFY(!opened);
    QVERIFY(!b.RS232()->IsConected());
    QCOMPARE(ui::DialogTester::last().text, QStringLiteral("No se pudo abrir el puerto de la Báscula."));
    QCOMPARE(ui::DialogTester::last().caption, QStringLiteral("Error al abrir el Puerto Serial"));
  }

  void malformedTerminatorAfterTheSettingsWindowClosesAnOpenScale()
  {
    writeRez();
    TBascula b;
    QVERIFY(AbreBascula(b));
    writeRez({{"Terminator", "#1 3"}});
    SuspendeBascula(b);
    QVERIFY(!AbreBascula(b));
    QVERIFY(!b.RS232()->IsConected());
    QCOMPARE(ui::DialogTester::last().text, QStringLiteral("No se pudo abrir el puerto de la Báscula."));
  }

  void freeingAnOpenScaleClosesItsPort()
  {
    writeRez({{"TipoEscaneo", "1"}, {"SpeedScan", "100"}});
    {
      TBascula b;
      b.LoadConfigValues();
      QVERIFY(b.Open());
    }
    // The device is free again.
    ComPort::TjnkComport p;
    p.Port = link->programEnd();
    QVERIFY(p.Open());
  }
};

TOLVAR_TEST_MAIN(TestBascula)
#include "tst_bascula.moc"
