/*
 * Raises the one error behind every operation `QuoteToQuasi` refuses, so all instantiations of the
 * header's templates share its wording and call site.
 */
#include "Language/Quillon/Kiln/Syntax/Compat.hpp"

#include <platform/core/exception.hpp>

namespace foundry::language_quillon_kiln_syntax_compat::detail {

namespace {
// compat_test.cpp expects the package, module, path and start position 409:17 in the error's text.
constexpr platform::SrcLoc unsupportedLoc{"declbridge",
                                          "Language.Quillon.Kiln.Syntax.Compat",
                                          "src/Language/Quillon/Kiln/Syntax/Compat",
                                          409,
                                          17,
                                          409,
                                          22};
}  // namespace

void unsupported(const char32_t* operation) {
  platform::error(
      platform::String(U"`unsafeQToQuote` does not support code that uses ") + operation,
      unsupportedLoc);
}

}  // namespace foundry::language_quillon_kiln_syntax_compat::detail
