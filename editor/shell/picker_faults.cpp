// The picker's boxes for entries that cannot be opened: each names its file, and comes once for
// an entry and cause while the listing stands. A folder of received maps may hold many such
// entries, and the highlight passes each again and again.
#include "editor/shell/file_picker.h"

namespace {

bool Noted(const PickerState& s, const std::string& entry, int number, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k)
    if (s.Faults[k].Number == number && s.Faults[k].Entry == entry) return true;
  return false;
}

}  // namespace

size_t EntryOpenBegin(const std::string& entry) {
  error_batch_begin("Files");
  error_batch_item(entry);
  return error_log().size();
}

void EntryOpenEnd(PickerState& s, const std::string& entry, size_t errors_before) {
  const std::vector<ErrorRecord>& log = error_log();
  const size_t known = s.Faults.size();
  for (size_t k = errors_before; k < log.size(); ++k) {
    const int number = log[k].number;
    if (Noted(s, entry, number, 0, known))
      error_batch_withdraw(number);
    else if (!Noted(s, entry, number, known, s.Faults.size()))
      s.Faults.push_back({entry, number});
  }
  error_batch_end();
}
