/*
 * Keeps a session's window size and saved input mode in one TerminalState. EnableRawMode fills
 * StateBlob, which RestoreInputMode and a failed UpdateSize later put back. SizeReader wraps
 * UpdateSize for repeated calls.
 */
#include "tty/terminal_state.hpp"

namespace tty {

vandrel::Result<bool> UpdateSize(TerminalState& state) {
  const TerminalSize before = state.Size;
  vandrel::Result<TerminalSize> read = WindowSize(state.StdOutFd);
  if (read.err) {
    // An error from restoring takes the place of the read error.
    if (vandrel::Error restore = RestoreMode(state.StdInFd, state.StateBlob)) return {false, restore};
    return {false, read.err};
  }
  // False without an error means the size is unchanged.
  if (read.value == before) return {false, {}};
  state.Size = read.value;
  return {true, {}};
}

std::function<vandrel::Error(std::string& json)> SizeReader(TerminalState state) {
  // The copy keeps the StateBlob of this moment, so raw mode must be enabled earlier for a failed
  // read to undo it.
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
  return {};
}

vandrel::Error RestoreInputMode(const TerminalState& state) { return RestoreMode(state.StdInFd, state.StateBlob); }

}  // namespace tty
