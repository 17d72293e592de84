// Mouse and keyboard queues, close requests and scripted input of the headless backend.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

class Input : public HeadlessTest {};

// Builds what key_read returns for an extended key: a zero byte, then the scan code. The brace
// list keeps the leading zero byte, where a string literal would end at it.
std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

}  // namespace

// ---------------------------------------------------------------- mouse

TEST_F(Input, MousePollTakesEventsAndKeepsTheLastOne) {
  // mouse_poll answers -1 when it takes an event and 0 when the drain has nothing more. With
  // nothing queued, it takes nothing.
  EXPECT_EQ(mouse_poll(), 0);
  headless::mouse(headless::NOW, 0, 10, 20, LEFT);
  headless::mouse(headless::NOW, 0, 30, 40, RIGHT | MIDDLE, +1);
  EXPECT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_x(), 10);
  EXPECT_EQ(mouse_y(), 20);
  // Button 1 is left, 2 right and 3 middle. -1 means held and 0 released, as of the last event
  // taken.
  EXPECT_EQ(mouse_button(1), -1);
  EXPECT_EQ(mouse_button(2), 0);
  EXPECT_EQ(mouse_wheel(), 0);
  // The next event releases the left button whose press this drain took: the drain ends
  // first, so the caller sees the press; the release comes with the next drain.
  EXPECT_EQ(mouse_poll(), 0);
  EXPECT_EQ(mouse_button(1), -1);
  EXPECT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_EQ(mouse_button(2), -1);
  EXPECT_EQ(mouse_button(3), -1);
  EXPECT_EQ(mouse_wheel(), 1);
  // The queue is empty now: everything keeps reporting the last event taken.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mouse_poll(), 0);
    EXPECT_EQ(mouse_x(), 30);
    EXPECT_EQ(mouse_y(), 40);
    EXPECT_EQ(mouse_button(2), -1);
    EXPECT_EQ(mouse_wheel(), 1);
  }
  // Numbers outside 1 to 3 read 0, even while right and middle are held.
  EXPECT_EQ(mouse_button(0), 0);
  EXPECT_EQ(mouse_button(4), 0);
}

// TakeMouseEvents polls until the drain ends and returns whether it took at least one event.
TEST_F(Input, TakeMouseEventsEmptiesOneDrainAndSaysWhetherItTookAny) {
  EXPECT_FALSE(TakeMouseEvents());
  headless::mouse(headless::NOW, 0, 10, 20, 0);
  headless::mouse(headless::NOW, 0, 11, 21, LEFT);
  headless::mouse(headless::NOW, 0, 12, 22, 0);  // releases the press this drain took
  // The first drain takes the move at x 10 and the press at x 11, then stops before the release at
  // x 12. So mouse_x reads 11 with the left button held.
  EXPECT_TRUE(TakeMouseEvents());
  EXPECT_EQ(mouse_x(), 11);
  EXPECT_EQ(mouse_button(1), -1);
  EXPECT_TRUE(TakeMouseEvents());
  EXPECT_EQ(mouse_x(), 12);
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_FALSE(TakeMouseEvents());
  EXPECT_EQ(mouse_y(), 22);
}

TEST_F(Input, MouseWheelIsOneNotchPerEvent) {
  headless::mouse(headless::NOW, 0, 5, 5, 0, -1);
  headless::mouse(headless::NOW, 0, 5, 5, 0, -7);  // a backend's excess is one notch
  headless::mouse(headless::NOW, 0, 5, 5, 0, 0);
  // Each event adds only its sign: -1 plus -1 plus 0 gives -2.
  int sum = 0;
  while (mouse_poll()) sum += mouse_wheel();
  EXPECT_EQ(sum, -2);
  EXPECT_EQ(mouse_wheel(), 0);
}

