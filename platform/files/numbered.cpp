// The numbered-file table: files opened by number in binary, input or output mode.
// Positions are kept from 0 inside and shown from 1. Writes that follow one another are
// gathered and written out before any read, seek-dependent query or close; a block as large
// as a whole gathering goes out at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files/paths.h"
#include "platform/platform.h"

bool host_write_at(int fd, const void* bytes, size_t count, int64_t at, size_t* written) {
  const char* from = static_cast<const char*>(bytes);
  size_t done = 0;
  bool whole = true;
  while (done < count) {
    ssize_t n = pwrite(fd, from + done, count - done, at + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written) *written = done;
  return whole;
}

namespace {

constexpr size_t kGatherLimit = 1 << 16;

struct OpenFile {
  int fd = -1;
  FileMode mode = FILE_BINARY;
  bool readable = false;
  bool writable = false;
  int64_t position = 0;  // of the next byte, from 0
  int column = 1;        // print column, 1 after a line end
  std::string pending;   // gathered bytes not yet written
  int64_t pending_at = 0;
  std::string made;      // the path of a file made new, "" for an opened one
  int made_in = AT_FDCWD;  // the folder `made` is relative to: a held folder's own descriptor
};

// The held folder's descriptor a made file keeps goes with the file.
void made_in_close(OpenFile& f) {
  if (f.made_in >= 0) close(f.made_in);
  f.made_in = AT_FDCWD;
}

// Written-out and closed also when the program ends without closing its files.
struct FileTable {
  std::map<int, OpenFile> files;
  ~FileTable();
};

FileTable table;

// Writes the gathered bytes; false when the host refused some of them.
bool write_out(OpenFile& f) {
  bool ok = host_write_at(f.fd, f.pending.data(), f.pending.size(), f.pending_at);
  f.pending.clear();
  return ok;
}

// A file made new and still open when the program ends was never finished: its write was
// refused part way and the user ended the program in the box that reported it. It goes, so
// that no cut file stays.
FileTable::~FileTable() {
  for (auto& [number, f] : files) {
    if (f.made.empty()) write_out(f);
    close(f.fd);
    if (!f.made.empty()) unlinkat(f.made_in, f.made.c_str(), 0);
    made_in_close(f);
  }
}

void flush(OpenFile& f) {
  if (!f.pending.empty() && !write_out(f)) error_raise(ERR_PATH_ACCESS);
}

// The print column after `text`: 1 right after its last line end, counting on from there.
void advance_column(OpenFile& f, const char* text, size_t count) {
  size_t tail = count;
  while (tail > 0 && text[tail - 1] != '\r' && text[tail - 1] != '\n') --tail;
  if (tail == 0)
    f.column = static_cast<int>(std::min<int64_t>(int64_t(f.column) + int64_t(count), 1 << 30));
  else
    f.column = 1 + static_cast<int>(count - tail);
}

OpenFile* find(int number) {
  auto it = table.files.find(number);
  if (it == table.files.end()) {
    error_raise(ERR_BAD_FILE);
    return nullptr;
  }
  return &it->second;
}

// Bytes at `position` (from 1; 0 for the current one). Bytes past the end read as 0 and the
// position moves on only by the bytes really read, so it never passes the end by reading.
void read_at(int number, int64_t position, void* bytes, size_t count) {
  OpenFile* f = find(number);
  if (!f || position < 0 || !f->readable) {
    std::memset(bytes, 0, count);
    if (f) error_raise(ERR_BAD_FILE);
    return;
  }
  flush(*f);
  if (position > 0) f->position = position - 1;
  size_t done = 0;
  char* target = static_cast<char*>(bytes);
  while (done < count) {
    ssize_t n = pread(f->fd, target + done, count - done, f->position + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  std::memset(target + done, 0, count - done);
  f->position += static_cast<int64_t>(done);
}

// `text` for what file_print and print_tab write: the print column follows text and
// every write to a text file, never the raw bytes of a binary file, which would cost a scan
// of every byte for a column nothing reads.
void write_bytes(int number, const void* bytes, size_t count, bool text) {
  OpenFile* f = find(number);
  if (!f) return;
  if (!f->writable) {
    error_raise(f->mode == FILE_BINARY ? ERR_PERMISSION : ERR_BAD_FILE);
    return;
  }
  if (!f->pending.empty() && f->position != f->pending_at + static_cast<int64_t>(f->pending.size()))
    flush(*f);
  const char* from = static_cast<const char*>(bytes);
  if (text || f->mode != FILE_BINARY) advance_column(*f, from, count);
  // A block as large as a whole gathering goes out as it stands, without a copy.
  // One report when the bytes gathered before it fail too.
  if (count >= kGatherLimit) {
    bool ok = f->pending.empty() || write_out(*f);
    if (!ok || !host_write_at(f->fd, from, count, f->position)) error_raise(ERR_PATH_ACCESS);
    f->position += static_cast<int64_t>(count);
    return;
  }
  if (f->pending.empty()) f->pending_at = f->position;
  f->pending.append(from, count);
  f->position += static_cast<int64_t>(count);
  if (f->pending.size() >= kGatherLimit) flush(*f);
}

int64_t length_of(OpenFile& f) {
  flush(f);
  struct stat st;
  return fstat(f.fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// Opens the host file for a mode; -1 with errno set on failure. Only a regular file is
// opened: a folder is refused like a file the user may not open, and anything else (a pipe,
// a socket, a device) is refused without waiting for another program.
int host_open(const std::string& path, FileMode mode, bool& writable) {
  writable = mode != FILE_INPUT;
  if (mode == FILE_INPUT) return regular_file_open(path, O_RDONLY);
  if (mode == FILE_OUTPUT) return regular_file_open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int fd = regular_file_open(path, O_RDWR | O_CREAT, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    int refused = errno;
    fd = regular_file_open(path, O_RDONLY);
    if (fd < 0 && errno == ENOENT) errno = refused;  // could not be made: refused, not missing
    writable = false;
  }
  return fd;
}

}  // namespace

int file_number_next() {
  int number = 1;
  while (table.files.count(number)) ++number;
  return number;
}

// A number below 1 or one already open is refused with 52; the open file stays as it was.
void file_open(const std::string& name, FileMode mode, int number) {
  if (number < 1 || table.files.count(number)) {
    error_raise(ERR_BAD_FILE);
    return;
  }
  std::string path = path_resolve(name);
  OpenFile f;
  f.fd = host_open(path, mode, f.writable);
  if (f.fd < 0) {
    error_raise(path_error(errno, path));
    return;
  }
  f.mode = mode;
  f.readable = mode != FILE_OUTPUT;
  table.files[number] = std::move(f);
}

// The name's entries are looked up first only to learn of one in another letter case, which
// the create below would not see; the create itself refuses whatever entry stands under the
// exact name by then, so nothing made meanwhile is opened either.
NewFile file_create_new(const std::string& name, int number, bool replace) {
  if (number < 1 || table.files.count(number)) {
    error_raise(ERR_BAD_FILE);
    return NEW_FILE_FAILED;
  }
  const PathPlace place = path_place(name);
  const std::string folder = place.folder.empty() ? "" : place.folder + "/";
  const std::vector<std::string> entries = folder_entries_of_any_case(place.folder, place.entry);
  if (!entries.empty() && !replace) return NEW_FILE_IN_USE;
  for (const std::string& entry : entries) {
    const std::string path = folder + entry;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      error_raise(path_error(errno, path));
      return NEW_FILE_FAILED;
    }
  }
  const std::string path = folder + place.entry;
  OpenFile f;
  f.fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (f.fd < 0 && errno == EEXIST && !replace) return NEW_FILE_IN_USE;
  if (f.fd < 0) {
    error_raise(errno == EEXIST ? ERR_PATH_ACCESS : path_error(errno, path));
    return NEW_FILE_FAILED;
  }
  f.readable = true;
  f.writable = true;
  f.made = path;
  table.files[number] = std::move(f);
  return NEW_FILE_MADE;
}

NewFile held_file_create_new(HeldFolder& folder, const std::string& entry, int number,
                             bool replace) {
  if (number < 1 || table.files.count(number)) {
    error_raise(ERR_BAD_FILE);
    return NEW_FILE_FAILED;
  }
  if (replace && !held_name_clear(folder, entry)) return NEW_FILE_FAILED;
  std::vector<std::string> named;
  if (!replace && held_entries_named(folder, entry, named) && !named.empty())
    return NEW_FILE_IN_USE;
  OpenFile f;
  f.fd = openat(folder.Descriptor, entry.c_str(),
                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (f.fd < 0 && errno == EEXIST && !replace) {
    held_note(folder, entry);  // made meanwhile, or in a folder that could not be listed
    return NEW_FILE_IN_USE;
  }
  if (f.fd < 0) {
    error_raise(errno == EEXIST ? ERR_PATH_ACCESS : path_error(errno, folder.Host + "/" + entry));
    return NEW_FILE_FAILED;
  }
  held_note(folder, entry);
  f.readable = true;
  f.writable = true;
  f.made = entry;
  f.made_in = fcntl(folder.Descriptor, F_DUPFD_CLOEXEC, 0);
  if (f.made_in < 0) f.made.clear();  // no descriptor to spare: left as an opened file is
  table.files[number] = std::move(f);
  held_step_run(entry);
  return NEW_FILE_MADE;
}

NewFile file_write_new(const std::string& name, const std::vector<uint8_t>& bytes, bool replace) {
  const int number = file_number_next();
  const NewFile made = file_create_new(name, number, replace);
  if (made != NEW_FILE_MADE) return made;
  // Written here rather than through file_put, so that a file the host refuses part way is
  // gone before its report: a "No" in that box ends the program at once.
  const auto it = table.files.find(number);
  const int fd = it->second.fd;
  made_in_close(it->second);
  table.files.erase(it);
  const bool whole = host_write_at(fd, bytes.data(), bytes.size(), 0);
  const bool closed = close(fd) == 0;
  if (whole && closed) return NEW_FILE_MADE;
  const PathPlace place = path_place(name);  // where the create above made it
  unlink((place.folder.empty() ? place.entry : place.folder + "/" + place.entry).c_str());
  error_raise(ERR_PATH_ACCESS);
  return NEW_FILE_FAILED;
}

void file_close(int number) {
  auto it = table.files.find(number);
  if (it == table.files.end()) return;
  OpenFile f = std::move(it->second);
  table.files.erase(it);
  bool ok = f.pending.empty() || write_out(f);
  close(f.fd);
  made_in_close(f);
  if (!ok) error_raise(ERR_PATH_ACCESS);
}

void files_reset() {
  program_folder_hold("");
  while (!table.files.empty()) {
    auto it = table.files.begin();
    write_out(it->second);
    close(it->second.fd);
    made_in_close(it->second);
    table.files.erase(it);
  }
}

void file_get(int number, int64_t position, void* bytes, size_t count) {
  read_at(number, position, bytes, count);
}

int32_t file_get_i32(int number, int64_t position) {
  unsigned char b[4];
  read_at(number, position, b, 4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int16_t file_get_i16(int number, int64_t position) {
  unsigned char b[2];
  read_at(number, position, b, 2);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

uint8_t file_get_u8(int number, int64_t position) {
  uint8_t b = 0;
  read_at(number, position, &b, 1);
  return b;
}

std::string file_get_string(int number, int64_t position, size_t length) {
  std::string text;
  try {
    text.resize(length);
  } catch (const std::bad_alloc&) {
    error_critical("Out of memory");
  } catch (const std::length_error&) {
    error_critical("Out of memory");
  }
  read_at(number, position, text.data(), length);
  return text;
}

void file_put(int number, const void* bytes, size_t count) {
  write_bytes(number, bytes, count, false);
}

void file_put_i32(int number, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  write_bytes(number, b, 4, false);
}

void file_put_string(int number, const std::string& text) {
  write_bytes(number, text.data(), text.size(), false);
}

void file_seek(int number, int64_t position) {
  OpenFile* f = find(number);
  if (!f) return;
  if (position < 1) {
    error_raise(ERR_BAD_FILE);
    return;
  }
  f->position = position - 1;
}

int64_t file_position(int number) {
  OpenFile* f = find(number);
  return f ? f->position + 1 : 0;
}

int64_t file_length(int number) {
  OpenFile* f = find(number);
  return f ? length_of(*f) : 0;
}

// An unopened number raises 52 and counts as ended, so a reader stops at once.
bool file_eof(int number) {
  OpenFile* f = find(number);
  return f ? f->position >= length_of(*f) : true;
}

std::string file_read_line(int number) {
  OpenFile* f = find(number);
  if (!f) return "";
  if (!f->readable) {
    error_raise(ERR_BAD_FILE);
    return "";
  }
  flush(*f);
  std::string line;
  char chunk[512];
  for (;;) {
    ssize_t n = pread(f->fd, chunk, sizeof chunk, f->position);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return line;
    for (ssize_t i = 0; i < n; ++i) {
      char c = chunk[i];
      if (c != '\r' && c != '\n') continue;
      line.append(chunk, static_cast<size_t>(i));
      f->position += i + 1;
      if (c == '\r') {
        char next = 0;
        if (pread(f->fd, &next, 1, f->position) == 1 && next == '\n') ++f->position;
      }
      return line;
    }
    line.append(chunk, static_cast<size_t>(n));
    f->position += n;
  }
}

void file_print(int number, const std::string& text, bool blank_after, bool newline) {
  std::string out = text;
  if (blank_after) out += ' ';
  if (newline) out += "\r\n";
  write_bytes(number, out.data(), out.size(), true);
}

// A file already at or past the column gets nothing: starting a new row would move
// every later row of a row-numbered file.
void print_tab(int number, int column) {
  OpenFile* f = find(number);
  if (!f || column <= f->column) return;
  std::string blanks(static_cast<size_t>(column - f->column), ' ');
  write_bytes(number, blanks.data(), blanks.size(), true);
}
