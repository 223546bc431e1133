// Fuzz target of the standard wire forms (Data.Binary.Class).
//
// The input: byte 0 picks the type (a list of `Int`, a string, a map from `Int` to strings, a
// tree of `Int`, an `Integer`, a list of doubles, a sequence of optional `Int`s, a generic sum, a
// boxed array of strings, an unboxed array of `Int32`), byte 1 the chunk size (1 to 16; 0: the
// whole input in one chunk), the rest is the data. The data decodes alike in one chunk and in the
// chosen chunks (value, offset, or message), and a decoded value re-encodes to bytes that decode
// and re-encode unchanged. An array whose bounds are negative raises its program error as the
// read completes, and one with slots left unset raises when written: alike for every chunking.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <any>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "Data/Binary.hpp"
#include "Data/Binary/Arrays.hpp"

namespace fz {
using platform::Int;
struct Rec {
  Int a;
  platform::String b;
};
PLATFORM_GENERIC(Rec, a, b);
struct None {};
PLATFORM_GENERIC(None);
struct Many {
  std::vector<std::optional<Int>> xs;
  double d;
};
PLATFORM_GENERIC(Many, xs, d);
struct Sum : std::variant<Rec, None, Many> {
  using variant::variant;
};
PLATFORM_GENERIC_SUM(Sum);
}  // namespace fz

namespace {

using platform::ByteString;
using platform::Int64;

void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

// Arrays of up to 64 MiB of slots beyond their elements are valid input; writing and reading
// such an array again adds time, not coverage, so the second round trip is left to smaller ones.
template <class T>
bool worthReencoding(const T&) {
  return true;
}
template <class I, class E>
bool worthReencoding(const platform::Array<I, E>& a) {
  return a.numElements() <= (1 << 16);
}
template <class I, class E>
bool worthReencoding(const data_array_base::UArray<I, E>& a) {
  return data_array_base::numElements(a) <= (1 << 16);
}

struct Outcome {
  bool done = false;
  Int64 offset = 0;
  platform::String message;
  ByteString reencoded;
  platform::String raised;  // the program error a read or a write raised
  bool large = false;       // an array not written again
};

// The decoder of r (started as `runGetIncremental` starts one, its value boxed) fed the input in
// chunks, then end of input: one driver for every type.
data_binary_get::Decoder<data_binary_get_internal::Box> feed(data_binary_get_internal::Result r,
                                                             const ByteString& input,
                                                             std::size_t chunk) {
  auto d = data_binary_get::detail::offsetsFrom<data_binary_get_internal::Box, true>(std::move(r),
                                                                                     0, false);
  for (std::size_t i = 0; d.isPartial() && i < input.size(); i += chunk) {
    auto next = d.partial().k(input.drop(i).take(chunk));
    d = std::move(next);
  }
  if (d.isPartial()) {
    auto next = d.partial().k(std::nullopt);
    d = std::move(next);
  }
  return d;
}

// The decoder of a T, as `runGetIncremental(get<T>())` runs it, fed the input.
template <class T>
data_binary_get::Decoder<data_binary_get_internal::Box> decodeIn(const ByteString& input,
                                                                 std::size_t chunk) {
  return feed(data_binary_class::get<T>().run(ByteString(),
                                              *data_binary_get_internal::DoneKont<T>::instance()),
              input, chunk);
}

template <class T>
Outcome run(const ByteString& input, std::size_t chunk) {
  Outcome o;
  try {
    auto d = decodeIn<T>(input, chunk);
    if (d.isDone()) {
      const T& value = std::any_cast<const T&>(d.done().value);
      o.done = true;
      o.offset = d.done().offset;
      o.large = !worthReencoding(value);
      if (!o.large) o.reencoded = data_binary::encode(value).toStrict();
    } else {
      o.offset = d.fail().offset;
      o.message = d.fail().message;
    }
  } catch (const platform::ErrorCall& e) {
    o.raised = e.message();
    check(!o.raised.empty(), "a program error without a message");
  }
  return o;
}

template <class T>
void property(const ByteString& input, std::size_t chunk) {
  Outcome whole = run<T>(input, input.length() + 1);
  Outcome cut = run<T>(input, chunk == 0 ? input.length() + 1 : chunk);
  check(whole.done == cut.done, "one chunk and the chunks end differently");
  check(whole.offset == cut.offset, "one chunk and the chunks end at different offsets");
  check(whole.message == cut.message, "one chunk and the chunks fail differently");
  check(whole.raised == cut.raised, "one chunk and the chunks raise differently");
  if (!whole.raised.empty() || whole.large) return;
  check(whole.offset >= 0 && whole.offset <= input.length(), "the offset is outside the data");
  if (!whole.done) return;
  check(whole.reencoded == cut.reencoded, "one chunk and the chunks decode different values");
  // Decoded again in one chunk, as `decodeOrFail` decodes it.
  auto again = decodeIn<T>(whole.reencoded, whole.reencoded.length() + 1);
  check(again.isDone(), "a re-encoded value does not decode");
  check(again.done().offset == whole.reencoded.length(),
        "a re-encoded value does not decode to its end");
  check(data_binary::encode(std::any_cast<const T&>(again.done().value)).toStrict() ==
            whole.reencoded,
        "a re-encoded value encodes differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ByteString input = ByteString::copy(data + 2, size - 2);
  std::size_t chunk = data[1] % 17;
  switch (data[0] % 10) {
    case 0:
      property<std::vector<platform::Int>>(input, chunk);
      break;
    case 1:
      property<platform::String>(input, chunk);
      break;
    case 2:
      property<std::map<platform::Int, platform::String>>(input, chunk);
      break;
    case 3:
      property<platform::Tree<platform::Int>>(input, chunk);
      break;
    case 4:
      property<platform::Integer>(input, chunk);
      break;
    case 5:
      property<std::vector<double>>(input, chunk);
      break;
    case 6:
      property<platform::Seq<std::optional<platform::Int>>>(input, chunk);
      break;
    case 7:
      property<fz::Sum>(input, chunk);
      break;
    case 8:
      property<platform::Array<platform::Int, platform::String>>(input, chunk);
      break;
    default:
      property<data_array_base::UArray<platform::Int, platform::Int32>>(input, chunk);
      break;
  }
  return 0;
}
