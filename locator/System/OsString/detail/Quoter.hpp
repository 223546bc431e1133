// The literal constructors of the three string types: one shape, the codec and the lifting
// differing. Not to be included directly: the members' sources include it.
#pragma once

#include <functional>

#include <platform/reflect/lift.hpp>
#include <platform/reflect/q.hpp>
#include <platform/reflect/syntax.hpp>

#include "System/OsPath/Encoding/Internal/Hidden.hpp"

namespace foundry::system_osstring_detail {

// A literal constructor whose expression entry converts the text with `convert` (giving the
// value or the failure) and lifts the value.
template <class S, class Convert>
platform::QuasiQuoter expressionOnly(Convert convert) {
  auto refuse = []<class A>(std::type_identity<A>, const char32_t* as) {
    return [as](const platform::String&) {
      platform::String m = U"illegal QuasiQuote (allowed as expression only, used as ";
      m += as;
      m += U")";
      return platform::MonadFail<platform::QK>::fail<A>(m);
    };
  };
  platform::QuasiQuoter q;
  q.quoteExp = [convert](const platform::String& text) -> platform::Q<platform::Exp> {
    auto r = convert(text);
    if (r.isLeft()) {
      return platform::MonadFail<platform::QK>::fail<platform::Exp>(
          system_ospath_encoding_internal_hidden::showEncodingException(r.fromLeft()));
    }
    return platform::lift<platform::QK>(r.fromRight());
  };
  q.quotePat = refuse(std::type_identity<platform::Pat>{}, U"a pattern");
  q.quoteType = refuse(std::type_identity<platform::Type>{}, U"a type");
  q.quoteDec = refuse(std::type_identity<std::vector<platform::Dec>>{}, U"a declaration");
  return q;
}

}  // namespace foundry::system_osstring_detail
