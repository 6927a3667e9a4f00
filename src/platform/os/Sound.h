#pragma once
// Playing a wave file image held in memory (the error beep of the sales screen).
#include <QByteArray>

#include <functional>

namespace os {

// What a RIFF/WAVE image holds, as far as playing it needs.
struct WaveInfo {
  int formatTag = 0;      // 1 integer PCM, 3 floating point
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  QByteArray samples;     // the data chunk
};

// Reads the header and the sample data; false when the image is not a wave
// file this program can play (PCM 8/16/32-bit or 32-bit float).
bool parseWave(const QByteArray& image, WaveInfo& info);

// Starts playing the image and returns at once. False when the image is not a
// playable wave or this build has no audio output; nothing else is played in
// its place (no default system sound).
bool playWave(const QByteArray& image);

// Tests: while a hook is set, playWave hands the image to it instead of the audio output
// and answers what the hook answers. An empty hook restores the audio output.
void setPlayWaveHook(std::function<bool(const QByteArray&)> hook);

} // namespace os
