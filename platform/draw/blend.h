// Blending whole rows of pixels: the same result, bit for bit, as blend_pixel applied to
// each pixel, worked out several pixels at a time. Internal to platform/.
//
// Every channel is one formula, alpha included: with a the source alpha and the source's
// alpha byte taken as 255, out = (s * a + d * (255 - a) + 127) / 255, which for the alpha
// channel is a + (da * (255 - a) + 127) / 255. A sum never passes 65025 + 127, so it fits
// a 16-bit lane, and the division by 255 is exact as (u + (u >> 8)) >> 8 with u = sum + 1.
// Alpha 0 leaves the destination and 255 copies the source without a test.
#pragma once

#include <cstddef>
#include <cstdint>

// Each source pixel blended over the destination pixel beside it.
void blend_row(uint32_t* dst, const uint32_t* src, size_t n);
// One colour blended over n destination pixels.
void blend_row_color(uint32_t* dst, size_t n, uint32_t color);

// The same in plain C++, all four channels of a pixel in one 64-bit word: the whole work
// where no vector unit is known, and the last pixels of a row otherwise.
void blend_row_portable(uint32_t* dst, const uint32_t* src, size_t n);
void blend_row_color_portable(uint32_t* dst, size_t n, uint32_t color);
