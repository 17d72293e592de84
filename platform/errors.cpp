// Numbered errors, critical errors and the one way out of the program.
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {
std::vector<ErrorRecord> errors;
std::vector<const char*> places;
bool exit_throws = false;
bool ending = false;  // a box shown while the program ends must not end it twice

std::string error_box_title(int number) { return "Unhandled Error #" + std::to_string(number); }

// The place first, then the message, then the question the two buttons answer.
std::string error_box_text(const ErrorRecord& record) {
  return "In " + record.place + ":\n" + record.text + "\n\nContinue?";
}

}  // namespace

const char* error_text(int number) {
  switch (number) {
    case 9: return "Subscript out of range";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 258: return "Invalid handle";
    default: return "Unknown error";
  }
}

PlaceScope::PlaceScope(const char* name) { places.push_back(name); }
PlaceScope::~PlaceScope() { places.pop_back(); }

std::string error_place() { return places.empty() ? std::string("main program") : places.back(); }

// The box is shown at once, while the failing operation still runs: Yes lets it return
// its neutral result and the program go on; No ends the program there.
void error_raise(int number) {
  ErrorRecord record{number, error_text(number), error_place()};
  errors.push_back(record);
  if (!backend().error_box(error_box_title(number), error_box_text(record))) program_end(0);
}

void error_critical(const std::string& message) {
  errors.push_back({0, message, error_place()});
  if (!ending) {
    ending = true;
    backend().critical_box(message);
    ending = false;
  }
  program_end(0);
}

const std::vector<ErrorRecord>& error_log() { return errors; }
void error_log_clear() { errors.clear(); }
int error_last() { return errors.empty() ? 0 : errors.back().number; }

void platform_exit_throws(bool on) { exit_throws = on; }

void program_end(int code) {
  if (exit_throws) throw ProgramEnded{code};
  std::fflush(nullptr);
  std::exit(code);
}

void program_halt() {
  if (!exit_throws) backend().close_window();
  program_end(0);
}
