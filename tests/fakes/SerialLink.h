#pragma once
// A serial cable for tests: socat joins two pseudo-terminals, one end for the
// program, the other for a fake device (FakeScale) or the test itself.
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace fakes {

class SerialLink {
public:
  // Starts socat and waits (up to 5 s) until both ends exist.
  SerialLink();
  // Stops socat.
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  bool isReady() const { return ready_; }
  QString programEnd() const { return dir_.path() + QStringLiteral("/programa"); }
  QString deviceEnd() const { return dir_.path() + QStringLiteral("/equipo"); }
  // Ends the cable now (what a pulled plug looks like to both ends).
  void stop();

private:
  QTemporaryDir dir_;
  QProcess socat_;
  bool ready_ = false;
};

// The far end of the cable: records what the program sent and writes bytes
// back. As a scale it answers every "P" with the weight frame.
class FakeScale : public QObject {
public:
  explicit FakeScale(const QString& devicePath, QObject* parent = nullptr);
  ~FakeScale() override;

  bool isOpen() const { return fd_ >= 0; }
  // The frame sent for each "P" received; empty: no answer.
  void setFrame(const QByteArray& frame) { frame_ = frame; }
  QByteArray frame() const { return frame_; }
  // Everything received so far, and the number of "P" among it.
  QByteArray received() const { return received_; }
  int polls() const { return polls_; }
  void clear() { received_.clear(); polls_ = 0; }
  // Writes bytes to the program as one batch.
  void write(const QByteArray& bytes);

private:
  void onReadable();

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  QByteArray frame_;
  QByteArray received_;
  int polls_ = 0;
};

} // namespace fakes
