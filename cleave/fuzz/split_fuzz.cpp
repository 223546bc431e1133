// Fuzz bytes split by a fuzz-chosen delimiter and policies. The first byte picks the policies,
// the second the delimiter's length (0 to 3) and the next bytes are the delimiter; the rest is
// the input. Checks: the fused engine gives what the chunk-level steps give, over contiguous,
// forward-only and single-pass input, also when each field is read only in part before the split
// moves on; `splitOn`'s fields joined with the delimiter, and the pieces of `chunksOf` for a
// count of 1 or more, give the input back; the ready-made splitters over forward-only input give
// what the same descriptions give elsewhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

#include "Data/List/Split/Internals.hpp"
#include "round_trip.hpp"

// Stops the run naming the property that failed.
#define FUZZ_CHECK(cond) ::foundry::fuzz::check((cond), #cond, platform::String())

namespace foundry {
namespace dls = data_list_split_internals;

namespace {

// A single-pass view of a string.
class OnePass {
 public:
  explicit OnePass(std::string_view s) : s_(s) {}
  class iterator {
   public:
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(OnePass* p) : p_(p) {}
    char operator*() const { return p_->s_[p_->pos_]; }
    iterator& operator++() {
      ++p_->pos_;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.atEnd(); }

   private:
    bool atEnd() const { return p_->pos_ >= p_->s_.size(); }
    OnePass* p_ = nullptr;
  };
  iterator begin() { return iterator(this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// A fresh single-pass view of s.
OnePass once2(std::string_view s) { return OnePass(s); }

template <class R>
std::vector<std::string> fields(R&& split) {
  std::vector<std::string> out;
  for (auto&& f : split) {
    std::string s;
    for (char c : f) s += c;
    out.push_back(std::move(s));
  }
  return out;
}

// The first `most` elements of each field, read before the split moves on.
template <class R>
std::vector<std::string> firsts(R&& split, std::size_t most) {
  std::vector<std::string> out;
  for (auto&& f : split) {
    std::string s;
    for (auto it = f.begin(); s.size() < most && it != f.end(); ++it) s += *it;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char* p = reinterpret_cast<const char*>(data);
  unsigned policy = data[0];
  std::size_t dlen = std::min<std::size_t>(data[1] % 4, size - 2);
  std::string_view delim(p + 2, dlen);
  std::string_view input(p + 2 + dlen, size - 2 - dlen);

  dls::Splitter<char> s = (policy & 0x40) ? dls::oneOf(delim) : dls::onSublist(delim);
  s.delimPolicy = static_cast<dls::DelimPolicy>(policy % 4);
  s.condensePolicy = static_cast<dls::CondensePolicy>((policy / 4) % 3);
  s.initBlankPolicy = static_cast<dls::EndPolicy>((policy / 16) % 2);
  s.finalBlankPolicy = static_cast<dls::EndPolicy>((policy / 32) % 2);
  if (policy & 0x80) {
    // The same tests as general predicates: the engine's slow path.
    dls::Splitter<char> general = s;
    general.delimiter = dls::mapSplitter<char>([](char c) { return c; }, s).delimiter;
    s = general;
  }

  std::vector<std::string> want;
  for (const dls::Chunk<char>& c : dls::postProcess(s, dls::splitInternal(s.delimiter, input)))
    want.emplace_back(c.elements().begin(), c.elements().end());
  FUZZ_CHECK(fields(dls::split(s, input)) == want);
  std::forward_list<char> fwd(input.begin(), input.end());
  FUZZ_CHECK(fields(dls::split(s, fwd)) == want);
  OnePass once(input);
  FUZZ_CHECK(fields(dls::split(s, once)) == want);
  std::size_t most = policy % 3;
  std::vector<std::string> wantFirsts = want;
  for (std::string& f : wantFirsts) f.resize(std::min(f.size(), most));
  FUZZ_CHECK(firsts(dls::split(s, fwd), most) == wantFirsts);
  FUZZ_CHECK(firsts(dls::split(s, once2(input)), most) == wantFirsts);

  // The ready-made splitters over forward input: a sub-list compared directly, a predicate
  // called directly, each against the same description run by `split`.
  FUZZ_CHECK(fields(dls::splitOn(delim, fwd)) == fields(dls::splitOn(delim, input)));
  FUZZ_CHECK(fields(dls::endBy(delim, fwd)) == fields(dls::endBy(delim, input)));
  auto inDelim = [delim](char c) { return delim.find(c) != std::string_view::npos; };
  FUZZ_CHECK(fields(dls::splitWhen(inDelim, fwd)) ==
             fields(dls::split(dls::dropDelims(dls::whenElt<char>(inDelim)), once2(input))));
  FUZZ_CHECK(fields(dls::linesBy(inDelim, fwd)) ==
             fields(dls::split(dls::dropFinalBlank(dls::dropDelims(dls::whenElt<char>(inDelim))),
                               once2(input))));
  FUZZ_CHECK(fields(dls::wordsBy(inDelim, fwd)) ==
             fields(dls::split(dls::dropBlanks(dls::dropDelims(dls::whenElt<char>(inDelim))),
                               once2(input))));

  std::string joined;
  bool first = true;
  for (auto f : dls::splitOn(delim, input)) {
    if (!first) joined += delim;
    first = false;
    joined += f.view();
  }
  FUZZ_CHECK(joined == input);

  platform::Int n = 1 + policy % 7;
  std::string again;
  for (auto piece : dls::chunksOf(n, input)) {
    FUZZ_CHECK(!piece.empty() && static_cast<platform::Int>(piece.size()) <= n);
    again += piece.view();
  }
  FUZZ_CHECK(again == input);
  return 0;
}
}  // namespace foundry
