// The map file layout, byte for byte, and the reader's refusal of files that do not fit.
#include <gtest/gtest.h>

#include "mapfile/mapfile.h"
#include "tests/mapfile/map_test_support.h"

namespace {

// Bytes that differ from their neighbours, the i-th being seed + 7 * i modulo 256: Content(100, 3)
// begins 3, 10, 17, so a texture read from the wrong offset shows.
std::vector<uint8_t> Content(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

// The one-texture 3x2 map: a.png of 100 bytes, a wall at file cell (2, 1) only.
std::string ExampleMap() {
  // Six cells per layer, all -1 except wall cell 5, which on a grid 3 wide is x 2, y 1.
  std::vector<int32_t> wall(6, -1), empty(6, -1);
  wall[5] = 1;
  auto bytes = Content(100, 3);
  // Built by hand with MakeMap, so that the writer's output is compared against bytes that do not
  // come from the writer.
  return MakeMap({{"a.png", std::string(bytes.begin(), bytes.end())}}, 1, 3, 2, wall, empty,
                 empty);
}

class MapFormat : public MapFolderTest {};

TEST_F(MapFormat, WriterLaysOutTheOneTextureExampleByteForByte) {
  std::vector<int32_t> wall(6, -1), empty(6, -1);
  wall[5] = 1;
  ASSERT_TRUE(MapFileWrite("x.map", {{"a.png", Content(100, 3)}}, 1, 3, 2, wall.data(),
                           empty.data(), empty.data()));
  std::string s = ReadFile("x.map");
  // 214 = 21 header bytes + 8 of directory + 5 of name + 100 of texture + 8 for the grid size + 3
  // layers of 6 cells of 4 bytes.
  ASSERT_EQ(s.size(), 214u);
  EXPECT_EQ(s.substr(0, 5), "MAP3D");
  // The texture count sits at 5 and the 1 given after the directory at 9, then the texture offset
  // 34 = 21 + 8 + 5 and the grid offset 134 = 34 + 100.
  EXPECT_EQ(I32At(s, 5), 1);
  EXPECT_EQ(I32At(s, 9), 1);
  EXPECT_EQ(I32At(s, 13), 34);
  EXPECT_EQ(I32At(s, 17), 134);
  // Name lengths start at 21 and sizes at 21 + 4 * count, here 25; the names follow at 29.
  EXPECT_EQ(I32At(s, 21), 5);
  EXPECT_EQ(I32At(s, 25), 100);
  EXPECT_EQ(s.substr(29, 5), "a.png");
  // Width and height sit at the grid offset, and wall cell 5 lies at 142 + 5 * 4 = 162.
  EXPECT_EQ(I32At(s, 134), 3);
  EXPECT_EQ(I32At(s, 138), 2);
  EXPECT_EQ(I32At(s, 162), 1);
  EXPECT_EQ(s, ExampleMap());
}

TEST_F(MapFormat, WriterGivesAnEmptySlotNoNameAndNoBytes) {
  // One cell whose wall value is 2, with the other layers empty.
  std::vector<int32_t> layer(1, 2), empty(1, -1);
  ASSERT_TRUE(MapFileWrite("x.map", {{"", {}}, {"b.jpg", Content(7, 1)}}, 1, 1, 1, layer.data(),
                           empty.data(), empty.data()));
  std::string s = ReadFile("x.map");
  // With two slots, the name lengths are at 21 and 25 and the sizes at 29 and 33; the empty name
  // takes no bytes, so "b.jpg" starts at 37.
  EXPECT_EQ(I32At(s, 5), 2);
  EXPECT_EQ(I32At(s, 21), 0);
  EXPECT_EQ(I32At(s, 25), 5);
  EXPECT_EQ(I32At(s, 29), 0);
  EXPECT_EQ(I32At(s, 33), 7);
  EXPECT_EQ(s.substr(37, 5), "b.jpg");
  // The texture offset is 21 + 16 + 5 = 42 and the grid offset 42 + 7 = 49; the one wall value
  // follows the width and height, at 57.
  EXPECT_EQ(I32At(s, 13), 42);
  EXPECT_EQ(I32At(s, 17), 49);
  EXPECT_EQ(I32At(s, 57), 2);
  // 49 bytes come before the grid, 8 hold its size and 12 hold one cell in three layers.
  EXPECT_EQ(s.size(), 49u + 8 + 12);
}

TEST_F(MapFormat, WriterReplacesALongerFileCompletely) {
  // A 5000-byte file is in the way; after the write only 214 bytes may remain, none of the old
  // tail.
  WriteFile("x.map", std::string(5000, 'z'));
  std::vector<int32_t> empty(6, -1);
  ASSERT_TRUE(MapFileWrite("x.map", {{"a.png", Content(100, 3)}}, 0, 3, 2, empty.data(),
                           empty.data(), empty.data()));
  EXPECT_EQ(ReadFile("x.map").size(), 214u);
}

TEST_F(MapFormat, WriterRefusesAnEmptyDirectoryAndWritesNothing) {
  std::vector<int32_t> empty(1, -1);
  // With no textures at all the write fails and leaves no file behind.
  EXPECT_FALSE(MapFileWrite("x.map", {}, 0, 1, 1, empty.data(), empty.data(), empty.data()));
  EXPECT_FALSE(file_exists("x.map"));
}

TEST_F(MapFormat, WriterReportsAFolderThatCannotBeWritten) {
  // These answers are queued for the message boxes that the failed write may put up.
  headless::box_answers({true, true, true, true, true, true});
  std::vector<int32_t> empty(1, -1);
  // The folder nofolder does not exist in the fresh test folder, so the file cannot be made.
  EXPECT_FALSE(MapFileWrite("nofolder/x.map", {{"a.png", Content(3, 1)}}, 0, 1, 1,
                            empty.data(), empty.data(), empty.data()));
  EXPECT_FALSE(std::filesystem::exists("nofolder/x.map"));
}

TEST_F(MapFormat, ReaderFindsEverySection) {
  WriteFile("x.map", ExampleMap());
  MapLayout m;
  // The layout's offsets are those traced in the writer test: the texture at 34, then layers 24
  // bytes apart (6 cells of 4 bytes) from 142.
  ASSERT_EQ(MapFileInspect("x.map", m), MAP_OK);
  EXPECT_EQ(m.Header.TextureCount, 1);
  EXPECT_EQ(m.FileLength, 214);
  ASSERT_EQ(m.Entries.size(), 1u);
  EXPECT_EQ(m.Entries[0].Name, "a.png");
  EXPECT_EQ(m.Entries[0].Size, 100);
  EXPECT_EQ(m.Entries[0].Offset, 34);
  EXPECT_EQ(m.GridWidth, 3);
  EXPECT_EQ(m.GridHeight, 2);
  EXPECT_EQ(m.LayerOffset[LAYER_WALL], 142);
  EXPECT_EQ(m.LayerOffset[LAYER_FLOOR], 166);
  EXPECT_EQ(m.LayerOffset[LAYER_CEILING], 190);

  // A free file number, opened in binary mode, through which the texture and the layers are read
  // at the layout's offsets.
  int f = file_number_next();
  file_open("x.map", FILE_BINARY, f);
  std::vector<uint8_t> texture;
  EXPECT_TRUE(MapFileReadTexture(f, m, 0, texture));
  EXPECT_EQ(texture, Content(100, 3));
  std::vector<int32_t> wall, floor;
  MapFileReadLayer(f, m, LAYER_WALL, wall);
  MapFileReadLayer(f, m, LAYER_FLOOR, floor);
  file_close(f);
  EXPECT_EQ(wall, (std::vector<int32_t>{-1, -1, -1, -1, -1, 1}));
  EXPECT_EQ(floor, std::vector<int32_t>(6, -1));

  // The same layout and wall layer must come from the bytes in memory, with no file involved.
  std::string s = ExampleMap();
  MapLayout b;
  ASSERT_EQ(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size(), b), MAP_OK);
  std::vector<int32_t> wall_bytes;
  MapFileLayerFromBytes(reinterpret_cast<const uint8_t*>(s.data()), b, LAYER_WALL, wall_bytes);
  EXPECT_EQ(wall_bytes, wall);
  EXPECT_EQ(IsMapFile("x.map"), 1);
}

// A map cut by another program after its layout was checked: a texture whose bytes are not
// all there any more reads as failed, never as bytes padded out.
TEST_F(MapFormat, ATextureOfAFileCutSinceItWasCheckedReadsShort) {
  struct Case {
    const char* what;
    uintmax_t length;  // the file's, once cut; the texture lies at 34 .. 133
    bool whole;
  };
  // A length of 134 keeps all of the texture and drops the grid after it, 94 cuts off the
  // texture's last 40 bytes, and 20 cuts into the header.
  const Case cases[] = {{"cut right after the texture", 134, true},
                        {"cut inside the texture", 94, false},
                        {"cut before the texture", 20, false}};
  for (const Case& c : cases) {
    WriteFile("x.map", ExampleMap());
    MapLayout m;
    // The layout is checked at open, before the cut, so only the texture read itself can notice
    // that the file is shorter.
    const int f = MapFileOpenChecked("x.map", m);
    ASSERT_NE(f, 0) << c.what;
    std::filesystem::resize_file("x.map", c.length);
    std::vector<uint8_t> texture;
    EXPECT_EQ(MapFileReadTexture(f, m, 0, texture), c.whole) << c.what;
    if (c.whole) {
      EXPECT_EQ(texture, Content(100, 3)) << c.what;
    }
    file_close(f);
  }
  // A short texture read counts only as a failed read, and nothing goes to the error log.
  EXPECT_TRUE(error_log().empty());
}

TEST_F(MapFormat, IsMapFileAnswersZeroForMissingAndForeignFiles) {
  // A missing file answers 0, and asking about it does not create it.
  EXPECT_EQ(IsMapFile("missing.map"), 0);
  EXPECT_FALSE(file_exists("missing.map"));
  std::string lower = ExampleMap();
  // The signature must match exactly, so "map3d" is refused as a bad signature, as is an empty
  // file with no signature at all.
  lower.replace(0, 5, "map3d");
  WriteFile("lower.map", lower);
  MapLayout m;
  EXPECT_EQ(MapFileInspect("lower.map", m), MAP_BAD_SIGNATURE);
  EXPECT_EQ(IsMapFile("lower.map"), 0);
  WriteFile("empty.map", "");
  EXPECT_EQ(MapFileInspect("empty.map", m), MAP_BAD_SIGNATURE);
  EXPECT_EQ(error_log().size(), 0u);
}

// Every prefix of a good file is refused, and no refusal raises an error.
TEST_F(MapFormat, EveryTruncationIsRefused) {
  std::string s = ExampleMap();
  // Lengths 0 to 213 are each tried on bytes in memory and as a file on disk.
  for (size_t n = 0; n < s.size(); ++n) {
    MapLayout m;
    EXPECT_NE(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(s.data()), n, m), MAP_OK)
        << "length " << n;
    WriteFile("cut.map", s.substr(0, n));
    EXPECT_EQ(IsMapFile("cut.map"), 0) << "length " << n;
  }
  EXPECT_EQ(error_log().size(), 0u);
}

