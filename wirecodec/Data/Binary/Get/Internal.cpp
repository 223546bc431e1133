#include "Data/Binary/Get/Internal.hpp"

#include <algorithm>
#include <mutex>

namespace foundry::data_binary_get_internal {

using platform::ByteString;
using platform::Either;
using platform::Int;
using platform::Int64;
using platform::String;
using platform::Unit;
using platform::Word8;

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
  Cell(ByteString c, std::shared_ptr<const Cell> p)
      : chunk(std::move(c)), end((p ? p->end : 0) + chunk.length()), prev(std::move(p)) {}
  ~Cell() { platform::releaseIteratively(std::move(prev)); }
  ByteString chunk;
  Int end;  // the bytes of this chunk and of those before it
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

namespace {

constinit thread_local Int64 copiedByRestores = 0;

const Word8* endOf(const ByteString& b) noexcept { return b.data() + b.size(); }

// b is a suffix of a: empty, or a view of a's storage ending where a ends.
bool suffixOf(const ByteString& b, const ByteString& a) noexcept {
  return b.empty() || (b.owner() == a.owner() && endOf(b) == endOf(a) && b.size() <= a.size());
}

}  // namespace

Int64 restoredBytesCopied() noexcept { return copiedByRestores; }

// A stretch of one region's input held for the restores of its recording frames: `front` (the
// current chunk of the frame that began earliest among those restored) at [lo, lo + front size),
// then the chunks recorded after `mark` up to `tail`, up to hi. Bytes once written are never
// changed, so the chunks given out are views of the storage; each end grows into slack of the
// buffer's own size, so every byte is copied a bounded number of times. A restore it cannot
// serve so (a state resumed twice with different input, a current chunk from elsewhere) starts
// the buffer anew from what that restore gives back.
struct RestoreBuffer {
  using Cell = ChunkList::Cell;

  std::mutex lock;  // a suspended state may be resumed on several threads
  std::shared_ptr<Word8> storage;
  std::size_t cap = 0;
  std::size_t lo = 0;
  std::size_t hi = 0;
  ByteString front;
  ChunkList mark;
  ChunkList tail;

  static Int lengthOf(const Cell* c) noexcept { return c ? c->end : 0; }

  // The cells after `to` up to `from`, newest first; false when `to` is not an earlier state of
  // `from` (the walk stops once it is past to's length).
  static bool cellsBetween(const Cell* from, const Cell* to, std::vector<const Cell*>& out) {
    Int stop = lengthOf(to);
    for (const Cell* c = from; c != to; c = c->prev.get()) {
      if (!c || c->end < stop) return false;
      out.push_back(c);
    }
    return true;
  }

  // Room for f bytes before lo and b after hi.
  void reserve(std::size_t f, std::size_t b) {
    if (storage && lo >= f && cap - hi >= b) return;
    std::size_t size = hi - lo;
    std::size_t want = size + f + b;
    std::size_t newCap = 2 * want + 64;
    std::shared_ptr<Word8> fresh = ByteString::allocate(newCap);
    std::size_t newLo = (newCap - want) / 2 + f;
    if (size > 0) std::memcpy(fresh.get() + newLo, storage.get() + lo, size);
    copiedByRestores += static_cast<Int64>(size);
    storage = std::move(fresh);
    cap = newCap;
    hi = newLo + size;
    lo = newLo;
  }

  void prepend(const Word8* p, std::size_t n) {
    if (n == 0) return;
    lo -= n;
    std::memcpy(storage.get() + lo, p, n);
    copiedByRestores += static_cast<Int64>(n);
  }

  void append(const ByteString& c) {
    if (c.empty()) return;
    std::memcpy(storage.get() + hi, c.data(), c.size());
    hi += c.size();
    copiedByRestores += static_cast<Int64>(c.size());
  }

  ByteString viewFrom(std::size_t start) const {
    return ByteString(std::shared_ptr<const Word8>(storage), storage.get() + start, hi - start);
  }

  // Starts anew with in and the chunks after m up to log.
  ByteString fresh(const ByteString& in, const ChunkList& m, const ChunkList& log) {
    std::vector<const Cell*> cells;
    cellsBetween(log.last_.get(), m.last_.get(), cells);
    storage.reset();
    lo = hi = cap = 0;
    std::size_t total = in.size();
    for (const Cell* c : cells) total += c->chunk.size();
    reserve(0, total);
    append(in);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) append((*it)->chunk);
    front = in;
    mark = m;
    tail = log;
    return viewFrom(lo);
  }

