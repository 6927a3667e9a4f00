#include "core/devices/ComPort.h"

#include "platform/ini/IniFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ComPort {

// --- names ---------------------------------------------------------------------

namespace {

const char* const kParityNames[] = {"ptNONE", "ptODD", "ptEVEN", "ptMARK", "ptSPACE"};
const char* const kStopBitNames[] = {"sbONE", "sbONE5", "sbTWO"};
const char* const kReceiveModeNames[] = {"rmRAW", "rmTERM"};

template <size_t N>
QString nameOf(const char* const (&names)[N], int value)
{
  return value >= 0 && value < int(N) ? QString::fromLatin1(names[value]) : QString();
}

template <size_t N>
int valueOf(const char* const (&names)[N], const QString& name)
{
  for (size_t i = 0; i < N; ++i)
    if (name == QLatin1String(names[i]))
      return int(i);
  return -1;
}

} // namespace

QString TParityToStr(TParity value) { return nameOf(kParityNames, value); }
TParity StrToTParity(const QString& name) { return TParity(valueOf(kParityNames, name)); }
QString TStopBitToStr(TStopBit value) { return nameOf(kStopBitNames, value); }
TStopBit StrToTStopBit(const QString& name) { return TStopBit(valueOf(kStopBitNames, name)); }
QString TReceiveModeToStr(TReceiveMode value) { return nameOf(kReceiveModeNames, value); }
TReceiveMode StrToTReceiveMode(const QString& name) { return TReceiveMode(valueOf(kReceiveModeNames, name)); }

// --- terminator ----------------------------------------------------------------

void SetTerminatorText(QByteArray& target, const QString& text)
{
  target.clear();
  QString rest = text.isEmpty() ? QString() : text.mid(1);   // the leading "#"
  while (!rest.isEmpty()) {
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    const QString chunk = hash >= 0 ? rest.left(hash) : rest;
    rest = hash >= 0 ? rest.mid(hash + 1) : QString();
    int code = 0;
    if (!ini::parseIniInteger(chunk, code)) {
      target = QByteArrayLiteral("\r\n");
      throw EComError(QStringLiteral(
          "Illegal terminator string.\rformat : #<asciicode>#<asciicode>#<...>\rexample: #13#10"));
    }
    target.append(char(code & 0xFF));
  }
  if (target.isEmpty())
    throw EComError(QStringLiteral("Terminator string cannot be empty!"));
}

QString TerminatorText(const QByteArray& terminator)
{
  QString text;
  for (char c : terminator)
    text += QLatin1Char('#') + QString::number(uchar(c));
  return text;
}

QString DevicePath(const QString& port)
{
  if (port.isEmpty() || port.startsWith(QLatin1Char('/')))
    return port;
  return QStringLiteral("/dev/") + port;
}

// --- reader --------------------------------------------------------------------

qint64 MomentoRecibo()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// The rates the driver takes; anything else is refused.
speed_t speedFor(quint32 baud)
{
  switch (baud) {
  case 50: return B50;
  case 75: return B75;
  case 110: return B110;
  case 134: return B134;
  case 150: return B150;
  case 200: return B200;
  case 300: return B300;
  case 600: return B600;
  case 1200: return B1200;
  case 1800: return B1800;
  case 2400: return B2400;
  case 4800: return B4800;
  case 9600: return B9600;
  case 19200: return B19200;
  case 38400: return B38400;
  case 57600: return B57600;
  case 115200: return B115200;
  case 230400: return B230400;
  case 460800: return B460800;
  case 500000: return B500000;
  case 576000: return B576000;
  case 921600: return B921600;
  case 1000000: return B1000000;
  case 1152000: return B1152000;
  case 1500000: return B1500000;
  case 2000000: return B2000000;
  default: return 0;
  }
}

} // namespace

// Owns the open device. Created and freed on the main thread; its reader runs
// Execute on a thread of its own and hands each event over with HandOver.
class TCommThread : public std::enable_shared_from_this<TCommThread> {
public:
  explicit TCommThread(const QString& path);
  ~TCommThread() { CloseHandle(); }

