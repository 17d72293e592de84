// Presenting frames in the window: the display page as a texture stretched over the
// window, and under it (when the layers are ordered so) the queued 3-D triangles.
// The last frame handed over stays in GL objects, so an exposed window or a message
// box can draw it again without the program's help. A frame identical to the one the
// window already shows (its page and its 3-D triangles) is not handed to GL again: with a
// software rasteriser, drawing and swapping an unchanged frame is most of what an idle
// program costs. A frame that differs from the one shown in a part only (a text cursor's
// turn) sends only that part. A window draws one way: where it shows a page alone unstretched
// and its pixels are the page's, every frame goes to it as an image put (window/put.cpp);
// OpenGL draws stretched pages and the 3-D layer, a part of them drawn into the back buffer
// within a scissor and copied to the window where the platform copies part of a back buffer.
// Where a window goes from one way to the other, the other's drawing is waited for first: a
// driver may carry out a swap at the display's next refresh, after a put sent later. After the
// window changes size, the next frame goes whole, whatever the window showed in between. Only
// what was drawn on the page since it was presented as the page shown is compared with the
// page shown: a frame costs what changed on it, not the page's size.
#include "platform/image_store.h"
#include "platform/window/internal.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using window::state;

enum Way { WAY_NONE, WAY_PUT, WAY_GL };

struct Texture {
  GLuint id;
  int width, height;
};

// Consecutive triangles of one texture, drawn with one call.
struct Run {
  GLuint texture;
  GLint first;
  GLsizei count;
};

struct Scene {
  GLuint page = 0;
  int page_w = 0, page_h = 0;
  bool page_filled = false;
  GLint alpha_bits = -1;  // of the window's frame buffer, asked once
  bool layered = false;
  int view_w = 0, view_h = 0;  // the screen's size, which sets the projection
  std::vector<float> positions;  // 3 a vertex
  std::vector<float> coords;     // 2 a vertex
  std::vector<Run> runs;
  GLuint vertex_buffer = 0;   // 0 where buffer objects are missing
  bool buffer_stale = true;   // the arrays changed since the last upload
  // Hardware images become textures on first use and stay while the image does.
  std::unordered_map<Handle, Texture> textures;
  // The page of the last frame presented, while the window shows it; empty when it may show
  // anything else. Beside it the triangles of its 3-D layer, as they were queued.
  std::vector<uint32_t> shown;
  uint64_t shown_version = 0;  // the page's version when `shown` was taken from it
  std::vector<Triangle3D> shown_triangles;
  // The window's size when the whole scene was last drawn into it: a part alone is drawn only
  // into a window of that size, whose other pixels then show the page shown.
  int drawn_w = 0, drawn_h = 0;
  int copy_sub_buffer = -1;  // whether the platform copies part of a back buffer; -1 not asked
  void (*copy_part)(Display*, GLXDrawable, int, int, int, int) = nullptr;
  int shown_w = 0, shown_h = 0;  // the size of the page shown
  Way way = WAY_NONE;            // how the window was drawn last
  // The page last put on the window is the last page it was handed; the page texture lags
  // behind it until GL draws the page again.
  bool picture_current = false;
  bool texture_stale = false;
};

// The pixels of the page that differ from the page shown: columns x0..x1, rows y0..y1.
using Change = PageRect;

Scene scene;
PresentWork work;

bool mipmap_generator() { return glGenerateMipmap != nullptr; }

// A texture from an image's pixels, with mipmaps, repeating; 0 when it cannot be made.
GLuint texture_make(const Image& img) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  size_t count = size_t(img.width) * size_t(img.height);
  if (img.width <= 0 || img.height <= 0 || img.width > max_size || img.height > max_size ||
      img.pixels.size() < count)
    return 0;
  std::vector<uint32_t> converted;
  const uint32_t* pixels = img.pixels.data();
  if (img.mode == IMAGE_256) {
    converted.resize(count);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        converted[size_t(y) * img.width + x] = image_color_at(img, x, y);
    pixels = converted.data();
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (mipmap_generator()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
  } else {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, img.width, img.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      pixels);
  }
  return id;
}

