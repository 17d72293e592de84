// Presenting, frame limits, waiting, the timer, boxes and the other window-side requests
// of the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "headless_fixture.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

class Frames : public HeadlessTest {};

// A frame_limit(n) loop, each pass doing 3 ms of work, that presents until the virtual
// clock reaches `seconds`.
int frames_in(double passes_per_second, double seconds) {
  size_t before = headless::frames().size();
  for (;;) {
    frame_limit(passes_per_second);
    if (headless::clock() > seconds - 1e-9) break;
    headless::advance(0.003);
    frame_display();
  }
  return static_cast<int>(headless::frames().size() - before);
}

}  // namespace

// ---------------------------------------------------------------- presenting

TEST_F(Frames, FrameDisplayKeepsACopyOfTheDisplayPageAndTheTriangles) {
  Handle screen = image_new(8, 4);
  screen_set(screen);
  dest_set(screen);
  image_pixels(screen)[1 * 8 + 2] = 0xFF112233;
  Handle texture = image_copy(image_new(2, 2), IMAGE_HARDWARE);
  triangle_map_3d(texture, 0, 0, 1, 0, 0, 1, 0, 0, -1, 1, 0, -1, 0, 1, -1);
  frame_display();
  image_pixels(screen)[1 * 8 + 2] = 0xFF445566;  // drawing on after presenting
  frame_display();

  ASSERT_EQ(headless::frames().size(), 2u);
  const headless::Frame& first = headless::frames()[0];
  EXPECT_EQ(first.width, 8);
  EXPECT_EQ(first.height, 4);
  EXPECT_EQ(headless::frame_pixel(first, 2, 1), 0xFF112233u);
  EXPECT_EQ(headless::frame_pixel(first, 8, 1), 0u);  // outside
  ASSERT_EQ(first.triangles.size(), 1u);
  EXPECT_EQ(first.triangles[0].image, texture);
  EXPECT_FLOAT_EQ(first.triangles[0].v[1][0], 1.0f);
  EXPECT_FLOAT_EQ(first.triangles[0].s[2][1], 1.0f);
  // The queue starts empty again after each frame.
  EXPECT_TRUE(headless::frames()[1].triangles.empty());
  EXPECT_EQ(headless::frame_pixel(headless::frames()[1], 2, 1), 0xFF445566u);
}

TEST_F(Frames, APaletteScreenIsPresentedInItsColours) {
  Handle screen = image_new(2, 1, IMAGE_256);
  palette_color_set(3, 0x00AABBCC, screen);
  image_pixels(screen)[1] = 3;
  screen_set(screen);
  frame_display();
  EXPECT_EQ(headless::frame_pixel(headless::frames().back(), 1, 0), 0xFFAABBCCu);
}

TEST_F(Frames, OnlyTheNewestFramesKeepTheirPixels) {
  screen_set(image_new(4, 4));
  headless::frames_kept(2);
  for (int i = 0; i < 5; ++i) frame_display();
  const auto& f = headless::frames();
  ASSERT_EQ(f.size(), 5u);
  EXPECT_TRUE(f[2].pixels.empty());
  EXPECT_EQ(f[2].width, 4);
  EXPECT_EQ(f[3].pixels.size(), 16u);
  EXPECT_EQ(f[4].pixels.size(), 16u);
}

TEST_F(Frames, WithNoFramesKeptNoneKeepTheirPixels) {
  screen_set(image_new(4, 4));
  headless::frames_kept(0);
  frame_display();
  ASSERT_EQ(headless::frames().size(), 1u);
  EXPECT_TRUE(headless::frames()[0].pixels.empty());
  EXPECT_EQ(headless::frames()[0].width, 4);
}

