// The file picker: its listing and groups, the list window, thumb and arrows, what Enter
// accepts, the previews and the folders it cannot list. Most tests drive its frames one at
// a time; a few run the whole modal loop with scripted clicks.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/editor_shell/dialog_fixture.h"
#include "tests/support/deadline_run.h"
#include "tests/support/other_user.h"
#include "tests/support/pipes_and_sockets.h"

namespace {

const std::string kTextures = "JPGBMPGIFPNG";

class FilePickerTest : public DialogTest {
 protected:
  void TearDown() override {
    PickerClose(s_);
    DialogTest::TearDown();
  }
  static void Files(const std::string& folder, const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < names.size(); ++i)
      WriteFile(folder + "/" + names[i], SmallBmp(static_cast<int>(i)));
  }
  static std::vector<std::string> Names(const Array1<std::string>& list) { return list.data; }
  void Open(const std::string& kind) { ASSERT_TRUE(PickerOpen(s_, kind)); }
  bool Frame() { return PickerFrame(s_); }
  static void Key(int ascii, int scan = 0) { headless::key(headless::NOW, 0, ascii, scan); }
  static void Mouse(int x, int y, int buttons = 0, int wheel = 0) {
    headless::mouse(headless::NOW, 0, x, y, buttons, wheel);
  }
  // Whether the screen's rectangle equals the backdrop with `draw` done over it.
  template <class Draw>
  static bool ScreenShows(int x1, int y1, int x2, int y2, Draw draw) {
    const Handle reference = image_new(1024, 768);
    page_copy(1, reference);
    const Handle screen = dest_get();
    dest_set(reference);
    draw();
    dest_set(screen);
    bool same = true;
    for (int y = y1; y <= y2 && same; ++y)
      for (int x = x1; x <= x2 && same; ++x)
        same = pixel_get(display_get(), x, y) == pixel_get(reference, x, y);
    image_free(reference);
    return same;
  }
  static bool PreviewShows(Handle picture) {
    return ScreenShows(551, 211, 795, 529,
                       [&] { image_put_scaled(picture, 551, 211, 795, 529); });
  }
  static bool RowShows(int row, const std::string& text, Color color) {
    return ScreenShows(250, 220 + 15 * row, 474, 227 + 15 * row, [&] {
      font_set(8);
      print_mode_set(2);
      color_set_foreground(color);
      text_print_at(250, 220 + 15 * row, text);
    });
  }
  PickerState s_;
};

// ---------------------------------------------------------------- listing and groups

TEST_F(FilePickerTest, NamesAreGroupedByEndingInListingOrder) {
  struct Case {
    const char* why;
    std::string kind;
    std::vector<std::string> listing, offered;
  };
  const Case cases[] = {
      {"groups in the kind's order", kTextures,
       {"b.png", "a.jpg", "c.PNG", "d.gif", "e.bmp", ""},
       {"a.jpg", "e.bmp", "d.gif", "b.png", "c.PNG"}},
      {"the last three characters decide", kTextures,
       {"photo.jpeg", "readme.txt", "xjpg", "pg", "x.Jpg", ""}, {"xjpg", "x.Jpg"}},
      {"one name keeps an empty row", "MAP", {"a.map", "b.txt", ""}, {"a.map", ""}},
      {"no name leaves one empty row", "OBJ", {"a.map", ""}, {""}},
      {"an empty listing", "MAP", {""}, {""}},
  };
  for (const Case& c : cases) {
    Array1<std::string> names, list;
    array_redim(names, 0, static_cast<int>(c.listing.size()) - 1);
    names.data = c.listing;
    BuildPickList(c.kind, names, list);
    EXPECT_EQ(Names(list), c.offered) << c.why;
    EXPECT_EQ(list.lo, 0);
  }
}

