/*
 * Checks that runtime type representations agree exactly when the types do, and that the decision
 * functions answer Right with a proof for equal types and Left with a refutation for different
 * ones. The refutation cases go one step further and call the function held in Left with a forged
 * proof, to pin the error it raises.
 */
#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <vector>

#include <platform/reflect/typeable.hpp>

#include "Data/Typeable/Compat.hpp"
#include "Type/Reflection/Compat.hpp"
#include "expect_throw.hpp"

namespace foundry::typeable_compat_test {

namespace p = platform;
namespace tc = data_typeable_compat;
namespace tr = type_reflection_compat;
using p::Int;

namespace {

TEST(SameTypeRep, ComparesFingerprints) {
  EXPECT_TRUE(tr::sameTypeRep(p::typeRep<Int>(), p::typeRep<Int>()));
  EXPECT_FALSE(tr::sameTypeRep(p::typeRep<Int>(), p::typeRep<p::Word>()));
  EXPECT_TRUE(tr::sameTypeRep(p::typeRep<p::String>(), p::typeRep<std::vector<p::Char>>()));
}

TEST(DecTypeRep, ProvesOrRefutes) {
  EXPECT_TRUE(tr::decTypeRep(p::typeRep<Int>(), p::typeRep<Int>()).isRight());
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_TRUE((tc::decT<Int, Int>().isRight()));
  EXPECT_TRUE((tc::hdecT<std::optional<Int>, std::optional<Int>>().isRight()));
  auto no = tr::decTypeRep(p::typeRep<std::optional<Int>>(), p::typeRep<p::Either<Int, bool>>());
  ASSERT_TRUE(no.isLeft());
  // A refutation applied to a proof (which no sound code can make) raises its text.
  auto impossible =
      p::detail::ReflectedEquality::hTypeEq<std::optional<Int>, p::Either<Int, bool>>();
  EXPECT_THROW_TEXT(no.fromLeft()(impossible), p::ErrorCall,
                    U"decTypeRep: Impossible equality proof Maybe Int :~: Either Int Bool");
  auto homogeneous = tc::decT<Int, p::Word>();
  ASSERT_TRUE(homogeneous.isLeft());
  // The bit_cast reinterprets a proof of Int equal to Int as one of Int equal to Word; it compiles
  // only while both proof types have one size and are trivially copyable.
  EXPECT_THROW_TEXT(homogeneous.fromLeft()(std::bit_cast<p::TypeEq<Int, p::Word>>(p::Refl<Int>())),
                    p::ErrorCall, U"decTypeRep: Impossible equality proof Int :~: Word");
}

}  // namespace

}  // namespace foundry::typeable_compat_test