TEST_F(Input, MousePositionIsClampedToTheScreen) {
  // A 100 by 50 screen bounds x to 0..99 and y to 0..49. (100, 50), one past each edge, lands on
  // (99, 49), as (150, 80) does.
  screen_set(image_new(100, 50));
  struct Case {
    int x, y, want_x, want_y;
  } cases[] = {{-5, -7, 0, 0}, {150, 80, 99, 49}, {50, 25, 50, 25}, {99, 49, 99, 49},
               {100, 50, 99, 49}, {-1, 49, 0, 49}};
  for (const Case& c : cases) {
    headless::mouse(headless::NOW, 0, c.x, c.y);
    ASSERT_EQ(mouse_poll(), -1);
    EXPECT_EQ(mouse_x(), c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(mouse_y(), c.want_y) << c.x << "," << c.y;
  }
}

TEST_F(Input, MouseBeforeAnyScreenIsOnlyKeptNonNegative) {
  // With no screen there is no upper bound: x -5 becomes 0, and y 3000 is kept.
  headless::mouse(headless::NOW, 0, -5, 3000);
  ASSERT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_x(), 0);
  EXPECT_EQ(mouse_y(), 3000);
}

TEST_F(Input, PointerRequestsAreRecordedAndMovesComeBackAsEvents) {
  headless::mouse(headless::NOW, 0, 3, 4, LEFT);
  ASSERT_EQ(mouse_poll(), -1);
  mouse_hide();
  EXPECT_TRUE(headless::pointer().hidden);
  mouse_move(512.5, 383.5);  // halves to the even neighbour
  ASSERT_EQ(headless::pointer().moves.size(), 1u);
  // The recorded move holds whole coordinates: 512.5 goes down to 512 and 383.5 up to 384, both
  // even.
  EXPECT_EQ(headless::pointer().moves[0], std::make_pair(512, 384));
  // Carried out later, as an event of its own, with the button still held.
  EXPECT_EQ(mouse_x(), 3);
  ASSERT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_x(), 512);
  EXPECT_EQ(mouse_y(), 384);
  EXPECT_EQ(mouse_button(1), -1);
  mouse_show("text");
  EXPECT_EQ(headless::pointer().shape, "text");
  EXPECT_FALSE(headless::pointer().hidden);
}

// A loop that states the pointer's shape in every pass, as a dialog waiting for a click does:
// the display hears of each change once, however many passes ask for it.
TEST_F(Input, ThePointerShapeGoesToTheDisplayOncePerChange) {
  struct Run {
    const char* shape;  // nullptr: hidden
    int passes;
  } runs[] = {{"default", 1000}, {"text", 1000}, {"text", 5}, {nullptr, 50},
              {"text", 50},      {"default", 3}, {nullptr, 1}, {"default", 20}};
  // changes counts the shape requests the display should have seen so far: one per run whose state
  // differs from the run before, with hidden counted as its own state. Through the eight runs it
  // goes 1, 2, 2, 3, 4, 5, 6, 7.
  long changes = 0;
  std::string last;
  for (const Run& r : runs) {
    const std::string now = r.shape ? r.shape : "hidden";
    changes += now != last;
    last = now;
    for (int pass = 0; pass < r.passes; ++pass) {
      if (r.shape)
        mouse_show(r.shape);
      else
        mouse_hide();
      frame_display();
    }
    // This is checked after each run, so a repeated run such as the second "text" must add
    // nothing.
    EXPECT_EQ(headless::pointer().shape_requests, changes) << now;
    EXPECT_EQ(headless::pointer().hidden, r.shape == nullptr) << now;
    if (r.shape) {
      EXPECT_EQ(headless::pointer().shape, r.shape);
    }
  }
  // A fresh start knows nothing of what the display shows: the first request goes out.
  headless::reset();
  mouse_show("default");
  EXPECT_EQ(headless::pointer().shape_requests, 1);
}

// ---------------------------------------------------------------- keyboard

