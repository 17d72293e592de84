#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/control.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

TEST(Errors, NumberedErrorIsLoggedWithTextAndPlace) {
  error_log_clear();
  {
    PlaceScope scope("LoadMap");
    error_raise(53);
  }
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, 53);
  EXPECT_EQ(error_log()[0].text, "File not found");
  EXPECT_EQ(error_log()[0].place, "LoadMap");
}

TEST(Errors, CriticalErrorEndsWithCodeZero) {
  try {
    error_critical("Out of memory");
    FAIL() << "did not end";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST(CheckedArrays, OutsideIndexRaisesNineAndTouchesNothing) {
  error_log_clear();
  Grid2<int> g;
  grid_redim(g, 0, 3, 0, 2);
  g(3, 2) = 7;
  g(4, 0) = 99;  // outside: goes to the scratch element
  EXPECT_EQ(error_last(), 9);
  EXPECT_EQ(g(3, 2), 7);
  int sum = 0;
  for (int v : g.data) sum += v;
  EXPECT_EQ(sum, 7);
  Grid2<int> h = g;
  grid_redim_preserve(h, 0, 5, 0, 1);
  EXPECT_EQ(h(3, 1), 0);
  EXPECT_EQ(array_ubound(h, 1), 5);
}

// Storage taken ahead changes neither bounds nor elements, and growing within it moves
// nothing: what a one-step reservation for a table that is then appended to relies on.
TEST(CheckedArrays, ReservedStorageKeepsBoundsAndElementsAndGrowsInPlace) {
  error_log_clear();
  Array1<int> a;
  array_redim(a, 0, 2);
  a(1) = 5, a(2) = 6;
  array_reserve(a, 1000);
  EXPECT_EQ(array_ubound(a), 2);
  EXPECT_EQ(a.count(), 3);
  EXPECT_EQ(a(1), 5);
  EXPECT_EQ(a(2), 6);
  a(3) = 7;  // still outside: the reservation adds no index
  EXPECT_EQ(error_last(), 9);
  const int* storage = a.data.data();
  for (int hi = 3; hi <= 1000; ++hi) {
    array_redim_preserve(a, hi);
    a(hi) = hi;
  }
  EXPECT_EQ(a.data.data(), storage);
  EXPECT_EQ(a(2), 6);
  EXPECT_EQ(a(1000), 1000);
  array_reserve(a, 10);  // less than it holds: nothing is given back or lost
  EXPECT_EQ(array_ubound(a), 1000);
  EXPECT_EQ(a.data.data(), storage);
  EXPECT_EQ(a(999), 999);
}

// ---------------------------------------------------------------- the boxes

namespace {

using ErrorBoxes = TempFolder;

// Each failing operation shows its box while it runs, naming the innermost declared
// routine (or the main program) and the message, then returns its neutral result.
TEST_F(ErrorBoxes, ShownAtTheFailureWithPlaceMessageAndQuestion) {
  screen_set(image_new(8, 8));
  struct Case {
    const char* place;  // nullptr: no routine declared itself
    std::function<void()> fail;
    const char* title;
    const char* text;
  } cases[] = {
      {"LoadTexture", [] { EXPECT_EQ(image_copy(-1), 0); }, "Unhandled Error #258",
       "In LoadTexture:\nInvalid handle\n\nContinue?"},
      {nullptr, [] { image_free(-1); }, "Unhandled Error #258",
       "In main program:\nInvalid handle\n\nContinue?"},
      {"LoadSettings", [] { file_open("missing.ini", FILE_INPUT, 1); }, "Unhandled Error #53",
       "In LoadSettings:\nFile not found\n\nContinue?"},
      {"LoadWorld", [] { file_open("nofolder\\x.map", FILE_INPUT, 1); }, "Unhandled Error #76",
       "In LoadWorld:\nPath not found\n\nContinue?"},
      {"LoadWorld", [] { EXPECT_EQ(file_get_i32(1, 1), 0); }, "Unhandled Error #52",
       "In LoadWorld:\nBad file name or number\n\nContinue?"},
      {"CellKind", [] { Array1<int> a; array_redim(a, 0, 2); a(3) = 1; }, "Unhandled Error #9",
       "In CellKind:\nSubscript out of range\n\nContinue?"},
      {"SaveMap", [] { write_file("MAP", "x"); dir_make("map"); }, "Unhandled Error #75",
       "In SaveMap:\nPath/File access error\n\nContinue?"},
  };
  for (const Case& c : cases) {
    headless::reset();
    screen_set(image_new(8, 8));
    if (c.place) {
      PlaceScope scope(c.place);
      c.fail();
    } else {
      c.fail();
    }
    ASSERT_EQ(headless::boxes().size(), 1u) << c.text;
    EXPECT_EQ(headless::boxes()[0].title, c.title);
    EXPECT_EQ(headless::boxes()[0].text, c.text);
  }
}

TEST_F(ErrorBoxes, AnsweringNoEndsTheProgramWithCodeZeroBeforeTheOperationReturns) {
  headless::box_answers({false});
  bool returned = false;
  try {
    image_copy(-1);
    returned = true;
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_FALSE(returned);
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_FALSE(headless::boxes()[0].answer);
}

// One box for each failure, in the order the failures happen within the step.
TEST_F(ErrorBoxes, EveryFailureOfAStepHasItsOwnBox) {
  Handle undecodable = image_load("missing.png");
  EXPECT_EQ(undecodable, -1);
  EXPECT_TRUE(headless::boxes().empty()) << "a failed load is no error";
  Handle copy = image_copy(undecodable);
  image_free(undecodable);
  EXPECT_EQ(copy, 0);
  ASSERT_EQ(headless::boxes().size(), 2u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error #258");
  EXPECT_EQ(headless::boxes()[1].title, "Unhandled Error #258");
}

// A batch of items shows nothing while it runs; its end shows one box per error number, in
// the order first met, with the items that number concerned and the first of them. Every
// error is still logged, so a step can still learn that it failed.
TEST_F(ErrorBoxes, ABatchShowsOneBoxPerCauseAtItsEnd) {
  PlaceScope scope("LoadMap");
  error_batch_begin("Textures");
  error_raise(ERR_SUBSCRIPT);  // before any item: counts none
  const char* const items[] = {"a.png", "b.png", "c.png", "d.png"};
  for (const char* item : items) {
    error_batch_item(item);
    if (item[0] != 'b') error_raise(ERR_PERMISSION);
    if (item[0] >= 'c') error_raise(ERR_INVALID_HANDLE);
    if (item[0] == 'd') error_raise(ERR_INVALID_HANDLE);  // twice for one item: counted once
  }
  EXPECT_TRUE(headless::boxes().empty());
  EXPECT_EQ(error_log().size(), 7u);
  error_batch_end();
  ASSERT_EQ(headless::boxes().size(), 3u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error #9");
  EXPECT_EQ(headless::boxes()[0].text, "In LoadMap:\nSubscript out of range\n\nContinue?");
  EXPECT_EQ(headless::boxes()[1].title, "Unhandled Error #70");
  EXPECT_EQ(headless::boxes()[1].text,
            "In LoadMap:\nPermission denied\nTextures concerned: 3, the first \"a.png\"\n\n"
            "Continue?");
  EXPECT_EQ(headless::boxes()[2].title, "Unhandled Error #258");
  EXPECT_EQ(headless::boxes()[2].text,
            "In LoadMap:\nInvalid handle\nTextures concerned: 2, the first \"c.png\"\n\n"
            "Continue?");
  // After its end every failure has its box at once again.
  error_raise(ERR_PERMISSION);
  EXPECT_EQ(headless::boxes().size(), 4u);
}

// A name from a file is shown on one line, cut, with nothing that would end or break the text.
TEST_F(ErrorBoxes, ABatchShowsTheFirstNameOnOneLine) {
  error_batch_begin("Textures");
  error_batch_item(std::string("a\0b\nc", 5) + std::string(300, 'x'));
  error_raise(ERR_PATH_ACCESS);
  error_batch_end();
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].text, "In main program:\nPath/File access error\n"
                                        "Textures concerned: 1, the first \"a?b?c" +
                                            std::string(55, 'x') + "...\"\n\nContinue?");
}

// A cause withdrawn (its box shown for the item before) shows nothing at the end, the others
// as ever; its errors stay logged.
TEST_F(ErrorBoxes, ACauseWithdrawnFromABatchShowsNoBox) {
  error_batch_begin("Files");
  error_batch_item("a.map");
  error_raise(ERR_PERMISSION);
  error_raise(ERR_PATH_ACCESS);
  error_raise(ERR_PERMISSION);
  error_batch_withdraw(ERR_PERMISSION);
  error_batch_end();
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error #75");
  EXPECT_EQ(error_log().size(), 3u);
}

// A failure without a number has the same box, titled without one, alone or in a batch, where
// each message is a cause of its own beside the numbered ones; No ends the program as ever.
TEST_F(ErrorBoxes, AFailureWithoutANumberHasTheSameBoxUnderItsMessage) {
  PlaceScope scope("LoadWorld");
  error_raise_message("Unsupported MAP format.");
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error");
  EXPECT_EQ(headless::boxes()[0].text, "In LoadWorld:\nUnsupported MAP format.\n\nContinue?");
  EXPECT_EQ(error_last(), 0);
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].text, "Unsupported MAP format.");

  headless::reset();
  error_batch_begin("Files");
  for (const char* item : {"a.map", "b.map"}) {
    error_batch_item(item);
    error_raise_message("Unsupported MAP format.");
    error_raise(ERR_PERMISSION);
  }
  error_batch_item("c.map");
  error_raise_message("Another message.");
  error_batch_end();
  ASSERT_EQ(headless::boxes().size(), 3u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error");
  EXPECT_EQ(headless::boxes()[0].text,
            "In LoadWorld:\nUnsupported MAP format.\nFiles concerned: 2, the first \"a.map\"\n\n"
            "Continue?");
  EXPECT_EQ(headless::boxes()[1].title, "Unhandled Error #70");
  EXPECT_EQ(headless::boxes()[2].text,
            "In LoadWorld:\nAnother message.\nFiles concerned: 1, the first \"c.map\"\n\n"
            "Continue?");

  headless::box_answers({false});
  try {
    error_raise_message("Unsupported MAP format.");
    ADD_FAILURE() << "did not end";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST_F(ErrorBoxes, NoToABatchsBoxEndsTheProgram) {
  headless::box_answers({false});
  error_batch_begin("Textures");
  error_batch_item("a.png");
  error_raise(ERR_PERMISSION);
  error_raise(ERR_PATH_ACCESS);
  try {
    error_batch_end();
    ADD_FAILURE() << "did not end";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(headless::boxes().size(), 1u);
}

TEST_F(ErrorBoxes, CriticalErrorsShowTheirMessageWithOkAndEndWithCodeZero) {
  const char* messages[] = {"Cannot find dynamic library file",
                            "Sub/Function does not exist in dynamic library", "Out of memory",
                            "Division by zero"};
  for (const char* message : messages) {
    headless::reset();
    try {
      error_critical(message);
      ADD_FAILURE() << "did not end: " << message;
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.code, 0) << message;
    }
    ASSERT_EQ(headless::boxes().size(), 1u) << message;
    EXPECT_EQ(headless::boxes()[0].title, "Critical Error");
    EXPECT_EQ(headless::boxes()[0].text, message);
  }
}

TEST_F(ErrorBoxes, ProgramHaltEndsWithCodeZero) {
  try {
    program_halt();
    ADD_FAILURE() << "program_halt returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(headless::boxes().empty());
}

}  // namespace

namespace {

// Sizes no memory holds end the program with "Out of memory" without trying to allocate,
// also where the count of cells would not even fit in 64 bits.
TEST(CheckedArrays, ImpossibleSizesAreOutOfMemory) {
  struct Case {
    const char* what;
    std::function<void()> redim;
  } cases[] = {
      {"grid of 2^32 by 2^32",
       [] {
         Grid2<int> g;
         grid_redim(g, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);
       }},
      {"grid of 2^31 by 2^31", [] { Grid2<int> g; grid_redim(g, 0, INT32_MAX, 0, INT32_MAX); }},
      {"grid kept while growing",
       [] {
         Grid2<int> g;
         grid_redim_preserve(g, 0, INT32_MAX, 0, INT32_MAX);
       }},
  };
  for (const Case& c : cases) {
    error_log_clear();
    try {
      c.redim();
      ADD_FAILURE() << "did not end: " << c.what;
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.code, 0) << c.what;
      ASSERT_FALSE(error_log().empty()) << c.what;
      EXPECT_EQ(error_log().back().text, "Out of memory") << c.what;
    }
  }
}

}  // namespace
