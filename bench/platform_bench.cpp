// Raster speed of the platform core: opaque and translucent full-screen image copies, boxes
// and a whole-screen clear measured beside a plain memcpy of the same bytes (the translucent
// ones also beside the one-pixel blend they must match), a textured 64x64 turn and a text line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/backend.h"
#include "platform/draw/blend.h"
#include "platform/image_store.h"
#include "platform/platform.h"

namespace {

constexpr int W = bench::FrameW, H = bench::FrameH;

Handle opaque_image(int w, int h) {
  Handle img = image_new(w, h);
  uint32_t* p = image_pixels(img);
  for (int i = 0; i < w * h; ++i) p[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  return img;
}

void BM_Memcpy1024x768(benchmark::State& state) { bench::FrameMemcpy(state); }
BENCHMARK(BM_Memcpy1024x768);

void BM_ImagePutOpaque1024x768(benchmark::State& state) {
  images_reset();
  Handle src = opaque_image(W, H), dst = image_new(W, H);
  for (auto _ : state) {
    image_put(src, 0, 0, dst);
    benchmark::DoNotOptimize(image_pixels(dst));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_ImagePutOpaque1024x768);

void BM_ImagePutTranslucent1024x768(benchmark::State& state) {
  images_reset();
  Handle src = opaque_image(W, H), dst = opaque_image(W, H);
  for (uint32_t* p = image_pixels(src); p != image_pixels(src) + W * H; ++p) *p &= 0x80FFFFFF;
  for (auto _ : state) {
    image_put(src, 0, 0, dst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_ImagePutTranslucent1024x768);

// The one-pixel blend over a full screen: what the translucent paths cost without rows.
void BM_BlendPixelFullScreen(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(W) * H), dst(size_t(W) * H, 0xFF204060);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u) | 0x01000000;
  for (auto _ : state) {
    for (size_t i = 0; i < dst.size(); ++i) dst[i] = blend_pixel(dst[i], src[i]);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_BlendPixelFullScreen);

// The same pixels through the row blend, every alpha from 1 to 255 mixed.
void BM_BlendRowFullScreen(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(W) * H), dst(size_t(W) * H, 0xFF204060);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u) | 0x01000000;
  for (auto _ : state) {
    blend_row(dst.data(), src.data(), dst.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_BlendRowFullScreen);

// A translucent 64x64 texture scaled into each 23x23 square of a 36 by 26 canvas.
void BM_ImagePutTranslucentSquares(benchmark::State& state) {
  images_reset();
  Handle tex = opaque_image(64, 64), dst = opaque_image(W, H);
  for (uint32_t* p = image_pixels(tex); p != image_pixels(tex) + 64 * 64; ++p) *p &= 0x80FFFFFF;
  for (auto _ : state) {
    for (int c = 0; c < 36; ++c)
      for (int r = 0; r < 26; ++r)
        image_put_scaled(tex, 24 + 25 * c, 19 + 25 * r, 46 + 25 * c, 41 + 25 * r, dst);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImagePutTranslucentSquares);

void BM_BoxFillFullScreen(benchmark::State& state) {
  images_reset();
  Handle screen = image_new(W, H);
  screen_set(screen);
  Color color = state.range(0) ? 0xFF5F5F5F : 0x3CFFFFFF;
  for (auto _ : state) {
    box_fill(0, 0, W - 1, H - 1, color);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_BoxFillFullScreen)->Arg(1)->Arg(0)->ArgName("opaque");

// Every main-loop pass of the editor clears its whole screen.
void BM_DestClear1024x768(benchmark::State& state) {
  images_reset();
  screen_set(image_new(W, H));
  for (auto _ : state) {
    dest_clear(0xFF5F5F5F);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_DestClear1024x768);

void BM_TriangleMap64(benchmark::State& state) {
  images_reset();
  Handle tex = opaque_image(64, 64), canvas = image_new(64, 64);
  // The two halves of a texture turned by 30 degrees about its centre.
  for (auto _ : state) {
    triangle_map(tex, 0, 0, 0, 63, 63, 63, -12, 16, 16, 60, 60, 44, canvas);
    triangle_map(tex, 0, 0, 63, 0, 63, 63, -12, 16, 44, -12, 60, 44, canvas);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TriangleMap64);

void BM_TextPrintAt100(benchmark::State& state) {
  images_reset();
  Handle screen = image_new(W, H);
  screen_set(screen);
  std::string line;
  for (int i = 0; i < 100; ++i) line += char('A' + i % 26);
  for (auto _ : state) {
    text_print_at(0, 100, line);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextPrintAt100);

}  // namespace

int main(int argc, char** argv) {
  platform_start(0, nullptr, BACKEND_HEADLESS);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
