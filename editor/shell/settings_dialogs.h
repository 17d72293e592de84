// The two settings dialogs the toolbar opens: "Height Setup" and "Grid Setup".
#pragma once

void HeightSetupDialog();
void GridSetupDialog();
