// The tone of sound_tone through OpenAL Soft: a generated sine played and waited for.
// Without an audio device the call just takes the tone's time and plays nothing.
#include "platform/window/internal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double LONGEST_BUFFER = 10.0;  // seconds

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

std::vector<int16_t> sine(double frequency, size_t count) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2 * M_PI * frequency * i / RATE)));
  return samples;
}

// A tone is queued on one source as buffers: a span of whole periods played `repeats`
// times, then the samples left over. Copies of the span take turns, so a tone of any
// length needs only a few buffers.
constexpr int AHEAD = 3;
// A source that has not moved on for this long belongs to a device that no longer mixes.
// Far longer than a busy machine keeps the mixer from running.
constexpr double STALL = 5.0;

struct Tone {
  ALuint source = 0;
  std::array<ALuint, AHEAD> spans{};
  int span_buffers = 0;
  ALuint rest = 0;           // 0 when the spans make up the whole tone
  long long repeats = 0;     // plays of the span
  long long queued = 0;      // of them, queued so far
  bool rest_queued = false;
  std::vector<ALuint> free;  // span buffers played and taken back
  long long taken = 0;       // buffers played and taken back
};

void tone_free(Tone& t) {
  if (t.source != 0) {
    alSourceStop(t.source);
    alDeleteSources(1, &t.source);  // unqueues its buffers, so they can go too
  }
  alDeleteBuffers(t.span_buffers, t.spans.data());
  if (t.rest != 0) alDeleteBuffers(1, &t.rest);
  t = Tone{};
}

void buffer_fill(ALuint buffer, const int16_t* samples, size_t count) {
  alBufferData(buffer, AL_FORMAT_MONO16, samples, ALsizei(count * sizeof(int16_t)), RATE);
}

// Takes back the buffers played, then queues what comes next: span copies while any is
// free, and the rest once every span play is queued.
void tone_feed(Tone& t) {
  ALint played = 0;
  alGetSourcei(t.source, AL_BUFFERS_PROCESSED, &played);
  for (ALint i = 0; i < played; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(t.source, 1, &buffer);
    if (buffer != t.rest) t.free.push_back(buffer);
    ++t.taken;
  }
  while (t.queued < t.repeats && !t.free.empty()) {
    alSourceQueueBuffers(t.source, 1, &t.free.back());
    t.free.pop_back();
    ++t.queued;
  }
  if (t.queued == t.repeats && t.rest != 0 && !t.rest_queued) {
    alSourceQueueBuffers(t.source, 1, &t.rest);
    t.rest_queued = true;
  }
}

// The tone's buffers and its source, started; false on any failure.
bool tone_start(Tone& t, double frequency, size_t total) {
  // A tone longer than one buffer repeats whole periods, so the repeats join without a click
  // (below 0.1 Hz a period is longer than a buffer: such a tone is below hearing).
  const double longest = LONGEST_BUFFER * RATE;
  size_t span = total;
  if (double(total) > longest) {
    double periods = std::max(1.0, std::round(frequency));
    span = static_cast<size_t>(std::min(longest, std::round(periods / frequency * RATE)));
  }
  std::vector<int16_t> samples = sine(frequency, span);
  t.repeats = static_cast<long long>(total / span);
  size_t rest = total % span;
  t.span_buffers = int(std::min<long long>(t.repeats, AHEAD));
  alGetError();
  alGenBuffers(t.span_buffers, t.spans.data());
  for (int i = 0; i < t.span_buffers; ++i) buffer_fill(t.spans[i], samples.data(), span);
  t.free.assign(t.spans.begin(), t.spans.begin() + t.span_buffers);
  if (rest > 0) {
    alGenBuffers(1, &t.rest);
    buffer_fill(t.rest, samples.data(), rest);
  }
  alGenSources(1, &t.source);
  if (alGetError() != AL_NO_ERROR) return false;
  tone_feed(t);
  alSourcePlay(t.source);
  return alGetError() == AL_NO_ERROR;
}

// Waits until the mixer has played every sample queued, however late it runs. A source
// that stops with buffers still to come ran dry while this thread was kept from feeding
// it, and is started again with the rest.
void tone_wait(Tone& t) {
  ALint last_offset = -1;
  long long last_taken = -1;
  double moved = window::now();
  for (;;) {
    ALint st = AL_STOPPED, waiting = 0, offset = 0;
    alGetSourcei(t.source, AL_SOURCE_STATE, &st);
    tone_feed(t);
    alGetSourcei(t.source, AL_BUFFERS_QUEUED, &waiting);
    if (st != AL_PLAYING) {
      if (waiting == 0) return;
      alSourcePlay(t.source);
    }
    alGetSourcei(t.source, AL_SAMPLE_OFFSET, &offset);
    double time = window::now();
    if (offset != last_offset || t.taken != last_taken) {
      last_offset = offset;
      last_taken = t.taken;
      moved = time;
    } else if (time - moved > STALL) {
      return;
    }
    backend().sleep(0.002);
  }
}

}  // namespace

namespace window {

void tone_play(double frequency, double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  double start = now();
  bool audible = std::isfinite(frequency) && frequency > 0 && frequency < RATE / 2.0;
  double total = std::min(std::round(seconds * RATE), 1e15);
  if (!audible || total < 1 || !audio_open()) {
    backend().sleep(seconds);
    return;
  }
  Tone tone;
  if (tone_start(tone, frequency, static_cast<size_t>(total)))
    tone_wait(tone);
  else
    backend().sleep(seconds - (now() - start));
  tone_free(tone);
}

}  // namespace window