  bool IsOpen() const { return hCom >= 0; }
  // All or nothing: settings the driver cannot take leave the port as it is.
  bool ApplySettings(quint32 baud, quint8 dataBits, TStopBit stopBits, TParity parity);
  void Start();
  // The quiet time (ms) that ends a burst of bytes, waited for before the burst is handed
  // over; 0: bytes are handed over as they come. Set before Start.
  void SetSilencio(int ms) { silencioMs_ = ms; }
  // Main thread: stops the reader, waits for it and releases the device.
  void StopAndWait();

  // Takes the first count bytes received, in the pieces they came in.
  std::vector<TRecibido> Read(quint32 count);
  // Bytes received and not yet taken (what the device holds is received first).
  quint32 Pendientes();
  void Write(const QByteArray& data);
  void SetLine(int line, bool on);
  void Purge();

  TReceiveNotify FOnReceive;
  TLineEventNotify FLineEvent;
  // The device went away (the far end hung up, the adapter was unplugged); the reader has
  // ended and reads nothing more from this descriptor.
  std::function<void()> FOnLost;

private:
  void Execute();
  bool HandOver(quint32 eventMask, quint32 modemStatus);
  void Serve();
  void ProcessEvent();
  quint32 ReadModemStatus() const;
  void CloseHandle();
  // Takes what the device holds into recibidos_, stamped now; whether anything came.
  bool LeeDispositivo();
  quint32 Recibidos();
  // Takes the rest of a burst that has begun: what comes until the line is quiet for
  // silencioMs_, at most kRafagaMaxima ms in all.
  void EsperaFinDeRafaga();
  int silencioMs_ = 0;
  static constexpr qint64 kRafagaMaxima = 250;

  // The event word of a lost device; no line event of the driver uses this bit.
  static constexpr quint32 kPerdido = 0x80000000u;

  int hCom = -1;
  int hCloseEvent = -1;
  struct termios DCB {};
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<QObject> mainContext_;   // hand-overs are queued to its thread

  std::mutex lock_;
  std::condition_variable served_;
  bool pending_ = false;
  bool stopRequested_ = false;
  quint32 FEventMask = 0;
  quint32 FModemStatus = 0;

  // What the device sent, taken off it by the reader as it comes (also while the main thread is
  // busy and the reader waits for it), and not yet taken by the main thread.
  std::mutex datos_;
  std::deque<TRecibido> recibidos_;
  qsizetype totalRecibido_ = 0;
  // A device that keeps sending through a long busy spell keeps only its latest bytes.
  static constexpr qsizetype kMaximoRecibido = 64 * 1024;
};