// What a program run over and over finds at each start: the same screen, as if new.
TEST_F(Frames, ResetKeepingTheScreenFreesAllElseAndRenewsTheScreen) {
  const Handle screen = image_new(40, 64);
  screen_set(screen);
  const Handle other = image_new(2, 2);
  image_new(3, 3, IMAGE_256);
  color_set(rgb_pack(1, 2, 3), rgb_pack(4, 5, 6));
  print_mode_set(2);
  dest_clear(rgb_pack(9, 9, 9));
  text_print("moves the cursor");
  frame_display();
  image_free(other + 7);  // an error box
  headless::reset_keeping_screen();

  EXPECT_TRUE(image_valid(screen));
  EXPECT_FALSE(image_valid(other));
  EXPECT_EQ(image_width(0), 40);
  EXPECT_EQ(pixel_get(0, 5, 5), 0u);
  EXPECT_EQ(color_foreground_get(), 0xFFFFFFFFu);
  EXPECT_EQ(color_background_get(), 0xFF000000u);
  EXPECT_TRUE(headless::frames().empty());
  EXPECT_TRUE(headless::boxes().empty());
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(image_new(1, 1), other) << "handles are given out as after the screen was made";
  text_print("A");
  EXPECT_EQ(pixel_get(0, 0, 0) >> 24, 255u) << "printed at the top, filling its cell";
}

TEST_F(Frames, FrameDisplayEndsAutomaticDisplay) {
  screen_set(image_new(4, 4));
  EXPECT_TRUE(headless::display_auto_on()) << "a program starts in automatic display";
  frame_display();
  EXPECT_FALSE(headless::display_auto_on());
  display_auto();
  EXPECT_TRUE(headless::display_auto_on());
  frame_display();
  EXPECT_FALSE(headless::display_auto_on());
}

TEST_F(Frames, LayerOrderIsHandedOverWithTheFrame) {
  EXPECT_FALSE(display_layered());
  display_order_set();
  EXPECT_TRUE(display_layered());
  headless::reset();
  EXPECT_FALSE(display_layered());
}

// ---------------------------------------------------------------- frame limit

TEST_F(Frames, FrameLimitPacesALoop) {
  struct Case {
    double rate, seconds;
  } cases[] = {{20, 1}, {50, 1}, {60, 2}};
  for (const Case& c : cases) {
    headless::reset();
    int n = frames_in(c.rate, c.seconds);
    EXPECT_EQ(n, c.rate * c.seconds) << c.rate;
  }
}

TEST_F(Frames, FrameLimitCatchesUpWhenSlightlyLateAndResetsWhenVeryLate) {
  struct Case {
    double late;       // seconds past the limit point's next target
    double next_wait;  // how long the following frame_limit(20) then waits
  } cases[] = {
      {0.000, 0.050},  // on time
      {0.020, 0.030},  // 20 ms late: the next pass is shortened to catch up
      {0.031, 0.019},  // up to 32 ms late still catches up
      {0.040, 0.050},  // more than 32 ms late: a new limit point, no catching up
      {5.000, 0.050},
  };
  for (const Case& c : cases) {
    headless::reset();
    frame_limit(20);  // the first limit point
    headless::advance(0.05 + c.late);
    double before = headless::clock();
    frame_limit(20);
    EXPECT_NEAR(headless::clock(), before, 1e-9) << "a late caller does not wait";
    before = headless::clock();
    frame_limit(20);
    EXPECT_NEAR(headless::clock() - before, c.next_wait, 1e-6) << "late " << c.late;
  }
}

TEST_F(Frames, FrameLimitWaitsOnlyTheRestOfThePass) {
  frame_limit(50);
  headless::advance(0.015);  // the pass's own work
  frame_limit(50);
  EXPECT_NEAR(headless::clock(), 0.020, 1e-9);
}

TEST_F(Frames, FrameLimitOfZeroDoesNotWait) {
  frame_limit(0);
  frame_limit(0);
  EXPECT_EQ(headless::clock(), 0);
}

// ---------------------------------------------------------------- resting loop

// Three passes of a frame_rest(20) loop (frame_rest_while_held(20) with `held_rests`):
// `before_second` runs before the second call, `pass` between the second and the third;
// answers how long the third call took. The timer reads 2000 s exactly (a whole tick) when
// `pass` runs after a quiet second pass, which rests 1 s.
struct RestCase {
  const char* what;
  void (*before_second)();
  void (*pass)();
  double third_takes;
};

double ThirdRest(const RestCase& c, bool held_rests = false) {
  headless::reset(1999.0);
  // A display page whose drawing state a pass may change, three lines of the default font high.
  screen_set(image_new(64, 48));
  auto rest = held_rests ? frame_rest_while_held : frame_rest;
  rest(20);
  if (c.before_second) c.before_second();
  rest(20);
  if (c.pass) c.pass();
  const double start = headless::clock();
  rest(20);
  return headless::clock() - start;
}

