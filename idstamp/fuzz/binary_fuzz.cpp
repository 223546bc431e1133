// Fuzz bytes decoded as a list of UUIDs and as single UUIDs, fed in chunks. The first byte
// chooses the chunk lengths; the rest is the input. Checks: every chunking decodes like the
// whole input (the same value or failure, the same remaining input and offset); a decoded value
// encodes to exactly the 16 bytes it consumed; a decoded list encodes back to its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "Data/Idstamp/Internal.hpp"
#include "round_trip.hpp"

#define FUZZ_CHECK(cond) ::foundry::fuzz::check((cond), #cond, platform::String())

namespace foundry {
namespace u = data_idstamp_internal;
namespace dbc = data_binary_class;
namespace dbg = data_binary_get;
using platform::ByteString;

namespace {

// The decoder after the chunks of in, then the end of input; with the input it was not fed
// (it ended before) joined to its remaining input.
template <class A>
struct Outcome {
  dbg::Decoder<A> d;
  std::string left;
};

template <class A>
Outcome<A> decode(const dbg::Get<A>& g, const ByteString& in, uint8_t chunking) {
  auto d = dbg::runGetIncremental(g);
  std::size_t at = 0;
  for (int k = 0; at < in.size() && d.isPartial(); k = (k + 1) % 8) {
    std::size_t len = chunking == 0 ? in.size() : 1 + ((chunking >> k) & 7);
    len = std::min(len, in.size() - at);
    d = dbg::pushChunk(d, in.take(static_cast<platform::Int>(at + len)).drop(static_cast<platform::Int>(at)));
    if (k == 3) d = dbg::pushChunk(d, ByteString());
    at += len;
  }
  d = dbg::pushEndOfInput(d);
  std::string left(d.isDone() ? d.done().input.view() : d.fail().input.view());
  left += in.drop(static_cast<platform::Int>(at)).view();
  return {d, left};
}

template <class A>
void checkSame(const Outcome<A>& a, const Outcome<A>& b) {
  FUZZ_CHECK(a.d.isDone() == b.d.isDone());
  FUZZ_CHECK(a.left == b.left);
  if (a.d.isDone()) {
    FUZZ_CHECK(a.d.done().value == b.d.done().value);
    FUZZ_CHECK(a.d.done().offset == b.d.done().offset);
  } else {
    FUZZ_CHECK(a.d.fail().message == b.d.fail().message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  uint8_t chunking = data[0];
  ByteString in = ByteString::copy(data + 1, size - 1);

  auto one = decode(dbc::get<u::UUID>(), in, 0);
  checkSame(one, decode(dbc::get<u::UUID>(), in, chunking));
  FUZZ_CHECK(one.d.isDone() == (in.size() >= 16));
  if (one.d.isDone()) {
    auto bytes = data_binary_put::runPut(dbc::put(one.d.done().value)).toStrict();
    FUZZ_CHECK(bytes.view() == in.take(16).view());
    FUZZ_CHECK(one.d.done().offset == 16);
  }

  auto list = decode(dbc::get<std::vector<u::UUID>>(), in, 0);
  checkSame(list, decode(dbc::get<std::vector<u::UUID>>(), in, chunking));
  if (list.d.isDone()) {
    auto bytes = data_binary_put::runPut(dbc::put(list.d.done().value)).toStrict();
    FUZZ_CHECK(static_cast<platform::Int64>(bytes.size()) == list.d.done().offset);
    FUZZ_CHECK(bytes.view() == in.take(static_cast<platform::Int>(bytes.size())).view());
  }
  return 0;
}
}  // namespace foundry
