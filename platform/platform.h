// The platform layer: everything the editor and the viewer call by lower_case_name.
// One function per operation, under the operation's own name. Handles are int32
// values that stay exact in a 32-bit float, because the programs keep them in floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/arrays.h"

using Handle = int32_t;  // image, page or font
using Color = uint32_t;  // alpha in the top byte, then red, green, blue

// ---------------------------------------------------------------- errors
// A failing operation records a numbered error, shows the "Unhandled Error #" box
// through the backend (Yes goes on, No ends the program) and returns its neutral result.
enum ErrorNumber : int {
  ERR_OUT_OF_MEMORY = 7,   // "Out of memory": a picture the image budget cannot hold
  ERR_SUBSCRIPT = 9,       // "Subscript out of range"
  ERR_BAD_FILE = 52,       // "Bad file name or number"
  ERR_FILE_NOT_FOUND = 53, // "File not found"
  ERR_TOO_MANY_FILES = 67, // "Too many files"
  ERR_PERMISSION = 70,     // "Permission denied"
  ERR_PATH_ACCESS = 75,    // "Path/File access error"
  ERR_PATH_NOT_FOUND = 76, // "Path not found"
  ERR_INVALID_HANDLE = 258 // "Invalid handle"
};
const char* error_text(int number);
void error_raise(int number);
// A failure that has no number of its own, only its message (a file that is no map): logged
// with the number 0, and boxed or batched as a numbered error is, in a box titled
// "Unhandled Error" that asks the same question.
void error_raise_message(const std::string& message);
// Critical errors: "Out of memory", "Division by zero", "Cannot find dynamic library file",
// "Sub/Function does not exist in dynamic library": "Critical Error" box, then exit code 0.
[[noreturn]] void error_critical(const std::string& message);

struct ErrorRecord {
  int number;
  std::string text;
  std::string place;
};
const std::vector<ErrorRecord>& error_log();  // every error raised since error_log_clear
void error_log_clear();
int error_last();  // number of the last error raised, 0 when none since error_log_clear
// A batch of like items (the textures of one map) costs one box per cause, not one per item:
// from error_batch_begin to error_batch_end every error is recorded as ever, but its box
// waits, and the end shows one box for each error number met, in the order first met, that
// says how many items it concerned and names the first. `items` names them in the box
// ("Textures"); error_batch_item names the item in hand from then on. No in any of the boxes
// ends the program, as with any error box.
void error_batch_begin(const std::string& items);
void error_batch_item(const std::string& name);
void error_batch_end();
// Takes back the box that error `number` would show at the batch's end, for a caller that has
// shown that cause for the same item already; the errors stay in the log.
void error_batch_withdraw(int number);

// The place named in the error box: the innermost routine that declared itself.
struct PlaceScope {
  explicit PlaceScope(const char* name);
  ~PlaceScope();
  PlaceScope(const PlaceScope&) = delete;
  PlaceScope& operator=(const PlaceScope&) = delete;
};
#define PLACE() PlaceScope place_scope_(__func__)
std::string error_place();

// Ending the program always goes through the exit hook. By default it calls std::exit;
// tests install platform_exit_throws(), which throws ProgramEnded instead.
struct ProgramEnded {
  int code;
};
[[noreturn]] void program_end(int code);
[[noreturn]] void program_halt();  // closes the window and ends with code 0
void platform_exit_throws(bool on);

// ---------------------------------------------------------------- start-up
enum BackendKind { BACKEND_HEADLESS, BACKEND_WINDOW };
// Chooses the backend and records the command line. Nothing is opened yet: the real
// window appears with the first screen_set.
void platform_start(int argc, char** argv, BackendKind kind);
void program_folder_enter(const char* argv0);  // the program's own folder becomes current
std::string command_line();                     // arguments joined by single blanks

