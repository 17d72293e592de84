// Numbers as text and back, whole-number conversions, and the small text helpers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace {

// The digits of a finite, non-zero magnitude rounded to `digits` significant digits,
// trailing zeros dropped, and the decimal exponent of the first digit.
struct Decimal {
  // Significant digits only, with no sign or point. Trailing zeros are dropped, but at least one
  // digit is always kept.
  std::string digits;
  int exponent;
};

Decimal decimal_of(double magnitude, int digits) {
  char buffer[64];
  // printf rounds the exact binary value, so a float widened to double is rounded once.
  std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, magnitude);
  Decimal d{"", 0};
  const char* p = buffer;
  // Copies every digit before the 'e' and skips the point. At 7 digits, 1234.5 prints as
  // "1.234500e+03", which gives digits "12345" after trimming and exponent 3.
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Plain form below 10^digits and from 10^-digits up; exponent form beyond.
std::string float_text(double value, int digits) {
  // Negative numbers get '-'; every other result gets a blank in that place.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value > 0 ? " Inf" : "-Inf";
  if (value == 0) return " 0";
  std::string text = value < 0 ? "-" : " ";
  Decimal d = decimal_of(std::fabs(value), digits);
  int e = d.exponent;
  // Rounding can push the exponent up. At 7 digits, 9999999.6 prints as 1.000000e+07, so e is 7
  // and the result is " 1E+07".
  if (e >= digits || e < -digits) {
    text += d.digits[0];
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return text + exponent;
  }
  int count = static_cast<int>(d.digits.size());
  // No zero goes before the point. For 0.00123, digits "123" and e = -3 give " .00123".
  if (e < 0) return text + "." + std::string(-e - 1, '0') + d.digits;
  // For 1200, digits "12" and e = 3 are padded with two zeros, giving " 1200".
  if (count <= e + 1) return text + d.digits + std::string(e + 1 - count, '0');
  // For 1234.5, e = 3 puts the point after four digits, giving " 1234.5".
  return text + d.digits.substr(0, e + 1) + "." + d.digits.substr(e + 1);
}

