/*
 * Joins two pseudo-terminals through a socat process and plays a scale on one of them. SerialLink
 * must be ready before FakeScale opens the device end, as that path exists only once socat has
 * made it. From then on the Qt event loop drives the scale: arriving bytes wake onReadable, which
 * stores them and replies through write.
 */
#include "fakes/SerialLink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace fakes {

SerialLink::SerialLink()
{
  if (!dir_.isValid())
    return;
  const QString opts = QStringLiteral("pty,raw,echo=0,link=");
  socat_.setProgram(QStringLiteral("socat"));
  socat_.setArguments({QStringLiteral("-d"), QStringLiteral("-d"), opts + programEnd(), opts + deviceEnd()});
  socat_.setStandardOutputFile(QProcess::nullDevice());
  socat_.setStandardErrorFile(QProcess::nullDevice());
  socat_.start();
  if (!socat_.waitForStarted(5000))
    return;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    // socat makes the links some time after it starts. On timeout ready_ stays false.
    if (QFileInfo::exists(programEnd()) && QFileInfo::exists(deviceEnd())) {
      ready_ = true;
      return;
    }
    QThread::msleep(10);
  }
}

SerialLink::~SerialLink() { stop(); }

void SerialLink::stop()
{
  if (socat_.state() == QProcess::NotRunning)
    return;
  socat_.terminate();
  if (!socat_.waitForFinished(3000)) {
    socat_.kill();
    socat_.waitForFinished(3000);
  }
}

FakeScale::FakeScale(const QString& devicePath, QObject* parent) : QObject(parent)
{
  // Non-blocking, so the read loop in onReadable ends when no bytes are left; O_NOCTTY keeps the
  // pty from becoming the controlling terminal.
  fd_ = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0)
    return;
  struct termios t {};
  if (::tcgetattr(fd_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { onReadable(); });
}

FakeScale::~FakeScale()
{
  // The notifier must go before the descriptor it watches is closed.
  notifier_.reset();
  if (fd_ >= 0)
    ::close(fd_);
}

void FakeScale::write(const QByteArray& bytes)
{
  qsizetype sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // A write may take only part of the bytes; sent marks where the next one goes on.
    const ssize_t n = ::write(fd_, bytes.constData() + sent, size_t(bytes.size() - sent));
    if (n > 0)
      sent += n;
    else if (n < 0 && (errno == EAGAIN || errno == EINTR))
      QThread::msleep(1);
    else
      break;
  }
}

void FakeScale::onReadable()
{
  char buf[256];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EIO)
        notifier_->setEnabled(false);   // socat has gone: nothing more will come
      break;
    }
    for (ssize_t i = 0; i < n; ++i) {
      received_ += buf[i];
      // Polls count even with no frame set; "PP" in one read brings two frames.
      if (buf[i] == 'P') {
        ++polls_;
        if (!frame_.isEmpty())
          write(frame_);
      }
    }
  }
}

} // namespace fakes