// The folder is only read: a user's file under the name the listing once went to stays as
// it was, and nothing else is added.
TEST_F(FilePickerTest, OpeningListsTheFolderWithoutWritingIntoIt) {
  Files("TEXTURES", {"b.png", "a.jpg", "c.PNG", "d.gif", "e.bmp"});
  WriteFile("TEXTURES/__swap-.txt", "mine");
  const std::string start = dir_current();
  Open(kTextures);
  EXPECT_EQ(dir_current(), start);
  EXPECT_EQ(Names(s_.PickList),
            (std::vector<std::string>{"a.jpg", "e.bmp", "d.gif", "b.png", "c.PNG"}));
  EXPECT_EQ(Names(s_.FolderNames), (std::vector<std::string>{"__swap-.txt", "a.jpg", "b.png",
                                                             "c.PNG", "d.gif", "e.bmp", ""}));
  // Opened again: a new file is offered.
  WriteFile("TEXTURES/f.jpg", SmallBmp(9));
  PickerClose(s_);
  Open(kTextures);
  EXPECT_EQ(s_.PickList(1), "f.jpg");
  EXPECT_EQ(ReadFile("TEXTURES/__swap-.txt"), "mine");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("TEXTURES"),
                          std::filesystem::directory_iterator()),
            7);
}

TEST_F(FilePickerTest, MissingFoldersAreMade) {
  for (const char* kind : {"MAP", "OBJ"}) {
    Open(kind);
    EXPECT_TRUE(std::filesystem::is_directory(kind));
    EXPECT_FALSE(s_.ListFailed);
    EXPECT_EQ(Names(s_.PickList), std::vector<std::string>{""});
  }
  EXPECT_FALSE(PickerOpen(s_, "TXT"));
}

// ---------------------------------------------------------------- rows, thumb and window

TEST_F(FilePickerTest, RowsHighlightAndCutLongNames) {
  Files("TEXTURES", {"abcdefghijklmnopqrstuvwx.png", "abcdefghijklmnopqrstuvwxy.png"});
  Open(kTextures);
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(RowShows(0, "abcdefghijklmnopqrstuvwx.png", 0xFFFFFF00));
  EXPECT_TRUE(RowShows(1, "abcdefghijklmnopqrstuvwxy...", 0xFFFFFFFF));
}

TEST_F(FilePickerTest, ThirtyEntriesScrollOneRowAtATime) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("t" + std::to_string(100 + i) + ".png");
  Files("TEXTURES", names);
  Open(kTextures);
  EXPECT_EQ(s_.PickLast, 20);
  EXPECT_FALSE(Frame());
  EXPECT_FLOAT_EQ(s_.ThumbY, 228);
  EXPECT_EQ(pixel_get(display_get(), 485, 240), 0xFF646478u);
  for (int i = 0; i < 21; ++i) {
    Key(0, SCAN_DOWN);
    Frame();
  }
  EXPECT_EQ(s_.PickSelected, 21);
  EXPECT_EQ(s_.PickFirst, 1);
  EXPECT_EQ(s_.PickLast, 21);
  EXPECT_TRUE(RowShows(20, "t121.png", 0xFFFFFF00));
  s_.PickSelected = 29;
  Frame();
  EXPECT_FLOAT_EQ(s_.ThumbY, 480);

  // Three notches in one frame move three entries; the window follows a row a frame.
  s_.PickSelected = 0;
  s_.PickFirst = 0;
  s_.PickLast = 20;
  for (int i = 0; i < 25; ++i) Mouse(700, 300, 0, 1);
  const int firsts[] = {1, 2, 3, 4, 5, 5};
  for (int first : firsts) {
    Frame();
    EXPECT_EQ(s_.PickSelected, 25);
    EXPECT_EQ(s_.PickFirst, first);
  }
  for (int i = 0; i < 3; ++i) Mouse(700, 300, 0, -1);
  Frame();
  EXPECT_EQ(s_.PickSelected, 22);
}

TEST_F(FilePickerTest, PointingAndClickingInTheList) {
  Files("TEXTURES", {"a.png", "b.png", "c.png"});
  Open(kTextures);
  Mouse(300, 250);
  Frame();
  EXPECT_EQ(s_.PickSelected, 2);  // (250 - 222) / 16 rounded up
  // Below the last row: entry 12 for a moment, nothing accepted, back to the last entry.
  Mouse(300, 400, 1);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(s_.PickSelected, 2);
  // With no mouse event the highlight stays where keys put it.
  Mouse(300, 400, 0);
  Frame();
  Key(0, SCAN_UP);
  Frame();
  EXPECT_EQ(s_.PickSelected, 1);
}