// ---------------------------------------------------------------- files and folders
// Names use "\" or "/" alike and every existing component is matched without regard to case.
// Binary reads and writes bytes and makes a missing file empty; input only reads (bytes or
// lines) a file that exists; output makes the file or cuts it to length 0.
enum FileMode { FILE_BINARY, FILE_INPUT, FILE_OUTPUT };
int file_number_next();
// Opens only a regular file (or a link to one), and never waits for another program: a folder
// is refused with 70, anything else that stands under the name (a pipe, a socket, a device)
// with 75.
void file_open(const std::string& name, FileMode mode, int number);
void file_close(int number);
// Positions count from 1; position 0 means "the current position". Bytes past the end read as 0;
// a read moves the position on by the bytes really read.
void file_get(int number, int64_t position, void* bytes, size_t count);
int32_t file_get_i32(int number, int64_t position = 0);
int16_t file_get_i16(int number, int64_t position = 0);
uint8_t file_get_u8(int number, int64_t position = 0);
std::string file_get_string(int number, int64_t position, size_t length);
void file_put(int number, const void* bytes, size_t count);
void file_put_i32(int number, int32_t value);
void file_put_string(int number, const std::string& text);
void file_seek(int number, int64_t position);
int64_t file_position(int number);
int64_t file_length(int number);
bool file_eof(int number);
std::string file_read_line(int number);
// Writes text, then one blank when blank_after, then CR LF when newline.
void file_print(int number, const std::string& text, bool blank_after = false, bool newline = true);
void print_tab(int number, int column);
// A new, empty file opened in binary mode under `number`, made by this call: never an entry
// that stands already, nor anything a link points to. NEW_FILE_IN_USE, without an error, when
// an entry of the name stands in any letter case (a link counts, whether or not it leads
// anywhere, and so does a folder). With `replace` those entries are removed first instead, each
// the entry itself and never what it points to; a folder stays and fails the call. Any other
// failure raises its numbered error.
enum NewFile { NEW_FILE_MADE, NEW_FILE_IN_USE, NEW_FILE_FAILED };
NewFile file_create_new(const std::string& name, int number, bool replace = false);
// `bytes` as a file made by file_create_new and closed. A file that cannot be written whole
// is reported once and removed, so no part of it stays: NEW_FILE_FAILED.
NewFile file_write_new(const std::string& name, const std::vector<uint8_t>& bytes,
                       bool replace = false);
// `bytes` as the whole of a file of the user's own (a settings file), kept as the user keeps
// it: its mode, owner and links. It is replaced by a rename only where it is a plain file with
// one link that the user owns and may write, in a folder the user may write, and the new file
// then takes its mode (whatever the umask) and group. Elsewhere it is written where it stands,
// as its permissions allow: through the user's link, into every name of a hard-linked file, in
// a folder the user may not write; the bytes past its old end are written first, so that a host
// without room for them refuses before an old byte changes. A missing file is made new without
// replacing anything put there meanwhile. False, after one numbered error, when it could not be
// written; the file is then as it was (unless the host also refused to put back bytes it had
// just let be overwritten).
bool file_replace_kept(const std::string& name, const std::vector<uint8_t>& bytes);
// Every entry that a name may stand for: those of its folder whose name matches its last
// component without regard to letter case, links and folders included, in sorted order.
std::vector<std::string> folder_entries_named(const std::string& name);
// Files of one folder reached by the names its listing gives: a caller that works through
// many of them lists the folder once (folder_list) and then names each file by its host path
// (path_resolve of the folder, "/", the entry as listed), which is used as it stands, so no
// name is looked up again. Nothing here ever blocks, follows a link to write, or makes a file
// by reading. A folder a program writes into is held instead (HeldFolder below): a host path
// is looked up again at every use, and reaches another folder once the name is given to one.
// Every entry of the named folder, links and folders included, in sorted order; false, with
// none, when it cannot be read as a folder.
bool folder_list(const std::string& name, std::vector<std::string>& entries);
// What a look at the file under a host path found: a link is followed, anything at its end but
// a regular file (nothing, a folder, a pipe, a socket, a device) is only noted, never read.
struct FileMatch {
  bool regular = false;  // a regular file was opened
  int64_t length = -1;   // its length then
  bool read = false;     // it was exactly `count` bytes long and they were read
  bool same = false;     // those bytes are exactly the ones compared with
  uint64_t digest = 0;   // bytes_digest of the bytes read
};
// One open, one look at what was opened, the reads (one for a file of up to 64 KiB) and a close.
FileMatch file_match(const std::string& host_path, const uint8_t* bytes, size_t count);
// A digest of bytes that tells files apart without keeping them (64-bit FNV-1a), carried on
// from `digest` when the bytes come in pieces.
constexpr uint64_t BYTES_DIGEST_START = 14695981039346656037ull;
uint64_t bytes_digest(const uint8_t* bytes, size_t count, uint64_t digest = BYTES_DIGEST_START);
// `bytes` as a new file at the host path, made by this call (never an entry that stands, never
// through a link), written and closed: for a caller that has found the name free in any letter
// case by its own listing. NEW_FILE_IN_USE, without an error, when an entry stands under the
// exact name by then; a file that cannot be made, or written whole, is reported once and
// nothing of it stays (NEW_FILE_FAILED).
NewFile file_write_new_at(const std::string& host_path, const uint8_t* bytes, size_t count);
// A folder a program fills or reads through one whole load or save: opened once and held, so
// that every look, compare, create, rename and removal below is made relative to the folder
// opened, never through a link, and another entry put under the folder's name meanwhile (a link
// to someone else's folder) changes nothing outside it. Entries are named as they stand in the
// folder: no "\" or "/", no matching of letter case unless said.
struct HeldFolder {
  int Descriptor = -1;
  std::string Host;     // the host path it was opened by, for the numbered errors
  bool Listed = false;  // its listing was read: Entries holds every entry, not only those met
  // The entries known, by name in capitals, each list in sorted order: the listing, joined by
  // those this program made and those it asked for by name.
  std::map<std::string, std::vector<std::string>> Entries;
};
// Which folder a name stands for, among its entries in any letter case: a real folder wins over
// a link; a link with no real folder beside it is the user's own setup and is followed, as any
// path is. HOLD_EXISTING holds what stands and raises nothing when nothing does; HOLD_MADE makes
// the folder when no entry stands under its name (a file in the way is reported as dir_make
// reports it); HOLD_REAL takes the folder dir_make_real leaves and never follows a link. False,
// with its numbered error raised (but for HOLD_EXISTING), when no folder is held.
enum FolderHold { HOLD_EXISTING, HOLD_MADE, HOLD_REAL };
bool folder_hold(const std::string& name, HeldFolder& folder, FolderHold how);
void folder_release(HeldFolder& folder);
// Reads the held folder's listing into Entries. False when it cannot be listed (a folder that
// may be written and passed through but not read): that is no answer, never "empty", and each
// name is then asked for by itself.
bool held_list(HeldFolder& folder);
// The entries a name may stand for in the held folder, in any letter case: from the listing,
// or, when there is none, the exact name looked at itself. False when that look cannot tell.
bool held_entries_named(HeldFolder& folder, const std::string& entry,
                        std::vector<std::string>& found);