TCommThread::TCommThread(const QString& path)
    : mainContext_(std::make_unique<QObject>())
{
  if (path.isEmpty())
    return;
  hCom = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (hCom < 0)
    return;
  // Not shared: one owner per port, within this machine.
  struct termios t {};
  if (!::isatty(hCom) || ::flock(hCom, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(hCom, &t) != 0) {
    ::close(hCom);
    hCom = -1;
    return;
  }
  ::ioctl(hCom, TIOCEXCL);

  // The reader's own starting point: 9600 baud, 8 data bits, even parity, one
  // stop bit, binary, no flow control and no parity checking.
  ::cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  t.c_cflag |= CS8 | PARENB | CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, B9600);
  ::cfsetospeed(&t, B9600);
  ::tcsetattr(hCom, TCSANOW, &t);
  DCB = t;

  Purge();
  hCloseEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void TCommThread::CloseHandle()
{
  if (hCom >= 0) {
    // Exclusive mode outlives our descriptor while someone else holds the tty.
    ::ioctl(hCom, TIOCNXCL);
    ::close(hCom);
    hCom = -1;
  }
  if (hCloseEvent >= 0) {
    ::close(hCloseEvent);
    hCloseEvent = -1;
  }
}

bool TCommThread::ApplySettings(quint32 baud, quint8 dataBits, TStopBit stopBits, TParity parity)
{
  struct termios t = DCB;
  const speed_t speed = speedFor(baud);
  if (speed == 0)
    return false;
  tcflag_t size;
  switch (dataBits) {
  case 5: size = CS5; break;
  case 6: size = CS6; break;
  case 7: size = CS7; break;
  case 8: size = CS8; break;
  default: return false;
  }
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= size;
  switch (stopBits) {
  case sbONE: break;
  // One and a half stop bits exist only with 5 data bits, two only without.
  case sbONE5:
    if (dataBits != 5)
      return false;
    t.c_cflag |= CSTOPB;
    break;
  case sbTWO:
    if (dataBits == 5)
      return false;
    t.c_cflag |= CSTOPB;
    break;
  default: return false;
  }
  switch (parity) {
  case ptNONE: break;
  case ptODD: t.c_cflag |= PARENB | PARODD; break;
  case ptEVEN: t.c_cflag |= PARENB; break;
  case ptMARK: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
  case ptSPACE: t.c_cflag |= PARENB | CMSPAR; break;
  default: return false;
  }
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  if (::tcsetattr(hCom, TCSANOW, &t) != 0)
    return false;
  DCB = t;
  return true;
}

void TCommThread::Start()
{
  thread_.reset(QThread::create([this] { Execute(); }));
  thread_->start(QThread::HighPriority);
}

void TCommThread::StopAndWait()
{
  {
    std::lock_guard lk(lock_);
    stopRequested_ = true;
  }
  served_.notify_all();
  if (hCloseEvent >= 0) {
    const quint64 one = 1;
    [[maybe_unused]] auto n = ::write(hCloseEvent, &one, sizeof one);
  }
  if (thread_)
    thread_->wait();
  {
    std::lock_guard lk(lock_);
    pending_ = false;   // an event still queued for the main thread is dropped
  }
  CloseHandle();
}

quint32 TCommThread::ReadModemStatus() const
{
  int bits = 0;
  if (hCom < 0 || ::ioctl(hCom, TIOCMGET, &bits) != 0)
    return 0;
  quint32 status = 0;
  if (bits & TIOCM_CTS) status |= MS_CTS_ON;
  if (bits & TIOCM_DSR) status |= MS_DSR_ON;
  if (bits & TIOCM_RNG) status |= MS_RING_ON;
  if (bits & TIOCM_CAR) status |= MS_RLSD_ON;
  return status;
}

void TCommThread::Execute()
{
  // Modem lines and line errors are seen through the driver's counters; a
  // device without them (a pseudo-terminal) only reports data.
  struct serial_icounter_struct last {};
  const bool watchLines = ::ioctl(hCom, TIOCGICOUNT, &last) == 0;

  auto quietWait = [this](int ms) {
    struct pollfd stop = {hCloseEvent, POLLIN, 0};
    return ::poll(&stop, 1, ms) > 0;   // true: stop asked
  };

  for (;;) {
    struct pollfd fds[2] = {{hCloseEvent, POLLIN, 0}, {hCom, POLLIN, 0}};
    const int r = ::poll(fds, 2, watchLines ? 100 : -1);
    if (r < 0) {
      if (errno == EINTR)
        continue;
      if (quietWait(200))
        break;
      continue;
    }
    if (fds[0].revents)
      break;

    quint32 mask = 0;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      if (LeeDispositivo() || Recibidos() > 0) {
        mask |= EV_RXCHAR;
        EsperaFinDeRafaga();
      } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // Far end gone or device unplugged, and what it sent has been read: this descriptor
        // will never give more. The main thread is told, and the reader ends.
        HandOver(kPerdido, 0);
        break;
      } else if (quietWait(200)) {   // readable with nothing to read: do not spin
        break;
      }
    }
    if (watchLines) {
      struct serial_icounter_struct now {};
      if (::ioctl(hCom, TIOCGICOUNT, &now) == 0) {
        if (now.cts != last.cts) mask |= EV_CTS;
        if (now.dsr != last.dsr) mask |= EV_DSR;
        if (now.dcd != last.dcd) mask |= EV_RLSD;
        if (now.rng != last.rng) mask |= EV_RING;
        if (now.frame != last.frame || now.overrun != last.overrun || now.parity != last.parity
            || now.brk != last.brk || now.buf_overrun != last.buf_overrun)
          mask |= EV_ERR;
        last = now;
      }
    }
    if (mask == 0)
      continue;
    if (!HandOver(mask, ReadModemStatus()))
      break;
  }
}

