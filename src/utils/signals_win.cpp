#include <windows.h>

#include <array>
#include <mutex>

#include "tty/console.hpp"
#include "utils/signals.hpp"

namespace utils {

namespace {

constexpr std::array<int, 2> kWindowsTerminationSignals = {SIGINT, SIGTERM};

// The system runs the control handler on a thread of its own for each event; the listeners run
// one at a time, as they do on the signal thread of other systems.
std::mutex console_event_mutex;

int SignalOfConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return SIGINT;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return SIGTERM;
    default:
      return 0;
  }
}

// Runs the listener for `sig`; false when there is none.
bool HandToListener(int sig) {
  SignalHandler handler = ListenerFor(sig);
  if (!handler) return false;
  handler(sig);
  return true;
}

// FALSE passes the event on to the next handler, in the end the system's own, which ends the
// process: the default action.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int sig = SignalOfConsoleEvent(event);
  if (sig == 0) return FALSE;
  std::lock_guard<std::mutex> lock(console_event_mutex);
  return HandToListener(sig) ? TRUE : FALSE;
}

}  // namespace

const std::span<const int> TerminationSignals{kWindowsTerminationSignals};

void StartSignalSource() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

// Called from a listener, which holds the event lock already; without a listener it ends the
// process as the system's handler does, with the console put back first.
void RaiseSignal(int sig) {
  if (HandToListener(sig)) return;
  tty::RestoreConsole();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace utils
