// The pictures a settings dialog loads for itself while it is open. Each is given back on
// every way out of the dialog, so opening a dialog again and again holds no more memory.
#pragma once

#include "platform/platform.h"

// The double-arrow spinner picture with its white made transparent. A missing or unreadable
// picture is reported once (a numbered error) and gives -1: the dialog then works without
// drawing its spinners.
Handle LoadSpinnerImage();
