#include <platform/bytes/builder.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace foundry::platform {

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

// The builder's own append node: the driver unfolds it itself, without entering it.
class AppendNode : public BuilderNode {
 public:
  AppendNode(Builder a, Builder b)
      : BuilderNode(AppendTag{}), first(std::move(a)), second(std::move(b)) {}
  BuildOutcome enter(BuildDriver&, BufferRange&) const override { return BuildOutcome::finished(); }
  Builder first;
  Builder second;
  bool run = false;  // a RunNode

 protected:
  AppendNode(Builder a, Builder b, bool isRun) : AppendNode(std::move(a), std::move(b)) {
    run = isRun;
  }
};

// A run of builders appended one after another, as a chain of appends onto its end makes them.
// The builders of a chain are prefixes of one run: three builders (the append node's two and the
// one appended to them), then a log of the bounded writes appended since, fused as they come:
// each is stored at once, its bytes kept with its room. A builder of the run carries in its
// payload how many bytes of the log its prefix has; appending a bounded write to the longest
// prefix adds to the log in place (the bytes of a prefix never change), so a chain of appends
// costs no node and no item per append, and running it copies bytes. The log holds no builder,
// so a run never holds itself.
//
// The log is a list of blocks; an entry is a header byte (its length, the top bit set when its
// room differs, which then follows in a byte), then its bytes; a block ends where a zero byte
// stands where a header would. Only the thread that made the run appends to it in place (others
// append with a node of their own), so appending takes no atomic operation.
//
// The appending thread is told by a number of its own, never reused.
std::atomic<Word64> runOwners{0};
[[gnu::tls_model("initial-exec")]] constinit thread_local Word64 runOwner = 0;
inline Word64 thisRunOwner() noexcept {
  Word64 t = runOwner;
  if (t == 0) t = runOwner = runOwners.fetch_add(1, std::memory_order_relaxed) + 1;
  return t;
}

class RunNode final : public AppendNode {
 public:
  static constexpr std::size_t kFirstBlock = 256;
  static constexpr std::size_t kLastBlock = 65536;
  // The largest room a fused write may ask for (so it writes at most as many bytes; the header
  // holds the length in 7 bits).
  static constexpr std::size_t kMaxRoom = 127;
  static constexpr std::size_t kSlack = 16;

  struct Block {
    Block* next;
    std::size_t size;  // bytes of data
    Word8* data() noexcept { return reinterpret_cast<Word8*>(this + 1); }
    const Word8* data() const noexcept { return reinterpret_cast<const Word8*>(this + 1); }
  };

  RunNode(Builder a, Builder b, Builder c)
      : AppendNode(std::move(a), std::move(b), true), owner_(thisRunOwner()) {
    third = std::move(c);
  }
  ~RunNode() override {
    for (Block* k = head_; k != nullptr;) {
      Block* next = k->next;
      ::operator delete(k);
      k = next;
    }
  }
  void destroy() const noexcept override { delete this; }

  // Stores the bounded write w of v when the longest prefix has n bytes of the log: true, with n
  // advanced past its entry; false (nothing changed) otherwise.
  [[gnu::always_inline]] bool tryAppend(std::size_t& n, const BoundedWrite& w, Word64 v) const {
    // The owner first: no other thread reads used_.
    if (owner_ != thisRunOwner() || w.room > kMaxRoom || used_ != n) return false;
    auto* self = const_cast<RunNode*>(this);
    std::size_t entry = 2 + w.room;
    if (!tail_ || tail_->size - at_ < entry + 1) self->addBlock(entry + 1);
    Word8* h = tail_->data() + at_;
    Word8* start = h + 1;
    Word8* end = w.store(v, start);
    auto len = static_cast<std::size_t>(end - start);
    FOUNDRY_ASSERT(len <= w.room);
    if (len == 0 && w.room == 0) return true;  // writes nothing and asks for no room
    if (len != w.room) {
      // Shorter than its room: the room follows the header, the bytes move up one.
      std::memmove(start + 1, start, len);
      ++start;
      h[1] = static_cast<Word8>(w.room);
      h[0] = static_cast<Word8>(len | 0x80);
    } else {
      h[0] = static_cast<Word8>(len);
    }
    std::size_t size = static_cast<std::size_t>(start - h) + len;
    self->at_ += size;
    tail_->data()[self->at_] = 0;  // the block's end, until the next entry
    n += size;
    self->used_ = n;
    return true;
  }