struct Hostile {
  const char* what;
  std::string bytes;
};

// The good example map with one field overwritten, or a hand-built file, each of which must be
// refused as a bad layout.
std::vector<Hostile> HostileFiles() {
  std::string good = ExampleMap();
  // Overwrites the 4 bytes at offset with value, little-endian; the example's offsets are 5 count,
  // 13 texture offset, 17 grid offset, 21 name length, 25 size, 134 width and 138 height.
  auto patched = [&](size_t offset, int64_t value) {
    std::string s = good;
    Bytes b;
    b.i32(value);
    s.replace(offset, 4, b.s);
    return s;
  };
  std::vector<Hostile> t;
  t.push_back({"count zero", patched(5, 0)});
  t.push_back({"count negative", patched(5, -1)});
  t.push_back({"count huge", patched(5, 0x7FFFFFFF)});
  t.push_back({"count most negative", patched(5, INT32_MIN)});
  t.push_back({"name length negative", patched(21, -5)});
  t.push_back({"name length huge", patched(21, 0x7FFFFFFF)});
  t.push_back({"size negative", patched(25, -100)});
  t.push_back({"size past the end", patched(25, 1000)});
  t.push_back({"size huge", patched(25, 0x7FFFFFFF)});
  // Each offset is one byte away from the true 34 or 134.
  t.push_back({"texture offset wrong", patched(13, 35)});
  t.push_back({"grid offset wrong", patched(17, 133)});
  t.push_back({"grid offset negative", patched(17, -8)});
  t.push_back({"width zero", patched(134, 0)});
  t.push_back({"height negative", patched(138, -2)});
  t.push_back({"width huge", patched(134, 0x7FFFFFFF)});
  // Width 2 on a grid 2 high needs 2 * 2 * 12 = 48 layer bytes, where the file holds 72.
  t.push_back({"grid too small for the file", patched(134, 2)});
  // The file has 215 bytes, where the layout accounts for 214.
  t.push_back({"trailing byte", good + "x"});
  // Two entries whose lengths or sizes add up past 32 bits.
  t.push_back({"name lengths overflow",
               (Bytes{}.raw("MAP3D").i32(2).i32(0).i32(37).i32(37).i32(0x7FFFFFFF).i32(
                    0x7FFFFFFF).i32(0).i32(0).i32(1).i32(1).i32(-1).i32(-1).i32(-1)).s});
  // Two textures with both offsets at 37 = 21 + 16, as if names and bytes were empty, yet with
  // sizes of 0x7FFFFFFF each, whose sum 0xFFFFFFFE fits no 32-bit signed value.
  t.push_back({"sizes overflow",
               (Bytes{}.raw("MAP3D").i32(2).i32(0).i32(37).i32(37).i32(0).i32(0).i32(
                    0x7FFFFFFF).i32(0x7FFFFFFF).i32(1).i32(1).i32(-1).i32(-1).i32(-1)).s});
  // A grid of 0x7FFFFFFF by 0x7FFFFFFF cells, whose cell count times 12 bytes overflows even 64
  // bits, in a file holding three layer values.
  t.push_back({"cells overflow",
               (Bytes{}.raw("MAP3D").i32(1).i32(0).i32(29).i32(29).i32(0).i32(0).i32(
                    0x7FFFFFFF).i32(0x7FFFFFFF).i32(-1).i32(-1).i32(-1)).s});
  // A count of 0x10000000 needs a directory of 8 * 0x10000000 = 2^31 bytes, in a file that ends
  // one byte after its first name length.
  t.push_back({"30-byte file with huge everything",
               (Bytes{}.raw("MAP3D").i32(0x10000000).i32(0).i32(0x7FFFFFFF).i32(0x7FFFFFFF).i32(
                    0x7FFFFFFF).raw("x")).s});
  return t;
}

