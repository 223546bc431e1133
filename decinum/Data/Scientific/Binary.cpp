/*
 * Turns an exact decimal number into bytes and back, coefficient first and exponent second, both
 * in one tagged integer layout. When writing, a builder node tries to put a whole value into the
 * current buffer and otherwise hands over to a resumable task, which keeps its position in its own
 * fields between buffers. When reading, a value that lies complete in the chunk is decoded
 * straight from it; if not, the untouched input goes to a reader composed from the Integer reader.
 * Both reading paths have to give the same number for the same bytes, so they must change
 * together.
 */
#include "Data/Scientific/Binary.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include <platform/bytes/builder_protocol.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::data_binary_class {

namespace {

using data_scientific::Scientific;
using platform::BufferRange;
using platform::BuildDriver;
using platform::BuildOutcome;

// ---- Writing ----

Word8* storeBE64(Word64 v, Word8* p) noexcept {
  for (int i = 7; i >= 0; --i) *p++ = static_cast<Word8>(v >> (8 * i));
  return p;
}

// One number in the Integer form, ready to write: the head group (5 bytes small, 10 large) and
// the magnitude's bytes.
struct Form {
  bool small = true;
  Word64 head = 0;  // the small value's 32 bits, or the large form's count
  Word8 sign = 1;
  Word8 inlineBytes[8] = {};
  std::vector<Word8> bigBytes;
  // Points into this object or its own vector, so a Form has to stay where it was filled: a plain
  // copy would still point at the source's storage.
  const Word8* bytes = inlineBytes;

  [[nodiscard]] std::size_t headSize() const noexcept { return small ? 5 : 10; }
  // A small form keeps its value in `head`, so the count is forced to 0 here; otherwise that value
  // would be taken for a length.
  [[nodiscard]] Word64 count() const noexcept { return small ? 0 : head; }
  [[nodiscard]] Word64 size() const noexcept { return headSize() + count(); }

  // Takes bytes off the low end until nothing is left, so the last byte stored is never zero: 2^31
  // gives 00 00 00 80 and a count of 4.
  void setMagnitude(Word64 m) noexcept {
    std::size_t k = 0;
    for (; m != 0; m >>= 8) inlineBytes[k++] = static_cast<Word8>(m);
    head = k;
    bytes = inlineBytes;
  }
  void of(Int v) noexcept {
    small = v >= -2147483648LL && v <= 2147483647LL;
    if (small) {
      // Going through Word32 keeps the upper half of `head` clear: -2 is held as FFFFFFFE, not
      // sign-extended to 64 bits.
      head = static_cast<Word32>(static_cast<Int32>(v));
      return;
    }
    sign = v > 0 ? 1 : 0xFF;
    // The subtraction is unsigned because -2^63 has no positive Int; modulo 2^64 it gives the
    // right magnitude, 2^63.
    setMagnitude(v < 0 ? 0 - static_cast<Word64>(v) : static_cast<Word64>(v));
  }
  void of(const Integer& v) {
    if (v.fitsInt()) return of(v.toInt());
    small = false;
    sign = v.sign() > 0 ? 1 : 0xFF;
    bigBytes = v.magnitudeLE();
    // Set after the assignment, since filling the vector may move its storage.
    bytes = bigBytes.data();
    head = bigBytes.size();
  }
  Word8* writeHead(Word8* p) const noexcept {
    if (small) {
      *p = 0;
      Word32 h = static_cast<Word32>(head);
      for (int i = 3; i >= 0; --i) p[4 - i] = static_cast<Word8>(h >> (8 * i));
      return p + 5;
    }
    p[0] = 1;
    p[1] = sign;
    return storeBE64(head, p + 2);
  }
  Word8* writeAll(Word8* p) const noexcept {
    p = writeHead(p);
    std::memcpy(p, bytes, static_cast<std::size_t>(count()));
    return p + count();
  }
};

// Writes values across buffers, group by group: an optional list count (8 bytes), then each
// value's two forms. A value whose bytes all fit the buffer is written at once.
class ValuesTask final : public platform::BuildTask {
 public:
  ValuesTask(const Scientific* xs, std::size_t n, bool withCount)
      : xs_(xs), n_(n), withCount_(withCount) {}

