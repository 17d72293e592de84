// The toolbar on the bottom panel: its button faces and its per-frame drawing and hit test.
#pragma once

// Draws the live buttons; the index of the live button under the pointer while the left
// button is held, else 0.
float ToolbarHitTest();
