#include <platform/bytes/builder.hpp>

#include <algorithm>

namespace platform {

BuildSignal BuildSignal::done(Word8* next) noexcept { return BuildSignal(Kind::Done, next); }

BuildSignal BuildSignal::bufferFull(std::size_t minSize, Word8* next, BuildStep resume) {
  BuildSignal s(Kind::BufferFull, next);
  s.minSize_ = minSize;
  s.resume_ = std::move(resume);
  return s;
}

BuildSignal BuildSignal::insertChunk(Word8* next, ByteString chunk, BuildStep resume) {
  BuildSignal s(Kind::InsertChunk, next);
  s.chunk_ = std::move(chunk);
  s.resume_ = std::move(resume);
  return s;
}

namespace detail {

namespace {

class AppendNode final : public BuilderNode {
 public:
  AppendNode(Builder a, Builder b) : BuilderNode(true), first(std::move(a)), second(std::move(b)) {}
  // The driver unfolds appends itself.
  Outcome enter(Driver&, Cursor&) const override { return Outcome::finished(); }
  Builder first;
  Builder second;
};

// The rest of a byte string being copied across buffers; the bytes belong to a node.
class CopyFrame final : public Frame {
 public:
  CopyFrame(const Word8* src, std::size_t left) noexcept : src_(src), left_(left) {}
  Outcome run(Driver&, Cursor& c) override {
    if (copySome(src_, left_, c)) return Outcome::finished();
    return Outcome::bufferFull(1);
  }

 private:
  const Word8* src_;
  std::size_t left_;
};

// Copies what fits now and leaves a frame for the rest.
Outcome copyBytes(Driver& d, Cursor& c, const Word8* src, std::size_t n) {
  if (!copySome(src, n, c)) d.pushFrame(std::make_unique<CopyFrame>(src, n));
  return Outcome::finished();
}

class CopyNode final : public BuilderNode {
 public:
  explicit CopyNode(ByteString bs) : bs_(std::move(bs)) {}
  Outcome enter(Driver& d, Cursor& c) const override {
    return copyBytes(d, c, bs_.data(), bs_.size());
  }

 private:
  ByteString bs_;
};

class ShortCopyNode final : public BuilderNode {
 public:
  explicit ShortCopyNode(ShortByteString s) : s_(std::move(s)) {}
  Outcome enter(Driver& d, Cursor& c) const override {
    return copyBytes(d, c, s_.data(), s_.size());
  }

 private:
  ShortByteString s_;
};

class InsertNode final : public BuilderNode {
 public:
  explicit InsertNode(ByteString bs) : bs_(std::move(bs)) {}
  Outcome enter(Driver& d, Cursor&) const override {
    d.setInsert(bs_);
    return Outcome::insert();
  }

 private:
  ByteString bs_;
};

// The walk over the chunks of a lazy byte string: each chunk is reached, and produced, in turn.
class LazyFrame final : public Frame {
 public:
  LazyFrame(std::size_t maxCopy, LazyByteString rest) : maxCopy_(maxCopy), rest_(std::move(rest)) {}
  Outcome run(Driver& d, Cursor& c) override {
    for (;;) {
      if (left_ != 0 && !copySome(src_, left_, c)) return Outcome::bufferFull(1);
      auto step = rest_.uncons();
      if (!step) return Outcome::finished();
      chunk_ = std::move(step->first);
      rest_ = std::move(step->second);
      if (chunk_.size() > maxCopy_) {
        d.setInsert(chunk_);
        return Outcome::insert();
      }
      src_ = chunk_.data();
      left_ = chunk_.size();
    }
  }

 private:
  std::size_t maxCopy_;
  LazyByteString rest_;
  ByteString chunk_;
  const Word8* src_ = nullptr;
  std::size_t left_ = 0;
};

class LazyNode final : public BuilderNode {
 public:
  LazyNode(std::size_t maxCopy, LazyByteString lbs) : maxCopy_(maxCopy), lbs_(std::move(lbs)) {}
  Outcome enter(Driver& d, Cursor&) const override {
    d.pushFrame(std::make_unique<LazyFrame>(maxCopy_, lbs_));
    return Outcome::finished();
  }

 private:
  std::size_t maxCopy_;
  LazyByteString lbs_;
};

class FunctionNode final : public BuilderNode {
 public:
  explicit FunctionNode(std::function<BuildStep(BuildStep)> f) : f_(std::move(f)) {}
  Outcome enter(Driver& d, Cursor&) const override {
    d.setRaw(f_(Driver::returnStep()));
    return Outcome::raw();
  }

