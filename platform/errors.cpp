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

// One cause met in a batch: its first error, the items it concerned and the first of them.
struct BatchCause {
  ErrorRecord first;
  int items = 0;
  size_t last_item = 0;  // the item it was last raised in, so each item counts once
  std::string first_item;
};
// The batch open now, if any: its items' word, the item in hand (numbered from 1 as they are
// named, 0 before the first) and its causes in the order they were first raised.
struct Batch {
  bool open = false;
  std::string items;
  size_t item = 0;
  std::string item_name;
  std::vector<BatchCause> causes;
};
Batch batch;

std::string error_box_title(int number) {
  return number == 0 ? "Unhandled Error" : "Unhandled Error #" + std::to_string(number);
}

// The place first, then the message, then the question the two buttons answer.
std::string error_box_text(const ErrorRecord& record) {
  return "In " + record.place + ":\n" + record.text + "\n\nContinue?";
}

// A name from a file as a box can show it: no control bytes (a NUL would end the text, a
// line end break it) and no more than fits a line.
std::string shown_name(const std::string& name) {
  constexpr size_t kShown = 60;
  std::string shown = name.substr(0, kShown);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name.size() > kShown ? shown + "..." : shown;
}

std::string batch_box_text(const BatchCause& cause, const std::string& items) {
  std::string text = "In " + cause.first.place + ":\n" + cause.first.text;
  if (cause.items > 0)
    text += "\n" + items + " concerned: " + std::to_string(cause.items) + ", the first \"" +
            shown_name(cause.first_item) + "\"";
  return text + "\n\nContinue?";
}

void batch_gather(const ErrorRecord& record) {
  BatchCause* cause = nullptr;
  for (BatchCause& c : batch.causes)
    if (c.first.number == record.number && c.first.text == record.text) cause = &c;
  if (!cause) {
    batch.causes.push_back({record, 0, 0, ""});
    cause = &batch.causes.back();
  }
  if (batch.item == 0 || cause->last_item == batch.item) return;
  if (cause->items == 0) cause->first_item = batch.item_name;
  cause->items += 1;
  cause->last_item = batch.item;
}

// The box is shown at once, while the failing operation still runs: Yes lets it return
// its neutral result and the program go on; No ends the program there. Inside a batch the
// box waits for the batch's end, and one box stands for every error of its cause.
void raise_record(const ErrorRecord& record) {
  errors.push_back(record);
  if (batch.open) {
    batch_gather(record);
    return;
  }
  if (!backend().error_box(error_box_title(record.number), error_box_text(record)))
    program_end(0);
}

}  // namespace

const char* error_text(int number) {
  switch (number) {
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 67: return "Too many files";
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

void error_raise(int number) { raise_record({number, error_text(number), error_place()}); }

void error_raise_message(const std::string& message) {
  raise_record({0, message, error_place()});
}

// A batch left open by a program that ended inside it (a test's exit hook) is dropped here.
void error_batch_begin(const std::string& items) {
  batch = Batch{};
  batch.open = true;
  batch.items = items;
}

void error_batch_item(const std::string& name) {
  if (!batch.open) return;
  batch.item += 1;
  batch.item_name = name;
}

void error_batch_end() {
  if (!batch.open) return;
  const Batch ended = batch;
  batch = Batch{};
  for (const BatchCause& cause : ended.causes)
    if (!backend().error_box(error_box_title(cause.first.number),
                             batch_box_text(cause, ended.items)))
      program_end(0);
}

void error_batch_withdraw(int number) {
  std::erase_if(batch.causes, [number](const BatchCause& c) { return c.first.number == number; });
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
void error_log_clear() {
  errors.clear();
  batch = Batch{};
}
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
