// Pieces every box of the document dialog shares.
#pragma once

#include "platform/platform.h"

// The box at (398, 343)-(624, 424) in `fill`, outlined twice in white.
void DialogBoxDraw(Color fill);
// Takes every queued mouse event; the last one's position and buttons stay readable.
void DialogTakeMouseEvents();
