/*
 * Turns the current texture by mapping it onto its rotated corners as two triangles, and finds the
 * first free numbered file name for such copies.
 */
#include "editor/canvas/texture_tools.h"
#include "editor/model/map_document.h"

#include "editor/model/model.h"
#include "platform/platform.h"

int32_t RotateCurrentTexture(float angle) {
  const Handle source = static_cast<Handle>(CurrentTexture);
  const int W = image_width(source), H = image_height(source);
  // The current drawing target is noted and restored, so clearing the new image leaves the
  // caller's target as it was.
  const Handle noted = dest_get();
  const Handle result = image_new(W, H, 32);
  dest_set(result);
  dest_clear(0x00000000);
  dest_set(noted);

  const float cx = W * 0.5f, cy = H * 0.5f;
  // For an odd width such as 5, hw is 2 while cx is 2.5, so the corners sit half a pixel inside
  // the edge.
  const int16_t hw = static_cast<int16_t>(W / 2), hh = static_cast<int16_t>(H / 2);
  const int16_t corner[4][2] = {{static_cast<int16_t>(-hw), static_cast<int16_t>(-hh)},
                                {static_cast<int16_t>(-hw), hh},
                                {hw, hh},
                                {hw, static_cast<int16_t>(-hh)}};
  const float s = static_cast<float>(sine(angle / 57.2957795131));
  const float c = static_cast<float>(cosine(angle / 57.2957795131));
  double px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    const float x = corner[i][0], y = corner[i][1];
    px[i] = round_half_even(x * c + y * s + cx);
    py[i] = round_half_even(y * c - x * s + cy);
  }
  // The source's two triangles, split along its top-left to bottom-right diagonal, land on turned
  // corners 0-1-2 and 0-3-2.
  triangle_map(source, 0, 0, 0, H - 1, W - 1, H - 1, px[0], py[0], px[1], py[1], px[2], py[2],
               result);
  triangle_map(source, 0, 0, W - 1, 0, W - 1, H - 1, px[0], py[0], px[3], py[3], px[2], py[2],
               result);
  return result;
}

std::string RotatedTextureFile(float n) {
  return dir_current() + "\\textures\\" + "Rotated_texture" + number_text_f32(n) + ".PNG";
}

std::string NextRotatedTextureFile() {
  // Every caller saves under the name at once; without the folder each save would fail.
  MakeTextureFolder();
  for (float n = 0;; n += 1) {
    const std::string name = RotatedTextureFile(n);
    if (!file_exists(name)) return name;
  }
}
