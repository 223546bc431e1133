// Answers conversion requests from tests/oracle/oracle.py, one a line on standard input:
//   u8d HEX | b16d HEX | fsd HEX      decode bytes (strict UTF-8, "UTF-16LE_b", file system)
//   u8e CPS | b16e CPS | fse CPS      encode code points (CPS: hexadecimal, comma-separated)
// Each answer is "ok " and the result (code points or bytes in hexadecimal), or "fail" (for
// u8d, "fail " and the offset of the byte the decoder stops at).
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <platform/text/codec.hpp>

#include "System/OsPath/Encoding/Internal.hpp"

namespace foundry {
namespace e = system_ospath_encoding_internal;

namespace {
std::vector<platform::Word8> parseHex(const std::string& s) {
  std::vector<platform::Word8> out;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    out.push_back(static_cast<platform::Word8>(std::stoi(s.substr(i, 2), nullptr, 16)));
  }
  return out;
}
platform::String parseCodePoints(const std::string& s) {
  platform::String out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(static_cast<platform::Char>(std::stoul(item, nullptr, 16)));
  }
  return out;
}
std::string hexBytes(const platform::ShortByteString& b) {
  std::string out;
  char buf[3];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", b[i]);
    out += buf;
  }
  return out;
}
std::string codePoints(const platform::String& s) {
  std::string out;
  char buf[16];
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? ",%x" : "%x", static_cast<unsigned>(s[i]));
    out += buf;
  }
  return out;
}
// Where the strict UTF-8 step stops on the bytes: the offset of the first byte it cannot take.
std::size_t utf8Stop(std::vector<platform::Word8> b) {
  std::vector<platform::Char> out(b.size() + 1);
  platform::CodecBuffer<platform::Word8> in{b.data(), static_cast<platform::Int>(b.size()), 0,
                                           static_cast<platform::Int>(b.size())};
  platform::CodecBuffer<platform::Char> ob{out.data(), static_cast<platform::Int>(out.size()), 0, 0};
  platform::utf8Decode(in, ob);
  return static_cast<std::size_t>(in.bufL);
}
}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  std::string op;
  std::string arg;
  while (std::cin >> op) {
    std::getline(std::cin, arg);
    if (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
    if (op == "u8d" || op == "b16d" || op == "fsd") {
      std::vector<platform::Word8> b = parseHex(arg);
      platform::ShortByteString s(b.data(), b.size());
      if (op == "fsd") {
        try {
          std::string r = codePoints(e::decodeWithBasePosix(s));
          std::cout << "ok " << r << "\n";
        } catch (const platform::IOException&) {
          std::cout << "fail\n";
        }
        continue;
      }
      auto r = e::decodeWithTE(op == "u8d" ? platform::utf8Encoding() : e::utf16le_b(), s);
      if (r.isRight()) {
        std::cout << "ok " << codePoints(r.fromRight()) << "\n";
      } else if (op == "u8d") {
        std::cout << "fail " << utf8Stop(b) << "\n";
      } else {
        std::cout << "fail\n";
      }
    } else {
      platform::String cs = parseCodePoints(arg);
      if (op == "fse") {
        try {
          std::string r = hexBytes(e::encodeWithBasePosix(cs));
          std::cout << "ok " << r << "\n";
        } catch (const platform::IOException&) {
          std::cout << "fail\n";
        }
        continue;
      }
      auto r = e::encodeWithTE(op == "u8e" ? platform::utf8Encoding() : e::utf16le_b(), cs);
      std::cout << (r.isRight() ? "ok " + hexBytes(r.fromRight()) : std::string("fail")) << "\n";
    }
  }
  return 0;
}
