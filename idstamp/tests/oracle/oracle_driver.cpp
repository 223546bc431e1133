// The oracle's driver: reads lines "HEX32 VERSION TEXT" (TEXT as Python's uuid writes it, in any
// case) and answers, for each, our text form, our 16 bytes, our eleven fields, the text of
// buildFromBytes VERSION of the bytes, and the value we read from TEXT ("-" when none). Then a
// line "RANDOM N" asks for N random UUIDs from an OS-seeded generator.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include <platform/numeric/random.hpp>

#include "Data/Idstamp/Internal/detail/core.hpp"

namespace foundry {
namespace u = data_idstamp_internal;

namespace {

std::string hex(const std::vector<platform::Word8>& bytes) {
  std::string out;
  char buf[3];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

std::string text(const u::UUID& x) { return u::toASCIIBytes(x).toString(); }

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "RANDOM") {
      int n = 0;
      in >> n;
      auto g = platform::initStdGen();
      for (int i = 0; i < n; ++i) {
        auto [x, next] = platform::random<u::UUID>(g);
        g = next;
        std::cout << text(x) << '\n';
      }
      continue;
    }
    int version = 0;
    std::string theirs;
    in >> version >> theirs;
    std::array<platform::Word8, 16> bytes{};
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<platform::Word8>(std::stoi(word.substr(2 * i, 2), nullptr, 16));
    auto x = u::fromByteString(platform::LazyByteString::fromStrict(
        platform::ByteString::copy(bytes.data(), bytes.size())));
    if (!x) return 1;
    auto r = u::unpack(*x);
    std::cout << text(*x) << ' ' << hex(u::toList(*x)) << ' ' << r.time_low << ' ' << r.time_mid
              << ' ' << r.time_hi_and_version << ' ' << int(r.clock_seq_hi_res) << ' '
              << int(r.clock_seq_low) << ' ' << int(r.node_0) << ' ' << int(r.node_1) << ' '
              << int(r.node_2) << ' ' << int(r.node_3) << ' ' << int(r.node_4) << ' '
              << int(r.node_5) << ' ' << text(u::buildFromBytes(static_cast<platform::Word8>(version), bytes))
              << ' ';
    std::u32string s(theirs.begin(), theirs.end());
    auto back = u::fromString(s);
    std::cout << (back ? hex(u::toList(*back)) : std::string("-")) << '\n';
  }
  return 0;
}