const Texture* texture_of(Handle handle) {
  auto found = scene.textures.find(handle);
  if (found != scene.textures.end()) return &found->second;
  const Image* img = image_read(handle);
  if (img == nullptr) return nullptr;
  GLuint id = texture_make(*img);
  if (id == 0) return nullptr;
  image_texture_made(handle, window::texture_bytes(img->width, img->height));
  return &scene.textures.emplace(handle, Texture{id, img->width, img->height}).first->second;
}

bool finite_triangle(const Triangle3D& t) {
  for (int i = 0; i < 3; ++i) {
    for (float c : t.v[i])
      if (!std::isfinite(c)) return false;
    for (float c : t.s[i])
      if (!std::isfinite(c)) return false;
  }
  return true;
}

// The queue becomes vertex arrays; a source pixel's centre is its texture coordinate.
void triangles_take(const std::vector<Triangle3D>& triangles) {
  scene.buffer_stale = true;
  scene.positions.clear();
  scene.coords.clear();
  scene.runs.clear();
  if (triangles.empty()) return;
  if (scene.vertex_buffer == 0 && glGenBuffers != nullptr) glGenBuffers(1, &scene.vertex_buffer);
  for (const Triangle3D& t : triangles) {
    if (!finite_triangle(t)) continue;
    const Texture* tex = texture_of(t.image);
    if (tex == nullptr) continue;
    for (int i = 0; i < 3; ++i) {
      scene.positions.insert(scene.positions.end(), {t.v[i][0], t.v[i][1], t.v[i][2]});
      scene.coords.push_back((t.s[i][0] + 0.5f) / float(tex->width));
      scene.coords.push_back((t.s[i][1] + 0.5f) / float(tex->height));
    }
    GLint first = static_cast<GLint>(scene.positions.size() / 3) - 3;
    if (!scene.runs.empty() && scene.runs.back().texture == tex->id)
      scene.runs.back().count += 3;
    else
      scene.runs.push_back({tex->id, first, 3});
  }
}

void page_upload(const uint32_t* pixels, int w, int h) {
  if (pixels == nullptr || w <= 0 || h <= 0) return;
  if (scene.page == 0) glGenTextures(1, &scene.page);
  glBindTexture(GL_TEXTURE_2D, scene.page);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (w != scene.page_w || h != scene.page_h) {
    // Stretched without smoothing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    scene.page_w = w;
    scene.page_h = h;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  }
  scene.page_filled = true;
}