TEST_F(MapFormat, HostileFilesAreRefusedWithoutErrors) {
  // Each hostile file must be refused by the byte reader, by IsMapFile and by MapPreview alike.
  for (const Hostile& h : HostileFiles()) {
    MapLayout m;
    EXPECT_EQ(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(h.bytes.data()),
                                  h.bytes.size(), m),
              MAP_BAD_LAYOUT)
        << h.what;
    // A refused inspection leaves no directory entries in the layout.
    EXPECT_TRUE(m.Entries.empty()) << h.what;
    WriteFile("bad.map", h.bytes);
    EXPECT_EQ(IsMapFile("bad.map"), 0) << h.what;
    EXPECT_EQ(MapPreview("bad.map"), 0) << h.what;
  }
  EXPECT_EQ(error_log().size(), 0u);
}

// A map found at its name and gone before it is opened (removed, or turned into a link that
// leads nowhere) is opened for reading only: the open's one box, and nothing is made.
TEST_F(MapFormat, AMapIsOpenedForReadingOnly) {
  // The link below points into outside, which must stay empty.
  std::filesystem::create_directory("outside");
  WriteFile("m.map", ExampleMap());
  const int file = MapFileOpenForReading("m.map");
  ASSERT_NE(file, 0);
  MapLayout m;
  EXPECT_EQ(MapFileInspectOpen(file, m), MAP_OK);
  file_close(file);
  std::filesystem::remove("m.map");
  // Once the map is removed the open fails, and no file or link appears under its name.
  EXPECT_EQ(MapFileOpenForReading("m.map"), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("m.map")));
  // A link to a file that does not exist; opening through it must not create outside/made.map.
  std::filesystem::create_symlink("outside/made.map", "m.map");
  EXPECT_EQ(MapFileOpenForReading("m.map"), 0);
  EXPECT_TRUE(std::filesystem::is_empty("outside"));
  // The log holds one file-not-found error for each of the two failed opens.
  ASSERT_EQ(error_log().size(), 2u);
  EXPECT_EQ(error_log()[0].number, ERR_FILE_NOT_FOUND);
  EXPECT_EQ(error_log()[1].number, ERR_FILE_NOT_FOUND);
  EXPECT_EQ(file_number_next(), 1);  // nothing left open
}