  const Block* head() const noexcept { return head_; }
  Builder third;

 private:
  void addBlock(std::size_t least) {
    std::size_t size = tail_ ? std::min(tail_->size * 2, kLastBlock) : kFirstBlock;
    size = std::max(size, least);
    // The slack after the data lets the walk copy 16 bytes at a time.
    auto* k = static_cast<Block*>(::operator new(sizeof(Block) + size + kSlack));
    k->next = nullptr;
    k->size = size;
    k->data()[0] = 0;
    if (tail_) {
      tail_->next = k;  // the old block's end marker already stands at its end
    } else {
      head_ = k;
    }
    tail_ = k;
    at_ = 0;
  }
  Word64 owner_;          // the thread that appends in place
  std::size_t used_ = 0;  // log bytes of the longest prefix (the owner's alone)
  Block* head_ = nullptr;
  Block* tail_ = nullptr;
  std::size_t at_ = 0;  // the next entry's place in the last block
};

// The walk over a prefix of a run: its three builders (any other than a bounded write that fits
// is run by the driver as a child), then `left` bytes of its log, copied entry by entry, each
// where its room is free.
class RunTask final : public BuildTask {
 public:
  RunTask(const RunNode& r, std::size_t left) noexcept : run_(r), left_(left) {}
  BuildOutcome run(BuildDriver&, BufferRange& c) override {
    while (item_ < 3) {
      const Builder& b = item_ == 0 ? run_.first : item_ == 1 ? run_.second : run_.third;
      ++item_;
      if (b.empty() || b.tryWriteInline(c.next, c.end)) continue;
      return BuildOutcome::child(b);
    }
    if (left_ == 0) return BuildOutcome::finished();
    if (!block_) {
      block_ = run_.head();
      at_ = block_->data();
    }
    const Word8* p = at_;
    Word8* out = c.next;
    Word8* const end = c.end;
    std::size_t left = left_;
    while (left != 0) {
      Word8 h = *p;
      if (h == 0) {
        block_ = block_->next;
        p = block_->data();
        continue;
      }
      std::size_t len = h & 0x7F;
      bool other = (h & 0x80) != 0;
      std::size_t room = other ? p[1] : len;
      if (static_cast<std::size_t>(end - out) < room) {
        at_ = p;
        left_ = left;
        c.next = out;
        return BuildOutcome::bufferFull(room);
      }
      const Word8* src = p + 1 + (other ? 1 : 0);
      if (static_cast<std::size_t>(end - out) >= RunNode::kSlack && len <= RunNode::kSlack) {
        std::memcpy(out, src, RunNode::kSlack);  // past len: bytes the next entry overwrites
      } else {
        std::memcpy(out, src, len);
      }
      out += len;
      std::size_t size = static_cast<std::size_t>(src - p) + len;
      p += size;
      left -= size;
    }
    c.next = out;
    left_ = 0;
    return BuildOutcome::finished();
  }

 private:
  const RunNode& run_;
  std::size_t left_;
  int item_ = 0;
  const RunNode::Block* block_ = nullptr;
  const Word8* at_ = nullptr;
};

// The interpreter of one run of a builder: a loop over an explicit stack of pending builders and
// tasks. Entries on the stack refer to builders without owning them: the root owns the tree, and
// a task owns the elements it produces until the work above it is done. The interpreter is the
// run's mutable state, owned by the one resumption step that can go on with it.
class BuildInterpreter : public Counted, public BuildDriver {
 public:
  BuildInterpreter(Builder root, BuildStep continuation)
      : cur_(slotOf(root)), continuation_(std::move(continuation)), root_(std::move(root)) {}
  ~BuildInterpreter() override { dropTasks(); }

  // Runs from r until the builder needs a buffer, inserts a chunk or has finished.
  BuildSignal go(BufferRange r);

  // The continuation an interpreter hands to a builder function: it gives control back to it.
  static const BuildStep& returnStep();

