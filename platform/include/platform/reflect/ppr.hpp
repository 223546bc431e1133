// platform/reflect/ppr.hpp
//
// The pretty-printer of the compile-time model's types: a type as source syntax, the way a
// message shows it to a reader (the display of syntax.hpp shows the constructor form instead).
//
//   using namespace foundry::platform;
//   Name f = mkName(U"f"), a = mkName(U"a");
//   pprint(AppT(AppT(VarT(f), VarT(a)), AppT(ListT(), ConT(mkName(U"Int")))));   // U"f a [Int]"
//   pprint(AppT(AppT(ArrowT(), VarT(a)), VarT(a)));                             // U"a -> a"
//   pprint(ForallT({PlainTV(a, Specificity::SpecifiedSpec)}, {}, SigT(VarT(a), StarT())));
//                                                                    // U"forall a . a :: *"
//
// Names print as they display (a global or qualified name with its module, a unique one with
// its number); an operator in prefix position is parenthesised ("(:+) a"), an identifier used as
// an operator is in back quotes. Applications of the arrow, the list, tuple and equality
// constructors to all their arguments print in their operator forms ("a -> b", "[a]", "(a, b)",
// "a ~ b"); `StarT` is "*". Arguments, operands and the parts of arrows are parenthesised where
// the grouping needs it. Printing is a loop: a type of any depth prints in constant stack.
#pragma once

#include <platform/core/base.hpp>
#include <platform/reflect/syntax.hpp>

namespace foundry::platform {

// The type as source syntax.
[[nodiscard]] String pprint(const Type& t);

}  // namespace foundry::platform
