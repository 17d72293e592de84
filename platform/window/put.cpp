// Putting the page on the window through the X server itself, as an image put, where the
// window's pixels are 32-bit words of red, green and blue as the page's are. The window keeps
// a copy of the page it shows (the picture); every put goes from there, so an exposed window is
// put whole again without the program's help. Where the server offers shared memory, the
// picture lies in a segment the server reads itself: a large rectangle costs one short request
// instead of its pixels through the socket. Small ones go through the socket all the same: a
// shared-memory put costs the server a round of its own, more than a text cursor's pixels do.
#include "platform/window/internal.h"

#include <GL/glx.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

using window::state;
using window::xlib_symbol;

// Below this many pixels a rectangle goes through the socket.
constexpr long SHARED_LEAST = 64 * 64;

struct Shared {
  int offered = -1;  // whether the server offers the extension; -1 not asked
  bool attached = false;
  XShmSegmentInfo info{};
  Bool (*query)(Display*) = nullptr;
  Bool (*attach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*detach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*put)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool) =
      nullptr;
};

struct Putter {
  int ready = -1;  // whether the window's pixels are the page's; -1 not asked
  GC gc = nullptr;
  XImage image{};  // over the picture
  int (*put)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  // The page the window shows by put: in the shared segment when attached, else here.
  std::vector<uint32_t> plain;
  uint32_t* picture = nullptr;
  int w = 0, h = 0;
  Shared shared;
  bool shared_refused = false;  // test seam: as on a server without the extension
  long shared_puts = 0, plain_puts = 0;
};

Putter putter;

Display* display() { return static_cast<Display*>(state().x_display); }

bool image_init(XImage& image) {
  auto init = reinterpret_cast<Status (*)(XImage*)>(xlib_symbol("XInitImage"));
  image = XImage{};
  image.width = image.height = 1;
  image.format = ZPixmap;
  image.byte_order = LSBFirst;  // the page's words as this machine keeps them
  image.bitmap_unit = image.bitmap_pad = 32;
  image.bitmap_bit_order = LSBFirst;
  image.depth = 24;
  image.bits_per_pixel = 32;
  image.bytes_per_line = 4;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  static_assert(std::endian::native == std::endian::little);
  return init != nullptr && init(&image);
}

bool window_pixels_are_the_pages() {
  auto& s = state();
  auto attributes = reinterpret_cast<Status (*)(Display*, Window, XWindowAttributes*)>(
      xlib_symbol("XGetWindowAttributes"));
  XWindowAttributes a{};
  return display() != nullptr && s.x_window != 0 && attributes != nullptr &&
         attributes(display(), s.x_window, &a) && a.visual != nullptr && a.depth == 24 &&
         a.visual->c_class == TrueColor && a.visual->red_mask == 0xFF0000 &&
         a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF;
}

// An attach the server refuses (a display on another machine, whose server cannot see this
// one's memory) is reported as an error later; the put waits for the answer and keeps it here
// rather than letting Xlib end the program.
bool attach_refused = false;
int attach_error(Display*, XErrorEvent*) {
  attach_refused = true;
  return 0;
}

bool shared_offered() {
  Shared& sh = putter.shared;
  if (sh.offered >= 0) return sh.offered == 1;
  sh.offered = 0;
  sh.query = reinterpret_cast<decltype(sh.query)>(window::xext_symbol("XShmQueryExtension"));
  sh.attach = reinterpret_cast<decltype(sh.attach)>(window::xext_symbol("XShmAttach"));
  sh.detach = reinterpret_cast<decltype(sh.detach)>(window::xext_symbol("XShmDetach"));
  sh.put = reinterpret_cast<decltype(sh.put)>(window::xext_symbol("XShmPutImage"));
  if (sh.query == nullptr || sh.attach == nullptr || sh.detach == nullptr || sh.put == nullptr ||
      !sh.query(display()))
    return false;
  sh.offered = 1;
  return true;
}

void shared_release() {
  Shared& sh = putter.shared;
  if (!sh.attached) return;
  // The server may still be reading the segment for a put sent last.
  sh.detach(display(), &sh.info);
  putter.sync(display(), False);
  shmdt(sh.info.shmaddr);
  sh.info = XShmSegmentInfo{};
  sh.attached = false;
  putter.picture = nullptr;
}

// A segment of the page's size, seen by the server; false (nothing held) when it cannot be.
bool shared_make(int w, int h) {
  Shared& sh = putter.shared;
  const size_t bytes = size_t(w) * size_t(h) * sizeof(uint32_t);
  sh.info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (sh.info.shmid < 0) return false;
  void* at = shmat(sh.info.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(sh.info.shmid, IPC_RMID, nullptr);
    return false;
  }
  sh.info.shmaddr = static_cast<char*>(at);
  sh.info.readOnly = True;
  auto handler_set = reinterpret_cast<int (*(*)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*)>(
      xlib_symbol("XSetErrorHandler"));
  attach_refused = false;
  auto before = handler_set(attach_error);
  const bool asked = sh.attach(display(), &sh.info);
  putter.sync(display(), False);
  handler_set(before);
  // Removed now, it goes when the last of the program and the server lets go of it, however
  // the program ends.
  shmctl(sh.info.shmid, IPC_RMID, nullptr);
  if (!asked || attach_refused) {
    shmdt(at);
    sh.info = XShmSegmentInfo{};
    return false;
  }
  sh.attached = true;
  putter.picture = static_cast<uint32_t*>(at);
  return true;
}

