// "Load Map" and the texture folder: a received map never replaces a file of the user's; its
// textures are found there when the bytes already stand under the name, or go under the next
// free numbered name; nothing but a regular file is ever read there, and nothing waits; a
// texture file that cannot be written costs one box and nothing else, and one whose bytes the
// map no longer holds whole is not written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <span>

#include "platform/backend.h"
#include "support/deadline_run.h"
#include "support/file_size_limit.h"
#include "support/other_user.h"
#include "support/pipes_and_sockets.h"
#include "tests/editor_model/model_fixture.h"

namespace {

namespace fs = std::filesystem;

// Pictures that differ in bytes.
const std::string kMine = SmallBmp(1), kTheirs = SmallBmp(2), kOther = SmallBmp(3);
const fs::file_time_type kLongAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

class LoadTexturesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    fs::create_directory("TEXTURES");
    headless::box_answers(std::vector<bool>(50, true));
  }
  void TearDown() override {
    held_write_step_set(nullptr);
    ModelTest::TearDown();
  }
  static void EmptyTextureFolder() {
    fs::remove_all("TEXTURES");
    fs::create_directory("TEXTURES");
  }
  // Files already in the folder, each dated long ago so that any write shows.
  void Place(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) {
      WriteFile("TEXTURES/" + name, bytes);
      fs::last_write_time("TEXTURES/" + name, kLongAgo);
    }
  }
  // Every file of the folder with its bytes.
  static std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> files;
    for (auto& e : fs::directory_iterator("TEXTURES"))
      if (e.is_regular_file()) files[e.path().filename().string()] = ReadFile(e.path().string());
    return files;
  }
  static void ExpectUntouched(const std::map<std::string, std::string>& placed) {
    for (const auto& [name, bytes] : placed) {
      EXPECT_EQ(ReadFile("TEXTURES/" + name), bytes) << name;
      EXPECT_EQ(fs::last_write_time("TEXTURES/" + name), kLongAgo) << name;
    }
  }
  // Loads a 3 by 2 map of the given textures; wall cell k + 1 of row 1 shows texture k.
  static void LoadTextures(const std::vector<std::pair<std::string, std::string>>& textures) {
    std::vector<int32_t> wall(6, -1), none(6, -1);
    for (size_t k = 0; k < textures.size() && k < 3; ++k) wall[k] = static_cast<int32_t>(k) + 1;
    WriteFile("m.map", MakeMap(textures, 1, 3, 2, wall, none, none));
    LoadMap("m.map");
  }
  // Each texture loaded from the file its name became, and a save giving back every texture
  // under that name with its bytes, and the wall and floor cells.
  static void ExpectLoadedAndSavedBack(
      std::span<const std::pair<std::string, std::string>> names,
      const std::vector<std::pair<std::string, std::string>>& textures,
      const std::vector<int32_t>& wall, const std::vector<int32_t>& floor) {
    for (size_t k = 0; k < names.size(); ++k) {
      const TextureEntry& e = TextureList(static_cast<int>(k));
      EXPECT_EQ(e.FilePath, "TEXTURES\\" + names[k].second) << k;
      EXPECT_LT(e.Handle, -1) << k;
    }
    std::string saved_name = "back.MAP";
    ASSERT_TRUE(SaveMap(saved_name));
    const std::string saved = ReadFile("MAP/back.MAP");
    const auto* bytes = reinterpret_cast<const uint8_t*>(saved.data());
    MapLayout m;
    ASSERT_EQ(MapFileInspectBytes(bytes, saved.size(), m), MAP_OK);
    ASSERT_EQ(m.Entries.size(), names.size());
    for (size_t k = 0; k < names.size(); ++k) {
      const MapDirectoryEntry& e = m.Entries[k];
      EXPECT_EQ(e.Name, names[k].second) << k;
      EXPECT_EQ(saved.substr(static_cast<size_t>(e.Offset), static_cast<size_t>(e.Size)),
                textures[k].second)
          << k;
    }
    std::vector<int32_t> cells;
    MapFileLayerFromBytes(bytes, m, LAYER_WALL, cells);
    EXPECT_EQ(cells, wall);
    MapFileLayerFromBytes(bytes, m, LAYER_FLOOR, cells);
    EXPECT_EQ(cells, floor);
  }
};

TEST_F(LoadTexturesTest, TheSameBytesUnderTheNameInAnyCaseAreUsedAsTheyStand) {
  for (const char* mine : {"BRICKS.PNG", "bricks.png", "Bricks.Png"}) {
    SCOPED_TRACE(mine);
    EmptyTextureFolder();
    Place({{mine, kMine}});
    LoadTextures({{"BRICKS.PNG", kMine}});
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{mine, kMine}}));
    ExpectUntouched({{mine, kMine}});
    EXPECT_EQ(TextureList(0).FilePath, "TEXTURES\\BRICKS.PNG");
    EXPECT_LT(TextureList(0).Handle, -1);
    EXPECT_EQ(WallGrid(1, 1), TextureList(0).Handle);
  }
  EXPECT_TRUE(error_log().empty());
}

