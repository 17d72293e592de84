// Reading a map file into the world: texture files in "SWAPP", hardware images, cells, and the
// refusal of files that cannot be trusted.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/backend.h"
#include "support/deadline_run.h"
#include "support/file_size_limit.h"
#include "support/other_user.h"
#include "support/pipes_and_sockets.h"
#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

namespace fs = std::filesystem;

class WorldLoader : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
  }

  static std::string ImageFile(const std::string& extension, Color color) {
    return ImageFileBytes(extension, color);
  }

  static int ErrorsNumbered(int number) {
    int n = 0;
    for (const ErrorRecord& e : error_log()) n += e.number == number;
    return n;
  }

  void TearDown() override {
    held_write_step_set(nullptr);
    MapFolderTest::TearDown();
  }

  static bool WorldIsEmpty() {
    return array_ubound(CellTable) == 0 && array_ubound(VertexTable) == 0 && MapColumns == 0 &&
           MapRows == 0;
  }

  // Images of the quads of cell c, which all carry one texture.
  static Handle ImageOfCell(int c) { return VertexTable(CellTable(c).FirstVertex).Image; }
};

const Color Red = 0xFFFF0000, Blue = 0xFF0000FF;

// What the boxes said, one line each: the title and the line naming the textures or the map.
std::string BoxesSaid() {
  std::string said;
  for (const headless::Box& box : headless::boxes()) {
    size_t at = box.text.find("Textures concerned");
    if (at == std::string::npos) at = box.text.find("Files concerned");
    said += box.title + ": " +
            (at == std::string::npos ? "" : box.text.substr(at, box.text.find('\n', at) - at)) +
            "\n";
  }
  return said;
}

TEST_F(WorldLoader, BuildsWallsThenFloorsThenCeilingsWithLoadedTextures) {
  // 4 x 3: walls at (1,1) and (2,1); floors everywhere; a ceiling over (2,1) and (0,0).
  std::vector<int32_t> wall(12, -1), floor(12, 2), ceiling(12, -1);
  wall[5] = 1, wall[6] = 1;
  ceiling[6] = 1, ceiling[0] = 2;
  WriteFile("m.map", MakeMap({{"w.png", ImageFile("png", Red)}, {"f.bmp", ImageFile("bmp", Blue)}},
                             0, 4, 3, wall, floor, ceiling));
  LoadWorld("m.map");
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(ReadFile("SWAPP/w.png"), ImageFile("png", Red));
  EXPECT_EQ(ReadFile("SWAPP/f.bmp"), ImageFile("bmp", Blue));

  EXPECT_EQ(MapColumns, 4);
  EXPECT_EQ(MapRows, 3);
  EXPECT_EQ(array_ubound(WallFlagGrid, 1), 4);
  EXPECT_EQ(array_ubound(WallFlagGrid, 2), 3);
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(WallFlagGrid(x, 3), 0);
  for (int y = 0; y <= 3; ++y) EXPECT_EQ(WallFlagGrid(4, y), 0);
  EXPECT_EQ(WallFlagGrid(1, 1), 1);
  EXPECT_EQ(WallFlagGrid(2, 1), 1);

  // Two walls side by side (codes 4 and 2), ten floors where no wall stands, two ceilings.
  ASSERT_EQ(array_ubound(CellTable), 2 + 10 + 2);
  EXPECT_EQ(CellTable(1).X, 1);
  EXPECT_EQ(CellTable(2).X, 2);
  EXPECT_EQ(CellTable(1).LastVertex - CellTable(1).FirstVertex + 1, 12);  // code 4
  EXPECT_EQ(CellTable(3).X, 0);                                             // first floor
  EXPECT_EQ(CellTable(3).Z, 0);
  EXPECT_EQ(CellTable(13).X, 0);  // ceilings: (0,0) then (2,1)
  EXPECT_EQ(CellTable(14).X, 2);
  EXPECT_EQ(CellTable(14).Z, 1);

  const Handle wall_image = ImageOfCell(1), floor_image = ImageOfCell(3);
  EXPECT_LE(wall_image, HARDWARE_FIRST);
  EXPECT_LE(floor_image, HARDWARE_FIRST);
  EXPECT_EQ(pixel_get(wall_image, 1, 1), Red);
  EXPECT_EQ(pixel_get(floor_image, 1, 1), Blue);
  EXPECT_EQ(ImageOfCell(13), floor_image);
  EXPECT_EQ(ImageOfCell(14), wall_image);
}

// No file at the name, whether its folder is there or not: "File not found" naming the path,
// an empty world, and nothing made.
TEST_F(WorldLoader, AMissingMapGivesAnEmptyWorldAndMakesNoFile) {
  fs::create_directory("map");
  LoadWorld("map/nothing.map");
  LoadWorld("nofolder/nothing.map");
  EXPECT_TRUE(WorldIsEmpty());
  EXPECT_FALSE(fs::exists("map/nothing.map"));
  EXPECT_FALSE(fs::exists("nofolder"));
  EXPECT_FALSE(fs::exists("SWAPP"));
  EXPECT_EQ(BoxesSaid(), "Unhandled Error #53: Files concerned: 1, the first \"map/nothing.map\"\n"
                         "Unhandled Error #53: Files concerned: 1, the first "
                         "\"nofolder/nothing.map\"\n");
}