// The picture at the page's size: shared where the server takes it, plain otherwise.
void picture_size(int w, int h) {
  if (putter.picture != nullptr && putter.w == w && putter.h == h) return;
  shared_release();
  putter.plain.clear();
  putter.plain.shrink_to_fit();
  putter.picture = nullptr;
  if (!putter.shared_refused && shared_offered() && shared_make(w, h)) {
    std::memset(putter.picture, 0, size_t(w) * size_t(h) * sizeof(uint32_t));
  } else {
    putter.plain.assign(size_t(w) * size_t(h), 0);
    putter.picture = putter.plain.data();
  }
  putter.w = w;
  putter.h = h;
  putter.image.width = w;
  putter.image.height = h;
  putter.image.bytes_per_line = w * 4;
  putter.image.data = reinterpret_cast<char*>(putter.picture);
  putter.image.obdata = putter.shared.attached ? reinterpret_cast<char*>(&putter.shared.info) : nullptr;
}

// A page pixel over the black of an empty 3-D layer, as GL blends it: its colour weighed by
// its alpha. Kept opaque where anything shows, so that GL drawing the picture blends it no more.
uint32_t over_black_pixel(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (((p >> shift) & 255) * a + 127) / 255 << shift;
  return out;
}

void rect_put(const PageRect& r) {
  auto& s = state();
  const unsigned w = unsigned(r.x1 - r.x0 + 1), h = unsigned(r.y1 - r.y0 + 1);
  if (putter.shared.attached && long(w) * long(h) >= SHARED_LEAST) {
    putter.shared.put(display(), s.x_window, putter.gc, &putter.image, r.x0, r.y0, r.x0, r.y0, w,
                      h, False);
    ++putter.shared_puts;
  } else {
    putter.put(display(), s.x_window, putter.gc, &putter.image, r.x0, r.y0, r.x0, r.y0, w, h);
    ++putter.plain_puts;
  }
  putter.flush(display());
}

}  // namespace

namespace window {

// Asked once a window. Then every frame of a page alone shown unstretched goes to the window
// as an image put: no frame is drawn, and the renderer's threads are not woken for a text
// cursor's turn; a driver that carries out its swaps at the display's next refresh could
// otherwise paint an older whole frame over a part put after it.
bool put_ready() {
  if (putter.ready >= 0) return putter.ready == 1;
  putter.ready = 0;
  auto make_gc = reinterpret_cast<GC (*)(Display*, Drawable, unsigned long, XGCValues*)>(
      xlib_symbol("XCreateGC"));
  putter.put = reinterpret_cast<decltype(putter.put)>(xlib_symbol("XPutImage"));
  putter.flush = reinterpret_cast<int (*)(Display*)>(xlib_symbol("XFlush"));
  putter.sync = reinterpret_cast<int (*)(Display*, Bool)>(xlib_symbol("XSync"));
  if (make_gc == nullptr || putter.put == nullptr || putter.flush == nullptr ||
      putter.sync == nullptr || xlib_symbol("XSetErrorHandler") == nullptr ||
      !window_pixels_are_the_pages() || !image_init(putter.image))
    return false;
  putter.gc = make_gc(display(), state().x_window, 0, nullptr);
  putter.ready = putter.gc != nullptr ? 1 : 0;
  return putter.ready == 1;
}

void put_rect(const uint32_t* pixels, int w, int h, const PageRect& r, bool over_black) {
  picture_size(w, h);
  const size_t row_bytes = size_t(r.x1 - r.x0 + 1) * sizeof(uint32_t);
  for (int y = r.y0; y <= r.y1; ++y) {
    const size_t at = size_t(y) * size_t(w) + size_t(r.x0);
    if (!over_black) {
      std::memcpy(putter.picture + at, pixels + at, row_bytes);
      continue;
    }
    for (int x = 0; x <= r.x1 - r.x0; ++x) putter.picture[at + x] = over_black_pixel(pixels[at + x]);
  }
  rect_put(r);
}

const uint32_t* put_picture(int w, int h) {
  return putter.picture != nullptr && putter.w == w && putter.h == h ? putter.picture : nullptr;
}

void put_again() {
  if (putter.ready == 1 && putter.picture != nullptr) rect_put({0, 0, putter.w - 1, putter.h - 1});
}

void put_wait() {
  if (putter.ready == 1) putter.sync(display(), False);
}

void put_forget() {
  shared_release();
  auto free_gc = reinterpret_cast<int (*)(Display*, GC)>(xlib_symbol("XFreeGC"));
  if (putter.gc != nullptr && free_gc != nullptr && display() != nullptr) free_gc(display(), putter.gc);
  const bool refused = putter.shared_refused;
  const long shared_puts = putter.shared_puts, plain_puts = putter.plain_puts;
  putter = Putter{};
  putter.shared_refused = refused;
  putter.shared_puts = shared_puts;
  putter.plain_puts = plain_puts;
}

void put_counts(long& shared, long& plain) {
  shared = putter.shared_puts;
  plain = putter.plain_puts;
}

}  // namespace window

void window_shared_puts_refused_set(bool on) { putter.shared_refused = on; }