TEST_F(LoadTexturesTest, OtherBytesGoToTheNextFreeNumberedName) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> placed;
    std::string name;     // of the map's texture, whose bytes are kTheirs
    std::string written;  // the file made for it, "" when none is
    std::string path;     // its entry's FilePath
  };
  const Case cases[] = {
      {"the name in other case", {{"bricks.png", kMine}}, "BRICKS.PNG", "BRICKS 1.PNG",
       "TEXTURES\\BRICKS 1.PNG"},
      {"a chain of numbered names",
       {{"bricks.png", kMine}, {"BRICKS 1.PNG", kOther}, {"bricks 2.png", SmallBmp(4)}},
       "BRICKS.PNG", "BRICKS 3.PNG", "TEXTURES\\BRICKS 3.PNG"},
      {"a numbered name that holds the bytes",
       {{"bricks.png", kMine}, {"BRICKS 1.PNG", kOther}, {"Bricks 2.png", kTheirs}},
       "BRICKS.PNG", "", "TEXTURES\\BRICKS 2.PNG"},
      {"the bytes under the name in another of its cases",
       {{"Bricks.png", kMine}, {"bricks.png", kTheirs}}, "BRICKS.PNG", "", "TEXTURES\\bricks.png"},
      {"the bytes under the name in the case it leads to",
       {{"Bricks.png", kTheirs}, {"bricks.png", kMine}}, "BRICKS.PNG", "", "TEXTURES\\BRICKS.PNG"},
      {"the bytes under a numbered name in another of its cases",
       {{"Bricks.png", kMine}, {"bricks.png", kOther}, {"BRICKS 1.png", kOther},
        {"bricks 1.PNG", kTheirs}},
       "BRICKS.PNG", "", "TEXTURES\\bricks 1.PNG"},
      {"other bytes under the name in every case",
       {{"Bricks.png", kMine}, {"bricks.png", kOther}}, "BRICKS.PNG", "BRICKS 1.PNG",
       "TEXTURES\\BRICKS 1.PNG"},
      {"a longer file that begins with the bytes", {{"b.bmp", kTheirs + "x"}}, "b.bmp",
       "b 1.bmp", "TEXTURES\\b 1.bmp"},
      {"a name without extension", {{"wall", kMine}}, "wall", "wall 1", "TEXTURES\\wall 1"},
      {"dots before the extension", {{"old.wall.gif", kMine}}, "old.wall.gif",
       "old.wall 1.gif", "TEXTURES\\old.wall 1.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyTextureFolder();
    Place(c.placed);
    LoadTextures({{c.name, kTheirs}});
    std::map<std::string, std::string> want = c.placed;
    if (!c.written.empty()) want[c.written] = kTheirs;
    EXPECT_EQ(Folder(), want);
    ExpectUntouched(c.placed);
    EXPECT_EQ(TextureList(0).FilePath, c.path);
    EXPECT_LT(TextureList(0).Handle, -1);
    EXPECT_EQ(WallGrid(1, 1), TextureList(0).Handle);
  }
  EXPECT_TRUE(error_log().empty());
}

TEST_F(LoadTexturesTest, AFolderUnderTheNameIsPassedBy) {
  Place({{"a.bmp", kMine}});
  fs::create_directory("TEXTURES/A 1.BMP");
  LoadTextures({{"A.BMP", kTheirs}});
  EXPECT_EQ(ReadFile("TEXTURES/A 2.BMP"), kTheirs);
  EXPECT_EQ(TextureList(0).FilePath, "TEXTURES\\A 2.BMP");
  EXPECT_TRUE(fs::is_empty("TEXTURES/A 1.BMP"));
  ExpectUntouched({{"a.bmp", kMine}});
}

