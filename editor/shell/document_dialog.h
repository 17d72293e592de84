// The modal box for the document as a whole.
#pragma once

#include <string>

constexpr float DocQuit = 1, DocSaveAs = 2, DocMapEmpty = 3, DocNewMap = 4, DocSaveFirst = 5;

// Opens over one live map-screen frame and runs the box of `mode` until it closes.
void DocumentDialog(std::string& text, float mode);
