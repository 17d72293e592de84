// The main loop's picture: each drawing step of a pass kept with the values it draws from,
// and drawn at the pass's end only when the steps differ from those the page shows or the
// page was drawn on since. The canvas's grid lines and cells are kept drawn in an image of
// their own, drawn again only when what they show changed. At rest a pass draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "editor/canvas/map_screen.h"
#include "platform/platform.h"

// Every pass drawn step by step as it goes, nothing kept: the pixels the kept picture must
// give. For tests that compare the two.
inline bool FullRedrawEveryPass = false;

// The main loop's pass begins: its drawing steps are kept until ScreenPassShow.
void ScreenPassBegin();
// A loop of its own is about to draw on the page and show it: the steps kept so far are
// drawn, and the rest of the pass draws as it goes.
void ScreenPassFlush();
// The pass's steps drawn, unless the page shows them already.
void ScreenPassShow();
// A loop of its own drew on the page in this pass (ScreenPassFlush): what it left there is
// not the picture of the pass.
bool ScreenPassFlushed();

// The drawing steps of the map screen, film strip and toolbar: drawn at once outside a kept
// pass, each as the platform operation it names.
void ScreenClear(Color color);
void ScreenBoxFill(double x1, double y1, double x2, double y2, Color color);
void ScreenBoxDraw(double x1, double y1, double x2, double y2, Color color);
void ScreenPut(Handle image, double x, double y);
// PutIcon: nothing for a slot without an image.
void ScreenPutIcon(int index, double x, double y);
void ScreenPutScaled(Handle image, double x1, double y1, double x2, double y2);
void ScreenPrintMode(int mode);
void ScreenFont(Handle font);
void ScreenColors(Color foreground, Color background);
void ScreenText(double x, double y, const std::string& text);
// DrawGridLines.
void ScreenGridLines();
// DrawLayers, with the frame's layer settings set alike.
void ScreenLayers(MapFrame& f);
// ShowCommentBox.
void ScreenCommentBox(const Array1<std::string>& lines, int16_t x, int16_t y);
