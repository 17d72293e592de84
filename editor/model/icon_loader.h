// Icon files: one frame of an icon file as a new off-screen image.
#pragma once

#include <cstdint>
#include <string>

// frame 1..count: the frame's new image (0 when a PNG frame does not decode);
// frame > count: 0 after a message; frame < 0: the frame count; frame 0: every frame
// shown on display page 0, result 0. A missing or foreign file ends the program.
int32_t LOADICO(const std::string& file, int16_t frame);
// The PNG frame whose signature was just read from the open icon file, decoded through
// the temporary file "---png_extr_"; -1 when it has no end chunk or does not decode.
int32_t LoadPngFrame(int fileNumber);
std::string ByteToBits(float value);
float BitsToValue(const std::string& bits);
