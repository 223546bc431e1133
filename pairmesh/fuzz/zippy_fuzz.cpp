// Fuzz bytes read as text (one character a byte) as wrapped structures: a `Zippy` of a list, of
// an optional value and of a list of lists of integers, alone and in a list. Checks: whatever
// reads shows and reads back to an equal value.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <platform/core/read.hpp>

#include "Data/Zip.hpp"
#include "round_trip.hpp"

namespace foundry {
namespace {
template <class T>
void readsBack(const platform::String& text) {
  if (auto v = platform::readMaybe<T>(text)) fuzz::checkShowsBack(*v, true);
  if (auto vs = platform::readMaybe<std::vector<T>>(text)) fuzz::checkShowsBack(*vs, true);
}
using platform::Int;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::String text(data, data + size);
  readsBack<data_zip::Zippy<platform::ListK, Int>>(text);
  readsBack<data_zip::Zippy<platform::MaybeK, Int>>(text);
  readsBack<data_zip::Zippy<platform::ListK, std::vector<Int>>>(text);
  return 0;
}
}  // namespace foundry
