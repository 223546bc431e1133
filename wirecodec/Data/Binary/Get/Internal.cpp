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

std::vector<ByteString> ChunkList::since(const ChunkList& mark) const {
  std::vector<ByteString> out;
  for (const Cell* c = last_.get(); c && c != mark.last_.get(); c = c->prev.get())
    out.push_back(c->chunk);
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

ByteString restoreInput(const ByteString& i, const std::vector<ByteString>& recorded) {
  if (recorded.empty()) return i;
  // One new chunk, even when only one of the parts is non-empty.
  std::size_t total = i.size();
  for (const auto& c : recorded) total += c.size();
  return ByteString::create(total, [&](Word8* dst) {
    if (!i.empty()) {
      std::memcpy(dst, i.data(), i.size());
      dst += i.size();
    }
    for (const auto& c : recorded) {
      if (c.empty()) continue;
      std::memcpy(dst, c.data(), c.size());
      dst += c.size();
    }
  });
}

// ---- The driver's stack of walker frames ------------------------------------------------------
//
// The frames of the walkers whose inner decoders are running, innermost on top, with the state of
// each isolate apart from them (so that feeding one never copies the frames above it). The stack
// is a persistent value: every suspended state holds its own, and resuming one changes no other.

namespace {

struct FrameCell {
  FrameCell(std::shared_ptr<const Frame> f, ChunkList m, std::shared_ptr<const FrameCell> b)
      : frame(std::move(f)), mark(std::move(m)), below(std::move(b)) {}
  FrameCell(const FrameCell&) = delete;
  FrameCell& operator=(const FrameCell&) = delete;
  ~FrameCell() { platform::releaseIteratively(std::move(below)); }
  std::shared_ptr<const Frame> frame;
  ChunkList mark;  // a recording frame: the log of its region when it began
  std::shared_ptr<const FrameCell> below;
};

// An isolate's state: left of its n bytes not yet given to its inner decoder, the outer input it
// holds, and the log of the chunks it gave while recording frames watch its region.
struct IsoCell {
  Int size = 0;
  Int left = 0;
  ByteString held;
  ChunkList log;
  int recorders = 0;
  std::shared_ptr<const IsoCell> below;
  IsoCell() = default;
  IsoCell(const IsoCell&) = default;
  IsoCell& operator=(const IsoCell&) = delete;
  ~IsoCell() { platform::releaseIteratively(std::move(below)); }
};

using IsoPtr = std::shared_ptr<const IsoCell>;

struct Machine {
  std::shared_ptr<const FrameCell> frames;
  IsoPtr isos;      // the isolates among the frames, innermost first
  ChunkList log;    // the chunks fed from outside while recording frames outside every isolate
  int recorders = 0;  // watch

  void push(const std::shared_ptr<const Frame>& f) {
    ChunkList mark;
    switch (f->kind) {
      case Frame::Kind::Label:
        break;
      case Frame::Kind::Record:
        if (isos) {
          auto top = std::make_shared<IsoCell>(*isos);
          mark = top->log;
          ++top->recorders;
          isos = std::move(top);
        } else {
          mark = log;
          ++recorders;
        }
        break;
      case Frame::Kind::Isolate: {
        auto cell = std::make_shared<IsoCell>();
        cell->size = f->size;
        cell->left = f->size;
        cell->held = f->held;
        cell->below = isos;
        isos = std::move(cell);
        break;
      }
    }
    frames = std::make_shared<const FrameCell>(f, std::move(mark), frames);
  }

  // Pops the top frame, whose inner decoder ended with fin, and gives what follows.
  Result pop(const Result& fin) {
    std::shared_ptr<const FrameCell> cell = frames;
    frames = cell->below;
    FrameEnd e;
    switch (cell->frame->kind) {
      case Frame::Kind::Label:
        break;
      case Frame::Kind::Record:
        e.mark = cell->mark;
        if (isos) {
          e.log = isos->log;
          auto top = std::make_shared<IsoCell>(*isos);
          if (--top->recorders == 0) top->log = ChunkList();
          isos = std::move(top);
        } else {
          e.log = log;
          if (--recorders == 0) log = ChunkList();
        }
        break;
      case Frame::Kind::Isolate:
        e.left = isos->left;
        e.held = isos->held;
        isos = isos->below;
        break;
    }
    return cell->frame->end(fin, e);
  }
};

// The isolate c with piece arriving from below (c holds nothing and wants more): it keeps what
// passes its limit, and piece becomes what it gives on.
IsoPtr passInto(const IsoCell& c, ByteString& piece, IsoPtr below) {
  auto n = std::make_shared<IsoCell>(c);
  n->below = std::move(below);
  if (piece.length() > n->left) {
    n->held = piece.drop(n->left);
    piece = piece.take(n->left);
    n->left = 0;
  } else {
    n->left -= piece.length();
  }
  if (n->recorders > 0) n->log = n->log.snoc(piece);
  return n;
}

// The isolate s gives from what it holds; piece becomes what it gives.
IsoPtr takeFrom(const IsoCell& s, ByteString& piece) {
  auto n = std::make_shared<IsoCell>(s);
  if (s.held.length() <= s.left) {
    piece = s.held;
    n->held = ByteString();
    n->left -= piece.length();
  } else {
    piece = s.held.take(s.left);
    n->held = s.held.drop(s.left);
    n->left = 0;
  }
  if (n->recorders > 0) n->log = n->log.snoc(piece);
  return n;
}

// piece passes up through the isolates path (innermost first), which sit on base.
IsoPtr passUp(const std::vector<const IsoCell*>& path, ByteString& piece, IsoPtr base) {
  for (auto it = path.rbegin(); it != path.rend(); ++it) base = passInto(**it, piece, base);
  return base;
}

Result runMachine(Machine m, Result d);

// The inner decoder waits for input that only the outside can give.
struct Waiting {
  Machine m;
  platform::SharedFunction<Result(std::optional<ByteString>)> k;
  platform::Lazy<Result> atEnd;
};

Result waitFrom(const std::shared_ptr<const Waiting>& w) {
  return Result::Partial([w](std::optional<ByteString> c) -> Result {
    if (!c) return w->atEnd.force();
    if (c->empty()) return waitFrom(w);
    Machine m = w->m;
    ByteString piece = std::move(*c);
    if (m.recorders > 0) m.log = m.log.snoc(piece);
    if (m.isos) {
      std::vector<const IsoCell*> path;
      for (const IsoCell* i = m.isos.get(); i; i = i->below.get()) path.push_back(i);
      m.isos = passUp(path, piece, nullptr);
    }
    Result next = w->k(std::move(piece));
    return runMachine(std::move(m), std::move(next));
  });
}

Result waitOutside(const Machine& m, platform::SharedFunction<Result(std::optional<ByteString>)> k) {
  platform::Lazy<Result> atEnd([m, k] { return runMachine(m, k(std::nullopt)); });
  return waitFrom(std::make_shared<const Waiting>(Waiting{m, std::move(k), std::move(atEnd)}));
}

Result runMachine(Machine m, Result d) {
  while (true) {
    switch (d.tag()) {
      case Result::Tag::Bounce: {
        if (d.bounced().frame) m.push(d.bounced().frame);
        Result next = d.bounced().next();
        d = std::move(next);
        continue;
      }
      case Result::Tag::Done:
      case Result::Tag::Fail: {
        if (!m.frames) return d;
        Result next = m.pop(d);
        d = std::move(next);
        continue;
      }
      case Result::Tag::BytesRead: {
        if (!m.frames) return d;
        auto k = d.bytesRead().k;
        if (m.isos) {
          // Answered by the innermost isolate: the bytes its inner decoder consumed.
          Int64 consumed = m.isos->size - m.isos->left - d.bytesRead().count;
          Result next = k(consumed);
          d = std::move(next);
          continue;
        }
        return Result::BytesRead(d.bytesRead().count,
                                 [m, k](Int64 n) { return runMachine(m, k(n)); });
      }
      case Result::Tag::Partial: {
        if (!m.frames) return d;
        auto k = d.partial().k;
        // The innermost isolate that holds input or has given all its bytes answers; the
        // isolates above it pass what it gives on. With none, the outside is asked.
        std::vector<const IsoCell*> path;
        const IsoCell* s = m.isos.get();
        while (s && s->left > 0 && s->held.empty()) {
          path.push_back(s);
          s = s->below.get();
        }
        if (!s) return waitOutside(m, std::move(k));
        if (s->left == 0) {
          Result next = k(std::nullopt);
          d = std::move(next);
          continue;
        }
        ByteString piece;
        IsoPtr source = takeFrom(*s, piece);
        m.isos = passUp(path, piece, std::move(source));
        Result next = k(std::move(piece));
        d = std::move(next);
        continue;
      }
    }
  }
}

}  // namespace

Result runFrames(Result d) {
  int saved = depth;
  depth = 0;
  try {
    Result r = runMachine(Machine(), std::move(d));
    depth = saved;
    return r;
  } catch (...) {
    depth = saved;
    throw;
  }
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