TEST_F(FilePickerTest, HeldArrowsAndThumbStepEveryFrameOfATenthOfASecond) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("t" + std::to_string(100 + i) + ".png");
  Files("TEXTURES", names);
  Open(kTextures);
  Mouse(485, 517, 1);  // held on the down arrow
  for (int i = 1; i <= 3; ++i) {
    const double before = headless::clock();
    Frame();
    EXPECT_EQ(s_.PickSelected, i);
    EXPECT_GE(headless::clock() - before, 0.1);
  }
  Mouse(485, 220, 1);  // the up arrow
  Frame();
  EXPECT_EQ(s_.PickSelected, 2);

  // The thumb: entered at y 320, then held below that point, it steps down while under it.
  s_.PickSelected = 10;  // thumb top 228 + 10 * 252 / 29
  Mouse(485, 320);
  Frame();
  Mouse(485, 330, 1);
  Frame();
  EXPECT_EQ(s_.PickSelected, 11);
  Frame();
  EXPECT_EQ(s_.PickSelected, 12);
  Frame();  // the thumb has passed the pointer
  EXPECT_EQ(s_.PickSelected, 12);
}

// ---------------------------------------------------------------- Enter

TEST_F(FilePickerTest, EnterOnAnEmptyListReturnsNothing) {
  Files("TEXTURES", {"notes.txt"});
  Open(kTextures);
  Frame();
  EXPECT_EQ(pixel_get(display_get(), 485, 240), 0xFF7F7F7Fu);  // the bare track: no thumb
  Key('\r');
  EXPECT_TRUE(Frame());
  EXPECT_EQ(s_.Result, "");
}

TEST_F(FilePickerTest, EnterAcceptsOnlyATextureThatLoads) {
  Files("TEXTURES", {"a.bmp"});
  Open(kTextures);
  Key(0, SCAN_DOWN);
  Frame();
  Key('\r');
  EXPECT_FALSE(Frame()) << "the empty row below the one name";
  Key(0, SCAN_UP);
  Frame();
  Key('\r');
  EXPECT_TRUE(Frame());
  EXPECT_EQ(s_.Result, dir_current() + "\\textures\\a.bmp");

  WriteFile("TEXTURES/bad.png", "not an image");
  PickerClose(s_);
  Open(kTextures);
  Frame();
  EXPECT_TRUE(PreviewShows(image_load("TEXTURES/a.bmp")));
  Key(0, SCAN_DOWN);
  Frame();
  EXPECT_TRUE(PreviewShows(Icons(7)));
  Key('\r');
  EXPECT_FALSE(Frame());
}

TEST_F(FilePickerTest, EnterAcceptsOnlyAMapTheHeaderCheckTakes) {
  std::filesystem::create_directory("MAP");
  WriteFile("MAP/a.map", MakeMap({{"t.bmp", SmallBmp(1)}}, 1, 2, 2, {1, -1, -1, -1},
                                 {-1, -1, -1, -1}, {-1, -1, -1, -1}));
  WriteFile("MAP/b.map", "MAP3X and the rest");
  WriteFile("MAP/c.map", MakeMap({}, 0, 1, 1, {-1}, {-1}, {-1}));
  Open("MAP");
  Frame();
  const Handle picture = MapPreview("MAP/a.map");
  EXPECT_TRUE(PreviewShows(picture));
  image_free(picture);
  for (int entry : {1, 2}) {
    s_.PickSelected = entry;
    Frame();
    Key('\r');
    EXPECT_FALSE(Frame()) << entry;
  }
  s_.PickSelected = 0;
  Key('\r');
  EXPECT_TRUE(Frame());
  EXPECT_EQ(s_.Result, dir_current() + "\\map\\a.map");
}

