// Modal message boxes drawn in the program's own window (full screen too), over the
// last frame. Before the program has a window, a small one is opened for the box;
// with no display at all the box goes to standard error and is answered Yes.
#include "platform/window/internal.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using window::state;

struct Rect {
  int x, y, w, h;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Box {
  std::string title;
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
  int answer = -1;
  int pressed = -1;  // the button under a held left button
  bool dirty = true;
  int window = 0;    // the window the box is drawn in
};

Box box;

void* const FONT = GLUT_BITMAP_HELVETICA_12;
constexpr double BOX_LONGEST_WAIT = 1.0;
constexpr int LINE = 16, TITLE_BAR = 24, PAD = 18, BUTTON_W = 84, BUTTON_H = 26, GAP = 14;

int text_width(const std::string& s) {
  return glutBitmapLength(FONT, reinterpret_cast<const unsigned char*>(s.c_str()));
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back() += c;
  }
  return lines;
}

int box_width() {
  int w = std::max(text_width(box.title) + 2 * PAD, 280);
  for (const auto& line : box.lines) w = std::max(w, text_width(line) + 2 * PAD);
  int buttons = int(box.buttons.size()) * (BUTTON_W + GAP) - GAP + 2 * PAD;
  return std::max(w, buttons);
}
int box_height() { return TITLE_BAR + PAD + int(box.lines.size()) * LINE + PAD + BUTTON_H + PAD; }

// The box centred in a window of the given size.
Rect box_rect(int win_w, int win_h) {
  int w = box_width(), h = box_height();
  return {(win_w - w) / 2, (win_h - h) / 2, w, h};
}

Rect button_rect(const Rect& r, int i) {
  int n = int(box.buttons.size());
  int total = n * (BUTTON_W + GAP) - GAP;
  return {r.x + (r.w - total) / 2 + i * (BUTTON_W + GAP), r.y + r.h - PAD - BUTTON_H, BUTTON_W,
          BUTTON_H};
}

int window_w() { return box.window == state().id ? state().win_w : glutGet(GLUT_WINDOW_WIDTH); }
int window_h() { return box.window == state().id ? state().win_h : glutGet(GLUT_WINDOW_HEIGHT); }

