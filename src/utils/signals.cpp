#include "utils/signals.hpp"

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "message/printers.hpp"
#include "utils/exit.hpp"

namespace utils {

namespace {

struct Listener {
  int id;
  std::vector<int> signals;
  SignalHandler handler;
};

std::mutex listeners_mutex;
std::vector<Listener> listeners;
int next_id = 1;
pthread_t signal_thread;

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : TerminationSignals) sigaddset(&set, sig);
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
    SignalHandler handler;
    {
      std::lock_guard<std::mutex> lock(listeners_mutex);
      auto it = std::find_if(listeners.rbegin(), listeners.rend(), [sig](const Listener& l) {
        return std::find(l.signals.begin(), l.signals.end(), sig) != l.signals.end();
      });
      if (it != listeners.rend()) handler = it->handler;
    }
    if (handler) {
      handler(sig);
    } else {
      TakeDefaultAction(sig);
    }
  }
}

void StartSignalThread() {
  static std::once_flag once;
  std::call_once(once, [] {
    const sigset_t set = TerminationSet();
    // Threads started from here on inherit the blocked set, the signal thread among them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread thread(WaitForSignals);
    signal_thread = thread.native_handle();
    thread.detach();
    struct sigaction action {};
    action.sa_handler = Forward;
    sigemptyset(&action.sa_mask);
    for (int sig : TerminationSignals) sigaction(sig, &action, nullptr);
  });
}

}  // namespace

int AddSignalListener(const std::vector<int>& signals, SignalHandler handler) {
  int id;
  {
    std::lock_guard<std::mutex> lock(listeners_mutex);
    id = next_id++;
    listeners.push_back({id, signals, std::move(handler)});
  }
  StartSignalThread();
  return id;
}

void RemoveSignalListener(int id) {
  std::lock_guard<std::mutex> lock(listeners_mutex);
  std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
}

void InterruptListener(const std::string& msg) {
  AddSignalListener({TerminationSignals.begin(), TerminationSignals.end()}, [msg](int) {
    message::Space();
    message::Debug("SIGINT received! Shutting down...");
    message::Error(msg);
    Exit(1);
  });
}

}  // namespace utils

