// The standard wire forms through files: a map, doubles, a generic record and a sum are written
// with encodeFile and read back with decodeFileOrFail; then a corrupted file's failure, with its
// offset and message.
#include <cstdio>
#include <map>
#include <variant>
#include <vector>

#include "Data/Binary.hpp"

namespace foundry {
namespace shop {
using platform::Int;
using platform::String;
struct Item {
  String name;
  Int pence;
  friend bool operator==(const Item&, const Item&) = default;
};
FOUNDRY_GENERIC(Item, name, pence);
struct Closed {
  friend bool operator==(const Closed&, const Closed&) = default;
};
FOUNDRY_GENERIC(Closed);
struct Status : std::variant<Item, Closed> {
  using variant::variant;
};
FOUNDRY_GENERIC_SUM(Status);
}  // namespace shop

namespace {

template <class T>
bool roundTrip(const char* what, const platform::String& path, const T& value) {
  data_binary::encodeFile(path, value);
  auto back = data_binary::decodeFileOrFail<T>(path);
  bool same = back.isRight() && back.fromRight() == value;
  std::printf("%-8s %zu bytes, %s\n", what, data_binary::encode(value).toStrict().size(),
              same ? "read back equal" : "DIFFERENT");
  return same;
}

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  const platform::String path = U"/tmp/foundry_encodings_example.bin";
  bool ok = true;
  ok &= roundTrip("map", path, std::map<platform::Int, platform::String>{{1, U"one"}, {2, U"two"}});
  ok &= roundTrip("doubles", path, std::vector<double>{1.5, -0.25, 6.02e23, 5e-324});
  ok &= roundTrip("record", path, shop::Item{U"tea", 250});
  ok &= roundTrip("sum", path, std::vector<shop::Status>{shop::Item{U"jam", 399}, shop::Closed{}});

  // A list of items whose second name claims more characters than the file holds.
  platform::LazyByteString bytes = data_binary::encode(std::vector<shop::Item>{{U"a", 1}, {U"b", 2}});
  platform::ByteString cut = bytes.toStrict().take(30);
  if (std::FILE* f = std::fopen("/tmp/foundry_encodings_example.bin", "wb")) {
    std::fwrite(cut.data(), 1, cut.size(), f);
    std::fclose(f);
  }
  auto bad = data_binary::decodeFileOrFail<std::vector<shop::Item>>(path);
  if (bad.isLeft()) {
    std::printf("corrupt  offset %lld: %s\n", static_cast<long long>(bad.fromLeft().first),
                platform::utf8(bad.fromLeft().second).c_str());
  } else {
    ok = false;
  }
  std::remove("/tmp/foundry_encodings_example.bin");
  return ok ? 0 : 1;
}
