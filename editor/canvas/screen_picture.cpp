// The main loop's picture, kept as drawing steps and drawn only when it changed; the canvas
// kept drawn in an image of its own.
#include "editor/canvas/screen_picture.h"

#include <utility>
#include <vector>

#include "editor/canvas/map_steps.h"
#include "editor/model/model.h"
#include "editor/widgets/editor_images.h"

namespace {

// Start: the page's text settings as the pass found them, which its text is drawn with until
// the pass sets its own.
enum StepKind { Start, Clear, BoxFill, BoxDraw, Put, PutScaled, PrintMode, Font, Colors, Text,
                Grid, Layers, Comment };

// One drawing step with everything it draws from; an image's version stands for its pixels.
struct Step {
  StepKind kind = Clear;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Color color = 0, color2 = 0;
  int32_t value = 0;  // image, font or print mode
  uint64_t version = 0;
  std::string text;
  std::vector<std::string> lines;
  bool operator==(const Step&) const = default;
};

// What the canvas's grid lines and cells are drawn from, besides the textures' handles (a
// texture is never changed in place: a new picture comes with a new handle).
struct CanvasKey {
  Color clear = 0;
  float show_grid = 0;
  Color grid_color = 0;
  float left = 0, top = 0, right = 0, bottom = 0;
  int16_t layers_mode = 0;
  int32_t space_held = 0;
  int active[3] = {};
  int width = 0, height = 0;  // of the page
  std::vector<int32_t> cells;  // wall, ceiling and floor of every cell the view visits
  std::vector<Handle> textures;
  bool operator==(const CanvasKey&) const = default;
};

struct Canvas {
  Handle image = 0;
  uint64_t version = 0;  // the image's version when it was drawn; 0 when nothing is kept
  CanvasKey key;
};

struct Picture {
  bool keeping = false;   // the pass's steps are kept, not drawn
  bool flushed = false;   // a loop of its own drew in this pass
  std::vector<Step> steps;
  // What the page shows: these steps, drawn on it when it had this version.
  std::vector<Step> shown;
  Handle shown_page = 0;
  uint64_t shown_version = 0;
  Canvas canvas;
};

Picture picture;

CanvasKey CanvasKeyNow(Color clear) {
  CanvasKey k;
  k.clear = clear;
  k.show_grid = ShowGrid;
  k.grid_color = GridColor;
  k.left = ViewLeft, k.top = ViewTop, k.right = ViewRight, k.bottom = ViewBottom;
  k.layers_mode = LayersMode;
  k.space_held = SpaceHeld;
  k.active[0] = ToolButtons(BtnDrawWall).Active;
  k.active[1] = ToolButtons(BtnDrawCeiling).Active;
  k.active[2] = ToolButtons(BtnDrawFloor).Active;
  k.width = image_width(dest_get());
  k.height = image_height(dest_get());
  // The cells DrawLayers visits, in its order.
  for (float y = ViewTop; y <= ViewBottom; y += 1)
    for (float x = ViewLeft; x <= ViewRight; x += 1) {
      const int c = to_i32(x), r = to_i32(y);
      k.cells.push_back(WallGrid(c, r));
      k.cells.push_back(CeilingGrid(c, r));
      k.cells.push_back(FloorGrid(c, r));
    }
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) k.textures.push_back(TextureList(i).Handle);
  return k;
}

// The canvas region of the page holds only the clear colour when the grid lines are drawn
// (the panels lie beside it): drawn on an image of the page's size cleared alike, the lines
// and cells come out as they would on the page.
void CanvasDraw(CanvasKey&& key, MapFrame& f) {
  Canvas& c = picture.canvas;
  if (c.version != 0 && image_version(c.image) == c.version && c.key == key) return;
  // A kept image whose version is not ours is gone (the images were reset): the handle may
  // be another's now.
  if (c.version == 0 || image_version(c.image) != c.version || image_width(c.image) != key.width ||
      image_height(c.image) != key.height) {
    if (c.version != 0 && image_version(c.image) == c.version) image_free(c.image);
    c.version = 0;
    c.image = image_new(key.width, key.height);
    if (!image_valid(c.image)) return;
  }
  const Handle page = dest_get();
  dest_set(c.image);
  dest_clear(key.clear);
  DrawGridLines();
  DrawLayers(f);
  dest_set(page);
  c.version = image_version(c.image);
  c.key = std::move(key);
}

bool Kept(const Step& step) {
  if (!picture.keeping) return false;
  picture.steps.push_back(step);
  return true;
}

void CommentBoxDraw(const Step& s) {
  Array1<std::string> lines;
  array_redim(lines, 1, static_cast<int>(s.lines.size()));
  for (size_t i = 0; i < s.lines.size(); ++i) lines(static_cast<int>(i) + 1) = s.lines[i];
  ShowCommentBox(lines, static_cast<int16_t>(s.x1), static_cast<int16_t>(s.y1));
}

// One step onto the page. With the canvas kept, the clear copies the kept image (the clear
// colour around the canvas) and the grid lines and cells are in it already.
void StepDraw(const Step& s, bool canvas_kept) {
  switch (s.kind) {
    case Clear:
      if (!canvas_kept) {
        dest_clear(s.color);
        return;
      }
      page_copy(picture.canvas.image, dest_get());
      text_cursor_home();
      return;
    case BoxFill: box_fill(s.x1, s.y1, s.x2, s.y2, s.color); return;
    case BoxDraw: box_draw(s.x1, s.y1, s.x2, s.y2, s.color); return;
    case Put: image_put(s.value, s.x1, s.y1); return;
    case PutScaled: image_put_scaled(s.value, s.x1, s.y1, s.x2, s.y2); return;
    case PrintMode: print_mode_set(s.value); return;
    case Font: font_set(s.value); return;
    case Colors: color_set(s.color, s.color2); return;
    case Text: text_print_at(s.x1, s.y1, s.text); return;
    case Grid:
      if (!canvas_kept) DrawGridLines();
      return;
    case Layers: return;  // only kept with the canvas
    case Comment: CommentBoxDraw(s); return;
    case Start: return;
  }
}

