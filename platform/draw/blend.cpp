// Row blending, four pixels per step with SSE2 where the compiler targets it.
#include "platform/draw/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint64_t ChannelMask = 0x00FF00FF00FF00FFull;
constexpr uint64_t Half = 0x0080008000800080ull;  // 128 in each channel: 127 to round, 1 to divide

// 0xAARRGGBB spread to 0x00AA00GG00RR00BB: one 16-bit field per channel.
inline uint64_t spread(uint32_t p) {
  return (uint64_t(p & 0xFF00FF00u) << 24) | (p & 0x00FF00FFu);
}

inline uint32_t gather(uint64_t v) {
  return uint32_t(v & 0x00FF00FFu) | uint32_t((v >> 24) & 0xFF00FF00u);
}

inline uint32_t div255(uint64_t u) {
  return gather(((u + ((u >> 8) & ChannelMask)) >> 8) & ChannelMask);
}

inline uint32_t blend_one(uint32_t d, uint32_t s) {
  uint64_t a = s >> 24;
  return div255(spread(s | 0xFF000000u) * a + spread(d) * (255 - a) + Half);
}

#if defined(__SSE2__)

// Eight 16-bit channel sums made bytes: (u + (u >> 8)) >> 8.
inline __m128i div255_epi16(__m128i u) {
  return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
}

// Two pixels as 16-bit channels: the source's alpha word spread over its pixel's four.
inline __m128i blend_two(__m128i s, __m128i d, __m128i c255, __m128i c128) {
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  __m128i inv = _mm_sub_epi16(c255, a);
  __m128i top = _mm_or_si128(s, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
  __m128i u = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, a), _mm_mullo_epi16(d, inv)), c128);
  return div255_epi16(u);
}

#endif

}  // namespace

void blend_row_portable(uint32_t* dst, const uint32_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = blend_one(dst[i], src[i]);
}

void blend_row_color_portable(uint32_t* dst, size_t n, uint32_t color) {
  uint64_t a = color >> 24, inv = 255 - a;
  uint64_t add = spread(color | 0xFF000000u) * a + Half;
  for (size_t i = 0; i < n; ++i) dst[i] = div255(spread(dst[i]) * inv + add);
}

#if defined(__SSE2__)

void blend_row(uint32_t* dst, const uint32_t* src, size_t n) {
  const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255),
                c128 = _mm_set1_epi16(128);
  size_t i = 0;
  const __m128i opaque = _mm_set1_epi32(255);
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Four transparent pixels leave the destination as it is and four opaque ones replace
    // it, exactly as the arithmetic would: pictures with holes or see-through edges are
    // mostly such runs.
    const __m128i a = _mm_srli_epi32(s, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, opaque)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i lo = blend_two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), c255, c128);
    __m128i hi = blend_two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), c255, c128);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  blend_row_portable(dst + i, src + i, n - i);
}

void blend_row_color(uint32_t* dst, size_t n, uint32_t color) {
  if (n < 4) {
    blend_row_color_portable(dst, n, color);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  uint32_t a = color >> 24;
  __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(color | 0xFF000000u)), zero);
  __m128i add = _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(short(a))), _mm_set1_epi16(128));
  __m128i inv = _mm_set1_epi16(short(255 - a));
  auto four = [&](const uint32_t* p) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv), add);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv), add);
    return _mm_packus_epi16(div255_epi16(lo), div255_epi16(hi));
  };
  // The last four pixels are worked out from their values before the row is touched and
  // stored last, over any pixels of the loop's final step they share: a row of a length
  // that is no multiple of four (a cell of the map is 23 pixels wide) ends without a pixel
  // done one at a time, which would cost as much as the vector steps before it.
  const __m128i last = four(dst + n - 4);
  for (size_t i = 0; i + 4 < n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), four(dst + i));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), last);
}

#else

void blend_row(uint32_t* dst, const uint32_t* src, size_t n) { blend_row_portable(dst, src, n); }

void blend_row_color(uint32_t* dst, size_t n, uint32_t color) {
  blend_row_color_portable(dst, n, color);
}

#endif
