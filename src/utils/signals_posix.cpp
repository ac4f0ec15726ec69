#include <pthread.h>

#include <array>
#include <thread>

#include "utils/signals.hpp"

namespace utils {

namespace {

constexpr std::array<int, 4> kPosixTerminationSignals = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

pthread_t signal_thread;

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kPosixTerminationSignals) sigaddset(&set, sig);
  return set;
}

// Threads started before the first registration do not block the signals; one that lands there
// is passed on to the signal thread, where it stays pending until sigwait takes it.
void Forward(int sig) { pthread_kill(signal_thread, sig); }

void TakeDefaultAction(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  // Every one of these signals ends the process by default.
  raise(sig);
}

void WaitForSignals() {
  const sigset_t set = TerminationSet();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (SignalHandler handler = ListenerFor(sig)) {
      handler(sig);
    } else {
      TakeDefaultAction(sig);
    }
  }
}

}  // namespace

const std::span<const int> TerminationSignals{kPosixTerminationSignals};

void StartSignalSource() {
  const sigset_t set = TerminationSet();
  // Threads started from here on inherit the blocked set, the signal thread among them.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread thread(WaitForSignals);
  signal_thread = thread.native_handle();
  thread.detach();
  struct sigaction action {};
  action.sa_handler = Forward;
  sigemptyset(&action.sa_mask);
  for (int sig : kPosixTerminationSignals) sigaction(sig, &action, nullptr);
}

// Raised on the signal thread, where the signals are blocked, it stays pending until the thread's
// next sigwait takes it; raised elsewhere, it is forwarded there.
void RaiseSignal(int sig) { std::raise(sig); }

}  // namespace utils
