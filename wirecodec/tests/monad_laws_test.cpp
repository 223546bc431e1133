// The monad laws over the decoder and the encoder: left and right identity, associativity, and
// `fmap` and `ap` agreeing with `bind`, each on computations that read or write bytes (and, for
// the decoder, fail).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"

namespace g = data_binary_get;
namespace dbp = data_binary_put;
namespace p = platform;
using p::Int;
using p::LazyByteString;

namespace {

// A step of each computation given x, and its run as a plain comparable value.
struct GetSide {
  using K = data_binary_get_internal::GetK;
  static g::Get<Int> effect(Int x) {
    if (x % 5 == 4) return g::failG<Int>(U"four");
    return g::fmapG([x](p::Word8 b) { return x + b; }, g::getWord8());
  }
  static auto observe(const g::Get<Int>& m) {
    // Enough input for every sample; the rest and the offset tell how much each consumed.
    auto r = g::runGetOrFail(m, LazyByteString::fromString("\x01\x02\x03\x04\x05\x06\x07\x08"));
    if (r.isLeft()) {
      auto [rest, at, msg] = r.fromLeft();
      return std::tuple(false, rest.toStrict().unpack(), at, msg, Int{0});
    }
    auto [rest, at, v] = r.fromRight();
    return std::tuple(true, rest.toStrict().unpack(), at, p::String(), v);
  }
};
struct PutSide {
  using K = dbp::PutMK;
  static dbp::PutM<Int> effect(Int x) {
    return p::fmap([x](p::Unit) { return x + 1; }, dbp::putWord8(static_cast<p::Word8>(x)));
  }
  static auto observe(const dbp::PutM<Int>& m) {
    auto [r, bytes] = dbp::runPutM(m);
    return std::pair(r.force(), bytes.toStrict().unpack());
  }
};

template <class Side>
void checkLaws() {
  using K = typename Side::K;
  using M = p::Of<K, Int>;
  auto effect = &Side::effect;
  auto observe = [](const M& m) { return Side::observe(m); };
  const std::vector<M> samples = {p::pure<K>(Int{3}), effect(5), effect(4),
                                  p::bind(effect(1), [effect](Int x) { return effect(x + 3); })};
  const std::vector<std::function<M(Int)>> ks = {
      [effect](Int x) { return effect(x + 1); },
      [](Int x) { return p::pure<K>(x * 2); },
      [effect](Int x) { return p::bind(effect(x), [effect](Int y) { return effect(y * 3); }); },
  };
  for (Int a : {Int{0}, Int{2}, Int{4}}) {
    for (std::size_t i = 0; i < ks.size(); ++i) {
      SCOPED_TRACE("left identity, a = " + std::to_string(a) + ", k" + std::to_string(i));
      EXPECT_EQ(observe(p::bind(p::pure<K>(a), ks[i])), observe(ks[i](a)));
    }
  }
  for (std::size_t s = 0; s < samples.size(); ++s) {
    SCOPED_TRACE("sample " + std::to_string(s));
    const M& m = samples[s];
    EXPECT_EQ(observe(p::bind(m, [](Int x) { return p::pure<K>(x); })), observe(m))
        << "right identity";
    for (const auto& f : ks) {
      for (const auto& h : ks) {
        EXPECT_EQ(observe(p::bind(p::bind(m, f), h)),
                  observe(p::bind(m, [f, h](Int x) { return p::bind(f(x), h); })))
            << "associativity";
      }
    }
    auto h = [](Int x) { return x * 7 - 1; };
    EXPECT_EQ(observe(p::fmap(h, m)), observe(p::bind(m, [h](Int x) { return p::pure<K>(h(x)); })))
        << "fmap";
    auto mf =
        p::fmap([](Int y) { return std::function<Int(Int)>([y](Int x) { return 10 * y + x; }); },
                effect(2));
    EXPECT_EQ(observe(p::ap(mf, m)),
              observe(p::bind(mf,
                              [m](const std::function<Int(Int)>& fn) {
                                return p::bind(m, [fn](Int x) { return p::pure<K>(fn(x)); });
                              })))
        << "ap";
  }
}

}  // namespace

TEST(MonadLaws, Decoder) { checkLaws<GetSide>(); }

TEST(MonadLaws, Encoder) { checkLaws<PutSide>(); }
