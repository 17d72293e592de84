#include "editor/shell/toolbar.h"

float ToolbarHitTest() { return 0; }
