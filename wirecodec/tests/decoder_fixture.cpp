/*
 * Runs a test body on a thread of the given stack size and waits for it, handing any exception it
 * throws back to the caller.
 */
#include "decoder_fixture.hpp"

#include <pthread.h>

#include <exception>

namespace fixture {

void onSmallStack(const std::function<void()>& f, std::size_t stackBytes) {
  struct Job {
    const std::function<void()>* f;
    std::exception_ptr failure;
  } job{&f, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t t;
  auto body = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    try {
      (*j->f)();
    } catch (...) {
      // An exception leaving a thread's start function would end the process, so it is carried
      // across in the job.
      j->failure = std::current_exception();
    }
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, body, &job), 0);
  // The thread holds a pointer to the local job, so it must finish before this function returns.
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace fixture