// A link under a texture's name is in use, whether or not it leads anywhere: nothing is
// written through it, and what it points to stays as it was. A link to a file that holds
// exactly the texture's bytes is used like that file, as reading it harms nothing.
TEST_F(LoadTexturesTest, ALinkUnderTheNameIsNeverWrittenThrough) {
  struct Case {
    const char* what;
    std::string link;    // its name in the folder
    std::string target;  // in "elsewhere"
    std::string path;    // the texture's FilePath
    bool written;        // whether "link 1.png" was made for it
  };
  const Case cases[] = {
      {"a link to a missing file", "link.png", "missing.png", "TEXTURES\\link 1.png", true},
      {"in other case", "LINK.PNG", "missing.png", "TEXTURES\\link 1.png", true},
      {"a link to a file of other bytes", "link.png", "mine.png", "TEXTURES\\link 1.png", true},
      {"a link to a folder", "link.png", "folder", "TEXTURES\\link 1.png", true},
      // Never followed, not even to compare: a link is only an entry in use.
      {"a link to a file of the same bytes", "link.png", "theirs.png", "TEXTURES\\link 1.png",
       true},
  };
  const fs::path elsewhere = fs::absolute("elsewhere");
  fs::create_directories(elsewhere / "folder");
  WriteFile("elsewhere/mine.png", kMine);
  WriteFile("elsewhere/theirs.png", kTheirs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyTextureFolder();
    fs::create_symlink(elsewhere / c.target, "TEXTURES/" + c.link);
    LoadTextures({{"link.png", kTheirs}});
    EXPECT_EQ(fs::read_symlink("TEXTURES/" + c.link), elsewhere / c.target);
    EXPECT_EQ(TextureList(0).FilePath, c.path);
    EXPECT_LT(TextureList(0).Handle, -1);
    size_t entries = std::distance(fs::directory_iterator("TEXTURES"), fs::directory_iterator());
    EXPECT_EQ(entries, c.written ? 2u : 1u);
    if (c.written) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("TEXTURES/link 1.png")));
      EXPECT_EQ(ReadFile("TEXTURES/link 1.png"), kTheirs);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "missing.png")));
    EXPECT_TRUE(fs::is_empty(elsewhere / "folder"));
    EXPECT_EQ(ReadFile("elsewhere/mine.png"), kMine);
    EXPECT_EQ(ReadFile("elsewhere/theirs.png"), kTheirs);
  }
  EXPECT_TRUE(error_log().empty());
}

// A named pipe or a socket under a texture's name is in use, and never read: a pipe with no
// writer would hold an open for reading for good. The texture goes under the next name.
TEST_F(LoadTexturesTest, APipeOrSocketUnderTheNameIsPassedByWithoutWaiting) {
  struct Case {
    const char* what;
    bool link;  // the entry is a link to what is made elsewhere
    bool pipe;  // a named pipe, else a socket
  };
  const Case cases[] = {{"a named pipe", false, true},
                        {"a link to a named pipe", true, true},
                        {"a socket", false, false}};
  fs::create_directory("elsewhere");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyTextureFolder();
    fs::remove_all("elsewhere/empty.png");
    const std::string made = c.link ? "elsewhere/empty.png" : "TEXTURES/empty.png";
    if (c.pipe) {
      ASSERT_EQ(mkfifo(made.c_str(), 0666), 0);
    } else {
      ASSERT_TRUE(MakeSocket(made));
    }
    if (c.link) fs::create_symlink(fs::absolute(made), "TEXTURES/empty.png");
    // A 0-byte texture: the length a pipe shows.
    EXPECT_TRUE(EndsInTime(made, [] { LoadTextures({{"EMPTY.PNG", ""}, {"b.bmp", kMine}}); }));
    EXPECT_EQ(TextureList(0).FilePath, "TEXTURES\\EMPTY 1.PNG");
    EXPECT_EQ(TextureList(0).Handle, 1);  // no picture in no bytes
    EXPECT_EQ(ReadFile("TEXTURES/EMPTY 1.PNG"), "");
    EXPECT_LT(TextureList(1).Handle, -1);
    EXPECT_EQ(fs::symlink_status(made).type(),
              c.pipe ? fs::file_type::fifo : fs::file_type::socket);
  }
  EXPECT_TRUE(error_log().empty());
}

// A map cut by another program while it loads (here between its checked open and the rest of
// the load): a texture whose bytes are not all there any more is not written, not even in
// part, and the map costs one report, for the cells that went with the cut.
TEST_F(LoadTexturesTest, AMapCutWhileItLoadsWritesOnlyTexturesReadWhole) {
  const std::string kBig = SmallBmp(4, 8, 8);
  // The three textures' bytes start after the header, the tables and the names.
  const uintmax_t first = 21 + 8 * 3 + 15, second = first + kMine.size(),
                  third = second + kBig.size(), grid = third + kOther.size();
  struct Case {
    const char* what;
    uintmax_t length;  // of the file, once cut
    size_t whole;      // textures before the cut
  };
  const Case cases[] = {{"inside the second texture", second + kBig.size() / 2, 1},
                        {"right after the first texture", second, 1},
                        {"inside the first texture", first + 10, 0},
                        {"inside the grid", grid + 20, 3}};
  const std::vector<std::pair<std::string, std::string>> textures{
      {"a.bmp", kMine}, {"b.bmp", kBig}, {"c.bmp", kOther}};
  std::vector<int32_t> wall{1, 2, 3, 1, 2, 3}, none(6, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyTextureFolder();
    error_log_clear();
    WriteFile("m.map", MakeMap(textures, 6, 3, 2, wall, none, none));
    MapLayout m;
    const int file = MapFileOpenChecked("m.map", m);
    ASSERT_NE(file, 0);
    fs::resize_file("m.map", c.length);
    LoadMapFromOpenFile(file, m);
    std::map<std::string, std::string> want;
    for (size_t k = 0; k < c.whole; ++k) want[textures[k].first] = textures[k].second;
    EXPECT_EQ(Folder(), want);
    for (size_t k = 0; k < 3; ++k) {
      const TextureEntry& e = TextureList(static_cast<int>(k));
      EXPECT_EQ(e.FilePath, k < c.whole ? "TEXTURES\\" + textures[k].first : "") << k;
      EXPECT_EQ(e.Handle < -1, k < c.whole) << k;
    }
    ASSERT_EQ(error_log().size(), 1u);
    EXPECT_EQ(error_log()[0].place, "LoadMap");
    EXPECT_EQ(file_number_next(), 1);  // the map is closed
  }
}

