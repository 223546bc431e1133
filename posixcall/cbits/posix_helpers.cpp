#include "cbits/posix_helpers.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace foundry {
namespace {
// The name allowance of an entry buffer: all bits set until the first read sets it to 256.
std::atomic<std::uint32_t> nameAllowance{UINT32_MAX};
}  // namespace

extern "C" {

char** foundry_posix_get_environ(void) { return environ; }

void* foundry_posix_rtld_next(void) { return RTLD_NEXT; }

void* foundry_posix_rtld_default(void) { return RTLD_DEFAULT; }

int foundry_posix_push_module(int, const char*) { return 0; }

long foundry_posix_clocks_per_second(void) { return CLOCKS_PER_SEC; }

int foundry_posix_readdir(DIR* dir, struct dirent** entry) {
  if (entry == nullptr) return -1;
  std::uint32_t allowance = nameAllowance.load(std::memory_order_relaxed);
  if (allowance == UINT32_MAX) {
    allowance = 256;
    nameAllowance.store(allowance, std::memory_order_relaxed);
  }
  auto* buffer = static_cast<struct dirent*>(std::malloc(sizeof(struct dirent) + allowance));
  if (buffer == nullptr) return -1;
  // readdir_r is what the helper is for: the entry is the caller's buffer, not the stream's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  int err = ::readdir_r(dir, buffer, entry);
#pragma GCC diagnostic pop
  if (err != 0) {
    *entry = nullptr;
    std::free(buffer);
    return err;
  }
  if (*entry == nullptr) std::free(buffer);
  return 0;
}

char* foundry_posix_d_name(struct dirent* entry) { return entry->d_name; }

void foundry_posix_free_dirent(struct dirent* entry) { std::free(entry); }

int foundry_posix_execvpe(const char* name, char* const argv[], char* const envp[]) {
  return ::execvpe(name, argv, envp);
}

}  // extern "C"

static_assert(sizeof(struct dirent) == 280, "the directory-entry record of Linux x86-64");
}  // namespace foundry
