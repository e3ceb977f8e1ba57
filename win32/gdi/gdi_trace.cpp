/*
 * Keeps one list of recorded GDI calls for the whole process, in the order they were reported.
 * Drawing entry points ask whether recording is on and then hand over their arguments and result,
 * while tests switch recording on and off and read the list.
 */
#include "gdi/gdi_trace.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "testing/gdi_testing.h"

namespace win32 {
namespace {

struct TraceState {
  bool on = false;
  testing::GdiTraceFilter keep = nullptr;
  std::vector<testing::GdiCall> calls;
};

TraceState& state() {
  static TraceState instance;
  return instance;
}

}  // namespace

bool gdi::tracing() { return state().on; }

void gdi::trace(std::string_view function, std::initializer_list<int64_t> args, int64_t result,
                std::u16string_view text) {
  TraceState& s = state();
  // A null filter keeps every call.
  if (!s.on || (s.keep && !s.keep(function))) return;
  // The text arrives as a view of the caller's characters, so the record takes its own copy.
  s.calls.push_back(testing::GdiCall{function, testing::GdiArgs(args), std::u16string(text), result});
}

// Values past the capacity are dropped without an error.
testing::GdiArgs::GdiArgs(std::initializer_list<int64_t> values)
    : size_(std::min(values.size(), capacity)) {
  std::copy_n(values.begin(), size_, values_);
}

int64_t testing::GdiArgs::at(size_t i) const {
  if (i >= size_) throw std::out_of_range("GdiArgs::at");
  return values_[i];
}

bool testing::GdiArgs::operator==(const GdiArgs& other) const {
  // The four-iterator form compares lengths too, so a list never equals its own longer extension.
  return std::equal(begin(), end(), other.begin(), other.end());
}

void testing::start_gdi_trace(GdiTraceFilter keep) {
  state().calls.clear();
  state().keep = keep;
  state().on = true;
}
// The calls recorded so far stay readable until the next start or clear.
void testing::stop_gdi_trace() { state().on = false; }
void testing::clear_gdi_trace() { state().calls.clear(); }
// This is the live list, so further recording can invalidate references into it; gdi_calls answers
// copies.
const std::vector<testing::GdiCall>& testing::gdi_trace() { return state().calls; }

std::vector<testing::GdiCall> testing::gdi_calls(const std::string& function) {
  std::vector<GdiCall> out;
  for (const GdiCall& call : state().calls)
    if (call.function == function) out.push_back(call);
  return out;
}

}  // namespace win32
