#include "editor/canvas/map_screen.h"

void ShowCommentBox(const Array1<std::string>&, int16_t, int16_t) {}
