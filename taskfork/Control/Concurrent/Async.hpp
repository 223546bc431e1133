// Control.Concurrent.Async
//
// The public face of asynchronous tasks: the names of Control.Concurrent.Async.Internal that an
// application uses (handles, starting, waiting, cancelling, scoped tasks, linking, the runners,
// the wrappers and the concurrent mapping), without the building blocks (`asyncUsing`,
// `withAsyncUsing`, `rawForkIO`, `rawForkOn`, `forkRepeat`, `concurrentlyPrime`, `catchAll`,
// `tryAll`, `cancelMany`).
//
//   namespace ca = foundry::control_concurrent_async;
//   ca::withAsync([] { return 6 * 7; }, [](const ca::Async<int>& a) { return ca::wait(a); });  // 42
//   ca::concurrently([] { return 1; }, [] { return 2; });                                      // (1, 2)
#pragma once

#include "Control/Concurrent/Async/Internal.hpp"

namespace foundry::control_concurrent_async {

using control_concurrent_async_internal::Async;
using control_concurrent_async_internal::AsyncCancelled;
using control_concurrent_async_internal::AsyncK;
using control_concurrent_async_internal::ExceptionInLinkedThread;
using control_concurrent_async_internal::Outcome;
using control_concurrent_async_internal::asyncThreadId;
using control_concurrent_async_internal::compareAsyncs;

using control_concurrent_async_internal::async;
using control_concurrent_async_internal::asyncBound;
using control_concurrent_async_internal::asyncOn;
using control_concurrent_async_internal::asyncOnWithUnmask;
using control_concurrent_async_internal::asyncWithUnmask;

using control_concurrent_async_internal::withAsync;
using control_concurrent_async_internal::withAsyncBound;
using control_concurrent_async_internal::withAsyncOn;
using control_concurrent_async_internal::withAsyncOnWithUnmask;
using control_concurrent_async_internal::withAsyncWithUnmask;

using control_concurrent_async_internal::poll;
using control_concurrent_async_internal::pollSTM;
using control_concurrent_async_internal::wait;
using control_concurrent_async_internal::waitAny;
using control_concurrent_async_internal::waitAnyCatch;
using control_concurrent_async_internal::waitAnyCatchSTM;
using control_concurrent_async_internal::waitAnySTM;
using control_concurrent_async_internal::waitBoth;
using control_concurrent_async_internal::waitBothSTM;
using control_concurrent_async_internal::waitCatch;
using control_concurrent_async_internal::waitCatchSTM;
using control_concurrent_async_internal::waitEither;
using control_concurrent_async_internal::waitEither_;
using control_concurrent_async_internal::waitEitherCatch;
using control_concurrent_async_internal::waitEitherCatchSTM;
using control_concurrent_async_internal::waitEitherSTM;
using control_concurrent_async_internal::waitEitherSTM_;
using control_concurrent_async_internal::waitSTM;

using control_concurrent_async_internal::cancel;
using control_concurrent_async_internal::cancelWith;
using control_concurrent_async_internal::uninterruptibleCancel;
using control_concurrent_async_internal::waitAnyCancel;
using control_concurrent_async_internal::waitAnyCatchCancel;
using control_concurrent_async_internal::waitEitherCancel;
using control_concurrent_async_internal::waitEitherCatchCancel;

using control_concurrent_async_internal::isCancel;
using control_concurrent_async_internal::link;
using control_concurrent_async_internal::link2;
using control_concurrent_async_internal::link2Only;
using control_concurrent_async_internal::linkOnly;

using control_concurrent_async_internal::concurrently;
using control_concurrent_async_internal::concurrently_;
using control_concurrent_async_internal::concurrentlyE;
using control_concurrent_async_internal::race;
using control_concurrent_async_internal::race_;

using control_concurrent_async_internal::forConcurrently;
using control_concurrent_async_internal::forConcurrently_;
using control_concurrent_async_internal::mapConcurrently;
using control_concurrent_async_internal::mapConcurrently_;
using control_concurrent_async_internal::replicateConcurrently;
using control_concurrent_async_internal::replicateConcurrently_;

using control_concurrent_async_internal::Concurrently;
using control_concurrent_async_internal::ConcurrentlyE;
using control_concurrent_async_internal::ConcurrentlyEK;
using control_concurrent_async_internal::ConcurrentlyEK2;
using control_concurrent_async_internal::ConcurrentlyK;

}  // namespace foundry::control_concurrent_async