TEST_F(WorldLoader, HostileAndDamagedFilesAreRefusedWhole) {
  std::vector<int32_t> one(1, 1);
  const std::string good = MakeMap({{"a.png", ImageFile("png", Red)}}, 0, 1, 1, one, one, one);
  std::string lower = good;
  lower.replace(0, 5, "map3d");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"lower-case signature", lower},
      {"empty file", ""},
      {"cut inside the header", good.substr(0, 12)},
      {"cut inside the texture", good.substr(0, 40)},
      {"last layer value missing", good.substr(0, good.size() - 4)},
      {"texture count beyond the file", Bytes().raw("MAP3D").i32(0x7FFFFFFF).i32(0).i32(0).i32(0).s},
      {"negative texture count", Bytes().raw("MAP3D").i32(-5).i32(0).i32(21).i32(21).i32(1).i32(1).s},
      {"texture size beyond the file",
       Bytes().raw("MAP3D").i32(1).i32(0).i32(30).i32(30).i32(1).i32(1 << 30).raw("a").i32(1).i32(1).s},
      {"grid beyond the file",
       Bytes().raw("MAP3D").i32(1).i32(0).i32(30).i32(30).i32(1).i32(0).raw("a").i32(50000).i32(50000).s},
      {"wrong grid data offset",
       Bytes().raw("MAP3D").i32(1).i32(0).i32(30).i32(99).i32(1).i32(0).raw("a").i32(1).i32(1)
           .i32(1).i32(1).i32(1).s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::reset();
    ViewerReset();
    WriteFile("h.map", c.bytes);
    LoadWorld("h.map");
    EXPECT_TRUE(WorldIsEmpty());
    EXPECT_EQ(array_ubound(WallFlagGrid, 1), 0);
    EXPECT_FALSE(fs::exists("SWAPP"));
    EXPECT_EQ(BoxesSaid(), "Unhandled Error: Files concerned: 1, the first \"h.map\"\n");
    ASSERT_EQ(headless::boxes().size(), 1u);
    EXPECT_NE(headless::boxes()[0].text.find("\nUnsupported MAP format.\n"), std::string::npos);
  }
}