TEST_F(Frames, FrameRestSleepsAfterAQuietPassUntilInputOrTheNextDeadline) {
  constexpr double Tick = 1 / 18.2;
  const RestCase cases[] = {
      {"nothing happened: the longest rest", nullptr, nullptr, 1.0},
      {"a deadline: the first tick the timer reads past it", nullptr,
       [] { frame_wake_after(2000.3f); }, 36406 / 18.2 - 2000},
      {"the earliest of two deadlines", nullptr,
       [] {
         frame_wake_after(2000.6f);
         frame_wake_after(2000.3f);
       },
       36406 / 18.2 - 2000},
      {"a deadline within the frame period", nullptr, [] { frame_wake_after(2000.01f); }, Tick},
      {"a deadline gone by: the frame limit alone", nullptr, [] { frame_wake_after(1999.5f); },
       0.05},
      {"a deadline is stated by each pass anew", [] { frame_wake_after(1999.1f); }, nullptr, 1.0},
      {"a timed event ends the rest", nullptr,
       [] { headless::mouse(headless::AT_TIME, 0.4, 10, 10); }, 0.4},
      {"an event due already: no rest", nullptr, [] { headless::mouse(headless::NOW, 0, 10, 10); },
       0.05},
      {"input came in the last wait: one more pass", [] { headless::mouse(headless::AT_TIME, 0.5, 10, 10); },
       [] { mouse_poll(); }, 0.05},
      {"a button held", [] { headless::mouse(headless::NOW, 0, 10, 10, LEFT); },
       [] { mouse_poll(); }, 0.05},
      {"a key held", [] { headless::key_hold(headless::NOW, 0, 32, 0, true); },
       [] { key_read(); }, 0.05},
      {"a typed key not read", [] { headless::key(headless::NOW, 0, 'a'); }, nullptr, 0.05},
      {"a mouse event not taken", [] { headless::mouse(headless::NOW, 0, 10, 10); }, nullptr, 0.05},
      // What the next pass draws with: text drawn before it sets its own colours comes out
      // otherwise, as a pass at the loop's pace would show it at once.
      {"the pass left other colours on the display page", nullptr,
       [] { color_set(0xFFFFFF00, 0xFF0000FF); }, 0.05},
      {"the pass left another print mode", nullptr, [] { print_mode_set(2); }, 0.05},
      {"the pass left another font", nullptr, [] { font_set(8); }, 0.05},
      {"colours set and set back: as the pass found them", nullptr,
       [] {
         const Color was = color_foreground_get();
         color_set_foreground(0xFFFFFF00);
         color_set_foreground(was);
       },
       1.0},
      {"another image's colours", nullptr,
       [] {
         dest_set(image_new(4, 4));
         color_set(0xFFFFFF00, 0xFF0000FF);
         dest_set(display_get());
       },
       1.0},
      // Text printed at the text position: the next pass prints a line lower.
      {"the pass printed a line at the text position", nullptr, [] { text_print("a"); }, 0.05},
      {"the pass printed on along the line", nullptr, [] { text_print("a", false); }, 0.05},
      {"the pass sent the text position home", [] { text_print("a"); },
       [] { text_cursor_home(); }, 0.05},
      // On the last line a printed line scrolls the page and the position stays: the next
      // pass, drawing its picture anew, prints at the same place again.
      {"a line printed on the last line, the page scrolled",
       [] {
         text_print("a");
         text_print("a");
       },
       [] { text_print("a"); }, 1.0},
      {"another image's text position", nullptr,
       [] {
         dest_set(image_new(64, 48));
         text_print("a");
         dest_set(display_get());
       },
       1.0},
  };
  for (const RestCase& c : cases) EXPECT_NEAR(ThirdRest(c), c.third_takes, 1e-5) << c.what;
}

