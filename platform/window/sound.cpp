// The tone of sound_tone through OpenAL Soft: a generated sine played and waited for.
// Without an audio device the call just takes the tone's time and plays nothing.
#include "platform/window/internal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double LONGEST_BUFFER = 10.0;  // longer tones loop a buffer of whole periods

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
bool audio_tried = false;

void audio_close() {
  alcMakeContextCurrent(nullptr);
  if (context) alcDestroyContext(context);
  if (device) alcCloseDevice(device);
  context = nullptr;
  device = nullptr;
}

bool audio_open() {
  if (audio_tried) return context != nullptr;
  audio_tried = true;
  device = alcOpenDevice(nullptr);
  if (device == nullptr) return false;
  context = alcCreateContext(device, nullptr);
  if (context == nullptr || !alcMakeContextCurrent(context)) {
    audio_close();
    return false;
  }
  // The device is closed before the process ends, so a file output is completed.
  std::atexit(audio_close);
  return true;
}

std::vector<int16_t> sine(double frequency, double seconds) {
  size_t count = static_cast<size_t>(std::lround(seconds * RATE));
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2 * M_PI * frequency * i / RATE)));
  return samples;
}

// Plays the samples once (or looping) and returns the source, 0 on any failure.
ALuint play(const std::vector<int16_t>& samples, bool loop, ALuint& buffer) {
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * sizeof(int16_t)),
               RATE);
  ALuint source = 0;
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, ALint(buffer));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return source;
}

void wait_played(ALuint source, double start, double seconds, bool loop) {
  // The safety margin only matters for a device that stops mixing.
  double end = start + seconds;
  for (;;) {
    double t = window::now();
    if (loop ? t >= end : t >= end + 1.0) break;
    if (!loop) {
      ALint st = AL_STOPPED;
      alGetSourcei(source, AL_SOURCE_STATE, &st);
      if (st != AL_PLAYING) break;
    }
    backend().sleep(loop ? std::min(0.002, end - t) : 0.002);
  }
  alSourceStop(source);
}

}  // namespace

namespace window {

void tone_play(double frequency, double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  double start = now();
  bool audible = std::isfinite(frequency) && frequency > 0 && frequency < RATE / 2.0;
  if (!audible || !audio_open()) {
    backend().sleep(seconds);
    return;
  }
  bool loop = seconds > LONGEST_BUFFER;
  double span = seconds;
  if (loop) span = std::max(1.0, std::round(frequency)) / frequency;  // whole periods
  ALuint buffer = 0;
  ALuint source = play(sine(frequency, span), loop, buffer);
  if (source == 0) {
    backend().sleep(seconds - (now() - start));
    return;
  }
  wait_played(source, start, seconds, loop);
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
}

}  // namespace window
