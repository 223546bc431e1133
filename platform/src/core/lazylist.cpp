#include <platform/core/lazylist.hpp>

#include <platform/core/exception.hpp>

namespace foundry::platform::detail {

void endlessList(std::string_view what) {
  String message;
  for (char c : what) message += static_cast<char32_t>(static_cast<unsigned char>(c));
  message += U": endless list";
  error(message);
}

void endlessListEnded() { error(U"LazyList.endlessFrom: the list ended"); }

void endlessListLoop() { error(U"LazyList: an element depends on itself"); }

}  // namespace foundry::platform::detail