// What stands under the exact name, the entry itself (a link is not followed).
enum EntryKind { ENTRY_NONE, ENTRY_FILE, ENTRY_OTHER, ENTRY_UNKNOWN };  // FILE: one name only
EntryKind held_entry_kind(const HeldFolder& folder, const std::string& entry);
// file_match of an entry of the held folder; a link is not followed, so it never matches.
FileMatch held_file_match(const HeldFolder& folder, const std::string& entry, const uint8_t* bytes,
                          size_t count);
// file_create_new and file_write_new inside the held folder. The entry made (or found in use by
// the create) is noted in Entries; with `replace` the entries of the name in any letter case are
// removed first, each the entry itself, and a folder among them fails the call.
NewFile held_file_create_new(HeldFolder& folder, const std::string& entry, int number,
                             bool replace = false);
NewFile held_file_write_new(HeldFolder& folder, const std::string& entry, const uint8_t* bytes,
                            size_t count, bool replace = false);
// The whole of a regular file of the held folder (a link is not followed), when it holds no more
// than `limit` bytes; false, raising nothing, otherwise.
bool held_file_read(const HeldFolder& folder, const std::string& entry, std::vector<uint8_t>& bytes,
                    size_t limit);
// Moves `from` to the name `to` only when no entry stands there by the move itself: an entry
// under `to`, whatever any earlier look said, is never replaced (false, both left as they were).
// A file system that refuses such a move gets a second name made for the file, then the first
// removed; one that makes no second name either gets a plain move, made only when the name is
// found free just before it.
bool held_rename_new(HeldFolder& folder, const std::string& from, const std::string& to);
// Removes the entry itself (a link, never what it leads to; never a folder). False, raising
// nothing, when it could not be removed.
bool held_remove(HeldFolder& folder, const std::string& entry);
// file_replace_kept for an entry of the held folder, named as it stands there.
bool held_file_replace_kept(HeldFolder& folder, const std::string& entry, const uint8_t* bytes,
                            size_t count);
