// Images and display pages behind the handles, their life and their drawing state.
//
// Handles: software images count down from -2, hardware images from -8388609; a freed
// number is not handed out again until its range has been used up, so a stale handle
// names nothing rather than a newer image. Pages 0 and up are made on first use at the
// screen's size. After screen_set(image) page 0 IS that image: drawing on page 0 or on
// the image's handle is the same thing. Freeing that image keeps its pixels as page 0.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "platform/backend.h"
#include "platform/images/decoder.h"
#include "platform/images/picture_rows.h"
#include "platform/image_store.h"
#include "platform/images/raster.h"

namespace {

constexpr Handle SOFTWARE_FIRST = -2;
constexpr Handle SOFTWARE_LAST = -8388608;
constexpr int64_t MAX_PIXELS = int64_t(1) << 26;  // 256 MB of pixels: more is a corrupt size
constexpr int MAX_PICTURE_SIDE = 32768;  // no picture file has a longer side; a reader's rows stay small

std::unordered_map<Handle, std::unique_ptr<Image>> images;
std::map<Handle, std::unique_ptr<Image>> pages;
Handle screen_image = 0;  // the image that is page 0, or 0 when page 0 is a page of its own
int screen_w = 0, screen_h = 0;
Handle current_dest = 0;
Handle next_software = SOFTWARE_FIRST;
Handle next_hardware = HARDWARE_FIRST;

// The next free number of a range, searching from the start once the range is used up.
Handle handle_take(Handle& next, Handle first, Handle last) {
  if (next >= last && !images.count(next)) return next--;
  for (Handle h = first; h >= last; --h)
    if (!images.count(h)) return h;
  return -1;
}

// The standard 16 colours, a 16-step grey ramp, a 6x6x6 colour cube, then black.
std::vector<uint32_t> default_palette() {
  static const uint32_t sixteen[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  std::vector<uint32_t> p(256, 0xFF000000);
  for (int i = 0; i < 16; ++i) p[i] = 0xFF000000 | sixteen[i];
  for (int i = 0; i < 16; ++i) p[16 + i] = rgb_pack(i * 17, i * 17, i * 17);
  int n = 32;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p[n++] = rgb_pack(r * 51, g * 51, b * 51);
  return p;
}

// A fresh image with zeroed pixels; nullptr when the size is impossible or memory runs out.
std::unique_ptr<Image> image_make(int width, int height, int mode) {
  if (width < 1 || height < 1 || int64_t(width) * height > MAX_PIXELS) return nullptr;
  try {
    auto img = std::make_unique<Image>();
    img->width = width;
    img->height = height;
    img->mode = mode;
    img->version = image_version_next();
    img->pixels.assign(static_cast<size_t>(width) * height, 0);
    if (mode == IMAGE_256) img->palette = default_palette();
    return img;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The pixel bytes of every image and the textures the display has made of them, kept as they
// come and go rather than summed at each ask: a map loads its textures one after another, each
// asking what is left of the budget. Beside them, the textures still to come: those of the
// hardware images not drawn yet, which each load keeps room for so that the budget still bounds
// what is held once every image is drawn.
int64_t held_total = 0;
int64_t due_total = 0;

int64_t texture_cost(int width, int height);

// What an image counts against the budget while it is held, fixed as it comes in: its pixels
// now, and its texture once the display makes it.
void count_in(Image& img) {
  img.held = int64_t(img.pixels.size()) * 4;
  img.texture_due = img.mode == IMAGE_HARDWARE ? texture_cost(img.width, img.height) : 0;
  held_total += img.held;
  due_total += img.texture_due;
}

void count_out(const Image& img) {
  held_total -= img.held;
  due_total -= img.texture_due;
}

Handle image_register(std::unique_ptr<Image> img, bool hardware) {
  if (!img) return -1;
  Handle h = hardware ? handle_take(next_hardware, HARDWARE_FIRST, HARDWARE_LAST)
                      : handle_take(next_software, SOFTWARE_FIRST, SOFTWARE_LAST);
  if (h == -1) return -1;
  count_in(*img);
  // A copy of another image must not pass for it.
  img->version = image_version_next();
  img->copied_from = img->copied_as = img->presented_as = 0;
  images[h] = std::move(img);
  return h;
}

Image* page_get(Handle page) {
  if (page == 0 && screen_image != 0) {
    auto it = images.find(screen_image);
    if (it != images.end()) return it->second.get();
  }
  auto it = pages.find(page);
  if (it != pages.end()) return it->second.get();
  if (screen_w < 1) return nullptr;  // no screen yet: no size to make a page with
  auto img = image_make(screen_w, screen_h, IMAGE_32);
  if (!img) return nullptr;
  Image* raw = img.get();
  pages[page] = std::move(img);
  return raw;
}

Image* image_find(Handle handle) {
  if (handle < -1) {
    auto it = images.find(handle);
    return it == images.end() ? nullptr : it->second.get();
  }
  if (handle >= 0) return page_get(handle);
  return nullptr;
}

// Every image's pixels count against one budget, whoever made the image: pictures from files
// are refused, before they are decoded, when they would take the total past it, since a small
// compressed file can declare a picture of hundreds of megabytes and a map can carry many.
constexpr int64_t MIN_BUDGET = int64_t(1) << 30;
// Under an address-space limit, what the process maps beside its images once it runs, beyond
// what it maps as it starts: above all the display's driver, whose software renderer maps its
// threads' stacks and arenas and its compiled code as the window opens (from 20 MB at start to
// 1.5 GB with 8 cores where nothing limits it; neither program gets its window under a limit
// much below 1.2 GB), then the decoders' rows and tables and the map's bytes in hand.
constexpr int64_t HEADROOM = int64_t(1) << 30;

// The bytes the process maps now (its virtual size); 0 where that cannot be read.
int64_t mapped_now() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long pages = 0;
  const bool read = std::fscanf(f, "%lld", &pages) == 1;
  std::fclose(f);
  return read ? pages * sysconf(_SC_PAGE_SIZE) : 0;
}

// The budget of this machine and this process, as it starts.
int64_t machine_budget() {
  const int64_t physical = int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
  rlimit limit{};
  const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  return budget_for(physical, limited ? int64_t(limit.rlim_cur) : -1, limited ? mapped_now() : 0);
}

int64_t start_budget() {
  static const int64_t at_start = machine_budget();
  return at_start;
}

int64_t budget = start_budget();

int64_t budget_left() { return budget - held_total - due_total; }

// What a hardware image takes beside its pixels: its texture on the display, with mipmaps. It
// counts once the display has made it (image_texture_made), which is when the image is first
// drawn, long after the budget was asked: so each load keeps room for it until then. The
// pixels are kept beside it, for a display made anew.
int64_t texture_cost(int width, int height) {
  return backend().texture_bytes ? backend().texture_bytes(width, height) : 0;
}

int64_t image_cost(int width, int height, bool hardware) {
  return int64_t(width) * height * 4 + (hardware ? texture_cost(width, height) : 0);
}

// Whether a picture of `bytes` pixel bytes may come in while `left` bytes of the budget remain.
// Large pictures stop short of the budget's last 256th, so that however many textures are held,
// the program's own icons and spinner, loaded as dialogs open, still find room.
bool within_budget(int64_t bytes, int64_t left) {
  const int64_t reserve = budget / 256;
  return bytes <= (bytes > reserve / 16 ? left - reserve : left);
}

// Why the last load gave no image: for want of memory, or for any other cause.
bool refused_memory = false;

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A picture file, open, with what its header declares.
struct PictureFile {
  char buffer[4096];  // of a stream over memory; it outlives the stream
  FileHandle file{nullptr, std::fclose};
  int64_t size = 0;
  PictureFormat format = PICTURE_NONE;
  PictureHeader header;
};

// Whether the picture open in `p` (at its start, `p.size` bytes) declares a size a picture file
// of its bytes can have, judged from its header: whatever size it is then decoded at, a size
// past these is a corrupt or hostile file, not a large picture.
bool picture_declared(PictureFile& p) {
  p.format = picture_format(p.file.get());
  PictureHeader& h = p.header;
  if (!picture_header(p.file.get(), p.size, p.format, h)) return false;
  std::rewind(p.file.get());
  return h.width > 0 && h.height > 0 && h.width <= MAX_PICTURE_SIDE &&
         h.height <= MAX_PICTURE_SIDE && int64_t(h.width) * h.height <= MAX_PIXELS &&
         image_size_plausible(p.file.get(), p.size, h.width, h.height, h.channels);
}

// Whether `bytes` fit `max_bytes` of the budget; a refusal is one for want of memory.
bool room_for(int64_t bytes, int64_t max_bytes) {
  if (within_budget(bytes, max_bytes)) return true;
  refused_memory = true;
  return false;
}

// Whether the picture open in `p` has 32-bit pixels that fit `max_bytes` of the budget, judged
// from its header before anything is decoded.
bool picture_check(PictureFile& p, int64_t max_bytes, bool hardware) {
  return picture_declared(p) &&
         room_for(image_cost(p.header.width, p.header.height, hardware), max_bytes);
}

// Opens a picture file that picture_check accepts; false for anything else.
bool picture_open(const std::string& host_path, int64_t max_bytes, PictureFile& p,
                  bool hardware = false) {
  const int fd = regular_file_open(host_path, O_RDONLY);
  if (fd < 0) return false;
  p.file.reset(fdopen(fd, "rb"));
  struct stat st;
  if (!p.file) close(fd);
  if (!p.file || fstat(fd, &st) != 0 || st.st_size <= 0) return false;
  p.size = int64_t(st.st_size);
  return picture_check(p, max_bytes, hardware);
}

// A picture file's bytes in memory, read through a stream of their own: the readers take a
// stream, and one over memory seeks and reads without a system call.
bool picture_stream_bytes(const uint8_t* bytes, size_t count, PictureFile& p) {
  if (count == 0) return false;
  p.file.reset(fmemopen(const_cast<uint8_t*>(bytes), count, "rb"));
  if (!p.file) return false;
  // A buffer of its own: one the stream made would cost more than decoding a small picture,
  // and an unbuffered stream flushes the program's output at every read.
  setvbuf(p.file.get(), p.buffer, _IOFBF, sizeof p.buffer);
  p.size = int64_t(count);
  return true;
}

// The same as picture_open for the bytes.
bool picture_open_bytes(const uint8_t* bytes, size_t count, int64_t max_bytes, PictureFile& p,
                        bool hardware) {
  return picture_stream_bytes(bytes, count, p) && picture_check(p, max_bytes, hardware);
}

}  // namespace

// A quarter of the machine's memory: the editor keeps the full pixels of every texture of a map,
// so its images are most of what it holds, and the rest of the machine (the other programs, the
// X server, the display's driver) needs the other three quarters; on a map that fills the budget
// the editor's peak stays near a quarter of the machine and the half gigabyte it needs beside its
// images. Never below 1 GiB, what the programs always had, but never past an address-space limit:
// there the allocations themselves would fail.
int64_t budget_for(int64_t physical, int64_t as_limit, int64_t mapped) {
  const int64_t share = std::max(physical / 4, MIN_BUDGET);
  if (as_limit < 0) return share;
  return std::clamp(as_limit - mapped - HEADROOM, int64_t(0), share);
}

// ---------------------------------------------------------------- lookup

// Never reset, not even with the images: a version seen before a reset must not be met again.
uint64_t last_version = 0;

uint64_t image_version_next() { return ++last_version; }

Image* image_get_drawing(Handle handle) {
  Image* img = image_find(handle);
  if (img) {
    img->opaque = -1;
    img->version = image_version_next();
  }
  return img;
}

// Whoever gets the image may change any of its pixels.
Image* image_get(Handle handle) {
  Image* img = image_get_drawing(handle);
  if (img) image_drawn_all(*img);
  return img;
}

Image* image_get_checked(Handle handle) {
  Image* img = image_get(handle);
  if (!img) error_raise(ERR_INVALID_HANDLE);
  return img;
}

const Image* image_read(Handle handle) { return image_find(handle); }

const Image* image_read_checked(Handle handle) {
  const Image* img = image_find(handle);
  if (!img) error_raise(ERR_INVALID_HANDLE);
  return img;
}

Image* dest_image() {
  Image* img = image_get_drawing(current_dest);
  if (!img && current_dest != 0) {
    current_dest = 0;
    img = image_get_drawing(0);
  }
  return img;
}

const Image* dest_read() {
  const Image* img = image_read(current_dest);
  return img ? img : image_read(0);
}

Image* dest_or(Handle destination) {
  if (destination == DEST_CURRENT) return dest_image();
  Image* img = image_get_drawing(destination);
  if (!img) error_raise(ERR_INVALID_HANDLE);
  return img;
}

void image_presented(Handle page) {
  Image* img = image_find(page);
  if (!img) return;
  img->drawn_since_presented = PAGE_RECT_NONE;
  img->presented_as = img->version;
}

Handle screen_handle() { return screen_image; }

void images_reset() {
  images.clear();
  held_total = due_total = 0;
  pages.clear();
  screen_image = 0;
  screen_w = screen_h = 0;
  current_dest = 0;
  next_software = SOFTWARE_FIRST;
  next_hardware = HARDWARE_FIRST;
  budget = start_budget();
  triangle3d_queue().clear();
}

void images_reset_keeping_screen() {
  auto it = images.find(screen_image);
  if (screen_image == 0 || it == images.end()) {
    images_reset();
    return;
  }
  std::unique_ptr<Image> screen = std::move(it->second);
  const Handle handle = screen_image;
  const int w = screen_w, h = screen_h;
  images_reset();
  std::memset(screen->pixels.data(), 0, screen->pixels.size() * sizeof(uint32_t));
  image_drawn_all(*screen);
  screen->opaque = -1;
  screen->version = image_version_next();
  Image fresh;
  screen->font = fresh.font;
  screen->foreground = fresh.foreground;
  screen->background = fresh.background;
  screen->print_mode = fresh.print_mode;
  screen->cursor_x = screen->cursor_y = 0;
  screen->transparent_index = fresh.transparent_index;
  if (screen->mode == IMAGE_256) screen->palette = default_palette();
  count_in(*screen);
  images[handle] = std::move(screen);
  screen_image = handle;
  screen_w = w;
  screen_h = h;
  while (images.count(next_software)) --next_software;
}

// ---------------------------------------------------------------- making and freeing

void image_budget_set(int64_t bytes) { budget = bytes; }

int64_t image_bytes_held() { return held_total; }

void image_texture_made(Handle image, int64_t bytes) {
  auto it = images.find(image);
  if (it == images.end()) return;
  Image& img = *it->second;
  count_out(img);
  img.held = int64_t(img.pixels.size()) * 4 + bytes;
  img.texture_due = 0;
  held_total += img.held;
}

Handle image_new(int width, int height, int mode) {
  return image_register(image_make(width, height, mode == IMAGE_256 ? IMAGE_256 : IMAGE_32),
                        false);
}

namespace {

// Storage of `count` zeroed pixels for a picture about to be decoded into it. Large pictures
// ask for huge pages: touching a picture's memory for the first time, page by page, costs
// about as much as decoding it, and huge pages take that to a fraction.
void pixels_make(std::vector<uint32_t>& pixels, size_t count) {
  constexpr uintptr_t huge = uintptr_t(1) << 21;
  pixels.clear();
  pixels.reserve(count);
  const uintptr_t first = (uintptr_t(pixels.data()) + huge - 1) & ~(huge - 1);
  const uintptr_t end = uintptr_t(pixels.data() + count) & ~(huge - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  pixels.resize(count);
}

// The picture of an open file decoded row by row straight into the storage it is kept in.
bool picture_decode(PictureFile& p, int& width, int& height, std::vector<uint32_t>& argb) {
  const int w = p.header.width, h = p.header.height;
  try {
    pixels_make(argb, size_t(w) * size_t(h));
  } catch (const std::bad_alloc&) {
    refused_memory = true;
    return false;
  }
  PictureRows rows;
  picture_rows_full(rows, argb.data(), w, h);
  if (!picture_read(p.file.get(), p.size, p.format, rows)) {
    std::vector<uint32_t>().swap(argb);
    return false;
  }
  width = w;
  height = h;
  return true;
}

// An image of a picture that picture_open or picture_open_bytes has accepted, in `mode`.
Handle picture_load(PictureFile& p, bool hardware) {
  auto img = std::make_unique<Image>();
  if (!picture_decode(p, img->width, img->height, img->pixels)) return -1;
  if (hardware) img->mode = IMAGE_HARDWARE;
  return image_register(std::move(img), hardware);
}

}  // namespace

bool image_refused_for_memory() { return refused_memory; }

bool image_decode_file(const std::string& host_path, int& width, int& height,
                       std::vector<uint32_t>& argb, int64_t max_bytes, bool hardware) {
  PictureFile p;
  return picture_open(host_path, max_bytes, p, hardware) && picture_decode(p, width, height, argb);
}

// Only 32-bit images are loaded, as hardware images when that mode is asked for (what a copy
// in that mode would give, without holding the picture twice); other modes are accepted for
// the callers' sake.
Handle image_load(const std::string& path, int mode) {
  refused_memory = false;
  if (path.empty()) return -1;
  const bool hardware = mode == IMAGE_HARDWARE;
  PictureFile p;
  if (!picture_open(path_resolve(path), budget_left(), p, hardware)) return -1;
  return picture_load(p, hardware);
}

Handle image_load_bytes(const uint8_t* bytes, size_t count, int mode) {
  refused_memory = false;
  const bool hardware = mode == IMAGE_HARDWARE;
  PictureFile p;
  if (!picture_open_bytes(bytes, count, budget_left(), p, hardware)) return -1;
  return picture_load(p, hardware);
}

namespace {

// An image of `width` by `height` of the picture open in `p`, each pixel the picture's pixel that
// image_put_scaled would draw there (the one nearest its centre).
Handle picture_load_scaled(PictureFile& p, int width, int height, bool hardware) {
  auto img = image_make(width, height, IMAGE_32);
  if (!img) {
    refused_memory = int64_t(width) * height <= MAX_PIXELS;
    return -1;
  }
  PictureRows rows;
  try {
    picture_rows_scaled(rows, img->pixels.data(), width, height, p.header.width,
                        p.header.height);
  } catch (const std::bad_alloc&) {
    refused_memory = true;
    return -1;
  }
  if (!picture_read(p.file.get(), p.size, p.format, rows)) return -1;
  if (hardware) img->mode = IMAGE_HARDWARE;
  return image_register(std::move(img), hardware);
}

// A side halved as often as `halvings` says, never below one pixel.
int side_halved(int side, int halvings) { return std::max(1, side >> halvings); }

}  // namespace

// Drawing this image scaled to the same rectangle shows the very same pixels, while only the
// small image is kept. The whole picture must still fit the budget: a reader may hold as much
// beside it (the coefficients of a progressive JPEG).
Handle image_load_scaled(const std::string& path, int width, int height) {
  refused_memory = false;
  if (path.empty() || width < 1 || height < 1) return -1;
  const int64_t left = budget_left();
  if (!room_for(int64_t(width) * height * 4, left)) return -1;
  PictureFile p;
  if (!picture_open(path_resolve(path), left, p)) return -1;
  return picture_load_scaled(p, width, height, false);
}

// A picture within the side is decoded as image_load_bytes decodes it. A larger one is decoded
// into the smaller image alone, which with what its reader holds beside it (the header says how
// much: a progressive JPEG's coefficients, an interlaced PNG's rows) must fit the budget; its
// whole pixels are never made, so a picture far larger than the budget still shows.
Handle image_load_bytes_fitted(const uint8_t* bytes, size_t count, int mode, int max_side) {
  refused_memory = false;
  const bool hardware = mode == IMAGE_HARDWARE;
  PictureFile p;
  if (max_side < 1 || !picture_stream_bytes(bytes, count, p) || !picture_declared(p)) return -1;
  const PictureHeader& h = p.header;
  const int64_t left = budget_left();
  if (h.width <= max_side && h.height <= max_side)
    return room_for(image_cost(h.width, h.height, hardware), left) ? picture_load(p, hardware) : -1;
  int halvings = 1;
  while (side_halved(h.width, halvings) > max_side || side_halved(h.height, halvings) > max_side)
    ++halvings;
  const int width = side_halved(h.width, halvings), height = side_halved(h.height, halvings);
  // The reader's one row of the whole picture, besides.
  const int64_t beside = h.reader_bytes + int64_t(h.width) * 4;
  if (!room_for(image_cost(width, height, hardware) + beside, left)) return -1;
  return picture_load_scaled(p, width, height, hardware);
}

Handle image_copy(Handle image, int mode) {
  const Image* src = image_read_checked(image);
  if (!src) return 0;
  bool hardware = mode == IMAGE_HARDWARE;
  std::unique_ptr<Image> img;
  try {
    img = std::make_unique<Image>(*src);  // pixels and drawing state alike
    if (src->mode == IMAGE_256)
      for (int y = 0; y < src->height; ++y)
        for (int x = 0; x < src->width; ++x)
          img->pixels[static_cast<size_t>(y) * src->width + x] = image_color_at(*src, x, y);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  img->mode = hardware ? IMAGE_HARDWARE : IMAGE_32;
  img->palette.clear();
  img->transparent_index = -1;
  return image_register(std::move(img), hardware);
}

void image_free(Handle image) {
  auto it = image < -1 ? images.find(image) : images.end();
  if (it == images.end()) {
    error_raise(ERR_INVALID_HANDLE);
    return;
  }
  const bool hardware = it->second->mode == IMAGE_HARDWARE;
  count_out(*it->second);
  if (image == screen_image) {
    pages[0] = std::move(it->second);  // the window keeps showing it as page 0
    screen_image = 0;
  }
  images.erase(it);
  if (current_dest == image) current_dest = 0;
  if (hardware && backend().hardware_freed) backend().hardware_freed(image);
}

// ---------------------------------------------------------------- size and pixels

int image_width(Handle image) {
  const Image* img = image_read_checked(image);
  return img ? img->width : 0;
}

int image_height(Handle image) {
  const Image* img = image_read_checked(image);
  return img ? img->height : 0;
}

int image_pixel_size(Handle image) {
  const Image* img = image_read_checked(image);
  if (!img) return 0;
  return img->mode == IMAGE_256 ? 1 : 4;
}

bool image_valid(Handle image) { return image_find(image) != nullptr; }

uint64_t image_version(Handle image) {
  const Image* img = image_find(image);
  return img ? img->version : 0;
}

bool image_opaque(Handle image) {
  const Image* img = image_find(image);
  if (!img) return false;
  if (img->opaque < 0) {
    uint32_t all = ~0u;
    if (img->mode == IMAGE_256) {
      for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) all &= image_color_at(*img, x, y);
    } else {
      for (uint32_t p : img->pixels) all &= p;
    }
    img->opaque = (all >> 24) == 255 ? 1 : 0;
  }
  return img->opaque == 1;
}

void image_clear_color(Color color, Handle image) {
  Image* img = image_get_checked(image);
  if (!img) return;
  if (img->mode == IMAGE_256) {
    img->transparent_index = static_cast<int>(color & 255);
    return;
  }
  uint32_t rgb = color & 0xFFFFFF;
  for (uint32_t& p : img->pixels)
    if ((p & 0xFFFFFF) == rgb) p = 0;
}

void image_set_alpha(int alpha, int red_low, int green_low, int blue_low, int red_high,
                     int green_high, int blue_high, Handle image) {
  Image* img = image_get_checked(image);
  if (!img || img->mode == IMAGE_256) return;
  uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
  auto within = [](uint32_t v, int lo, int hi) { return int(v) >= lo && int(v) <= hi; };
  for (uint32_t& p : img->pixels) {
    if ((p >> 24) != 255) continue;
    if (within((p >> 16) & 255, red_low, red_high) && within((p >> 8) & 255, green_low, green_high) &&
        within(p & 255, blue_low, blue_high))
      p = a | (p & 0xFFFFFF);
  }
}

// Palette entries are always drawn opaque: the top byte of the given value (a reserved
// byte in the files it comes from) is ignored. Transparency is the transparent index.
void palette_color_set(int index, Color color, Handle image) {
  Image* img = image_get_checked(image);
  if (!img || img->mode != IMAGE_256) return;
  if (index < 0 || index > 255) {
    error_raise(ERR_SUBSCRIPT);
    return;
  }
  img->palette[index] = 0xFF000000 | (color & 0xFFFFFF);
}

Color pixel_get(Handle image, int x, int y) {
  const Image* img = image_read_checked(image);
  if (!img || x < 0 || y < 0 || x >= img->width || y >= img->height) return 0;
  return image_color_at(*img, x, y);
}

uint32_t* image_pixels(Handle image) {
  Image* img = image_get(image);
  return img ? img->pixels.data() : nullptr;
}

// ---------------------------------------------------------------- screen and pages

void screen_set(Handle image) {
  Image* img = image_get_checked(image);
  if (!img) return;
  if (image < -1) {
    screen_image = image;
    pages.erase(0);
  } else if (image > 0) {
    // A numbered page as the screen: page 0 becomes a copy of it, a page of its own.
    auto copy = std::make_unique<Image>(*img);
    copy->version = image_version_next();
    copy->copied_from = copy->copied_as = copy->presented_as = 0;
    screen_image = 0;
    pages[0] = std::move(copy);
  }
  screen_w = img->width;
  screen_h = img->height;
  current_dest = 0;
  if (backend().screen_opened) backend().screen_opened(screen_w, screen_h);
}

void screen_set_text_mode() {
  auto img = image_make(640, 400, IMAGE_32);
  if (!img) error_critical("Out of memory");
  std::fill(img->pixels.begin(), img->pixels.end(), 0xFF000000u);
  img->font = 16;
  screen_image = 0;
  pages[0] = std::move(img);
  screen_w = 640;
  screen_h = 400;
  current_dest = 0;
  if (backend().screen_opened) backend().screen_opened(screen_w, screen_h);
}

void dest_set(Handle image) {
  if (image >= 0 || image_find(image)) {
    current_dest = image;
    return;
  }
  error_raise(ERR_INVALID_HANDLE);
}

Handle dest_get() { return current_dest; }

Handle display_get() { return 0; }

namespace {

// Whether `dst` holds the pixels `src` has now outside what was drawn on it since: the last
// page copied whole into it was `src`, as it is now.
bool copy_of(const Image& dst, const Image& src) {
  return &dst != &src && dst.copied_as != 0 && dst.copied_from == src.version &&
         dst.width == src.width && dst.height == src.height && dst.mode == src.mode;
}

// The source's pixels back over what was drawn on a copy of it since.
void copy_back(const Image& src, Image& dst) {
  const PageRect r = dst.drawn_since_copied;
  image_drawn(dst, r.x0, r.y0, r.x1, r.y1);
  const size_t n = static_cast<size_t>(r.x1 - r.x0 + 1);
  for (int y = r.y0; y <= r.y1; ++y) {
    const size_t at = static_cast<size_t>(y) * dst.width + r.x0;
    std::memcpy(dst.pixels.data() + at, src.pixels.data() + at, n * 4);
  }
  dst.drawn_since_copied = PAGE_RECT_NONE;
  dst.copied_as = dst.version;
}

}  // namespace

// Pages of different sizes (a screen that changed size) share their top-left overlap.
// A page that holds the source's pixels already but for what was drawn on it since they were
// copied takes back only that: the main loop keeps each unchanged frame this way without
// copying it again, and a loop that puts its backdrop back each pass copies only what it drew.
void page_copy(Handle source, Handle destination) {
  const Image* src = image_read_checked(source);
  if (!src) return;
  const Image* seen = image_read(destination);
  if (seen && copy_of(*seen, *src)) {
    if (page_rect_empty(seen->drawn_since_copied)) return;
    copy_back(*src, *image_get_drawing(destination));
    return;
  }
  Image* dst = image_get_checked(destination);
  if (!dst || dst == src) return;
  int w = std::min(src->width, dst->width), h = std::min(src->height, dst->height);
  bool raw = src->mode == dst->mode || (src->mode != IMAGE_256 && dst->mode != IMAGE_256);
  const bool whole = raw && src->mode == dst->mode && w == src->width && h == src->height &&
                     w == dst->width && h == dst->height;
  dst->copied_from = whole ? src->version : 0;
  dst->copied_as = whole ? dst->version : 0;
  dst->drawn_since_copied = PAGE_RECT_NONE;
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = src->pixels.data() + static_cast<size_t>(y) * src->width;
    uint32_t* d = dst->pixels.data() + static_cast<size_t>(y) * dst->width;
    if (raw) {
      std::memcpy(d, s, static_cast<size_t>(w) * 4);
    } else {
      for (int x = 0; x < w; ++x)
        d[x] = dst->mode == IMAGE_256 ? (s[x] & 255) : image_color_at(*src, x, y);
    }
  }
}