  struct Slot {
    std::uintptr_t word = 0;
    Word64 payload = 0;
  };
  // a then b (both not empty): onto the end of a's run when a is its longest prefix.
  static Builder append(Builder a, Builder b);
  static Slot slotOf(const Builder& b) noexcept { return Slot{b.word_, b.payload_}; }
  // The next thing to run: the top of the stack, which stays there if it is a task.
  Slot pop() noexcept {
    if (stack_.empty()) return Slot{};
    Slot s = stack_.back();
    if ((s.word & kTagMask) != kTaskTag) stack_.pop_back();
    return s;
  }
  static BuildTask* taskOf(Slot s) noexcept {
    return reinterpret_cast<BuildTask*>(s.word - kTaskTag);
  }
  void dropTasks() noexcept {
    for (const Slot& s : stack_) {
      if ((s.word & kTagMask) == kTaskTag) delete taskOf(s);
    }
    stack_.clear();
  }
  BuildStep resumeStep() {
    return
        [self = Ref<BuildInterpreter>::share(this)](BufferRange r) { return running(self).go(r); };
  }
  // The run's state, which only the step that holds it touches.
  static BuildInterpreter& running(const Ref<BuildInterpreter>& r) noexcept {
    return const_cast<BuildInterpreter&>(*r);
  }
  BuildSignal finish(BufferRange c) {
    cur_ = Slot{};
    if (!continuation_) return BuildSignal::done(c.next);
    BuildStep k = std::move(continuation_);
    continuation_ = nullptr;
    return k(c);
  }

  std::vector<Slot> stack_;
  Slot cur_;
  BuildStep raw_;
  ByteString insert_;
  BuildStep continuation_;
  Builder root_;
};

namespace {

// Copies what fits of [src, src + left) to c, advancing both; true when all is copied.
bool copySome(const Word8*& src, std::size_t& left, BufferRange& c) noexcept {
  std::size_t n = left < c.room() ? left : c.room();
  if (n != 0) std::memcpy(c.next, src, n);
  c.next += n;
  src += n;
  left -= n;
  return left == 0;
}

// The rest of a byte string being copied across buffers; the bytes belong to a node.
class CopyTask final : public BuildTask {
 public:
  CopyTask(const Word8* src, std::size_t left) noexcept : src_(src), left_(left) {}
  BuildOutcome run(BuildDriver&, BufferRange& c) override {
    if (copySome(src_, left_, c)) return BuildOutcome::finished();
    return BuildOutcome::bufferFull(1);
  }

 private:
  const Word8* src_;
  std::size_t left_;
};

// Copies what fits now and leaves a task for the rest.
BuildOutcome copyBytes(BuildDriver& d, BufferRange& c, const Word8* src, std::size_t n) {
  if (!copySome(src, n, c)) d.pushTask(std::make_unique<CopyTask>(src, n));
  return BuildOutcome::finished();
}

// The bytes of a strict or a short byte string, always copied.
template <class Bytes>
class CopyNode : public BuilderNode {
 public:
  explicit CopyNode(Bytes bytes) : bytes_(std::move(bytes)) {}
  BuildOutcome enter(BuildDriver& d, BufferRange& c) const override {
    return copyBytes(d, c, bytes_.data(), bytes_.size());
  }

 private:
  Bytes bytes_;
};

class InsertNode : public BuilderNode {
 public:
  explicit InsertNode(ByteString bs) : bs_(std::move(bs)) {}
  BuildOutcome enter(BuildDriver& d, BufferRange&) const override {
    d.setInsert(bs_);
    return BuildOutcome::insert();
  }

