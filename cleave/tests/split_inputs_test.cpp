// The delimiter engine over every kind of input: the fused engine checked against the chunk-level
// steps on every policy, endless inputs and long inputs.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <random>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "Data/List/Split/Internals.hpp"
#include "counting.hpp"
#include "split_helpers.hpp"
#include "stack_depth.hpp"

namespace foundry::split_inputs_test {

namespace dls = data_list_split_internals;
using dls::Chunk;
using dls::Splitter;
using split_helpers::fields;
using split_helpers::Fields;
using split_helpers::with;

// The fused engine against the chunk-level definition, for every policy, several delimiters, and
// contiguous, forward-only and single-pass input.
TEST(Split, EngineEqualsSteps) {
  using namespace dls;
  std::mt19937 rng(19);
  std::vector<Splitter<char>> delims = {
      oneOf("xy"),     onSublist("xy"), onSublist("xx"),
      onSublist(""),   oneOf(""),       whenElt<char>([](char c) { return c == 'y'; }),
      onSublist("xyx")};
  for (int trial = 0; trial < 300; ++trial) {
    std::string in;
    std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) in += "abxy"[rng() % 4];
    for (const Splitter<char>& d : delims)
      for (DelimPolicy dp : {Drop, Keep, KeepLeft, KeepRight})
        for (CondensePolicy cp : {Condense, DropBlankFields, KeepBlankFields})
          for (EndPolicy ib : {DropBlank, KeepBlank})
            for (EndPolicy fb : {DropBlank, KeepBlank}) {
              Splitter<char> s = with(d, dp, cp, ib, fb);
              Fields want;
              for (const Chunk<char>& c :
                   postProcess(s, splitInternal(s.delimiter, std::string_view(in))))
                want.emplace_back(fromElem(c).begin(), fromElem(c).end());
              ASSERT_EQ(fields(split(s, std::string_view(in))), want) << in;
              std::list<char> fwd(in.begin(), in.end());
              ASSERT_EQ(fields(split(s, fwd)), want) << in;
              ASSERT_EQ(fields(split(s, platform::testing::CountingInput<char>(in))), want) << in;
            }
  }
}

TEST(Split, EndlessInputStreams) {
  using namespace dls;
  // The first field of an endless input without a delimiter yields its elements one by one.
  // (A field lasts as long as its split: the split is kept.)
  auto endless = splitOn(std::vector<int>{-1}, std::views::iota(0));
  auto first = *endless.begin();
  std::vector<int> got;
  for (int x : first | std::views::take(5)) got.push_back(x);
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
  // Fields of an endless input come one after the other.
  auto s = splitWhen([](int x) { return x % 3 == 0; }, std::views::iota(1));
  std::vector<std::vector<int>> fs;
  for (auto f : s | std::views::take(3)) fs.push_back(platform::collect<std::vector<int>>(f));
  EXPECT_EQ(fs, (std::vector<std::vector<int>>{{1, 2}, {4, 5}, {7, 8}}));
  // Over a single-pass input the first element of the first field needs only what the
  // delimiter's tests examine there.
  platform::testing::CountingInput<char> in(std::string("abc,def"), true);
  auto sp = splitOn(",", in);
  auto f = *sp.begin();
  EXPECT_EQ(*f.begin(), 'a');
  EXPECT_EQ(in.handedOut(), 1u);
}

