#include "tty/terminal_state.hpp"

#include <csignal>
#include <memory>
#include <mutex>
#include <vector>

#include "utils/exit.hpp"
#include "utils/signals.hpp"

namespace tty {

vandrel::Result<bool> UpdateSize(TerminalState& state) {
  const TerminalSize before = state.Size;
  vandrel::Result<TerminalSize> read = WindowSize(state.StdOutFd);
  if (read.err) {
    if (vandrel::Error restore = RestoreMode(state.StdInFd, state.StateBlob)) return {false, restore};
    return {false, read.err};
  }
  if (read.value == before) return {false, {}};
  state.Size = read.value;
  return {true, {}};
}

std::function<vandrel::Error(std::string& json)> SizeReader(TerminalState state) {
  return [state](std::string& json) mutable {
    vandrel::Result<bool> update = UpdateSize(state);
    if (update.err) return update.err;
    json = ToJson(state.Size);
    return vandrel::Error();
  };
}

vandrel::Error EnableRawMode(TerminalState& state) {
  vandrel::Result<SavedMode> raw = MakeRaw(state.StdInFd);
  if (raw.err) return raw.err;
  state.StateBlob = raw.value;
  const int fd = state.StdInFd;
  const SavedMode saved = raw.value;
  utils::AddSignalListener({SIGINT}, [fd, saved](int) {
    vandrel::BestEffort(RestoreMode(fd, saved));  // the process is ending on a signal
    utils::Exit(0);
  });
  // A termination must not leave the console raw either; after the restore the signal goes on to
  // whichever listener came before, or to its default action.
  // The lock keeps the handler from reading its own id before the registration has returned it.
  struct Registration {
    std::mutex mu;
    int id = 0;
  };
  auto self = std::make_shared<Registration>();
  std::lock_guard<std::mutex> lock(self->mu);
  std::vector<int> terminations(utils::TerminationSignals.begin(), utils::TerminationSignals.end());
  std::erase(terminations, SIGINT);
  self->id = utils::AddSignalListener(terminations, [fd, saved, self](int sig) {
    vandrel::BestEffort(RestoreMode(fd, saved));  // the process is ending on a signal
    {
      std::lock_guard<std::mutex> held(self->mu);
      utils::RemoveSignalListener(self->id);
    }
    utils::RaiseSignal(sig);
  });
  return {};
}

vandrel::Error RestoreInputMode(const TerminalState& state) { return RestoreMode(state.StdInFd, state.StateBlob); }

}  // namespace tty