// Textures of one map whose names match without regard to case: each keeps its own bytes.
TEST_F(LoadTexturesTest, TexturesOfOneMapThatShareAName) {
  LoadTextures({{"a.bmp", kMine}, {"A.BMP", kTheirs}, {"a.BMP", kMine}});
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"a.bmp", kMine}, {"A 1.BMP", kTheirs}}));
  EXPECT_EQ(TextureList(0).FilePath, "TEXTURES\\a.bmp");
  EXPECT_EQ(TextureList(1).FilePath, "TEXTURES\\A 1.BMP");
  EXPECT_EQ(TextureList(2).FilePath, "TEXTURES\\a.BMP");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WallGrid(i + 1, 1), TextureList(i).Handle);
}

// One name again and again with bytes of the same length: each entry finds the file that
// holds its bytes, wherever in the chain of numbered names it stands.
TEST_F(LoadTexturesTest, ARepeatedNameFindsTheFileOfItsBytes) {
  const std::string kFourth = SmallBmp(4);
  Place({{"a.bmp", kTheirs}});
  LoadTextures({{"a.bmp", kMine},
                {"A.bmp", kTheirs},
                {"a.BMP", kMine},
                {"a.bmp", kOther},
                {"a.bmp", kTheirs},
                {"a.bmp", kOther},
                {"a.bmp", kFourth}});
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"a.bmp", kTheirs},
                                                          {"a 1.bmp", kMine},
                                                          {"a 2.bmp", kOther},
                                                          {"a 3.bmp", kFourth}}));
  ExpectUntouched({{"a.bmp", kTheirs}});
  const char* const paths[] = {"TEXTURES\\a 1.bmp", "TEXTURES\\A.bmp", "TEXTURES\\a 1.BMP",
                               "TEXTURES\\a 2.bmp", "TEXTURES\\a.bmp", "TEXTURES\\a 2.bmp",
                               "TEXTURES\\a 3.bmp"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(TextureList(i).FilePath, paths[i]) << i;
}

TEST_F(LoadTexturesTest, LoadingTheSameReceivedMapTwiceMakesOneCopy) {
  Place({{"bricks.png", kMine}});
  LoadTextures({{"BRICKS.PNG", kTheirs}});
  fs::last_write_time("TEXTURES/BRICKS 1.PNG", kLongAgo);
  LoadTextures({{"BRICKS.PNG", kTheirs}});
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"bricks.png", kMine},
                                                          {"BRICKS 1.PNG", kTheirs}}));
  ExpectUntouched({{"bricks.png", kMine}, {"BRICKS 1.PNG", kTheirs}});
  EXPECT_EQ(TextureList(0).FilePath, "TEXTURES\\BRICKS 1.PNG");
}

TEST_F(LoadTexturesTest, SavingEmbedsTheTextureUnderItsNewName) {
  Place({{"bricks.png", kMine}});
  LoadTextures({{"BRICKS.PNG", kTheirs}});
  std::string name = "back.MAP";
  ASSERT_TRUE(SaveMap(name));
  std::vector<int32_t> wall(6, -1), none(6, -1);
  wall[0] = 1;
  EXPECT_EQ(ReadFile("MAP/back.MAP"), MakeMap({{"BRICKS 1.PNG", kTheirs}}, 1, 3, 2, wall, none, none));
}