TEST_F(FilePickerTest, ObjectsAreListedButNeverChosen) {
  Files("OBJ", {"a.obj", "b.OBJ"});
  Open("OBJ");
  EXPECT_EQ(Names(s_.PickList), (std::vector<std::string>{"a.obj", "b.OBJ"}));
  Key('\r');
  EXPECT_FALSE(Frame());
  Mouse(300, 230, 1);  // a click on the first entry
  EXPECT_FALSE(Frame());
  Mouse(290, 550, 1);  // Ok
  EXPECT_FALSE(Frame());
  Mouse(290, 550, 0);
  Frame();
  Key(27);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(s_.Result, "");
}

// ---------------------------------------------------------------- previews

TEST_F(FilePickerTest, APreviewIsMadeOncePerHighlightAndAgainWhenItsFileChanges) {
  Files("TEXTURES", {"a.bmp", "b.bmp"});
  Open(kTextures);
  Frame();
  EXPECT_TRUE(s_.PreviewFresh);
  const Handle first = s_.PreviewImage;
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_FALSE(s_.PreviewFresh);
    EXPECT_EQ(s_.PreviewImage, first);
  }
  EXPECT_TRUE(PreviewShows(first));
  WriteFile("TEXTURES/a.bmp", SmallBmp(7, 3, 3));
  Frame();
  EXPECT_TRUE(s_.PreviewFresh);
  EXPECT_TRUE(PreviewShows(image_load("TEXTURES/a.bmp")));
  Key(0, SCAN_DOWN);
  Frame();
  EXPECT_TRUE(s_.PreviewFresh);
  EXPECT_TRUE(PreviewShows(image_load("TEXTURES/b.bmp")));
  // Only the highlighted entry's picture is held.
  PickerClose(s_);
  EXPECT_FALSE(image_valid(first));
}

TEST_F(FilePickerTest, NoPreviewUntilTheWindowHasCaughtUp) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("t" + std::to_string(100 + i) + ".bmp");
  Files("TEXTURES", names);
  Open(kTextures);
  s_.PickSelected = 25;  // beyond the rows shown: no preview
  Frame();
  EXPECT_EQ(s_.PreviewIndex, -1);
  EXPECT_TRUE(ScreenShows(551, 211, 795, 529, [] {}));
}