  // in followed by the chunks after m up to log, as one chunk.
  ByteString give(const ByteString& in, const ChunkList& m, const ChunkList& log) {
    const Cell* markCell = m.last_.get();
    if (log.last_.get() == markCell) return in;  // nothing recorded
    std::lock_guard<std::mutex> guard(lock);
    if (!storage) return fresh(in, m, log);
    const Cell* ownMark = mark.last_.get();
    const std::size_t chunkStart = lo + front.size();
    // Where in ends: where the chunks after the buffer's mark begin (its frame began when as
    // many chunks were recorded), where those after an earlier mark begin (they and in go before
    // the buffer's front), or at the end of a chunk the buffer gave (its frame began after the
    // buffer's last restore).
    enum class At { Mark, Before, Tail } at;
    // The bytes to put before lo, nearest first.
    std::vector<std::pair<const Word8*, std::size_t>> before;
    bool takeFront = false;
    std::vector<const Cell*> cells;
    if (markCell == ownMark) {
      at = At::Mark;
      if (suffixOf(front, in) && in.size() > front.size()) {
        before.emplace_back(in.data(), in.size() - front.size());
        takeFront = true;
      } else if (!suffixOf(in, front) &&
                 (in.owner().get() != storage.get() || endOf(in) != storage.get() + chunkStart)) {
        return fresh(in, m, log);
      }
    } else if (cellsBetween(ownMark, markCell, cells)) {
      // The chunk nearest the buffer's front must end with it.
      at = At::Before;
      const ByteString& nearest = cells.front()->chunk;
      if (!suffixOf(front, nearest)) return fresh(in, m, log);
      before.emplace_back(nearest.data(), nearest.size() - front.size());
      for (std::size_t i = 1; i < cells.size(); ++i)
        before.emplace_back(cells[i]->chunk.data(), cells[i]->chunk.size());
      before.emplace_back(in.data(), in.size());
      takeFront = true;
    } else if (markCell == tail.last_.get() && in.owner().get() == storage.get() &&
               endOf(in) == storage.get() + hi) {
      at = At::Tail;
    } else {
      return fresh(in, m, log);
    }
    std::vector<const Cell*> after;
    if (!cellsBetween(log.last_.get(), tail.last_.get(), after)) return fresh(in, m, log);
    std::size_t f = 0;
    for (const auto& part : before) f += part.second;
    std::size_t b = 0;
    for (const Cell* c : after) b += c->chunk.size();
    const std::size_t frontSize = front.size();
    const std::size_t held = hi - lo;
    reserve(f, b);
    for (const auto& [p, n] : before) prepend(p, n);
    for (auto it = after.rbegin(); it != after.rend(); ++it) append((*it)->chunk);
    tail = log;
    if (takeFront) {
      front = in;
      mark = m;
    }
    std::size_t inEnd = at == At::Mark ? lo + f + frontSize
                        : at == At::Before ? lo + in.size()
                                           : lo + held;
    return viewFrom(inEnd - in.size());
  }
};

ByteString restoreInput(const ByteString& i, const FrameEnd& e) {
  return e.restores->give(i, e.mark, e.log);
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

// An isolate's state: the bytes of its n not yet given to its inner decoder are base - fed, where
// fed (Machine::fed) counts the bytes given from outside, which pass every isolate unless one cuts
// them at its limit; so a chunk that passes them all changes none. It also holds the outer input
// it has not passed on, and the log of what it gave while recording frames watch its region. Each
// cell caches what the search for a source of input needs about itself and the cells below.
struct IsoCell {
  Int size = 0;
  Int base = 0;
  ByteString held;
  ChunkList log;
  std::shared_ptr<RestoreBuffer> restores;  // while recorders watch
  int recorders = 0;
  Int minBase = 0;          // the least base here and below
  bool heldBelow = false;   // this cell or one below holds input
  bool recBelow = false;    // this cell or one below has recorders
  std::shared_ptr<const IsoCell> below;
  IsoCell() = default;
  IsoCell(const IsoCell&) = default;
  IsoCell& operator=(const IsoCell&) = delete;
  ~IsoCell() { platform::releaseIteratively(std::move(below)); }
};

using IsoPtr = std::shared_ptr<const IsoCell>;

// c placed on below, its caches made.
IsoPtr onTop(IsoCell c, IsoPtr below) {
  c.minBase = c.base;
  c.heldBelow = !c.held.empty();
  c.recBelow = c.recorders > 0;
  if (below) {
    c.minBase = std::min(c.minBase, below->minBase);
    c.heldBelow = c.heldBelow || below->heldBelow;
    c.recBelow = c.recBelow || below->recBelow;
  }
  c.below = std::move(below);
  return std::make_shared<const IsoCell>(std::move(c));
}

struct Machine {
  std::shared_ptr<const FrameCell> frames;
  IsoPtr isos;        // the isolates among the frames, innermost first
  Int fed = 0;        // bytes given from outside while isolates run
  ChunkList log;      // the chunks fed from outside while recording frames outside every isolate
  int recorders = 0;  // watch
  std::shared_ptr<RestoreBuffer> restores;  // what their restores give back

  void push(const std::shared_ptr<const Frame>& f) {
    ChunkList mark;
    switch (f->kind) {
      case Frame::Kind::Label:
        break;
      case Frame::Kind::Record:
        if (isos) {
          IsoCell top = *isos;
          mark = top.log;
          if (top.recorders++ == 0) top.restores = std::make_shared<RestoreBuffer>();
          isos = onTop(std::move(top), isos->below);
        } else {
          mark = log;
          if (recorders++ == 0) restores = std::make_shared<RestoreBuffer>();
        }
        break;
      case Frame::Kind::Isolate: {
        IsoCell cell;
        cell.size = f->size;
        cell.base = fed + f->size;
        cell.held = f->held;
        isos = onTop(std::move(cell), isos);
        break;
      }
    }
    frames = std::make_shared<const FrameCell>(f, std::move(mark), frames);
  }

  // Pops the top frame, whose inner decoder ended with fin, and gives what follows.
  Result pop(Result&& fin) {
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
          e.restores = isos->restores;
          IsoCell top = *isos;
          if (--top.recorders == 0) {
            top.log = ChunkList();
            top.restores.reset();
          }
          isos = onTop(std::move(top), isos->below);
        } else {
          e.log = log;
          e.restores = restores;
          if (--recorders == 0) {
            log = ChunkList();
            restores.reset();
          }
        }
        break;
      case Frame::Kind::Isolate:
        e.left = isos->base - fed;
        e.held = isos->held;
        isos = isos->below;
        break;
    }
    return cell->frame->end(std::move(fin), e);
  }
};

