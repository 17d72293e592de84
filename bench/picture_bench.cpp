// Decoding pictures: the peak resident memory (VmHWM) of loading one 8192x8192 picture of each
// kind (PNG of every colour type, BMP, GIF, baseline and progressive JPEG) in a fresh child
// process, as a multiple of its 32-bit pixels (x_pixels, the peak of a child that only starts
// taken off); and the time of image_load of a 4096x4096 baseline JPEG and RGBA PNG beside a
// plain decode of the same file by the same library into one buffer of the whole picture (JPEG
// as the library's RGB and as its BGRA, PNG as the file's RGBA).
//   build/bench/picture_bench
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

// When this environment variable is present, main runs as a child process. Its value is the file
// to load, or "start" to load nothing and report only the start-up peak.
const char* const ChildVariable = "PICTURE_BENCH_CHILD";
constexpr int Large = 8192, Timed = 4096;
// Start-up peak in kB that main reads from a "start" child. It stays -1 when the child gives no
// number, and x_pixels then subtracts that -1.
long start_only_kb = -1;

// A picture with gradients and fine noise, as a photograph has both: an RGBA sample.
uint8_t Sample(int x, int y, int c, int side) {
  // Shifting right by 27 keeps the top 5 bits of the mix, 0 to 31, which are added to the gradient
  // and wrapped by & 255.
  const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ uint32_t(c) * 977u) >> 27;
  // Red grows with x, green with y, and blue with x + y at half slope. The alpha channel is a
  // sawtooth, 255 - (x & 63): 255 at x = 0, 192 at x = 63, and 255 again at x = 64.
  const int gradient = c == 0 ? x * 255 / side : c == 1 ? y * 255 / side : c == 2 ? (x + y) * 127 / side : 255;
  return uint8_t(c == 3 ? 255 - (x & 63) : (gradient + int(noise)) & 255);
}

void WriteJpeg(const char* path, int side, bool progressive, int h_sampling) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  FILE* f = std::fopen(path, "wb");
  jpeg_stdio_dest(&info, f);
  info.image_width = info.image_height = JDIMENSION(side);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  // The sampling factors are set after jpeg_set_defaults, which would overwrite them. From main,
  // baseline.jpg gets 1x1, progressive.jpg gets 2x1, and timed.jpg (baseline, h_sampling 2) gets
  // 2x2.
  info.comp_info[0].h_samp_factor = h_sampling;
  info.comp_info[0].v_samp_factor = h_sampling == 2 && !progressive ? 2 : 1;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // One RGB row is refilled for every scanline, so the whole picture is never held in memory.
  std::vector<uint8_t> row(size_t(side) * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = Sample(x, y, c, side);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(f);
}

