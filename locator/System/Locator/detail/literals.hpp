// locator/System/Locator/detail/literals.hpp
//
// The path literals: the compile-time checks of `_osp` and the two `_pstr` (the same rule body
// over a constexpr byte store), and the literal constructors of the reflection model (`osp`,
// `pstr`), which encode, then validate, then lift. Not to be included directly.
#pragma once

#include <functional>
#include <vector>

#include <platform/reflect/lift.hpp>
#include <platform/reflect/q.hpp>
#include <platform/reflect/syntax.hpp>

#include "System/Locator/detail/families.hpp"
#include "System/Locator/detail/rules.hpp"
#include "System/OsPath/Encoding/Internal/Hidden.hpp"
#include "System/OsString/detail/Literal.hpp"

namespace foundry::locator::detail {

using ConstBytes = Rules<ByteFamily<ConstStore>>;
using ConstUnits = Rules<Word16Family<ConstStore>>;

// Whether a literal's strict UTF-8 bytes name a valid POSIX path.
template <system_osstring_detail::LiteralText T>
consteval bool validPosixLiteral() {
  const auto& b = system_osstring_detail::Utf8Bytes<T>::bytes;
  return ConstBytes::isValid(std::vector<platform::Word8>(b.begin(), b.end()));
}
// Whether a literal's strict UTF-16LE units name a valid Windows path.
template <system_osstring_detail::LiteralText T>
consteval bool validWindowsLiteral() {
  const auto& b = system_osstring_detail::Utf16leBytes<T>::bytes;
  return ConstUnits::isValid(std::vector<platform::Word8>(b.begin(), b.end()));
}

// "locator not valid: " and the units shown as the characters of the same codes, as a string
// literal.
platform::String notValidMessage(const platform::String& units);

// A path literal constructor: the expression entry encodes the text (encode gives the value or
// the encoding failure), then tests the value (valid), then lifts it; the other three entries
// fail with their fixed texts.
template <class P, class Encode, class Valid, class Units>
platform::QuasiQuoter pathQuoter(Encode encode, Valid valid, Units units) {
  auto refuse = []<class A>(std::type_identity<A>, const char32_t* as) {
    return [as](const platform::String&) {
      platform::String m = U"illegal QuasiQuote (allowed as expression only, used as ";
      m += as;
      m += U")";
      return platform::MonadFail<platform::QK>::fail<A>(m);
    };
  };
  platform::QuasiQuoter q;
  q.quoteExp = [encode, valid, units](const platform::String& text) -> platform::Q<platform::Exp> {
    auto r = encode(text);
    if (r.isLeft()) {
      return platform::MonadFail<platform::QK>::fail<platform::Exp>(
          system_ospath_encoding_internal_hidden::showEncodingException(r.fromLeft()));
    }
    const P& p = r.fromRight();
    if (!valid(p))
      return platform::MonadFail<platform::QK>::fail<platform::Exp>(notValidMessage(units(p)));
    return platform::lift<platform::QK>(p);
  };
  q.quotePat = refuse(std::type_identity<platform::Pat>{}, U"a pattern");
  q.quoteType = refuse(std::type_identity<platform::Type>{}, U"a type");
  q.quoteDec = refuse(std::type_identity<std::vector<platform::Dec>>{}, U"a declaration");
  return q;
}

}  // namespace foundry::locator::detail
