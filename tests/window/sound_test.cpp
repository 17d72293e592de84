// sound_tone through OpenAL Soft, its output written to a wave file: the file holds a
// tone of the asked frequency and length. Without an audio device the call still
// takes the tone's time and the program goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

class WindowSound : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/window_sound_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    std::remove((dir + "/alsoft.conf").c_str());
    std::remove((dir + "/tone.wav").c_str());
    std::remove(dir.c_str());
  }
  std::string dir;
};

TEST_F(WindowSound, ToneOfTheAskedFrequencyAndLengthIsPlayed) {
  struct Case {
    double frequency, ticks;
  } cases[] = {{450, 5}, {1000, 2}, {220, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + std::to_string(c.ticks) + " ticks");
    std::string wav = dir + "/tone.wav";
    std::remove(wav.c_str());
    std::ofstream(dir + "/alsoft.conf") << "[general]\nchannels=mono\nsample-type=int16\n"
                                           "frequency=44100\n[wave]\nfile="
                                        << wav << "\n";
    Child child = spawn({program_path("window_tone"), std::to_string(c.frequency),
                         std::to_string(c.ticks)},
                        false, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + dir + "/alsoft.conf"});
    std::vector<std::string> lines = read_rest(child, 20);
    ASSERT_EQ(wait_exit(child), 0) << stderr_text(child);
    Wave w = wave_read(wav);
    ASSERT_GT(w.rate, 0);
    ASSERT_FALSE(w.samples.empty());
    // The tone is what stands out of the silence around it.
    size_t first = w.samples.size(), last = 0;
    for (size_t i = 0; i < w.samples.size(); ++i)
      if (std::fabs(w.samples[i]) > 0.01) {
        first = std::min(first, i);
        last = i;
      }
    ASSERT_LT(first, last);
    double seconds = double(last - first + 1) / w.rate;
    EXPECT_NEAR(seconds, c.ticks * TICK, TICK);
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i)
      if ((w.samples[i - 1] < 0) != (w.samples[i] < 0)) ++crossings;
    double frequency = crossings / 2.0 / seconds;
    EXPECT_NEAR(frequency, c.frequency, c.frequency * 0.02);
  }
}

TEST_F(WindowSound, WithoutAnAudioDeviceTheToneTakesItsTimeSilently) {
  double ticks = 5;
  Child child = spawn({program_path("window_tone"), "450", std::to_string(ticks)}, false,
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
