/*
 * Runs a private Xvfb server and child programs for the window tests, and inspects what happens on
 * that display. xvfb_start forks Xvfb, reads the display number it reports over a pipe, then
 * retries XOpenDisplay until a client can connect. The server's pid, its display name and its
 * screen size are kept in file-scope state, and each X helper opens its own connection to that
 * stored name. spawn gives back a Child whose standard output is a pipe and whose standard error
 * is a numbered file in a temp folder; read_line, read_rest, wait_exit and kill_child read from
 * that Child and then end it. xvfb_stop ends the server and deletes the temp folder.
 */
#include "display_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace display_test {
namespace {

// -1 while no server runs; xvfb_start returns early while it is positive, so until xvfb_stop
// resets it there is at most one server.
pid_t xvfb_pid = -1;
std::string display;
// The size passed to Xvfb, which screenshot and cover_and_uncover reuse; both are 0 before a
// successful start.
int screen_w = 0, screen_h = 0;
int counter = 0;
std::string work_dir;  // screenshots and the children's error output

// Made on first use; if mkdtemp fails, work_dir stays empty and the next call tries again.
const std::string& temp_dir() {
  if (work_dir.empty()) {
    char name[] = "/tmp/display_test_XXXXXX";
    if (mkdtemp(name)) work_dir = name;
  }
  return work_dir;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The pointers point into the strings of `args`; a trailing null pointer ends the list, as execv
// and execvp need.
std::vector<char*> c_args(const std::vector<std::string>& args) {
  std::vector<char*> v;
  for (const auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// In the child: the test display (or none), the extra entries, and leak reports off,
// since GL drivers keep their allocations to the end in sanitizer builds.
void child_environment(bool with_display, const std::vector<std::string>& env) {
  // Called only in a forked child, so none of these changes touch the test process.
  if (with_display)
    setenv("DISPLAY", display.c_str(), 1);
  else
    unsetenv("DISPLAY");
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  // putenv keeps the string's own pointer rather than a copy; the strings stay alive until exec
  // replaces the process.
  for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
}

// The server writes its display number, then a line end, to `fd` once it takes
// connections; "" when it ends or stays silent first.
std::string read_display_number(int fd, pid_t server, double seconds) {
  // Polls in 100 ms steps; after each silent step a WNOHANG wait checks whether the server has
  // ended, and reaps it if so. For example, text "5\n" gives ":5".
  std::string text;
  double end = now() + seconds;
  while (text.find('\n') == std::string::npos && now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      if (waitpid(server, nullptr, WNOHANG) == server) return "";
      continue;
    }
    char buf[32];
    ssize_t n = read(fd, buf, sizeof buf);
    // End of file: the parent closed its own write end before calling, so this means the server
    // has closed its end or exited.
    if (n <= 0) return "";
    text.append(buf, size_t(n));
  }
  size_t nl = text.find('\n');
  // No line end before the deadline, or an empty first line, counts as failure.
  if (nl == std::string::npos || nl == 0) return "";
  return ":" + text.substr(0, nl);
}

// Tries at least once even when `seconds` is 0, then again every 50 ms.
bool answers(const std::string& name, double seconds) {
  double end = now() + seconds;
  for (;;) {
    if (Display* d = XOpenDisplay(name.c_str())) {
      XCloseDisplay(d);
      return true;
    }
    if (now() >= end) return false;
    pause(0.05);
  }
}

// The blocking wait reaps the server and has no time limit.
void end_server(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

// Steady clock, so only differences between two calls mean anything; changes to the wall clock do
// not affect it.
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

long context_switches(pid_t pid) {
  long total = 0;
  std::error_code ec;
  // If the process is gone, the directory iterator fails into `ec` and yields nothing, so the sum
  // is 0.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
        total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

namespace {

// CPU time of all the threads of process `pid` so far, in seconds.
double cpu_seconds(pid_t pid) {
  // Fields are counted from 3 (the state) after ") "; utime is field 14 and stime field 15, both
  // in clock ticks. For example, 250 ticks at 100 ticks a second gives 2.5.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold blanks, in parentheses.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long user = 0, system = 0;
  for (int n = 3; fields >> field; ++n) {
    if (n == 14) user = std::stol(field);
    if (n == 15) {
      system = std::stol(field);
      break;
    }
  }
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The lowest rate of `count` a second over windows of `window` seconds, counted until one comes
// to at most `most` or the patience runs out.
template <class Count>
double lowest_rate(Count count, double most, double window) {
  // -1 means nothing measured yet. At least one window is always measured, and the last one may
  // end after PATIENCE.
  double lowest = -1;
  const double end = now() + PATIENCE;
  while (now() < end) {
    const double before = count();
    const double start = now();
    pause(window);
    // Divides by the time that really passed rather than by `window`, so a late wake from pause
    // does not inflate the rate. For example, 30 switches over 2.0 s gives 15 a second, which
    // stops the loop when `most` is 20.
    const double rate = (count() - before) / (now() - start);
    if (lowest < 0 || rate < lowest) lowest = rate;
    if (lowest <= most) break;
  }
  return lowest;
}

}  // namespace

double fewest_wakeups(pid_t pid, double most_per_second, double window) {
  return lowest_rate([pid] { return double(context_switches(pid)); }, most_per_second, window);
}

double least_cpu_share(pid_t pid, double most, double window) {
  return lowest_rate([pid] { return cpu_seconds(pid); }, most, window);
}

const std::string& display_name() { return display; }

// The server takes the first display number that no other server holds, by creating its
// lock file, which cannot race: test programs started side by side never share a server.
std::string xvfb_start(int width, int height) {
  if (xvfb_pid > 0) return display;
  if (!exists("/usr/bin/Xvfb")) return "";
  int fds[2];
  // O_CLOEXEC keeps both ends out of any program this process later execs; only the server child
  // clears it on the write end.
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Xvfb gets the descriptor number as text, which stays valid after execv because that descriptor
  // is made inheritable.
  std::string fd = std::to_string(fds[1]);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the tests, however they end
    fcntl(fds[1], F_SETFD, 0);         // the one descriptor the server inherits
    // The server's standard input and output go to /dev/null, so its messages never mix into the
    // test output.
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Without auto-repeat: a key held longer than the repeat delay, as a key sent on a
    // busy machine can be, would otherwise reach the programs more than once.
    auto args = c_args({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp",
                        "-noreset", "-r"});
    execv("/usr/bin/Xvfb", args.data());
    // If execv fails, this exit closes the write end, and read_display_number then returns "".
    _exit(127);
  }
  // Closing the parent's copy lets the read end see end of file when the server ends.
  close(fds[1]);
  std::string name = pid > 0 ? read_display_number(fds[0], pid, PATIENCE) : "";
  close(fds[0]);
  // When fork failed, the read end is still closed before returning.
  if (pid < 0) return "";
  // A server that gave no usable name, or never accepted a client, is ended and reaped.
  if (name.empty() || !answers(name, PATIENCE)) {
    end_server(pid);
    return "";
  }
  xvfb_pid = pid;
  display = name;
  screen_w = width;
  screen_h = height;
  return display;
}

// Does nothing to the server when none runs. Clearing `display` makes DisplaySuite skip its tests.
// Error files of earlier children are deleted with the folder, and temp_dir makes a new folder on
// next use.
void xvfb_stop() {
  if (xvfb_pid > 0) end_server(xvfb_pid);
  xvfb_pid = -1;
  display.clear();
  if (!work_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(work_dir, ignored);
    work_dir.clear();
  }
}

std::string program_path(const std::string& name) {
  return std::string(WINDOW_PROGRAMS_DIR) + "/" + name;
}

std::string folder_copy(const std::string& run_dir, const std::vector<std::string>& entries) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/run_folder_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "";
  const std::string folder = pattern;
  // The partial folder is removed at the first entry that fails, so callers get either every entry
  // or "". With no entries, the result is an empty folder.
  for (const std::string& entry : entries) {
    std::error_code ec;
    fs::copy(fs::path(run_dir) / entry, fs::path(folder) / entry, ec);
    if (ec) {
      folder_remove(folder);
      return "";
    }
  }
  return folder;
}

void folder_remove(const std::string& folder) {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

Child spawn(const std::vector<std::string>& args, bool with_display,
            const std::vector<std::string>& env) {
  Child c;
  int fds[2];
  // On pipe failure the Child keeps pid -1 and out -1: read_line then returns false and wait_exit
  // returns -1.
  if (pipe2(fds, O_CLOEXEC) != 0) return c;
  // Failure to enlarge the pipe is not checked; the default size then applies.
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);  // room for a chatty child that nobody reads
  // The path is set before fork, so parent and child agree on it.
  c.err_file = temp_dir() + "/stderr_" + std::to_string(++counter) + ".txt";
  pid_t pid = fork();
  if (pid == 0) {
    // dup2 gives the child a standard output without close-on-exec; the original pipe descriptors
    // are closed here.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    int err = open(c.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If the file cannot be opened, the child keeps the test process's standard error.
    if (err >= 0) dup2(err, 2);
    child_environment(with_display, env);
    auto argv = c_args(args);
    // execvp searches PATH only for names without a slash.
    execvp(args[0].c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  c.pid = pid;
  c.out = fds[0];
  return c;
}

// Unread data is kept in `pending` across calls. Each line is returned without its '\n': pending
// "ab\ncd" gives "ab" and keeps "cd". At end of output, a final piece without a line end is
// returned once as a line. After that, c.out is -1 and calls return false.
bool read_line(Child& c, std::string& line, double seconds) {
  double end = now() + seconds;
  for (;;) {
    size_t nl = c.pending.find('\n');
    if (nl != std::string::npos) {
      line = c.pending.substr(0, nl);
      c.pending.erase(0, nl + 1);
      return true;
    }
    double left = end - now();
    if (left <= 0 || c.out < 0) return false;
    pollfd p{c.out, POLLIN, 0};
    // The extra millisecond keeps the timeout from rounding down to 0 and spinning; on timeout the
    // loop checks the deadline again.
    if (poll(&p, 1, int(left * 1000) + 1) <= 0) continue;
    char buf[4096];
    ssize_t n = read(c.out, buf, sizeof buf);
    if (n <= 0) {
      close(c.out);
      c.out = -1;
      if (!c.pending.empty()) {
        line = c.pending;
        c.pending.clear();
        return true;
      }
      return false;
    }
    c.pending.append(buf, size_t(n));
  }
}

std::vector<std::string> read_rest(Child& c, double seconds) {
  std::vector<std::string> lines;
  std::string line;
  double end = now() + seconds;
  while (read_line(c, line, end - now())) lines.push_back(line);
  return lines;
}

// Polls every 10 ms and kills the child at the deadline.
int wait_exit(Child& c, double seconds) {
  if (c.pid <= 0) return -1;
  double end = now() + seconds;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    if (r == c.pid) break;
    if (now() > end) {
      kill_child(c);
      return -1;
    }
    pause(0.01);
  }
  // Cleared so that a later kill_child, such as a TearDown, cannot signal a reused pid.
  c.pid = -1;
  if (c.out >= 0) {
    close(c.out);
    c.out = -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by a signal is reported as a shell does: SIGSEGV (11) gives 139.
  return 128 + WTERMSIG(status);
}

// Can be called more than once: each part is done only while its pid or descriptor is set.
void kill_child(Child& c) {
  if (c.pid > 0) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    c.pid = -1;
  }
  if (c.out >= 0) {
    close(c.out);
    c.out = -1;
  }
}

std::string stderr_text(const Child& c) {
  std::ifstream in(c.err_file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The whole output is read before waiting, so a tool that fills the pipe cannot block on a full
// pipe. Each line gets a '\n' back, including a final line that had none.
int run_tool(const std::vector<std::string>& args, std::string* output) {
  Child c = spawn(args);
  std::string text;
  for (const auto& line : read_rest(c)) text += line + "\n";
  if (output) *output = text;
  return wait_exit(c);
}

uint32_t Shot::at(int x, int y) const {
  // 0xFFFFFFFF lies outside 0xRRGGBB, so it never equals a real pixel.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  // Three bytes per pixel, row by row: (2,1) in a 4-wide shot starts at (1*4+2)*3 = 18.
  size_t i = (size_t(y) * width + x) * 3;
  return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
}

// Read straight from the server: a screenshot tool started for every picture would cost a
// program's start-up each time, which a busy machine makes long.
Shot screenshot() {
  // If the server cannot be reached or the image has other colour masks, the Shot stays 0x0.
  Shot s;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return s;
  XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(screen_w), unsigned(screen_h),
                            AllPlanes, ZPixmap);
  if (image != nullptr && image->red_mask == 0xFF0000 && image->green_mask == 0x00FF00 &&
      image->blue_mask == 0x0000FF) {
    s.width = screen_w;
    s.height = screen_h;
    s.rgb.resize(size_t(screen_w) * screen_h * 3);
    size_t i = 0;
    for (int y = 0; y < screen_h; ++y)
      for (int x = 0; x < screen_w; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        s.rgb[i++] = uint8_t(pixel >> 16);
        s.rgb[i++] = uint8_t(pixel >> 8);
        s.rgb[i++] = uint8_t(pixel);
      }
  }
  if (image != nullptr) XDestroyImage(image);
  XCloseDisplay(d);
  return s;
}

// Compares the three low bytes only; 0x102030 and 0x182030 differ by 8 and pass the default
// tolerance.
bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = int((a >> shift) & 255) - int((b >> shift) & 255);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

namespace {
// Depth first, checking a window's own name before its children; XQueryTree lists children bottom
// to top.
Window find_in(Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    bool same = title == name;
    XFree(name);
    if (same) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = find_in(d, children[i], title);
    if (children) XFree(children);
  }
  return found;
}
}  // namespace

unsigned long window_find(const std::string& title, double seconds) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  double end = now() + seconds;
  Window w = 0;
  while (!(w = find_in(d, DefaultRootWindow(d), title)) && now() < end) pause(0.05);
  XCloseDisplay(d);
  return w;
}

bool auto_repeat_on(int delay_ms, int interval_ms) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XKeyboardControl control{};
  control.auto_repeat_mode = AutoRepeatModeOn;
  // Xvfb was started with -r, so global repeat must be turned on before the XKB rate means
  // anything.
  XChangeKeyboardControl(d, KBAutoRepeatMode, &control);
  Bool ok = XkbSetAutoRepeatRate(d, XkbUseCoreKbd, unsigned(delay_ms), unsigned(interval_ms));
  // The sync makes the reply below reflect the change.
  XSync(d, False);
  XKeyboardState now{};
  XGetKeyboardControl(d, &now);
  XCloseDisplay(d);
  return ok && now.global_auto_repeat == AutoRepeatModeOn;
}

KeyWatch key_watch_start(unsigned long window, const std::string& key) {
  KeyWatch watch;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return watch;
  // Unlike button presses, key presses go to every client that selects them.
  XSelectInput(d, window, KeyPressMask);
  XSync(d, False);
  watch.display = d;
  // 0 for an unknown key name, which key_presses_wait rejects.
  watch.keycode = XKeysymToKeycode(d, XStringToKeysym(key.c_str()));
  return watch;
}

bool key_presses_wait(KeyWatch& watch, int count, const std::string& modifier, double seconds) {
  auto* d = static_cast<Display*>(watch.display);
  if (!d || watch.keycode == 0) return false;
  // A press counts only when all of the modifier's state bits are set.
  const unsigned modifiers =
      modifier.empty() ? 0 : XkbKeysymToModifiers(d, XStringToKeysym(modifier.c_str()));
  double end = now() + seconds;
  int seen = 0;
  while (seen < count) {
    // Events are not read past `count`, so presses beyond it stay queued for the next call.
    while (seen < count && XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == KeyPress && e.xkey.keycode == watch.keycode &&
          (e.xkey.state & modifiers) == modifiers)
        ++seen;
    }
    if (seen >= count || now() >= end) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 100);
  }
  return seen >= count;
}

void key_watch_end(KeyWatch& watch) {
  if (watch.display) XCloseDisplay(static_cast<Display*>(watch.display));
  watch = {};
}

void cover_and_uncover() {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  Window root = DefaultRootWindow(d);
  XSetWindowAttributes a{};
  a.background_pixel = 0xFF00FF;
  // override_redirect keeps any window manager from taking over the window; it stays mapped for
  // 0.3 s.
  a.override_redirect = True;
  Window w = XCreateWindow(d, root, 0, 0, unsigned(screen_w), unsigned(screen_h), 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
  XMapRaised(d, w);
  XSync(d, False);
  pause(0.3);
  XDestroyWindow(d, w);
  XSync(d, False);
  XCloseDisplay(d);
}

namespace {
// Shared by focus_take and focus_return; while a connection is held, focus_take does nothing.
Display* thief_display = nullptr;
Window thief_window = 0;
}  // namespace

void focus_take() {
  if (thief_display != nullptr) return;
  thief_display = XOpenDisplay(display.c_str());
  if (!thief_display) return;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  thief_window = XCreateWindow(thief_display, DefaultRootWindow(thief_display), 0, 0, 10, 10, 0,
                               CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
  XMapRaised(thief_display, thief_window);
  XSync(thief_display, False);
  // When the window is destroyed, focus reverts to the pointer root.
  XSetInputFocus(thief_display, thief_window, RevertToPointerRoot, CurrentTime);
  XSync(thief_display, False);
}

void focus_return() {
  if (thief_display == nullptr) return;
  XDestroyWindow(thief_display, thief_window);
  XSync(thief_display, False);
  XCloseDisplay(thief_display);
  thief_display = nullptr;
  thief_window = 0;
}

// Zeros when the server or the window cannot be reached; the position is translated to the root's
// origin.
Geometry window_geometry(unsigned long window) {
  Geometry g;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return g;
  XWindowAttributes a;
  Window child;
  if (XGetWindowAttributes(d, window, &a)) {
    g.width = a.width;
    g.height = a.height;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &g.x, &g.y, &child);
  }
  XCloseDisplay(d);
  return g;
}

// What a window manager sends when the close box is pressed.
bool window_close_request(unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the event to the client that created the window. The result says
  // only that it was sent, not that the program acted on it.
  Status ok = XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return ok != 0;
}

}  // namespace display_test
