/*
 * Plays a wave image held in memory. playWave gives it to the hook if one is set; otherwise
 * parseWave checks it and, in a build with multimedia, playback is queued on the application
 * object's thread. True from that path means only that playback was queued: a missing device or an
 * unsupported format is found later and just logged. The hook has no lock, so it must not be
 * changed while another thread may be playing.
 */
#include "platform/os/Sound.h"

#include "platform/log/SynLog.h"

#include <QtEndian>

#include <algorithm>

#ifdef TOLVAR_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#endif

namespace os {

namespace {
void logNotPlayed(const char* why) {
  synlog::Log(synlog::sllInfo, QStringLiteral("Sonido no reproducido: ") + QString::fromUtf8(why));
}
quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }
std::function<bool(const QByteArray&)>& playHook() {
  static std::function<bool(const QByteArray&)> hook;
  return hook;
}
}  // namespace

void setPlayWaveHook(std::function<bool(const QByteArray&)> hook) { playHook() = std::move(hook); }

bool parseWave(const QByteArray& image, WaveInfo& info) {
  // Cleared first so that nothing of an earlier image remains; after a false return the fields may
  // be partly filled.
  info = WaveInfo{};
  if (image.size() < 12 || !image.startsWith("RIFF") || image.mid(8, 4) != "WAVE")
    return false;
  bool haveFormat = false;
  bool haveData = false;
  qsizetype pos = 12;
  // Stops once both chunks are found, whatever their order; other chunks are stepped over.
  while (pos + 8 <= image.size() && !(haveFormat && haveData)) {
    const QByteArray id = image.mid(pos, 4);
    const quint32 size = le32(image.constData() + pos + 4);
    const qsizetype body = pos + 8;
    // The loop condition keeps body within the image, so the subtraction cannot go below zero.
    if (size > quint32(image.size() - body)) {
      // A truncated data chunk still plays what is there, as players do.
      if (id != "data")
        return false;
    }
    const qsizetype available = std::min<qsizetype>(qsizetype(size), image.size() - body);
    if (id == "fmt ") {
      if (available < 16)
        return false;
      const char* f = image.constData() + body;
      info.formatTag = le16(f);
      info.channels = le16(f + 2);
      info.sampleRate = int(le32(f + 4));
      info.bitsPerSample = le16(f + 14);
      haveFormat = true;
    } else if (id == "data") {
      info.samples = image.mid(body, available);
      haveData = true;
    }
    // Chunks start on even offsets: a body of 5 bytes at 20 is followed by one padding byte, and
    // the next header is at 26.
    pos = body + available + (available & 1);
  }
  if (!haveFormat || !haveData || info.channels < 1 || info.sampleRate < 1)
    return false;
  // Only the widths that playWave can map to a sample format pass, so 24-bit samples are refused
  // here.
  if (info.formatTag == 1)
    return info.bitsPerSample == 8 || info.bitsPerSample == 16 || info.bitsPerSample == 32;
  if (info.formatTag == 3)
    return info.bitsPerSample == 32;
  return false;
}

bool playWave(const QByteArray& image) {
  // The hook gets the image before any parsing, so it also sees images that parseWave would
  // refuse.
  if (playHook())
    return playHook()(image);
  WaveInfo info;
  if (!parseWave(image, info)) {
    logNotPlayed("no es una imagen wave reproducible");
    return false;
  }
#ifdef TOLVAR_HAVE_MULTIMEDIA
  QAudioFormat format;
  format.setSampleRate(info.sampleRate);
  format.setChannelCount(info.channels);
  // The last branch can only be 32-bit integers, because parseWave lets no other combination
  // through.
  if (info.formatTag == 3)
    format.setSampleFormat(QAudioFormat::Float);
  else if (info.bitsPerSample == 8)
    format.setSampleFormat(QAudioFormat::UInt8);
  else if (info.bitsPerSample == 16)
    format.setSampleFormat(QAudioFormat::Int16);
  else
    format.setSampleFormat(QAudioFormat::Int32);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    logNotPlayed("no hay objeto de aplicación");
    return false;
  }
  // Audio objects live on the main thread, whose event loop drives them; the
  // sink deletes itself once the samples have played.
  const QByteArray samples = info.samples;
  // Everything is captured by value, since the call runs after playWave has returned and its
  // locals are gone.
  QMetaObject::invokeMethod(app, [format, samples, app] {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) {
      logNotPlayed("no hay salida de audio para este formato");
      return;
    }
    auto* sink = new QAudioSink(device, format, app);
    // As a child of the sink the buffer lives as long as playback reads from it and is deleted
    // with it.
    auto* buffer = new QBuffer(sink);
    buffer->setData(samples);
    buffer->open(QIODevice::ReadOnly);
    // Idle comes when the buffer has run out, stopped also after an error. deleteLater is needed
    // because the sink is still emitting this signal.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
      if (state == QAudio::IdleState || state == QAudio::StoppedState)
        sink->deleteLater();
    });
    sink->start(buffer);
  }, Qt::QueuedConnection);
  return true;
#else
  logNotPlayed("esta compilación no tiene salida de audio");
  return false;
#endif
}

} // namespace os