// A loop that sees for itself all that a held key or button does rests while one is held,
// until the next input; whatever else keeps frame_rest's next pass going keeps its too.
TEST_F(Frames, FrameRestWhileHeldRestsThroughAHeldKeyOrButton) {
  const RestCase cases[] = {
      {"nothing happened: the longest rest", nullptr, nullptr, 1.0},
      {"a button held", [] { headless::mouse(headless::NOW, 0, 10, 10, LEFT); },
       [] { mouse_poll(); }, 1.0},
      {"a key held", [] { headless::key_hold(headless::NOW, 0, 32, 0, true); },
       [] { key_read(); }, 1.0},
      {"a held button's release ends the rest",
       [] { headless::mouse(headless::NOW, 0, 10, 10, LEFT); },
       [] {
         mouse_poll();
         headless::mouse(headless::AT_TIME, 0.3, 10, 10);
       },
       0.3},
      {"a held key's repeated press ends the rest",
       [] { headless::key_hold(headless::NOW, 0, 32, 0, true); },
       [] {
         key_read();
         headless::key_hold(headless::AT_TIME, 0.3, 32, 0, true);
       },
       0.3},
      {"input came in the last wait: one more pass",
       [] { headless::mouse(headless::AT_TIME, 0.5, 10, 10, LEFT); }, [] { mouse_poll(); }, 0.05},
      {"a typed key not read", [] { headless::key_hold(headless::NOW, 0, 'a', 0, true); }, nullptr,
       0.05},
      {"a mouse event not taken", [] { headless::mouse(headless::NOW, 0, 10, 10, LEFT); }, nullptr,
       0.05},
      {"the pass printed a line at the text position", nullptr, [] { text_print("a"); }, 0.05},
  };
  for (const RestCase& c : cases) EXPECT_NEAR(ThirdRest(c, true), c.third_takes, 1e-5) << c.what;
}

// A loop stating its deadline every pass, as the hover step does (in the timer's terms of the
// day, which start again at midnight), until the timer reads past it: it rests through, a
// second at most each time, and the pass that finds it past comes within a frame period of
// the first tick that does.
TEST_F(Frames, FrameRestWakesOnTheFirstTickThatReadsPastTheDeadline) {
  for (double start : {36000.0, 36000.01, 36000.05, 50000.123, 86397.0, 86397.99}) {
    for (float after : {0.1f, 0.3f, 2.0f, 2.1f}) {
      headless::reset(start);
      frame_rest(20);
      frame_rest(20);  // a quiet pass: the next one may rest
      float deadline = timer_seconds() + after;
      int passes = 0;
      for (; passes < 10; ++passes) {
        const float now = timer_seconds();
        if (now < deadline - 43200) deadline -= 86400;
        if (now > deadline) break;
        frame_wake_after(deadline);
        frame_rest(20);
      }
      EXPECT_LE(passes, 1 + static_cast<int>(after)) << start << " + " << after;
      auto reading = [&](double t) {
        return static_cast<float>(std::floor(std::fmod(start + t, 86400.0) * 18.2) / 18.2);
      };
      // A pass just before the deadline (the longest rest ending there) holds the next one
      // back by the frame limit.
      float earlier = reading(headless::clock() - 0.05 - 0.001);
      if (earlier > deadline + 43200) earlier -= 86400;
      EXPECT_LE(earlier, deadline) << start << " + " << after << ": a pass earlier it had not";
    }
  }
}

TEST_F(Frames, FrameRestKeepsTheFrameLimitAfterAnEventEndsTheRest) {
  frame_rest(20);  // the first limit point, at 0
  headless::mouse(headless::AT_TIME, 0.01, 10, 10);
  frame_rest(20);  // woken at 0.01 by the event, then the rest of the frame period
  EXPECT_NEAR(headless::clock(), 0.05, 1e-9);
  EXPECT_EQ(mouse_poll(), -1);
}

// ---------------------------------------------------------------- delay

TEST_F(Frames, DelayWaitsAndCollectsInput) {
  headless::mouse(headless::AT_TIME, 0.2, 40, 50, 1);
  headless::key(headless::AT_TIME, 0.3, 'd');
  delay(0.5);
  EXPECT_NEAR(headless::clock(), 0.5, 1e-9);
  EXPECT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_x(), 40);
  EXPECT_EQ(key_read(), "d");
}

TEST_F(Frames, DelayServesCloseRequests) {
  headless::close_request(headless::AT_TIME, 0.1);
  EXPECT_THROW(delay(0.3), ProgramEnded);
}

TEST_F(Frames, DelayOfNothingReturnsAtOnce) {
  delay(0);
  delay(-1);
  delay(std::nan(""));
  EXPECT_EQ(headless::clock(), 0);
}

// ---------------------------------------------------------------- timer