  // Resumable: returning `bufferFull` leaves the position in the fields, and the next call carries
  // on from there. A stage advances just after its bytes are written, so no group is repeated or
  // skipped.
  BuildOutcome run(BuildDriver&, BufferRange& free) override {
    if (withCount_) {
      if (free.room() < 8) return BuildOutcome::bufferFull(8);
      free.next = storeBE64(static_cast<Word64>(n_), free.next);
      withCount_ = false;
    }
    for (;;) {
      if (stage_ == 0) {
        if (i_ == n_) return BuildOutcome::finished();
        forms_[0].of(xs_[i_].coefficient());
        forms_[1].of(xs_[i_].base10Exponent());
        if (free.room() >= forms_[0].size() + forms_[1].size()) {
          free.next = forms_[1].writeAll(forms_[0].writeAll(free.next));
          ++i_;
          continue;
        }
        // The value does not fit whole, so it goes out in pieces. A stage other than 0 also keeps
        // later calls from encoding the forms again.
        stage_ = 1;
        form_ = 0;
        done_ = 0;
      }
      const Form& f = forms_[form_];
      if (stage_ == 1) {
        if (free.room() < f.headSize()) return BuildOutcome::bufferFull(f.headSize());
        free.next = f.writeHead(free.next);
        stage_ = 2;
      }
      // `done_` never passes the count, so this cannot go below zero. A small form has count 0 and
      // falls straight through to the next form.
      Word64 left = f.count() - done_;
      if (left > 0) {
        if (free.room() == 0) return BuildOutcome::bufferFull(1);
        auto k = static_cast<std::size_t>(std::min<Word64>(left, free.room()));
        std::memcpy(free.next, f.bytes + done_, k);
        free.next += k;
        done_ += k;
        continue;
      }
      done_ = 0;
      if (form_ == 0) {
        form_ = 1;
        stage_ = 1;
      } else {
        stage_ = 0;
        ++i_;
      }
    }
  }

 private:
  // Borrowed from the node that made the task; the array has to stay alive and in place until the
  // last value is written.
  const Scientific* xs_;
  std::size_t n_;
  bool withCount_;
  std::size_t i_ = 0;
  int stage_ = 0;  // 0: next value; 1: the head of forms_[form_]; 2: its magnitude bytes
  int form_ = 0;
  Word64 done_ = 0;
  Form forms_[2];
};

class ValueNode : public platform::BuilderNode {
 public:
  explicit ValueNode(const Scientific& s) : s_(s) {}
  BuildOutcome enter(BuildDriver& d, BufferRange& free) const override {
    {
      Form c, e;
      c.of(s_.coefficient());
      e.of(s_.base10Exponent());
      if (free.room() >= c.size() + e.size()) {
        free.next = e.writeAll(c.writeAll(free.next));
        return BuildOutcome::finished();
      }
    }
    // Nothing has been written at this point, so the task can start from the value's first byte.
    d.pushTask(std::make_unique<ValuesTask>(&s_, 1, false));
    return BuildOutcome::finished();
  }

 private:
  Scientific s_;
};

class ListNode : public platform::BuilderNode {
 public:
  explicit ListNode(std::vector<Scientific> xs) : xs_(std::move(xs)) {}
  BuildOutcome enter(BuildDriver& d, BufferRange&) const override {
    // The count is written by the task too, so an empty list still produces eight zero bytes.
    d.pushTask(std::make_unique<ValuesTask>(xs_.data(), xs_.size(), true));
    return BuildOutcome::finished();
  }

