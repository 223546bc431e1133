// platform/core/detail/memo_failure.hpp
//
// What a memo cell (a deferred value, an element of a list or a vector computed on demand, a
// deferred chunk) keeps of its computation's failures. The computation's own failure is the
// value's: kept, and raised again on every read from any thread. An asynchronous exception
// (`SomeAsyncException`, system/thread.hpp) or a forced unwind (the thread's exit or
// cancellation) is what happened to the thread computing it, not to the value: it passes on at
// once, to that thread alone, and the cell goes back to unevaluated with its computation kept,
// so that a thread waiting for it, or the next read, computes it again.
#pragma once

namespace foundry::platform::detail {

// Whether the failure being handled must pass on at once (an asynchronous exception, or a forced
// unwind: an exception not of C++) instead of being kept in a deferred value. Call it inside a
// handler only; the system layer defines it (which exceptions are asynchronous is that layer's
// to say). A cell calls it in its catch-all, out of the computation's own path: a handler of
// `abi::__forced_unwind` would bind its reference to no object.
[[nodiscard]] bool failurePassesOn() noexcept;

}  // namespace foundry::platform::detail