// Every entry under a folder, as paths from it, sorted.
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    paths.push_back(fs::relative(e.path(), folder).generic_string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A name no folder can hold is written inside the scratch folder under a file name made from
// it and loads like any other; names that come to one file name each show their own bytes.
// An empty name with bytes is such a name; without bytes it is an empty slot.
TEST_F(WorldLoader, NamesNoFolderCanHoldLoadUnderFileNamesMadeFromThem) {
  const std::string names[] = {"sub/y.png", "C:x.png", "..", "/abs.png", "\\back.png", "",
                               "..\\up.png", ".", std::string("a\0b.png", 7), "plain.png"};
  const int n = static_cast<int>(std::size(names));
  std::vector<std::pair<std::string, std::string>> textures;
  std::vector<Color> colors;
  std::vector<int32_t> wall, empty(static_cast<size_t>(n), -1);
  for (int k = 0; k < n; ++k) {
    colors.push_back(0xFF000000u | static_cast<Color>(0x1F3D5B * (k + 1)));
    textures.emplace_back(names[k], ImageFile("png", colors.back()));
    wall.push_back(k + 1);
  }
  // Last, an empty slot as the editor writes one (no name, no bytes): no file, no report.
  textures.emplace_back("", "");
  wall.push_back(n + 1), empty.push_back(-1);
  fs::create_directory("inner");
  WriteFile("inner/m.map", MakeMap(textures, 0, n + 1, 1, wall, empty, empty));
  fs::current_path("inner");
  LoadWorld("m.map");
  fs::current_path("..");
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(Tree("."), (std::vector<std::string>{
                           "inner", "inner/SWAPP", "inner/SWAPP/abs.png", "inner/SWAPP/b.png",
                           "inner/SWAPP/back.png", "inner/SWAPP/plain.png", "inner/SWAPP/texture",
                           "inner/SWAPP/up.png", "inner/SWAPP/x.png", "inner/SWAPP/y.png",
                           "inner/m.map"}));
  EXPECT_EQ(ReadFile("inner/SWAPP/texture"), textures[7].second);  // ".", the last of three
  ASSERT_EQ(array_ubound(CellTable), n + 1);
  for (int c = 1; c <= n; ++c) {
    EXPECT_LE(ImageOfCell(c), HARDWARE_FIRST) << c;
    EXPECT_EQ(pixel_get(ImageOfCell(c), 0, 0), colors[static_cast<size_t>(c - 1)]) << c;
  }
  EXPECT_EQ(ImageOfCell(n + 1), 0);
}

// Names that a cut to the limit would leave empty, ".", ".." or hidden are written under
// "texture", their extension kept, inside the scratch folder, and each loads.
TEST_F(WorldLoader, NamesACutWouldLeaveNothingOfLoadUnderTexture) {
  const std::string names[] = {std::string(300, '\x80') + ".png", ".A" + std::string(299, '\x80') + ".",
                               std::string(300, '\x80')};
  const int n = static_cast<int>(std::size(names));
  std::vector<std::pair<std::string, std::string>> textures;
  std::vector<Color> colors;
  std::vector<int32_t> wall, empty(static_cast<size_t>(n), -1);
  for (int k = 0; k < n; ++k) {
    colors.push_back(0xFF000000u | static_cast<Color>(0x3D5B1F * (k + 1)));
    textures.emplace_back(names[k], ImageFile("png", colors.back()));
    wall.push_back(k + 1);
  }
  WriteFile("m.map", MakeMap(textures, 0, n, 1, wall, empty, empty));
  LoadWorld("m.map");
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(Tree("SWAPP"), (std::vector<std::string>{"texture", "texture.png"}));
  EXPECT_EQ(ReadFile("SWAPP/texture.png"), textures[0].second);
  EXPECT_EQ(ReadFile("SWAPP/texture"), textures[2].second);  // the last of two
  ASSERT_EQ(array_ubound(CellTable), n);
  for (int c = 1; c <= n; ++c)
    EXPECT_EQ(pixel_get(ImageOfCell(c), 0, 0), colors[static_cast<size_t>(c - 1)]) << c;
}

TEST_F(WorldLoader, TwoEntriesOfOneNameEachKeepTheirOwnBytes) {
  std::vector<int32_t> wall = {1, 2}, empty(2, -1);
  WriteFile("m.map", MakeMap({{"same.png", ImageFile("png", Red)}, {"same.png", ImageFile("png", Blue)}},
                             0, 2, 1, wall, empty, empty));
  LoadWorld("m.map");
  ASSERT_EQ(array_ubound(CellTable), 2);
  EXPECT_EQ(pixel_get(ImageOfCell(1), 0, 0), Red);
  EXPECT_EQ(pixel_get(ImageOfCell(2), 0, 0), Blue);
  EXPECT_EQ(ReadFile("SWAPP/same.png"), ImageFile("png", Blue));
}

TEST_F(WorldLoader, AnExistingLongerTextureIsReplacedWhole) {
  fs::create_directory("SWAPP");
  WriteFile("SWAPP/t.png", std::string(5000, 'x'));
  std::vector<int32_t> wall = {1}, empty(1, -1);
  const std::string png = ImageFile("png", Red);
  WriteFile("m.map", MakeMap({{"t.png", png}}, 0, 1, 1, wall, empty, empty));
  LoadWorld("m.map");
  EXPECT_EQ(ReadFile("SWAPP/t.png"), png);
}

// What stands in the scratch folder under a texture's name, in any letter case, is removed
// before the texture is written: a link itself, never what it points to.
TEST_F(WorldLoader, ScratchEntriesOfATexturesNameGoThemselvesNeverWhatTheyPointTo) {
  fs::create_directories("elsewhere/folder");
  WriteFile("elsewhere/mine.png", "the user's own");
  WriteFile("elsewhere/folder/inside", "inside");
  const fs::path outside = fs::absolute("elsewhere");
  fs::create_directory("SWAPP");
  fs::create_symlink(outside / "mine.png", "SWAPP/t1.png");
  fs::create_symlink(outside / "missing.png", "SWAPP/T2.PNG");
  fs::create_directory_symlink(outside / "folder", "SWAPP/T3.png");
  WriteFile("SWAPP/t4.png", "old");
  WriteFile("SWAPP/T4.PNG", "older");
  const std::string red = ImageFile("png", Red), blue = ImageFile("png", Blue);
  std::vector<int32_t> wall = {1, 2, 3, 4}, empty(4, -1);
  WriteFile("m.map", MakeMap({{"t1.png", red}, {"t2.png", blue}, {"t3.png", red}, {"t4.png", blue}},
                             0, 4, 1, wall, empty, empty));
  LoadWorld("m.map");
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(ReadFile("elsewhere/mine.png"), "the user's own");
  EXPECT_FALSE(fs::exists(fs::symlink_status("elsewhere/missing.png")));
  EXPECT_EQ(ReadFile("elsewhere/folder/inside"), "inside");
  EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere/folder"), fs::directory_iterator()), 1);
  std::vector<std::string> scratch;
  for (const auto& e : fs::directory_iterator("SWAPP")) {
    scratch.push_back(e.path().filename());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(e.path()))) << e.path();
  }
  std::sort(scratch.begin(), scratch.end());
  EXPECT_EQ(scratch, (std::vector<std::string>{"t1.png", "t2.png", "t3.png", "t4.png"}));
  EXPECT_EQ(ReadFile("SWAPP/t1.png"), red);
  EXPECT_EQ(ReadFile("SWAPP/t2.png"), blue);
  EXPECT_EQ(ReadFile("SWAPP/t4.png"), blue);
  ASSERT_EQ(array_ubound(CellTable), 4);
  for (int c = 1; c <= 4; ++c)
    EXPECT_EQ(pixel_get(ImageOfCell(c), 0, 0), c % 2 == 1 ? Red : Blue) << c;
}

