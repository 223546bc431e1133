#include "Control/Monad/Catch.hpp"

namespace control_monad_catch::detail {

void showExceptionPrec(int d, const SomeException& e, platform::String& out) {
  if (const auto* x = e.fromException<platform::Exception>()) {
    x->showsPrec(d, out);
    return;
  }
  out += e.show();
}

}  // namespace control_monad_catch::detail