 private:
  std::vector<Scientific> xs_;
};

// ---- Reading ----

Word64 loadBE(const Word8* p, int n) noexcept {
  Word64 v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
Word64 loadLE(const Word8* p, std::size_t n) noexcept {
  Word64 v = 0;
  for (std::size_t i = n; i > 0; --i) v = (v << 8) | p[i - 1];
  return v;
}

// The large form's sign, count and magnitude after its tag, when all are in [p, end).
bool largeInPlace(const Word8*& p, const Word8* end, bool& negative, const Word8*& mag,
                  std::size_t& k) {
  // Nine bytes are the sign and the 8-byte count; `p` already stands after the tag.
  if (end - p < 9) return false;
  negative = p[0] != 1;
  auto count = static_cast<Int64>(loadBE(p + 1, 8));
  // The count is compared with the bytes that remain, not added to a pointer, so a huge count
  // cannot overflow. `p` moves only on success.
  if (count < 0 || count > end - (p + 9)) return false;
  mag = p + 9;
  k = static_cast<std::size_t>(count);
  p = mag + k;
  return true;
}

bool coefficientInPlace(const Word8*& p, const Word8* end, Integer& out) {
  if (p == end) return false;
  if (*p == 0) {
    if (end - p < 5) return false;
    // The 32 bits are reinterpreted as signed before widening: FF FF FF FE becomes -2, not
    // 4294967294.
    out = Integer(static_cast<Int32>(static_cast<Word32>(loadBE(p + 1, 4))));
    p += 5;
    return true;
  }
  const Word8* q = p + 1;
  bool negative = false;
  const Word8* mag = nullptr;
  std::size_t k = 0;
  if (!largeInPlace(q, end, negative, mag, k)) return false;
  if (k <= 8) {
    // Up to eight bytes fit a Word64. A negative value down to -2^63 still fits Int, with 0 - m
    // giving the bit pattern of the lowest Int; larger magnitudes are negated as Integer.
    Word64 m = loadLE(mag, k);
    if (!negative)
      out = Integer(m);
    else if (m <= (Word64{1} << 63))
      out = Integer(static_cast<Int>(0 - m));
    else
      out = -Integer(m);
  } else {
    out = Integer::fromMagnitudeLE({mag, k}, negative);
  }
  p = q;
  return true;
}

// The exponent needs only the low 64 bits: (+-m) mod 2^64 is +-(m mod 2^64).
bool exponentInPlace(const Word8*& p, const Word8* end, Int& out) {
  if (p == end) return false;
  if (*p == 0) {
    if (end - p < 5) return false;
    out = static_cast<Int32>(static_cast<Word32>(loadBE(p + 1, 4)));
    p += 5;
    return true;
  }
  const Word8* q = p + 1;
  bool negative = false;
  const Word8* mag = nullptr;
  std::size_t k = 0;
  if (!largeInPlace(q, end, negative, mag, k)) return false;
  Word64 m = loadLE(mag, std::min<std::size_t>(k, 8));
  out = static_cast<Int>(negative ? 0 - m : m);
  p = q;
  return true;
}

namespace gi = data_binary_get_internal;

// Reads in place when the chunk holds the whole value, else field by field through the Integer
// reader (which gathers short fields across chunks).
struct ScientificGet : Get<Scientific>::Impl {
  explicit ScientificGet(Get<Scientific> s) : slow(std::move(s)) {}
  bool readInPlace(ByteString& in, std::optional<Scientific>& out) const override {
    const Word8* p = in.data();
    if (!Binary<Scientific>::getInPlace(p, in.data() + in.length(), out)) return false;
    // `p` has moved past both numbers, so the difference is exactly the bytes consumed.
    in.unsafeDropInPlace(static_cast<std::size_t>(p - in.data()));
    return true;
  }
  gi::Result run(const gi::detail::Owner&, ByteString in, const gi::Kont<Scientific>& ks) const override {
    std::optional<Scientific> v;
    // A failed attempt leaves `in` as it was, so the slow reader starts again from the value's
    // first byte and nothing is lost.
    if (readInPlace(in, v)) return ks(std::move(in), std::move(*v));
    return slow.run(std::move(in), ks);
  }
  Get<Scientific> slow;
};

}  // namespace

bool Binary<Scientific>::getInPlace(const Word8*& p, const Word8* end,
                                    std::optional<Scientific>& out) {
  // Works on a copy of the cursor: `p` and `out` change only once both halves have been read,
  // which lets the caller fall back.
  const Word8* q = p;
  Integer c;
  Int e = 0;
  if (!coefficientInPlace(q, end, c) || !exponentInPlace(q, end, e)) return false;
  out.emplace(std::move(c), e);
  p = q;
  return true;
}

Put Binary<Scientific>::put(const Scientific& s) {
  return data_binary_put::putBuilder(Builder::fromNode(platform::makeCounted<ValueNode>(s)));
}

Put Binary<Scientific>::putList(const std::vector<Scientific>& xs) {
  return data_binary_put::putBuilder(Builder::fromNode(platform::makeCounted<ListNode>(xs)));
}

Get<Scientific> Binary<Scientific>::get() {
  // Built once on the first call and never freed, so the unowned handles returned below stay valid
  // for the rest of the program.
  static const Get<Scientific>* g = [] {
    Get<Integer> integer = Binary<Integer>::get();
    Get<Scientific> slow = gi::bindG(integer, [integer](Integer c) {
      return gi::fmapG([c](const Integer& e) { return Scientific(c, e.toInt()); }, integer);
    });
    return new Get<Scientific>(Get<Scientific>::make<ScientificGet>(std::move(slow)));
  }();
  return Get<Scientific>::unowned(*g);
}

}  // namespace foundry::data_binary_class