// Only the changed rectangle of a page whose texture holds the page shown.
void page_upload_part(const uint32_t* pixels, int w, const Change& c) {
  glBindTexture(GL_TEXTURE_2D, scene.page);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, c.x0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, c.y0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, c.x0, c.y0, c.x1 - c.x0 + 1, c.y1 - c.y0 + 1, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

bool frame_has_3d(const FrameView& frame) {
  return frame.layered && frame.triangles != nullptr && !frame.triangles->empty();
}

size_t frame_size(const FrameView& frame) { return size_t(frame.width) * size_t(frame.height); }

// The frame's 3-D layer is the one shown: none then and now, or the same triangles queued in
// the same order (a viewer standing still queues them so pass after pass).
// Compared byte for byte: a triangle has no padding whose bytes nobody set.
static_assert(sizeof(Triangle3D) == sizeof(Handle) + sizeof(float) * (6 + 9));
bool triangles_shown(const FrameView& frame) {
  if (!frame_has_3d(frame)) return scene.shown_triangles.empty();
  const std::vector<Triangle3D>& queued = *frame.triangles;
  return queued.size() == scene.shown_triangles.size() &&
         std::memcmp(queued.data(), scene.shown_triangles.data(),
                     queued.size() * sizeof(Triangle3D)) == 0;
}

// The part of a page of the size shown that may differ from the page shown: what was drawn on
// it since it was presented as the page shown, or all of it when that is not known.
PageRect drawn_since_shown(const FrameView& frame) {
  const PageRect whole{0, 0, frame.width - 1, frame.height - 1};
  if (frame.drawn_since == 0 || frame.drawn_since != scene.shown_version) return whole;
  if (page_rect_empty(frame.drawn)) return PAGE_RECT_NONE;
  return {std::max(frame.drawn.x0, 0), std::max(frame.drawn.y0, 0),
          std::min(frame.drawn.x1, whole.x1), std::min(frame.drawn.y1, whole.y1)};
}

// Where a page of the size shown differs from the page shown within `area`, found in one pass
// over its rows; false when nowhere.
bool change_find(const FrameView& frame, const PageRect& area, Change& c) {
  work.compared = area;
  c = PAGE_RECT_NONE;
  if (page_rect_empty(area)) return false;
  const int w = frame.width;
  const size_t row_bytes = size_t(area.x1 - area.x0 + 1) * sizeof(uint32_t);
  c = {area.x1 + 1, area.y1 + 1, -1, -1};
  for (int y = area.y0; y <= area.y1; ++y) {
    const uint32_t* now = frame.pixels + size_t(y) * w;
    const uint32_t* was = scene.shown.data() + size_t(y) * w;
    if (std::memcmp(now + area.x0, was + area.x0, row_bytes) == 0) continue;
    int left = area.x0, right = area.x1;
    while (now[left] == was[left]) ++left;
    while (now[right] == was[right]) --right;
    c.x0 = std::min(c.x0, left);
    c.x1 = std::max(c.x1, right);
    c.y0 = std::min(c.y0, y);
    c.y1 = y;
  }
  return c.y1 >= 0;
}

// What the window shows already: the same page over the same 3-D layer, drawn the same way.
// A page whose version is the one shown has not been drawn on since: not even compared.
bool frame_shown(const FrameView& frame) {
  if (scene.shown.empty() || state().size_changed || frame.layered != scene.layered ||
      frame.width != scene.shown_w || frame.height != scene.shown_h ||
      scene.shown.size() != frame_size(frame) || !triangles_shown(frame))
    return false;
  if (frame.version != 0 && frame.version == scene.shown_version) return true;
  Change c{};
  if (change_find(frame, drawn_since_shown(frame), c)) return false;
  scene.shown_version = frame.version;
  return true;
}

void frame_remember(const FrameView& frame) {
  scene.shown_version = frame.version;
  scene.shown_w = frame.width;
  scene.shown_h = frame.height;
  scene.shown.assign(frame.pixels, frame.pixels + frame_size(frame));
  if (frame_has_3d(frame))
    scene.shown_triangles = *frame.triangles;
  else
    scene.shown_triangles.clear();
}

void layer_3d_draw() {
  if (scene.runs.empty() || scene.view_w <= 0 || scene.view_h <= 0) return;
  double w = scene.view_w, h = scene.view_h;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(w > h ? 90.0 * h / w : 90.0, w / h, 0.1, 10000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (scene.vertex_buffer != 0) {
    // One upload a frame: drawn from client memory, each run's vertices would be copied anew.
    glBindBuffer(GL_ARRAY_BUFFER, scene.vertex_buffer);
    if (scene.buffer_stale) {
      size_t pos_bytes = scene.positions.size() * sizeof(float);
      size_t uv_bytes = scene.coords.size() * sizeof(float);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pos_bytes + uv_bytes), nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(pos_bytes), scene.positions.data());
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(pos_bytes), GLsizeiptr(uv_bytes), scene.coords.data());
      scene.buffer_stale = false;
    }
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glTexCoordPointer(2, GL_FLOAT, 0,
                      reinterpret_cast<const void*>(scene.positions.size() * sizeof(float)));
  } else {
    glVertexPointer(3, GL_FLOAT, 0, scene.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, scene.coords.data());
  }
  for (const Run& r : scene.runs) {
    glBindTexture(GL_TEXTURE_2D, r.texture);
    glDrawArrays(GL_TRIANGLES, r.first, r.count);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (scene.vertex_buffer != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_DEPTH_TEST);
}

// A window with an alpha channel would let a compositor show through where the page's
// alpha is 0; the page alone must be opaque.
bool window_has_alpha() {
  if (scene.alpha_bits < 0) glGetIntegerv(GL_ALPHA_BITS, &scene.alpha_bits);
  return scene.alpha_bits > 0;
}

// Over the 3-D layer the page is see-through where its alpha is 0; alone it is opaque,
// whatever alpha its pixels hold.
void page_draw() {
  if (!scene.page_filled) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  if (scene.layered) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  } else if (!window_has_alpha()) {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  } else {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
  }
  glBindTexture(GL_TEXTURE_2D, scene.page);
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
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
}

