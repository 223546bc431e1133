// platform/bytes/builder_protocol.hpp
//
// The output builder's two extension protocols, for libraries that add kinds of output of their
// own (an encoder's bind, a format's record writer). Plain users of builders need only
// builder.hpp, which includes this header.
//
// Build steps (the step protocol): a step is given the free range of the current buffer, writes
// from its `next` on, and answers with a `BuildSignal`: done, buffer full (the room it needs and
// the step that goes on), or insert chunk (a byte string to place as a chunk of its own and the
// step that goes on). `Builder::fromFunction` turns a function from steps to steps into a builder.
//
// Builder nodes (the node protocol): a `BuilderNode` is a counted node that the driver of a run
// enters in its own loop, with no step in between. `enter(driver, free)` writes into `free`
// (advancing `free.next`) and answers a `BuildOutcome`; work that outlives the call (a walk over
// a range, a copy across buffers) goes on the driver's stack as a `BuildTask`, which the driver
// runs again whenever it is on top, until it answers finished. `Builder::fromNode` makes the
// builder of a node; `makeCounted` (counted.hpp) makes the node.
//
//   #include <platform/bytes/builder.hpp>
//   namespace platform = foundry::platform;
//   struct Twice : platform::BuilderNode {               // b's output, then b's output again
//     explicit Twice(platform::Builder x) : b(std::move(x)) {}
//     platform::BuildOutcome enter(platform::BuildDriver& d, platform::BufferRange&) const override {
//       d.push(b);                                       // runs after the child below
//       return platform::BuildOutcome::child(b);
//     }
//     platform::Builder b;
//   };
//   platform::Builder ab = platform::byteStringCopy(platform::ByteString::fromString("ab"));
//   auto twice = platform::Builder::fromNode(platform::makeCounted<Twice>(ab));   // "abab"
//
// What a node refers to stays alive while the builder runs (the running builder owns the node);
// the driver keeps references to builders without owning them, so a node hands it only builders
// it owns, or that a task it pushed owns until it has finished. Nodes are immutable and may be
// entered by several runs at once, on several threads; tasks belong to one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

class Builder;
class BuildSignal;
namespace detail {
class BuildInterpreter;
class AppendNode;
bool fuseBounded(Builder& a, const Builder& b);
}  // namespace detail

// ---- Build steps ------------------------------------------------------------------------------

// The free room of the current output buffer: bytes may be written from `next` up to `end`.
struct BufferRange {
  Word8* next;
  Word8* end;
  [[nodiscard]] std::size_t room() const noexcept { return static_cast<std::size_t>(end - next); }
};

// A build step: given the free range of the current buffer, it writes from `next` on and tells
// its driver what to do next. A step is run at most once, and a step that throws ends its run:
// running either again is a program fault.
using BuildStep = std::function<BuildSignal(BufferRange)>;

// What a build step answers.
class BuildSignal {
 public:
  enum class Kind { Done, BufferFull, InsertChunk };

  // The output ends at `next`.
  static BuildSignal done(Word8* next) noexcept;
  // The bytes up to `next` are written; `resume` goes on once given at least `minSize` bytes.
  static BuildSignal bufferFull(std::size_t minSize, Word8* next, BuildStep resume);
  // The bytes up to `next` end the current chunk, `chunk` follows as a chunk of its own, and
  // `resume` goes on after it.
  static BuildSignal insertChunk(Word8* next, ByteString chunk, BuildStep resume);

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] Word8* next() const noexcept { return next_; }
  // The least free room the resumption needs (buffer full only).
  [[nodiscard]] std::size_t minSize() const noexcept { return minSize_; }
  // The byte string to insert (insert chunk only).
  [[nodiscard]] const ByteString& chunk() const noexcept { return chunk_; }
  // The step to resume with (buffer full and insert chunk).
  [[nodiscard]] const BuildStep& resume() const noexcept { return resume_; }
  [[nodiscard]] BuildStep takeResume() noexcept { return std::move(resume_); }

 private:
  friend class detail::BuildInterpreter;
  BuildSignal(Kind k, Word8* next) noexcept : kind_(k), next_(next) {}
  Kind kind_;
  Word8* next_;
  std::size_t minSize_ = 0;
  ByteString chunk_;
  BuildStep resume_;
  bool returned_ = false;  // answered by the continuation a driver gave to a builder function
};

