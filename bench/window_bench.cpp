// Presenting through the real window backend. Needs an X display:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/window_bench
//       --benchmark_repetitions=4 --benchmark_enable_random_interleaving=true
// (interleaved repetitions: on a busy machine whichever loop runs first is favoured).
// frame_display_loop: a 1024x768 page handed over by frame_display after its pixels were
// handed out (so that it may have changed anywhere and is compared whole), one pixel changed.
// one_cell_changed: the same page with one map cell (23 by 23 pixels) drawn anew each frame,
// presented; page_memcpy: one copy of the page's pixels, the measure it is held to.
// bare_loop: the same page through glTexSubImage2D, one quad and a buffer swap in the
// same window, with nothing else around it: the limit frame_display_loop is measured against.
// triangles_3d: 20,000 queued textured triangles a frame under the 2-D screen.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "platform/platform.h"

namespace {

constexpr int W = bench::FrameW, H = bench::FrameH;

void frame_display_loop(benchmark::State& state) {
  uint32_t n = 0;
  for (auto _ : state) {
    // Asked for each frame: pixels written through a pointer asked for once would be the
    // same page to the window, which would not look at them again.
    uint32_t* pixels = image_pixels(display_get());
    pixels[(n * 7919) % (W * H)] = 0xFF000000u | n;  // every frame differs
    ++n;
    frame_display();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void one_cell_changed(benchmark::State& state) {
  frame_display();
  uint32_t n = 0;
  for (auto _ : state) {
    box_fill(230, 230, 252, 252, n++ % 2 ? rgb_pack(200, 40, 40) : rgb_pack(40, 200, 40));
    frame_display();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void page_memcpy(benchmark::State& state) {
  const uint32_t* pixels = image_pixels(display_get());
  std::vector<uint32_t> copy(size_t(W) * H);
  for (auto _ : state) {
    std::memcpy(copy.data(), pixels, copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

void bare_loop(benchmark::State& state) {
  const uint32_t* pixels = image_pixels(display_get());
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, W, H);
  glEnable(GL_TEXTURE_2D);
  for (auto _ : state) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glEnd();
    glutSwapBuffers();
  }
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A wall of 100 by 100 quads facing the eye; with eight textures they take turns quad
// by quad (a texture change for every quad, the worst case), with one there is none.
void triangles_3d(benchmark::State& state) {
  const int kinds = int(state.range(0));
  display_order_set();
  Handle textures[8];
  for (int t = 0; t < 8; ++t) {
    Handle img = image_new(64, 64);
    dest_set(img);
    dest_clear(rgb_pack(30 * t, 255 - 30 * t, 128));
    box_fill(0, 0, 31, 31, argb_pack(255, 255, 255, t % 2 ? 0 : 255));
    dest_set(0);
    textures[t] = image_copy(img, IMAGE_HARDWARE);
    image_free(img);
  }
  dest_set(0);
  dest_clear(0);
  box_fill(0, H, W, H - 100, rgb_pack(50, 50, 0));
  constexpr int N = 100;
  for (auto _ : state) {
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) {
        double x0 = -6 + 12.0 * i / N, x1 = -6 + 12.0 * (i + 1) / N;
        double y0 = -5 + 10.0 * j / N, y1 = -5 + 10.0 * (j + 1) / N;
        double z = -5 - 0.01 * ((i + j) % 3);
        Handle img = textures[(i * 7 + j) % kinds];
        triangle_map_3d(img, 0, 64, 64, 64, 0, 0, x0, y0, z, x1, y0, z, x0, y1, z);
        triangle_map_3d(img, 64, 64, 0, 0, 64, 0, x1, y0, z, x0, y1, z, x1, y1, z);
      }
    frame_display();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = 2 * N * N;
}

}  // namespace

BENCHMARK(frame_display_loop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(one_cell_changed)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3);
BENCHMARK(page_memcpy)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);
BENCHMARK(bare_loop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(triangles_3d)->ArgName("textures")->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr,
                 "window_bench needs an X display; run it as\n"
                 "  xvfb-run -a -s \"-screen 0 1024x768x24\" %s\n",
                 argv[0]);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  platform_start(1, argv, BACKEND_WINDOW);
  screen_set(image_new(W, H));
  box_fill(0, 0, W - 1, H - 1, rgb_pack(20, 40, 60));
  frame_display();  // the first frame waits for the window
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
