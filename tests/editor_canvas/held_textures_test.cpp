// A map loaded where no texture file can be written (a file stands in the place of the texture
// folder): every texture's bytes are held, the pictures among them show on the map screen as
// any loaded texture does, the others as any texture that did not decode, and the map is not
// empty: Save writes it back byte for byte.
#include <filesystem>

#include "canvas_fixture.h"
#include "platform/headless/control.h"

namespace {

// A 2 by 2 picture of one colour.
std::string FlatBmp(uint8_t red, uint8_t green, uint8_t blue) {
  Bytes b;
  b.raw("BM").i32(54 + 16).i32(0).i32(54);
  b.i32(40).i32(2).i32(2);
  b.s += std::string("\x01\x00\x18\x00", 4);
  b.i32(0).i32(16).i32(2835).i32(2835).i32(0).i32(0);
  const std::string pixel{static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
  for (int y = 0; y < 2; ++y) b.raw(pixel + pixel + std::string(2, '\0'));
  return b.s;
}

class HeldTexturesTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    WriteFile("TEXTURES", "mine");
  }
};

constexpr Color kRed = 0xFFC01020, kGreen = 0xFF20B040;

TEST_F(HeldTexturesTest, HeldTexturesShowAndTheMapSavesWhole) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> textures;
    std::vector<Color> cells;  // what the wall cells 1, 2, 3 of row 1 show
  } cases[] = {
      {"pictures and bytes that are no picture",
       {{"red.bmp", FlatBmp(0xC0, 0x10, 0x20)}, {"junk.png", "no picture"},
        {"green.bmp", FlatBmp(0x20, 0xB0, 0x40)}},
       {kRed, kBackground, kGreen}},
      {"bytes that are no picture alone",
       {{"junk.png", "no picture"}, {"other.gif", "none either"}},
       {kBackground, kBackground, kBackground}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> wall(6, -1), none(6, -1);
    for (size_t k = 0; k < 3; ++k) wall[k] = static_cast<int32_t>(k % c.textures.size()) + 1;
    const std::string map = MakeMap(c.textures, 3, 3, 2, wall, none, none);
    WriteFile("m.map", map);
    const size_t boxes = headless::boxes().size();
    LoadMap("m.map");
    EXPECT_EQ(headless::boxes().size(), boxes + 1) << "the folder that cannot be made";
    EXPECT_EQ(HeldTextures.size(), c.textures.size());
    EXPECT_EQ(TextureListIsEmpty(), 0);
    EXPECT_EQ(MapIsEmpty(), 0);
    MapScreen();
    for (int column = 1; column <= 3; ++column)
      EXPECT_EQ(CellCentre(column, 1), c.cells[size_t(column - 1)]) << column;
    std::filesystem::remove_all("MAP");
    for (const char* name : {"saved.MAP", "again.MAP"}) {
      std::string entry = name;
      ASSERT_TRUE(SaveMap(entry)) << name;
      EXPECT_EQ(ReadFile("MAP/" + std::string(name)), map) << name;
    }
    EXPECT_EQ(ReadFile("TEXTURES"), "mine");
  }
}

// A held texture deleted from the map lets its bytes go: a map left with none is empty again.
TEST_F(HeldTexturesTest, DeletingTheLastHeldTextureLeavesTheMapEmpty) {
  std::vector<int32_t> wall{1, -1, -1, -1}, none(4, -1);
  WriteFile("m.map", MakeMap({{"red.bmp", FlatBmp(0xC0, 0x10, 0x20)}}, 1, 2, 2, wall, none, none));
  LoadMap("m.map");
  ASSERT_LT(TextureList(0).Handle, -1);
  EXPECT_EQ(TextureListIsEmpty(), 0);
  CurrentTexture = static_cast<float>(TextureList(0).Handle);
  DeleteTexture();
  EXPECT_TRUE(HeldTextures.empty());
  EXPECT_EQ(TextureListIsEmpty(), 1);
  std::string entry = "saved.MAP";
  EXPECT_FALSE(SaveMap(entry));
  EXPECT_FALSE(std::filesystem::exists("MAP/saved.MAP"));
}

}  // namespace
