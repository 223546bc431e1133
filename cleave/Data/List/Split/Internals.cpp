/*
 * Appends the constructor names of the three policy enums for `Show` and raises the step error of
 * `divvy`. The `showsPrec` functions add to `out` without clearing it and ignore the precedence,
 * since a bare name needs no parentheses.
 */
#include "Data/List/Split/Internals.hpp"

#include <platform/core/exception.hpp>

namespace foundry {
namespace platform {

void Show<data_list_split_internals::DelimPolicy>::showsPrec(
    int, data_list_split_internals::DelimPolicy p, String& out) {
  using enum data_list_split_internals::DelimPolicy;
  // There is no default case: a value without a case of its own appends nothing.
  switch (p) {
    case Drop:
      out += U"Drop";
      return;
    case Keep:
      out += U"Keep";
      return;
    case KeepLeft:
      out += U"KeepLeft";
      return;
    case KeepRight:
      out += U"KeepRight";
      return;
  }
}

void Show<data_list_split_internals::CondensePolicy>::showsPrec(
    int, data_list_split_internals::CondensePolicy p, String& out) {
  using enum data_list_split_internals::CondensePolicy;
  switch (p) {
    case Condense:
      out += U"Condense";
      return;
    case DropBlankFields:
      out += U"DropBlankFields";
      return;
    case KeepBlankFields:
      out += U"KeepBlankFields";
      return;
  }
}

void Show<data_list_split_internals::EndPolicy>::showsPrec(int,
                                                           data_list_split_internals::EndPolicy p,
                                                           String& out) {
  using enum data_list_split_internals::EndPolicy;
  // Whatever is not `DropBlank` prints as `KeepBlank`, which is exact while the enum has two
  // values.
  out += p == DropBlank ? U"DropBlank" : U"KeepBlank";
}

}  // namespace platform

namespace data_list_split_internals::detail {

void divvyStepNotPositive() { platform::error(U"divvy: step must be positive"); }

}  // namespace data_list_split_internals::detail
}  // namespace foundry