bool file_exists(const std::string& name);
bool dir_exists(const std::string& name);
void dir_make(const std::string& name);
// Makes `name` a real folder for a program to fill: an entry of exactly that name that is not a
// folder (a link, whether or not it leads anywhere, a file, a pipe) is removed, the entry itself
// and never what it points to, and a folder is made unless a real one stands under the name in
// any letter case. Entries of other letter case that are not folders are the user's and stay
// beside it. False, after raising its numbered error, when the entry cannot be removed or the
// folder not made.
bool dir_make_real(const std::string& name);
void dir_change(const std::string& name);
std::string dir_current();
void file_delete(const std::string& name);
// Moves `from` to the name `to` when nothing stands there, or over a regular file that does
// (the entry itself is replaced). Anything else under `to` (a link, whether or not it leads
// anywhere, a folder, a pipe) is left as it was, and so is `from`: false.
bool file_rename(const std::string& from, const std::string& to);
// The bare names of the current folder's entries, files and subfolders alike, sorted; a name
// holding CR or LF is left out, as no line-by-line listing could hold it. Nothing is written,
// so a folder the user may only read is listed too. False when the folder cannot be read.
bool dir_list(std::vector<std::string>& names);
// The same names, one per line, written into the named text file in the current folder.
void dir_list_to_file(const std::string& name);
std::string env_get(const std::string& name);
// The host path of a name: separators made "/", existing components matched by case. A folder
// the system gave (dir_current, the program's folder) that begins the name is kept as it stands.
std::string path_resolve(const std::string& name);
// What tells one version of a file from the next without reading it: its length, the time
// it was last written and the file-system node that holds it. A program that keeps
// something made from a file (a decoded picture) asks for the stamp again to learn whether
// the file has changed since.
struct FileStamp {
  int64_t Length = -1;  // -1: no file of that name
  int64_t WrittenNs = 0;
  uint64_t Node = 0;    // a file replaced under the same name is another node
  bool operator==(const FileStamp&) const = default;
};
// The stamp of a file (names as every file operation takes them); raises no error.
FileStamp file_stamp(const std::string& name);

// ---------------------------------------------------------------- numbers and texts
// Numbers as text: a blank before a value that is not negative, "-" otherwise.
// Floats: at most 7 significant digits, no 0 before the point (" .5"); magnitudes
// of 1E+7 and above, or below 1E-7, take the form " 1.234568E+07".
std::string number_text_f32(float value);
std::string number_text_f64(double value);  // same rules, 15 digits; exponent from 1E+15, below 1E-15
std::string number_text_i32(int32_t value);
std::string number_text_i16(int16_t value);
std::string number_text_u8(uint8_t value);
std::string number_text_u16(uint16_t value);
std::string number_text_u32(uint32_t value);
double text_to_number(const std::string& text);
// Fractions made whole: nearest, halves to the even neighbour.
double round_half_even(double value);
int32_t to_i32(double value);  // rounded half-even, low 32 bits
int16_t to_i16(double value);  // rounded half-even, low 16 bits as signed
uint32_t to_u32(double value); // rounded half-even, low 32 bits
double ceiling(double value);
double power(double base, double exponent);
double sine(double radians);
double cosine(double radians);
std::string string_mid(const std::string& text, int start, int length = -1);  // start from 1
std::string string_left(const std::string& text, int count);
std::string string_right(const std::string& text, int count);
std::string string_upper(const std::string& text);
std::string string_lower(const std::string& text);
std::string string_trim(const std::string& text);
std::string string_ltrim(const std::string& text);
std::string string_rtrim(const std::string& text);
std::string string_repeat(int count, char c);
std::string char_text(int code);  // one byte
int char_code(const std::string& text);  // code of the first byte, 0 for ""

// ---------------------------------------------------------------- images and pages
// Handles: below -1 images (software -2 .. -8388608, hardware -8388609 .. -16777216),
// -1 a failed load, 0 and positive numbers display pages made on first use at the screen's size.
constexpr int IMAGE_32 = 32;
constexpr int IMAGE_256 = 256;
constexpr int IMAGE_HARDWARE = 33;
constexpr Handle DEST_CURRENT = INT32_MIN;  // "no destination given": the current one
constexpr Handle HARDWARE_FIRST = -8388609;
constexpr Handle HARDWARE_LAST = -16777216;

