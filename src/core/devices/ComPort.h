#pragma once
// TjnkComport: the program's serial port. One reader thread per open port
// watches the device; every event it sees is handed to the thread that opened
// the port (the main thread) and the reader waits until it has been served, so
// every callback below runs on the main thread, in order. The reader takes the bytes off the
// device as they come, noting when, so that a line is timed by its bytes' arrival and not by
// when the main thread was free to look.
//
// Port names are device paths ("/dev/ttyUSB0"); a bare name ("ttyS0") is
// looked up under /dev/.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ComPort {

// Stored in config.ini by these names; the ordinals are the ones the settings
// were always stored with.
enum TParity : int { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
enum TStopBit : int { sbONE, sbONE5, sbTWO };
enum TReceiveMode : int { rmRAW, rmTERM };

using TReceiveProc = std::function<void(const QByteArray& Data)>;
using TStatusChanged = std::function<void(bool Status)>;
using TReceiveNotify = std::function<void(quint32 CharsReceived)>;
using TLineEventNotify = std::function<void(quint32 EventWord, quint32 ModemStatus)>;
using TNotifyEvent = std::function<void()>;

// Event bits handed to the line event, and the modem status bits.
inline constexpr quint32 EV_RXCHAR = 0x0001;
inline constexpr quint32 EV_CTS = 0x0008;
inline constexpr quint32 EV_DSR = 0x0010;
inline constexpr quint32 EV_RLSD = 0x0020;
inline constexpr quint32 EV_ERR = 0x0080;
inline constexpr quint32 EV_RING = 0x0100;
inline constexpr quint32 MS_CTS_ON = 0x0010;
inline constexpr quint32 MS_DSR_ON = 0x0020;
inline constexpr quint32 MS_RING_ON = 0x0040;
inline constexpr quint32 MS_RLSD_ON = 0x0080;

class EComError : public std::runtime_error {
public:
  explicit EComError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

private:
  QString message_;
};

// Value <-> name; an unknown name gives the value -1, an unknown value "".
QString TParityToStr(TParity value);
TParity StrToTParity(const QString& name);
QString TStopBitToStr(TStopBit value);
TStopBit StrToTStopBit(const QString& name);
QString TReceiveModeToStr(TReceiveMode value);
TReceiveMode StrToTReceiveMode(const QString& name);

// The terminator's text form: "#" and a decimal code per byte ("#13#10").
// SetTerminatorText clears target and parses text into it; a chunk that is not
// a number leaves CR LF in target and raises EComError, an empty result raises
// EComError and leaves target empty.
void SetTerminatorText(QByteArray& target, const QString& text);
QString TerminatorText(const QByteArray& terminator);

// The device path a port name stands for.
QString DevicePath(const QString& port);

class TCommThread;

// Bytes as the device sent them, with when they came: the reader takes them off the device as
// they arrive, whether or not the main thread is free to look at them.
struct TRecibido {
  QByteArray Datos;
  qint64 Llegada = 0;   // ms on a steady clock (MomentoRecibo)
};
qint64 MomentoRecibo();

class TjnkComport : public QObject {
public:
  explicit TjnkComport(QObject* AOwner = nullptr);
  ~TjnkComport() override;   // closes an open port first
  TjnkComport(const TjnkComport&) = delete;
  TjnkComport& operator=(const TjnkComport&) = delete;

  // Settings, applied by Open.
  QString Port = QStringLiteral("COM1");
  quint32 Baud = 9600;
  quint8 DataBits = 8;
  TParity Parity = ptNONE;
  TStopBit StopBits = sbONE;
  // Kept for the settings that carry them; the Linux driver sizes its own queues.
  quint32 WinQSizeIn = 8192;
  quint32 WinQSizeOut = 8192;
  TReceiveMode ReceiveMode = rmTERM;

  // Events; each is called on the main thread, and only when set.
  TReceiveProc ReceiveCallBack;
  TNotifyEvent OnPortOpen;
  TNotifyEvent OnPortClose;
  TStatusChanged OnCTSChanged;
  TStatusChanged OnDSRChanged;
  TStatusChanged OnRingChanged;
  TStatusChanged OnRLSDChanged;
  TNotifyEvent OnError;
  // The device went away while open (the far end hung up, a USB adapter was unplugged): the
  // port has been closed (OnPortClose fired) and Open may be tried again.
  TNotifyEvent OnPortLost;

  // "#13#10" form; the setter raises EComError (see SetTerminatorText).
  QString GetTerminator() const { return TerminatorText(FTerminator); }
  void SetTerminator(const QString& value) { SetTerminatorText(FTerminator, value); }
  const QByteArray& TerminatorBytes() const { return FTerminator; }

  // True when open (at once when it already was); false when the port cannot
  // be opened, which leaves it closed.
  bool Open();
  void Close();
  bool IsConected() const { return FOpen; }
  // Writes the bytes as they are; nothing while closed.
  void Send(const QByteArray& Data);
  void SetDTR(bool Status);
  void SetRTS(bool Status);
  // Discards both driver queues and lowers DTR and RTS.
  void ClearBuffer();
  // Delivers now what the device has already sent and the port holds (the main thread was busy
  // and did not get to it): every complete line in rmTERM, in order, or the bytes in rmRAW.
  void RecibePendiente();

  QString ParityToStr(TParity value) const { return TParityToStr(value); }
  TParity StrToParity(const QString& name) const { return StrToTParity(name); }
  QString StopbToStr(TStopBit value) const { return TStopBitToStr(value); }
  TStopBit StrToStopb(const QString& name) const { return StrToTStopBit(name); }

private:
  void DoReceive(quint32 CharsReceived);
  // Hands Data to ReceiveCallBack as ReceiveMode says; Todas: every complete line now.
  void Recibe(const std::vector<TRecibido>& Data, bool Todas);
  // rmTERM: adds bytes that came at Llegada to RxBuf, first dropping a line broken off.
  void Agrega(const TRecibido& Trozo);
  // rmTERM: hands the first complete line in RxBuf to ReceiveCallBack; every complete line
  // behind it follows, each on its own turn of the main thread (Todas: at once, in order).
  void EntregaLinea(bool Todas = false);
  void DoLineEvent(quint32 EventWord, quint32 ModemStatus);
  void DoLost();

  std::shared_ptr<TCommThread> ComThread;
  bool FOpen = false;
  // Received bytes waiting for the terminator (rmTERM); never more than kMaximoEspera of
  // them when no terminator has come: a line of a scale or a code reader is far shorter.
  QByteArray RxBuf;
  static constexpr qsizetype kMaximoEspera = 1024;
  // When the bytes in RxBuf last came from the device (MomentoRecibo; 0: none yet). A line whose
  // next bytes come more than kVigenciaLinea ms after its last ones is broken (a scale or a
  // reader sends a line in one burst): it is dropped whole, the bytes already there and those
  // that come up to its terminator, so neither half is glued to another line or taken as one.
  // Line-break bytes alone (the LF of a CR LF device on a CR terminator) begin no line: they
  // are dropped, and the bytes that come are a line of their own.
  qint64 FUltimaLlegada = 0;
  static constexpr qint64 kVigenciaLinea = 1000;
  // Dropping the rest of a broken line, up to its terminator; FResto holds the bytes seen
  // since, as far as a terminator split between two batches needs them.
  bool FDescartando = false;
  QByteArray FResto;
  QByteArray FTerminator = QByteArrayLiteral("\r\n");
};

} // namespace ComPort