 private:
  ByteString bs_;
};

// The walk over the chunks of a lazy byte string: each chunk is reached, and produced, in turn.
class LazyTask final : public BuildTask {
 public:
  LazyTask(std::size_t maxCopy, LazyByteString rest) : maxCopy_(maxCopy), rest_(std::move(rest)) {}
  BuildOutcome run(BuildDriver& d, BufferRange& c) override {
    for (;;) {
      if (left_ != 0 && !copySome(src_, left_, c)) return BuildOutcome::bufferFull(1);
      auto step = rest_.uncons();
      if (!step) return BuildOutcome::finished();
      chunk_ = std::move(step->first);
      rest_ = std::move(step->second);
      if (chunk_.size() > maxCopy_) {
        d.setInsert(chunk_);
        return BuildOutcome::insert();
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

class LazyNode : public BuilderNode {
 public:
  LazyNode(std::size_t maxCopy, LazyByteString lbs) : maxCopy_(maxCopy), lbs_(std::move(lbs)) {}
  BuildOutcome enter(BuildDriver& d, BufferRange&) const override {
    d.pushTask(std::make_unique<LazyTask>(maxCopy_, lbs_));
    return BuildOutcome::finished();
  }

 private:
  std::size_t maxCopy_;
  LazyByteString lbs_;
};

class FunctionNode : public BuilderNode {
 public:
  explicit FunctionNode(std::function<BuildStep(BuildStep)> f) : f_(std::move(f)) {}
  BuildOutcome enter(BuildDriver& d, BufferRange&) const override {
    d.setRaw(f_(BuildInterpreter::returnStep()));
    return BuildOutcome::raw();
  }

 private:
  std::function<BuildStep(BuildStep)> f_;
};

BuildInterpreter& interpreter(BuildDriver& d) noexcept { return static_cast<BuildInterpreter&>(d); }

}  // namespace

const BuildStep& BuildInterpreter::returnStep() {
  static const BuildStep step = [](BufferRange r) {
    BuildSignal s = BuildSignal::done(r.next);
    s.returned_ = true;
    return s;
  };
  return step;
}

BuildSignal BuildInterpreter::go(BufferRange r) {
  BufferRange c = r;
  Slot cur = cur_;
  for (;;) {
    if (raw_) {
      // A step of a builder function: it runs under this loop, and its signals pass through
      // with resumptions that come back here.
      BuildStep step = std::move(raw_);
      raw_ = nullptr;
      BuildSignal sig = step(c);
      switch (sig.kind_) {
        case BuildSignal::Kind::Done:
          if (!sig.returned_) {
            // The step did not continue: the output ends here.
            dropTasks();
            cur_ = Slot{};
            continuation_ = nullptr;
            return BuildSignal::done(sig.next_);
          }
          FOUNDRY_ASSERT(sig.next_ >= c.next && sig.next_ <= c.end);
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
      case kTaskTag: {
        BuildTask* t = taskOf(cur);
        BuildOutcome o = t->run(*this, c);
        switch (o.kind) {
          case BuildOutcome::Kind::Finished:
            FOUNDRY_ASSERT(!stack_.empty() && stack_.back().word == cur.word);
            stack_.pop_back();
            delete t;
            cur = pop();
            break;
          case BuildOutcome::Kind::Child:
            cur = slotOf(*o.childBuilder);
            break;
          case BuildOutcome::Kind::BufferFull:
            cur_ = cur;
            return BuildSignal::bufferFull(o.room, c.next, resumeStep());
          case BuildOutcome::Kind::Insert:
            cur_ = cur;
            return BuildSignal::insertChunk(c.next, std::move(insert_), resumeStep());
          case BuildOutcome::Kind::Raw:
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
        if (n->append_) {
          const auto* a = static_cast<const AppendNode*>(n);
          if (a->run) {
            pushTask(std::make_unique<RunTask>(*static_cast<const RunNode*>(a), cur.payload));
            cur = pop();
            break;
          }
          if (!a->second.empty()) stack_.push_back(slotOf(a->second));
          cur = slotOf(a->first);
          break;
        }
        BuildOutcome o = n->enter(*this, c);
        switch (o.kind) {
          case BuildOutcome::Kind::Finished:
          case BuildOutcome::Kind::Raw:
            cur = pop();
            break;
          case BuildOutcome::Kind::Child:
            cur = slotOf(*o.childBuilder);
            break;
          case BuildOutcome::Kind::Insert:
            cur_ = pop();
            return BuildSignal::insertChunk(c.next, std::move(insert_), resumeStep());
          case BuildOutcome::Kind::BufferFull:
            FOUNDRY_UNREACHABLE("a node asked for room; only tasks may");
        }
        break;
      }
    }
  }
}

}  // namespace detail

void BuildDriver::push(const Builder& b) {
  if (!b.empty()) detail::interpreter(*this).stack_.push_back(detail::BuildInterpreter::slotOf(b));
}

void BuildDriver::pushNode(const BuilderNode& n) {
  detail::interpreter(*this).stack_.push_back({reinterpret_cast<std::uintptr_t>(&n), 0});
}

void BuildDriver::pushTask(std::unique_ptr<BuildTask> t) {
  auto& stack = detail::interpreter(*this).stack_;
  // Room first, so that the push below cannot throw and leak the task; grown geometrically, as
  // tasks of nested runs may pile up.
  if (stack.size() == stack.capacity()) stack.reserve(std::max<std::size_t>(16, 2 * stack.size()));
  stack.push_back({reinterpret_cast<std::uintptr_t>(t.release()) | detail::kTaskTag, 0});
}

void BuildDriver::setInsert(ByteString chunk) noexcept {
  detail::interpreter(*this).insert_ = std::move(chunk);
}

void BuildDriver::setRaw(BuildStep step) noexcept {
  detail::interpreter(*this).raw_ = std::move(step);
}

Builder Builder::fromFunction(std::function<BuildStep(BuildStep)> f) {
  return fromNode(makeCounted<detail::FunctionNode>(std::move(f)));
}

BuildStep runBuilder(const Builder& b, BuildStep k) {
  auto d = makeCounted<detail::BuildInterpreter>(b, std::move(k));
  return [d](BufferRange r) { return detail::BuildInterpreter::running(d).go(r); };
}

// What `appendBuilders` does when b is not fused onto a (appendBuilders, inline, tries that): a
// run made from a plain append node and b, or else an append node.
Builder detail::BuildInterpreter::append(Builder a, Builder b) {
  if (a.isNode() && a.node()->append_) {
    const auto* an = static_cast<const AppendNode*>(a.node());
    if (!an->run) {
      Builder r = Builder::fromNode(
          Ref<BuilderNode>::adopt(new RunNode(an->first, an->second, std::move(b))));
      r.payload_ = 0;
      return r;
    }
  }
  return Builder::fromNode(makeCounted<AppendNode>(std::move(a), std::move(b)));
}

// Only a bounded write goes into a run in place, fused into its log: a builder that holds a node
// may hold the run itself, which would then keep itself alive.
bool detail::fuseBounded(Builder& a, const Builder& b) {
  if (!a.node()->append_) return false;
  const auto* an = static_cast<const AppendNode*>(a.node());
  const auto* w = reinterpret_cast<const BoundedWrite*>(b.word_ - kInlineTag);
  return an->run && static_cast<const RunNode*>(an)->tryAppend(a.payload_, *w, b.payload_);
}

Builder detail::appendNodes(Builder a, Builder b) {
  return BuildInterpreter::append(std::move(a), std::move(b));
}

Builder byteStringCopy(const ByteString& bs) {
  if (bs.empty()) return {};
  return Builder::fromNode(makeCounted<detail::CopyNode<ByteString>>(bs));
}

Builder byteStringInsert(const ByteString& bs) {
  return Builder::fromNode(makeCounted<detail::InsertNode>(bs));
}

Builder byteStringThreshold(std::size_t maxCopy, const ByteString& bs) {
  return bs.size() > maxCopy ? byteStringInsert(bs) : byteStringCopy(bs);
}

Builder lazyByteStringThreshold(std::size_t maxCopy, const LazyByteString& lbs) {
  return Builder::fromNode(makeCounted<detail::LazyNode>(maxCopy, lbs));
}

Builder shortByteString(const ShortByteString& s) {
  if (s.empty()) return {};
  return Builder::fromNode(makeCounted<detail::CopyNode<ShortByteString>>(s));
}

namespace {

// The state of one conversion to a lazy byte string, handed from each produced chunk to the
// thunk of the next. The chunk being filled is [start, end) of the current buffer up to where
// the builder has written; `start` is also where the builder writes next.
// It is a counted object owned by the thunk of the next chunk; only that thunk touches it.
class Chunker : public Counted {
 public:
  Chunker(const Builder& b, AllocationStrategy s)
      : step_(runBuilder(b, BuildStep())), strategy_(s) {}

  static LazyByteString rest(const Ref<Chunker>& self) {
    return LazyByteString::deferred([self] { return const_cast<Chunker&>(*self).produce(self); });
  }

 private:
  // Runs the builder until at least one chunk is ready.
  LazyByteString produce(const Ref<Chunker>& self) {
    for (;;) {
      BuildSignal sig = step_(BufferRange{start_, end_});
      Word8* p = sig.next();
      FOUNDRY_ASSERT(buffer_ ? (p >= start_ && p <= end_) : p == nullptr);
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
  if (b.empty()) return {};
  return Chunker::rest(makeCounted<Chunker>(b, strategy));
}

}  // namespace foundry::platform