// A PNG of colour `type` and `depth`, interlaced or not; `flat` pictures are of one colour
// (small files whose memory is measured), the others as Sample gives them.
void WritePng(const char* path, int side, int type, int depth, bool interlaced, bool flat) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  FILE* f = std::fopen(path, "wb");
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), depth, type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette(256);
  for (int i = 0; i < 256; ++i) palette[size_t(i)] = {png_byte(i), png_byte(255 - i), png_byte(i / 2)};
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 256);
  // Flat pictures use maximum compression and no filter, which keeps the 8192-pixel files small.
  if (flat) png_set_compression_level(png, 9);
  if (flat) png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  // Samples per pixel by colour type: grey and palette use 1, grey with alpha uses 2, RGB uses 3,
  // and any other type uses 4.
  const int channels = type == 0 || type == 3 ? 1 : type == 4 ? 2 : type == 2 ? 3 : 4;
  const size_t bytes = size_t(depth / 8);
  // At depth 16 each sample takes two bytes, so an 8192-wide RGBA row takes 8192 * 4 * 2 = 65536
  // bytes. Flat pictures keep 0x80 in every byte.
  std::vector<uint8_t> row(size_t(side) * size_t(channels) * bytes, 0x80);
  // With Adam7 this gives 7 passes, otherwise 1. Each pass is handed all full rows, and libpng
  // picks out the pixels of that pass.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < side; ++y) {
      if (!flat)
        for (size_t i = 0; i < row.size(); ++i)
          row[i] = Sample(int(i / size_t(channels)), y, int(i % size_t(channels)), side);
      png_write_row(png, row.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// A 24-bit BMP, bottom row first, of rows as Sample gives them.
void WriteBmp(const char* path, int side) {
  // Rows carry no padding; BMP needs none when side * 3 is a multiple of 4, as it is for 8192.
  const uint32_t row = uint32_t(side) * 3, data = row * uint32_t(side);
  std::vector<uint8_t> head(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  head[0] = 'B', head[1] = 'M';
  // Standard BITMAPINFOHEADER fields: file size, pixel offset 54, header size 40, width, height,
  // and image size. A positive height means rows run bottom-up, so the loop writes y from side - 1
  // down to 0.
  put32(2, 54 + data), put32(10, 54), put32(14, 40), put32(18, uint32_t(side)),
      put32(22, uint32_t(side)), put32(34, data);
  head[26] = 1, head[28] = 24;
  FILE* f = std::fopen(path, "wb");
  std::fwrite(head.data(), 1, head.size(), f);
  std::vector<uint8_t> line(row);
  for (int y = side - 1; y >= 0; --y) {
    // BMP stores blue, green, red, so byte 0 of each pixel takes Sample's channel 2.
    for (size_t i = 0; i < line.size(); ++i) line[i] = Sample(int(i / 3), y, int(2 - i % 3), side);
    std::fwrite(line.data(), 1, line.size(), f);
  }
  std::fclose(f);
}

// A GIF of one colour of its 256: giflib packs it small, as a flat picture packs.
void WriteGif(const char* path, int side) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path, false, &error);
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i) colours[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifPutScreenDesc(gif, side, side, 8, 0, map);
  // No local colour map is given, so the image uses the 256-colour screen map.
  EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr);
  // Every pixel is index 7, and that sameness is what lets the file pack small.
  std::vector<GifPixelType> line(size_t(side), 7);
  for (int y = 0; y < side; ++y) EGifPutLine(gif, line.data(), side);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

int ChildMain(const std::string& what, char* program) {
  char* argv[] = {program, nullptr};
  platform_start(1, argv, BACKEND_HEADLESS);
  headless::watchdog(1L << 40);
  int result = 0;
  // A handle below -1 counts as a loaded picture, as in BM_ImageLoad. The peak is printed on
  // stdout whatever the result, for the parent to read.
  if (what != "start") result = image_load(what) < -1 ? 0 : 1;
  std::printf("%ld\n", bench::PeakOfThisProcessKb());
  return result;
}

void BM_PeakLoad(benchmark::State& state, const char* file) {
  bench::MeasureChild(state, ChildVariable, file);
  // One 8192x8192 picture of 32-bit pixels is 262144 kB. For example, a peak_MB of 600 is 614400
  // kB; with start_only_kb at 10000, x_pixels = 604400 / 262144, about 2.31.
  const double pixels_kb = double(Large) * Large * 4 / 1024;
  state.counters["x_pixels"] = (state.counters["peak_MB"] * 1024 - double(start_only_kb)) / pixels_kb;
}

void BM_ImageLoad(benchmark::State& state, const char* file) {
  for (auto _ : state) {
    const Handle image = image_load(file);
    // Any handle above -2 means the load failed.
    if (image > -2) state.SkipWithError("the picture did not load");
    image_free(image);
  }
}

// `bgra`: the library's four-byte pixels, as image_load asks for; otherwise its own RGB.
void BM_PlainJpeg(benchmark::State& state, const char* file, bool bgra) {
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    FILE* f = std::fopen(file, "rb");
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_ISLOW;
    // JCS_EXT_BGRA makes output_components 4, and the row size below follows from it.
    if (bgra) info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // Output width, height and components are final only after jpeg_start_decompress, so the
    // buffer is sized here.
    const size_t row = size_t(info.output_width) * size_t(info.output_components);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[row * info.output_height]);
    while (info.output_scanline < info.output_height) {
      // Each scanline goes to its own slot in the one whole-picture buffer.
      JSAMPROW p = pixels.get() + row * info.output_scanline;
      jpeg_read_scanlines(&info, &p, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.get());
  }
}