TEST_F(Frames, TimerSecondsStepsInTicksOfAnEighteenPointTwoHertzClock) {
  static_assert(std::is_same_v<decltype(timer_seconds()), float>);
  struct Case {
    double time_of_day;
    double want;
  } cases[] = {
      {0.0, 0.0},
      {0.05, 0.0},                          // within the first tick
      {0.055, 1 / 18.2},                    // 0.055 * 18.2 = 1.001
      {100.0, 100.0},                       // 1820 ticks exactly
      {100.05, 100.0},                      // 1820.91 ticks
      {100.06, 1821 / 18.2},                // 1821.09 ticks
      {36000.0, 36000.0},                   // 655200 ticks
      {86399.99, 1572479 / 18.2},           // the last tick of the day
  };
  for (const Case& c : cases) {
    headless::reset(c.time_of_day);
    EXPECT_EQ(timer_seconds(), static_cast<float>(c.want)) << c.time_of_day;
  }
}

TEST_F(Frames, TimerSecondsFollowsTheClockAndGoesBackToZeroAtMidnight) {
  headless::reset(86399.9);
  float before = timer_seconds();
  EXPECT_GT(before, 86399.8f);
  headless::advance(0.2);  // 0.1 s past midnight
  EXPECT_EQ(timer_seconds(), static_cast<float>(1 / 18.2));
  headless::advance(86400);  // a whole day later: the same time of day
  EXPECT_EQ(timer_seconds(), static_cast<float>(1 / 18.2));
}

// ---------------------------------------------------------------- boxes

TEST_F(Frames, ErrorBoxesAreAnsweredFromTheScript) {
  headless::box_answers({true, false});
  {
    PlaceScope place("LoadMap");
    error_raise(53);  // Yes: goes on
  }
  try {
    error_raise(9);  // No: the program ends with code 0
    FAIL() << "answering No did not end the program";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  error_raise(76);  // the answers are used up: Yes
  const auto& boxes = headless::boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, "Unhandled Error #53");
  EXPECT_NE(boxes[0].text.find("LoadMap"), std::string::npos);
  EXPECT_NE(boxes[0].text.find("File not found"), std::string::npos);
  EXPECT_TRUE(boxes[0].answer);
  EXPECT_EQ(boxes[1].title, "Unhandled Error #9");
  EXPECT_FALSE(boxes[1].answer);
  EXPECT_TRUE(boxes[2].answer);
}

TEST_F(Frames, CriticalBoxIsLoggedBeforeTheProgramEnds) {
  EXPECT_THROW(error_critical("Out of memory"), ProgramEnded);
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].title, "Critical Error");
  EXPECT_EQ(headless::boxes()[0].text, "Out of memory");
}

// ---------------------------------------------------------------- window side and sound

TEST_F(Frames, DesktopSizeAndFullScreen) {
  EXPECT_EQ(desktop_width(), 1024);
  EXPECT_EQ(desktop_height(), 768);
  headless::desktop_size(1920, 1080);
  EXPECT_EQ(desktop_width(), 1920);
  EXPECT_EQ(desktop_height(), 1080);
  EXPECT_FALSE(headless::pointer().fullscreen);
  fullscreen_set();
  EXPECT_TRUE(headless::pointer().fullscreen);
}

TEST_F(Frames, SoundToneTakesClockTicksAndReturnsWhenPlayed) {
  sound_tone(450, 0.1);
  ASSERT_EQ(headless::tones().size(), 1u);
  EXPECT_EQ(headless::tones()[0].frequency, 450);
  EXPECT_NEAR(headless::tones()[0].seconds, 0.1 / 18.2, 1e-12);
  EXPECT_NEAR(headless::clock(), 0.1 / 18.2, 1e-12);
}

TEST_F(Frames, ResetForgetsEverything) {
  screen_set(image_new(4, 4));
  headless::key(headless::AT_TIME, 5, 'r');
  headless::box_answers({false});
  frame_display();
  delay(1);
  sound_tone(100, 1);
  headless::reset(500);
  EXPECT_TRUE(headless::frames().empty());
  EXPECT_TRUE(headless::tones().empty());
  EXPECT_EQ(headless::clock(), 0);
  EXPECT_EQ(timer_seconds(), 500.0f);
  delay(10);
  EXPECT_EQ(key_read(), "");  // the scripted key is gone
  error_raise(9);             // answered Yes again
  EXPECT_TRUE(headless::boxes().back().answer);
}
