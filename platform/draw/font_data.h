// The built-in code page 437 bitmap fonts, generated at build time from the console fonts.
// Each glyph is one byte a row, top row first, the leftmost pixel in the highest bit.
#pragma once

constexpr int FONT_GLYPHS = 256;
extern const unsigned char font_cp437_8x8[FONT_GLYPHS * 8];
extern const unsigned char font_cp437_8x14[FONT_GLYPHS * 14];
extern const unsigned char font_cp437_8x16[FONT_GLYPHS * 16];
