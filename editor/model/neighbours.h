// Routines of the map screen and of the shell that the model's dialogs call.
#pragma once

#include "editor/canvas/map_screen.h"
#include "editor/shell/toolbar.h"
#include "editor/shell/widgets.h"
