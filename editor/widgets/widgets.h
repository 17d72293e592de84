// Small pieces of user interface that every screen and dialog of the editor shares. All of
// them read the state of the last mouse event taken from the platform's queue.
#pragma once

#include <cstdint>
#include <string>

#include "platform/arrays.h"

// 1 when x1 < x < x2 and y1 < y < y2, else 0.
float InRect(float x, float y, float x1, float y1, float x2, float y2);
// Returns once the last mouse event taken shows the left button up.
void WaitMouseRelease();
// A loop that reads its keys as text (key_read) and has just read the one `code` stands for
// takes the key events (key_hit) up to that key's too: left there, an Esc that closed a dialog
// would close the next pop-up list at once.
void TakeKeyEventsThrough(int code);
// +1 while the upper arrow of the spinner at (x, y) is held, -1 for the lower one, else 0.
float SpinnerClick(int16_t x, int16_t y);
// The modal list of items(1 .. n) opened beside (x, y): the chosen item's number, or -1.
float PopupMenu(const Array1<std::string>& items, int16_t x, int16_t y);