void fill(const Rect& r, unsigned rgb) {
  glColor3ub((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
  glRecti(r.x, r.y, r.x + r.w, r.y + r.h);
}

void text_at(int x, int baseline, const std::string& s, unsigned rgb) {
  glColor3ub((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
  glRasterPos2i(x, baseline);
  glutBitmapString(FONT, reinterpret_cast<const unsigned char*>(s.c_str()));
}

constexpr unsigned FACE = 0xD4D0C8, SHADOW = 0x404040, TITLE = 0x0A246A, INK = 0x000000;

void button_draw(const Rect& b, const std::string& label, bool pressed) {
  fill(b, SHADOW);
  fill({b.x, b.y, b.w - 1, b.h - 1}, 0xFFFFFF);
  fill({b.x + 1, b.y + 1, b.w - 2, b.h - 2}, pressed ? 0xB8B4AC : FACE);
  int tx = b.x + (b.w - text_width(label)) / 2 + (pressed ? 1 : 0);
  text_at(tx, b.y + b.h / 2 + 4 + (pressed ? 1 : 0), label, INK);
}

void box_on_display() {
  glutSetWindow(box.window);
  glViewport(0, 0, window_w(), window_h());
  glClearColor(0.83f, 0.82f, 0.78f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  window::box_draw();
  glutSwapBuffers();
  box.dirty = false;
}

void box_on_key(unsigned char key, int, int) { window::box_key(key); }
void box_on_mouse(int button, int down, int x, int y) {
  window::box_mouse(button, down == GLUT_DOWN, x, y);
}
void box_on_reshape(int, int) { box.dirty = true; }

void box_on_close() {
  if (state().closing) return;
  state().box_window = 0;
  window::box_window_closed();
}

// A box with no program window to sit in gets a window of its own, centred on the desktop.
int box_window_open() {
  int w = box_width() + 16, h = box_height() + 16;
  int sw = glutGet(GLUT_SCREEN_WIDTH), sh = glutGet(GLUT_SCREEN_HEIGHT);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(w, h);
  glutInitWindowPosition(std::max(0, (sw - w) / 2), std::max(0, (sh - h) / 2));
  int id = glutCreateWindow(box.title.c_str());
  window::border_off();
  glutDisplayFunc(box_on_display);
  glutKeyboardFunc(box_on_key);
  glutMouseFunc(box_on_mouse);
  glutReshapeFunc(box_on_reshape);
  glutCloseFunc(box_on_close);
  state().box_window = id;
  return id;
}

void box_window_close() {
  auto& s = state();
  if (s.box_window == 0) return;
  bool was_closing = s.closing;
  s.closing = true;
  glutDestroyWindow(s.box_window);
  s.box_window = 0;
  glutMainLoopEvent();
  s.closing = was_closing;
}

void redraw() {
  auto& s = state();
  if (box.window == 0) return;
  if (box.window == s.box_window) {
    box_on_display();
    return;
  }
  window::scene_show();
  box.dirty = false;
}

bool box_window_alive() {
  auto& s = state();
  return box.window != 0 && (box.window == s.id || box.window == s.box_window);
}

}  // namespace

namespace window {

int box_show(const std::string& title, const std::string& text, bool yes_no) {
  auto& s = state();
  if (s.box_active) return 0;  // never two boxes at once
  if (!display_open()) {
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    return 0;
  }
  box = Box{};
  box.title = title;
  box.lines = split_lines(text);
  box.buttons = yes_no ? std::vector<std::string>{"Yes", "No"} : std::vector<std::string>{"OK"};
  box.window = s.id != 0 ? s.id : box_window_open();
  s.box_active = true;
  glutSetWindow(box.window);
  glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
  glutPostRedisplay();
  // Only what the server sends (keys, clicks, exposure, a closed window) changes the box: the
  // loop sleeps on freeglut's one connection until it sends something. The wait is bounded all
  // the same, so that a sign missed costs a second, not the program.
  void* display = glXGetCurrentDisplay();
  while (box.answer < 0) {
    events_serve();
    if (!box_window_alive()) break;
    if (box.dirty) redraw();
    if (box.answer < 0 && !connection_wait(display, BOX_LONGEST_WAIT, true))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A box whose window vanished counts as declined (or, with one button, as OK).
  int answer = box.answer >= 0 ? box.answer : int(box.buttons.size()) - 1;
  s.box_active = false;
  if (box.window == s.box_window) {
    box_window_close();
  } else if (s.id != 0) {
    glutSetWindow(s.id);
    glutSetCursor(s.cursor);
    scene_show();
  }
  box.window = 0;
  return answer;
}

void box_draw() {
  if (!state().box_active) return;
  int ww = window_w(), wh = window_h();
  glViewport(0, 0, ww, wh);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, ww, wh, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  Rect r = box_rect(ww, wh);
  fill({r.x - 1, r.y - 1, r.w + 2, r.h + 2}, SHADOW);
  fill(r, FACE);
  fill({r.x + 3, r.y + 3, r.w - 6, TITLE_BAR - 4}, TITLE);
  text_at(r.x + 8, r.y + 3 + (TITLE_BAR - 4) / 2 + 4, box.title, 0xFFFFFF);
  int baseline = r.y + TITLE_BAR + PAD + LINE - 4;
  for (const auto& line : box.lines) {
    text_at(r.x + PAD, baseline, line, INK);
    baseline += LINE;
  }
  for (int i = 0; i < int(box.buttons.size()); ++i)
    button_draw(button_rect(r, i), box.buttons[i], box.pressed == i);
}

// Enter or Y for Yes, N or Esc for No; a single OK button takes Enter, Esc or blank.
void box_key(int key) {
  bool yes_no = box.buttons.size() == 2;
  if (key == 13 || (yes_no && (key == 'y' || key == 'Y')) || (!yes_no && key == ' '))
    box.answer = 0;
  else if (key == 27)
    box.answer = int(box.buttons.size()) - 1;
  else if (yes_no && (key == 'n' || key == 'N'))
    box.answer = 1;
}

// A button answers when the left button is let go over the one it was pressed on.
void box_mouse(int button, bool down, int x, int y) {
  if (button != GLUT_LEFT_BUTTON) return;
  Rect r = box_rect(window_w(), window_h());
  int hit = -1;
  for (int i = 0; i < int(box.buttons.size()); ++i)
    if (button_rect(r, i).contains(x, y)) hit = i;
  if (down) {
    box.pressed = hit;
  } else {
    if (hit >= 0 && hit == box.pressed) box.answer = hit;
    box.pressed = -1;
  }
  box.dirty = true;
}

void box_window_closed() {
  if (box.answer < 0) box.answer = int(box.buttons.size()) - 1;
  box.window = 0;
}

}  // namespace window