 private:
  std::function<BuildStep(BuildStep)> f_;
};

}  // namespace

Driver::Driver(Builder root, BuildStep continuation)
    : cur_(slotOf(root)), continuation_(std::move(continuation)), root_(std::move(root)) {}

Driver::~Driver() {
  for (const Slot& s : stack_) {
    if ((s.word & kTagMask) == kFrameTag) delete reinterpret_cast<Frame*>(s.word - kFrameTag);
  }
}

const BuildStep& Driver::returnStep() {
  static const BuildStep step = [](BufferRange r) {
    BuildSignal s = BuildSignal::done(r.next);
    s.returned_ = true;
    return s;
  };
  return step;
}

Driver::Slot Driver::slotOf(const Builder& b) noexcept {
  return Slot{BuilderAccess::word(b), BuilderAccess::payload(b)};
}

void Driver::push(const Builder& b) {
  if (BuilderAccess::word(b) != 0) stack_.push_back(slotOf(b));
}

void Driver::pushNode(const BuilderNode& n) {
  stack_.push_back(Slot{reinterpret_cast<std::uintptr_t>(&n), 0});
}

void Driver::pushFrame(std::unique_ptr<Frame> f) {
  stack_.push_back(Slot{reinterpret_cast<std::uintptr_t>(f.get()) | kFrameTag, 0});
  f.release();
}

// The next thing to run: the top of the stack, which stays there if it is a frame.
Driver::Slot Driver::pop() noexcept {
  if (stack_.empty()) return Slot{};
  Slot s = stack_.back();
  if ((s.word & kTagMask) != kFrameTag) stack_.pop_back();
  return s;
}

BuildStep Driver::resumeStep() {
  return [self = shared_from_this()](BufferRange r) { return self->go(r); };
}

BuildSignal Driver::finish(Cursor c) {
  cur_ = Slot{};
  if (!continuation_) return BuildSignal::done(c.next);
  BuildStep k = std::move(continuation_);
  continuation_ = nullptr;
  return k(BufferRange{c.next, c.end});
}

BuildSignal Driver::go(BufferRange r) {
  Cursor c{r.next, r.end};
  Slot cur = cur_;
  for (;;) {
    if (raw_) {
      // A step of a builder function: it runs under this loop, and its signals pass through
      // with resumptions that come back here.
      BuildStep step = std::move(raw_);
      raw_ = nullptr;
      BuildSignal sig = step(BufferRange{c.next, c.end});
      switch (sig.kind_) {
        case BuildSignal::Kind::Done:
          if (!sig.returned_) {
            // The step did not continue: the output ends here.
            for (const Slot& s : stack_) {
              if ((s.word & kTagMask) == kFrameTag)
                delete reinterpret_cast<Frame*>(s.word - kFrameTag);
            }
            stack_.clear();
            cur_ = Slot{};
            continuation_ = nullptr;
            return BuildSignal::done(sig.next_);
          }
          PLATFORM_ASSERT(sig.next_ >= c.next && sig.next_ <= c.end);
          c.next = sig.next_;
          break;
        case BuildSignal::Kind::BufferFull:
          raw_ = std::move(sig.resume_);
          cur_ = cur;
          return BuildSignal::bufferFull(sig.minSize_, sig.next_, resumeStep());
        case BuildSignal::Kind::InsertChunk:
          raw_ = std::move(sig.resume_);
          cur_ = cur;
          return BuildSignal::insertChunk(sig.next_, std::move(sig.chunk_), resumeStep());
      }
    }
    switch (cur.word & kTagMask) {
      case kInlineTag: {
        const auto* w = reinterpret_cast<const BoundedWrite*>(cur.word - kInlineTag);
        if (c.room() < w->room) {
          cur_ = cur;
          return BuildSignal::bufferFull(w->room, c.next, resumeStep());
        }
        c.next = w->store(cur.payload, c.next);
        cur = pop();
        break;
      }
      case kFrameTag: {
        auto* f = reinterpret_cast<Frame*>(cur.word - kFrameTag);
        Outcome o = f->run(*this, c);
        switch (o.kind) {
          case Outcome::Kind::Finished:
            PLATFORM_ASSERT(!stack_.empty() && stack_.back().word == cur.word);
            stack_.pop_back();
            delete f;
            cur = pop();
            break;
          case Outcome::Kind::Child:
            cur = slotOf(*o.childBuilder);
            break;
          case Outcome::Kind::BufferFull:
            cur_ = cur;
            return BuildSignal::bufferFull(o.room, c.next, resumeStep());
          case Outcome::Kind::Insert:
            cur_ = cur;
            return BuildSignal::insertChunk(c.next, std::move(insert_), resumeStep());
          case Outcome::Kind::Raw:
            break;
        }
        break;
      }
      default: {
        if (cur.word == 0) {
          if (stack_.empty()) return finish(c);
          cur = pop();
          break;
        }
        const auto* n = reinterpret_cast<const BuilderNode*>(cur.word);
        if (n->isAppend()) {
          const auto* a = static_cast<const AppendNode*>(n);
          push(a->second);
          cur = slotOf(a->first);
          break;
        }
        Outcome o = n->enter(*this, c);
        switch (o.kind) {
          case Outcome::Kind::Finished:
          case Outcome::Kind::Raw:
            cur = pop();
            break;
          case Outcome::Kind::Child:
            cur = slotOf(*o.childBuilder);
            break;
          case Outcome::Kind::Insert:
            cur_ = pop();
            return BuildSignal::insertChunk(c.next, std::move(insert_), resumeStep());
          case Outcome::Kind::BufferFull:
            PLATFORM_ASSERT(!"a node asked for room; only frames may");
            break;
        }
        break;
      }
    }
  }
}

}  // namespace detail

Builder Builder::fromFunction(std::function<BuildStep(BuildStep)> f) {
  return detail::BuilderAccess::adopt(new detail::FunctionNode(std::move(f)));
}

BuildStep runBuilder(const Builder& b, BuildStep k) {
  auto d = std::make_shared<detail::Driver>(b, std::move(k));
  return [d](BufferRange r) { return d->go(r); };
}

Builder appendBuilders(Builder a, Builder b) {
  if (detail::BuilderAccess::word(a) == 0) return b;
  if (detail::BuilderAccess::word(b) == 0) return a;
  return detail::BuilderAccess::adopt(new detail::AppendNode(std::move(a), std::move(b)));
}

Builder byteStringCopy(const ByteString& bs) {
  if (bs.empty()) return {};
  return detail::BuilderAccess::adopt(new detail::CopyNode(bs));
}

Builder byteStringInsert(const ByteString& bs) {
  return detail::BuilderAccess::adopt(new detail::InsertNode(bs));
}

Builder byteStringThreshold(std::size_t maxCopy, const ByteString& bs) {
  return bs.size() > maxCopy ? byteStringInsert(bs) : byteStringCopy(bs);
}

Builder lazyByteStringThreshold(std::size_t maxCopy, const LazyByteString& lbs) {
  return detail::BuilderAccess::adopt(new detail::LazyNode(maxCopy, lbs));
}

Builder shortByteString(const ShortByteString& s) {
  if (s.empty()) return {};
  return detail::BuilderAccess::adopt(new detail::ShortCopyNode(s));
}

namespace {

// The state of one conversion to a lazy byte string, handed from each produced chunk to the
// thunk of the next. The chunk being filled is [start, end) of the current buffer up to where
// the builder has written; `start` is also where the builder writes next.
class Chunker {
 public:
  Chunker(const Builder& b, AllocationStrategy s)
      : step_(runBuilder(b, BuildStep())), strategy_(s) {}