// Names longer than a folder's entry may be go under names cut to the limit, their extension
// kept, and numbered within the limit where the name holds other bytes already; each loads like
// any other, and a save gives back every texture's bytes and cells.
std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST_F(LoadTexturesTest, NamesLongerThanAFileNameMayBeGoUnderShortenedNames) {
  const std::string at_limit = std::string(251, 'w') + ".png";  // 255 bytes
  Place({{at_limit, kMine}});
  // In the order of the map; what each becomes in the folder.
  const std::pair<std::string, std::string> names[] = {
      {std::string(300, 'v') + ".png", std::string(251, 'v') + ".png"},
      {std::string(301, 'v') + ".png", std::string(249, 'v') + " 1.png"},  // other bytes
      {at_limit, std::string(249, 'w') + " 1.png"},  // the folder's file holds other bytes
      {std::string(400, 'c'), std::string(255, 'c')},
      // Cut between two-byte characters, never inside one.
      {std::string(250, 'e') + Repeated("\xC3\xA9", 30) + ".bmp", std::string(250, 'e') + ".bmp"},
      {"fine.bmp", "fine.bmp"},
  };
  std::vector<std::pair<std::string, std::string>> textures;
  std::map<std::string, std::string> folder{{at_limit, kMine}};
  for (size_t k = 0; k < std::size(names); ++k) {
    textures.push_back({names[k].first, SmallBmp(10 + static_cast<int>(k))});
    folder[names[k].second] = textures.back().second;
  }
  std::vector<int32_t> wall{1, 2, 3, 4, 5, 6}, floor{6, 5, 4, 3, 2, 1}, none(6, -1);
  WriteFile("m.map", MakeMap(textures, 12, 3, 2, wall, floor, none));
  LoadMap("m.map");
  EXPECT_TRUE(headless::boxes().empty());
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(Folder(), folder);
  ExpectUntouched({{at_limit, kMine}});
  ExpectLoadedAndSavedBack(names, textures, wall, floor);
}

// Names that a cut to the limit would leave empty, ".", ".." or hidden (nothing of them but
// UTF-8 continuation bytes before the cut) go under "texture", their extension kept, numbered
// where the name holds other bytes already; none raises a box, each loads, and a save gives back
// every texture's bytes and cells.
TEST_F(LoadTexturesTest, NamesACutWouldLeaveNothingOfGoUnderTexture) {
  Place({{"texture.png", kMine}});
  const std::pair<std::string, std::string> names[] = {
      {std::string(300, '\x80'), "texture"},
      {".A" + std::string(299, '\x80') + ".", "texture 1"},  // other bytes than "texture"
      {std::string(300, '\x80') + ".png", "texture 1.png"},  // the user's file holds others
      {"fine.bmp", "fine.bmp"},
  };
  std::vector<std::pair<std::string, std::string>> textures;
  std::map<std::string, std::string> folder{{"texture.png", kMine}};
  for (size_t k = 0; k < std::size(names); ++k) {
    textures.push_back({names[k].first, SmallBmp(20 + static_cast<int>(k))});
    folder[names[k].second] = textures.back().second;
  }
  std::vector<int32_t> wall{1, 2, 3, 4, -1, -1}, floor{-1, -1, -1, -1, 4, 3}, none(6, -1);
  WriteFile("m.map", MakeMap(textures, 6, 3, 2, wall, floor, none));
  LoadMap("m.map");
  EXPECT_TRUE(headless::boxes().empty());
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(Folder(), folder);
  ExpectUntouched({{"texture.png", kMine}});
  ExpectLoadedAndSavedBack(names, textures, wall, floor);
}

// What the boxes from the `first` on said, one line each: the title and the line naming the
// textures.
std::string BoxesSaid(size_t first = 0) {
  std::string said;
  for (size_t k = first; k < headless::boxes().size(); ++k) {
    const headless::Box& box = headless::boxes()[k];
    const size_t at = box.text.find("Textures concerned");
    said += box.title + ": " +
            (at == std::string::npos ? "" : box.text.substr(at, box.text.find('\n', at) - at)) +
            "\n";
  }
  return said;
}

// Six textures, one on each wall of the 3 by 2 map: the first five `failing`, the last a picture.
std::string SixTextures(const std::string& failing) {
  std::vector<std::pair<std::string, std::string>> textures;
  for (int k = 1; k <= 5; ++k) textures.push_back({"x" + std::to_string(k) + ".bmp", failing});
  textures.push_back({"good.bmp", kMine});
  std::vector<int32_t> wall{1, 2, 3, 4, 5, 6}, none(6, -1);
  return MakeMap(textures, 6, 3, 2, wall, none, none);
}

