// The pictures a settings dialog loads for itself while it is open. Each is given back on
// every way out of the dialog, so opening a dialog again and again holds no more memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// The double-arrow spinner picture with its white made transparent. A missing or unreadable
// picture is reported once (a numbered error) and gives -1: the dialog then works without
// drawing its spinners.
Handle LoadSpinnerImage();
// One frame of an icon file; with `clear_black` its black pixels (or palette entry 0) become
// transparent. 0 when the file has no such frame.
Handle LoadDialogIcon(const std::string& file, int16_t frame, bool clear_black);
// Draws the picture with its top-left corner at (x, y) when it is an image.
void DrawDialogImage(Handle image, double x, double y);
// Frees the picture when it is an image, and forgets it.
void FreeDialogImage(Handle& image);
