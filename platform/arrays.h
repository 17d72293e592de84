// Checked arrays: every index is tested against its bounds. An index outside raises
// error 9 "Subscript out of range" and hands back a scratch element, so nothing outside
// the array is ever touched. A size that cannot be allocated is the critical "Out of memory".
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

void error_raise(int number);
[[noreturn]] void error_critical(const std::string& message);

// Element storage of `count` values, value-initialised, in place of `data` (a vector or a
// string; resize keeps the old values). Storage that cannot be had is the critical
// "Out of memory".
template <class Storage>
void storage_size(Storage& data, uint64_t count, bool keep) {
  try {
    if (count > data.max_size()) throw std::length_error("array");
    if (keep) {
      data.resize(static_cast<size_t>(count));
    } else {
      Storage fresh;
      fresh.resize(static_cast<size_t>(count));
      data.swap(fresh);
    }
  } catch (const std::bad_alloc&) {
    error_critical("Out of memory");
  } catch (const std::length_error&) {
    error_critical("Out of memory");
  }
}

template <class T>
struct Array1 {
  int lo = 0, hi = -1;
  std::vector<T> data;
  T scratch{};

  T& operator()(int i) {
    if (i < lo || i > hi) {
      error_raise(9);
      scratch = T{};
      return scratch;
    }
    return data[static_cast<size_t>(i - lo)];
  }
  const T& operator()(int i) const { return const_cast<Array1*>(this)->operator()(i); }
  int count() const { return hi - lo + 1; }
};

// Dimensions the array anew with every element value-initialised.
template <class T>
void array_redim(Array1<T>& a, int lo, int hi) {
  storage_size(a.data, hi >= lo ? uint64_t(int64_t(hi) - lo + 1) : 0, false);
  a.lo = lo;
  a.hi = hi;
}

// Changes the upper bound, keeping the elements both sizes share.
template <class T>
void array_redim_preserve(Array1<T>& a, int hi) {
  storage_size(a.data, hi >= a.lo ? uint64_t(int64_t(hi) - a.lo + 1) : 0, true);
  a.hi = hi;
}

// Storage for the indices up to `hi`, taken in one step, so that growing the array up to
// there later copies nothing. Bounds and elements stay as they are; storage the array
// already has is never given back.
template <class T>
void array_reserve(Array1<T>& a, int hi) {
  const uint64_t count = hi >= a.lo ? uint64_t(int64_t(hi) - a.lo + 1) : 0;
  try {
    if (count > a.data.max_size()) throw std::length_error("array");
    a.data.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    error_critical("Out of memory");
  } catch (const std::length_error&) {
    error_critical("Out of memory");
  }
}

template <class T>
int array_ubound(const Array1<T>& a) {
  return a.hi;
}

// Two indices (column, row), the column varying fastest.
template <class T>
struct Grid2 {
  int lo1 = 0, hi1 = -1, lo2 = 0, hi2 = -1;
  std::vector<T> data;
  T scratch{};

  bool inside(int c, int r) const { return c >= lo1 && c <= hi1 && r >= lo2 && r <= hi2; }
  T& operator()(int c, int r) {
    if (!inside(c, r)) {
      error_raise(9);
      scratch = T{};
      return scratch;
    }
    return data[static_cast<size_t>(r - lo2) * static_cast<size_t>(hi1 - lo1 + 1) +
                static_cast<size_t>(c - lo1)];
  }
  const T& operator()(int c, int r) const { return const_cast<Grid2*>(this)->operator()(c, r); }
  int columns() const { return hi1 - lo1 + 1; }
  int rows() const { return hi2 - lo2 + 1; }
};

template <class T>
void grid_redim(Grid2<T>& g, int lo1, int hi1, int lo2, int hi2) {
  uint64_t w = hi1 >= lo1 ? uint64_t(int64_t(hi1) - lo1 + 1) : 0;
  uint64_t h = hi2 >= lo2 ? uint64_t(int64_t(hi2) - lo2 + 1) : 0;
  // Both are at most 2^32: a product that would not fit is more than any memory holds.
  uint64_t count = (w != 0 && h > UINT64_MAX / w) ? UINT64_MAX : w * h;
  storage_size(g.data, count, false);
  g.lo1 = lo1;
  g.hi1 = hi1;
  g.lo2 = lo2;
  g.hi2 = hi2;
}

// New bounds keeping the cells that old and new share (others value-initialised).
template <class T>
void grid_redim_preserve(Grid2<T>& g, int lo1, int hi1, int lo2, int hi2) {
  Grid2<T> fresh;
  grid_redim(fresh, lo1, hi1, lo2, hi2);
  for (int r = std::max(lo2, g.lo2); r <= std::min(hi2, g.hi2); ++r)
    for (int c = std::max(lo1, g.lo1); c <= std::min(hi1, g.hi1); ++c) fresh(c, r) = g(c, r);
  g.data.swap(fresh.data);
  g.lo1 = lo1;
  g.hi1 = hi1;
  g.lo2 = lo2;
  g.hi2 = hi2;
}

// dimension 1: columns, 2: rows
template <class T>
int array_ubound(const Grid2<T>& g, int dimension) {
  return dimension == 1 ? g.hi1 : g.hi2;
}
template <class T>
int array_lbound(const Grid2<T>& g, int dimension) {
  return dimension == 1 ? g.lo1 : g.lo2;
}