// A received map whose textures fail alike costs one box for the load, saying how many it
// concerns and naming the first; the texture that does not fail still loads. The file size
// limit stands in for a full disk: the pictures it keeps from being written are held and shown
// all the same. Bytes that are no picture are kept as a texture without an image, as ever,
// without a word.
TEST_F(LoadTexturesTest, TexturesThatFailAlikeCostOneBoxForTheLoad) {
  const struct {
    const char* what;
    std::string bytes;
    bool full_disk;
    std::string said;
  } cases[] = {
      {"bytes that are no picture", "no picture at all", false, ""},
      {"a full disk", SmallBmp(5, 64, 64), true,
       "Unhandled Error #75: Textures concerned: 5, the first \"x1.bmp\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyTextureFolder();
    WriteFile("m.map", SixTextures(c.bytes));
    const size_t boxes = headless::boxes().size();
    FileSizeLimit limit{};
    if (c.full_disk) limit = LimitFileSize(4096);
    LoadMap("m.map");
    if (c.full_disk) EndFileSizeLimit(limit);
    EXPECT_EQ(BoxesSaid(boxes), c.said);
    for (int i = 0; i < 5; ++i) {
      if (c.full_disk)
        EXPECT_LT(TextureList(i).Handle, -1) << i;
      else
        EXPECT_EQ(TextureList(i).Handle, i + 1) << i;
      EXPECT_EQ(WallGrid(i % 3 + 1, i / 3 + 1), TextureList(i).Handle) << i;
    }
    EXPECT_LT(TextureList(5).Handle, -1);
    EXPECT_EQ(WallGrid(3, 2), TextureList(5).Handle);
    EXPECT_EQ(ReadFile("TEXTURES/good.bmp"), kMine);
  }
}

// A texture folder the user may not write into: one box for all the textures.
TEST_F(LoadTexturesTest, ATextureFolderThatCannotBeWrittenIntoCostsOneBox) {
  WriteFile("m.map", SixTextures(kTheirs));
  fs::permissions("TEXTURES", fs::perms(0555));
  const OtherUserRun run = RunAsOtherUser([] {
    LoadMap("m.map");
    const std::string said = BoxesSaid();
    if (said != "Unhandled Error #70: Textures concerned: 6, the first \"x1.bmp\"\n")
      return "boxes: " + said;
    if (array_ubound(WallGrid, 1) != 3) return std::string("the grid was not loaded");
    return std::string();
  });
  fs::permissions("TEXTURES", fs::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER)
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
  EXPECT_TRUE(fs::is_empty("TEXTURES"));
}

TEST_F(LoadTexturesTest, AFileInThePlaceOfTheFolderCostsOneBoxForAllTextures) {
  fs::remove_all("TEXTURES");
  WriteFile("TEXTURES", "mine");
  LoadTextures({{"a.bmp", kMine}, {"b.bmp", kTheirs}, {"c.bmp", kOther}});
  EXPECT_EQ(headless::boxes().size(), 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(TextureList(i).Handle, -1) << i;  // held, and shown
    EXPECT_EQ(TextureList(i).FilePath, "") << i;
  }
  EXPECT_EQ(ReadFile("TEXTURES"), "mine");
  EXPECT_EQ(array_ubound(WallGrid, 1), 3);
}

// A write that the host refuses part way (the file size limit stands in for a full disk):
// one box, and no part of the file stays behind.
TEST_F(LoadTexturesTest, ATextureFileThatCannotBeWrittenCostsOneBoxAndLeavesNothing) {
  std::vector<int32_t> wall{1, 2, -1, -1, -1, -1}, none(6, -1);
  const std::string big = SmallBmp(5, 64, 64);  // over the limit below
  WriteFile("m.map", MakeMap({{"big.bmp", big}, {"small.bmp", kMine}}, 2, 3, 2, wall, none, none));
  const FileSizeLimit limit = LimitFileSize(4096);
  LoadMap("m.map");
  EndFileSizeLimit(limit);
  EXPECT_EQ(headless::boxes().size(), 1u);
  EXPECT_LT(TextureList(0).Handle, -1);  // held, and shown
  EXPECT_EQ(TextureList(0).FilePath, "");
  EXPECT_EQ(WallGrid(1, 1), TextureList(0).Handle);
  EXPECT_LT(TextureList(1).Handle, -1);
  EXPECT_EQ(WallGrid(2, 1), TextureList(1).Handle);
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"small.bmp", kMine}}));
}

// The map file `saved` holds exactly these textures, names and bytes, and these layers.
void ExpectMapHolds(const std::string& saved,
                    const std::vector<std::pair<std::string, std::string>>& textures,
                    const std::vector<int32_t>& wall, const std::vector<int32_t>& floor,
                    const std::vector<int32_t>& ceiling) {
  MapLayout m;
  ASSERT_EQ(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), m),
            MAP_OK);
  ASSERT_EQ(m.Entries.size(), textures.size());
  for (size_t k = 0; k < textures.size(); ++k) {
    const MapDirectoryEntry& e = m.Entries[k];
    EXPECT_EQ(e.Name, textures[k].first) << k;
    EXPECT_TRUE(saved.substr(static_cast<size_t>(e.Offset), static_cast<size_t>(e.Size)) ==
                textures[k].second)
        << k;
  }
  const std::pair<MapLayer, const std::vector<int32_t>*> layers[] = {
      {LAYER_WALL, &wall}, {LAYER_FLOOR, &floor}, {LAYER_CEILING, &ceiling}};
  for (const auto& [layer, cells] : layers) {
    std::vector<int32_t> read;
    MapFileLayerFromBytes(reinterpret_cast<const uint8_t*>(saved.data()), m, layer, read);
    EXPECT_EQ(read, *cells) << layer;
  }
}