// Only the first frame waits, for the window to be mapped and drawn once.
void first_frame_wait() {
  auto& s = state();
  if (s.first_present_done) return;
  s.first_present_done = true;
  double end = window::now() + 5.0;
  while (!s.drawn_once && s.id != 0 && window::now() < end) {
    window::events_serve();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Before the window is drawn one way, what the other way sent is waited for.
void way_to(Way way) {
  if (scene.way == way) return;
  if (scene.way == WAY_GL) {
    glXWaitGL();
    window::put_wait();  // a swap the driver asked the server for, too
  } else if (scene.way == WAY_PUT) {
    glXWaitX();
  }
  scene.way = way;
}

// Mesa's software renderer keeps the size its back buffer had until it asks the server again,
// which it may not do for the first frames after the window changed size: drawn then, a frame
// shows shifted and cut. Unbound, the server caught up with (XSync) and bound again, the context
// takes the window's size as the server has it. Before a whole frame after a change of size.
void gl_size_follow() {
  if (!state().size_changed) return;
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  const GLXContext context = glXGetCurrentContext();
  static auto sync = reinterpret_cast<int (*)(Display*, Bool)>(window::xlib_symbol("XSync"));
  if (display == nullptr || drawable == 0 || context == nullptr || sync == nullptr) return;
  glXMakeCurrent(display, None, nullptr);
  sync(display, False);
  glXMakeCurrent(display, drawable, context);
}

// The whole frame drawn by GL and swapped; the current window is the program's.
void show() {
  auto& s = state();
  way_to(WAY_GL);
  gl_size_follow();
  window::scene_draw();
  glutSwapBuffers();
  ++work.gl_frames;
  scene.drawn_w = s.win_w;
  scene.drawn_h = s.win_h;
  scene.picture_current = false;
  s.size_changed = false;
}

// Asked once a context: Mesa's software renderer has it, and then a part of the back
// buffer reaches the window without the whole page going to the server.
bool part_copier() {
  if (scene.copy_sub_buffer >= 0) return scene.copy_sub_buffer == 1;
  scene.copy_sub_buffer = 0;
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return false;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (extensions == nullptr || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return false;
  scene.copy_part = reinterpret_cast<void (*)(Display*, GLXDrawable, int, int, int, int)>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  scene.copy_sub_buffer = scene.copy_part != nullptr ? 1 : 0;
  return scene.copy_sub_buffer == 1;
}

// Whether the frame goes to the window as an image put: a page with no 3-D triangles under it
// shown unstretched, on a window whose pixels are the page's.
bool puts_directly(const FrameView& frame) {
  auto& s = state();
  return !frame_has_3d(frame) && s.win_w == frame.width && s.win_h == frame.height &&
         window::put_ready();
}

// Whether the window shows the page shown alone, drawn the way `way`, at the size it was last
// drawn in whole, and the frame is a page alone of that size: then a part of it can go alone.
bool part_showable(const FrameView& frame, Way way) {
  auto& s = state();
  return scene.way == way && !scene.shown.empty() && !s.size_changed &&
         frame.layered == scene.layered && (way == WAY_PUT || !frame.layered) &&
         scene.shown_triangles.empty() && !frame_has_3d(frame) && frame.width == scene.shown_w &&
         frame.height == scene.shown_h && scene.shown.size() == frame_size(frame) &&
         s.win_w == scene.drawn_w && s.win_h == scene.drawn_h && s.win_w > 0 && s.win_h > 0;
}

// The window pixels that show the changed page pixels, with a pixel more on every side for
// the rounding of a stretched page; drawn within a scissor and copied to the window. The
// back buffer's other pixels are never copied, whatever a swap left in them.
void show_part(const Change& c) {
  auto& s = state();
  const int64_t pw = scene.page_w, ph = scene.page_h, ww = s.win_w, wh = s.win_h;
  int left = std::max<int64_t>(0, c.x0 * ww / pw - 1);
  int right = std::min<int64_t>(ww, ((c.x1 + 1) * ww + pw - 1) / pw + 1);
  int top = std::max<int64_t>(0, c.y0 * wh / ph - 1);
  int bottom = std::min<int64_t>(wh, ((c.y1 + 1) * wh + ph - 1) / ph + 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(left, int(wh) - bottom, right - left, bottom - top);
  window::scene_draw();
  glDisable(GL_SCISSOR_TEST);
  scene.copy_part(glXGetCurrentDisplay(), glXGetCurrentDrawable(), left, int(wh) - bottom,
                  right - left, bottom - top);
  ++work.gl_frames;
}

// Where a page alone differs from the page shown, found in what was drawn on it since; the
// page shown takes that part. False when nothing differs.
bool part_take(const FrameView& frame, Change& c) {
  const PageRect area = drawn_since_shown(frame);
  scene.shown_version = frame.version;
  if (!change_find(frame, area, c)) return false;
  work.sent = c;
  for (int y = c.y0; y <= c.y1; ++y) {
    const size_t row = size_t(y) * size_t(frame.width);
    std::memcpy(scene.shown.data() + row + c.x0, frame.pixels + row + c.x0,
                size_t(c.x1 - c.x0 + 1) * sizeof(uint32_t));
  }
  return true;
}

// A page alone that differs from the one GL drew in a part: only that part goes to GL and the
// window. False when the frame needs the whole way (or is shown already: then true).
bool present_part(const FrameView& frame) {
  if (!part_showable(frame, WAY_GL) || !part_copier()) return false;
  if (frame.version != 0 && frame.version == scene.shown_version) return true;
  Change c{};
  if (!part_take(frame, c)) return true;
  glutSetWindow(state().id);
  page_upload_part(frame.pixels, frame.width, c);
  show_part(c);
  return true;
}

// The page, whole, as the window's picture, put on it.
void picture_put(const uint32_t* pixels, int w, int h, bool layered) {
  auto& s = state();
  way_to(WAY_PUT);
  window::put_rect(pixels, w, h, {0, 0, w - 1, h - 1}, layered);
  scene.picture_current = true;
  scene.texture_stale = true;
  scene.drawn_w = s.win_w;
  scene.drawn_h = s.win_h;
  s.size_changed = false;
}

// A frame the window takes as an image put: what changed in a part, or else the whole page.
// False when the window draws it with GL.
bool frame_put(const FrameView& frame) {
  if (!puts_directly(frame)) return false;
  if (part_showable(frame, WAY_PUT) && scene.picture_current) {
    if (frame.version != 0 && frame.version == scene.shown_version) return true;
    Change c{};
    if (part_take(frame, c)) {
      window::put_rect(frame.pixels, frame.width, frame.height, c, frame.layered);
      scene.texture_stale = true;
    }
    return true;
  }
  if (frame_shown(frame) && scene.way == WAY_PUT && scene.picture_current) return true;
  picture_put(frame.pixels, frame.width, frame.height, frame.layered);
  work.sent = {0, 0, frame.width - 1, frame.height - 1};
  frame_remember(frame);
  scene.layered = frame.layered;
  scene.view_w = frame.width;
  scene.view_h = frame.height;
  triangles_take({});
  return true;
}

// A frame of another size than the screen's: the window follows it.
void screen_follow(int w, int h) {
  auto& s = state();
  if (w == s.screen_w && h == s.screen_h) return;
  s.screen_w = w;
  s.screen_h = h;
  if (s.id != 0 && !s.fullscreen) {
    glutSetWindow(s.id);
    glutReshapeWindow(w, h);
  }
}

}  // namespace

namespace window {

void present_frame(const FrameView& frame) {
  auto& s = state();
  if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return;
  ++work.presents;
  work.compared = work.sent = PAGE_RECT_NONE;
  screen_follow(frame.width, frame.height);
  if (s.box_active || !window_ensure()) return;
  s.auto_display = false;
  first_frame_wait();
  if (s.id == 0 || frame_put(frame) || present_part(frame) || frame_shown(frame)) return;
  glutSetWindow(s.id);
  way_to(WAY_GL);
  page_upload(frame.pixels, frame.width, frame.height);
  scene.texture_stale = false;
  work.sent = {0, 0, frame.width - 1, frame.height - 1};
  frame_remember(frame);
  scene.layered = frame.layered;
  scene.view_w = frame.width;
  scene.view_h = frame.height;
  if (frame.layered && frame.triangles != nullptr)
    triangles_take(*frame.triangles);
  else
    triangles_take({});
  show();
}

void present_auto_refresh() {
  auto& s = state();
  s.auto_shown_at = now();
  if (s.id == 0 || s.box_active || s.screen_w <= 0) return;
  const Image* img = image_read(display_get());
  if (img == nullptr || img->mode == IMAGE_256 || img->width != s.screen_w ||
      img->height != s.screen_h || img->pixels.size() < size_t(img->width) * img->height)
    return;
  glutSetWindow(s.id);
  scene.shown.clear();
  if (scene.runs.empty() && s.win_w == img->width && s.win_h == img->height && put_ready()) {
    picture_put(img->pixels.data(), img->width, img->height, scene.layered);
    return;
  }
  way_to(WAY_GL);
  page_upload(img->pixels.data(), img->width, img->height);
  scene.texture_stale = false;
  show();
}

// An exposed window, or one a box was drawn over, shows the last frame again the way it was
// handed over: the picture put whole where the last frame was put; a box over it is drawn by GL.
void scene_show() {
  auto& s = state();
  if (s.id == 0) return;
  glutSetWindow(s.id);
  if (!s.box_active && scene.picture_current && put_picture(s.win_w, s.win_h) != nullptr) {
    way_to(WAY_PUT);
    put_again();
    return;
  }
  way_to(WAY_GL);
  gl_size_follow();
  scene_draw();
  if (s.box_active) box_draw();
  glutSwapBuffers();
  ++work.gl_frames;
}

void scene_draw() {
  auto& s = state();
  // The page the window last took by put goes up into the texture only when GL draws it.
  if (scene.texture_stale && put_picture(scene.shown_w, scene.shown_h) != nullptr) {
    page_upload(put_picture(scene.shown_w, scene.shown_h), scene.shown_w, scene.shown_h);
    scene.texture_stale = false;
  }
  glViewport(0, 0, s.win_w, s.win_h);
  // Alone, the page covers the whole window: nothing to clear.
  if (scene.layered || !scene.page_filled) {
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (scene.layered) layer_3d_draw();
  page_draw();
}

// What texture_make leaves with OpenGL: 32-bit texels in every mipmap level down to 1 by 1.
int64_t texture_bytes(int width, int height) {
  if (width < 1 || height < 1) return 0;
  int64_t bytes = 0, w = width, h = height;
  for (;;) {
    bytes += w * h * 4;
    if (w == 1 && h == 1) return bytes;
    w = std::max<int64_t>(1, w / 2);
    h = std::max<int64_t>(1, h / 2);
  }
}

// The texture goes with its image, and so do the triangles of the last frame that use it. Its
// handle may come back for another image: triangles queued alike then show something else.
void texture_free(Handle handle) {
  auto found = scene.textures.find(handle);
  if (found == scene.textures.end()) return;
  const GLuint id = found->second.id;
  scene.textures.erase(found);
  std::erase_if(scene.runs, [id](const Run& r) { return r.texture == id; });
  scene.shown.clear();
  if (state().id == 0) return;
  glutSetWindow(state().id);
  glDeleteTextures(1, &id);
}

void scene_forget() {
  scene.page = 0;
  scene.page_w = scene.page_h = 0;
  scene.page_filled = false;
  scene.alpha_bits = -1;
  scene.vertex_buffer = 0;
  scene.buffer_stale = true;
  scene.textures.clear();
  scene.runs.clear();
  scene.shown.clear();
  scene.shown_triangles.clear();
  scene.drawn_w = scene.drawn_h = 0;
  scene.copy_sub_buffer = -1;
  scene.copy_part = nullptr;
  scene.shown_w = scene.shown_h = 0;
  scene.way = WAY_NONE;
  scene.picture_current = scene.texture_stale = false;
  put_forget();
}

// Presenting never waits for the display's refresh.
void swap_interval_off() {
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (extensions == nullptr) return;
  if (std::strstr(extensions, "GLX_MESA_swap_control")) {
    auto set = reinterpret_cast<int (*)(unsigned)>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    if (set) set(0);
  } else if (std::strstr(extensions, "GLX_EXT_swap_control")) {
    auto set = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    if (set) set(display, glXGetCurrentDrawable(), 0);
  }
}

}  // namespace window

PresentWork window_present_work() {
  PresentWork w = work;
  window::put_counts(w.shared_puts, w.plain_puts);
  return w;
}