// The scratch folder is the viewer's own to empty: whatever stands under its exact name and is
// not a real folder goes itself, never what a link points to, and a real folder takes its place.
// An entry of other letter case is the user's: a real folder is used as it stands, anything else
// stays as it was, the scratch folder made beside it. The user's folder a link led to keeps its
// files byte for byte, though the map's textures bear their names.
TEST_F(WorldLoader, AScratchFolderThatIsNotARealFolderGivesWayToOne) {
  enum Standing { LINK_TO_FOLDER, DANGLING_LINK, FILE, FILE_BESIDE_FOLDER, FOLDER };
  const struct {
    const char* what;
    const char* name;
    Standing standing;
    const char* used;  // the folder the textures go into
  } cases[] = {
      {"a link to the user's folder", "SWAPP", LINK_TO_FOLDER, "SWAPP"},
      {"a link of other case to the user's folder", "swapp", LINK_TO_FOLDER, "SWAPP"},
      {"a link to a missing folder", "SWAPP", DANGLING_LINK, "SWAPP"},
      {"a link of other case to a missing folder", "Swapp", DANGLING_LINK, "SWAPP"},
      {"a file", "SWAPP", FILE, "SWAPP"},
      {"a file of other case", "swapp", FILE, "SWAPP"},
      {"a file of other case beside the folder", "Swapp", FILE_BESIDE_FOLDER, "SWAPP"},
      {"a folder of other case", "swapp", FOLDER, "swapp"},
  };
  const std::string photo = ImageFile("png", Blue), letter = "Dear user,\r\n";
  const std::string red = ImageFile("png", Red), bmp = ImageFile("bmp", Blue);
  std::vector<int32_t> wall = {1, 2}, empty(2, -1);
  WriteFile("m.map", MakeMap({{"PHOTO.PNG", red}, {"letter.txt", bmp}}, 0, 2, 1, wall, empty, empty));
  const fs::path user = fs::absolute("user");
  for (const auto& c : cases) {
    ViewerReset();
    for (const char* old : {"SWAPP", "swapp", "Swapp", "user"}) fs::remove_all(old);
    fs::create_directory(user);
    WriteFile("user/photo.png", photo);
    WriteFile("user/letter.txt", letter);
    switch (c.standing) {
      case LINK_TO_FOLDER: fs::create_directory_symlink(user, c.name); break;
      case DANGLING_LINK: fs::create_directory_symlink(user / "missing", c.name); break;
      case FILE: WriteFile(c.name, "a file"); break;
      case FILE_BESIDE_FOLDER:
        WriteFile(c.name, "a file");
        fs::create_directory("SWAPP");
        break;
      case FOLDER: fs::create_directory(c.name); break;
    }
    const fs::file_type kind = fs::symlink_status(c.name).type();
    const bool users = std::string(c.name) != "SWAPP";  // an entry of other case stays
    LoadWorld("m.map");
    EXPECT_TRUE(error_log().empty()) << c.what;
    EXPECT_EQ(Tree("user"), (std::vector<std::string>{"letter.txt", "photo.png"})) << c.what;
    EXPECT_EQ(ReadFile("user/photo.png"), photo) << c.what;
    EXPECT_EQ(ReadFile("user/letter.txt"), letter) << c.what;
    std::vector<std::string> top, expected{c.used};
    if (users && expected[0] != c.name) expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string name = e.path().filename();
      if (name != "m.map" && name != "user") top.push_back(name);
    }
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, expected) << c.what;
    if (users) {
      EXPECT_EQ(fs::symlink_status(c.name).type(), kind) << c.what;
      if (kind == fs::file_type::regular) {
        EXPECT_EQ(ReadFile(c.name), "a file") << c.what;
      }
    }
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(c.used))) << c.what;
    EXPECT_EQ(ReadFile(std::string(c.used) + "/PHOTO.PNG"), red) << c.what;
    EXPECT_EQ(ReadFile(std::string(c.used) + "/letter.txt"), bmp) << c.what;
    ASSERT_EQ(array_ubound(CellTable), 2) << c.what;
    EXPECT_EQ(pixel_get(ImageOfCell(1), 0, 0), Red) << c.what;
    EXPECT_EQ(pixel_get(ImageOfCell(2), 0, 0), Blue) << c.what;
  }
}