std::string signed_text(long long value) {
  // Non-negative values get a leading blank, matching the sign slot of float_text.
  return (value < 0 ? "" : " ") + std::to_string(value);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads a text as a number with blanks and tabs left out wherever they stand.
struct Reader {
  const std::string& text;
  size_t at;
  // peek moves `at` past any blanks, so a caller may read text[at] directly after it.
  char peek() {
    while (at < text.size() && is_blank(text[at])) ++at;
    return at < text.size() ? text[at] : '\0';
  }
  char upper() {
    char c = peek();
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
};

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // 99 is not below any base, so a digit loop stops at any other character.
  return 99;
}

double prefixed_number(Reader& r) {
  int base = 0;
  // The letter after '&' picks the base, and an unknown letter gives 0 with nothing read. "&HFF"
  // gives 255, while "&O19" stops at the 9 and gives 1.
  switch (r.upper()) {
    case 'H': base = 16; break;
    case 'O': base = 8; break;
    case 'B': base = 2; break;
    default: return 0;
  }
  ++r.at;
  double value = 0;
  for (int d = digit_value(r.peek()); d < base; d = digit_value(r.peek())) {
    value = value * base + d;
    ++r.at;
  }
  return value;
}

bool take_digits(Reader& r, std::string& into) {
  bool any = false;
  // Blanks between digits are skipped, so "1 2" appends "12".
  for (char c = r.peek(); c >= '0' && c <= '9'; c = r.peek()) {
    into += c;
    ++r.at;
    any = true;
  }
  return any;
}

// Wraps a whole number to its low 32 bits, as an unsigned value.
uint32_t low_bits(double value) {
  // A whole number, as most are, needs neither the rounding nor the division.
  if (std::fabs(value) < 4503599627370496.0) {  // 2^52: exact as a whole 64-bit number
    // Below 2^52 the value fits an int64, so this cast is defined. A value with a fraction fails
    // the comparison below and takes the rounding path.
    const int64_t whole = static_cast<int64_t>(value);
    // The unsigned conversion wraps, so -1 gives 4294967295.
    if (static_cast<double>(whole) == value) return static_cast<uint32_t>(whole);
  }
  double r = round_half_even(value);
  // Infinities and NaN give 0.
  if (!std::isfinite(r)) return 0;
  // fmod keeps the sign of r, so negatives are lifted by 2^32. For -1.5, rounding gives -2, then
  // -2 becomes 4294967294.
  double m = std::fmod(r, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

[[noreturn]] void out_of_memory() { error_critical("Out of memory"); }

}  // namespace

std::string number_text_f32(float value) { return float_text(value, 7); }
std::string number_text_f64(double value) { return float_text(value, 15); }
std::string number_text_i32(int32_t value) { return signed_text(value); }
std::string number_text_i16(int16_t value) { return signed_text(value); }
std::string number_text_u8(uint8_t value) { return " " + std::to_string(value); }
std::string number_text_u16(uint16_t value) { return " " + std::to_string(value); }
std::string number_text_u32(uint32_t value) { return " " + std::to_string(value); }

double text_to_number(const std::string& text) {
  Reader r{text, 0};
  // A leading '&' marks a number in base 16, 8 or 2.
  if (r.peek() == '&') {
    ++r.at;
    return prefixed_number(r);
  }
  std::string clean;
  // peek has already moved past any blanks, so text[r.at] is the sign itself.
  if (r.peek() == '-' || r.peek() == '+') clean += text[r.at++];
  bool any = take_digits(r, clean);
  if (r.peek() == '.') {
    ++r.at;
    clean += '.';
    any = take_digits(r, clean) || any;
  }
  // At least one digit is needed on either side of the point, so "-" or "." alone gives 0.
  if (!any) return 0;
  char e = r.upper();
  // D is read like E, so "1.5D2" gives 150.
  if (e == 'E' || e == 'D') {
    size_t mark = r.at++;
    std::string exponent = "e";
    if (r.peek() == '-' || r.peek() == '+') exponent += text[r.at++];
    // An exponent letter with no digits after it is ignored, so "12E" gives 12.
    if (take_digits(r, exponent))
      clean += exponent;
    else
      r.at = mark;
  }
  // Anything after the parsed part is ignored.
  return std::strtod(clean.c_str(), nullptr);
}

double round_half_even(double value) {
  if (!std::isfinite(value)) return value;
  double low = std::floor(value);
  double rest = value - low;
  if (rest > 0.5) return low + 1;
  if (rest < 0.5) return low;
  // Exact ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3,
  // which is odd, so the result is -2.
  return std::fmod(low, 2.0) == 0 ? low : low + 1;
}

int32_t to_i32(double value) { return static_cast<int32_t>(low_bits(value)); }
int16_t to_i16(double value) { return static_cast<int16_t>(low_bits(value) & 0xFFFF); }
uint32_t to_u32(double value) { return low_bits(value); }

double ceiling(double value) { return std::ceil(value); }
double power(double base, double exponent) { return std::pow(base, exponent); }
double sine(double radians) { return std::sin(radians); }
double cosine(double radians) { return std::cos(radians); }

std::string string_mid(const std::string& text, int start, int length) {
  // Positions start at 1, and a start below 1 counts as 1. ("HELLO", 2, 3) gives "ELL", and a
  // length past the end is cut at the end.
  size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
  if (from >= text.size()) return "";
  if (length < 0) return text.substr(from);
  return text.substr(from, static_cast<size_t>(length));
}

std::string string_left(const std::string& text, int count) {
  return count <= 0 ? "" : text.substr(0, static_cast<size_t>(count));
}

std::string string_right(const std::string& text, int count) {
  if (count <= 0) return "";
  size_t n = static_cast<size_t>(count);
  // A count at or beyond the length returns the whole text.
  return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string string_upper(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string string_lower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string string_ltrim(const std::string& text) {
  // Only spaces are trimmed, not tabs. A text of nothing but spaces gives "".
  size_t from = text.find_first_not_of(' ');
  return from == std::string::npos ? "" : text.substr(from);
}

std::string string_rtrim(const std::string& text) {
  size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? "" : text.substr(0, last + 1);
}

std::string string_trim(const std::string& text) { return string_ltrim(string_rtrim(text)); }

std::string string_repeat(int count, char c) {
  if (count <= 0) return "";
  try {
    return std::string(static_cast<size_t>(count), c);
  } catch (const std::bad_alloc&) {
    // An allocation failure for a huge count is reported through error_critical instead of
    // escaping as an exception.
    out_of_memory();
  }
}

// Only the low byte of the code is kept, so 321 becomes byte 65.
std::string char_text(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }

int char_code(const std::string& text) {
  // Read as unsigned, so bytes above 127 give 128 to 255. An empty text gives 0.
  return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}
