// The editor's settings file "editor.ini": read once at start-up, rewritten by the
// settings dialogs when they are closed with "Done".
#pragma once

void LoadSettings();
void SaveSettings();
