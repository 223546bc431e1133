// The subtrees of a type, for the library's loops over types. Not to be included by users.
#pragma once

#include <vector>

#include <platform/reflect/syntax.hpp>

namespace foundry::language_quillon_kiln_datatype::detail {

// Appends t's subtrees in walking order: a quantifier's binder kinds (of its kinded binders), its
// context, its body; an application's function, then argument; a signature's type, then kind;
// an operator form's left, then right operand; the inside of parentheses and implicit
// parameters. The pointers stay valid as long as t does.
void childrenOf(const platform::Type& t, std::vector<const platform::Type*>& out);

// t's form with its subtrees replaced by kids (in the order of `childrenOf`) and, when names is
// not null, its binders renamed (names[i] for binder i, when present); t itself when nothing
// changed.
platform::Type rebuilt(const platform::Type& t, const platform::Type* kids,
                       const std::vector<std::optional<platform::Name>>* names = nullptr);

}  // namespace foundry::language_quillon_kiln_datatype::detail