Handle image_new(int width, int height, int mode = IMAGE_32);
Handle image_load(const std::string& path, int mode = IMAGE_32);
// The bytes of a picture file already in memory, decoded as image_load decodes the file: the
// same formats, the same checks of the size its header declares and the same budget.
Handle image_load_bytes(const uint8_t* bytes, size_t count, int mode = IMAGE_32);
// The picture of an image file made width by height pixels as image_put_scaled would draw it
// into a rectangle of that size; the whole picture is never kept. -1 where image_load gives -1.
Handle image_load_scaled(const std::string& path, int width, int height);
// The same bytes decoded no larger than `max_side` pixels a side: a picture with a longer side is
// halved, and halved again, until both sides fit (its aspect kept, each side at least 1 pixel),
// each pixel the picture's pixel nearest its centre; one that fits is decoded as
// image_load_bytes decodes it. The picture's declared size passes the same checks first.
Handle image_load_bytes_fitted(const uint8_t* bytes, size_t count, int mode, int max_side);
// Whether the last image_load, image_load_bytes, image_load_bytes_fitted or image_load_scaled
// gave -1 for want of memory: the picture is one, but its pixels would pass the image budget or
// were refused by the system. False after a load that worked or failed for any other cause.
bool image_refused_for_memory();
Handle image_copy(Handle image, int mode = IMAGE_32);
void image_free(Handle image);
int image_width(Handle image);
int image_height(Handle image);
int image_pixel_size(Handle image);
bool image_valid(Handle image);
// Whether every pixel of the image is fully opaque, so that it hides whatever it is drawn
// over; false, without an error, when there is no image. Known after the first look until
// the image is next drawn on.
bool image_opaque(Handle image);
// A number that changes whenever the image may have been drawn on (or its drawing state set):
// the same number, the same pixels. 0 when there is no image.
uint64_t image_version(Handle image);
void image_clear_color(Color color, Handle image);
void image_set_alpha(int alpha, int red_low, int green_low, int blue_low, int red_high,
                     int green_high, int blue_high, Handle image);
void palette_color_set(int index, Color color, Handle image);
Color pixel_get(Handle image, int x, int y);  // ARGB; through the palette for 256-colour images
// Direct pixel access: rows top to bottom, width values a row. nullptr for no image. Writes
// through a pointer kept past a later image_opaque or image_version of the image are not seen
// by them.
uint32_t* image_pixels(Handle image);
// Writes a rectangle to PNG or BMP by the name's extension; -1 success, 1 the file exists, 0 failure.
int image_save(const std::string& name, Handle image, double x1, double y1, double x2, double y2);

void screen_set(Handle image);
void screen_set_text_mode();  // the 80 by 25 text screen
void dest_set(Handle image);
Handle dest_get();
Handle display_get();
void page_copy(Handle source, Handle destination);

// ---------------------------------------------------------------- 2-D drawing
// Corners in any order, both included, rounded half-even, clipped. Alpha 0 changes
// nothing, 255 replaces, between blends. No colour given: the foreground colour.
void dest_clear(Color color = 0);
void pixel_set(double x, double y, Color color);
void pixel_set(double x, double y);
void line_draw(double x1, double y1, double x2, double y2, Color color);
void line_draw(double x1, double y1, double x2, double y2);
void box_draw(double x1, double y1, double x2, double y2, Color color);
void box_draw(double x1, double y1, double x2, double y2);
void box_fill(double x1, double y1, double x2, double y2, Color color);
void box_fill(double x1, double y1, double x2, double y2);
// Whole source at its own size, top-left at (x, y).
void image_put(Handle source, double x, double y, Handle destination = DEST_CURRENT);
// Whole source scaled into a destination rectangle; reversed corners mirror.
void image_put_scaled(Handle source, double x1, double y1, double x2, double y2,
                      Handle destination = DEST_CURRENT);
// A source rectangle scaled into a destination rectangle.
void image_put_part(Handle source, double sx1, double sy1, double sx2, double sy2, double x1,
                    double y1, double x2, double y2, Handle destination = DEST_CURRENT);
// Whole source, or a source rectangle, over the whole destination.
void image_put_all(Handle source, Handle destination = DEST_CURRENT);
void image_put_all_part(Handle source, double sx1, double sy1, double sx2, double sy2,
                        Handle destination = DEST_CURRENT);
