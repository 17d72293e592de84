// The map as a document: saving and loading map files with their textures, the texture list
// upkeep, and the reset and emptiness tests behind "New Map" and "Load Map".
#pragma once

#include <cstdint>
#include <string>

#include "mapfile/mapfile.h"  // IsMapFile, MapPreview

// Saves the model as a map file in the map folder ("MAP" in the current directory). `name`
// becomes the full path used. The file is written beside its final name and renamed into
// place, so an existing map is replaced only by a complete new one. Answers true when the map
// was saved; false when there was no loaded texture (nothing is written: telling the user is
// the caller's part) or the file could not be written.
bool SaveMap(std::string& name);
// The lowest TextureList index whose Handle equals `handle`; 0 when none does.
int FindTextureIndex(int32_t handle);
// The final component of a path: the text after its last "\" or "/".
std::string FileNameOfPath(const std::string& path);
// The names a file takes while its own name is in use: `name` itself for number 0, else
// `name` with " 1", " 2", ... put before the extension of its last part (from its last "."),
// that part cut short where it would pass MAP_FILE_NAME_MAX bytes.
std::string NumberedFileName(const std::string& name, float number);

// Loads a map file into the model: its textures are written into "TEXTURES" and loaded, the
// grids take the map's size and cells. A texture goes under its name, or one made from it
// where no folder could hold the name (MapTextureFileName). A file already in the folder is
// never replaced: a texture whose name holds other bytes goes under its next free numbered
// name. A missing file changes nothing; a file that is not a whole, consistent map prints
// "Unsupported MAP format." and changes nothing.
void LoadMap(const std::string& path);
// LoadMap from its checked open on: `file` holds a map whose layout MapFileOpenChecked took
// into `layout`; it is closed. Its errors are placed in "LoadMap".
void LoadMapFromOpenFile(int file, const MapLayout& layout);

// Makes the texture folder "TEXTURES" when it is missing (a failure is reported once, by the
// folder operation); true when the folder is there.
bool MakeTextureFolder();
// Appends a texture entry after the last one of TextureList.
void AppendTexture(int32_t image, const std::string& path);
// Frees every loaded texture and leaves one empty entry; CurrentTexture becomes 0.
void ClearTextureList();
// Every cell of the three texture grids and of CellKindGrid becomes 0.
void ResetMapGrids();
// 1 when no cell of the three texture grids is painted, else 0.
float MapIsEmpty();
// 1 when no TextureList entry holds a loaded image and no texture is held for want of a file
// (HeldTextures), else 0.
float TextureListIsEmpty();

// Removes CurrentTexture from the active layer, and from the texture list once no layer
// uses it any more.
void DeleteTexture();
