#include "utils/signals.hpp"

#include <algorithm>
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
  static std::once_flag started;
  std::call_once(started, StartSignalSource);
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