TEST_F(Input, EachKeyReachesKeyReadAndKeyHitInItsOwnForm) {
  // ascii and scan are what the backend sends; read is key_read's string and hit is key_hit's
  // code. A plain key gives its one byte and its code. A key with ascii 0 gives extended(scan) and
  // 256 times the scan code, for example 256 * 72 for SCAN_UP.
  struct Case {
    int ascii, scan;
    std::string read;
    int hit;
  } cases[] = {
      {'a', 0, "a", 'a'},           {'Z', 0, "Z", 'Z'},
      {13, 0, "\r", 13},            {8, 0, "\b", 8},
      {27, 0, "\x1b", 27},          {9, 0, "\t", 9},
      {' ', 0, " ", 32},            {0, SCAN_UP, extended(72), 256 * 72},
      {0, SCAN_DOWN, extended(80), 256 * 80}, {0, SCAN_LEFT, extended(75), 256 * 75},
      {0, SCAN_RIGHT, extended(77), 256 * 77}, {0, SCAN_HOME, extended(71), 256 * 71},
      {0, SCAN_END, extended(79), 256 * 79},   {0, SCAN_PGUP, extended(73), 256 * 73},
      {0, SCAN_PGDN, extended(81), 256 * 81},
  };
  for (const Case& c : cases) {
    headless::key(headless::NOW, 0, c.ascii, c.scan);
    EXPECT_EQ(key_read(), c.read) << c.ascii << "/" << c.scan;
    EXPECT_EQ(key_hit(), c.hit) << c.ascii << "/" << c.scan;
  }
  EXPECT_EQ(key_read(), "");
  EXPECT_EQ(key_hit(), 0);
}

TEST_F(Input, ReadingOneKeyBufferLeavesTheOtherAlone) {
  headless::type(headless::NOW, 0, "ab");
  headless::key(headless::NOW, 0, 0, SCAN_UP);
  // The two buffers drain separately: reading all three keys through key_read leaves all three for
  // key_hit, in the same order.
  EXPECT_EQ(key_read(), "a");
  EXPECT_EQ(key_read(), "b");
  EXPECT_EQ(key_read(), extended(SCAN_UP));
  EXPECT_EQ(key_read(), "");
  EXPECT_EQ(key_hit(), 'a');
  EXPECT_EQ(key_hit(), 'b');
  EXPECT_EQ(key_hit(), 256 * SCAN_UP);
  EXPECT_EQ(key_hit(), 0);
}

TEST_F(Input, KeyDownFollowsPressAndRelease) {
  headless::key_hold(headless::NOW, 0, ' ', 0, true);
  headless::key_hold(headless::NOW, 0, 0, SCAN_LEFT, true);
  // key_down takes key_hit's form of a code: 32 for Space, and 256 times the scan code for an
  // extended key.
  EXPECT_EQ(key_down(32), -1);
  EXPECT_EQ(key_down(256 * SCAN_LEFT), -1);
  EXPECT_EQ(key_down('a'), 0);
  headless::key_hold(headless::NOW, 0, ' ', 0, false);
  EXPECT_EQ(key_down(32), 0);
  EXPECT_EQ(key_down(256 * SCAN_LEFT), -1);
  // A tap is pressed and released at once: typed, but not held.
  headless::key(headless::NOW, 0, 'q');
  EXPECT_EQ(key_down('q'), 0);
  // The Space pressed earlier was typed too, so it comes first in key_read's buffer.
  EXPECT_EQ(key_read(), " ");
}