// Another program puts a link to the user's folder under the scratch folder's name between one
// texture and the next (the scratch folder itself moved aside): the load goes on in the folder it
// opened, and every file of the user's, named as the map's textures are, keeps its bytes.
TEST_F(WorldLoader, AScratchFolderSwappedForALinkDuringTheLoadChangesNothingOutside) {
  const int n = 6;
  std::vector<std::pair<std::string, std::string>> textures;
  std::vector<Color> colors;
  std::vector<int32_t> wall, empty(static_cast<size_t>(n), -1);
  fs::create_directory("user");
  for (int k = 1; k <= n; ++k) {
    colors.push_back(0xFF000000u | static_cast<Color>(0x2F4D6B * k));
    textures.emplace_back("t" + std::to_string(k) + ".png", ImageFile("png", colors.back()));
    wall.push_back(k);
    WriteFile("user/t" + std::to_string(k) + ".png", "the user's " + std::to_string(k));
  }
  WriteFile("m.map", MakeMap(textures, 0, n, 1, wall, empty, empty));
  int made = 0;
  held_write_step_set([&made](const std::string&) {
    if (++made != 2) return;
    fs::rename("SWAPP", "aside");
    fs::create_directory_symlink(fs::absolute("user"), "SWAPP");
  });
  LoadWorld("m.map");
  held_write_step_set(nullptr);
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(made, n);
  ASSERT_EQ(Tree("user").size(), size_t(n));
  for (int k = 1; k <= n; ++k) {
    EXPECT_EQ(ReadFile("user/t" + std::to_string(k) + ".png"), "the user's " + std::to_string(k));
    EXPECT_EQ(ReadFile("aside/t" + std::to_string(k) + ".png"), textures[size_t(k - 1)].second);
  }
  ASSERT_EQ(array_ubound(CellTable), n);
  for (int c = 1; c <= n; ++c) EXPECT_EQ(pixel_get(ImageOfCell(c), 0, 0), colors[size_t(c - 1)]) << c;
}

// A scratch folder that cannot be made (here the program's folder is gone) costs one box, not
// one for every texture, and that box counts every texture it left out; the walls still stand,
// without pictures.
TEST_F(WorldLoader, AScratchFolderThatCannotBeMadeIsReportedOnce) {
  std::vector<int32_t> wall = {1, 2, 3}, empty(3, -1);
  const std::string png = ImageFile("png", Red);
  WriteFile("m.map", MakeMap({{"a.png", png}, {"b.png", png}, {"c.png", png}}, 0, 3, 1, wall,
                             empty, empty));
  const std::string map = fs::absolute("m.map");
  const fs::path gone = fs::absolute("gone");
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);
  LoadWorld(map);
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error #76");
  const std::string said = "Path not found\nTextures concerned: 3, the first \"a.png\"";
  EXPECT_NE(headless::boxes()[0].text.find(said), std::string::npos) << headless::boxes()[0].text;
  for (const ErrorRecord& e : error_log()) EXPECT_EQ(e.number, ERR_PATH_NOT_FOUND);
  ASSERT_EQ(array_ubound(CellTable), 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(ImageOfCell(c), 0) << c;
  EXPECT_EQ(WallFlagGrid(0, 0), 1);
}

// A folder under a texture's name is nobody's to remove: one report, and the texture goes
// without a picture.
TEST_F(WorldLoader, AFolderUnderATexturesNameIsReportedOnce) {
  fs::create_directories("SWAPP/T.PNG");
  std::vector<int32_t> wall = {1, 2}, empty(2, -1);
  WriteFile("m.map", MakeMap({{"t.png", ImageFile("png", Red)}, {"u.png", ImageFile("png", Blue)}},
                             0, 2, 1, wall, empty, empty));
  LoadWorld("m.map");
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_last(), ERR_PERMISSION);
  EXPECT_TRUE(fs::is_empty("SWAPP/T.PNG"));
  ASSERT_EQ(array_ubound(CellTable), 2);
  EXPECT_EQ(ImageOfCell(1), 0);
  EXPECT_EQ(pixel_get(ImageOfCell(2), 0, 0), Blue);
}

// A write the host refuses part way (the file size limit stands in for a full disk): one
// report, no part of that texture's file left (nor the file an earlier run left under its
// name), and the textures after it written whole.
TEST_F(WorldLoader, ATextureThatCannotBeWrittenWholeLeavesNoFile) {
  const std::string small = ImageFile("png", Red), big = ImageFileBytes("bmp", Blue, 64),
                    last = ImageFile("png", Blue);
  ASSERT_GT(big.size(), 8192u);
  fs::create_directory("SWAPP");
  WriteFile("SWAPP/big.bmp", "from an earlier run");
  std::vector<int32_t> wall = {1, 2, 3}, empty(3, -1);
  WriteFile("m.map", MakeMap({{"small.png", small}, {"big.bmp", big}, {"last.png", last}}, 0, 3,
                             1, wall, empty, empty));
  const FileSizeLimit limit = LimitFileSize(4096);
  LoadWorld("m.map");
  EndFileSizeLimit(limit);
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_last(), ERR_PATH_ACCESS);
  EXPECT_FALSE(fs::exists(fs::symlink_status("SWAPP/big.bmp")));
  EXPECT_EQ(ReadFile("SWAPP/small.png"), small);
  EXPECT_EQ(ReadFile("SWAPP/last.png"), last);
  ASSERT_EQ(array_ubound(CellTable), 3);
  EXPECT_EQ(pixel_get(ImageOfCell(1), 0, 0), Red);
  EXPECT_EQ(ImageOfCell(2), 0);
  EXPECT_EQ(pixel_get(ImageOfCell(3), 0, 0), Blue);
}

