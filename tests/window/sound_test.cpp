// sound_tone through OpenAL Soft, its output written to a wave file: the file holds a
// tone of the asked frequency and length. Without an audio device the call still
// takes the tone's time and the program goes on.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "display_support.h"

using namespace display_test;

namespace {

constexpr double TICK = 1 / 18.2;

struct Wave {
  int channels = 0, rate = 0, bits = 0;
  std::vector<double> samples;  // the first channel
};

uint32_t le(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// 16-bit integer or 32-bit float samples; the data runs to the end of the file.
Wave wave_read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wave w;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return w;
  size_t at = 12;
  bool is_float = false;
  while (at + 8 <= b.size()) {
    uint32_t size = le(&b[at + 4], 4);
    const uint8_t* body = &b[at + 8];
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 8 + 16 <= b.size()) {
      int tag = int(le(body, 2));
      w.channels = int(le(body + 2, 2));
      w.rate = int(le(body + 4, 4));
      w.bits = int(le(body + 14, 2));
      if (tag == 0xFFFE && size >= 26) tag = int(le(body + 24, 2));
      is_float = tag == 3;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      if (w.channels <= 0 || (w.bits != 16 && w.bits != 32)) return w;
      size_t frame = size_t(w.channels) * (w.bits / 8);
      for (size_t p = at + 8; p + frame <= b.size(); p += frame) {
        if (w.bits == 16) {
          w.samples.push_back(int16_t(le(&b[p], 2)) / 32768.0);
        } else if (is_float) {
          float f;
          std::memcpy(&f, &b[p], 4);
          w.samples.push_back(f);
        } else {
          w.samples.push_back(int32_t(le(&b[p], 4)) / 2147483648.0);
        }
      }
      return w;
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

// The threads of a process other than its first: those its libraries started.
std::vector<pid_t> threads_started(pid_t process) {
  std::vector<pid_t> threads;
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", ec)) {
    pid_t thread = pid_t(std::stol(task.path().filename()));
    if (thread != process) threads.push_back(thread);
  }
  return threads;
}

// Stops one thread of a child (the rest of its process runs on) until released.
bool thread_hold(pid_t thread) {
  if (ptrace(PTRACE_SEIZE, thread, nullptr, nullptr) != 0) return false;
  int status = 0;
  return ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) == 0 &&
         waitpid(thread, &status, __WALL) == thread && WIFSTOPPED(status);
}
void thread_release(pid_t thread) { ptrace(PTRACE_DETACH, thread, nullptr, nullptr); }

class WindowSound : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/window_sound_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    kill_child(child);
    std::remove((dir + "/alsoft.conf").c_str());
    std::remove((dir + "/tone.wav").c_str());
    std::remove(dir.c_str());
  }

  // window_tone started with its sound mixed into a wave file instead of a device.
  void tone_start(double frequency, double ticks) {
    std::remove(wav().c_str());
    std::ofstream(dir + "/alsoft.conf") << "[general]\nchannels=mono\nsample-type=int16\n"
                                           "frequency=44100\n[wave]\nfile="
                                        << wav() << "\n";
    child = spawn({program_path("window_tone"), std::to_string(frequency), std::to_string(ticks)},
                  false, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + dir + "/alsoft.conf"});
  }

  // The program ended well and its file holds the asked tone, whole.
  void tone_check(double frequency, double ticks) {
    read_rest(child);
    ASSERT_EQ(wait_exit(child), 0) << stderr_text(child);
    Wave w = wave_read(wav());
    ASSERT_GT(w.rate, 0);
    ASSERT_FALSE(w.samples.empty());
    // The tone is what stands out of the silence around it.
    size_t first = w.samples.size(), last = 0;
    for (size_t i = 0; i < w.samples.size(); ++i)
      if (std::fabs(w.samples[i]) > 0.01) {
        first = std::min(first, i);
        last = i;
      }
    ASSERT_LT(first, last) << "the tone was played";
    double seconds = double(last - first + 1) / w.rate;
    EXPECT_NEAR(seconds, ticks * TICK, TICK);
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i)
      if ((w.samples[i - 1] < 0) != (w.samples[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings / 2.0 / seconds, frequency, frequency * 0.02);
  }

  std::string wav() const { return dir + "/tone.wav"; }
  std::string dir;
  Child child;
};

TEST_F(WindowSound, ToneOfTheAskedFrequencyAndLengthIsPlayed) {
  struct Case {
    double frequency, ticks;
  } cases[] = {{450, 5}, {1000, 2}, {220, 9}, {440, 200}};  // the last one is repeated spans
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + std::to_string(c.ticks) + " ticks");
    tone_start(c.frequency, c.ticks);
    tone_check(c.frequency, c.ticks);
  }
}

// A busy machine may give the mixer no time for longer than the tone lasts; the tone is
// still played whole, once the mixer runs again.
TEST_F(WindowSound, ToneIsPlayedWholeWhenTheMixerIsHeldUp) {
  tone_start(1000, 2);
  // Once the file grows the mixer runs; the program's other threads are then held, and its
  // own thread, which plays the tone and waits for it, runs on.
  std::error_code ec;
  auto mixing = [&] { return std::filesystem::file_size(wav(), ec) > 44 && !ec; };
  for (double end = now() + PATIENCE; !mixing() && now() < end;) pause(0.01);
  ASSERT_TRUE(mixing()) << "the mixer started";
  std::vector<pid_t> held;
  for (pid_t thread : threads_started(child.pid))
    if (thread_hold(thread)) held.push_back(thread);
  EXPECT_FALSE(held.empty()) << std::strerror(errno);
  // Held well past the tone's end, and well short of a device that never mixes again.
  pause(1.5);
  for (pid_t thread : held) thread_release(thread);
  tone_check(1000, 2);
}

TEST_F(WindowSound, WithoutAnAudioDeviceTheToneTakesItsTimeSilently) {
  double ticks = 5;
  child = spawn({program_path("window_tone"), "450", std::to_string(ticks)}, false,
                {"ALSOFT_DRIVERS=no-such-driver"});
  std::string line;
  ASSERT_TRUE(read_line(child, line));
  EXPECT_EQ(wait_exit(child), 0);
  double took = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "took %lf", &took), 1);
  EXPECT_GE(took, ticks * TICK * 0.98);
  EXPECT_LT(took, ticks * TICK + 2.0);
}

}  // namespace