// A release names the physical key it lets go, whatever that key types by then; a code is
// held while any key pressed as it is down.
TEST_F(Input, AKeyIsHeldFromItsPressToItsReleaseWhateverItTypesThen) {
  constexpr int KEYPAD_ENTER = 1001;
  struct Step {
    int ascii, scan;
    bool down;
    // On a release, key picks the press it ends. The ascii the release carries does not decide
    // this: in the third case, a release with ascii 'A' but key 'a' leaves the 'A' press held.
    int key;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int code;
    bool held;
  } cases[] = {
      {"Space let go with Ctrl down types a zero", {{' ', 0, true, 0}, {0, 0, false, ' '}}, 32,
       false},
      {"a let go with Shift down types an A", {{'a', 0, true, 0}, {'A', 0, false, 'a'}}, 'a', false},
      {"a let go as A leaves a real A alone",
       {{'A', 0, true, 0}, {'a', 0, true, 0}, {'A', 0, false, 'a'}}, 'A', true},
      {"a repeating key is let go once", {{' ', 0, true, 0}, {' ', 0, true, 0}, {' ', 0, false, 0}},
       32, false},
      {"two keys typing Enter: one let go", {{13, 0, true, 0}, {13, 0, true, KEYPAD_ENTER},
       {13, 0, false, 0}}, 13, true},
      {"two keys typing Enter: both let go", {{13, 0, true, 0}, {13, 0, true, KEYPAD_ENTER},
       {13, 0, false, KEYPAD_ENTER}, {13, 0, false, 0}}, 13, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // reset clears holds left by the previous case, so each case starts with no key down.
    headless::reset();
    for (const Step& s : c.steps) headless::key_hold(headless::NOW, 0, s.ascii, s.scan, s.down, s.key);
    EXPECT_EQ(key_down(c.code), c.held ? -1 : 0);
  }
}

TEST_F(Input, KeyClearEmptiesTheTypedKeysAndEventsButAHeldKeyStaysHeld) {
  headless::key_hold(headless::NOW, 0, ' ', 0, true);
  headless::key_hold(headless::NOW, 0, 0, SCAN_LEFT, true);
  headless::type(headless::NOW, 0, "xy");
  EXPECT_EQ(key_down(32), -1);  // pumps: everything is delivered
  // key_clear empties both typed-key buffers but leaves key_down's held keys untouched.
  key_clear();
  EXPECT_EQ(key_read(), "");
  EXPECT_EQ(key_hit(), 0);
  EXPECT_EQ(key_down(32), -1);
  EXPECT_EQ(key_down(256 * SCAN_LEFT), -1);
  headless::key_hold(headless::NOW, 0, ' ', 0, false);
  key_clear();
  EXPECT_EQ(key_down(32), 0);
  EXPECT_EQ(key_down(256 * SCAN_LEFT), -1);
}

TEST_F(Input, KeyBuffersKeepTheNewestKeysWhenNobodyReadsThem) {
  std::string many;
  for (int i = 0; i < 300; ++i) many += static_cast<char>('a' + i % 26);
  headless::type(headless::NOW, 0, many);
  std::string read;
  for (std::string k = key_read(); !k.empty(); k = key_read()) read += k;
  ASSERT_GT(read.size(), 0u);
  // Fewer keys come back than were typed, and they are the last ones: the oldest are dropped once
  // the buffer is full.
  EXPECT_LT(read.size(), many.size());
  EXPECT_EQ(read, many.substr(many.size() - read.size()));
}

TEST_F(Input, KeyWaitReturnsEarlyOnAKeyAndLeavesIt) {
  // The key is due at virtual time 0.5. key_wait(2) returns within 0.011 of that instead of
  // waiting the full 2 seconds, and the key stays in both buffers.
  headless::key(headless::AT_TIME, 0.5, 'k');
  key_wait(2);
  EXPECT_NEAR(headless::clock(), 0.5, 0.011);
  EXPECT_EQ(key_hit(), 'k');
  EXPECT_EQ(key_read(), "k");
}

TEST_F(Input, KeyWaitWithoutAKeyWaitsTheWholeTime) {
  key_wait(1);
  EXPECT_NEAR(headless::clock(), 1.0, 1e-9);
}

TEST_F(Input, KeyWaitWithoutSecondsWaitsForTheKey) {
  // With no argument, key_wait has no time limit: it returns when the key due at 30 arrives.
  headless::key(headless::AT_TIME, 30, 0, SCAN_DOWN);
  key_wait();
  EXPECT_NEAR(headless::clock(), 30, 0.011);
  EXPECT_EQ(key_read(), extended(SCAN_DOWN));
}

// ---------------------------------------------------------------- scripted release

TEST_F(Input, EventsAreReleasedAfterPolls) {
  headless::mouse(headless::AFTER_POLLS, 5, 1, 1);
  // AFTER_POLLS 5 holds the event back for four polls; the fifth poll takes it.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(mouse_poll(), 0) << "poll " << i;
  EXPECT_EQ(mouse_poll(), -1);
}

TEST_F(Input, EventsAreReleasedAfterFrames) {
  headless::key(headless::AFTER_FRAMES, 3, 'f');
  frame_display();
  frame_display();
  EXPECT_EQ(key_read(), "");
  frame_display();
  EXPECT_EQ(key_read(), "f");
}

TEST_F(Input, EventsAreReleasedAtAVirtualTime) {
  headless::mouse(headless::AT_TIME, 1.0, 7, 8);
  // delay advances the virtual clock. At 0.5 the event due at 1.0 is not yet released; at 1.1 it
  // is.
  delay(0.5);
  EXPECT_EQ(mouse_poll(), 0);
  delay(0.6);
  EXPECT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_x(), 7);
}