  static LazyByteString rest(const std::shared_ptr<Chunker>& self) {
    return LazyByteString::deferred([self] { return self->produce(self); });
  }

 private:
  // Runs the builder until at least one chunk is ready.
  LazyByteString produce(const std::shared_ptr<Chunker>& self) {
    for (;;) {
      BuildSignal sig = step_(BufferRange{start_, end_});
      Word8* p = sig.next();
      PLATFORM_ASSERT(buffer_ ? (p >= start_ && p <= end_) : p == nullptr);
      ByteString c = buffer_ ? ByteString(buffer_, start_, static_cast<std::size_t>(p - start_))
                             : ByteString();
      start_ = p;
      switch (sig.kind()) {
        case BuildSignal::Kind::Done: {
          step_ = nullptr;
          c = trimmed(c);
          buffer_.reset();
          return LazyByteString::chunk(std::move(c), LazyByteString());
        }
        case BuildSignal::Kind::BufferFull:
          step_ = sig.takeResume();
          newBuffer(sig.minSize());
          if (!c.empty()) return LazyByteString::chunk(std::move(c), rest(self));
          break;
        case BuildSignal::Kind::InsertChunk: {
          // The chunk ends where it stands; the rest of the buffer is kept for what follows.
          step_ = sig.takeResume();
          const ByteString& inserted = sig.chunk();
          if (c.empty() && inserted.empty()) break;
          return LazyByteString::chunk(std::move(c), LazyByteString::chunk(inserted, rest(self)));
        }
      }
    }
  }

  void newBuffer(std::size_t minSize) {
    std::size_t size = firstBuffer_ ? strategy_.firstSize : strategy_.laterSize;
    size = std::max({size, minSize, std::size_t{1}});
    firstBuffer_ = false;
    std::shared_ptr<Word8> storage = ByteString::allocate(size);
    start_ = storage.get();
    end_ = start_ + size;
    buffer_ = std::move(storage);
  }

  // The last chunk of a buffer it fills less than half of is copied, so that the buffer can go.
  ByteString trimmed(const ByteString& c) const {
    if (c.empty() || c.data() != buffer_.get()) return c;
    if (c.size() * 2 > static_cast<std::size_t>(end_ - buffer_.get())) return c;
    return ByteString::copy(c.data(), c.size());
  }

  BuildStep step_;
  AllocationStrategy strategy_;
  std::shared_ptr<const Word8> buffer_;
  Word8* start_ = nullptr;
  Word8* end_ = nullptr;
  bool firstBuffer_ = true;
};

}  // namespace

LazyByteString toLazyByteString(const Builder& b, AllocationStrategy strategy) {
  if (detail::BuilderAccess::word(b) == 0) return {};
  return Chunker::rest(std::make_shared<Chunker>(b, strategy));
}

}  // namespace platform
