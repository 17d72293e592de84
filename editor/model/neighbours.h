// Routines of the map screen and of the shell that the model's dialogs call. The canvas and
// the shell define them; weak stand-ins in neighbour_standins.cpp keep the model linkable and
// testable on its own and give way to the real definitions wherever those are linked.
#pragma once

// One complete editor frame drawn onto the screen, with its input handling; not presented.
void MapScreen();
// The live toolbar button under the pointer while the left button is held, else 0.
float ToolbarHitTest();
// 1 when x1 < x < x2 and y1 < y < y2, else 0.
float InRect(float x, float y, float x1, float y1, float x2, float y2);