// A received map loaded where 20 of its 30 textures cannot be written (the file size limit
// stands in for a nearly full disk), or where no texture folder can be had at all: the textures
// not written keep the bytes the map brought, and every save after embeds each texture under
// its name with its bytes, its cells naming it as before. A texture added after the load
// follows them.
TEST_F(LoadTexturesTest, TexturesThatCouldNotBeWrittenAreSavedWithTheirBytes) {
  const struct {
    const char* what;
    bool full_disk;
    bool folder_is_file;
  } cases[] = {{"a nearly full disk", true, false}, {"a file in the place of the folder", false, true}};
  std::vector<std::pair<std::string, std::string>> textures;
  for (int k = 0; k < 30; ++k)  // two of every three over the limit
    textures.push_back({"t" + std::to_string(k) + ".bmp",
                        k % 3 == 0 ? SmallBmp(10 + k) : SmallBmp(10 + k, 40 + k, 40)});
  const int w = 6, h = 5;
  std::vector<int32_t> wall(w * h), floor(w * h, -1), ceiling(w * h, -1);
  for (int k = 0; k < w * h; ++k) wall[size_t(k)] = k + 1;
  floor[0] = 30;
  floor[7] = 2;
  ceiling[29] = 1;
  WriteFile("m.map", MakeMap(textures, w * h + 3, w, h, wall, floor, ceiling));
  WriteFile("new.bmp", kOther);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("TEXTURES");
    fs::remove_all("MAP");
    if (c.folder_is_file)
      WriteFile("TEXTURES", "mine");
    else
      fs::create_directory("TEXTURES");
    FileSizeLimit limit{};
    if (c.full_disk) limit = LimitFileSize(4096);
    const size_t boxes = headless::boxes().size();
    LoadMap("m.map");
    if (c.full_disk) EndFileSizeLimit(limit);
    EXPECT_EQ(headless::boxes().size(), boxes + 1);
    std::vector<std::pair<std::string, std::string>> saved = textures;
    if (c.folder_is_file) {
      AppendTexture(image_load("new.bmp"), "new.bmp");
      saved.push_back({"new.bmp", kOther});
    }
    for (const char* name : {"back.MAP", "again.MAP"}) {
      std::string entry = name;
      ASSERT_TRUE(SaveMap(entry));
      SCOPED_TRACE(name);
      ExpectMapHolds(ReadFile("MAP/" + std::string(name)), saved, wall, floor, ceiling);
    }
  }
}

// ---------------------------------------------------------------- the folder held for the load

// "TEXTURES" moved aside and a link to the user's folder put under its name after the third
// texture: the load goes on in the folder it opened, so the user's folder keeps its files byte
// for byte and gains none, though the map's textures bear its files' names.
TEST_F(LoadTexturesTest, ATextureFolderSwappedForALinkDuringTheLoadWritesNothingOutside) {
  fs::create_directory("user");
  WriteFile("user/t4.bmp", "the user's t4");
  WriteFile("user/t7.bmp", "the user's t7");
  std::vector<std::pair<std::string, std::string>> textures;
  for (int k = 1; k <= 8; ++k) textures.push_back({"t" + std::to_string(k) + ".bmp", SmallBmp(10 + k)});
  int made = 0;
  held_write_step_set([&made](const std::string&) {
    if (++made != 3) return;
    fs::rename("TEXTURES", "aside");
    fs::create_directory_symlink(fs::absolute("user"), "TEXTURES");
  });
  LoadTextures(textures);
  held_write_step_set(nullptr);
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(made, 8);
  std::map<std::string, std::string> user;
  for (auto& e : fs::directory_iterator("user")) user[e.path().filename()] = ReadFile(e.path());
  EXPECT_EQ(user, (std::map<std::string, std::string>{{"t4.bmp", "the user's t4"},
                                                      {"t7.bmp", "the user's t7"}}));
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(ReadFile("aside/" + textures[size_t(k)].first), textures[size_t(k)].second) << k;
    EXPECT_LT(TextureList(k).Handle, -1) << k;
  }
}