// Entries that cannot be opened under a map's or a texture's name (a pipe, a socket, a
// device, a file the user may not read): highlighting a map raises the one box of its open,
// Enter on it none more, every frame after it none, and nothing waits for another program. A
// texture that does not load says nothing, as for any other file.
TEST_F(FilePickerTest, EntriesThatCannotBeOpenedRaiseOneBoxAtMostAndNeverWait) {
  enum Made { PIPE, SOCKET, DEVICE, UNREADABLE };
  struct Case {
    const char* why;
    std::string kind, entry;
    Made made;
    std::string said;  // boxes at the highlight, the next frames, Enter
  } cases[] = {
      {"a socket as a map", "MAP", "MAP/s.map", SOCKET, "1 0 0"},
      {"a pipe as a map", "MAP", "MAP/p.map", PIPE, "1 0 0"},
      {"a device as a map", "MAP", "MAP/d.map", DEVICE, "1 0 0"},
      {"an unreadable map", "MAP", "MAP/u.map", UNREADABLE, "1 0 0"},
      {"a socket as a texture", kTextures, "TEXTURES/s.png", SOCKET, "0 0 0"},
      {"a pipe as a texture", kTextures, "TEXTURES/p.png", PIPE, "0 0 0"},
  };
  headless::box_answers(std::vector<bool>(100, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all("MAP");
    std::filesystem::remove_all("TEXTURES");
    std::filesystem::create_directory(c.entry.substr(0, c.entry.find('/')));
    switch (c.made) {
      case PIPE: ASSERT_TRUE(MakePipe(c.entry)); break;
      case SOCKET: ASSERT_TRUE(MakeSocket(c.entry)); break;
      case DEVICE: std::filesystem::create_symlink("/dev/null", c.entry); break;
      case UNREADABLE:
        WriteFile(c.entry, MakeMap({{"t.bmp", SmallBmp(1)}}, 0, 1, 1, {-1}, {-1}, {-1}));
        std::filesystem::permissions(c.entry, std::filesystem::perms::owner_write);
        break;
    }
    auto part = [&] {
      PickerState s;
      if (!PickerOpen(s, c.kind) || "/" + s.PickList(0) != c.entry.substr(c.entry.find('/')))
        return std::string("not listed");
      size_t boxes = headless::boxes().size();
      std::string said;
      auto count = [&] {
        said += (said.empty() ? "" : " ") + std::to_string(headless::boxes().size() - boxes);
        boxes = headless::boxes().size();
      };
      PickerFrame(s);
      count();
      for (int i = 0; i < 3; ++i) PickerFrame(s);
      count();
      headless::key(headless::NOW, 0, '\r');
      if (PickerFrame(s)) said += " accepted";
      count();
      PickerClose(s);
      return said;
    };
    if (c.made == UNREADABLE) {
      const OtherUserRun run = RunAsOtherUser(part);
      if (run.outcome == OtherUserRun::NO_OTHER_USER) continue;
      EXPECT_EQ(run.outcome, OtherUserRun::RAN);
      EXPECT_EQ(run.said, c.said);
    } else {
      const DeadlineRun run = RunWithDeadline(part);
      EXPECT_TRUE(run.ended);
      EXPECT_EQ(run.said, c.said);
    }
  }
}

// A click on a map that cannot be opened both highlights and chooses it in one frame: the
// choice's open raises the one box, and the preview that follows opens it no more; the next
// Enter on it raises none either.
TEST_F(FilePickerTest, AMapClickedAndChosenInOneFrameRaisesOneBox) {
  std::filesystem::create_directory("MAP");
  WriteFile("MAP/a.map", MakeMap({{"t.bmp", SmallBmp(1)}}, 1, 2, 2, {1, -1, -1, -1},
                                 {-1, -1, -1, -1}, {-1, -1, -1, -1}));
  ASSERT_TRUE(MakeSocket("MAP/s.map"));
  Open("MAP");
  ASSERT_EQ(Names(s_.PickList), (std::vector<std::string>{"a.map", "s.map"}));
  Frame();
  EXPECT_TRUE(headless::boxes().empty());
  Mouse(300, 235, 1);  // row 1
  EXPECT_FALSE(Frame());
  EXPECT_EQ(s_.PickSelected, 1);
  EXPECT_EQ(headless::boxes().size(), 1u);
  Mouse(300, 235, 0);
  for (int i = 0; i < 3; ++i) Frame();
  Key('\r');
  EXPECT_FALSE(Frame());
  EXPECT_EQ(headless::boxes().size(), 1u);
  // Away and back is a new look: its open is tried again, its cause said already.
  Key(0, SCAN_UP);
  Frame();
  Key(0, SCAN_DOWN);
  Frame();
  EXPECT_NE(s_.PreviewIndex, -1);
  EXPECT_EQ(headless::boxes().size(), 1u);
}

// A folder of maps holding entries that cannot be opened as maps, two unreadable maps and a
// pipe among a folder and a link loop under maps' names: the highlight moved down to the last
// and up again, twice, with Enter on each on the way, raises one box for each entry that fails,
// naming it. The listing keeps what it has said: an entry that comes to fail by another cause
// has its new box, one failing by the same cause again has none.
TEST_F(FilePickerTest, EachEntryThatCannotBeOpenedRaisesOneBoxNamingIt) {
  namespace fs = std::filesystem;
  fs::create_directory("MAP");
  const std::string map = MakeMap({{"t.bmp", SmallBmp(1)}}, 0, 1, 1, {-1}, {-1}, {-1});
  WriteFile("MAP/a.map", map);
  WriteFile("MAP/b.map", map);
  fs::create_directory("MAP/c.map");
  ASSERT_TRUE(MakePipe("MAP/d.map"));
  fs::create_symlink("e.map", "MAP/e.map");
  WriteFile("MAP/f.map", map);
  for (const char* unreadable : {"MAP/b.map", "MAP/f.map"})
    fs::permissions(unreadable, fs::perms::owner_write);
  fs::permissions("MAP", fs::perms::all);  // the other user may replace entries
  const std::vector<std::string> entries{"a.map", "b.map", "c.map", "d.map", "e.map", "f.map"};
  const OtherUserRun run = RunAsOtherUser([&] {
    if (access("MAP/b.map", R_OK) == 0) return std::string("skip");
    PickerState s;
    if (!PickerOpen(s, "MAP") || s.PickList.data != entries) return std::string("not listed");
    size_t seen = headless::boxes().size();
    // The entries the boxes since the last look named, in order, "?" for a box naming none.
    auto named = [&] {
      std::string said;
      for (; seen < headless::boxes().size(); ++seen) {
        std::string names;
        for (const std::string& entry : entries)
          if (headless::boxes()[seen].text.find("\"" + entry + "\"") != std::string::npos)
            names += entry;
        said += (names.empty() ? "?" : names) + " ";
      }
      return said;
    };
    auto walk = [&] {
      PickerFrame(s);
      for (int pass = 0; pass < 2; ++pass)
        for (int step = 0; step < 10; ++step) {
          headless::key(headless::NOW, 0, 0, step < 5 ? SCAN_DOWN : SCAN_UP);
          PickerFrame(s);
          if (s.PickSelected == 0) continue;
          headless::key(headless::NOW, 0, '\r');
          if (PickerFrame(s)) return std::string("accepted ") + s.PickList(s.PickSelected) + " ";
        }
      return std::string();
    };
    std::string why = walk();
    const std::string first = named();
    if (first != "b.map d.map f.map ") why += "first walk: " + first + "; ";
    // b: unreadable, then a pipe; d: a pipe, then unreadable; f: unreadable, then another.
    fs::remove("MAP/b.map");
    MakePipe("MAP/b.map");
    fs::remove("MAP/d.map");
    WriteFile("MAP/d.map", map);
    fs::permissions("MAP/d.map", fs::perms::owner_write);
    fs::remove("MAP/f.map");
    WriteFile("MAP/f.map", map);
    fs::permissions("MAP/f.map", fs::perms::owner_write);
    why += walk();
    const std::string second = named();
    if (second != "b.map d.map ") why += "second walk: " + second + "; ";
    PickerClose(s);
    return why;
  });
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
}

// ---------------------------------------------------------------- folders that fail

TEST_F(FilePickerTest, AFolderThatCannotBeMadeIsSaidInThePicker) {
  WriteFile("TEXTURES", "a file where the folder should be");
  const std::string start = dir_current();
  Open(kTextures);
  EXPECT_TRUE(s_.ListFailed);
  EXPECT_EQ(dir_current(), start);
  EXPECT_EQ(Names(s_.PickList), std::vector<std::string>{""});
  EXPECT_FALSE(error_log().empty());  // the platform's box said why
  Frame();
  int white = 0;
  for (int y = 240; y < 260; ++y)
    for (int x = 258; x < 420; ++x) white += pixel_get(display_get(), x, y) == 0xFFFFFFFFu;
  EXPECT_GT(white, 50);
  Key('\r');
  EXPECT_TRUE(Frame());
  EXPECT_EQ(s_.Result, "");
}

// ---------------------------------------------------------------- folders the user may not write

// A shared folder of maps that the user may read but not write: listed as any other, and the
// map picked from it loads.
TEST_F(FilePickerTest, AFolderTheUserMayOnlyReadIsListedAndItsMapLoads) {
  std::filesystem::create_directory("MAP");
  WriteFile("MAP/b.map", MakeMap({{"u.bmp", SmallBmp(2)}}, 0, 1, 1, {-1}, {-1}, {-1}));
  WriteFile("MAP/a.map", MakeMap({{"t.bmp", SmallBmp(1)}}, 1, 2, 2, {1, -1, -1, -1},
                                 {-1, -1, -1, -1}, {-1, -1, -1, -1}));
  WriteFile("MAP/notes.txt", "");
  std::filesystem::permissions("MAP", std::filesystem::perms(0555));
  // The program folder is the user's own: the map's texture goes there.
  std::filesystem::permissions(".", std::filesystem::perms::all);
  headless::key(headless::AFTER_FRAMES, 1, '\r');
  const OtherUserRun run = RunAsOtherUser([&] {
    if (access("MAP", W_OK) == 0) return std::string("skip");
    std::string why;
    const std::string start = dir_current();
    PickerState s;
    if (!PickerOpen(s, "MAP") || s.ListFailed) why += "not listed; ";
    if (s.PickList.data != std::vector<std::string>{"a.map", "b.map"}) why += "offered other names; ";
    PickerClose(s);
    const std::string path = PickFile("MAP");
    if (path != start + "\\map\\a.map") why += "picked '" + path + "'; ";
    LoadMap(path);
    if (!(TextureList(0).Handle < -1) || WallGrid(1, 1) != TextureList(0).Handle)
      why += "map not loaded; ";
    if (!error_log().empty()) why += "a box was raised; ";
    if (access("MAP/__swap-.txt", F_OK) == 0) why += "a listing was written; ";
    return why;
  });
  std::filesystem::permissions("MAP", std::filesystem::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
}

// A folder the user may enter but not read: the picker says so and comes back to where it was.
TEST_F(FilePickerTest, AFolderThatCannotBeListedLeavesTheDirectoryWhereItWas) {
  std::filesystem::create_directory("MAP");
  WriteFile("MAP/a.map", MakeMap({{"t.bmp", SmallBmp(1)}}, 0, 1, 1, {-1}, {-1}, {-1}));
  std::filesystem::permissions("MAP", std::filesystem::perms(0311));
  headless::key(headless::AFTER_FRAMES, 1, 27);
  const OtherUserRun run = RunAsOtherUser([&] {
    if (access("MAP", R_OK) == 0) return std::string("skip");
    std::string why;
    const std::string start = dir_current();
    PickerState s;
    PickerOpen(s, "MAP");
    if (!s.ListFailed) why += "listed; ";
    if (s.PickList.data != std::vector<std::string>{""}) why += "offered names; ";
    if (dir_current() != start) why += "left in " + dir_current() + "; ";
    PickerClose(s);
    if (!PickFile("MAP").empty()) why += "a file was picked; ";
    if (dir_current() != start) why += "the loop left it in " + dir_current() + "; ";
    if (ModalLoopsOpen != 0) why += "a modal loop stayed open; ";
    return why;
  });
  std::filesystem::permissions("MAP", std::filesystem::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
}

TEST_F(FilePickerTest, AFolderReachedThroughALinkIsLeftByItsWholePath) {
  const std::string elsewhere = folder_ + "/elsewhere/deeper";
  Files(elsewhere, {"a.png"});
  std::filesystem::create_directory_symlink(elsewhere, "TEXTURES");
  const std::string start = dir_current();
  Open(kTextures);
  EXPECT_EQ(dir_current(), start);
  EXPECT_EQ(s_.PickList(0), "a.png");
}

// ---------------------------------------------------------------- the whole loop

TEST_F(FilePickerTest, QuickClicksOnARowOkAndBackStillAct) {
  Files("TEXTURES", {"a.bmp", "b.bmp"});
  Click(1, 300, 236);  // row 1
  EXPECT_EQ(PickFile(kTextures), dir_current() + "\\textures\\b.bmp");
  EXPECT_EQ(mouse_button(1), 0) << "the closing click must not reach the caller";
  EXPECT_EQ(ModalLoopsOpen, 0);

  Click(1, 290, 550);  // Ok on the first entry
  EXPECT_EQ(PickFile(kTextures), dir_current() + "\\textures\\a.bmp");
  Click(1, 460, 550);  // Back
  EXPECT_EQ(PickFile(kTextures), "");
  EXPECT_EQ(mouse_button(1), 0);
}

}  // namespace
