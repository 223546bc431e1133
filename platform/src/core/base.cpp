/*
 * Ends the program on a failed assertion or on reaching code marked unreachable, after one line on
 * stderr.
 */
#include <platform/core/base.hpp>

#include <cstdio>
#include <cstdlib>

namespace foundry::platform {

namespace {
[[noreturn]] void programFault(const char* file, int line, const char* kind, const char* text) {
  std::fprintf(stderr, "%s:%d: %s: %s\n", file, line, kind, text);
  // abort does not promise to flush stdio streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}
}  // namespace

void assertionFailure(const char* expr, const char* file, int line) {
  programFault(file, line, "assertion failed", expr);
}

void unreachableReached(const char* why, const char* file, int line) {
  programFault(file, line, "unreachable", why);
}

}  // namespace foundry::platform
