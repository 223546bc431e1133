// The monad laws over the decoder and the encoder: left and right identity, associativity, and
// `fmap` and `ap` agreeing with `bind`, each on computations that read or write bytes (and, for
// the decoder, fail).
#include <gtest/gtest.h>

#include <tuple>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "monad_laws_core.hpp"

namespace foundry::monad_laws_test {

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

}  // namespace

TEST(MonadLaws, Decoder) {
  laws::checkLawsWith<GetSide::K>(GetSide::effect, GetSide::observe);
}

TEST(MonadLaws, Encoder) {
  laws::checkLawsWith<PutSide::K>(PutSide::effect, PutSide::observe);
}

}  // namespace foundry::monad_laws_test