bool TCommThread::HandOver(quint32 eventMask, quint32 modemStatus)
{
  {
    std::lock_guard lk(lock_);
    if (stopRequested_)
      return false;
    FEventMask = eventMask;
    FModemStatus = modemStatus;
    pending_ = true;
  }
  QMetaObject::invokeMethod(
      mainContext_.get(),
      [weak = weak_from_this()] {
        if (auto self = weak.lock())
          self->Serve();
      },
      Qt::QueuedConnection);
  std::unique_lock lk(lock_);
  // While the main thread is busy, what the device sends is taken off it and stamped as it
  // comes: how late the main thread looks says nothing of when the bytes came.
  while (!served_.wait_for(lk, std::chrono::milliseconds(10), [this] { return !pending_ || stopRequested_; })) {
    lk.unlock();
    LeeDispositivo();
    lk.lock();
  }
  return !stopRequested_;
}

void TCommThread::Serve()
{
  {
    std::lock_guard lk(lock_);
    if (!pending_ || stopRequested_)
      return;
  }
  ProcessEvent();
  {
    std::lock_guard lk(lock_);
    pending_ = false;
  }
  served_.notify_all();
}

void TCommThread::ProcessEvent()
{
  if (FEventMask == kPerdido) {
    if (auto onLost = FOnLost)
      onLost();
    return;
  }
  const quint32 waiting = Pendientes();
  quint32 mask = FEventMask;
  if (mask & EV_RXCHAR) {
    // Copies: a callback may close the port, which detaches these.
    if (auto onReceive = FOnReceive)
      onReceive(waiting);
    mask &= ~EV_RXCHAR;
  }
  if (mask != 0) {
    if (auto onLine = FLineEvent)
      onLine(mask, FModemStatus);
  }
}

bool TCommThread::LeeDispositivo()
{
  // One reader of the device at a time, so that the pieces keep the order they came in.
  std::lock_guard lk(datos_);
  int waiting = 0;
  if (hCom < 0 || ::ioctl(hCom, FIONREAD, &waiting) != 0 || waiting <= 0)
    return false;
  QByteArray data(waiting, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(hCom, data.data() + got, size_t(data.size() - got));
    if (n > 0)
      got += n;
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  data.truncate(got);
  if (data.isEmpty())
    return false;
  totalRecibido_ += data.size();
  recibidos_.push_back({data, MomentoRecibo()});
  while (totalRecibido_ > kMaximoRecibido && recibidos_.size() > 1) {
    totalRecibido_ -= recibidos_.front().Datos.size();
    recibidos_.pop_front();
  }
  return true;
}

void TCommThread::EsperaFinDeRafaga()
{
  if (silencioMs_ <= 0)
    return;
  const qint64 limite = MomentoRecibo() + kRafagaMaxima;
  for (;;) {
    const qint64 resta = limite - MomentoRecibo();
    if (resta <= 0)
      return;
    struct pollfd fds[2] = {{hCloseEvent, POLLIN, 0}, {hCom, POLLIN, 0}};
    const int r = ::poll(fds, 2, int(std::min<qint64>(silencioMs_, resta)));
    if (r < 0 && errno == EINTR)
      continue;
    // Quiet, a stop asked (the loop sees it) or a device gone (the loop tells it).
    if (r <= 0 || fds[0].revents || !LeeDispositivo())
      return;
  }
}

quint32 TCommThread::Recibidos()
{
  std::lock_guard lk(datos_);
  return quint32(totalRecibido_);
}

std::vector<TRecibido> TCommThread::Read(quint32 count)
{
  std::vector<TRecibido> out;
  std::lock_guard lk(datos_);
  while (count > 0 && !recibidos_.empty()) {
    TRecibido& first = recibidos_.front();
    if (quint32(first.Datos.size()) <= count) {
      count -= quint32(first.Datos.size());
      totalRecibido_ -= first.Datos.size();
      out.push_back(std::move(first));
      recibidos_.pop_front();
    } else {
      out.push_back({first.Datos.left(count), first.Llegada});
      first.Datos.remove(0, count);
      totalRecibido_ -= count;
      count = 0;
    }
  }
  return out;
}

quint32 TCommThread::Pendientes()
{
  LeeDispositivo();
  return Recibidos();
}

void TCommThread::Write(const QByteArray& data)
{
  if (hCom < 0)
    return;
  QElapsedTimer clock;
  clock.start();
  qsizetype sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::write(hCom, data.constData() + sent, size_t(data.size() - sent));
    if (n > 0) {
      sent += n;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (clock.elapsed() > 2000)
        return;   // a stuck line: give up quietly, as every write error
      struct pollfd out = {hCom, POLLOUT, 0};
      ::poll(&out, 1, 100);
    } else {
      return;
    }
  }
}