// The same under a shell's `ulimit -f 100` with the program's own start-up: a 206 KB texture
// is refused part way and the viewer goes on with one box and the other textures.
TEST_F(WorldLoader, UnderAShellsFileSizeLimitTheViewerGoesOnAndLeavesNothingCut) {
  const std::string small = ImageFile("png", Red), huge = ImageFileBytes("bmp", Blue, 262);
  ASSERT_GT(huge.size(), 200000u);
  std::vector<int32_t> wall = {1, 2}, empty(2, -1);
  WriteFile("m.map", MakeMap({{"huge.bmp", huge}, {"small.png", small}}, 0, 2, 1, wall, empty,
                             empty));
  const DeadlineRun run = RunWithDeadline([] {
    StartUnderFileSizeLimit(100 * 1024);
    const size_t before = headless::boxes().size();
    LoadWorld("m.map");
    std::string said;
    const size_t boxes = headless::boxes().size() - before;
    if (boxes != 1) said += std::to_string(boxes) + " boxes; ";
    if (array_ubound(CellTable) != 2 || ImageOfCell(1) != 0) said += "the refused texture shows; ";
    if (array_ubound(CellTable) == 2 && pixel_get(ImageOfCell(2), 0, 0) != Red)
      said += "the small texture does not show; ";
    return said;
  });
  EXPECT_TRUE(run.ended) << "ended by the host part way through a write";
  EXPECT_EQ(run.said, "");
  EXPECT_FALSE(fs::exists(fs::symlink_status("SWAPP/huge.bmp")));
  EXPECT_EQ(ReadFile("SWAPP/small.png"), small);
}