// ---- Builder nodes ----------------------------------------------------------------------------

class BuildDriver;

// What a node or a task tells the driver when it returns.
//   finished:   the node, or the task, is done; the driver goes on with the top of its stack
//               (which is where a node that pushed work left it);
//   child(b):   run b next: in place of a node, or before a task runs again;
//   bufferFull: (tasks only) run the task again once at least `room` bytes are free;
//   insert:     answer insert chunk with the byte string given to `BuildDriver::setInsert`; a
//               node is then done, a task runs again afterwards;
//   raw:        run the step given to `BuildDriver::setRaw`; a node is then replaced by it, a task
//               runs again when it has finished.
struct BuildOutcome {
  enum class Kind : std::uint8_t { Finished, Child, BufferFull, Insert, Raw };
  Kind kind;
  std::size_t room = 0;
  const Builder* childBuilder = nullptr;

  static BuildOutcome finished() noexcept { return {Kind::Finished}; }
  static BuildOutcome child(const Builder& b) noexcept { return {Kind::Child, 0, &b}; }
  static BuildOutcome bufferFull(std::size_t n) noexcept { return {Kind::BufferFull, n}; }
  static BuildOutcome insert() noexcept { return {Kind::Insert}; }
  static BuildOutcome raw() noexcept { return {Kind::Raw}; }
};

// A kind of builder: a counted node that the driver enters when its run reaches it. `enter`
// writes into `free` (advancing `free.next`, never past `free.end`) and may push work; a node
// may not answer `bufferFull` (a task does that).
class BuilderNode : public Counted {
 public:
  virtual BuildOutcome enter(BuildDriver& d, BufferRange& free) const = 0;

 protected:
  BuilderNode() noexcept = default;

 private:
  friend class detail::BuildInterpreter;
  friend class detail::AppendNode;
  friend bool detail::fuseBounded(Builder& a, const Builder& b);
  struct AppendTag {};
  explicit BuilderNode(AppendTag) noexcept : append_(true) {}
  bool append_ = false;  // the builder's own append node, which the driver unfolds itself
};

// Work of one run that outlives one call: a walk over a range, a copy across buffers. A task
// stays on the driver's stack until it answers finished, and runs whenever it is on top.
class BuildTask {
 public:
  BuildTask() = default;
  BuildTask(const BuildTask&) = delete;
  BuildTask& operator=(const BuildTask&) = delete;
  virtual ~BuildTask() = default;
  virtual BuildOutcome run(BuildDriver& d, BufferRange& free) = 0;
};

// The driver of one run, as nodes and tasks see it: it interprets the builder in a loop over a
// stack of pending builders and tasks, so that the C++ stack stays flat however deeply builders
// nest.
class BuildDriver {
 public:
  BuildDriver(const BuildDriver&) = delete;
  BuildDriver& operator=(const BuildDriver&) = delete;

  // Runs b once the current node's work is done, before what was pending; b must stay alive
  // until then (see the opening comment).
  void push(const Builder& b);
  // Runs node n (which the running builder keeps alive) once the current node's work is done.
  void pushNode(const BuilderNode& n);
  // Runs t next, until it answers finished.
  void pushTask(std::unique_ptr<BuildTask> t);
  // The byte string for an `insert` outcome and the step for a `raw` outcome.
  void setInsert(ByteString chunk) noexcept;
  void setRaw(BuildStep step) noexcept;

 private:
  friend class detail::BuildInterpreter;
  BuildDriver() = default;
  ~BuildDriver() = default;
};

}  // namespace foundry::platform
