// Pictures written by ImageMagick at test time, and ImageMagick's own decoding of a picture as
// the reference the programs' decoders are held to. Every call runs `convert` in a child
// process; paths are relative to the current (temporary) folder or absolute.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace magick {

// The real convert, not a wrapper of it that may stand first on the path.
inline std::string Program() {
  return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

// Runs `convert ARGS` (ARGS as a shell would split them); true when it succeeded.
inline bool Run(const std::string& args) {
  const std::string command = Program() + " " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A picture as ImageMagick decodes it: width by height pixels of R, G, B, A bytes.
struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

// `path` decoded by ImageMagick (its first frame); false when it cannot. ImageMagick's own
// samples are 16 bits; they are taken as such and rounded to 8 (its 8-bit output cuts them
// down instead, giving 254 for 65408).
inline bool Decode(const std::string& path, Rgba& out) {
  out = Rgba{};
  // The size is printed first, then the samples.
  const std::string command = Program() + " '" + path +
                              "'[0] -depth 16 -endian LSB -print '%w %h\\n' rgba:- 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  if (std::fscanf(p, "%d %d", &out.width, &out.height) != 2 || std::fgetc(p) != '\n' ||
      out.width < 1 || out.height < 1) {
    pclose(p);
    return false;
  }
  const size_t want = size_t(out.width) * size_t(out.height) * 4;
  std::vector<uint8_t> wide(want * 2);
  const size_t got = std::fread(wide.data(), 1, wide.size(), p);
  if (pclose(p) != 0 || got != wide.size()) return false;
  out.bytes.resize(want);
  for (size_t i = 0; i < want; ++i) {
    const uint32_t sample = uint32_t(wide[i * 2]) | uint32_t(wide[i * 2 + 1]) << 8;
    out.bytes[i] = uint8_t((sample * 255 + 32895) >> 16);
  }
  return true;
}

// The largest difference, over every channel of every pixel, between ARGB pixels (0xAARRGGBB)
// and ImageMagick's RGBA bytes of the same size; 256 when the sizes differ.
inline int MaxDifference(const std::vector<uint32_t>& argb, const Rgba& reference) {
  if (argb.size() * 4 != reference.bytes.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint32_t p = argb[i];
    const int ours[4] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), int(p >> 24)};
    for (int c = 0; c < 4; ++c)
      worst = std::max(worst, std::abs(ours[c] - int(reference.bytes[i * 4 + size_t(c)])));
  }
  return worst;
}

}  // namespace magick