TEST(Split, LongInputOnSmallStack) {
  platform::testing::onSmallStack([] {
    std::size_t n = 0, elems = 0;
    for (auto f :
         dls::splitWhen([](int x) { return x % 1000 == 0; }, std::views::iota(0, 10'000'000))) {
      ++n;
      for (int x : f) elems += x >= 0;
    }
    EXPECT_EQ(n, 10'001u);
    EXPECT_EQ(elems, 10'000'000u - 10'000u);
    std::string big(1 << 20, 'x');
    EXPECT_EQ(
        std::ranges::distance(dls::split(dls::condense(dls::oneOf("x")), std::string_view(big))),
        3);
  });
}

// The ready-made splitters over forward input (a list, an endless range) and contiguous input,
// against the chunk-level steps run on their own descriptions: the texts-only walk of `Drop` with
// `KeepBlankFields`, a predicate called directly, a sub-list compared directly.
TEST(Split, ReadyMadeOverForwardInputs) {
  using namespace dls;
  auto isY = [](char c) { return c == 'y'; };
  std::mt19937 rng(23);
  for (int trial = 0; trial < 400; ++trial) {
    std::string in;
    std::size_t n = rng() % 10;
    for (std::size_t i = 0; i < n; ++i) in += "axy"[rng() % 3];
    std::list<char> fwd(in.begin(), in.end());
    auto want = [&](const Splitter<char>& s) {
      Fields out;
      for (const Chunk<char>& c : postProcess(s, splitInternal(s.delimiter, std::string_view(in))))
        out.emplace_back(fromElem(c).begin(), fromElem(c).end());
      return out;
    };
    auto pol = [](Splitter<char> s, CondensePolicy cp, EndPolicy ib, EndPolicy fb) {
      return with(std::move(s), Drop, cp, ib, fb);
    };
    auto byY = whenElt<char>(isY);
    ASSERT_EQ(fields(splitWhen(isY, fwd)), want(pol(byY, KeepBlankFields, KeepBlank, KeepBlank)))
        << in;
    ASSERT_EQ(fields(linesBy(isY, fwd)), want(pol(byY, KeepBlankFields, KeepBlank, DropBlank)))
        << in;
    ASSERT_EQ(fields(wordsBy(isY, fwd)), want(pol(byY, Condense, DropBlank, DropBlank))) << in;
    ASSERT_EQ(fields(splitWhen(isY, std::string_view(in))),
              want(pol(byY, KeepBlankFields, KeepBlank, KeepBlank))) << in;
    for (std::string_view sub : {"y", "xy", "yy", ""}) {
      ASSERT_EQ(fields(splitOn(sub, fwd)),
                want(pol(onSublist(sub), KeepBlankFields, KeepBlank, KeepBlank))) << in << sub;
      ASSERT_EQ(fields(endBy(sub, fwd)),
                want(pol(onSublist(sub), KeepBlankFields, KeepBlank, DropBlank))) << in << sub;
    }
    ASSERT_EQ(fields(splitOneOf("xy", fwd)),
              want(pol(oneOf("xy"), KeepBlankFields, KeepBlank, KeepBlank))) << in;
  }
  // A predicate that is itself a function of the test's type, and a function pointer.
  std::function<bool(const char&)> f = isY;
  EXPECT_EQ(fields(splitWhen(f, std::list<char>{'a', 'y', 'b'})), (Fields{"a", "b"}));
  bool (*fp)(char) = [](char c) { return c == 'y'; };
  EXPECT_EQ(fields(splitWhen(fp, std::list<char>{'y', 'b'})), (Fields{"", "b"}));
  // Over an endless range (0 1 2 3 4 0 1 ...), by a sub-list of two elements.
  auto cycle = std::views::iota(0) | std::views::transform([](int x) { return x % 5; });
  std::vector<std::vector<int>> got;
  for (auto fl : splitOn(std::vector<int>{3, 4}, cycle) | std::views::take(3))
    got.push_back(platform::collect<std::vector<int>>(fl));
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}));
}

// Over an endless range each element is tested once, when the output that needs it is looked at:
// a field's first element when the field is, the rest as the field is read or passed over.
TEST(Split, EndlessTestsRunOnDemand) {
  using namespace dls;
  struct Row {
    const char* what;
    int fieldsLooked;  // fields looked at (and passed over, all but the last)
    bool readAll;      // every looked-at field read to its end
    int calls;
  };
  // Fields of 1.. cut where x % 3 == 0: {1,2} {4,5} {7,8} ...
  const Row rows[] = {
      {"the first field looked at", 1, false, 1},
      {"the first field read", 1, true, 3},
      {"the second field looked at", 2, false, 4},
      {"three fields read", 3, true, 9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    int calls = 0;
    auto third = [&calls](int x) {
      ++calls;
      return x % 3 == 0;
    };
    for (int form = 0; form < 2; ++form) {
      calls = 0;
      auto run = [&](auto&& sp) {
        auto it = sp.begin();
        for (int i = 0; i < r.fieldsLooked; ++i) {
          if (i > 0) ++it;
          auto fl = *it;
          if (r.readAll) (void)std::ranges::distance(fl);
        }
      };
      if (form == 0) {
        run(splitWhen(third, std::views::iota(1)));
      } else {
        run(split(dropDelims(whenElt<int>(third)), std::views::iota(1)));
      }
      EXPECT_EQ(calls, r.calls) << form;
    }
  }
}

}  // namespace foundry::split_inputs_test
