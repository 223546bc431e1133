#include "Data/Binary/Get/Internal.hpp"

namespace data_binary_get_internal {

namespace detail {
constinit thread_local int depth = 0;
}  // namespace detail

Get<ByteString> get() {
  static const Get<ByteString> g([](ByteString in, const Kont<ByteString>& ks) {
    ByteString copy = in;
    return ks(std::move(in), std::move(copy));
  });
  return g;
}

Get<Unit> put(ByteString s) {
  return Get<Unit>(
      [s = std::move(s)](ByteString, const Kont<Unit>& ks) { return ks(s, platform::unit); });
}

namespace {

struct AwaitState {
  platform::Lazy<Result> atEnd;
  platform::SharedFunction<Result(ByteString)> onChunk;
};

Result awaitFrom(std::shared_ptr<const AwaitState> st) {
  return Result::Partial([st](const std::optional<ByteString>& c) -> Result {
    if (!c) return st->atEnd.force();
    if (c->empty()) return awaitFrom(st);
    return st->onChunk(*c);
  });
}

}  // namespace

Result awaitInput(platform::Lazy<Result> atEnd,
                  platform::SharedFunction<Result(ByteString)> onChunk) {
  return awaitFrom(
      platform::makePooled<const AwaitState>(AwaitState{std::move(atEnd), std::move(onChunk)}));
}

struct ChunkList::Cell {
  Cell(ByteString c, std::shared_ptr<const Cell> p) : chunk(std::move(c)), prev(std::move(p)) {}
  ~Cell() { platform::releaseIteratively(std::move(prev)); }
  ByteString chunk;
  std::shared_ptr<const Cell> prev;
};

ChunkList ChunkList::snoc(ByteString c) const {
  ChunkList out;
  out.last_ = std::make_shared<const Cell>(std::move(c), last_);
  return out;
}

std::vector<ByteString> ChunkList::toVector() const {
  std::vector<ByteString> out;
  for (const Cell* c = last_.get(); c; c = c->prev.get()) out.push_back(c->chunk);
  return {std::make_move_iterator(out.rbegin()), std::make_move_iterator(out.rend())};
}

Either<Int, std::pair<ByteString, ByteString>> consumeAtLeast(Int wanted, const ByteString& c) {
  if (c.length() >= wanted) return platform::Right(std::pair{c, ByteString()});
  return platform::Left(wanted - c.length());
}

ByteString joinChunks(const std::vector<ByteString>& chunks) {
  auto first =
      std::find_if(chunks.begin(), chunks.end(), [](const ByteString& c) { return !c.empty(); });
  if (first == chunks.end()) return {};
  if (first + 1 == chunks.end()) return *first;
  return ByteString::concat(std::vector<ByteString>(first, chunks.end()));
}

Get<ByteString> gatherN(Int n) {
  return withInputChunks(n, consumeAtLeast, joinChunks, [](const std::vector<ByteString>& cs) {
    return failOnEOF<ByteString>(cs);
  });
}

Get<Unit> ensureN(Int n) {
  Get<ByteString> gather = gatherN(n);
  return Get<Unit>([n, gather](ByteString in, const Kont<Unit>& ks) -> Result {
    if (in.length() >= n) return ks(std::move(in), platform::unit);
    auto step = [](ByteString, ByteString j, const Kont<Unit>& outer) {
      return outer(std::move(j), platform::unit);
    };
    auto kk = detail::localKont<Unit, ByteString>(step, ks, nullptr);
    return gather.run(std::move(in), kk);
  });
}

namespace detail {

ByteString restoreInput(const ByteString& i, const ChunkList& recorded) {
  if (recorded.empty()) return i;
  std::vector<ByteString> all{i};
  for (ByteString& c : recorded.toVector()) all.push_back(std::move(c));
  // One new chunk, even when only one of the parts is non-empty.
  std::size_t total = 0;
  for (const auto& c : all) total += c.size();
  return ByteString::create(total, [&](Word8* dst) {
    for (const auto& c : all) {
      if (c.empty()) continue;
      std::memcpy(dst, c.data(), c.size());
      dst += c.size();
    }
  });
}

String isolateShortMessage(Int consumed, Int expected) {
  String msg = U"isolate: the decoder consumed ";
  platform::showDecimal(consumed, msg);
  msg += U" bytes which is less than the expected ";
  platform::showDecimal(expected, msg);
  msg += U" bytes";
  return msg;
}

}  // namespace detail

Get<Int64> bytesRead() {
  static const Get<Int64> g([](ByteString in, const Kont<Int64>& ks) -> Result {
    KontPtr<Int64> k = ks.share();
    Int64 have = in.length();
    return Result::BytesRead(have, [in, k](Int64 count) { return (*k)(in, count); });
  });
  return g;
}

namespace {

Result remainingFrom(ByteString in, ChunkList collected, KontPtr<Int64> ks) {
  return Result::Partial([in, collected, ks](std::optional<ByteString> c) -> Result {
    if (c) return remainingFrom(in, collected.snoc(std::move(*c)), ks);
    std::vector<ByteString> parts{in};
    for (ByteString& p : collected.toVector()) parts.push_back(std::move(p));
    ByteString all = ByteString::concat(parts);
    Int64 n = all.length();
    return (*ks)(std::move(all), n);
  });
}

}  // namespace

Get<Int64> remaining() {
  static const Get<Int64> g([](ByteString in, const Kont<Int64>& ks) {
    return remainingFrom(std::move(in), ChunkList(), ks.share());
  });
  return g;
}

Get<bool> isEmpty() {
  static const Get<bool> g([](ByteString in, const Kont<bool>& ks) -> Result {
    if (!in.empty()) return ks(std::move(in), false);
    KontPtr<bool> k = ks.share();
    platform::Lazy<Result> atEnd([in, k] { return detail::resolve((*k)(in, true)); });
    return awaitInput(std::move(atEnd), [k](ByteString c) { return (*k)(std::move(c), false); });
  });
  return g;
}

Get<ByteString> getByteString(Int n) {
  if (n <= 0) {
    return Get<ByteString>(
        [](ByteString in, const Kont<ByteString>& ks) { return ks(std::move(in), ByteString()); });
  }
  Get<ByteString> gather = gatherN(n);
  return Get<ByteString>([n, gather](ByteString in, const Kont<ByteString>& ks) -> Result {
    if (in.length() >= n) {
      ByteString first = in.take(n);
      in.unsafeDropInPlace(static_cast<std::size_t>(n));
      return ks(std::move(in), std::move(first));
    }
    auto step = [n](ByteString, ByteString j, const Kont<ByteString>& outer) {
      ByteString first = j.take(n);
      j.unsafeDropInPlace(static_cast<std::size_t>(n));
      return outer(std::move(j), std::move(first));
    };
    auto kk = detail::localKont<ByteString, ByteString>(step, ks, nullptr);
    return gather.run(std::move(in), kk);
  });
}

}  // namespace data_binary_get_internal