void TCommThread::SetLine(int line, bool on)
{
  if (hCom >= 0)
    ::ioctl(hCom, on ? TIOCMBIS : TIOCMBIC, &line);
}

void TCommThread::Purge()
{
  if (hCom < 0)
    return;
  {
    std::lock_guard lk(datos_);
    ::tcflush(hCom, TCIOFLUSH);
    recibidos_.clear();
    totalRecibido_ = 0;
  }
  SetLine(TIOCM_DTR, false);
  SetLine(TIOCM_RTS, false);
}

// --- the component -------------------------------------------------------------

TjnkComport::TjnkComport(QObject* AOwner) : QObject(AOwner) {}

TjnkComport::~TjnkComport() { Close(); }

bool TjnkComport::Open()
{
  if (FOpen)
    return true;
  auto reader = std::make_shared<TCommThread>(DevicePath(Port));
  if (!reader->IsOpen())
    return false;
  reader->FOnReceive = [this](quint32 n) { DoReceive(n); };
  reader->FLineEvent = [this](quint32 ev, quint32 ms) { DoLineEvent(ev, ms); };
  reader->FOnLost = [this] { DoLost(); };
  reader->ApplySettings(Baud, DataBits, StopBits, Parity);
  // Raw batches go to the callback as they are, and a window takes each as one reading: a batch
  // is one burst of the device, however the cable or an adapter hands it over in pieces (a USB
  // adapter sends what it holds every 16 ms). Three characters' time, and no less than 30 ms.
  if (ReceiveMode == rmRAW)
    reader->SetSilencio(std::max(30, int(30000 / std::max<quint32>(Baud, 1)) + 1));
  RxBuf.clear();   // nothing of an earlier session belongs to this one
  FUltimaLlegada = 0;
  FDescartando = false;
  FResto.clear();
  ComThread = reader;
  FOpen = true;
  ComThread->Start();
  if (auto ev = OnPortOpen)
    ev();
  return true;
}

void TjnkComport::Close()
{
  if (!FOpen)
    return;
  FOpen = false;
  std::shared_ptr<TCommThread> reader = std::move(ComThread);
  reader->FOnReceive = nullptr;
  reader->FLineEvent = nullptr;
  reader->FOnLost = nullptr;
  reader->StopAndWait();
  reader.reset();
  if (auto ev = OnPortClose)
    ev();
}

void TjnkComport::Send(const QByteArray& Data)
{
  if (FOpen && ComThread)
    ComThread->Write(Data);
}

void TjnkComport::SetDTR(bool Status)
{
  if (FOpen && ComThread)
    ComThread->SetLine(TIOCM_DTR, Status);
}

void TjnkComport::SetRTS(bool Status)
{
  if (FOpen && ComThread)
    ComThread->SetLine(TIOCM_RTS, Status);
}

void TjnkComport::ClearBuffer()
{
  if (FOpen && ComThread)
    ComThread->Purge();
}

void TjnkComport::RecibePendiente()
{
  if (!FOpen || !ComThread)
    return;
  // What is taken here is taken once: the reader's own hand-over, when it is served, finds
  // these bytes already taken.
  Recibe(ComThread->Read(ComThread->Pendientes()), true);
}

void TjnkComport::DoReceive(quint32 CharsReceived)
{
  if (!ComThread)
    return;
  Recibe(ComThread->Read(CharsReceived), false);
}

void TjnkComport::Recibe(const std::vector<TRecibido>& data, bool Todas)
{
  if (!FOpen || !ReceiveCallBack || data.empty())
    return;
  switch (ReceiveMode) {
  case rmRAW: {
    QByteArray bytes;
    for (const TRecibido& r : data)
      bytes += r.Datos;
    if (bytes.isEmpty())
      return;
    auto callBack = ReceiveCallBack;
    callBack(bytes);
    break;
  }
  case rmTERM:
    for (const TRecibido& r : data)
      Agrega(r);
    EntregaLinea(Todas);
    break;
  default:
    break;
  }
}

