#include <platform/text/fsencoding.hpp>

#include <atomic>

namespace foundry::platform {

namespace {
std::atomic<std::shared_ptr<const TextEncoding>>& cell() {
  // Kept for the life of the process, so that it stays usable during static destruction.
  static auto* const c = new std::atomic<std::shared_ptr<const TextEncoding>>(
      std::make_shared<const TextEncoding>(mkUTF8(CodingFailureMode::RoundtripFailure)));
  return *c;
}
}  // namespace

std::shared_ptr<const TextEncoding> getFileSystemEncoding() {
  return cell().load(std::memory_order_acquire);
}

void setFileSystemEncoding(TextEncoding e) {
  cell().store(std::make_shared<const TextEncoding>(std::move(e)), std::memory_order_release);
}

}  // namespace foundry::platform
