// Uses the installed wirecodec, gridstore, squeezer and keyedwalk: encodes a row of numbers,
// decodes it back from small chunks, stores it in an unboxed array and prints the array's text
// form, sends the wire form through gzip and back, then searches the row by index, and keeps
// steps that each hold a sequence of steps and a history whose entries hold the versions before
// them. Exits with 1 when a step gives other than what it should.
// Built by another compiler than the libraries' too, it reads the libraries' constants as they do,
// and asks of a type holding a sequence of itself what the libraries' tests ask.
#include <cstdio>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/data/seq.hpp>

#include "Codec/Compression/GZip.hpp"
#include "Data/Array/Unboxed.hpp"
#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "Data/Foldable/WithIndex.hpp"

namespace {
namespace g = foundry::data_binary_get;
namespace p = foundry::data_binary_put;
namespace fp = foundry::platform;
namespace ua = foundry::data_array_unboxed;
namespace gz = foundry::codec_compression_gzip;
namespace fw = foundry::data_foldable_withindex;
using foundry::platform::Int;
using foundry::platform::Word32;

// A step holding the steps before it, with no constructor of its own: it moves, and does not
// copy (its copy is decided where the class ends, where its sequence cannot copy it yet).
struct Step {
  Int value;
  fp::Seq<Step> before;
};
static_assert(!std::is_copy_constructible_v<fp::Seq<Step>> && !std::is_copy_constructible_v<Step>);
static_assert(std::is_nothrow_move_constructible_v<Step>);
// An entry of a history, holding the version before it, copies by a copy constructor and a copy
// assignment of its own (clang decides an implicit copy assignment where the class ends, where
// the sequence cannot copy it yet, and gives none).
struct Entry {
  Int value;
  fp::Seq<Entry> earlier;
  Entry(Int v, fp::Seq<Entry> e) : value(v), earlier(std::move(e)) {}
  Entry(const Entry& o) : value(o.value), earlier(o.earlier) {}
  Entry(Entry&&) noexcept = default;
  Entry& operator=(const Entry& o) {
    value = o.value;
    earlier = o.earlier;
    return *this;
  }
  Entry& operator=(Entry&&) noexcept = default;
};
static_assert(std::is_copy_constructible_v<Entry> && std::is_copy_assignable_v<Entry>);
static_assert(std::is_copy_constructible_v<fp::Seq<Entry>> && std::is_copy_assignable_v<fp::Seq<Entry>>);
}  // namespace

int main() {
  std::vector<Word32> row{3, 1, 4, 1, 5};
  std::vector<p::Put> puts;
  for (Word32 x : row) puts.push_back(p::putWord32le(x));
  fp::ByteString wire = p::runPut(fp::mconcat(puts)).toStrict();

  auto decoder = g::runGetIncremental(fp::many(g::getWord32le()));
  for (std::size_t i = 0; i < wire.size(); i += 3) {
    decoder = g::pushChunk(decoder, wire.drop(static_cast<Int>(i)).take(3));
  }
  decoder = g::pushEndOfInput(decoder);
  if (!decoder.isDone() || decoder.done().value != row) {
    std::puts("consumer: the decoded row differs");
    return 1;
  }

  std::vector<Int> elems(row.begin(), row.end());
  auto a = ua::listArray<ua::UArray<Int, Int>>(
      std::pair<Int, Int>{0, static_cast<Int>(elems.size()) - 1}, elems);
  fp::String text = fp::show(a);
  std::printf("%s\n", fp::utf8(text).c_str());
  if (text != U"array (0,4) [(0,3),(1,1),(2,4),(3,1),(4,5)]") return 1;

  fp::LazyByteString packed = gz::compress(fp::LazyByteString::fromStrict(wire));
  if (gz::decompress(packed).toStrict() != wire) {
    std::puts("consumer: the gzip round trip differs");
    return 1;
  }

  // The first element after the third place that is below 3: 1, at 3.
  auto found = fw::ifind([](Int i, Word32 x) { return i > 2 && x < 3; }, row);
  if (!found || found->first != 3 || found->second != 1) {
    std::puts("consumer: the search by index differs");
    return 1;
  }

  std::vector<Step> steps;
  for (Int i = 0; i < 40; ++i) steps.push_back(Step{i, fp::Seq<Step>().snoc(Step{-i, {}})});
  Step last = std::move(steps.back());
  if (last.value != 39 || last.before.index(0).value != -39 || steps[20].before.index(0).value != -20) {
    std::puts("consumer: the steps differ");
    return 1;
  }
  fp::Seq<Entry> history;
  for (Int i = 0; i < 5; ++i) history = history.snoc(Entry(i, history));
  Entry e = history.index(2);
  e = history.index(4);
  if (e.value != 4 || e.earlier.size() != 4 || e.earlier.index(3).earlier.size() != 3) {
    std::puts("consumer: the history differs");
    return 1;
  }
  return 0;
}
