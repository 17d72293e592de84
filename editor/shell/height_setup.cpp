#include "editor/shell/settings_dialogs.h"

void HeightSetupDialog() {}
