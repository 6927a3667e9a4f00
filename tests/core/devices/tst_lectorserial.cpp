// The serial barcode reader: bytes become key strokes in the focused field,
// up to and including the carriage return; its port set from config.ini [REZ].
#include "core/devices/LectorSerial.h"
#include "fakes/SerialLink.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace LectorSerial;

// A window with two fields, the second of which has the focus (the code field
// of a sales screen, say).
class Ventana {
public:
  Ventana()
  {
    auto* layout = new QVBoxLayout(&window);
    otro = new QLineEdit(&window);
    codigo = new QLineEdit(&window);
    layout->addWidget(otro);
    layout->addWidget(codigo);
    window.show();
    window.activateWindow();
  }
  bool ready()
  {
    if (!QTest::qWaitForWindowActive(&window))
      return false;
    codigo->setFocus();
    return QApplication::focusWidget() == codigo;
  }

  QWidget window;
  QLineEdit* otro = nullptr;
  QLineEdit* codigo = nullptr;
};

class TestLectorSerial : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }

  void replay_data()
  {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enters");

    QTest::newRow("thirteen digits and CR") << QByteArray("7501234567890\r") << "7501234567890" << 1;
    QTest::newRow("what follows CR is dropped") << QByteArray("123\r456\r") << "123" << 1;
    QTest::newRow("no CR: no Enter") << QByteArray("0042") << "0042" << 0;
    QTest::newRow("letters keep their case") << QByteArray("Ab-1.5 x") << "Ab-1.5 x" << 0;
    QTest::newRow("accented Latin-1 letter") << QByteArray("PI\xd1" "A\r") << "PIÑA" << 1;
    QTest::newRow("framing codes are not typed") << QByteArray("\x02" "99\x03\r") << "99" << 1;
    QTest::newRow("CR alone") << QByteArray("\r") << "" << 1;
    // The LF of a reader's CR LF, left at the head of the next line by a port whose lines end
    // at the CR: typed, it was an Enter on the empty code box before the code.
    QTest::newRow("LF left from the code before") << QByteArray("\n456\r") << "456" << 1;
    QTest::newRow("LF alone") << QByteArray("\n") << "" << 0;
  }

  void replay()
  {
    QFETCH(QByteArray, data);
    QFETCH(QString, typed);
    QFETCH(int, enters);

    Ventana v;
    QVERIFY(v.ready());
    QSignalSpy enter(v.codigo, &QLineEdit::returnPressed);
    RS232LSReceiveCallBack(data);
    QTRY_COMPARE(v.codigo->text(), typed);
    QTRY_COMPARE(enter.count(), enters);
    QCoreApplication::processEvents();
    QCOMPARE(v.codigo->text(), typed);
    QCOMPARE(enter.count(), enters);
    QCOMPARE(v.otro->text(), QString());
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  void nothingFocusedIsReported()
  {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(!focused);   // no window is shown
    RS232LSReceiveCallBack("7501234567890\r");
    const ui::DialogRecord shown = ui::DialogTester::last();
    QCOMPARE(shown.kind, ui::DialogKind::ShowMessage);
    QCOMPARE(shown.text, QStringLiteral("Input event was Blocked"));
  }

  void throughTheSerialPort()
  {
    QTemporaryDir folder;
    os::setProgramFolder(folder.path());
    fakes::SerialLink link;
    QVERIFY(link.isReady());
    fakes::FakeScale reader(link.deviceEnd());
    QVERIFY(reader.isOpen());
    ini::TIniFile ini(os::programPath(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("LectorSerial"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("PortLS"), link.programEnd());
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("BaudLS"), QStringLiteral("9600"));

    Ventana v;
    QVERIFY(v.ready());
    QSignalSpy enter(v.codigo, &QLineEdit::returnPressed);
    QVERIFY(LectorSerialActivo());
    TLectorSerial lector;
    QVERIFY(AbreLectorSerial(lector));
    QCOMPARE(lector.RS232()->GetTerminator(), QStringLiteral("#13"));
    QCOMPARE(lector.RS232()->ReceiveMode, ComPort::rmTERM);

    // The code comes in two chunks; the line is typed once it is complete.
    reader.write("750123");
    QTest::qWait(200);
    QCOMPARE(v.codigo->text(), QString());
    reader.write("4567890\r");
    QTRY_COMPARE(v.codigo->text(), QStringLiteral("7501234567890"));
    QTRY_COMPARE(enter.count(), 1);

    lector.Close();
    reader.write("111\r");
    QTest::qWait(200);
    QCOMPARE(v.codigo->text(), QStringLiteral("7501234567890"));
  }

  // Codes that reach the port together are each typed once, in order, as they came: none
  // waits for a later scan.
  // "pause": ms between the batches; "terminator": the port's TerminatorLS.
  void codesArrivingTogether_data()
  {
    QTest::addColumn<QList<QByteArray>>("batches");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enters");
    QTest::addColumn<int>("pause");
    QTest::addColumn<QString>("terminator");
    QTest::newRow("two codes at once") << QList<QByteArray>{"111\r222\r"} << "111222" << 2 << 200 << "#13";
    QTest::newRow("a code and the start of the next")
        << QList<QByteArray>{"111\r22", "2\r"} << "111222" << 2 << 200 << "#13";
    QTest::newRow("three codes at once") << QList<QByteArray>{"1\r2\r3\r"} << "123" << 3 << 200 << "#13";
    // A reader that ends its codes with CR LF on the default terminator (CR): one Enter each.
    QTest::newRow("codes ending in CR LF")
        << QList<QByteArray>{"111\r\n222\r\n"} << "111222" << 2 << 200 << "#13";
    QTest::newRow("codes ending in CR LF, one by one")
        << QList<QByteArray>{"111\r\n", "222\r\n"} << "111222" << 2 << 200 << "#13";
    // A cashier scans one article, bags it and scans the next seconds later. The LF each code
    // of a CR LF reader leaves waiting on a CR terminator begins no line: the next code is a
    // code of its own, not the rest of a line broken off.
    const QList<QByteArray> conCr{"111\r", "222\r", "333\r"};
    const QList<QByteArray> conCrLf{"111\r\n", "222\r\n", "333\r\n"};
    QTest::newRow("CR, seconds apart") << conCr << "111222333" << 3 << 1500 << "#13";
    QTest::newRow("CR LF on CR, seconds apart") << conCrLf << "111222333" << 3 << 1500 << "#13";
    QTest::newRow("CR LF on CR LF, seconds apart") << conCrLf << "111222333" << 3 << 1500 << "#13#10";
  }
  void codesArrivingTogether()
  {
    QFETCH(QList<QByteArray>, batches);
    QFETCH(QString, typed);
    QFETCH(int, enters);
    QFETCH(int, pause);
    QFETCH(QString, terminator);
    QTemporaryDir folder;
    os::setProgramFolder(folder.path());
    fakes::SerialLink link;
    QVERIFY(link.isReady());
    fakes::FakeScale reader(link.deviceEnd());
    QVERIFY(reader.isOpen());
    ini::TIniFile ini(os::programPath(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("PortLS"), link.programEnd());
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("TerminatorLS"), terminator);

    Ventana v;
    QVERIFY(v.ready());
    QSignalSpy enter(v.codigo, &QLineEdit::returnPressed);
    TLectorSerial lector;
    QVERIFY(AbreLectorSerial(lector));
    for (const QByteArray& batch : batches) {
      reader.write(batch);
      QTest::qWait(pause);
    }
    QTRY_COMPARE(enter.count(), enters);
    QCOMPARE(v.codigo->text(), typed);
    QTest::qWait(200);
    QCOMPARE(enter.count(), enters);
    QCOMPARE(v.codigo->text(), typed);
    QCOMPARE(v.otro->text(), QString());
  }

  // The reader unplugged while the till runs: the cashier is told at once, instead of scanning
  // on into a port that no longer reads.
  void aReaderUnpluggedIsReported()
  {
    QTemporaryDir folder;
    os::setProgramFolder(folder.path());
    auto link = std::make_unique<fakes::SerialLink>();
    QVERIFY(link->isReady());
    auto reader = std::make_unique<fakes::FakeScale>(link->deviceEnd());
    QVERIFY(reader->isOpen());
    ini::TIniFile ini(os::programPath(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("PortLS"), link->programEnd());

    Ventana v;
    QVERIFY(v.ready());
    TLectorSerial lector;
    QVERIFY(AbreLectorSerial(lector));
    reader->write("111\r");
    QTRY_COMPARE(v.codigo->text(), QStringLiteral("111"));
    QVERIFY(ui::DialogTester::records().isEmpty());

    reader.reset();
    link->stop();
    QTRY_COMPARE_WITH_TIMEOUT(ui::DialogTester::records().size(), 1, 3000);
    const ui::DialogRecord shown = ui::DialogTester::last();
    QCOMPARE(shown.caption, QStringLiteral("Error en el Puerto Serial"));
    QVERIFY(shown.text.startsWith(QStringLiteral("Se perdió la conexión con el Lector Serial")));
    QVERIFY(!lector.RS232()->IsConected());
    QTest::qWait(300);
    QCOMPARE(ui::DialogTester::records().size(), 1);
  }

  void unusableSettingsLeaveTheReaderOff_data()
  {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("terminator");
    QTest::newRow("no port named") << "" << "#13";
    QTest::newRow("absent port") << "/dev/ttyNoExiste9" << "#13";
    QTest::newRow("malformed terminator") << "LINK" << "#13;#10";
  }

  void unusableSettingsLeaveTheReaderOff()
  {
    QFETCH(QString, port);
    QFETCH(QString, terminator);
    QTemporaryDir folder;
    os::setProgramFolder(folder.path());
    fakes::SerialLink link;
    QVERIFY(link.isReady());
    ini::TIniFile ini(os::programPath(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("PortLS"), port == "LINK" ? link.programEnd() : port);
    ini.WriteString(QStringLiteral("REZ"), QStringLiteral("TerminatorLS"), terminator);

    TLectorSerial lector;
    bool opened = true;
    bool threw = false;
    try {
      opened = AbreLectorSerial(lector);
    } catch (...) {
      threw = true;
    }
    QVERIFY(!threw);
    QVERIFY(!opened);
    QVERIFY(!lector.RS232()->IsConected());
    QCOMPARE(ui::DialogTester::last().text, QStringLiteral("No se pudo abrir el puerto del Lector Serial."));
    QCOMPARE(ui::DialogTester::last().caption, QStringLiteral("Error al abrir el Puerto Serial"));
  }
};

TOLVAR_TEST_MAIN(TestLectorSerial)
#include "tst_lectorserial.moc"
