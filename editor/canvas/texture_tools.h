// Textures the editor makes itself: turned copies, and the names of the files they go to.
#pragma once

#include <cstdint>
#include <string>

// A new image of CurrentTexture's size showing it turned by `angle` degrees about its centre.
int32_t RotateCurrentTexture(float angle);
// The path "Rotated_texture N.PNG" of number `n` in the texture folder: the one name scheme
// of every texture file the editor makes.
std::string RotatedTextureFile(float n);
// The first free "Rotated_texture N.PNG" path in the texture folder, which is made when
// missing so that saving under the name can succeed.
std::string NextRotatedTextureFile();