void TjnkComport::Agrega(const TRecibido& Trozo)
{
  if (Trozo.Datos.isEmpty())
    return;
  QByteArray datos = Trozo.Datos;
  if (!FTerminator.isEmpty()) {
    // A line whose bytes stopped coming for longer than a line takes (a frame cut short, a
    // device that stalled mid-frame) is broken, counted from when its bytes came: what came of
    // it is dropped, and so is what comes of it up to its terminator.
    const qsizetype fin = RxBuf.lastIndexOf(FTerminator);
    const qsizetype inicio = fin < 0 ? 0 : fin + FTerminator.size();
    if (!FDescartando && inicio < RxBuf.size() && FUltimaLlegada != 0 &&
        Trozo.Llegada - FUltimaLlegada > kVigenciaLinea) {
      // Line-break bytes alone begin no line: they are the rest of the previous line's ending
      // (a device that ends its lines with CR LF on a CR terminator). They are dropped, and
      // what comes now is a line of its own.
      const bool soloFinDeLinea = std::all_of(RxBuf.cbegin() + inicio, RxBuf.cend(),
                                              [](char c) { return c == '\r' || c == '\n'; });
      RxBuf.truncate(inicio);
      if (!soloFinDeLinea) {
        FDescartando = true;
        FResto.clear();
      }
    }
    if (FDescartando) {
      FResto += datos;
      const qsizetype finRota = FResto.indexOf(FTerminator);
      if (finRota < 0) {
        // Only as much as a terminator split between two batches needs.
        FResto = FResto.right(FTerminator.size() - 1);
        datos.clear();
      } else {
        datos = FResto.mid(finRota + FTerminator.size());
        FDescartando = false;
        FResto.clear();
      }
    }
  }
  FUltimaLlegada = Trozo.Llegada;
  RxBuf += datos;
}

void TjnkComport::EntregaLinea(bool Todas)
{
  QPointer<TjnkComport> self(this);
  do {
    if (!FOpen || ReceiveMode != rmTERM || !ReceiveCallBack || FTerminator.isEmpty())
      return;
    const qsizetype at = RxBuf.indexOf(FTerminator);
    if (at < 0) {
      // A device that never sends the terminator: only its latest bytes wait for one.
      if (RxBuf.size() > kMaximoEspera)
        RxBuf.remove(0, RxBuf.size() - kMaximoEspera);
      return;
    }
    const QByteArray line = RxBuf.left(at + FTerminator.size());
    RxBuf.remove(0, line.size());
    auto callBack = ReceiveCallBack;
    callBack(line);
  } while (Todas && self);
  // A further complete line gets its own turn at once, queued behind what this one set off (the
  // keys a code reader typed), instead of waiting for bytes that may never come.
  if (self && FOpen && RxBuf.contains(FTerminator))
    QMetaObject::invokeMethod(this, [this] { EntregaLinea(); }, Qt::QueuedConnection);
}

void TjnkComport::DoLost()
{
  if (!FOpen)
    return;
  // The port is closed as Close does (its descriptor released, a line half received dropped),
  // so that the device, plugged in again, can be opened anew.
  Close();
  RxBuf.clear();
  FDescartando = false;
  FResto.clear();
  if (auto ev = OnPortLost)
    ev();
}

void TjnkComport::DoLineEvent(quint32 EventWord, quint32 ModemStatus)
{
  auto fire = [](const TStatusChanged& ev, bool status) {
    if (auto f = ev)
      f(status);
  };
  // Status is true while the line is off.
  if (EventWord & EV_CTS) fire(OnCTSChanged, !(ModemStatus & MS_CTS_ON));
  if (EventWord & EV_DSR) fire(OnDSRChanged, !(ModemStatus & MS_DSR_ON));
  if (EventWord & EV_RLSD) fire(OnRLSDChanged, !(ModemStatus & MS_RLSD_ON));
  if (EventWord & EV_RING) fire(OnRingChanged, !(ModemStatus & MS_RING_ON));
  if (EventWord & EV_ERR) {
    if (auto f = OnError)
      f();
  }
}

} // namespace ComPort
