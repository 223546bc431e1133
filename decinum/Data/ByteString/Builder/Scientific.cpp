/*
 * Turns a decimal number into a builder node that writes its text when the builder runs. The node
 * keeps only the arguments; on entry it lays the text out and, if that fits the current buffer,
 * writes it in one go. Otherwise it pushes a task that lays the text out again and writes it piece
 * by piece, keeping its position so that it can stop at a full buffer and resume.
 */
#include "Data/ByteString/Builder/Scientific.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include <platform/bytes/builder_ascii.hpp>
#include <platform/bytes/builder_protocol.hpp>
#include <platform/memory/counted.hpp>

#include "Data/detail/scientific_layout.hpp"

namespace foundry::data_bytestring_builder_scientific {

namespace {

using data_scientific::Scientific;
using data_scientific::detail::Layout;
using data_scientific::detail::Piece;
using platform::BufferRange;
using platform::BuildDriver;
using platform::BuildOutcome;
using platform::Int;
using platform::Word64;

// The text of a layout written across buffers: each piece as far as the buffer holds it, the
// rest in the next (asking for one byte), the exponent as one bounded write.
class LayoutTask final : public platform::BuildTask {
 public:
  LayoutTask(platform::FloatFormat f, std::optional<Int> decimals, const Scientific& s) {
    layout_.build(f, decimals, s);
  }
  // piece_ and done_ outlive a return with bufferFull, so the next call goes on where this one
  // stopped.
  BuildOutcome run(BuildDriver&, BufferRange& free) override {
    while (piece_ < layout_.size()) {
      const Piece& p = layout_[piece_];
      if (p.kind == Piece::Kind::Exponent) {
        // The exponent is never split: the whole room of the bounded write must be free before
        // anything is stored, so done_ stays 0 for this piece.
        if (free.room() < platform::int64DecWrite.room)
          return BuildOutcome::bufferFull(platform::int64DecWrite.room);
        free.next = platform::storeInt64Dec(static_cast<Int>(p.n), free.next);
        ++piece_;
        continue;
      }
      Word64 left = p.n - done_;
      if (free.room() == 0) return BuildOutcome::bufferFull(1);
      // With 10 zeros left and 4 bytes free, k is 4; the next turn finds no room and returns, and
      // the call after that starts with left = 6.
      auto k = static_cast<std::size_t>(std::min<Word64>(left, free.room()));
      if (p.kind == Piece::Kind::Text)
        std::memcpy(free.next, p.text + done_, k);
      else
        std::memset(free.next, '0', k);
      free.next += k;
      done_ += k;
      if (done_ == p.n) {
        ++piece_;
        done_ = 0;
      }
    }
    return BuildOutcome::finished();
  }

 private:
  Layout layout_;
  std::size_t piece_ = 0;
  Word64 done_ = 0;
};

class ScientificNode : public platform::BuilderNode {
 public:
  ScientificNode(platform::FloatFormat f, std::optional<Int> decimals, const Scientific& s)
      : f_(f), decimals_(decimals), s_(s) {}
  BuildOutcome enter(BuildDriver& d, BufferRange& free) const override {
    {
      Layout layout;
      layout.build(f_, decimals_, s_);
      if (layout.boundedLength(free.room())) {
        free.next = reinterpret_cast<platform::Word8*>(
            layout.writeAll(reinterpret_cast<char*>(free.next)));
        return BuildOutcome::finished();
      }
    }
    // The layout above ended with its block, so the task builds its own from the node's values.
    d.pushTask(std::make_unique<LayoutTask>(f_, decimals_, s_));
    return BuildOutcome::finished();
  }

 private:
  platform::FloatFormat f_;
  std::optional<Int> decimals_;
  Scientific s_;
};

}  // namespace

platform::Builder formatScientificBuilder(platform::FloatFormat format,
                                          std::optional<platform::Int> decimals,
                                          const data_scientific::Scientific& s) {
  return platform::Builder::fromNode(platform::makeCounted<ScientificNode>(format, decimals, s));
}

platform::Builder scientificBuilder(const data_scientific::Scientific& s) {
  return formatScientificBuilder(platform::FloatFormat::Generic, std::nullopt, s);
}

}  // namespace foundry::data_bytestring_builder_scientific
