/*
 * Keeps signal listeners in one mutex-guarded list, oldest first, and builds two ways of ending
 * the process on it. The newest listener naming a signal gets it, shadowing earlier ones until
 * removed.
 */
#include "utils/signals.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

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

}  // namespace

// Returns a copy made under the mutex, so the caller can run a handler that removes its own
// listener without deadlock.
SignalHandler ListenerFor(int sig) {
  std::lock_guard<std::mutex> lock(listeners_mutex);
  auto it = std::find_if(listeners.rbegin(), listeners.rend(), [sig](const Listener& l) {
    return std::find(l.signals.begin(), l.signals.end(), sig) != l.signals.end();
  });
  return it != listeners.rend() ? it->handler : SignalHandler();
}

int AddSignalListener(const std::vector<int>& signals, SignalHandler handler) {
  int id;
  {
    std::lock_guard<std::mutex> lock(listeners_mutex);
    id = next_id++;
    listeners.push_back({id, signals, std::move(handler)});
  }
  // Started after the mutex is released and the listener stored, so the source can call
  // ListenerFor at once.
  static std::once_flag started;
  std::call_once(started, StartSignalSource);
  return id;
}

void RemoveSignalListener(int id) {
  std::lock_guard<std::mutex> lock(listeners_mutex);
  std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
}

void RestoreOnSignals(std::function<void()> restore) {
  AddSignalListener({SIGINT}, [restore](int) {
    restore();
    Exit(0);
  });
  // The lock keeps the handler from reading its own id before the registration has returned it.
  struct Registration {
    std::mutex mu;
    int id = 0;
  };
  auto self = std::make_shared<Registration>();
  std::lock_guard<std::mutex> lock(self->mu);
  std::vector<int> terminations(TerminationSignals.begin(), TerminationSignals.end());
  // Being newer, this listener would otherwise take SIGINT from the one above, which exits with 0.
  std::erase(terminations, SIGINT);
  self->id = AddSignalListener(terminations, [restore, self](int sig) {
    restore();
    {
      std::lock_guard<std::mutex> held(self->mu);
      // Without the removal, RaiseSignal would find this listener again; now SIGTERM reaches, say,
      // an earlier InterruptListener, which exits with 1.
      RemoveSignalListener(self->id);
    }
    RaiseSignal(sig);
  });
}

void InterruptListener(const std::string& msg, std::function<void()> first) {
  AddSignalListener({TerminationSignals.begin(), TerminationSignals.end()}, [msg, first](int) {
    if (first) first();
    message::Space();
    message::Debug("SIGINT received! Shutting down...");
    message::Error(msg);
    Exit(1);
  });
}

}  // namespace utils