TEST_F(WorldLoader, ATextureThatWillNotLoadIsReportedOnceAndItsWallsStillBlock) {
  std::vector<int32_t> wall = {1, 2, -1}, floor = {-1, -1, 1}, empty(3, -1);
  WriteFile("m.map", MakeMap({{"bad.png", "not an image"}, {"empty.png", ""}}, 0, 3, 1, wall,
                             floor, empty));
  LoadWorld("m.map");
  EXPECT_EQ(ErrorsNumbered(ERR_INVALID_HANDLE), 2);  // one for each texture
  EXPECT_EQ(error_log().size(), 2u);
  EXPECT_TRUE(fs::exists("SWAPP/empty.png"));
  EXPECT_EQ(fs::file_size("SWAPP/empty.png"), 0u);
  ASSERT_EQ(array_ubound(CellTable), 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(ImageOfCell(c), 0);
  EXPECT_EQ(WallFlagGrid(0, 0), 1);
  EXPECT_EQ(WallFlagGrid(1, 0), 1);
}

TEST_F(WorldLoader, LayerValuesNamingNoTextureBuildNothingAndAreReportedOnce) {
  // Values 0 and 3 (above N = 2) in every layer; one good wall at (4, 0).
  std::vector<int32_t> wall = {0, 3, 0, 3, 1}, floor = {0, 3, -1, 1, 1}, ceiling = {3, 0, 0, -1, 2};
  const std::string png = ImageFile("png", Red);
  WriteFile("m.map", MakeMap({{"a.png", png}, {"b.png", png}}, 0, 5, 1, wall, floor, ceiling));
  LoadWorld("m.map");
  EXPECT_EQ(ErrorsNumbered(ERR_SUBSCRIPT), 1);
  EXPECT_EQ(error_log().size(), 1u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(WallFlagGrid(x, 0), 0) << x;  // no invisible walls
  EXPECT_EQ(WallFlagGrid(4, 0), 1);
  // The good wall, the floor at (3, 0) (no wall there), the ceiling at (4, 0).
  ASSERT_EQ(array_ubound(CellTable), 3);
  EXPECT_EQ(CellTable(1).X, 4);
  EXPECT_EQ(CellTable(2).X, 3);
  EXPECT_EQ(CellTable(3).X, 4);
}

TEST_F(WorldLoader, OnlyLayerValuesThatAreUsedAreReported) {
  // A floor value under a wall is never looked up, so it cannot name a missing texture.
  const struct {
    const char* what;
    int32_t wall, floor, ceiling;
    int reports;
  } cases[] = {
      {"floor above N under a wall", 1, 5, -1, 0},
      {"floor 0 under a wall", 1, 0, 1, 0},
      {"floor above N without a wall", -1, 5, -1, 1},
      {"ceiling above N over a wall", 1, -1, 5, 1},
      {"wall above N", 5, -1, -1, 1},
      {"all of them", 5, 5, 5, 1},
  };
  const std::string png = ImageFile("png", Red);
  for (const auto& c : cases) {
    ViewerReset();
    error_log_clear();
    WriteFile("m.map", MakeMap({{"a.png", png}}, 0, 1, 1, {c.wall}, {c.floor}, {c.ceiling}));
    LoadWorld("m.map");
    EXPECT_EQ(ErrorsNumbered(ERR_SUBSCRIPT), c.reports) << c.what;
    EXPECT_EQ(error_log().size(), size_t(c.reports)) << c.what;
  }
}

TEST_F(WorldLoader, FloorUnderAWallIsIgnoredAndCeilingOverItIsBuilt) {
  std::vector<int32_t> one = {1};
  WriteFile("m.map", MakeMap({{"a.png", ImageFile("png", Red)}}, 0, 1, 1, one, one, one));
  LoadWorld("m.map");
  ASSERT_EQ(array_ubound(CellTable), 2);
  EXPECT_EQ(CellTable(2).LastVertex - CellTable(2).FirstVertex + 1, 4);
  EXPECT_EQ(VertexTable(CellTable(2).FirstVertex).Y, 2.0f);
}

TEST_F(WorldLoader, AllEmptyLayersStillWriteTheTextures) {
  std::vector<int32_t> empty(4, -1);
  WriteFile("m.map", MakeMap({{"a.png", ImageFile("png", Red)}}, 0, 2, 2, empty, empty, empty));
  LoadWorld("m.map");
  EXPECT_EQ(array_ubound(CellTable), 0);
  EXPECT_TRUE(fs::exists("SWAPP/a.png"));
  EXPECT_EQ(MapColumns, 2);
}

// ---------------------------------------------------------------- one box per load and cause

// Six textures on six walls of a 6 by 1 map: the first five `failing`, the last a red picture.
std::string SixTextures(const std::string& failing) {
  std::vector<std::pair<std::string, std::string>> textures;
  for (int k = 1; k <= 5; ++k) textures.push_back({"x" + std::to_string(k) + ".png", failing});
  textures.push_back({"good.png", ImageFileBytes("png", Red)});
  std::vector<int32_t> wall{1, 2, 3, 4, 5, 6}, empty(6, -1);
  return MakeMap(textures, 0, 6, 1, wall, empty, empty);
}

// A received map whose textures fail alike costs one box for the load, saying how many it
// concerns and naming the first; the texture that does not fail still loads. The file size
// limit stands in for a full disk.
TEST_F(WorldLoader, TexturesThatFailAlikeCostOneBoxForTheLoad) {
  const struct {
    const char* what;
    std::string bytes;
    bool full_disk;
    std::string said;
  } cases[] = {
      {"bytes that are no picture", "no picture at all", false,
       "Unhandled Error #258: Textures concerned: 5, the first \"x1.png\"\n"},
      {"a full disk", ImageFileBytes("bmp", Blue, 64), true,
       "Unhandled Error #75: Textures concerned: 5, the first \"x1.png\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::reset();
    ViewerReset();
    fs::remove_all("SWAPP");
    WriteFile("m.map", SixTextures(c.bytes));
    FileSizeLimit limit{};
    if (c.full_disk) limit = LimitFileSize(4096);
    LoadWorld("m.map");
    if (c.full_disk) EndFileSizeLimit(limit);
    EXPECT_EQ(BoxesSaid(), c.said);
    EXPECT_EQ(error_log().size(), 5u);  // each failure still known to the step it stopped
    ASSERT_EQ(array_ubound(CellTable), 6);
    for (int cell = 1; cell <= 5; ++cell) EXPECT_EQ(ImageOfCell(cell), 0) << cell;
    EXPECT_EQ(pixel_get(ImageOfCell(6), 0, 0), Red);
  }
}

// A scratch folder the user may not write into: one box for all the textures.
TEST_F(WorldLoader, AScratchFolderThatCannotBeWrittenIntoCostsOneBox) {
  WriteFile("m.map", SixTextures(ImageFileBytes("png", Blue)));
  fs::create_directory("SWAPP");
  fs::permissions("SWAPP", fs::perms(0555));
  const OtherUserRun run = RunAsOtherUser([] {
    LoadWorld("m.map");
    std::string said = BoxesSaid();
    if (said != "Unhandled Error #70: Textures concerned: 6, the first \"x1.png\"\n")
      return "boxes: " + said;
    if (array_ubound(CellTable) != 6) return std::string("not every wall was built");
    return std::string();
  });
  fs::permissions("SWAPP", fs::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER)
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
  EXPECT_TRUE(fs::is_empty("SWAPP"));
}

// The line of a box that names the map "map/x.map".
const std::string NamesXMap = "Files concerned: 1, the first \"map/x.map\"\n";

// A map that stands but cannot be opened (a pipe, a socket, a device, a file its user may not
// read) costs the open's one box, naming it, and nothing is read from the number that never
// opened. No open waits for another program.
TEST_F(WorldLoader, AMapThatCannotBeOpenedCostsOneBox) {
  fs::create_directory("map");
  const struct {
    const char* what;
    std::function<bool()> make;
    bool other_user;
    std::string said;
  } cases[] = {
      {"a pipe", [] { return MakePipe("map/x.map"); }, false,
       "Unhandled Error #75: " + NamesXMap},
      {"a socket", [] { return MakeSocket("map/x.map"); }, false,
       "Unhandled Error #75: " + NamesXMap},
      {"a device", [] { fs::create_symlink("/dev/null", "map/x.map"); return true; }, false,
       "Unhandled Error #75: " + NamesXMap},
      {"a file its user may not read",
       [] {
         write_file("map/x.map", SixTextures("x"));
         fs::permissions("map/x.map", fs::perms::owner_write);
         return true;
       },
       true, "Unhandled Error #70: " + NamesXMap},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("map/x.map");
    ASSERT_TRUE(c.make());
    auto part = [] {
      LoadWorld("map/x.map");
      std::string said = BoxesSaid();
      if (!WorldIsEmpty()) said += "a world was built";
      return said;
    };
    std::string said;
    if (c.other_user) {
      const OtherUserRun run = RunAsOtherUser(part);
      if (run.outcome == OtherUserRun::NO_OTHER_USER) continue;
      EXPECT_EQ(run.outcome, OtherUserRun::RAN);
      said = run.said;
    } else {
      const DeadlineRun run = RunWithDeadline(part);
      EXPECT_TRUE(run.ended);
      said = run.said;
    }
    EXPECT_EQ(said, c.said);
    EXPECT_FALSE(fs::exists("SWAPP"));
  }
}

// The map found at its name and gone before it is opened (removed, or turned into a link that
// leads nowhere), held here between the two steps: reading it makes nothing, neither in its
// place nor where the link leads; the open's one box says it is not found.
TEST_F(WorldLoader, AMapGoneBeforeItsOpenIsNeverMade) {
  fs::create_directories("map");
  fs::create_directories("outside");
  const struct {
    const char* what;
    bool link;
  } cases[] = {{"removed", false}, {"a link that leads nowhere", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::reset();
    ViewerReset();
    WriteFile("map/x.map", SixTextures("x"));
    ASSERT_TRUE(file_exists("map/x.map"));
    fs::remove("map/x.map");
    if (c.link) fs::create_symlink("../outside/made.map", "map/x.map");
    LoadWorldFound("map/x.map");
    EXPECT_EQ(fs::exists(fs::symlink_status("map/x.map")), c.link);
    EXPECT_TRUE(fs::is_empty("outside"));
    EXPECT_EQ(BoxesSaid(), "Unhandled Error #53: " + NamesXMap);
    EXPECT_TRUE(WorldIsEmpty());
    fs::remove("map/x.map");
  }
}

// Names longer than a folder's entry may be go under names cut to the limit, their extension
// kept, and load like any other; two that come to one name each show their own bytes.
TEST_F(WorldLoader, NamesLongerThanAFileNameMayBeLoadUnderShortenedNames) {
  const std::string longest = std::string(251, 'a') + ".png";  // 255 bytes: as it is
  const std::string names[] = {std::string(300, 'b') + ".png", std::string(300, 'b') + "x.png",
                               longest, std::string(400, 'c')};
  std::vector<std::pair<std::string, std::string>> textures;
  const Color colors[] = {Red, Blue, 0xFF00FF00, 0xFF808080};
  for (size_t k = 0; k < std::size(names); ++k)
    textures.push_back({names[k], ImageFileBytes("png", colors[k])});
  std::vector<int32_t> wall{1, 2, 3, 4}, empty(4, -1);
  WriteFile("m.map", MakeMap(textures, 0, 4, 1, wall, empty, empty));
  LoadWorld("m.map");
  EXPECT_TRUE(headless::boxes().empty());
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(Tree("SWAPP"), (std::vector<std::string>{std::string(251, 'a') + ".png",
                                                     std::string(251, 'b') + ".png",
                                                     std::string(255, 'c')}));
  EXPECT_EQ(ReadFile("SWAPP/" + std::string(251, 'b') + ".png"), textures[1].second);  // the last
  ASSERT_EQ(array_ubound(CellTable), 4);
  for (int c = 1; c <= 4; ++c)
    EXPECT_EQ(pixel_get(ImageOfCell(c), 0, 0), colors[c - 1]) << c;
}

}  // namespace
