// Placeholder for the real window backend.
#include "platform/backend.h"

void backend_window_install() { backend_headless_install(); }
