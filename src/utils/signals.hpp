#pragma once
// One source receives the interrupt and termination signals and hands each to the listener
// registered last for it: on POSIX systems a thread of its own waiting for the signals
// (signals_posix.cpp); on Windows the console's control handler (signals_win.cpp), which reports
// Ctrl-C and Ctrl-Break as SIGINT, and the closing of the console window, the log-off and the
// shut-down as SIGTERM. The source starts with the first registration; from then on these signals
// never take their default action while a listener waits for them.

#include <csignal>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace utils {

// The signals an interrupt listener waits for, in this order: SIGHUP, SIGINT, SIGTERM and SIGQUIT
// on POSIX systems; SIGINT and SIGTERM on Windows, which has no others.
extern const std::span<const int> TerminationSignals;

// Runs on the signal source's thread with the signal received.
using SignalHandler = std::function<void(int signal)>;

// Registers `handler` for those of the TerminationSignals listed in `signals` and returns its id.
// A signal whose listeners are all removed takes its default action again.
int AddSignalListener(const std::vector<int>& signals, SignalHandler handler);
void RemoveSignalListener(int id);

// Hands `sig` on as if it had just arrived: to the listener now registered last for it, or to its
// default action. For a listener that has done its part and lets the signal take its course.
void RaiseSignal(int sig);

// For a session that has changed the console (exec's raw mode): from now until the process ends,
// each of the TerminationSignals runs `restore` first. An interrupt then ends the process with
// status 0; the others go on to the listener registered before, or to their default action.
void RestoreOnSignals(std::function<void()> restore);

// On any of the TerminationSignals: `first` when given, an empty line, the debug line
// "SIGINT received! Shutting down...", `msg` as an error line, and exit status 1. Returns at
// once; the registration stays for the rest of the process.
void InterruptListener(const std::string& msg, std::function<void()> first = {});

// Between the listeners (signals.cpp) and the platform's source of signals: the source is started
// once, at the first registration, and asks for the handler of the listener registered last for a
// signal (empty when there is none).
void StartSignalSource();
SignalHandler ListenerFor(int sig);

}  // namespace utils
