// What the main loop does with the toolbar button clicked in its frame.
#pragma once

#include <string>

// Runs the action of the button `clicked` (0 for none), then waits for the release of the
// left button where the action calls for it.
void ToolbarDispatch(float clicked);
// "Add Texture" after the pick: loads the file and, when it is an image, puts it into the
// texture list and selects it. A picture refused for want of memory raises one box naming the
// cause and the file; anything else that is no image is passed over without a word.
void AddTextureFile(const std::string& file);
