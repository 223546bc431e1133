// Fuzz bytes as a child's output: repeated past the drain's first block (so its cuts fall at
// every offset of the input), written into a pipe by a thread of its own and drained as a runner
// drains an output. The text is what the locale decoder makes of the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include <platform/system/environment.hpp>
#include <platform/system/handle.hpp>

#include "System/Process.hpp"
#include "System/Process/Internals.hpp"
#include "round_trip.hpp"

namespace foundry {
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0)
    while (bytes.size() < 70 * 1024) bytes.append(reinterpret_cast<const char*>(data), size);
  auto [r, w] = system_process_internals::createPipeFd();
  std::thread writer([&bytes, fd = w.value] {
    for (std::size_t off = 0; off < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  platform::Handle h = system_process_common::pfdToHandle(r.value, platform::IOMode::ReadMode);
  platform::String text = system_process::detail::drainText(h);
  platform::hClose(h);
  writer.join();
  fuzz::check(text == platform::localeDecode(bytes), "the drain decodes differently",
              platform::String(data, data + size));
  return 0;
}
}  // namespace foundry