// The isolate c (holding nothing, wanting more) with piece arriving from below, its bytes left
// counted against before and then against after: it keeps what passes its limit, and piece
// becomes what it gives on.
IsoPtr passInto(const IsoCell& c, ByteString& piece, IsoPtr below, Int before, Int after) {
  IsoCell n = c;
  Int left = c.base - before;
  if (piece.length() > left) {
    n.held = piece.drop(left);
    piece = piece.take(left);
    left = 0;
  } else {
    left -= piece.length();
  }
  n.base = left + after;
  if (n.recorders > 0) n.log = n.log.snoc(piece);
  return onTop(std::move(n), std::move(below));
}

// The isolate s gives from what it holds; piece becomes what it gives.
IsoPtr takeFrom(const IsoCell& s, ByteString& piece, Int fed) {
  IsoCell n = s;
  Int left = s.base - fed;
  if (s.held.length() <= left) {
    piece = s.held;
    n.held = ByteString();
    left -= piece.length();
  } else {
    piece = s.held.take(left);
    n.held = s.held.drop(left);
    left = 0;
  }
  n.base = left + fed;
  if (n.recorders > 0) n.log = n.log.snoc(piece);
  return onTop(std::move(n), s.below);
}

// piece passes up through the isolates path (innermost first), which sit on base.
IsoPtr passUp(const std::vector<const IsoCell*>& path, ByteString& piece, IsoPtr base, Int before,
              Int after) {
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    base = passInto(**it, piece, std::move(base), before, after);
  return base;
}

// A chunk c from outside passes the isolates: only those from the lowest one that cuts it (or
// the lowest with recorders) upward change.
void passFromOutside(Machine& m, ByteString& piece) {
  Int before = m.fed;
  Int after = before + piece.length();
  m.fed = after;
  const IsoCell* top = m.isos.get();
  if (!top || (!top->recBelow && top->minBase >= after)) return;
  std::vector<const IsoCell*> path;
  const IsoCell* c = top;
  while (true) {
    path.push_back(c);
    const IsoCell* b = c->below.get();
    if (!b || (!b->recBelow && b->minBase >= after)) break;
    c = b;
  }
  m.isos = passUp(path, piece, path.back()->below, before, after);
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
    passFromOutside(m, piece);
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
        Result next = m.pop(std::move(d));
        d = std::move(next);
        continue;
      }
      case Result::Tag::BytesRead: {
        if (!m.frames) return d;
        auto k = d.bytesRead().k;
        if (m.isos) {
          // Answered by the innermost isolate: the bytes its inner decoder consumed.
          Int64 consumed = m.isos->size - (m.isos->base - m.fed) - d.bytesRead().count;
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
        const IsoCell* s = m.isos.get();
        if (!s || (s->minBase > m.fed && !s->heldBelow)) return waitOutside(m, std::move(k));
        std::vector<const IsoCell*> path;
        while (s->base > m.fed && s->held.empty()) {
          path.push_back(s);
          s = s->below.get();
        }
        if (s->base <= m.fed) {
          Result next = k(std::nullopt);
          d = std::move(next);
          continue;
        }
        ByteString piece;
        IsoPtr source = takeFrom(*s, piece, m.fed);
        m.isos = passUp(path, piece, std::move(source), m.fed, m.fed);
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
  return detail::takeOrGather(n, gatherN(n));
}

Get<ByteString> detail::takeOrGather(Int n, Get<ByteString> gather) {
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

}  // namespace foundry::data_binary_get_internal
