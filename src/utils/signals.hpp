#pragma once
// One thread receives the interrupt and termination signals and hands each to the listener
// registered last for it. The thread starts with the first registration; from then on these
// signals never take their default action while a listener waits for them.

#include <array>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace utils {

// The signals an interrupt listener waits for, in this order.
inline constexpr std::array<int, 4> TerminationSignals = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

// Runs on the signal thread with the signal received.
using SignalHandler = std::function<void(int signal)>;

// Registers `handler` for those of the TerminationSignals listed in `signals` and returns its id.
// A signal whose listeners are all removed takes its default action again.
int AddSignalListener(const std::vector<int>& signals, SignalHandler handler);
void RemoveSignalListener(int id);

// On any of the TerminationSignals: an empty line, the debug line
// "SIGINT received! Shutting down...", `msg` as an error line, and exit status 1. Returns at
// once; the registration stays for the rest of the process.
void InterruptListener(const std::string& msg);

}  // namespace utils
