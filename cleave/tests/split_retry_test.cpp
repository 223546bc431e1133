// The delimiter's tests as the split runs them: each test applied at most once to each position
// of the input, whatever the policies and however the fields are walked, and a failing test
// applied again when the step that needed it is tried again, over single-pass, forward and
// contiguous input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <istream>
#include <list>
#include <random>
#include <ranges>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/List/Split/Internals.hpp"
#include "counting.hpp"
#include "split_helpers.hpp"

namespace foundry::split_retry_test {

namespace dls = data_list_split_internals;
using dls::Splitter;
using split_helpers::Fields;

// An element is its position in the input and a symbol: value = position * 8 + symbol, the
// symbols 'a' (0), 'x' (1) and 'y' (2).
constexpr int kSymbols = 3;
char symbolOf(int v) { return "axy"[v % 8]; }
std::vector<int> elementsOf(const std::string& s) {
  std::vector<int> out;
  for (std::size_t i = 0; i < s.size(); ++i)
    out.push_back(static_cast<int>(i) * 8 + (s[i] == 'x' ? 1 : s[i] == 'y' ? 2 : 0));
  return out;
}

struct Flaky : std::runtime_error {
  Flaky() : std::runtime_error("flaky test") {}
};

// What the tests were asked: every completed application by (test, position), and which
// application (counting failed ones too, from 0) raises instead.
struct Probe {
  std::multiset<std::pair<int, int>> applied;
  long attempts = 0;
  long failAt = -1;
  [[nodiscard]] bool repeated() const {
    for (const auto& a : applied)
      if (applied.count(a) > 1) return true;
    return false;
  }
};

// Test number `which` of a delimiter: the element is the symbol.
auto probeTest(Probe* p, int which, char symbol) {
  return [p, which, symbol](int v) {
    if (p->attempts++ == p->failAt) throw Flaky();
    p->applied.emplace(which, v / 8);
    return symbolOf(v) == symbol;
  };
}

template <class F>
auto retried(F f) {
  for (;;) {
    try {
      return f();
    } catch (const Flaky&) {
    }
  }
}

// How each field is walked before the split moves past it.
enum class Walk {
  PassOver,   // not looked at
  Look,       // looked at, no element read
  One,        // its first element read
  Two,        // its first two elements read
  All,        // read to its end
  Twice,      // read to its end, then again from its start (forward input)
  Copied,     // its first element read, then the rest by a copy of the iterator and by the
              // iterator itself (forward input)
  View,       // `view()` (contiguous input)
};
constexpr Walk kWalks[] = {Walk::PassOver, Walk::Look, Walk::One,    Walk::Two,
                           Walk::All,      Walk::Twice, Walk::Copied, Walk::View};

// Reads the rest of a field from the iterator, every step retried until it passes.
template <class It>
std::string readRest(It it, std::size_t most = static_cast<std::size_t>(-1)) {
  std::string out;
  for (std::size_t i = 0; i < most; ++i) {
    if (retried([&] { return it == std::default_sentinel; })) break;
    out += symbolOf(retried([&] { return static_cast<int>(*it); }));
    retried([&] { return (++it, 0); });
  }
  return out;
}

// The fields as far as the walk reads them (nothing for a field not read), every step retried
// until it passes; the split is walked to its end.
template <class Split>
Fields walkSplit(Split&& sp, Walk how) {
  Fields out;
  auto it = sp.begin();
  while (!retried([&] { return it == sp.end(); })) {
    std::string got;
    if (how != Walk::PassOver) {
      auto f = retried([&] { return *it; });
      switch (how) {
        case Walk::PassOver:
        case Walk::Look:
          break;
        case Walk::One:
          got = readRest(f.begin(), 1);
          break;
        case Walk::Two:
          got = readRest(f.begin(), 2);
          break;
        case Walk::All:
          got = readRest(f.begin());
          break;
        case Walk::Twice:
          got = readRest(f.begin());
          EXPECT_EQ(readRest(f.begin()), got);
          break;
        case Walk::Copied: {
          auto fi = f.begin();
          got = readRest(fi, 1);
          if (got.size() == 1) {
            retried([&] { return (++fi, 0); });
            auto copy = fi;
            std::string rest = readRest(copy);
            EXPECT_EQ(readRest(fi), rest);
            got += rest;
          }
          break;
        }
        case Walk::View:
          if constexpr (requires { f.view(); }) {
            for (int v : retried([&] { return f.view(); })) got += symbolOf(v);
          }
          break;
      }
    }
    out.push_back(std::move(got));
    retried([&] { return (++it, 0); });
  }
  return out;
}

// The fields as the walk sees them: cut to its first one or two elements, or nothing.
Fields asWalked(Fields fs, Walk how) {
  for (std::string& f : fs) {
    if (how == Walk::PassOver || how == Walk::Look) f.clear();
    if (how == Walk::One) f = f.substr(0, 1);
    if (how == Walk::Two) f = f.substr(0, 2);
  }
  return fs;
}

// The fields of the description's chunk-level definition.
Fields reference(const Splitter<int>& s, const std::string& in) {
  Fields out;
  std::vector<int> elems = elementsOf(in);
  for (const dls::Chunk<int>& c : dls::postProcess(s, dls::splitInternal(s.delimiter, elems))) {
    std::string f;
    for (int v : dls::fromElem(c)) f += symbolOf(v);
    out.push_back(std::move(f));
  }
  return out;
}

// The three kinds of input of the same elements.
enum class Input { SinglePass, Forward, Contiguous };

template <class F>
Fields overInput(Input kind, const std::string& in, F split) {
  std::vector<int> elems = elementsOf(in);
  switch (kind) {
    case Input::SinglePass:
      return split(platform::testing::CountingInput<int>(elems));
    case Input::Forward: {
      std::list<int> fwd(elems.begin(), elems.end());
      return split(fwd);
    }
    case Input::Contiguous:
      return split(elems);
  }
  return {};
}

bool allows(Input kind, Walk how) {
  if (how == Walk::Twice || how == Walk::Copied) return kind != Input::SinglePass;
  if (how == Walk::View) return kind == Input::Contiguous;
  return true;
}

// The splits checked: `split` with a delimiter of one or two tests under every policy, and the
// ready-made splitters by one test.
enum class Form { Split1, Split2, SplitWhen, LinesBy, WordsBy };

Splitter<int> description(Form form, Probe* p, dls::DelimPolicy dp, dls::CondensePolicy cp,
                          dls::EndPolicy ib, dls::EndPolicy fb) {
  using namespace dls;
  Splitter<int> s = defaultSplitter<int>();
  std::vector<ElementTest<int>> tests{ElementTest<int>(probeTest(p, 0, 'x'))};
  if (form == Form::Split2) tests.emplace_back(probeTest(p, 1, 'y'));
  s.delimiter = Delimiter<int>(std::move(tests));
  switch (form) {
    case Form::Split1:
    case Form::Split2:
      return split_helpers::with(std::move(s), dp, cp, ib, fb);
    case Form::SplitWhen:
      return split_helpers::with(std::move(s), Drop, KeepBlankFields, KeepBlank, KeepBlank);
    case Form::LinesBy:
      return split_helpers::with(std::move(s), Drop, KeepBlankFields, KeepBlank, DropBlank);
    case Form::WordsBy:
      return split_helpers::with(std::move(s), Drop, Condense, DropBlank, DropBlank);
  }
  return s;
}

Fields run(Form form, const Splitter<int>& s, Probe* p, Input kind, const std::string& in,
           Walk how) {
  return overInput(kind, in, [&](auto&& input) {
    auto test = probeTest(p, 0, 'x');
    switch (form) {
      case Form::SplitWhen:
        return walkSplit(dls::splitWhen(test, input), how);
      case Form::LinesBy:
        return walkSplit(dls::linesBy(test, input), how);
      case Form::WordsBy:
        return walkSplit(dls::wordsBy(test, input), how);
      default:
        return walkSplit(dls::split(s, input), how);
    }
  });
}

const char* formName(Form f) {
  switch (f) {
    case Form::Split1:
      return "split, one test";
    case Form::Split2:
      return "split, two tests";
    case Form::SplitWhen:
      return "splitWhen";
    case Form::LinesBy:
      return "linesBy";
    case Form::WordsBy:
      return "wordsBy";
  }
  return "";
}

std::string describe(Form form, const Splitter<int>& s, Input kind, Walk how,
                     const std::string& in, long failAt) {
  std::string out = std::string(formName(form)) + " " +
                    platform::utf8(platform::show(s.delimPolicy)) + " " +
                    platform::utf8(platform::show(s.condensePolicy)) + " " +
                    platform::utf8(platform::show(s.initBlankPolicy)) + " " +
                    platform::utf8(platform::show(s.finalBlankPolicy));
  out += " input kind " + std::to_string(static_cast<int>(kind)) + " walk " +
         std::to_string(static_cast<int>(how)) + " \"" + in + "\" failing at " +
         std::to_string(failAt);
  return out;
}

// Counted tests for cases that ran tests again: the fields are walked as the row says and the
// split to its end; every position is tested once.
TEST(Split, TestsRunOncePerPosition) {
  using namespace dls;
  struct Row {
    Form form;
    DelimPolicy dp;
    CondensePolicy cp;
    EndPolicy ib, fb;
    Input kind;
    Walk how;
    std::string in;
  };
  const Row rows[] = {
      // Two elements of the first field read, then the split moved on.
      {Form::SplitWhen, Drop, KeepBlankFields, KeepBlank, KeepBlank, Input::Forward, Walk::Two,
       "aaa"},
      {Form::WordsBy, Drop, Condense, DropBlank, DropBlank, Input::Forward, Walk::All, "axa"},
      {Form::Split1, KeepLeft, DropBlankFields, KeepBlank, KeepBlank, Input::Forward, Walk::All,
       "axxa"},
      {Form::Split1, KeepLeft, Condense, KeepBlank, KeepBlank, Input::Forward, Walk::Two,
       "aaxxaaaxaxxxaaaxaaxaax"},
      {Form::Split1, KeepRight, Condense, KeepBlank, KeepBlank, Input::Forward, Walk::All,
       "axxaxa"},
      {Form::Split1, Keep, Condense, KeepBlank, KeepBlank, Input::Forward, Walk::One, "axxa"},
      {Form::Split1, Drop, Condense, KeepBlank, KeepBlank, Input::SinglePass, Walk::All, "axxa"},
      {Form::Split1, KeepLeft, Condense, KeepBlank, KeepBlank, Input::SinglePass, Walk::All,
       "xxaxxa"},
      {Form::Split1, Drop, KeepBlankFields, KeepBlank, KeepBlank, Input::Forward, Walk::One,
       "aaxaa"},
      {Form::LinesBy, Drop, KeepBlankFields, KeepBlank, DropBlank, Input::Contiguous,
       Walk::View, "aaxaa"},
      {Form::WordsBy, Drop, Condense, DropBlank, DropBlank, Input::Contiguous, Walk::Copied,
       "aaaxaaa"},
  };
  for (const Row& r : rows) {
    Probe p;
    Splitter<int> s = description(r.form, &p, r.dp, r.cp, r.ib, r.fb);
    SCOPED_TRACE(describe(r.form, s, r.kind, r.how, r.in, -1));
    Fields got = run(r.form, s, &p, r.kind, r.in, r.how);
    Probe quiet;
    EXPECT_EQ(got,
              asWalked(reference(description(r.form, &quiet, r.dp, r.cp, r.ib, r.fb), r.in),
                       r.how));
    EXPECT_EQ(p.applied.size(), r.in.size());
    EXPECT_FALSE(p.repeated());
  }
}

// Every form, policy, kind of input and walk over random inputs, with no failure and with one
// failing application somewhere (the step that raised tried again): the fields are the
// definition's, no completed application is made twice, and a delimiter of one test has tested
// every position once.
TEST(Split, RetriedFailingTestLosesNothingAndRepeatsNothing) {
  using namespace dls;
  std::mt19937 rng(63);
  for (int trial = 0; trial < 40; ++trial) {
    std::string in;
    std::size_t n = rng() % 9;
    for (std::size_t i = 0; i < n; ++i) in += "axy"[rng() % kSymbols];
    for (Form form : {Form::Split1, Form::Split2, Form::SplitWhen, Form::LinesBy, Form::WordsBy})
      for (DelimPolicy dp : {Drop, Keep, KeepLeft, KeepRight})
        for (CondensePolicy cp : {Condense, DropBlankFields, KeepBlankFields})
          for (EndPolicy ib : {DropBlank, KeepBlank})
            for (EndPolicy fb : {DropBlank, KeepBlank}) {
              bool ready = form == Form::Split1 || form == Form::Split2;
              if (!ready && (dp != Drop || cp != Condense || ib != DropBlank || fb != DropBlank))
                continue;  // the ready-made forms have policies of their own
              for (Input kind : {Input::SinglePass, Input::Forward, Input::Contiguous})
                for (Walk how : kWalks) {
                  if (!allows(kind, how)) continue;
                  long failAt = rng() % 3 == 0 ? -1 : static_cast<long>(rng() % (n + 2));
                  Probe p;
                  p.failAt = failAt;
                  Splitter<int> s = description(form, &p, dp, cp, ib, fb);
                  Fields got = run(form, s, &p, kind, in, how);
                  Probe quiet;
                  Fields want = asWalked(reference(description(form, &quiet, dp, cp, ib, fb), in),
                                         how);
                  bool ok = got == want && !p.repeated() &&
                            (form == Form::Split2 || p.applied.size() == in.size());
                  ASSERT_TRUE(ok) << describe(form, s, kind, how, in, failAt) << ": "
                                  << ::testing::PrintToString(got) << " against "
                                  << ::testing::PrintToString(want) << ", "
                                  << p.applied.size() << " applications";
                }
            }
  }
}

// The fields of a split of forward input, each kept with two iterators: one moved an element on
// before the field is read to its end by a third, one moved two elements on after; after the split
// has moved on, the field is read again and so is the rest from each kept iterator.
struct Kept {
  Fields whole, early, late, again;
};
template <class Split>
Kept keptAndReadLater(Split&& sp) {
  Kept out;
  using Field = decltype(*sp.begin());
  using FieldIt = decltype((*sp.begin()).begin());
  struct Held {
    Field f;
    FieldIt early, late;
  };
  std::vector<Held> kept;
  for (auto f : sp) {
    auto early = f.begin();
    if (early != std::default_sentinel) ++early;
    out.whole.push_back(readRest(f.begin()));
    auto late = f.begin();
    for (int k = 0; k < 2 && late != std::default_sentinel; ++k) ++late;
    kept.push_back(Held{f, early, late});
  }
  for (Held& h : kept) {
    out.early.push_back(readRest(h.early));
    out.late.push_back(readRest(h.late));
    out.again.push_back(readRest(h.f.begin()));
  }
  return out;
}

// Fields of a forward input kept and read after the split has moved on: an iterator that walked
// by what another one found (no test) goes on by itself, one that was overtaken too, and every
// read gives the field or its rest.
TEST(Split, KeptFieldsReadAfterTheSplitMovedOn) {
  using namespace dls;
  std::mt19937 rng(64);
  auto check = [](const Kept& got, const Fields& want, const std::string& what) {
    Fields early, late;
    for (const std::string& f : want) {
      early.push_back(f.substr(std::min<std::size_t>(1, f.size())));
      late.push_back(f.substr(std::min<std::size_t>(2, f.size())));
    }
    ASSERT_TRUE(got.whole == want && got.again == want && got.early == early &&
                got.late == late)
        << what << ": " << ::testing::PrintToString(got.whole) << " "
        << ::testing::PrintToString(got.early) << " " << ::testing::PrintToString(got.late)
        << " " << ::testing::PrintToString(got.again) << " against "
        << ::testing::PrintToString(want);
  };
  for (int trial = 0; trial < 60; ++trial) {
    std::string in;
    std::size_t n = rng() % 10;
    for (std::size_t i = 0; i < n; ++i) in += "axy"[rng() % kSymbols];
    for (Input kind : {Input::Forward, Input::Contiguous}) {
      for (Form form : {Form::SplitWhen, Form::LinesBy}) {
        Probe p;
        Splitter<int> s = description(form, &p, Drop, Condense, DropBlank, DropBlank);
        Kept got;
        overInput(kind, in, [&](auto&& input) {
          auto test = probeTest(&p, 0, 'x');
          got = form == Form::SplitWhen ? keptAndReadLater(splitWhen(test, input))
                                        : keptAndReadLater(linesBy(test, input));
          return Fields{};
        });
        check(got, reference(s, in), describe(form, s, kind, Walk::All, in, -1));
      }
      for (int tests = 0; tests <= 2; ++tests)
        for (DelimPolicy dp : {Drop, Keep, KeepLeft, KeepRight})
          for (CondensePolicy cp : {Condense, DropBlankFields, KeepBlankFields})
            for (EndPolicy ib : {DropBlank, KeepBlank})
              for (EndPolicy fb : {DropBlank, KeepBlank}) {
                Probe p;
                Splitter<int> s = description(Form::Split2, &p, dp, cp, ib, fb);
                if (tests < 2) {
                  std::vector<ElementTest<int>> t;
                  if (tests == 1) t.emplace_back(probeTest(&p, 0, 'x'));
                  s.delimiter = Delimiter<int>(std::move(t));
                }
                Kept got;
                overInput(kind, in, [&](auto&& input) {
                  got = keptAndReadLater(split(s, input));
                  return Fields{};
                });
                check(got, reference(s, in),
                      describe(Form::Split2, s, kind, Walk::All, in, -1) + " with " +
                          std::to_string(tests) + " tests");
              }
    }
  }
}

// A test that raises on '!' over a stream of characters: the split stays at the field whose
// delimiter test raised, as over a forward input, so moving on raises again each time; a test
// that raises only once loses no field.
TEST(Split, SinglePassStaysAtTheFailingField) {
  using namespace dls;
  auto boom = [](char c) {
    if (c == '!') throw std::runtime_error("bad element");
    return c == ',';
  };
  auto passOver = [](auto&& split) {
    auto i = split.begin();
    for (int k = 0; k < 3; ++k) EXPECT_THROW(++i, std::runtime_error) << k;
  };
  std::istringstream s1("a!b,c"), s2("a!b,c"), s3("a!b,c");
  passOver(splitWhen(boom, std::views::istream<char>(s1)));
  passOver(linesBy(boom, std::views::istream<char>(s2)));
  passOver(wordsBy(boom, std::views::istream<char>(s3)));
  std::list<char> fwd = {'a', '!', 'b', ',', 'c'};
  passOver(splitWhen(boom, fwd));
  passOver(linesBy(boom, fwd));
  passOver(wordsBy(boom, fwd));

  // Raising once at a delimiter: the step tried again tests it again and finds the delimiter.
  auto rest = [](auto&& split) {
    auto i = split.begin();
    EXPECT_THROW(++i, std::runtime_error);
    ++i;
    Fields out;
    for (; i != split.end(); ++i) {
      std::string f;
      for (char c : *i) f += c;
      out.push_back(f);
    }
    return out;
  };
  auto raisingOnce = [](bool* raised) {
    return [raised](char c) {
      if (c == ',' && !std::exchange(*raised, true)) throw std::runtime_error("bad element");
      return c == ',';
    };
  };
  bool r1 = false, r2 = false;
  std::istringstream s4("a,b,c");
  EXPECT_EQ(rest(splitWhen(raisingOnce(&r1), std::views::istream<char>(s4))),
            (Fields{"b", "c"}));
  std::list<char> abc = {'a', ',', 'b', ',', 'c'};
  EXPECT_EQ(rest(splitWhen(raisingOnce(&r2), abc)), (Fields{"b", "c"}));
}

}  // namespace foundry::split_retry_test