void BM_PlainPng(benchmark::State& state, const char* file) {
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    FILE* f = std::fopen(file, "rb");
    png_init_io(png, f);
    png_read_info(png, info);
    // No transforms are set, so rows keep the file's own layout; for timed.png that is 4096 * 4 =
    // 16384 bytes a row.
    const size_t row = png_get_rowbytes(png, info), height = png_get_image_height(png, info);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[row * height]);
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y) rows[y] = pixels.get() + row * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.get());
  }
}

}  // namespace

// Each peak measurement starts a child process, so it runs exactly one iteration.
#define PEAK(name, file) \
  BENCHMARK_CAPTURE(BM_PeakLoad, name, file)->Unit(benchmark::kMillisecond)->Iterations(1)
PEAK(png_grey, "grey.png");
PEAK(png_grey_alpha, "grey_alpha.png");
PEAK(png_rgb, "rgb.png");
PEAK(png_rgba, "rgba.png");
PEAK(png_palette, "palette.png");
PEAK(png_rgba_16_bit, "rgba16.png");
PEAK(png_rgba_interlaced, "interlaced.png");
PEAK(bmp_24_bit, "rgb.bmp");
PEAK(gif, "flat.gif");
PEAK(jpeg_baseline_444, "baseline.jpg");
PEAK(jpeg_progressive_422, "progressive.jpg");
BENCHMARK_CAPTURE(BM_ImageLoad, jpeg_4096, "timed.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainJpeg, jpeg_4096, "timed.jpg", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainJpeg, jpeg_4096_bgra, "timed.jpg", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageLoad, png_rgba_4096, "timed.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainPng, png_rgba_4096, "timed.png")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Runs as a child, without benchmark set-up, when main was started with the variable set.
  if (const char* what = std::getenv(ChildVariable)) return ChildMain(what, argv[0]);
  // Only the program name reaches platform_start; the full argc and argv go to
  // benchmark::Initialize.
  platform_start(1, argv, BACKEND_HEADLESS);
  const std::string folder = bench::EnterTempFolder("picture_bench");
  if (folder.empty()) return 1;
  // All test files are written into the temporary folder before any benchmark runs: flat
  // 8192-pixel pictures for the peaks, and 4096-pixel Sample pictures for the timings.
  WritePng("grey.png", Large, PNG_COLOR_TYPE_GRAY, 8, false, true);
  WritePng("grey_alpha.png", Large, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true);
  WritePng("rgb.png", Large, PNG_COLOR_TYPE_RGB, 8, false, true);
  WritePng("rgba.png", Large, PNG_COLOR_TYPE_RGBA, 8, false, true);
  WritePng("palette.png", Large, PNG_COLOR_TYPE_PALETTE, 8, false, true);
  WritePng("rgba16.png", Large, PNG_COLOR_TYPE_RGBA, 16, false, true);
  WritePng("interlaced.png", Large, PNG_COLOR_TYPE_RGBA, 8, true, true);
  WriteBmp("rgb.bmp", Large);
  WriteGif("flat.gif", Large);
  WriteJpeg("baseline.jpg", Large, false, 1);
  WriteJpeg("progressive.jpg", Large, true, 2);
  WriteJpeg("timed.jpg", Timed, false, 2);
  WritePng("timed.png", Timed, PNG_COLOR_TYPE_RGBA, 8, false, false);
  // Starts this same executable through /proc/<pid>/exe with the variable set to "start" and reads
  // back the start-up peak that ChildMain prints.
  const std::string command = std::string("env ") + ChildVariable + "=start /proc/" +
                              std::to_string(getpid()) + "/exe";
  if (FILE* child = popen(command.c_str(), "r")) {
    if (std::fscanf(child, "%ld", &start_only_kb) != 1) start_only_kb = -1;
    pclose(child);
  }
  std::printf("a child that only starts peaks at %ld kB\n", start_only_kb);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(folder);
  return 0;
}