// Affine, nearest pixel, no culling, source alpha blended.
void triangle_map(Handle source, double sx1, double sy1, double sx2, double sy2, double sx3,
                  double sy3, double x1, double y1, double x2, double y2, double x3, double y3,
                  Handle destination = DEST_CURRENT);

void color_set(Color foreground, Color background);
void color_set_foreground(Color foreground);
void color_set_background(Color background);
Color color_foreground_get();
Color color_background_get();
Color color_rgb(double red, double green, double blue);  // each clamped to 0..255, opaque
Color rgb_pack(int red, int green, int blue);
Color argb_pack(int red, int green, int blue, int alpha);  // order as the programs call it

// ---------------------------------------------------------------- text
// Built-in code page 437 fonts 8 (8x8), 14 (8x14), 16 (8x16); loaded fonts have other handles.
Handle font_load(const std::string& file, int pixel_height, const std::string& options);
void font_set(Handle font);
Handle font_get();
void font_free(Handle font);
int font_width(Handle font);   // 0 for a proportional font
int font_height(Handle font);
void print_mode_set(int mode);  // 1 fills character cells with the background, 2 keeps it
int print_mode_get();
void text_print_at(double x, double y, const std::string& text);
// At the text cursor; wraps, scrolls at the bottom, ends with a new line unless `newline` is false.
void text_print(const std::string& text, bool newline = true);
int text_width(const std::string& text);
void text_cursor_home();

// ---------------------------------------------------------------- keyboard and mouse
// Extended keys: key_read gives char 0 + scan code, key_hit 256 * scan code.
constexpr int SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75, SCAN_RIGHT = 77,
              SCAN_END = 79, SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_INSERT = 82, SCAN_DELETE = 83;
std::string key_read();
int key_hit();
int key_down(int code);  // code as key_hit gives it; -1 while held
void key_clear();
void key_wait(double seconds = -1);  // -1: until a key is pressed; the key stays to be read
// A wait that only input can end (a held button's release): sleeps until input arrives.
void input_wait();

int mouse_poll();  // -1 when an event was taken, 0 when the queue is empty
long mouse_taken_count();  // events mouse_poll has taken since start-up
// mouse_poll until it reports the queue empty, so that position and buttons are those of the
// last event taken: true when it took one.
bool TakeMouseEvents();
int mouse_x();
int mouse_y();
int mouse_button(int n);  // -1 while held: 1 left, 2 right, 3 middle
int mouse_wheel();        // -1 a notch away from the user, +1 towards
void mouse_show(const std::string& shape);  // "text" or "default"
void mouse_hide();
void mouse_move(double x, double y);

// ---------------------------------------------------------------- frames and time
void frame_display();
void display_auto();
void frame_limit(double passes_per_second);
// frame_limit for a loop that may rest: after a pass in which nothing happened (no input
// arrived, none waits in the mouse queue or among the typed keys, no button or key is held,
// no close request waits, and the display page's colours, print mode, font and text position
// are as the pass found them) it first sleeps on the window until input arrives, the time named
// by frame_wake_after falls due, or a second has passed. The frame limit holds either way.
void frame_rest(double passes_per_second);
// frame_rest for a loop whose own check sees all that a held key or button does: a pass the
// loop found changing nothing rests even while one is held, until the next input arrives.
void frame_rest_while_held(double passes_per_second);
// The pass needs the next one as soon as timer_seconds() reads more than `timer`: a
// frame_rest called later in the pass wakes by then. Each pass states it anew.
void frame_wake_after(float timer);
void delay(double seconds);
float timer_seconds();  // since local midnight, in ticks of 1/18.2 s

// ---------------------------------------------------------------- viewer display
int desktop_width();
int desktop_height();
// The longest side the display takes for a hardware image drawn in 3-D.
int texture_side_max();
void fullscreen_set();
void display_order_set();  // the 3-D layer under the 2-D screen
bool close_requested();
void triangle_map_3d(Handle image, double sx1, double sy1, double sx2, double sy2, double sx3,
                     double sy3, double x1, double y1, double z1, double x2, double y2, double z2,
                     double x3, double y3, double z3);

// ---------------------------------------------------------------- sound and libraries
void sound_tone(double frequency, double ticks);
int library_load(const std::string& name);  // a library number above 0
void* library_symbol(int library, const std::string& name);
