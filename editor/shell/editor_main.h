// The editor program: its start-up and its main loop of at most 20 frames a second.
#pragma once

#include <string>

// Binds the compression library `name` and looks up its nine functions; a missing library
// or function ends the program after the "Critical Error" box.
void BindCompressionLibrary(const std::string& name);
// Everything before the first frame: the library, the model, the screen, the settings, the
// grids, the toolbar table, the icons and the button faces.
void EditorStartUp();
// One frame of the main loop: the map screen, the film strip, the space bar, the toolbar
// and its button's action, then the frame presented, kept in FramePage and limited.
void MainLoopPass();
// The program entry: start-up, then frames until the program ends.
[[noreturn]] void EditorMain();
