// The editor's own pictures (icons, button faces, dialog pictures) by handle. A handle of 0
// names the screen itself and -1 a failed load, so a picture is drawn, cleared or freed only
// when it really is an image.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

inline bool IsImage(Handle image) { return image < -1; }
// Draws the picture at its own size with its top-left corner at (x, y) when it is an image.
void PutImage(Handle image, double x, double y);
// Draws entry `index` of Icons the same way.
void PutIcon(int index, double x, double y);
// Frees the picture when it is a live image.
void FreeImage(Handle image);
// Frees the picture when it is a live image, and forgets it.
void ReleaseImage(Handle& image);
// One frame of an icon file; with `clear_black` its black pixels (or palette entry 0) become
// transparent. 0 when the file has no such frame.
Handle LoadIconFrame(const std::string& file, int16_t frame, bool clear_black);
