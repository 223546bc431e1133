// platform/system/timer.hpp
//
// The runtime's interval timer: the process-wide ticker of a runtime that switches between its
// own threads. This runtime's threads are the system's and the kernel switches them, so no signal
// or thread ticks here: the timer is the runtime's record of whether it runs. It runs from the
// start; the steps that replace the process image (an exec) stop it just before they act, and
// nothing starts it again unless a caller does.
//
//   platform::timerRunning();   // true
//   platform::stopTimer();
//   platform::timerRunning();   // false
//
// Thread-safety: any thread may stop, start or read it; it is one process-wide state.
#pragma once

namespace platform {

// Stops the timer; stopping a stopped timer does nothing.
void stopTimer() noexcept;
// Starts the timer again; starting a running timer does nothing.
void startTimer() noexcept;
// Whether the timer runs.
[[nodiscard]] bool timerRunning() noexcept;

}  // namespace platform