// A texture folder the user may write and pass through but not list (a drop box of the user's
// own): the textures of a received map are looked for under their own names, found where the
// bytes stand already, and a save gives back every texture's bytes.
TEST_F(LoadTexturesTest, ATextureFolderThatCannotBeListedKeepsEveryTextureThroughASave) {
  Place({{"a.bmp", kMine}, {"b.bmp", kOther}});
  const std::vector<std::pair<std::string, std::string>> textures = {
      {"a.bmp", kMine}, {"b.bmp", kTheirs}, {"c.bmp", kOther}};
  std::vector<int32_t> wall{1, 2, 3, -1, -1, -1}, none(6, -1);
  WriteFile("m.map", MakeMap(textures, 3, 3, 2, wall, none, none));
  fs::create_directory("MAP");
  fs::permissions("MAP", fs::perms::all);
  if (!GiveToOtherUser("TEXTURES")) GTEST_SKIP() << "the folder cannot be given to another user";
  fs::permissions("TEXTURES", fs::perms(0300));
  const OtherUserRun run = RunAsOtherUser([&] {
    if (access("TEXTURES", R_OK) == 0) return std::string("skip");
    std::string why;
    LoadMap("m.map");
    const char* paths[] = {"TEXTURES\\a.bmp", "TEXTURES\\b 1.bmp", "TEXTURES\\c.bmp"};
    for (int k = 0; k < 3; ++k) {
      if (TextureList(k).FilePath != paths[k]) why += "placed at " + TextureList(k).FilePath + "; ";
      if (!(TextureList(k).Handle < -1)) why += "not loaded; ";
    }
    std::string name = "back.MAP";
    if (!SaveMap(name)) why += "not saved; ";
    const std::vector<std::pair<std::string, std::string>> saved = {
        {"a.bmp", kMine}, {"b 1.bmp", kTheirs}, {"c.bmp", kOther}};
    if (ReadFile("MAP/back.MAP") != MakeMap(saved, 3, 3, 2, wall, none, none))
      why += "saved other bytes; ";
    if (!error_log().empty()) why += "a box was raised; ";
    return why;
  });
  fs::permissions("TEXTURES", fs::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{
                          {"a.bmp", kMine}, {"b.bmp", kOther}, {"b 1.bmp", kTheirs}, {"c.bmp", kOther}}));
}

// The same under a shell's `ulimit -f 100` with the program's own start-up: a 206 KB texture
// is refused part way and the editor goes on, instead of being ended by the host.
TEST_F(LoadTexturesTest, UnderAShellsFileSizeLimitTheEditorGoesOnAndLeavesNothingCut) {
  std::vector<int32_t> wall{1, 2, -1, -1, -1, -1}, none(6, -1);
  const std::string huge = SmallBmp(5, 256, 268);
  ASSERT_GT(huge.size(), 200000u);
  WriteFile("m.map", MakeMap({{"huge.bmp", huge}, {"small.bmp", kMine}}, 2, 3, 2, wall, none, none));
  const DeadlineRun run = RunWithDeadline([] {
    StartUnderFileSizeLimit(100 * 1024);
    const size_t before = headless::boxes().size();
    LoadMap("m.map");
    std::string said;
    const size_t boxes = headless::boxes().size() - before;
    if (boxes != 1) said += std::to_string(boxes) + " boxes; ";
    if (TextureList(0).FilePath != "") said += "the refused texture has a file; ";
    if (!(TextureList(1).Handle < -1)) said += "the small texture did not load; ";
    return said;
  });
  EXPECT_TRUE(run.ended) << "ended by the host part way through a write";
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"small.bmp", kMine}}));
}

TEST(FileNames, NumberedNamesPutTheNumberBeforeTheExtension) {
  EXPECT_EQ(NumberedFileName("BRICKS.PNG", 0), "BRICKS.PNG");
  EXPECT_EQ(NumberedFileName("BRICKS.PNG", 1), "BRICKS 1.PNG");
  EXPECT_EQ(NumberedFileName("BRICKS.PNG", 12), "BRICKS 12.PNG");
  EXPECT_EQ(NumberedFileName("a.b.c", 2), "a.b 2.c");
  EXPECT_EQ(NumberedFileName("plain", 3), "plain 3");
  EXPECT_EQ(NumberedFileName(".png", 1), " 1.png");
}

// A numbered name stays within a folder entry's limit, its extension and number kept; the
// folders of a path before the name are never cut.
TEST(FileNames, NumberedNamesStayWithinTheLimit) {
  const struct {
    std::string name;
    float number;
    std::string numbered;
  } cases[] = {
      {std::string(251, 'a') + ".png", 12, std::string(248, 'a') + " 12.png"},
      {std::string(250, 'a') + ".png", 1, std::string(249, 'a') + " 1.png"},  // 256 would not do
      {std::string(249, 'a') + ".png", 1, std::string(249, 'a') + " 1.png"},
      {std::string(255, 'n'), 3, std::string(253, 'n') + " 3"},
      // An ending too long to be a file type is cut with the rest.
      {"a." + std::string(300, 'x'), 1, "a." + std::string(251, 'x') + " 1"},
      {std::string(300, 'f') + "\\" + std::string(255, 'm') + ".MAP.part", 1,
       std::string(300, 'f') + "\\" + std::string(248, 'm') + " 1.part"},
      // A cut for the number that would leave nothing of the name.
      {std::string(251, '\x80') + ".png", 1, "texture 1.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberedFileName(c.name, c.number), c.numbered) << c.name.size();
    EXPECT_LE(FileNameOfPath(NumberedFileName(c.name, c.number)).size(), 255u);
  }
}

}  // namespace