TEST_F(Input, EventsDueAtTheSamePumpArriveInScriptOrder) {
  headless::key(headless::AT_TIME, 0.1, 'a');
  headless::key(headless::AFTER_FRAMES, 1, 'b');
  headless::key(headless::AT_TIME, 0.05, 'c');
  headless::advance(0.2);  // nothing is released until the next pump
  frame_display();
  // All three are due at this pump and arrive in the order they were scripted. So c, due at 0.05,
  // comes after a, due at 0.1.
  EXPECT_EQ(key_read(), "a");
  EXPECT_EQ(key_read(), "b");
  EXPECT_EQ(key_read(), "c");
}

// ---------------------------------------------------------------- close requests

TEST_F(Input, CloseRequestEndsTheProgramUntilCloseRequestedIsUsed) {
  headless::close_request(headless::NOW, 0);
  try {
    // Until close_requested has been called, delivering the request throws ProgramEnded with code
    // 0 out of the pump.
    mouse_poll();
    FAIL() << "the close request did not end the program";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST_F(Input, CloseRequestedReportsOnceAndTakesOverTheClose) {
  EXPECT_FALSE(close_requested());
  headless::close_request(headless::AFTER_POLLS, 2);
  EXPECT_EQ(mouse_poll(), 0);  // delivered here, but no longer ends the program
  EXPECT_EQ(mouse_poll(), 0);
  // The request arrived at the second poll. close_requested reports it once, then answers false.
  EXPECT_TRUE(close_requested());
  EXPECT_FALSE(close_requested());
}

TEST_F(Input, FirstCloseRequestedCallSeesARequestArrivingWithIt) {
  headless::close_request(headless::NOW, 0);
  EXPECT_TRUE(close_requested());
}

// ---------------------------------------------------------------- watchdog

TEST_F(Input, WatchdogEndsABusyMousePollLoop) {
  headless::watchdog(1000);
  try {
    // With nothing scripted, this loop would spin forever. The watchdog throws a runtime_error
    // whose message names the watchdog and says no scripted event is left.
    while (mouse_poll() == 0) {
    }
    FAIL() << "an event appeared from nowhere";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("headless watchdog"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("no scripted event left"), std::string::npos);
  }
}

TEST_F(Input, WatchdogNamesAnEventThatTheLoopCanNeverReach) {
  headless::watchdog(1000);
  headless::mouse(headless::AFTER_FRAMES, 1, 0, 0);  // the loop below never presents
  try {
    // The event is scripted but waits for a frame this loop never shows, and the message names
    // AFTER_FRAMES.
    while (mouse_poll() == 0) {
    }
    FAIL() << "the event was released without a frame";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("AFTER_FRAMES"), std::string::npos) << e.what();
  }
}

TEST_F(Input, WatchdogEndsAnEndlessKeyWait) {
  headless::watchdog(1000);
  EXPECT_THROW(key_wait(), std::runtime_error);
}

TEST_F(Input, WatchdogIsNotFooledByTheProgramsOwnPointerMoves) {
  headless::watchdog(1000);
  EXPECT_THROW(
      for (;;) {
        // mouse_move queues events of the program's own making. These do not count as scripted
        // events, so the watchdog still ends the loop.
        mouse_move(5, 5);
        while (mouse_poll()) {
        }
      },
      std::runtime_error);
}

TEST_F(Input, WatchdogCountsFromTheLastReleasedEvent) {
  headless::watchdog(100);
  for (int round = 0; round < 5; ++round) {
    // Each round's event is released after 80 polls, leaving 79 empty ones. 400 polls run in all,
    // yet the limit of 100 is not reached, because the count restarts at each released event.
    headless::mouse(headless::AFTER_POLLS, 80, round, 0);
    int polls = 0;
    while (mouse_poll() == 0) ++polls;
    EXPECT_EQ(polls, 79);
  }
}
