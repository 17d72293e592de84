// Makes the memory refuse every allocation above a size while the object lives, as a system
// out of memory refuses it (std::bad_alloc from operator new), so that a test can load a map
// that asks for more than there is without a memory limit on the process: a limit such as
// RLIMIT_AS cannot serve, as an address-sanitized build reserves far more address space than
// any limit leaves. The test program links refused_allocations.cpp, which stands in for the
// library's operator new and delete.
#pragma once

#include <cstddef>

void allocations_refused_above(size_t bytes);  // SIZE_MAX: none refused

class AllocationsRefused {
 public:
  explicit AllocationsRefused(size_t above) { allocations_refused_above(above); }
  ~AllocationsRefused() { allocations_refused_above(static_cast<size_t>(-1)); }
  AllocationsRefused(const AllocationsRefused&) = delete;
  AllocationsRefused& operator=(const AllocationsRefused&) = delete;
};