// A plain name is not empty, not "." or "..", and has no '/', '\\', ':' or NUL byte, while "..."
// and spaces pass.
TEST(MapNames, OnlyPlainFinalNamesAreUsable) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {{"a.png", true},   {"..", false},      {".", false},       {"a\\b", false},
               {"a/b", false},    {"c:d", false},     {"", false},        {"...", true},
               {"A B.JPG", true}, {std::string("a\0b", 3), false}};
  for (const Case& c : cases) EXPECT_EQ(MapNameIsPlain(c.name), c.plain) << c.name;
}

// The result is the final part after any '/', '\\', ':' or NUL byte, "texture" where nothing
// usable is left, and at most 255 bytes: 300 n's and ".png" become 251 n's + 4.
TEST(MapNames, EveryNameGivesAFileNameWithinTheFolder) {
  struct Case {
    std::string name, file;
  } cases[] = {{"plain.png", "plain.png"}, {"sub/y.png", "y.png"},   {"C:x.png", "x.png"},
               {"..", "texture"},          {"/abs.png", "abs.png"},  {"\\back.png", "back.png"},
               {"", "texture"},            {"a/..", "texture"},      {"dir/", "texture"},
               {std::string("a\0b.png", 7), "b.png"},                {"...", "..."},
               {"x.png. ", "x.png. "},    {std::string(255, 'n'), std::string(255, 'n')},
               // Longer than a folder's entry may be: cut to the limit, the extension kept.
               {std::string(256, 'n'), std::string(255, 'n')},
               {std::string(300, 'n') + ".png", std::string(251, 'n') + ".png"},
               {"sub/" + std::string(300, 'y') + ".jpeg", std::string(250, 'y') + ".jpeg"},
               {"a." + std::string(300, 'x'), "a." + std::string(253, 'x')},
               // A cut that would leave no name, ".", ".." or a hidden one: "texture", the
               // extension kept where one is left.
               {std::string(300, '\x80'), "texture"},
               {".A" + std::string(299, '\x80') + ".", "texture"},
               {std::string(300, '\x80') + ".png", "texture.png"},
               {".A" + std::string(299, '\x80') + ".png", "texture.png"},
               {std::string(300, '\x80') + "." + std::string(20, 'x'), "texture"},
               {".." + std::string(300, '\x80') + ".bmp", "texture.bmp"},
               // A name hidden already stays so where the cut leaves it more than its dot.
               {"." + std::string(300, 'h') + ".png", "." + std::string(250, 'h') + ".png"}};
  // Each result must itself be a plain name.
  for (const Case& c : cases) {
    EXPECT_EQ(MapTextureFileName(c.name), c.file) << c.name;
    EXPECT_TRUE(MapNameIsPlain(MapTextureFileName(c.name))) << c.name;
  }
  // A number put in by the cut keeps its place after "texture".
  EXPECT_EQ(MapFileNameWithTag(std::string(300, '\x80') + ".png", " 1"), "texture 1.png");
  EXPECT_EQ(MapFileNameWithTag(".A" + std::string(299, '\x80') + ".", " 2"), "texture 2");
}

}  // namespace
