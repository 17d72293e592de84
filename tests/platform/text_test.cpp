/*
 * Checks how numbers are written as text and read back, how they are rounded and narrowed to
 * integer types, a few math helpers, and byte-string functions. Written numbers start with a blank
 * or a minus and drop the zero before a point. They keep 7 significant digits for float or 15 for
 * double, and switch to exponent form outside a range. Narrowing rounds halves to the even
 * neighbour and keeps the low bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/platform.h"

namespace {

struct F32Case {
  float value;
  const char* text;
};

TEST(NumberText, FloatsTakeSevenDigitsABlankAndNoLeadingZero) {
  const F32Case cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {100.0f, " 100"},
      {2.0f, " 2"},
      {-2.0f, "-2"},
      {1.5f, " 1.5"},
      {12.0f, " 12"},
      {0.1f, " .1"},
      {1.1f, " 1.1"},
      {0.001f, " .001"},
      {3.14159265f, " 3.141593"},  // rounded, not cut
      {123456.789f, " 123456.8"},
      {0.33333334f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {-1234567.0f, "-1234567"},
      {2.5e-7f, " .00000025"},
      {4294967295.0f, " 4.294967E+09"},
  };
  for (const F32Case& c : cases) EXPECT_EQ(number_text_f32(c.value), c.text) << c.value;
}

TEST(NumberText, FloatExponentFormFromTenMillionAndBelowOneTenMillionth) {
  // Floats switch to exponent form from 1E+07 up and below 1E-07. 12345678 becomes 1.234568E+07
  // after rounding to seven digits, while 9.9999999e-8 rounds to 1E-07 and stays plain.
  const F32Case cases[] = {
      {1e7f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {16777216.0f, " 1.677722E+07"},
      {-1e7f, "-1E+07"},
      {1e38f, " 1E+38"},
      {1e-7f, " .0000001"},
      {9.9999999e-8f, " .0000001"},  // rounds up to the threshold: plain form
      {1e-8f, " 1E-08"},
      {1.5e-8f, " 1.5E-08"},
      {-1.234567e-10f, "-1.234567E-10"},
  };
  for (const F32Case& c : cases) EXPECT_EQ(number_text_f32(c.value), c.text) << c.value;
}

TEST(NumberText, FloatsThatAreNotNumbers) {
  EXPECT_EQ(number_text_f32(std::numeric_limits<float>::infinity()), " Inf");
  EXPECT_EQ(number_text_f32(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_EQ(number_text_f32(std::nanf("")), " NaN");
}

TEST(NumberText, DoublesTakeFifteenDigits) {
  // 1234567890123456 has 16 digits, so it takes exponent form rounded to 15. 1e-15 is still plain;
  // 1e-16 is not.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1, " .1"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, " .333333333333333"},
      {123456789012345.0, " 123456789012345"},
      {1e15, " 1E+15"},
      {1234567890123456.0, " 1.23456789012346E+15"},
      {1e-15, " .000000000000001"},
      {1e-16, " 1E-16"},
      {1e300, " 1E+300"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text_f64(c.value), c.text) << c.value;
}

TEST(NumberText, Integers) {
  EXPECT_EQ(number_text_i32(0), " 0");
  EXPECT_EQ(number_text_i32(3), " 3");
  EXPECT_EQ(number_text_i32(-3), "-3");
  // INT32_MIN has no room for a blank: the minus takes its place, as for any negative value.
  EXPECT_EQ(number_text_i32(INT32_MIN), "-2147483648");
  EXPECT_EQ(number_text_i16(-32768), "-32768");
  EXPECT_EQ(number_text_i16(4464), " 4464");
  EXPECT_EQ(number_text_u8(255), " 255");
  EXPECT_EQ(number_text_u8(0), " 0");
  EXPECT_EQ(number_text_u16(65535), " 65535");
  EXPECT_EQ(number_text_u32(4294967295u), " 4294967295");
  EXPECT_EQ(number_text_u32(0), " 0");
}

TEST(TextToNumber, ReadsTheNumberAtTheStart) {
  // Blanks and tabs inside the number are skipped. Reading stops at the first character that does
  // not fit: 5-3 gives 5. An exponent without digits is dropped, and D works like E. &H, &O and &B
  // read up to the first digit outside the base, so &o78 gives 7.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"100", 100},
      {" 100 ", 100},
      {"1 0 0", 100},
      {"\t-\t5", -5},
      {"+7", 7},
      {"12abc", 12},
      {"5-3", 5},
      {"1.2.3", 1.2},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {".", 0},
      {"--5", 0},
      {"E5", 0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"1.5E3", 1500},
      {"1.5e-3", 0.0015},
      {"2D2", 200},
      {"2d+2", 200},
      {"1 E 2", 100},
      {"1E", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {" 4294967295", 4294967295.0},
      {"-1", -1},
      {"&HFF", 255},
      {"&hff", 255},
      {"& H 1 F", 31},
      {"&HFFFFFFFF", 4294967295.0},
      {"&O17", 15},
      {"&o78", 7},
      {"&B101", 5},
      {"&b1012", 5},
      {"&H", 0},
      {"&X1", 0},
      {"7", 7},
      {"x", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToNumber, ManyDigitsStayExact) {
  // Each result equals the double the compiler makes of the same literal, so neither value picks
  // up extra error.
  EXPECT_EQ(text_to_number("0.1"), 0.1);
  EXPECT_EQ(text_to_number("123456789012345678"), 123456789012345678.0);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  // 0.49999999999999994 gives 0, and the odd 4503599627370497 stays as it is. Adding 0.5 and
  // flooring would give 1 and 4503599627370498.
  struct Case {
    double value, rounded;
  } cases[] = {
      {2.5, 2},     {3.5, 4},     {-2.5, -2},   {-3.5, -4},  {0.5, 0},   {1.5, 2},
      {100.5, 100}, {101.5, 102}, {2.4, 2},     {2.6, 3},    {-2.6, -3}, {-0.4, 0},
      {7, 7},       {0.49999999999999994, 0},   {4503599627370497.0, 4503599627370497.0},
  };
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c.value), c.rounded) << c.value;
}

TEST(Rounding, NarrowingKeepsTheLowBits) {
  // 70000 - 65536 = 4464, and 32768 wraps to -32768. 4294967296.5 rounds to 4294967296, whose low
  // 32 bits are 0. NaN and infinity give 0.
  EXPECT_EQ(to_i16(70000), 4464);
  EXPECT_EQ(to_i16(2.5), 2);
  EXPECT_EQ(to_i16(3.5), 4);
  EXPECT_EQ(to_i16(32768), -32768);
  EXPECT_EQ(to_i16(-1), -1);
  EXPECT_EQ(to_u32(-1), 0xFFFFFFFFu);
  EXPECT_EQ(to_u32(4294967295.0), 0xFFFFFFFFu);
  EXPECT_EQ(to_u32(4294967296.0), 0u);
  EXPECT_EQ(to_u32(4294967296.5), 0u);
  EXPECT_EQ(to_i32(2147483648.0), INT32_MIN);
  EXPECT_EQ(to_i32(-2.5), -2);
  EXPECT_EQ(to_i32(1e20), static_cast<int32_t>(1661992960));  // 1e20 mod 2^32
  EXPECT_EQ(to_i32(std::nan("")), 0);
  EXPECT_EQ(to_u32(std::numeric_limits<double>::infinity()), 0u);
}

TEST(Rounding, SettingsColourAndLayersFromText) {
  // A value read from text goes through the same narrowing: "-1" becomes 0xFFFFFFFF, and 70000
  // passed through a float still becomes 4464.
  EXPECT_EQ(to_u32(text_to_number(" 4294967295")), 0xFFFFFFFFu);
  EXPECT_EQ(to_u32(text_to_number("-1")), 0xFFFFFFFFu);
  EXPECT_EQ(to_i16(static_cast<float>(text_to_number("70000"))), 4464);
}

TEST(MathHelpers, CeilingPowerSineCosine) {
  EXPECT_EQ(ceiling(2.0), 2.0);
  EXPECT_EQ(ceiling(2.1), 3.0);
  EXPECT_EQ(ceiling(-2.1), -2.0);
  EXPECT_EQ(power(2, 10), 1024.0);
  EXPECT_EQ(power(2, -1), 0.5);
  EXPECT_NEAR(sine(M_PI / 2), 1.0, 1e-15);
  EXPECT_NEAR(cosine(M_PI), -1.0, 1e-15);
}

TEST(Strings, Pieces) {
  // Positions start at 1. A length past the end is cut, and a start past the end gives an empty
  // result.
  EXPECT_EQ(string_mid("abcdef", 3), "cdef");
  EXPECT_EQ(string_mid("abcdef", 3, 2), "cd");
  EXPECT_EQ(string_mid("abcdef", 1, 0), "");
  EXPECT_EQ(string_mid("abcdef", 5, 10), "ef");
  EXPECT_EQ(string_mid("abcdef", 6), "f");
  EXPECT_EQ(string_mid("abcdef", 7), "");
  EXPECT_EQ(string_mid("abc", 40), "");
  EXPECT_EQ(string_mid("", 1), "");
  EXPECT_EQ(string_left("abcdef", 2), "ab");
  EXPECT_EQ(string_left("ab", 5), "ab");
  EXPECT_EQ(string_left("ab", 0), "");
  EXPECT_EQ(string_left("ab", -1), "");
  EXPECT_EQ(string_right("house.MAP", 4), ".MAP");
  EXPECT_EQ(string_right("ab", 5), "ab");
  EXPECT_EQ(string_right("ab", 0), "");
}

TEST(Strings, CaseAndBlanks) {
  // Only ASCII letters change case; bytes above 127 are left as they are.
  EXPECT_EQ(string_upper("abz AZ 09 \xE9"), "ABZ AZ 09 \xE9");
  EXPECT_EQ(string_lower("ABZ az .MAP \xC9"), "abz az .map \xC9");
  EXPECT_EQ(string_trim("  a b  "), "a b");
  EXPECT_EQ(string_trim("\t a \t"), "\t a \t");  // only byte 32 is a blank here
  EXPECT_EQ(string_trim("   "), "");
  EXPECT_EQ(string_ltrim("  a "), "a ");
  EXPECT_EQ(string_rtrim("  a "), "  a");
  EXPECT_EQ(string_repeat(3, '-'), "---");
  EXPECT_EQ(string_repeat(0, '-'), "");
  EXPECT_EQ(string_repeat(-4, '-'), "");
}

TEST(Strings, CharacterCodes) {
  EXPECT_EQ(char_text(65), "A");
  // Code 0 gives a one-byte string holding a zero byte, not an empty string.
  EXPECT_EQ(char_text(0), std::string(1, '\0'));
  EXPECT_EQ(char_text(255), "\xFF");
  EXPECT_EQ(char_code("A"), 65);
  // The first byte is read as unsigned, so 255 comes back as 255, and the bytes after it are
  // ignored.
  EXPECT_EQ(char_code("\xFF" "x"), 255);
  EXPECT_EQ(char_code(""), 0);
  EXPECT_EQ(char_code(char_text(200)), 200);
}

}  // namespace