void StepsDraw(const std::vector<Step>& steps) {
  bool canvas_kept = false;
  for (const Step& s : steps) canvas_kept = canvas_kept || s.kind == Layers;
  for (const Step& s : steps) StepDraw(s, canvas_kept);
}

// The steps kept so far drawn, and the rest of the pass drawn as it goes.
void KeptStepsDrawn() {
  if (!picture.keeping) return;
  picture.keeping = false;
  StepsDraw(picture.steps);
}

Step StepOf(StepKind kind, double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0) {
  Step s;
  s.kind = kind;
  s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
  return s;
}

Step ColorStep(StepKind kind, Color color, double x1 = 0, double y1 = 0, double x2 = 0,
               double y2 = 0) {
  Step s = StepOf(kind, x1, y1, x2, y2);
  s.color = color;
  return s;
}

Step ImageStep(StepKind kind, Handle image, double x1, double y1, double x2 = 0, double y2 = 0) {
  Step s = StepOf(kind, x1, y1, x2, y2);
  s.value = image;
  s.version = image_version(image);
  return s;
}

Step ValueStep(StepKind kind, int32_t value) {
  Step s = StepOf(kind);
  s.value = value;
  return s;
}

}  // namespace

void ScreenPassBegin() {
  picture.keeping = !FullRedrawEveryPass && ModalLoopsOpen <= 0;
  picture.flushed = false;
  picture.steps.clear();
  Step start = ColorStep(Start, color_foreground_get());
  start.color2 = color_background_get();
  start.value = font_get();
  start.x1 = print_mode_get();
  Kept(start);
}

void ScreenPassFlush() {
  picture.flushed = true;
  KeptStepsDrawn();
}

bool ScreenPassFlushed() { return picture.flushed; }

void ScreenPassShow() {
  if (!picture.keeping) return;
  picture.keeping = false;
  const Handle page = dest_get();
  if (picture.steps == picture.shown && page == picture.shown_page &&
      image_version(page) == picture.shown_version && picture.shown_version != 0)
    return;
  StepsDraw(picture.steps);
  std::swap(picture.shown, picture.steps);
  picture.shown_page = page;
  picture.shown_version = image_version(page);
}

void ScreenClear(Color color) {
  if (!Kept(ColorStep(Clear, color))) dest_clear(color);
}

void ScreenBoxFill(double x1, double y1, double x2, double y2, Color color) {
  if (!Kept(ColorStep(BoxFill, color, x1, y1, x2, y2))) box_fill(x1, y1, x2, y2, color);
}

void ScreenBoxDraw(double x1, double y1, double x2, double y2, Color color) {
  if (!Kept(ColorStep(BoxDraw, color, x1, y1, x2, y2))) box_draw(x1, y1, x2, y2, color);
}

void ScreenPut(Handle image, double x, double y) {
  if (!Kept(ImageStep(Put, image, x, y))) image_put(image, x, y);
}

void ScreenPutIcon(int index, double x, double y) {
  if (IsImage(Icons(index))) ScreenPut(Icons(index), x, y);
}

void ScreenPutScaled(Handle image, double x1, double y1, double x2, double y2) {
  if (!Kept(ImageStep(PutScaled, image, x1, y1, x2, y2))) image_put_scaled(image, x1, y1, x2, y2);
}

void ScreenPrintMode(int mode) {
  if (!Kept(ValueStep(PrintMode, mode))) print_mode_set(mode);
}

void ScreenFont(Handle font) {
  if (!Kept(ValueStep(Font, font))) font_set(font);
}

void ScreenColors(Color foreground, Color background) {
  Step s = ColorStep(Colors, foreground);
  s.color2 = background;
  if (!Kept(s)) color_set(foreground, background);
}

void ScreenText(double x, double y, const std::string& text) {
  Step s = StepOf(Text, x, y);
  s.text = text;
  if (!Kept(s)) text_print_at(x, y, text);
}

void ScreenGridLines() {
  if (!Kept(ColorStep(Grid, GridColor, ShowGrid))) DrawGridLines();
}

// Drawn into the kept canvas here, not at the pass's end: painting later in the pass changes
// the map that these cells must show as it is now.
void ScreenLayers(MapFrame& f) {
  if (!picture.keeping || picture.steps.size() < 2 || picture.steps[1].kind != Clear) {
    DrawLayers(f);
    return;
  }
  MapFrame scratch;
  CanvasDraw(CanvasKeyNow(picture.steps[1].color), scratch);
  LayerSettingsOfView(f);
  if (picture.canvas.version == 0) {
    // No image to keep the canvas in: drawn on the page as it goes.
    KeptStepsDrawn();
    DrawLayers(f);
    return;
  }
  // The canvas's version stands for the cells it shows.
  Step s = StepOf(Layers);
  s.version = picture.canvas.version;
  Kept(s);
}

void ScreenCommentBox(const Array1<std::string>& lines, int16_t x, int16_t y) {
  Step s = ValueStep(Comment, CurrentTexture < -1 ? 1 : 0);
  s.x1 = x, s.y1 = y;
  for (int i = lines.lo; i <= lines.hi; ++i) s.lines.push_back(lines(i));
  if (!Kept(s)) ShowCommentBox(lines, x, y);
}
